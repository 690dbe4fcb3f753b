// The art of the cut-ins and the player overlays: the intro and result
// sheet (scene texture 2), the touch-panel banner (4), the continue panel
// with its digits (6), the result banners painted into the HUD sheet, the
// join-in weapon panels (static 3000 to 3002) and the continue and
// game-over labels (static 4000). The cell rectangles are those the
// drawing code addresses.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/lib/dds_writer.h"

struct OverlayArtFile {
  uint32_t number;
  std::string file;  // below the data root
  DdsImage image;
  bool is_static;  // the static texture list, else the game list
};
std::vector<OverlayArtFile> CutInArtFiles();

// The three result banners (bonus failed, all players down, time over) at
// their cells of the HUD sheet (1024 x 512, scene texture 0).
void DrawResultBanners(DdsImage& hud_sheet);
