// The target briefing's time-line, count-up and icons.
#include "screen/target_briefing.h"

#include <cstdio>
#include <cstring>

#include "effect/target_marker.h"
#include "framework/game_param.h"
#include "framework/game_work.h"
#include "framework/stage_table.h"
#include "framework/task.h"
#include "framework/weapon.h"
#include "sound/sound_manager.h"

namespace {

enum { kPlayingEntryState = 3, kPanelFadeFrames = 30, kSlideEnd = 70, kIconFadeFrames = 30 };
constexpr float kSlideStart = 320.0f, kSlideStep = 32.0f;
constexpr float kIconScaleStart = 2.0f, kIconScaleStep = 0.1f;

const char* const kTextureLists[kBriefingKindCount] = {
    "lua/texture/start_stage/texture_target_trex.lua", "lua/texture/start_stage/texture_target_ste.lua",
    "lua/texture/start_stage/texture_target_tri.lua",  "lua/texture/start_stage/texture_target_pte.lua",
    "lua/texture/start_stage/texture_target_ovi.lua",  "lua/texture/start_stage/texture_target_vel.lua",
    "lua/texture/start_stage/texture_target_pac.lua",  "lua/texture/start_stage/texture_target_ank.lua",
    "lua/texture/start_stage/texture_target_apa.lua",  "lua/texture/start_stage/texture_target_par.lua",
    "lua/texture/start_stage/texture_target_king_trex.lua",
};

// Marker points of each kind, ended by a negative x.
enum { kPointRows = 3 };
const float kPoints[kBriefingKindCount][kPointRows][2] = {
    {{455, 119}, {395, 273}, {-1, 0}}, {{115, 180}, {236, 260}, {-1, 0}}, {{130, 189}, {280, 249}, {-1, 0}},
    {{235, 214}, {173, 146}, {-1, 0}}, {{415, 144}, {313, 260}, {-1, 0}}, {{435, 258}, {415, 112}, {-1, 0}},
    {{360, 123}, {378, 277}, {-1, 0}}, {{558, 268}, {420, 268}, {-1, 0}}, {{385, 104}, {420, 320}, {-1, 0}},
    {{238, 133}, {266, 256}, {-1, 0}}, {{150, 144}, {320, 229}, {-1, 0}},
};

// Bit p of players stands for player p: 3 means both play.
bool InGame(const TargetBriefingScreen* w, int p) { return (w->players >> p & 1) != 0; }

// Clamps at exactly 1.0, so repeated calls settle there: 0.98 plus 1/30 gives 1.0, and a step of
// 1.0 gets there in one call.
float Raise(float value, float step) { return value + step < 1.0f ? value + step : 1.0f; }

// Raises the shown counts by one every period frames until each meets its reserve. With period 3
// and reserves 30 and 10, the second count stops after 30 frames and the first after 90. A period
// of 0 means there is nothing to count.
void CountUp(TargetBriefingScreen* w) {
  if (w->period <= 0) return;
  w->tick += 1;
  if (w->tick < w->period) return;
  w->tick = 0;
  for (int p = 0; p < 2; ++p) {
    if (!InGame(w, p) || w->shown[p] >= w->reserve[p]) continue;
    w->shown[p] += 1;
    SoundPlayOnVoice(kVoicePlayer1 + p, kCueBriefingCount, 1.0f);
  }
}

// Shrinks one icon at a time from 2.0 to 1.0 in ten frames, so three icons need 30. The next icon
// starts on the frame after the current one lands; current_icon rests on the last, whose scale of
// 1.0 then ends the call early.
void PopIcons(TargetBriefingScreen* w) {
  w->icon_alpha = Raise(w->icon_alpha, 1.0f / kIconFadeFrames);
  if (w->icon_count <= 0) return;
  float& scale = w->icon_scale[w->current_icon];
  if (scale <= 1.0f) return;
  // The exact comparison works because the scale was assigned from this same constant; it holds on
  // an icon's first step alone, giving one cue per icon.
  if (scale == kIconScaleStart) SoundPlay(kCueBriefingIcon, 1.0f);
  scale -= kIconScaleStep;
  // Ten steps of 0.1 from 2.0 land a little off 1.0 in floats.
  if (scale > 1.0f + kIconScaleStep / 2) return;
  scale = 1.0f;
  if (w->current_icon < w->icon_count - 1) w->current_icon += 1;
}

}  // namespace

// Rounding down lets a largest reserve that is no greater than the span finish inside it: 90
// frames and a reserve of 40 give 2, done after 80. The zero case avoids a division by zero and
// tells CountUp to do nothing.
int32_t BriefingPeriod(int32_t largest_reserve) {
  if (largest_reserve <= 0) return 0;
  const int32_t period = kBriefingCountUpFrames / largest_reserve;
  // A reserve above 90 (an unlimited one) steps every frame.
  return period > 0 ? period : 1;
}

// Centres n icons on x 320, 40 apart: three give 280, 320 and 360, two give 300 and 340. n is
// clamped, j is used as passed.
float BriefingIconX(int32_t n, int32_t j) {
  if (n < 1) n = 1;
  if (n > kBriefingIconMax) n = kBriefingIconMax;
  return 320.0f - 20.0f * static_cast<float>(n - 1) + 40.0f * static_cast<float>(j);
}

// An out-of-range species falls back to 0, which keeps the table lookups by kind in range.
int32_t BriefingKindOf(int32_t species) {
  if (species >= 0 && species < kBriefingKindCount) return species;
  printf("TargetBriefingScreenInit: main-target kind %d is not a kind, the first is shown\n", species);
  return 0;
}

int32_t BriefingIconCount(int32_t kill_num) {
  if (kill_num < 0) return 0;
  if (kill_num > kBriefingIconMax) {
    printf("TargetBriefingScreenInit: %d main targets, %d icons shown\n", kill_num, kBriefingIconMax);
    return kBriefingIconMax;
  }
  return kill_num;
}

const float (*BriefingPoints(int32_t kind))[2] {
  return kind >= 0 && kind < kBriefingKindCount ? kPoints[kind] : nullptr;
}

// Stops at the first negative x, testing the null pointer and the bounds before reading a point;
// an unknown kind gives 0.
int BriefingPointCount(int32_t kind) {
  const float(*points)[2] = BriefingPoints(kind);
  int n = 0;
  while (points != nullptr && n < kPointRows && n < kTargetMarkers && points[n][0] >= 0.0f) ++n;
  return n;
}

const char* BriefingTextureList(int32_t kind) {
  return kind >= 0 && kind < kBriefingKindCount ? kTextureLists[kind] : nullptr;
}

TargetBriefingScreen* TargetBriefingWork(TaskObject* task) { return SceneTaskWork<TargetBriefingScreen>(task); }

void TargetBriefingScreenInit(TaskObject* task) {
  TargetBriefingScreen* w = TargetBriefingWork(task);
  memset(w, 0, sizeof *w);
  task->visible = 1;
  int32_t largest = 0;
  for (int p = 0; p < 2; ++p) {
    if (gGameWork.player[p].entry_state != kPlayingEntryState) continue;
    w->players |= 1u << p;
    const WeaponParam* row = GetWeaponParamForPlayer(gGameWork.player[p].status, p);
    w->reserve[p] = row != nullptr ? row->reserve : 0;
    w->weapon_kind[p] = row != nullptr ? static_cast<int32_t>(row->weapon_no) : 0;
    if (w->reserve[p] > largest) largest = w->reserve[p];
  }
  // One period, taken from the larger reserve, serves both players, so their counts tick together.
  w->period = BriefingPeriod(largest);
  w->slide = kSlideStart;
  const StageParams* stage = CurrentStageParams();
  w->kind = BriefingKindOf(stage != nullptr ? stage->main_target_species : 0);
  w->icon_count = BriefingIconCount(stage != nullptr ? stage->stage_clear_main_target_kill_num : 0);
  w->icon_count_odd = w->icon_count % 2;
  for (float& s : w->icon_scale) s = kIconScaleStart;
  SetTaskUpdate(task, TargetBriefingUpdate);
  SetTaskDraw(task, TargetBriefingDraw);
}

void TargetBriefingUpdate(TaskObject* task) {
  TargetBriefingScreen* w = TargetBriefingWork(task);
  // Counted before the switch, so the first update is frame 1. The flags stay set once raised and
  // are tested after the switch, so they take effect on the very frame that raises them.
  w->frame += 1;
  switch (w->frame) {
    case kBriefingFrameBackground: w->flags |= kBriefingBackground; break;
    case kBriefingFramePanels: w->flags |= kBriefingPanels; break;
    case kBriefingFrameMarkers: {
      const float(*points)[2] = BriefingPoints(w->kind);
      for (int i = 0; i < BriefingPointCount(w->kind); ++i) PlaceBriefingMarker(points[i], i, 1.0f);
      w->flags |= kBriefingMarkers;
      SoundPlay(kCueBriefingMarkers, 1.0f);
      break;
    }
    case kBriefingFrameIcons: w->flags |= kBriefingIcons; break;
    case kBriefingFrameDone: w->flags |= kBriefingDone; break;
    default: break;
  }
  if (w->flags & kBriefingBackground) {
    w->shade_alpha = Raise(w->shade_alpha, 1.0f);
    w->background_alpha = Raise(w->background_alpha, 1.0f);
  }
  if (w->flags & kBriefingPanels) {
    // Counts 1 to 30 fade the panels in, 31 to 40 bring slide from 320 to 0, 41 to 70 hold, and 71
    // onward runs the count-up.
    w->panel_counter += 1;
    if (w->panel_counter <= kPanelFadeFrames) {
      w->panel_alpha = Raise(w->panel_alpha, 1.0f / kPanelFadeFrames);
    } else if (w->panel_counter <= kSlideEnd) {
      w->slide = w->slide - kSlideStep > 0.0f ? w->slide - kSlideStep : 0.0f;
    } else {
      CountUp(w);
    }
  }
  if (w->flags & kBriefingIcons) PopIcons(w);
  if ((w->flags & kBriefingFadingOut) && w->fade_frames > 0.0f) w->fade_alpha = Raise(w->fade_alpha, 1.0f / w->fade_frames);
}

bool TargetBriefingDone(TaskObject* task) { return (TargetBriefingWork(task)->flags & kBriefingDone) != 0; }

// Each call restarts the fade from 0. With 30 frames TargetBriefingUpdate adds 1/30 per update;
// with 0 or fewer the alpha has to be set to 1.0 here, as the update skips such a fade.
void TargetBriefingFadeOut(TaskObject* task, int frames) {
  TargetBriefingScreen* w = TargetBriefingWork(task);
  w->flags |= kBriefingFadingOut;
  w->fade_alpha = 0.0f;
  w->fade_frames = static_cast<float>(frames);
  if (frames <= 0) w->fade_alpha = 1.0f;
}

bool TargetBriefingFadedOut(TaskObject* task) { return TargetBriefingWork(task)->fade_alpha >= 1.0f; }
