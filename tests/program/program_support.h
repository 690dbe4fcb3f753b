// Shared helpers of the whole-program tests: arguments, phase logs and
// screenshots.
#pragma once

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cabinet/servicelib/tq_sysdata.h"
#include "platform/sim_baseboard.h"
#include "platform/sim_state.h"

// A fresh folder under $TMPDIR (or /tmp) whose name starts with the prefix,
// removed with everything in it when the object goes.
struct TempFolder {
  std::string dir;  // the folder; empty when it could not be made
  explicit TempFolder(const char* prefix) {
    const char* tmp = getenv("TMPDIR");
    std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + "_XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data()) != nullptr) dir = buf.data();
  }
  ~TempFolder() {
    if (dir.empty()) return;
    std::string cmd = "rm -rf '" + dir + "'";
    if (system(cmd.c_str()) != 0) fprintf(stderr, "could not remove %s\n", dir.c_str());
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
};

// The demo data folder without a trailing slash.
inline std::string DemoDataFolder() {
  std::string demo = DINO_DEMO_ROOT;
  while (demo.size() > 1 && demo.back() == '/') demo.pop_back();
  return demo;
}

// A data root of its own: a link to the demo data in a fresh folder, so the
// simulated board's storage beside it (sim_state/) starts blank and is this
// test's alone. The folder goes with the object.
struct PrivateDataRoot : TempFolder {
  std::string root;  // the --data-root argument; empty when it could not be made
  PrivateDataRoot() : TempFolder("dino_program") {
    if (dir.empty()) return;
    if (symlink(DemoDataFolder().c_str(), (dir + "/data_root").c_str()) != 0) return;
    root = dir + "/data_root/";
  }
  std::string StateFile(const char* name) const { return dir + "/sim_state/" + name; }
};

// The credits and the eight coin meters a run left in the SRAM of the
// state folder; false when they cannot be read.
inline bool StoredCoins(const std::string& state_dir, uint8_t* credits, uint32_t meters[8]) {
  if (!SimSetStateDir(state_dir.c_str())) return false;
  const uint32_t base = TQ_SYSDATA_BACKUP[0].StartAdr;
  bool ok = SimSramPeek(base + TQ_SYSDATA_BACKUP_RECORDS, credits, 1) &&
            SimSramPeek(base + TQ_SYSDATA_BACKUP_METERS, meters, 8 * sizeof meters[0]);
  SimBaseboardReleaseFiles();
  return ok;
}

// A demo data file's text (its path under the data root); empty when it
// cannot be read.
inline std::string DemoDataText(const std::string& path) {
  std::ifstream in(DemoDataFolder() + "/" + path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A file of a data root's own: its path under the root and its text.
struct OwnDataFile {
  std::string path, text;
};

// Makes `dir`/data_root a tree of links to the demo data in which the `own`
// files are files of their own. The --data-root argument, or empty when it
// could not be made.
inline std::string DataRootWithOwnFiles(const std::string& dir, const std::vector<OwnDataFile>& own) {
  const std::string tree = dir + "/data_root";
  std::string cmd = "cp -rs '" + DemoDataFolder() + "' '" + tree + "'";
  for (const OwnDataFile& f : own) cmd += " && rm -f '" + tree + "/" + f.path + "'";
  if (system(cmd.c_str()) != 0) return "";
  for (const OwnDataFile& f : own) {
    std::ofstream out(tree + "/" + f.path);
    out << f.text;
    out.close();
    if (!out) return "";
  }
  return tree + "/";
}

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

// The whole file; false when it does not open.
inline bool ReadFileBytes(const std::string& path, std::vector<uint8_t>* out) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return false;
  out->clear();
  uint8_t buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out->insert(out->end(), buf, buf + n);
  fclose(f);
  return true;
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

// Pixels of the rectangle [x0, x1) x [y0, y1) of `a` whose colour differs
// from `b`'s pixel `b_dx` to the right by more than `tolerance`, summed over
// the three channels (0: any difference at all).
inline int PixelsUnlike(const Image& a, const Image& b, int x0, int y0, int x1, int y1, int b_dx, int tolerance) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint8_t *p = a.At(x, y), *q = b.At(x + b_dx, y);
      n += abs(p[0] - q[0]) + abs(p[1] - q[1]) + abs(p[2] - q[2]) > tolerance;
    }
  return n;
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

// The short way into a stage for the tests that are not about the front
// end: the developer start menu (--debug-tool start-menu, keyed from frame
// 100) begins row `row` of the stage list (row 0 stage 10) with player 1
// alone, his first weapon (the shot gun) and the time limit on, through
// the game's own start. Append the test's own lines to the script.
// The lines of the output that start with one of the prefixes, in order.
inline std::vector<std::string> LinesStarting(const std::string& output, const std::vector<std::string>& prefixes) {
  std::vector<std::string> lines;
  std::istringstream in(output);
  std::string line;
  while (std::getline(in, line))
    for (const std::string& p : prefixes)
      if (line.rfind(p, 0) == 0) lines.push_back(line);
  return lines;
}

inline std::vector<std::string> StartMenuArgs() { return {"--debug-tool", "start-menu"}; }
inline std::string StartMenuScript(int row) {
  std::string s = "100 tap z\n";  // player 1 only
  int f = 110;
  for (int i = 0; i < row; ++i, f += 10) s += std::to_string(f) + " tap down\n";
  // "On", the row below "Off", once the weapon is chosen.
  s += std::to_string(f + 15) + " tap down\n";
  for (int i = 0; i < 4; ++i, f += 10) s += std::to_string(f) + " tap z\n";  // stage, weapon, time limit, start
  return s;
}
// The stage start (phase 11) begins on this frame after StartMenuScript
// with a row below 10 (each row further down comes 10 frames later).
constexpr int kStartMenuStageStart = 142;
// The same for both players, each with his first weapon: two rows down to
// "2 player" and a second weapon page, 30 frames later in all.
inline std::string StartMenuScriptTwoPlayers(int row) {
  std::string s = "100 tap down\n110 tap down\n120 tap z\n";
  int f = 130;
  for (int i = 0; i < row; ++i, f += 10) s += std::to_string(f) + " tap down\n";
  // "On" for the time limit, once both weapons are chosen.
  s += std::to_string(f + 25) + " tap down\n";
  for (int i = 0; i < 5; ++i, f += 10) s += std::to_string(f) + " tap z\n";  // stage, two weapons, time limit, start
  return s;
}
constexpr int kStartMenuTwoPlayersDelay = 30;

// The front end walked by shots, as early as its screens allow: a coin
// cuts the logo to the title, a start leaves it, and gun 1 shoots every 10
// frames through the weapon select, held over the panel of `weapon` (0 shot
// gun, 1 rifle, 2 bow gun), and through the stage select, held at
// (230, 260) over the first stage button of any button layout (the first
// shot after the hover decides). The first tips follow (TOUCH PANEL on),
// then the game start.
inline std::string FrontEndWalkScript(int weapon = 1) {
  const int panel_x[3] = {113, 230, 525};
  std::string s = "60 tap coin1\n70 tap start1\n200 aim 1 " + std::to_string(panel_x[weapon % 3]) + " 260\n";
  for (int f = 260; f <= 300; f += 10) s += std::to_string(f) + " tap trigger1\n";
  s += "400 aim 1 230 260\n";
  for (int f = 560; f <= 680; f += 10) s += std::to_string(f) + " tap trigger1\n";
  return s;
}
// The stage start begins on this frame after FrontEndWalkScript (the boot
// takes a frame per scene of the demo data's scene list).
constexpr int kFrontEndWalkStageStart = 1006;
