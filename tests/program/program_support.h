// Shared helpers of the whole-program tests: arguments, phase logs and
// screenshots.
#pragma once

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

// A data root of its own: a link to the demo data in a fresh folder, so the
// simulated board's storage beside it (sim_state/) starts blank and is this
// test's alone. The folder goes with the object.
struct PrivateDataRoot {
  std::string dir;   // the folder; empty when it could not be made
  std::string root;  // the --data-root argument
  PrivateDataRoot() {
    const char* tmp = getenv("TMPDIR");
    std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/dino_program_XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data()) == nullptr) return;
    dir = buf.data();
    std::string demo = DINO_DEMO_ROOT;
    while (demo.size() > 1 && demo.back() == '/') demo.pop_back();
    if (symlink(demo.c_str(), (dir + "/data_root").c_str()) != 0) return;
    root = dir + "/data_root/";
  }
  ~PrivateDataRoot() {
    if (dir.empty()) return;
    std::string cmd = "rm -rf '" + dir + "'";
    if (system(cmd.c_str()) != 0) fprintf(stderr, "could not remove %s\n", dir.c_str());
  }
  std::string StateFile(const char* name) const { return dir + "/sim_state/" + name; }
};

// The data-root arguments of one test: the demo data with the test's own
// simulated storage.
inline std::vector<std::string> BaseArgs() {
  static PrivateDataRoot root;
  return {"--data-root", root.root};
}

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
  int Sum(int x, int y) const {
    const uint8_t* p = At(x, y);
    return p[0] + p[1] + p[2];
  }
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

// Both halves show "ERROR: 10" at cell (10, 10) and "Unexpected Game
// Program Failure." below it.
inline void ExpectError10Screen(const Image& im) {
  for (int half = 0; half < 2; ++half) {
    SCOPED_TRACE(half);
    EXPECT_GT(BrightPixels(im, half, 80, 74, 160, 90), 20);
    EXPECT_GT(BrightPixels(im, half, 80, 90, 330, 106), 100);
  }
}
