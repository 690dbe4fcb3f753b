// The operator test menu in the running program ("-t"), driven by the
// SERVICE and TEST keys of the input script and read back through the
// program's text dump.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/program/program_support.h"
#include "tests/program/run_program.h"

namespace {

const char kMarker[] = "/tmp/rykoboot/test";

// One block of the dump: the texts of monitor 0 by cell position.
struct TextBlock {
  uint64_t frame = 0;
  std::map<std::pair<int, int>, std::string> text;  // (x, y) pixels
};

std::vector<TextBlock> ReadDump(const std::string& path) {
  std::vector<TextBlock> blocks;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    unsigned long long frame;
    if (sscanf(line.c_str(), "frame %llu", &frame) == 1) {
      blocks.emplace_back();
      blocks.back().frame = frame;
      continue;
    }
    int mask, x, y, used = 0;
    if (blocks.empty() || sscanf(line.c_str(), "%d %d %d%n", &mask, &x, &y, &used) < 3 || mask != 1) continue;
    blocks.back().text[{x, y}] = line.substr(static_cast<size_t>(used) + 1);  // after one blank
  }
  return blocks;
}

// The screen's title: the text on row 1 of the 16-pixel grid, or of the
// 8-pixel grid for the fine screens.
std::string Title(const TextBlock& b) {
  for (int y : {16, 8}) {
    for (const auto& t : b.text) {
      if (t.first.second == y) return t.second;
    }
  }
  return "";
}

// The texts shown at a frame: the last block written at or before it.
const TextBlock* At(const std::vector<TextBlock>& blocks, uint64_t frame) {
  const TextBlock* found = nullptr;
  for (const TextBlock& b : blocks) {
    if (b.frame <= frame) found = &b;
  }
  return found;
}

std::string Cell(const TextBlock* b, int column, int row) {
  if (b == nullptr) return "";
  auto it = b->text.find({16 * column, 16 * row});
  return it == b->text.end() ? "" : it->second;
}

// Taps every 20 frames; Now() is the frame after the last step's effect.
struct MenuScript {
  std::string text;
  uint64_t frame = 20;
  void Tap(const char* key, int times = 1) {
    for (int i = 0; i < times; ++i) Line("tap " + std::string(key));
  }
  void Line(const std::string& action) {
    text += std::to_string(frame) + " " + action + "\n";
    frame += 20;
  }
  uint64_t Now() const { return frame - 5; }
};

class TestMenuProgram : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(root_.root.empty()); }
  ProgramResult Run(const MenuScript& script, bool test_mode = true) {
    std::string path = root_.dir + "/script.txt";
    FILE* f = fopen(path.c_str(), "wb");
    fputs(script.text.c_str(), f);
    fclose(f);
    dump_ = root_.dir + "/text.txt";
    std::vector<std::string> args = {"--data-root", root_.root, "--input-script", path, "--text-dump", dump_};
    if (test_mode) args.push_back("-t");
    remove(kMarker);
    ProgramResult r = RunProgram(args, kProgramTimeoutMs);
    blocks_ = ReadDump(dump_);
    return r;
  }
  PrivateDataRoot root_;
  std::string dump_;
  std::vector<TextBlock> blocks_;
};

TEST_F(TestMenuProgram, EveryScreenOpensAndReturnsAndExitEndsTheProgram) {
  MenuScript s;
  uint64_t input_test = 0, input_idle = 0;
  s.Tap("service");
  s.Tap("test");  // INPUT TEST
  input_idle = s.Now();
  s.Line("press trigger1");
  s.Line("aim 1 100 120");
  s.Line("aim 2 off");
  s.Line("touch 600 400");
  s.Line("press service");
  input_test = s.Now();
  s.Line("press test");  // with SERVICE held: back
  s.Line("release test");
  s.Line("release service");
  s.Line("release trigger1");
  s.Line("untouch");
  for (int item = 1; item <= 6; ++item) {
    s.Tap("service");
    s.Tap("test");
    // Out of each: OUTPUT TEST, GAME ASSIGNMENTS and TOUCH PANEL ADJUSTMENT
    // on EXIT, GUN ADJUSTMENT on TEST, three bookkeeping pages, the backup
    // clear on NO.
    s.Tap("test", item == 5 ? 3 : 1);
  }
  s.Tap("service");  // EXIT
  s.Tap("test");
  ProgramResult r = Run(s);
  ASSERT_TRUE(r.exited) << r.output;
  EXPECT_EQ(r.status, 0) << r.output;
  struct stat st;
  EXPECT_EQ(stat(kMarker, &st), 0) << "EXIT ends the program through its shutdown";

  ASSERT_FALSE(blocks_.empty());
  EXPECT_EQ(Cell(&blocks_[0], 13, 1), "GAME TEST MENU");
  EXPECT_EQ(Cell(&blocks_[0], 6, 18), "->") << "the cursor starts on EXIT";
  std::vector<std::string> titles;
  for (const TextBlock& b : blocks_) {
    std::string t = Title(b);
    // The program's last frame, after EXIT, has no text.
    if (!t.empty() && (titles.empty() || titles.back() != t)) titles.push_back(t);
  }
  const std::vector<std::string> expected = {
      "GAME TEST MENU", "INPUT TEST", "GAME TEST MENU", "OUTPUT TEST", "GAME TEST MENU",
      "GAME ASSIGNMENTS", "GAME TEST MENU", "TOUCH PANEL ADJUSTMENT", "GAME TEST MENU", "GUN ADJUSTMENT",
      "GAME TEST MENU", "BOOKKEEPING 1/3", "BOOKKEEPING 2/3", "BOOKKEEPING 3/3", "GAME TEST MENU",
      "BACKUP DATA CLEAR", "GAME TEST MENU"};
  EXPECT_EQ(titles, expected) << r.output;

  // INPUT TEST with nothing pressed, then with the script's inputs.
  const TextBlock* idle = At(blocks_, input_idle);
  EXPECT_EQ(Cell(idle, 13, 8), "OFF");
  EXPECT_EQ(Cell(idle, 20, 14), "OFF");
  const TextBlock* live = At(blocks_, input_test);
  ASSERT_NE(live, nullptr);
  EXPECT_EQ(Cell(live, 13, 8), "ON") << "player 1's trigger";
  EXPECT_EQ(Cell(live, 27, 8), "OFF");
  EXPECT_EQ(Cell(live, 20, 14), "ON") << "SERVICE held";
  EXPECT_EQ(Cell(live, 27, 22), "OUT OF SCREEN");
  int gx = -1, gy = -1, tx = -1, ty = -1;
  sscanf(Cell(live, 13, 22).c_str(), "X: %d", &gx);
  sscanf(Cell(live, 13, 24).c_str(), "Y: %d", &gy);
  sscanf(Cell(live, 20, 18).c_str(), "X: %d", &tx);
  sscanf(Cell(live, 20, 20).c_str(), "Y: %d", &ty);
  EXPECT_NEAR(gx, 100, 3);
  EXPECT_NEAR(gy, 120, 3);
  EXPECT_NEAR(tx, 600, 3);
  EXPECT_NEAR(ty, 400, 3);
}

// From the main menu (cursor on item `from`) to GAME ASSIGNMENTS, which
// opens on EXIT.
void ToAssignments(MenuScript& s, int from) {
  s.Tap("service", (2 - from + 8) % 8);
  s.Tap("test");
}

TEST_F(TestMenuProgram, AssignmentsSurviveARestartBackupClearKeepsThemAndFactoryRestoresThem) {
  // A coin in play mode: one credit and COIN1 at 1.
  MenuScript play;
  play.Line("tap coin1");
  play.frame = 200;
  play.Line("tap test");
  ProgramResult r = Run(play, false);
  ASSERT_TRUE(r.exited) << r.output;

  // Difficulty NORMAL -> HARD, saved on EXIT; bookkeeping shows the coin.
  MenuScript a;
  ToAssignments(a, 7);
  a.Tap("service");  // GAME DIFFICULTY
  a.Tap("test");
  uint64_t changed = a.Now();
  a.Tap("service", 10);  // EXIT
  a.Tap("test");         // written; the main menu on GAME ASSIGNMENTS
  a.Tap("service", 3);   // BOOKKEEPING
  a.Tap("test");
  uint64_t page1 = a.Now();
  a.Tap("test", 3);
  a.Tap("service", 2);  // EXIT
  a.Tap("test");
  r = Run(a);
  ASSERT_TRUE(r.exited) << r.output;
  EXPECT_EQ(Cell(At(blocks_, changed), 24, 4), "HARD");
  EXPECT_EQ(Cell(At(blocks_, page1), 8, 6), "COIN1");
  EXPECT_EQ(Cell(At(blocks_, page1), 28, 6), "    1");

  // After a restart: still HARD; backup clear empties the bookkeeping.
  MenuScript b;
  ToAssignments(b, 7);
  uint64_t restarted = b.Now();
  b.Tap("test");        // EXIT
  b.Tap("service", 4);  // BACKUP DATA CLEAR
  b.Tap("test");
  b.Tap("service");  // YES
  b.Tap("test");
  uint64_t cleared = b.Now();
  b.Tap("test");
  b.Tap("service", 7);  // BOOKKEEPING
  b.Tap("test");
  uint64_t page1_after = b.Now();
  b.Tap("test", 3);
  b.Tap("service", 2);
  b.Tap("test");
  r = Run(b);
  ASSERT_TRUE(r.exited) << r.output;
  EXPECT_EQ(Cell(At(blocks_, restarted), 24, 4), "HARD");
  EXPECT_EQ(Cell(At(blocks_, cleared), 16, 16), "COMPLETED");
  EXPECT_EQ(Cell(At(blocks_, page1_after), 28, 6), "    0");

  // Backup clear left the settings alone; the factory setting puts them back.
  MenuScript c;
  ToAssignments(c, 7);
  uint64_t after_clear = c.Now();
  c.Tap("service", 10);  // RETURN TO FACTORY SETTING
  c.Tap("test");
  c.Tap("service");  // YES
  c.Tap("test");
  c.Tap("test");  // back, cursor kept
  uint64_t factory = c.Now();
  c.Tap("service");  // EXIT
  c.Tap("test");
  c.Tap("service", 5);
  c.Tap("test");
  r = Run(c);
  ASSERT_TRUE(r.exited) << r.output;
  EXPECT_EQ(Cell(At(blocks_, after_clear), 24, 4), "HARD");
  const TextBlock* f = At(blocks_, factory);
  EXPECT_EQ(Cell(f, 2, 22), "->");
  const char* const factory_values[] = {"NORMAL", "YELLOW", "PUMP", "3", "12", "12", "ON", "ON", "ON"};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(Cell(f, 24, 4 + 2 * i), factory_values[i]) << i;
  struct stat st;
  EXPECT_EQ(stat(kMarker, &st), 0);
}

}  // namespace
