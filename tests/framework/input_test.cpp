/*
 * Checks how the program takes its input: the command line, the loop around mem_collect, the debug
 * pad and the input script that drives it. Key calls only note a state; DebugPadUpdate turns it
 * into held, pressed and released for one update. A script holds entries with frame numbers, and
 * InputScriptApply feeds those that are due into the same pad, so it has to run before the pad
 * update. The pad and the script are global, which is why tests start with DebugInputInit or a new
 * parse and end with InputScriptClear.
 */
#include <gtest/gtest.h>

#include <GL/freeglut.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/boot.h"
#include "framework/debug_input.h"
#include "framework/options.h"
#include "platform/input_script.h"
#include "platform/mem_collect.h"

namespace {

TEST(TestSwitch, OnlyAnExactArgumentAnywhereEntersTestMode) {
  struct Case {
    std::vector<const char*> args;
    bool test;
  };
  const Case cases[] = {
      {{"dino"}, false},
      {{"dino", "-t"}, true},
      {{"-t"}, true},  // the program name counts too
      {{"dino", "--data-root", "/x", "-t"}, true},
      {{"dino", "-t", "-t"}, true},
      {{"dino", "-tx"}, false},
      {{"dino", "-T"}, false},
      {{"dino", "--t"}, false},
      {{"dino", " -t"}, false},
      {{"dino", ""}, false},
  };
  for (const Case& c : cases) {
    std::vector<char*> argv;
    // The cast is for the char** signature alone; these are string literals, so the callee must
    // not write to them.
    for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
    EXPECT_EQ(FindTestSwitch(static_cast<int>(argv.size()), argv.data()), c.test) << c.args.back();
  }
}

TEST(ProgramOptions, ReadsValuesAndRejectsBadOnes) {
  // Puts the program name in front, as a real argv has it. The arguments are literals, so a
  // pointer the options keep to one stays valid after the local vectors are gone.
  auto parse = [](std::vector<const char*> args, ProgramOptions* o) {
    std::vector<char*> argv = {const_cast<char*>("dino")};
    for (const char* a : args) argv.push_back(const_cast<char*>(a));
    return ParseProgramOptions(static_cast<int>(argv.size()), argv.data(), o);
  };
  ProgramOptions o;
  ASSERT_TRUE(parse({"--data-root", "/d/", "--seed", "42", "--screenshot", "120:/tmp/a.png", "-t",
                     "--screenshot-dir", "/s", "--screenshot-every", "300", "--board-health", "11",
                     "--input-script", "in.txt", "--frame-timing", "600"},
                    &o));
  EXPECT_STREQ(o.data_root, "/d/");
  EXPECT_TRUE(o.seed_set);
  EXPECT_EQ(o.seed, 42u);
  EXPECT_EQ(o.screenshot_frame, 120);
  EXPECT_STREQ(o.screenshot_file, "/tmp/a.png");
  EXPECT_STREQ(o.screenshot_dir, "/s");
  EXPECT_EQ(o.screenshot_every, 300u);
  EXPECT_EQ(o.board_health, 11);
  EXPECT_STREQ(o.input_script, "in.txt");
  EXPECT_EQ(o.frame_timing, 600u);

  // Reuses the filled options on purpose: an empty command line must bring the defaults back, not
  // keep the seed and frame from above.
  ASSERT_TRUE(parse({}, &o));
  EXPECT_FALSE(o.seed_set);
  EXPECT_EQ(o.frame_timing, 0u);
  EXPECT_EQ(o.screenshot_frame, -1);
  EXPECT_EQ(o.board_health, -1);

  // Besides unknown words these sit at the limits: 99999999999 does not fit 32 bits, 256 is one
  // past a byte, 0 is refused as an interval, and a screenshot needs both the frame and the file
  // around its colon.
  const std::vector<std::vector<const char*>> bad = {
      {"--seed"},          {"--seed", "x"},           {"--seed", "-1"},
      {"--seed", "99999999999"}, {"--screenshot", "a.png"}, {"--screenshot", ":a.png"},
      {"--screenshot", "12:"},   {"--screenshot", "x:a.png"}, {"--screenshot-every", "0"},
      {"--board-health", "256"}, {"--frobnicate", "1"},     {"--frame-timing", "0"},
      {"--frame-timing", "x"},
      {"-seed", "5"},            {"stray"},                 {"--seed", "5", "-"},
  };
  for (const auto& args : bad) EXPECT_FALSE(parse(args, &o)) << args[0] << " " << (args.size() > 1 ? args[1] : "");
}

std::vector<int> g_returns;
size_t g_call;
// Plays back g_returns and then gives 0. The comma expression keeps g_call counting past the end
// of the list.
int FakeCollect(int amount) {
  EXPECT_EQ(amount, 1024);
  return g_call < g_returns.size() ? g_returns[g_call++] : (g_call++, 0);
}

TEST(MemCollect, StopsAtTheAmountOrAfterSixtyFourEmptyCallsInARow) {
  struct Case {
    std::vector<int> returns;  // then 0 for ever
    int calls;
  };
  // 63 empty calls, one short of the limit, and then a result on call 64. The empty count starts
  // again from there: 64 + 64 = 128 calls.
  std::vector<int> late(63, 0);
  late.push_back(5);
  // A result counts four times towards 0x80000: 0x20000 x 4 reaches it in one call, while 0x1FFFF
  // x 4 = 0x7FFFC is 4 short. In the second case the ninth value is not asked for.
  const Case cases[] = {
      {{}, 64},                            // nothing at all
      {{0x4000, 0x4000, 0x4000, 0x4000, 0x4000, 0x4000, 0x4000, 0x4000, 1}, 8},  // 8 x 0x4000 x 4 = 0x80000
      {{0x20000}, 1},                      // one call reaches it
      {{0x1FFFF}, 65},                     // just short, then 64 empty calls
      {late, 128},                         // a late result restarts the empty count
  };
  for (const Case& c : cases) {
    g_returns = c.returns;
    g_call = 0;
    EXPECT_EQ(MemCollectLoop(FakeCollect), c.calls);
  }
  // The real mem_collect finds nothing to give back here, so the loop ends by its count of empty
  // calls.
  EXPECT_EQ(MemCollectLoop(mem_collect), 64);
}

class DebugPadTest : public ::testing::Test {
 protected:
  void SetUp() override { DebugInputInit(); }
};

TEST_F(DebugPadTest, HoldingZForThreeUpdatesGivesOnePressThreeHeldOneRelease) {
  // Fetched once and read after each update: the pointer stays good and the pad changes behind it.
  const DebugPad* pad = GetDebugPad(1);
  DebugKeyDown('z');
  int pressed = 0, held = 0, released = 0;
  for (int u = 0; u < 5; ++u) {
    // The key goes up before the fourth update, so updates 0 to 2 see it held, update 3 sees the
    // release and update 4 sees nothing.
    if (u == 3) DebugKeyUp('z');
    DebugPadUpdate();
    pressed += (pad->pressed & kPadZ) != 0;
    held += (pad->held & kPadZ) != 0;
    released += (pad->released & kPadZ) != 0;
    if (u == 3) {
      EXPECT_TRUE(pad->released & kPadZ);
    }
  }
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(held, 3);
  EXPECT_EQ(released, 1);
}

TEST_F(DebugPadTest, KeysMapToTheirBitsAndOthersAreIgnored) {
  struct Case {
    // Says which GLUT callback the key comes through. The codes of the two overlap: GLUT_KEY_LEFT
    // is 100, which is also 'd'.
    bool special;
    int key;
    uint32_t bit;
  };
  const Case cases[] = {
      {false, 'z', kPadZ},        {false, 'x', kPadX},          {false, 'a', kPadA},
      {false, 's', kPadS},        {false, ' ', kPadSpace},      {true, GLUT_KEY_UP, kPadUp},
      {true, GLUT_KEY_DOWN, kPadDown}, {true, GLUT_KEY_LEFT, kPadLeft}, {true, GLUT_KEY_RIGHT, kPadRight},
      {true, GLUT_KEY_F1, kPadF1}, {true, GLUT_KEY_F2, kPadF2},  {false, 'Z', 0},
      {false, '5', 0},            {true, GLUT_KEY_F3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // Lets go of the key from the case before, which would otherwise still be in held.
    DebugInputInit();
    if (c.special) {
      DebugSpecialDown(c.key);
    } else {
      DebugKeyDown(static_cast<unsigned char>(c.key));
    }
    DebugPadUpdate();
    EXPECT_EQ(GetDebugPad(1)->held, c.bit);
    EXPECT_EQ(GetDebugPad(1)->pressed, c.bit);
    EXPECT_EQ(GetDebugPad(2)->held, 0u);
  }
}

TEST_F(DebugPadTest, KeyPressedAndReleasedBetweenUpdatesIsNeverSeenAndPadNumbersFallBack) {
  DebugKeyDown('x');
  // The edges come from comparing one update with the next, so a tap that begins and ends between
  // two of them leaves no trace.
  DebugKeyUp('x');
  DebugPadUpdate();
  EXPECT_EQ(GetDebugPad(1)->pressed, 0u);
  EXPECT_EQ(GetDebugPad(1)->released, 0u);
  // The complement of held: with no key down, all 32 bits are set.
  EXPECT_EQ(GetDebugPad(1)->not_held, 0xFFFFFFFFu);
  EXPECT_EQ(GetDebugPad(0), GetDebugPad(1));
  EXPECT_EQ(GetDebugPad(3), GetDebugPad(1));
  EXPECT_NE(GetDebugPad(2), GetDebugPad(1));
}

TEST(InputScript, AppliesEntriesAtTheirFramesAndSkipsBadLines) {
  DebugInputInit();
  // Six lines are bad, from "x press z" on. The five good ones make six entries, since a tap is
  // stored as a press and a release six frames later: 5 and 11. The tap stands after frame 12 in
  // the text, so entries need not be written in frame order.
  int bad = InputScriptParse(
      "# a comment\n"
      "\n"
      "10 press z\n"
      "12 release z\n"
      "5 tap up      # up from 5 to 11\n"
      "20 aim 1 320 240\n"
      "21 aim 2 off\n"
      "x press z\n"
      "30 push z\n"
      "30 press Z\n"
      "30 aim 3 0 0\n"
      "30 aim 1 640 0\n"
      "30 press\n");
  EXPECT_EQ(bad, 6);
  EXPECT_EQ(InputScriptEntryCount(), 6u);
  struct Step {
    uint64_t frame;
    uint32_t held;
  };
  // Frames 6 to 9 are left out, yet the states stay right: up is held from 5 until 11 and z from
  // 10 until 12.
  const Step steps[] = {{4, 0}, {5, kPadUp}, {10, kPadUp | kPadZ}, {11, kPadZ}, {12, 0}};
  for (const Step& s : steps) {
    InputScriptApply(s.frame);
    DebugPadUpdate();
    EXPECT_EQ(GetDebugPad(1)->held, s.held) << s.frame;
  }
  // The two aim entries at frames 20 and 21 are left. Applying frame 100 takes both, so a jump
  // past an entry's frame does not lose it.
  EXPECT_EQ(InputScriptPendingCount(), 2u);
  InputScriptApply(100);
  EXPECT_EQ(InputScriptPendingCount(), 0u);
  InputScriptClear();
  EXPECT_FALSE(InputScriptLoad("/nonexistent/script.txt"));
}

// Every skipped line says why, in one line naming it; a CRLF ending is a
// newline.
TEST(InputScript, ASkippedLineSaysWhy) {
  struct Case {
    const char* name;
    const char* line;
    const char* says;  // after "InputScript: line 1 ignored (": "" when the line is an entry
  };
  // The texts keep their closing bracket because the whole log line is compared below. The byte
  // order mark is a literal of its own, since a hex escape would otherwise take the digits of "10"
  // as part of itself.
  const Case cases[] = {
      {"a CRLF ending", "10 press z\r", ""},
      {"a CRLF ending after a comment", "10 press z # hold\r", ""},
      {"a frame that is no number", "x press z", "bad frame number 'x')"},
      {"a negative frame", "-1 press z", "bad frame number '-1')"},
      {"a frame alone", "10", "a frame without an entry)"},
      {"an unknown verb", "30 push z", "unknown verb 'push')"},
      {"an unknown input", "30 press Z", "unknown input 'Z')"},
      {"a press without its input", "30 press", "wrong number of words for 'press' (FRAME press NAME))"},
      {"a player out of range", "30 aim 3 0 0", "bad player '3' (1 or 2))"},
      {"an X out of range", "30 aim 1 640 0", "bad X '640' (0..639))"},
      {"a Y that is no number", "30 touch 5 y", "bad Y 'y' (0..479))"},
      {"a word where off goes", "30 aim 1 on", "'on' where 'off' or X Y go)"},
      {"a JVS verb on another device", "30 unplug gun", "'unplug' takes 'jvs', not 'gun')"},
      {"a UTF-8 byte order mark", "\xEF\xBB\xBF" "10 press z", "it starts with a UTF-8 byte order mark; save the script without one)"},
      {"carriage returns alone as line ends", "10 press z\r20 release z\r",
       "a carriage return inside the line: lines end with a newline)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::internal::CaptureStdout();
    int bad = InputScriptParse((std::string(c.line) + "\n").c_str());
    std::string out = testing::internal::GetCapturedStdout();
    bool entry = c.says[0] == '\0';
    EXPECT_EQ(bad, entry ? 0 : 1);
    EXPECT_EQ(InputScriptEntryCount(), entry ? 1u : 0u);
    // An exact match, so a line that is accepted must print nothing at all.
    EXPECT_EQ(out, entry ? std::string() : std::string("InputScript: line 1 ignored (") + c.says + "\n");
    InputScriptClear();
  }
}

// A script file is refused whole, with the reason, when the parser would
// not see all of it; a script that loads tells which lines it skipped.
TEST(InputScript, LoadRefusesWhatItCannotReadWholeAndNamesTheReason) {
  // A writable array, because mkdtemp puts the name it made in place of the X's.
  char pattern[] = "/tmp/dino_script_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  // Leaves room for one entry out of 4096. A tap then does not fit, but the single press after it
  // does.
  const int many = kInputScriptMaxEntries - 1;
  enum Kind { kFile, kFolder, kDevZero, kFifo, kMissing };
  struct Case {
    const char* name;
    Kind kind;
    std::string text;
    bool loads;
    const char* says;  // in the log
    uint32_t entries;
    size_t filler;     // '#' bytes before the text: written in pieces, never one heap block
    int presses = 0;   // "1 press z" lines after the filler, written one by one
  };
  const Case cases[] = {
      {"a plain script", kFile, "10 press z\n20 tap test\n", true, "", 3, 0},
      {"a NUL byte on line 2", kFile, std::string("10 press z\n20 re\0lease z\n30 tap test\n", 34), false,
       "line 2 holds a NUL byte", 0, 0},
      {"a NUL byte as the first byte", kFile, std::string("\0" "1 tap test\n", 12), false, "line 1 holds a NUL byte", 0, 0},
      {"a directory", kFolder, "", false, "is a directory, not a regular file", 0, 0},
      {"/dev/zero", kDevZero, "", false, "'/dev/zero' is a character device, not a regular file", 0, 0},
      {"a FIFO, without waiting for a writer", kFifo, "", false, "is a FIFO, not a regular file", 0, 0},
      {"a missing file", kMissing, "", false, "can't open", 0, 0},
      {"one byte too large", kFile, "", false, "is larger than 1048575 bytes", 0, kInputScriptMaxBytes + 1},
      {"the largest size", kFile, "\n1 tap test\n", true, "", 2, kInputScriptMaxBytes - 12},
      {"a line too long", kFile, std::string(kInputScriptMaxLine + 1, ' ') + "\n1 tap test\n", true,
       "line 1 ignored (longer than 255 characters)", 2, 0},
      {"entries past the limit, and a tap never split", kFile, "2 tap z\n3 press x\n4 press z\n", true,
       "InputScript: 2 lines ignored, line 4096 the first (the script is full: 4096 entries, a tap takes two)\n",
       kInputScriptMaxEntries, 0, many},
      {"thousands of lines past the limit: one line with their count", kFile, "1 press x\n", true,
       "InputScript: 4095 lines ignored, line 4097 the first (the script is full: 4096 entries, a tap takes two)\n",
       kInputScriptMaxEntries, 0, 2 * many},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = dir + "/script";
    // All cases share one path, and the last may have left a file, a FIFO or a folder. The results
    // are not checked, since there may be nothing to take away.
    remove(path.c_str());
    rmdir(path.c_str());
    if (c.kind == kFile) {
      FILE* f = fopen(path.c_str(), "wb");
      ASSERT_NE(f, nullptr);
      char hashes[4096];
      memset(hashes, '#', sizeof hashes);
      for (size_t left = c.filler; left > 0;) {
        size_t n = left < sizeof hashes ? left : sizeof hashes;
        fwrite(hashes, 1, n, f);
        left -= n;
      }
      for (int i = 0; i < c.presses; ++i) fputs("1 press z\n", f);
      fwrite(c.text.data(), 1, c.text.size(), f);
      fclose(f);
    } else if (c.kind == kFolder) {
      ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
    } else if (c.kind == kFifo) {
      ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    } else if (c.kind == kDevZero) {
      // Changes this round's copy of the path only, so the clean-up does not touch the device.
      path = "/dev/zero";
    }
    InputScriptParse("5 press z\n");  // what a refused load must not keep
    testing::internal::CaptureStdout();
    // Opening a FIFO to read normally waits for a writer, and /dev/zero has no end, so a load that
    // did not refuse these two early would hang here.
    bool loaded = InputScriptLoad(path.c_str());
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(loaded, c.loads) << out;
    EXPECT_NE(out.find(c.says), std::string::npos) << out;
    if (c.loads && c.says[0] != '\0') {
      // Thousands of skipped lines must still give a single line of log.
      EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << "one line: " << out;
    }
    if (!c.loads) {
      EXPECT_EQ(out.find('\n'), out.size() - 1) << "one line: " << out;
      // rfind from position 0 can match at the very start only, so this tests for the prefix.
      EXPECT_EQ(out.rfind("InputScriptLoad: ", 0), 0u) << out;
    }
    // A refused load leaves 0 entries, so the one parsed just before must be gone as well.
    EXPECT_EQ(InputScriptEntryCount(), c.loads ? c.entries : 0u) << out;
    InputScriptClear();
  }
  remove((dir + "/script").c_str());
  rmdir((dir + "/script").c_str());
  // rmdir takes an empty folder only, so this also shows that the cases left nothing behind.
  EXPECT_EQ(rmdir(dir.c_str()), 0);
}

}  // namespace
