// The main menu, the input and output tests and the game assignments.
#include <cstdio>

#include "cabinet/io_thread.h"
#include "cabinet/settings.h"
#include "cabinet/test_menu.h"
#include "cabinet/test_mode.h"

namespace {
const char kSelectLine[] = "SELECT WITH SERVICE BUTTON";
const char kPressLine[] = "AND PRESS TEST BUTTON";

struct MenuItem {
  const char* text;
  void (*enter)();
};
// The index here is both the cursor value and the place on screen. kMainExit is taken as the last
// entry, so EXIT has to stay at the end: the menu opens with its cursor there.
const MenuItem kTestMenuItems[] = {
    {"INPUT TEST", InputTestScreenEnter},
    {"OUTPUT TEST", OutputTestScreenEnter},
    {"GAME ASSIGNMENTS", GameAssignmentsScreenEnter},
    {"TOUCH PANEL ADJUSTMENT", TouchMenuScreenEnter},
    {"GUN ADJUSTMENT", GunAdjustmentScreenEnter},
    {"BOOKKEEPING", BookkeepingScreen1Enter},
    {"BACKUP DATA CLEAR", BackupClearScreenEnter},
    {"EXIT", TestModeExit},
};
enum { kMainItems = sizeof kTestMenuItems / sizeof kTestMenuItems[0], kMainExit = kMainItems - 1 };

const char* OnOff(bool on) { return on ? "ON" : "OFF"; }

void TestMainMenu() {
  // TestCursorRule moves the cursor as well as reporting the press, so it is called once per
  // frame. An enter function such as InputTestScreenEnter just swaps the frame function: the rest
  // of this one still runs, and the new screen first draws on the next TestMenuRun.
  if (TestCursorRule()) kTestMenuItems[TestCursor()->cursor].enter();
  TestTextCentre(1, "GAME TEST MENU");
  for (int i = 0; i < kMainItems; ++i) TestTextPrint(8, 4 + 2 * i, "%s", kTestMenuItems[i].text);
  TestTextCentre(27, kSelectLine);
  TestTextCentre(28, kPressLine);
  TestTextPrint(6, 4 + 2 * TestCursor()->cursor, "->");
}

// ---- input test ----------------------------------------------------------------

void InputTestScreen() {
  const TestMenuInput& in = TestMenuIn();
  TestTextCentre(1, "INPUT TEST");
  TestTextCentre(28, "PRESS TEST AND SERVICE BUTTONS TO EXIT");
  const struct {
    const char* text;
    int row;
  } labels[] = {{"PLAYER", 6}, {"TRIGGER", 8}, {"PUMP", 10},        {"START", 12},
                {"SERVICE", 14}, {"TEST", 16}, {"TOUCH PANEL", 18}, {"GUN", 22}};
  for (const auto& l : labels) TestTextPrint(2, l.row, "%s", l.text);
  TestTextPrint(13, 6, "1P");
  TestTextPrint(27, 6, "2P");
  const uint32_t marker_colour[2] = {0x0000FFFFu, 0xFF0000FFu};
  for (int p = 0; p < 2; ++p) {
    int column = p == 0 ? 13 : 27;
    TestTextPrint(column, 8, "%s", OnOff(in.switches[p][0] & 0x02));
    TestTextPrint(column, 10, "%s", OnOff(in.switches[p][1] & 0x80));
    TestTextPrint(column, 12, "%s", OnOff(in.switches[p][0] & 0x80));
    const GunInput& g = in.gun[p];
    // While the gun is off screen the text takes the place of X, and the continue skips Y and both
    // markers.
    if (g.held & kGunOffScreen) {
      TestTextPrint(column, 22, "OUT OF SCREEN");
      continue;
    }
    TestTextPrint(column, 22, "X: %3d", g.screen_x);
    TestTextPrint(column, 24, "Y: %3d", g.screen_y);
    // The cross is the raw reading scaled straight to the monitor, the circle the converted
    // position. The multiplication has to come first: raw 128 gives 128 * 639 / 255 = 320, while
    // 128 / 255 on its own is 0.
    TestMarkCross(g.raw_x * 639 / 255, g.raw_y * 479 / 255);
    TestMarkCircle(g.screen_x, g.screen_y, 4, marker_colour[p]);
  }
  TestTextPrint(20, 14, "%s", OnOff(in.service_held));
  TestTextPrint(20, 16, "%s", OnOff(in.test_held));
  TestTextPrint(20, 18, "X: %3d", in.touch.screen_x);
  TestTextPrint(20, 20, "Y: %3d", in.touch.screen_y);
  if (in.touch.held) TestMarkCircle(in.touch.screen_x, in.touch.screen_y, 8, 0xFFFF00FFu);
  // Leaving takes both buttons held together, since either one alone is an input under test. It
  // comes last, so the frame is still drawn in full.
  if (in.service_held && in.test_held) TestMenuReturn();
}

// ---- output test -----------------------------------------------------------------

const int kOutputRows[] = {6, 8, 14};

void OutputTestScreen() {
  TestMenuState* m = GetTestMenuState();
  TestTextCentre(1, "OUTPUT TEST");
  TestTextCentre(27, kSelectLine);
  TestTextCentre(28, kPressLine);
  TestTextPrint(8, 6, "1P START LAMP");
  TestTextPrint(8, 8, "2P START LAMP");
  TestTextPrint(8, 14, "EXIT");
  if (TestCursorRule()) {
    int item = TestCursor()->cursor;
    if (item == 2) {
      SetLampRequest(0);
      TestMenuReturn();
      return;
    }
    // Cursor 0 flips bit 0 and cursor 1 flips bit 1, so a second press on the same item switches
    // that lamp off again.
    m->lamp_bits ^= static_cast<uint8_t>(1 << item);
  }
  // lamp_bits has its own numbering; the request uses 0x80 for 1P and 0x10 for 2P. With both lamps
  // on, lamp_bits 3 becomes 0x90.
  uint8_t lamps = (m->lamp_bits & 1) ? 0x80 : 0;
  if (m->lamp_bits & 2) lamps |= 0x10;
  SetLampRequest(lamps);
  TestTextPrint(26, 6, "%s", OnOff(m->lamp_bits & 1));
  TestTextPrint(26, 8, "%s", OnOff(m->lamp_bits & 2));
  TestTextPrint(6, kOutputRows[TestCursor()->cursor % 3], "->");
}

// ---- game assignments --------------------------------------------------------------

struct AssignmentRow {
  const char* text;
  int byte;  // -1: not a value
  uint8_t first, last;
  // Indexed by the value itself, so a table needs an entry for each value from 0 to last.
  const char* const* names;  // null: shown "%d"
};
const char* const kDifficultyNames[] = {"EASY", "NORMAL", "HARD", "EXPERT"};
const char* const kViolenceNames[] = {"RED", "YELLOW", "OFF"};
const char* const kReloadNames[] = {"OUT OF SCREEN", "PUMP"};
const char* const kOffOnNames[] = {"OFF", "ON"};
// The value rows come first and the two -1 rows last, in this order: the enum below counts back
// from the end, and the value loop stops at kAssignmentFactory.
const AssignmentRow kAssignmentRows[] = {
    {"GAME DIFFICULTY", kSettingDifficulty, 0, 3, kDifficultyNames},
    {"VIOLENCE", kSettingViolence, 0, 2, kViolenceNames},
    {"RELOAD TYPE", kSettingReloadType, 0, 1, kReloadNames},
    {"NUMBER OF LIVES", kSettingLives, 1, 5, nullptr},
    {"MAIN VOLUME", kSettingMainVolume, 0, 15, nullptr},
    {"GUN SPEAKER VOLUME", kSettingGunVolume, 0, 15, nullptr},
    {"ADVERTISE SOUND", kSettingAdvertiseSound, 0, 1, kOffOnNames},
    {"CONTINUE", kSettingContinue, 0, 1, kOffOnNames},
    {"TOUCH PANEL", kSettingTouchPanel, 0, 1, kOffOnNames},
    {"RETURN TO FACTORY SETTING", -1, 0, 0, nullptr},
    {"EXIT", -1, 0, 0, nullptr},
};
enum {
  kAssignmentItems = sizeof kAssignmentRows / sizeof kAssignmentRows[0],
  kAssignmentFactory = kAssignmentItems - 2,
  kAssignmentExit = kAssignmentItems - 1,
};

// Steps the bytes behind GetGameSettings in place, so a new value is in that block at once;
// SettingsRecordWrite is called when the screen is left through EXIT.
void GameAssignmentsScreen() {
  uint8_t* settings = GetGameSettings();
  TestTextCentre(1, "GAME ASSIGNMENTS");
  TestTextCentre(27, kSelectLine);
  TestTextCentre(28, kPressLine);
  for (int i = 0; i < kAssignmentItems; ++i) TestTextPrint(4, 4 + 2 * i, "%s", kAssignmentRows[i].text);
  if (TestCursorRule()) {
    int item = TestCursor()->cursor;
    if (item == kAssignmentFactory) {
      GameFactoryScreenEnter();
      return;
    }
    if (item == kAssignmentExit) {
      SettingsRecordWrite();
      TestMenuReturn();
      return;
    }
    const AssignmentRow& row = kAssignmentRows[item];
    // Lives at 5 becomes 6, which is past last, and wraps to 1. A byte already above its range,
    // say 9, goes back to first in the same way.
    uint8_t v = static_cast<uint8_t>(settings[row.byte] + 1);
    settings[row.byte] = v > row.last ? row.first : v;
  }
  // Stops before the factory and EXIT rows, whose byte of -1 would index in front of the settings
  // block.
  for (int i = 0; i < kAssignmentFactory; ++i) {
    const AssignmentRow& row = kAssignmentRows[i];
    uint8_t v = settings[row.byte];
    // A byte the repair let through out of range still shows, as a number.
    if (row.names && v <= row.last) TestTextPrint(24, 4 + 2 * i, "%s", row.names[v]);
    else TestTextPrint(24, 4 + 2 * i, "%d", v);
  }
  TestTextPrint(2, 4 + 2 * TestCursor()->cursor, "->");
}
}  // namespace

void TestMainMenuEnter() { TestScreenEnter(0, TestMainMenu, kMainExit, kMainItems); }

// Changes the level and the frame function but not the cursor, so the main menu comes back on the
// item that was entered. TestMainMenuEnter would put it on EXIT.
void TestMenuReturn() {
  GetTestMenuState()->level = 0;
  GetTestMenuState()->frame = TestMainMenu;
}

void InputTestScreenEnter() { TestScreenEnter(1, InputTestScreen, 0, 0); }

void OutputTestScreenEnter() {
  GetTestMenuState()->lamp_bits = 0;
  TestScreenEnter(1, OutputTestScreen, 2, 3);
}

void GameAssignmentsScreenEnter() { TestScreenEnter(1, GameAssignmentsScreen, kAssignmentExit, kAssignmentItems); }
// The count of 0 leaves the level 1 cursor slot as it is. The slot must still hold this screen's
// cursor and count, because other level 1 screens write to it too.
void GameAssignmentsScreenEnterKeep() { TestScreenEnter(1, GameAssignmentsScreen, 0, 0); }
