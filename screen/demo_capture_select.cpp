/*
 * Runs a debug menu of nine rows. The start function loads defaults into g_select and installs the
 * step function, which on each call feeds the pad to the input function, redraws the rows and acts
 * on a confirm. Every setting is an int32_t in one array indexed by row, and DemoSelectRange alone
 * says what a row may hold, which lets the drawing code index its name tables unchecked. A confirm
 * leaves by phase change: capture takes its set-up from the header filled here, play needs just
 * the file number and an existing file.
 */
#include "screen/demo_capture_select.h"

#include <cstdio>
#include <cstring>

#include "framework/debug_input.h"
#include "framework/game_work.h"
#include "framework/player_record.h"
#include "framework/sequence.h"
#include "framework/stage_table.h"
#include "render/text_buffer.h"
#include "screen/demo_capture.h"
#include "screen/demo_replay.h"
#include "screen/front_common.h"

namespace {
// Indexed directly by the weapon rows. Raising kDemoWeaponKinds without adding names would leave
// null entries within the rows' range.
const char* const kWeaponNames[kDemoWeaponKinds] = {"SHOT_GUN", "RIFLE", "BOW_GUN"};
const char* const kActions[] = {"capture", "play"};
enum { kActionCapture = 0, kActionPlay = 1 };

DemoSelectState g_select;

// A negative row, a missing record and a null name all give "", so the result can go straight to
// %s.
const char* StageName(int32_t row) {
  const StageRecord* r = row >= 0 ? StageRecordAt(static_cast<uint32_t>(row)) : nullptr;
  return r != nullptr && r->name != nullptr ? r->name : "";
}

void Draw(const DemoSelectState& s) {
  const int32_t* v = s.value;
  int row = kDemoSelectFirstRow;
  const int c = kDemoSelectColumn;
  PrintText8(0, c, row - 2, "[demo_capture_select]");
  PrintText8(0, c, row + kDemoRowFileNo, "File_No           : %d", v[kDemoRowFileNo]);
  PrintText8(0, c, row + kDemoRowPlayers, "player num        : %d", v[kDemoRowPlayers]);
  PrintText8(0, c, row + kDemoRowStage, "select_stage      : %s", StageName(v[kDemoRowStage]));
  PrintText8(0, c, row + kDemoRowSeconds, "capture_time(sec) : %d", v[kDemoRowSeconds]);
  PrintText8(0, c, row + kDemoRowWeapon1, "weapon_1P         : %s", kWeaponNames[v[kDemoRowWeapon1]]);
  PrintText8(0, c, row + kDemoRowWeapon2, "weapon_2P         : %s", kWeaponNames[v[kDemoRowWeapon2]]);
  PrintText8(0, c, row + kDemoRowWeaponNum1, "weapon_num_1P     : %d", v[kDemoRowWeaponNum1]);
  PrintText8(0, c, row + kDemoRowWeaponNum2, "weapon_num_2P     : %d", v[kDemoRowWeaponNum2]);
  PrintText8(0, c, row + kDemoRowAction, "%s", kActions[v[kDemoRowAction]]);
  // The cursor mark shares the rows' origin: cursor 4 lands on cell row 25, beside weapon_1P.
  PrintText8(0, c - 2, row + s.cursor, ">");
}

int32_t Clamp(int32_t row, int32_t v) {
  int32_t low, high;
  DemoSelectRange(row, &low, &high);
  return v < low ? low : v > high ? high : v;
}
}  // namespace

void DemoSelectRange(int32_t row, int32_t* low, int32_t* high) {
  *low = 0;
  *high = 0;
  switch (row) {
    case kDemoRowFileNo: *low = kDemoFileNoMin, *high = kDemoFileNoMax; break;
    case kDemoRowPlayers: *low = 1, *high = 2; break;
    // With no stages the bound stays 0. A bound of -1 would lie below low, and Clamp would turn 0
    // into -1.
    case kDemoRowStage: *high = StageCount() > 0 ? static_cast<int32_t>(StageCount()) - 1 : 0; break;
    case kDemoRowSeconds: *low = 1, *high = kDemoSecondsMax; break;
    case kDemoRowWeapon1: case kDemoRowWeapon2: *high = kDemoWeaponKinds - 1; break;
    case kDemoRowWeaponNum1: case kDemoRowWeaponNum2: *high = kDemoWeaponNumMax; break;
    case kDemoRowAction: *high = kActionPlay; break;
    default: break;
  }
}

bool DemoCaptureSelectInput(DemoSelectState* s, uint32_t pressed, uint32_t held) {
  // The cursor stops at both ends and does not wrap. It moves before the value does, so down and
  // right pressed together change the row just reached.
  if (pressed & kPadUp) s->cursor = s->cursor > 0 ? s->cursor - 1 : 0;
  if (pressed & kPadDown) s->cursor = s->cursor < kDemoRowCount - 1 ? s->cursor + 1 : kDemoRowCount - 1;
  const uint32_t side = held & (kPadLeft | kPadRight);
  // The first held frame counts as 1, so repeating starts at 61. Going from left to right without
  // a gap keeps the count.
  s->held_frames = side ? s->held_frames + 1 : 0;
  // A press moves once; a key held past 60 frames moves every frame.
  const bool step = (pressed & (kPadLeft | kPadRight)) != 0 || s->held_frames > kDemoSelectRepeatFrames;
  if (step && side) {
    const int32_t d = (side & kPadRight) ? 1 : -1;
    // Right wins when both sides are held. The step is clamped afterwards, so 60 seconds plus 1
    // stays 60.
    s->value[s->cursor] = Clamp(s->cursor, s->value[s->cursor] + d);
  }
  return (pressed & kPadZ) != 0;
}

void DemoSelectFillHeader(const DemoSelectState& s) {
  const int32_t* v = s.value;
  // The clear must precede the setters, or it would wipe their values. The seed is not set here;
  // DemoCapturePhase adds it.
  DemoHeaderClear();
  DemoSetFileNo(v[kDemoRowFileNo]);
  DemoSetPlayerCount(static_cast<uint32_t>(v[kDemoRowPlayers]));
  DemoSetStageIndex(static_cast<uint32_t>(v[kDemoRowStage]));
  // 10 seconds become 600 frames, and the upper limit of 60 becomes 3600.
  DemoSetFrameCount(static_cast<uint32_t>(v[kDemoRowSeconds] * kDemoFramesPerSecond));
  for (int p = 0; p < 2; ++p) {
    // Adding p relies on each player 2 row directly following its player 1 row in DemoSelectRow.
    DemoSetWeaponKind(p, static_cast<uint32_t>(v[kDemoRowWeapon1 + p]));
    DemoSetWeaponNum(p, static_cast<uint32_t>(v[kDemoRowWeaponNum1 + p]));
  }
}

void DemoCaptureSelectStart(SequenceSlot*) {
  // Zero already means the first row, stage and weapon, and "capture". Only rows that need another
  // start value are set below.
  memset(&g_select, 0, sizeof g_select);
  g_select.value[kDemoRowFileNo] = kDemoFileNoMin;
  g_select.value[kDemoRowPlayers] = 1;
  g_select.value[kDemoRowSeconds] = 10;
  SetBothBgColours(kOpaqueBlack);
  SetInGame(1);
  DemoCaptureReset();
  printf("DemoCaptureSelect: ready\n");
  fflush(stdout);
  SetSequenceStep(DemoCaptureSelectStep);
}

void DemoCaptureSelectStep(SequenceSlot*) {
  const DebugPad* pad = GetDebugPad(1);
  DemoSelectState& s = g_select;
  const bool confirmed = DemoCaptureSelectInput(&s, pad->pressed, pad->held);
  Draw(s);
  if (!confirmed) return;
  // Set before the branch because DemoCaptureExists takes no argument and play skips the header
  // fill.
  DemoSetFileNo(s.value[kDemoRowFileNo]);
  if (s.value[kDemoRowAction] == kActionCapture) {
    DemoSelectFillHeader(s);
    PhaseChange(DemoCapturePhase, kPhaseDemoCapture);
  } else if (DemoCaptureExists()) {
    PhaseChange(DemoReplayPhase, kPhaseDemoCapture);
  } else {
    // No phase change here, so the menu keeps running and another file can be chosen.
    printf("DemoCaptureSelect: file %d does not exist\n", s.value[kDemoRowFileNo]);
  }
}

const DemoSelectState* GetDemoSelectState() { return &g_select; }
