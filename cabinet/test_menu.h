// The operator test menu's screen machinery: the state block, the buttons of
// a frame, the text grid on both monitors, the markers and the screens'
// enter functions. A screen is an enter function (level, frame function,
// cursor) and a frame function run once per frame.
#pragma once
#include <cstdint>

#include "cabinet/gun_input.h"
#include "cabinet/settings.h"
#include "cabinet/touch_panel.h"

enum { kTestMenuLevels = 4, kTouchSamples = 5 };

struct TestMenuCursor {
  int16_t cursor;
  int16_t count;
};

typedef void (*TestMenuFrameFunc)();

struct TestMenuState {
  TestMenuFrameFunc frame;
  uint8_t level;  // 0 main menu; selects the cursor record
  TestMenuCursor cursors[kTestMenuLevels];
  uint8_t lamp_bits;  // bit 0 start lamp 1, bit 1 start lamp 2
  int16_t saved_gun[2][kCalibValues];
  int16_t saved_touch[kCalibValues];
  uint32_t touch_count;
  uint32_t touch_samples[kTouchSamples][2];  // raw x, raw y
  uint8_t confirm;  // which confirmation screen runs
};

// What a frame of the menu reads: the buttons (cabinet or JVS nodes 0 and
// 1), player 1's and player 2's switch bytes of node 0, both guns and the
// touch panel.
struct TestMenuInput {
  bool test_pressed, service_pressed;
  bool test_held, service_held;
  uint8_t switches[2][2];  // [player][byte], current values
  GunInput gun[2];
  TouchInput touch;
};

// Shapes the frame asked for, drawn on both monitors after the frame function.
enum TestMarkerKind : uint8_t { kMarkerCross = 0, kMarkerCircle = 1 };
struct TestMarker {
  TestMarkerKind kind;
  int16_t x, y;
  int16_t radius;   // circles
  uint32_t colour;  // 0xRRGGBBAA
};
enum { kTestMarkersMax = 16 };

TestMenuState* GetTestMenuState();
// This frame's inputs; the markers queued this frame.
const TestMenuInput& TestMenuIn();
int TestMarkerCount();
const TestMarker* GetTestMarker(int n);

// One frame of the menu with the given inputs: the markers are cleared and
// the current frame function runs (no GL).
void TestMenuRun(const TestMenuInput& input);

// Text on both monitors: 16-pixel cells (40 x 30) and 8-pixel cells (80 x 60).
void TestTextPrint(int column, int row, const char* format, ...) __attribute__((format(printf, 3, 4)));
void TestTextPrintFine(int column, int row, const char* format, ...) __attribute__((format(printf, 3, 4)));
// Centred on a row: starts at column 20 - length / 2 (40 - length / 2).
void TestTextCentre(int row, const char* text);
void TestTextCentreFine(int row, const char* text);
void TestMarkCross(int x, int y);
void TestMarkCircle(int x, int y, int radius, uint32_t colour);

// The cursor record of the current level. Runs the cursor rule: SERVICE
// moves the cursor (wrapping at the count); returns true when TEST selects
// the item now under it.
TestMenuCursor* TestCursor();
bool TestCursorRule();
// Sets the level, installs the frame function and, when count > 0, the
// level's cursor record.
void TestScreenEnter(uint8_t level, TestMenuFrameFunc frame, int cursor, int count);
void TestMenuReturn();

// Screens.
void TestMainMenuEnter();
void InputTestScreenEnter();
void OutputTestScreenEnter();
void GameAssignmentsScreenEnter();
void GameAssignmentsScreenEnterKeep();
void TouchMenuScreenEnter();
void TouchMenuScreenEnterKeep();
void TouchCalibrationScreenEnter();
void GunAdjustmentScreenEnter();
void BookkeepingScreen1Enter();
void BackupClearScreenEnter();
void GameFactoryScreenEnter();
void TouchFactoryScreenEnter();

// The 16 coin meters of the BACKUP system-data image, copied under the I/O
// lock (the I/O thread writes them every tick).
void ReadCoinMeters(uint32_t meters[16]);
