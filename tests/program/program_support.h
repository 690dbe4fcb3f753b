// Shared helpers of the whole-program tests: arguments, phase logs and
// screenshots.
#pragma once

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

inline std::vector<std::string> BaseArgs() { return {"--data-root", DINO_DEMO_ROOT}; }

// The phase ids of the "Phase: N NAME" lines, in order.
inline std::vector<int> PhasesSeen(const std::string& output) {
  std::vector<int> phases;
  std::istringstream in(output);
  std::string line;
  while (std::getline(in, line)) {
    int id = 0;
    if (sscanf(line.c_str(), "Phase: %d", &id) == 1) phases.push_back(id);
  }
  return phases;
}

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  const uint8_t* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

inline bool ReadPng(const std::string& path, Image* image) {
  png_image png = {};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
  png.format = PNG_FORMAT_RGB;
  image->width = static_cast<int>(png.width);
  image->height = static_cast<int>(png.height);
  image->rgb.resize(PNG_IMAGE_SIZE(png));
  return png_image_finish_read(&png, nullptr, image->rgb.data(), 0, nullptr) != 0;
}

// Bright pixels in a rectangle of one window half.
inline int BrightPixels(const Image& im, int half, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const uint8_t* p = im.At(640 * half + x, y);
      if (p[0] > 200 && p[1] > 200 && p[2] > 200) ++n;
    }
  }
  return n;
}
