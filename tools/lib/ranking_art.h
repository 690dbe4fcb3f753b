// The art of the ranking screen and the staff roll: the ranking sheet
// (texture 0 of the ranking list) with its heading, the two table panels,
// rank numbers, player titles, labels and the two players' marker bands;
// the staff roll's sprite sheet (5001) and closing picture (5000). The cell
// rectangles are those the drawing code addresses.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/lib/dds_writer.h"

struct RankingArtFile {
  uint32_t number;
  std::string file;  // below the data root
  DdsImage image;
  std::string list;  // the texture list below the data root that names it
};
std::vector<RankingArtFile> RankingArtFiles();

// The player titles 0 to 8 as the sheet shows them: title k (0 to 7) is
// earned by the ranking's criterion k, title 8 by more than four at once.
extern const char* const kRankingTitleNames[9];
// The staff roll's picture rows 1 to 11 (sprite 0 stays blank: empty rows).
extern const char* const kStaffRollSpriteNames[12];
