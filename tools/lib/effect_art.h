// The effect sprites: puffs, glows, sparks, streaks, rings, flames, chips,
// the flip-books of surface impacts, hit marks and flesh marks, the kill
// particles and the damage overlays' claw, bite and blood images for each
// VIOLENCE setting. Each texture is one row of a table naming its shape
// family, its colour and, for flip-books, its frame; one builder per family.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/lib/dds_writer.h"

enum EffectShape : uint8_t {
  kShapePuff,     // soft noisy cloud
  kShapeGlow,     // bright core fading out
  kShapeStar,     // glow with rays
  kShapeRing,     // a ring
  kShapeStreak,   // a thin bright line, horizontal
  kShapeFlame,    // flame tongue
  kShapeChip,     // a small shard
  kShapeBurst,    // flip-book: sparks flying out from the centre
  kShapeLeaves,   // flip-book: leaf and dirt bits thrown up and falling
  kShapeSplash,   // flip-book: a ring of drops spreading
  kShapeSplat,    // flip-book: a fluid splat growing and thinning
  kShapeDrop,     // a single fluid drop
  kShapeClaw,     // flip-book overlay: three slashes
  kShapeBite,     // flip-book overlay: two rows of teeth marks
  kShapeBlood,    // flip-book overlay: splashes over the view
};

struct EffectTextureRow {
  uint32_t number;  // scene texture number
  EffectShape shape;
  uint32_t colour;  // 0xRRGGBBAA
  uint8_t frame, frames;
  uint16_t size;  // texels of a side
};

// Every effect texture, one row a number; a flip-book is one row a frame.
std::vector<EffectTextureRow> EffectTextureRows();
// The file of a texture below the data root.
std::string EffectTextureFile(uint32_t number);
DdsImage EffectTextureImage(const EffectTextureRow& row);
// Writes every image below root (with a trailing '/'); false when a file
// cannot be written.
bool WriteEffectArt(const char* root);
