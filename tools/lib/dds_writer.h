// Writer of DDS textures: an RGBA8 image packed into one of the twelve
// uncompressed layouts the game's uploader knows, or DXT1/3/5 blocks, with
// a box-filtered mip chain. Shared by the art generators and the tests.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct DdsImage {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> rgba;  // width x height x 4, rows top first
  uint8_t* At(uint32_t x, uint32_t y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
  const uint8_t* At(uint32_t x, uint32_t y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};
DdsImage MakeDdsImage(uint32_t width, uint32_t height, uint32_t rgba = 0);

// One of the twelve layouts (the uploader's table rows 0 to 11): bits per
// pixel and masks. The red mask holds luminance in rows 10 and 11.
struct DdsPixelLayout {
  uint32_t bits;
  uint32_t alpha, red, green, blue;
};
extern const DdsPixelLayout kDdsLayouts[12];

// The half-size image of a mip chain (2x2 box, odd edges clamped).
DdsImage DdsHalfImage(const DdsImage& image);
// The image as a layout stores it and expands it again: what a texel of
// that layout reads back as in 8 bits.
DdsImage DdsQuantise(const DdsImage& image, int layout);

// A whole file. levels 0 means the full chain down to 1x1; 1 writes no mip
// count flag.
std::vector<uint8_t> WriteDdsPlain(const DdsImage& image, int layout, uint32_t levels = 1);
// kind 1, 3 or 5. Levels stop where a level would fall below 4x4 (the
// uploader does the same), unless the image itself is that small.
std::vector<uint8_t> WriteDdsDxt(const DdsImage& image, int kind, uint32_t levels = 1);
// Levels a DXT file of that size and requested count holds.
uint32_t DdsDxtLevels(uint32_t width, uint32_t height, uint32_t levels);
