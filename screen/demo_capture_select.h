// The debug keyboard screen "[demo_capture_select]" that fills the demo
// capture header and enters the capture or the replay phase (the developer
// tool "demo-capture"). Up and down move between the rows, left and right
// change the value (held for 60 frames they repeat), z confirms.
#pragma once
#include <cstdint>

struct SequenceSlot;

enum DemoSelectRow : int32_t {
  kDemoRowFileNo = 0,
  kDemoRowPlayers,
  kDemoRowStage,
  kDemoRowSeconds,
  kDemoRowWeapon1,
  kDemoRowWeapon2,
  kDemoRowWeaponNum1,
  kDemoRowWeaponNum2,
  kDemoRowAction,  // "capture" or "play"
  kDemoRowCount,
};

enum {
  kDemoSelectFirstRow = 21,  // 8-pixel cells
  kDemoSelectColumn = 20,
  kDemoSelectRepeatFrames = 60,
  kDemoSecondsMax = 60,
  kDemoFramesPerSecond = 60,
};

struct DemoSelectState {
  int32_t cursor;
  int32_t value[kDemoRowCount];
  uint32_t held_frames;  // frames the current left/right key has been held
};

// The tool's start: the screen with File_No 1, one player, the first
// stage, 10 seconds, shot guns, weapon_num 0 and "capture".
void DemoCaptureSelectStart(SequenceSlot* slot);
void DemoCaptureSelectStep(SequenceSlot* slot);
// One key frame of the screen (pressed and held pad bits), without drawing:
// the cursor and the values move; true when z confirmed.
bool DemoCaptureSelectInput(DemoSelectState* s, uint32_t pressed, uint32_t held);
// The row's value range, inclusive.
void DemoSelectRange(int32_t row, int32_t* low, int32_t* high);
// The header (and File_No) from the screen's values; the frame count is
// seconds x 60.
void DemoSelectFillHeader(const DemoSelectState& s);
const DemoSelectState* GetDemoSelectState();
