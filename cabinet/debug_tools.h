// Developer aids of the frame loop: the meter bars and the touch cursor
// marker (draw functions of task kinds nothing creates), and the free-moving
// player that walks a stage with the debug pad and feeds the debug view
// values the cameras read (meters.h).
#pragma once
#include <cstdint>

struct TaskObject;
struct SequenceSlot;

// Debug-settings bits that show the aids.
enum { kDebugShowMeters = 0, kDebugShowTouchCursor = 1, kDebugHalfMeters = 3 };

// Creating the meter display clears the slots and the value.
void MeterDisplayCreate();
// One bar per slot (elapsed x 480 / 16666 pixels, halved with the half bit)
// from x 64, 4 pixels high, then the slot's elapsed cleared; the frame's
// budget marks at x 64 and 544; the value at cell (0, 58). Nothing unless
// the show bit is set.
void MeterDisplayDraw();
// Bar length in pixels of an elapsed time.
int MeterBarLength(uint32_t elapsed, bool halved);
// A red 24 x 24 quad at the touch while the panel is touched and the show
// bit is set.
void TouchCursorDraw();

struct FreeMovePlayer {
  int32_t state;  // 0 standing, 1 walking
  float heading;  // degrees
  float pos[3];
};
// Eye offset 0, field of view 10922, standing, heading 180, at z 15.9 on
// the stage ground when there is one.
void FreeMoveCreate(FreeMovePlayer* p);
// One frame with the debug pad's held bits.
void FreeMoveUpdate(FreeMovePlayer* p, uint32_t held);
// The position and the move angle as text beside a 36 x 36 marker.
void FreeMoveDraw(const FreeMovePlayer* p);

// The free-move player as the player object of task kind 0 (group 1): its
// state and heading live in the group words, its position in the header,
// its orientation follows the heading so that a camera linked to it looks
// where it walks. Draw layer 8, visible.
void FreeMovePlayerCreate(TaskObject* object);
void UpdateFreeMovePlayer(TaskObject* object);
void DrawFreeMovePlayer(TaskObject* object);

// The developer tools a build can start in place of the attract loop once
// loading is done: "viewer", "start-menu", "sound-test" and
// "demo-capture". Null for any
// other name.
typedef void (*DebugToolStep)(SequenceSlot* slot);
DebugToolStep DebugToolFind(const char* name);
