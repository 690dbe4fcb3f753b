// The target briefing's art: per main-target kind a 512 x 512 sheet (name,
// heading, player panels and labels, reserve label, digits, icon panel and
// label), a 1024 x 512 background that lets the live stage show through
// around the kind's silhouette, the 512 x 64 name sheet of kind 9, and the
// texture lists that name them with the HUD's bullet and icon sheets. The
// cell rectangles are those the briefing draws.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/lib/dds_writer.h"

enum { kBriefingArtKinds = 11 };  // the briefing's main-target kinds

struct BriefingArtFile {
  std::string file;  // below the data root
  DdsImage image;
};

struct BriefingArtList {
  std::string path;  // below the data root
  std::string text;  // the list file
};

// The pictures of kind 0 to 10 (kind 9 has its name sheet too).
std::vector<BriefingArtFile> BriefingArtFiles(int kind);
// The texture list of a kind.
BriefingArtList BriefingArtListOf(int kind);
