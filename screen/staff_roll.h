// The staff roll (scene task 25) and its phase (22): the credits of
// "lua/stage/staff_roll_0N/staff_roll.lua" scroll up from the bottom edge
// in scroll_frame frames, the screen turns white, a closing picture fades
// in; then the saved game state comes back and the players' results go to
// the rankings (name entry or game end follows).
#pragma once
#include <cstdint>

#include "framework/game_play_state.h"

struct SequenceSlot;
struct TaskObject;

enum {
  kSceneTaskStaffRoll = 25,
  kStaffRollSlots = 30,
  kStaffRollTextSize = 64,
  kStaffRollSprites = 12,
  kStaffRollFonts = 2,
  kStaffRollPictureTexture = 5000,
  kStaffRollSpriteTexture = 5001,
  kStaffRollWhiteFrames = 60,
  kStaffRollPictureFrames = 180,
  kStaffRollFadeFrames = 30,
  kStaffRollSeed = 4473924,
};

enum StaffRollKind : int32_t {
  kStaffRollEnd = -1,   // first field of the row after the last
  kStaffRollText = -2,
  kStaffRollEmpty = 0,  // any k > 0: a picture row of sprite k
};

struct StaffRollRow {
  int32_t slot;  // -1 until started (or when no slot was free)
  int32_t kind;
  char text[kStaffRollTextSize];
  uint32_t colour;  // 0xRRGGBBAA
  int32_t font;     // text rows: 0 or 1
  int32_t scale;    // picture and empty rows
};

struct StaffRollSlot {
  uint32_t active;
  float x, y, width, height, scale;
  const StaffRollRow* row;
  int32_t sprite;  // -1 for text rows
};

struct StaffRollScreen {
  int32_t row_count;
  int32_t current_row;  // the last row started
  float speed;          // pixels a frame
  float scroll_frame;
  int32_t scroll_pos;
  uint8_t started;  // the first row has been started
  uint8_t rolled_out;
  uint8_t closing_started;
  uint8_t picture_shown;
  uint8_t finished;
  float white_alpha;
  uint32_t white_frames;
  float picture_alpha;
  uint32_t picture_frames;
};

struct StaffRollSprite {
  int32_t x, y, w, h;
};
const StaffRollSprite& StaffRollSpriteRect(int n);
// Font n (0 or 1): size class, glyph width and height.
void StaffRollFont(int n, int* size_class, float* w, float* h);

// 1 for "staff_roll_01" (12 stages cleared), 2 for "staff_roll_02" (13).
int StaffRollNumber();

// Scene task 25, set up and remembered; null (logged) when the group is full.
TaskObject* CreateStaffRollScreen();
void StaffRollScreenInit(TaskObject* task);
// Reads the roll file of StaffRollNumber into rows and derives the speed.
// Bad rows are mended with a log line (text cut to 63 characters, a font
// other than 0 or 1 becomes 0, a sprite out of range an empty row); a file
// that does not run or has no rows leaves the roll empty and finished.
// Answers the row count.
int StaffRollLoad(TaskObject* task);
// The same from a file below the data root (tests).
int StaffRollLoadFile(TaskObject* task, const char* relative);
void StaffRollScreenUpdate(TaskObject* task);
void StaffRollScreenDraw(TaskObject* task);
// One drawn frame of the closing (the white, then the picture).
void StaffRollAdvanceClosing(StaffRollScreen* w);
// Starts the first row, once.
void StaffRollStart();
void StaffRollStartRow(int r);
bool StaffRollFinished();
void StaffRollFree();

const StaffRollScreen* CurrentStaffRoll();
const StaffRollRow* StaffRollRows();
const StaffRollSlot* StaffRollSlotAt(int i);
// The game state saved at the phase start.
const GamePlayState* StaffRollSavedState();

// The phase's steps.
void StaffRollPhaseFirst(SequenceSlot* slot);
void StaffRollPhaseWait(SequenceSlot* slot);
void StaffRollPhaseExit(SequenceSlot* slot);
// The exit's work once the fades are done: state restored, results
// submitted; answers the number of players counted for name entry.
int StaffRollFinishGame();
