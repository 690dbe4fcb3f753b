// The program with its JVS board on a serial line: a pseudo-terminal whose
// far end this test serves with the simulated board, driven from here
// through the operator test menu's INPUT TEST.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/sim_inputs.h"
#include "platform/sim_jvs_board.h"
#include "platform/sim_jvs_serial.h"
#include "tests/program/program_support.h"
#include "tests/program/run_program.h"

namespace {

enum : uint16_t { kSwService = 0x4000, kSwTrigger = 0x0200 };

class JvsSerialProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(root_.root.empty());
    link_ = root_.dir + "/jvs";
    SimJvsReset();
    SimInputReset();
    Plug();
  }
  void TearDown() override { Unplug(); }
  void Plug() { ASSERT_TRUE(SimJvsSerialPlug(link_.c_str(), &line_)); }
  void Unplug() { SimJvsSerialUnplug(&line_); }
  // The newest block of the program's text dump.
  std::string LastBlock() {
    std::ifstream in(dump_);
    std::stringstream all;
    all << in.rdbuf();
    std::string text = all.str();
    size_t at = text.rfind("frame ");
    return at == std::string::npos ? "" : text.substr(at);
  }
  static bool Shows(const std::string& block, int column, int row, const std::string& text) {
    std::string line = "1 " + std::to_string(16 * column) + " " + std::to_string(16 * row) + " " + text + "\n";
    return block.find(line) != std::string::npos;
  }
  PrivateDataRoot root_;
  std::string link_, dump_;
  SimJvsLine line_;
};

TEST_F(JvsSerialProgram, TheBoardOnTheLineDrivesTheInputTestAndComesBackAfterAPull) {
  dump_ = root_.dir + "/text.txt";
  // Steps, each taken once the program shows what the one before did.
  int step = 0;
  int lines_open = 0;
  int cursor = 0;
  bool pressed = false;
  uint32_t polled = 0;
  auto during = [&](pid_t, const std::string& output) {
    std::string b = LastBlock();
    switch (step) {
      case 0:  // main menu, cursor on EXIT: SERVICE from the board
        if (Shows(b, 6, 18, "->")) SimInputSetSwitches(0, kSwService), ++step;
        break;
      case 1:  // cursor on INPUT TEST: TEST from the board
        if (Shows(b, 6, 4, "->")) SimInputSetSwitches(0, 0), SimInputSetJvsTest(true), ++step;
        break;
      case 2:  // the trigger and the gun, escaped on the line (0xE0 0xD0)
        if (Shows(b, 15, 1, "INPUT TEST")) {
          SimInputSetJvsTest(false);
          SimInputSetSwitches(0, kSwTrigger);
          SimInputSetGun(0, 0xE0D0, 0x8000);
          ++step;
        }
        break;
      case 3:
        if (Shows(b, 13, 8, "ON")) Unplug(), ++step;
        break;
      case 4:  // the line lost; the trigger let go meanwhile
        if (output.find("JvsSerial: " + link_ + " lost") != std::string::npos) {
          SimInputSetSwitches(0, 0);
          Plug();
          ++step;
        }
        break;
      case 5: {  // the line back: the release reaches the screen
        size_t n = 0, at = 0;
        while ((at = output.find("JvsSerial: " + link_ + " open", at)) != std::string::npos) ++n, ++at;
        lines_open = static_cast<int>(n);
        if (n >= 2 && Shows(b, 13, 8, "OFF")) SimInputSetSwitches(0, kSwService), SimInputSetJvsTest(true), ++step;
        break;
      }
      case 6:  // SERVICE and TEST held: back to the main menu, on INPUT TEST
        if (Shows(b, 13, 1, "GAME TEST MENU")) {
          SimInputSetSwitches(0, 0);
          SimInputSetJvsTest(false);
          polled = SimJvsSerialRequests();
          ++step;
        }
        break;
      case 7:  // SERVICE from the board down to EXIT, one press at a time
        if (cursor == 7) {
          SimInputSetJvsTest(true);
          ++step;
        } else if (!pressed && SimJvsSerialRequests() >= polled + 2) {
          SimInputSetSwitches(0, kSwService);
          pressed = true;
        } else if (pressed && Shows(b, 6, 4 + 2 * (cursor + 1), "->")) {
          SimInputSetSwitches(0, 0);  // seen by the board before the next press
          pressed = false;
          ++cursor;
          polled = SimJvsSerialRequests();
        }
        break;
      default:
        break;
    }
  };
  // The board answers from a thread of this test: on a loaded machine it
  // may be late, which is not what this test is about.
  ProgramResult r = RunProgram({"-t", "--data-root", root_.root, "--jvs-serial", link_, "--jvs-reply-ms", "3000",
                                "--text-dump", dump_},
                               kProgramTimeoutMs, during);
  ASSERT_TRUE(r.exited) << "at step " << step << " cursor " << cursor << "\n" << LastBlock() << r.output;
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(step, 8) << r.output;
  EXPECT_NE(r.output.find("(I)ArcadeInit: 1 JVS node(s) found."), std::string::npos) << r.output;
  EXPECT_GE(lines_open, 2);
}

// The start-up on the line with a board that stays silent once: its address
// or its identification is asked again, and the game runs with it. Silent
// every time at its address, the board is given up and the game shows ERROR
// 11 until TEST from the script ends the run. Silence fails each attempt however
// loaded the machine is; the answers that come have the patient window.
TEST_F(JvsSerialProgram, ASilentAnswerAtTheStartUpIsAskedAgainAndABoardSilentEveryTimeIsGivenUp) {
  struct Case {
    const char* name;
    uint8_t command;  // the packet the board does not answer
    int times;        // 0: every time
    const char* logged;
    bool found;
  };
  const Case cases[] = {
      {"silent once for its address", 0xF1, 1, "tqJvsInit: no answer to address 1 (attempt 1 of 3", true},
      {"silent once for its identification", 0x10, 1,
       "ArcadeInit: JVS node 1 did not answer its identification (attempt 1 of 3", true},
      {"silent every time for its address", 0xF1, 0, "tqJvsInit: JVS boards given up after 3 attempts", false},
  };
  const std::string script = root_.dir + "/script.txt";
  std::ofstream(script) << "300 tap test\n";
  SimJvsFault silent = {};
  silent.no_reply = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimJvsReset();
    SimJvsSetCommandFault(0, c.command, c.times, silent);
    dump_ = root_.dir + "/text.txt";
    remove(dump_.c_str());
    ProgramResult r = RunProgram({"--data-root", root_.root, "--jvs-serial", link_, "--jvs-reply-ms", "3000",
                                  "--input-script", script, "--text-dump", dump_},
                                 kProgramTimeoutMs);
    ASSERT_TRUE(r.exited) << r.output;
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find(c.logged), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("(I)ArcadeInit: 1 JVS node(s) found.") != std::string::npos, c.found) << r.output;
    // (A board found may still be shown late by a loaded machine's polls.)
    if (c.found) continue;
    std::ifstream in(dump_);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("ERROR: 11"), std::string::npos);
  }
}

// A loaded host's request may reach the board a hundred milliseconds after
// its write: the start-up steps wait hundreds of milliseconds, so a board
// whose identification replies come 200 ms late is found, while the polls in
// play keep the cabinet's 40 ms.
TEST_F(JvsSerialProgram, IdentificationReplies200msLateAtTheStartUpFindTheBoard) {
  const std::string script = root_.dir + "/script.txt";
  std::ofstream(script) << "120 tap test\n";
  SimJvsFault late = {};
  late.delay_us = 200000;
  SimJvsSetCommandFault(0, 0x10, 0, late);
  ProgramResult r =
      RunProgram({"--data-root", root_.root, "--jvs-serial", link_, "--input-script", script}, kProgramTimeoutMs);
  ASSERT_TRUE(r.exited) << r.output;
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("JvsSerialStart: " + link_ + ": replies within 500 ms for the start-up steps, 40 ms for "
                          "the polls"),
            std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("(I)ArcadeInit: 1 JVS node(s) found."), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("did not answer its identification"), std::string::npos) << r.output;
}

}  // namespace
