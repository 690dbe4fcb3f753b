/*
 * Draws two developer overlays, moves a free-walking player with the debug pad, and finds a
 * developer tool by name. The overlays draw only while their debug switch is set. The free-move
 * logic works on a plain FreeMovePlayer; the task functions unpack one from the object, run the
 * logic and, after an update, pack it back, so the object is the only storage between frames. Eye
 * offset and field of view are not part of the player but are kept as the shared debug view.
 */
#include "cabinet/debug_tools.h"

#include <cmath>
#include <cstring>

#include "cabinet/debug_sound_test.h"
#include "cabinet/debug_start_menu.h"
#include "cabinet/debug_viewer.h"
#include "screen/demo_capture_select.h"
#include "cabinet/meters.h"
#include "cabinet/touch_panel.h"
#include "framework/bitset.h"
#include "framework/debug_input.h"
#include "framework/game_work.h"
#include "framework/task.h"
#include "render/angle.h"
#include "render/draw2d.h"
#include "render/stage_hit.h"
#include "render/text_buffer.h"

namespace {
const uint32_t kGroundMask = 4095;
const float kStartZ = 15.9f;
const float kWalkStep = 0.2f;
const float kEyeStep = 0.1f;
const float kTurnStep = 2.0f;
// At 10922 for 60 degrees, a step of 100 is about 0.55 degrees per frame.
const int32_t kFovStep = 100;
const int32_t kStartFov = 10922;  // 60 degrees
const float kBarX = 64.0f, kBudgetX = 544.0f;

enum { kStanding = 0, kWalking = 1 };

void KeepOnGround(FreeMovePlayer* p) {
  float y;
  // Where no ground is found the old height stays, so walking off the stage goes on level.
  if (StageGroundHeight(p->pos[0], p->pos[2], &y, nullptr, kGroundMask) == kStageHitFound) p->pos[1] = y;
}

float Wrap360(float a) {
  // fmodf keeps the sign of its argument, so a negative rest needs one more turn: -90 becomes 270.
  a = fmodf(a, 360.0f);
  return a < 0.0f ? a + 360.0f : a;
}

enum { kFreeMoveLayer = 8 };

// The object's group words carry the state and the heading's bits.
FreeMovePlayer FromObject(const TaskObject* o) {
  FreeMovePlayer p;
  p.state = static_cast<int32_t>(o->group_words[0]);
  // Copies the float's bits; a cast would convert the value and lose the fraction.
  memcpy(&p.heading, &o->group_words[1], sizeof p.heading);
  p.pos[0] = o->position.x;
  p.pos[1] = o->position.y;
  p.pos[2] = o->position.z;
  return p;
}

void ToObject(const FreeMovePlayer& p, TaskObject* o) {
  o->group_words[0] = static_cast<uint32_t>(p.state);
  memcpy(&o->group_words[1], &p.heading, sizeof p.heading);
  o->position = {p.pos[0], p.pos[1], p.pos[2]};
  // Starts again from no rotation, because the heading is absolute; turning the previous
  // orientation would add it up frame after frame.
  o->orientation = {0.0f, 0.0f, 0.0f, 1.0f};
  ObjRotateLocalY(o, p.heading);
}
}  // namespace

int MeterBarLength(uint32_t elapsed, bool halved) {
  // A full frame of 16666 gives 480 pixels and 8333 gives 240. The product is formed in 64 bits,
  // since in 32 bits it would wrap for times above 8947848.
  int length = static_cast<int>(static_cast<uint64_t>(elapsed) * 480 / 16666);
  return halved ? length / 2 : length;
}

void MeterDisplayCreate() { ProcMeterClear(); }

void MeterDisplayDraw() {
  if (!BitSetTest(DebugSwitches, kDebugShowMeters)) return;
  bool halved = BitSetTest(DebugSwitches, kDebugHalfMeters);
  for (int i = 0; i < kProcMeterSlots; ++i) {
    int length = MeterBarLength(GetProcMeter(i)->elapsed, halved);
    if (length > 0) FillRect(kBarX, 4.0f * i, static_cast<float>(length), 4.0f, 0.0f, 0x00FF0080u);
    // Cleared even when the bar is too short to draw. With the switch off the function has already
    // returned, so the slots are left untouched.
    ProcMeterClearElapsed(i);
  }
  // This mark stands at 64 + 480, the end of a full-frame bar at normal scale; with half bars a
  // full frame ends at x 304.
  DrawLine(kBudgetX, 0.0f, kBudgetX, 64.0f, 1.0f, 0.0f, 0xFF0000FFu);
  DrawLine(kBarX, 0.0f, kBarX, 64.0f, 1.0f, 0.0f, 0xFF0000FFu);
  PrintText8(0, 0, 58, "%d", GetProcMeterValue());
}

void TouchCursorDraw() {
  if (!BitSetTest(DebugSwitches, kDebugShowTouchCursor)) return;
  const TouchInput* t = GetTouchInput();
  if (t->held) FillRectCentered(t->screen_x, t->screen_y, 24.0f, 24.0f, 0.0f, 0xFF0000FFu);
}

void FreeMoveCreate(FreeMovePlayer* p) {
  SetDebugView(0.0f, kStartFov);
  p->state = kStanding;
  p->heading = 180.0f;
  p->pos[0] = p->pos[1] = 0.0f;
  p->pos[2] = kStartZ;
  KeepOnGround(p);
}

// Holding z turns the arrows from walking and turning to eye height and field of view. It is
// tested only when a walk begins; a walk under way lasts until up and down are both released.
void FreeMoveUpdate(FreeMovePlayer* p, uint32_t held) {
  bool select = held & kPadZ;
  bool up = held & kPadUp, down = held & kPadDown;
  float eye = GetDebugEyeOffset();
  int32_t fov = GetDebugFov();
  if (select) {
    if (up) eye += kEyeStep;
    if (down) eye -= kEyeStep;
    if (held & kPadLeft) fov -= kFovStep;
    if (held & kPadRight) fov += kFovStep;
  } else {
    if (held & kPadLeft) p->heading -= kTurnStep;
    if (held & kPadRight) p->heading += kTurnStep;
  }
  SetDebugView(eye, fov);
  if (p->state == kStanding && !select && (up || down)) p->state = kWalking;
  if (p->state != kWalking) return;
  if (!up && !down) {
    p->state = kStanding;
    return;
  }
  // Up wins when both are held. Heading 0 faces +z, so from the start at heading 180 one step up
  // takes z from 15.9 to 15.7.
  float step = up ? kWalkStep : -kWalkStep;
  double rad = p->heading * M_PI / 180.0;
  p->pos[0] += step * static_cast<float>(sin(rad));
  p->pos[2] += step * static_cast<float>(cos(rad));
  KeepOnGround(p);
}

void FreeMoveDraw(const FreeMovePlayer* p) {
  FillRect(36.0f * 8, 3.0f * 8, 36.0f, 36.0f, 0.0f, 0x000000A0u);
  PrintText8(0, 36, 3, "Player_Pos: X:%0.3f Y:%0.3f Z:%0.3f", p->pos[0], p->pos[1], p->pos[2]);
  // The angle shown is 90 less than the heading: the starting 180 reads as 90, and 0 reads as 270.
  PrintText8(0, 36, 4, "Move_Angle: %f ", Wrap360(p->heading - 90.0f));
}

void FreeMovePlayerCreate(TaskObject* o) {
  FreeMovePlayer p;
  // Fills each field of the local player before ToObject packs it, so nothing in the object needs
  // to be set beforehand.
  FreeMoveCreate(&p);
  ToObject(p, o);
  o->draw_layer = kFreeMoveLayer;
  o->visible = 1;
  SetTaskUpdate(o, UpdateFreeMovePlayer);
  SetTaskDraw(o, DrawFreeMovePlayer);
}

void UpdateFreeMovePlayer(TaskObject* o) {
  FreeMovePlayer p = FromObject(o);
  FreeMoveUpdate(&p, GetDebugPad(1)->held);
  ToObject(p, o);
}

void DrawFreeMovePlayer(TaskObject* o) {
  FreeMovePlayer p = FromObject(o);
  FreeMoveDraw(&p);
}

DebugToolStep DebugToolFind(const char* name) {
  struct Tool {
    const char* name;
    DebugToolStep start;
  };
  static const Tool kTools[] = {
      {"viewer", DebugViewerStart},
      {"start-menu", DebugStartMenuStart},
      {"sound-test", DebugSoundTestStart},
      {"demo-capture", DemoCaptureSelectStart},
  };
  for (const Tool& t : kTools) {
    // A null name matches no entry and ends in the null return.
    if (name != nullptr && strcmp(name, t.name) == 0) return t.start;
  }
  return nullptr;
}
