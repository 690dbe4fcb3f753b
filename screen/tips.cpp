/*
 * Shows stage tips, a held still picture and the animated bonus title on both monitors. The tips
 * and the bonus title each run as a chain of sequence steps: the phase function creates a scene
 * task, a first step fades in, a wait step updates the task group until the task's done flag is
 * set, and an exit step waits for the fades before it clears up and changes phase. Each screen
 * keeps its state in its task's work. The still image has no phase here, so its task drives its
 * own fades from a small state machine.
 */
#include "screen/tips.h"

#include <cstring>

#include "cabinet/touch_panel.h"
#include "effect/world_icon.h"
#include "framework/bonus_stage.h"
#include "framework/game_start.h"
#include "framework/game_work.h"
#include "framework/player_entry.h"
#include "framework/sequence.h"
#include "framework/stage_progress.h"
#include "framework/stage_table.h"
#include "framework/task.h"
#include "render/model_manager.h"
#include "render/scene_list.h"
#include "render/scene_render.h"
#include "render/texture_list.h"
#include "screen/front_common.h"
#include "screen/interstitial.h"
#include "screen/menu_background.h"
#include "screen/phases.h"
#include "screen/weapon_select.h"
#include "sound/sound_manager.h"
#include "sound/sound_voices.h"

namespace {

TaskObject* g_tips;
TaskObject* g_bonus;
CameraRecord g_bonus_camera;

// ---- Tips ----

void TipsUpdate(TaskObject* task) {
  TipsScreenWork* w = SceneTaskWork<TipsScreenWork>(task);
  if (w->frames > 0) w->frames -= 1;
  // Running out of frames ends a tip; a trigger ends it early unless it is picture 0, which stays
  // for its full 240 updates.
  if (w->frames == 0 || (TipSkippable(w->picture) && AnyTriggerPressed(false))) w->done = 1;
}

void TipsDraw(TaskObject* task) {
  const TipsScreenWork* w = SceneTaskWork<TipsScreenWork>(task);
  for (int m = 0; m < 2; ++m) {
    BeginScreen2D(m);
    DrawFullScreen(static_cast<int32_t>(w->picture), kOpaqueWhite);
    SetCameraProjection();
  }
  ShowIdlePlayerPromptsA();
}

void TipsExit(SequenceSlot*) {
  if (EitherFadeBusy()) return;
  LeaveScreens();
  g_tips = nullptr;
  SoundStopVoice(kVoiceAnnouncer);
  PhaseChange(GameStart, kPhaseGamePlay);
}

void TipsWait(SequenceSlot*) {
  UpdateTaskGroup(kGroupSceneTasks);
  if (!TipsScreenDone()) return;
  FadeOutBoth(10);
  SetSequenceStep(TipsExit);
}

void TipsFirst(SequenceSlot*) {
  const StageParams* s = CurrentStageParams();
  // The coming stage's scene is loaded before the fade-in starts, ahead of the GameStart phase
  // that TipsExit changes to. Without stage parameters nothing is loaded.
  if (s != nullptr) LoadScene(s->stage_scene);
  FadeInBoth(10);
  PhaseChange(TipsWait, kPhaseTips);
  LogPhase("TIPS");
}

// ---- Still image ----

void StillImageUpdate(TaskObject* task) {
  StillImageScreenWork* w = SceneTaskWork<StillImageScreenWork>(task);
  // State 0 starts the fade-in, state 1 holds, and state 2 waits for the fade-out and sets done.
  // The hold starts counting on the next update whether or not the fade has ended, so the 180
  // frames include the fade-in.
  switch (w->state) {
    case 0:
      FadeInBoth(30);
      w->hold = 180;
      w->state = 1;
      break;
    case 1:
      if (w->hold > 0) w->hold -= 1;
      if (w->hold == 0) {
        FadeOutBoth(30);
        w->state = 2;
      }
      break;
    default:
      if (!EitherFadeBusy()) w->done = 1;
      break;
  }
}

void StillImageDraw(TaskObject*) {
  for (int m = 0; m < 2; ++m) {
    BeginScreen2D(m);
    DrawFullScreen(0, kOpaqueWhite);
    SetCameraProjection();
  }
}

// ---- Bonus title ----

struct BonusItem {
  float sx, sy, fx, fy;
  uint32_t cell, sheet;
};
const UVRect kSheet0[18] = {
    {4, 4, 208, 40},     {240, 8, 640, 108},  {4, 244, 448, 48},   {4, 48, 198, 198},   {300, 424, 152, 32},
    {300, 460, 152, 32}, {300, 496, 152, 32}, {300, 532, 152, 48}, {4, 424, 268, 580},  {456, 120, 568, 248},
    {4, 296, 448, 48},   {276, 972, 612, 48}, {456, 372, 568, 248}, {456, 624, 568, 248}, {300, 584, 152, 48},
    {300, 636, 152, 48}, {300, 688, 152, 32}, {300, 724, 152, 32},
};
const UVRect kSheet1[3] = {{4, 4, 200, 192}, {208, 4, 200, 192}, {4, 200, 404, 192}};
const BonusItem kCommon[3] = {
    {112, 230, 12, 134, 3, 0}, {320, 230, 221, 134, 3, 0}, {528, 230, 433, 134, 3, 0}};
const BonusItem kKind1[] = {{112, 230, 34, 136, 4, 0}, {320, 230, 242, 136, 5, 0}, {528, 230, 453, 136, 6, 0},
                            {528, 230, 453, 270, 7, 0}};
const BonusItem kKind2[] = {{112, 230, 34, 136, 5, 0},  {320, 230, 242, 136, 16, 0}, {528, 230, 453, 136, 6, 0},
                            {112, 230, 12, 134, 0, 1},  {320, 230, 221, 134, 1, 1},  {528, 230, 453, 270, 15, 0}};
// The first item is the 404-wide cell that settles at x 12. It takes up the places of the first
// two common items, which BonusTitleDraw leaves out for kind 3.
const BonusItem kKind3[] = {{320, 230, 12, 134, 2, 1}, {320, 230, 139, 136, 17, 0}, {528, 230, 453, 136, 6, 0},
                            {528, 230, 453, 270, 14, 0}};
// Indexed by kind; entry 0 only pads the two tables, as BonusTitleKind returns 1 to 3.
const uint32_t kTitleCell[4] = {2, 2, 10, 11};
const uint32_t kPictureCell[4] = {9, 9, 12, 13};
enum { kGrowFrames = 16 };

void DrawItem(const BonusItem& item, uint32_t elapsed) {
  const UVRect& cell = item.sheet == 0 ? kSheet0[item.cell % 18] : kSheet1[item.cell % 3];
  // Position and size grow together. At elapsed 8 the size is 0.5, so the first common item is
  // halfway, at x 112 + (12 - 112) * 0.5 = 62 and y 182; from 16 on it rests at its final point.
  const float size = elapsed >= kGrowFrames ? 1.0f : static_cast<float>(elapsed) / kGrowFrames;
  const float x = item.sx + (item.fx - item.sx) * size, y = item.sy + (item.fy - item.sy) * size;
  DrawCell(static_cast<int32_t>(item.sheet), item.sheet == 0 ? 1024.0f : 512.0f, item.sheet == 0 ? 1024.0f : 512.0f,
           cell, x, y, size, size, kOpaqueWhite);
}

void BonusTitleUpdate(TaskObject* task) {
  BonusTitleScreenWork* w = SceneTaskWork<BonusTitleScreenWork>(task);
  MenuBackgroundUpdate();
  if (w->countdown > 0) w->countdown -= 1;
  // The countdown drops before this, so elapsed is 1 on the first update and stays at 220 once the
  // countdown has reached 0.
  const uint32_t elapsed = kBonusTitleCountdown - w->countdown;
  if (elapsed > 76 && !w->model_started) {
    w->model_started = 1;
    if (w->kind == 1) CreateBonusTitleModel(4);
  }
  if (elapsed > 136 && !w->weapon_started) {
    w->weapon_started = 1;
    ClearWeaponModels();
    CreateWeaponModelScaled(1, zvVec{2.0f, 0.1f, 1.0f});
  }
  // Although written last, this comes first in time, at elapsed 17 against 77 for the title model.
  // For kind 1 the five set models are thus created before it, which is the order that the model
  // numbers 0 to 4 and 5 below count on.
  if (elapsed > 16 && !w->set_started) {
    w->set_started = 1;
    if (w->kind == 1) {
      const zvVec eggs[5] = {{-2.1f, 0.05f, 0}, {-2.25f, 0, -0.1f}, {-2.4f, 0.05f, 0.1f}, {-2.55f, 0, -0.1f},
                             {-2.8f, 0.05f, 0}};
      const float turns[5] = {30, 20, 0, 350, 180};
      for (int i = 0; i < 5; ++i) CreateBonusSetModel(eggs[i], turns[i]);
    } else if (w->kind == 3) {
      CreateBonusSetModel(zvVec{-1.65f, 0, 0.1f}, 300.0f);
    }
  }
  if (w->kind == 1 && w->set_started) {
    CircleInterstitialModels(zvVec{-2.5f, 0, 0}, -w->circle_angle, 0.3f, 0, 5);
    w->circle_angle += 2.0f;
    if (w->model_started) TurnInterstitialModel(5, 30.0f - w->circle_angle);
  }
  UpdateWeaponModels();
  // A trigger or a touch ends the title at any time; otherwise frame counts up to 360 and the next
  // update sets done. The countdown only times the animation.
  if (AnyTriggerPressed(false) || IsTouchPressed() || w->frame >= kBonusTitleFrames) {
    w->done = 1;
  } else {
    w->frame += 1;
  }
}

void BonusTitleDraw(TaskObject* task) {
  const BonusTitleScreenWork* w = SceneTaskWork<BonusTitleScreenWork>(task);
  const uint32_t elapsed = kBonusTitleCountdown - w->countdown;
  const uint32_t k = w->kind;
  for (int m = 0; m < 2; ++m) {
    BeginScreen2D(m);
    MenuBackgroundDraw();
    DrawCell(0, 1024.0f, 1024.0f, kSheet0[0], 14.0f, 41.0f, 1.0f, 1.0f, kOpaqueWhite);
    DrawCell(0, 1024.0f, 1024.0f, kSheet0[1], 0.0f, 341.0f, 1.0f, 1.0f, kOpaqueWhite);
    const UVRect& title = kSheet0[kTitleCell[k]];
    DrawCell(0, 1024.0f, 1024.0f, title, 320.0f - title.w / 2.0f, 358.0f, 1.0f, 1.0f, kOpaqueWhite);
    // The picture opens from its centre over 60 frames.
    const UVRect& pic = kSheet0[kPictureCell[k]];
    const float t = static_cast<float>(elapsed < 60 ? elapsed : 60) / 60.0f;
    const float qw = pic.w / 4.0f, qh = pic.h / 4.0f;
    // The source window widens while the drawn size stays about that of the whole picture. For
    // kind 1, whose cell is 568 x 248, it begins as 355 x 155 at scale 1.6, and at t = 1 it is the
    // full cell at scale 1.
    const UVRect window = {static_cast<int32_t>(pic.x + qw - qw * t), static_cast<int32_t>(pic.y + qh - qh * t),
                           static_cast<int32_t>(pic.w - 1.5f * qw + 1.5f * qw * t),
                           static_cast<int32_t>(pic.h - 1.5f * qh + 1.5f * qh * t)};
    DrawCell(0, 1024.0f, 1024.0f, window, 38.0f, 81.0f, static_cast<float>(pic.w) / window.w,
             static_cast<float>(pic.h) / window.h, kOpaqueWhite);
    float uv[8];
    // Cell 8 stands upright in the sheet, 268 x 580, so its coordinates are given a quarter turn
    // to fit the 580 x 268 rectangle.
    MakeQuadUVFlip(uv, kSheet0[8], 1024.0f, 1024.0f, kUVFlipU | kUVFlipV | kUVQuarterTurn);
    DrawTexUV(38.0f, 81.0f, 580.0f, 268.0f, 0, uv, kOpaqueWhite);
    for (int i = k == 3 ? 2 : 0; i < 3; ++i) DrawItem(kCommon[i], elapsed);
    const BonusItem* items = k == 2 ? kKind2 : k == 3 ? kKind3 : kKind1;
    // Must match the lengths of the item tables: six for kKind2, four for the other two.
    const int n = k == 2 ? 6 : 4;
    for (int i = 0; i < n; ++i) DrawItem(items[i], elapsed);
    // The 2D mode is left before the models are drawn and entered again for kind 3's icons, which
    // are therefore drawn after the models.
    SetCameraProjection();
    DrawWeaponModels(m);
    DrawInterstitialModels(m);
    if (k == 3 && elapsed > 40) {
      BeginScreen2D(m);
      const float at[4][2] = {{310, 233}, {277.5f, 240}, {254, 235}, {217, 235}};
      for (const auto& p : at) DrawWorldIcon(p, 1.0f, 800, elapsed - 40, 0);
      SetCameraProjection();
    }
  }
  ShowIdlePlayerPromptsA();
}

void BonusTitleExit(SequenceSlot*) {
  if (EitherFadeBusy()) return;
  LeaveScreens();
  g_bonus = nullptr;
  ClearWeaponModels();
  ClearInterstitialModels();
  ReleaseScene();
  SetCamera(nullptr);
  SoundStopVoice(kVoiceMusic);
  // After three stages the bonus round picks its stage; one chosen with
  // --stage stays.
  const StageParams* current = CurrentStageParams();
  if (current == nullptr || current->stage_kind == 0) BonusStageChoice();
  PhaseChange(BonusStageBegin, kPhaseBonusStage);
}

void BonusTitleWait(SequenceSlot*) {
  UpdateTaskGroup(kGroupSceneTasks);
  if (!BonusTitleScreenDone()) return;
  // The phase came in with white background and fade colours. Both change to black before the
  // fade-out starts, so the screen leaves to black.
  SetBothBgColours(kOpaqueBlack);
  SetBothFadeColours(kFadeBlack);
  FadeOutBoth(30);
  SetSequenceStep(BonusTitleExit);
}

void BonusTitleFirst(SequenceSlot*) {
  if ((gGameWork.FrameCounter & 1) == 0) return;
  FadeInBoth(25);
  SetSequenceStep(BonusTitleWait);
}

}  // namespace

uint32_t TipFrames(uint32_t picture) { return picture == kTipCount - 1 ? kLastTipFrames : kTipsFrames; }
bool TipSkippable(uint32_t picture) { return picture != 0; }

void CreateTipsScreen() { g_tips = CreateTask(kGroupSceneTasks, kSceneTips); }

void TipsScreen(TaskObject* task) {
  TipsScreenWork* w = SceneTaskWork<TipsScreenWork>(task);
  memset(w, 0, sizeof *w);
  uint32_t cleared = gGameWork.stage_progress.stages_played;
  // The picture follows the number of stages played, and from three on it stays at the last one: 5
  // played gives picture 3.
  w->picture = cleared < kTipCount ? cleared : kTipCount - 1;
  w->frames = TipFrames(w->picture);
  task->visible = 1;
  PlayTipsVoice(static_cast<int32_t>(w->picture));
  SetTaskUpdate(task, TipsUpdate);
  SetTaskDraw(task, TipsDraw);
}

// A missing task counts as done, so TipsWait moves on instead of waiting for ever.
bool TipsScreenDone() { return g_tips == nullptr || SceneTaskWork<TipsScreenWork>(g_tips)->done != 0; }

void TipsPhase(SequenceSlot*) {
  gGameWork.play.head.frames = 0;
  ClearTaskGroup(kGroupSceneTasks);
  SetBothBgColours(kOpaqueBlack);
  SetBothFadeColours(kFadeBlack);
  CreateTipsScreen();
  LoadTextureList("lua/texture/texture_list_tips.lua");
  SetSequenceStep(TipsFirst);
}

void StillImageScreenInit(TaskObject* task) {
  memset(SceneTaskWork<StillImageScreenWork>(task), 0, sizeof(StillImageScreenWork));
  SetBothFadeColours(kFadeBlack);
  task->visible = 1;
  SetTaskUpdate(task, StillImageUpdate);
  SetTaskDraw(task, StillImageDraw);
}

bool StillImageScreenDone(TaskObject* task) {
  // Unlike the other two done tests here, a null task is not done, so a caller that waits on this
  // needs a real task.
  return task != nullptr && SceneTaskWork<StillImageScreenWork>(task)->done != 0;
}

uint8_t BonusTitleKind(int32_t stage_kind) {
  return stage_kind >= 1 && stage_kind <= 3 ? static_cast<uint8_t>(stage_kind) : 1;
}

void CreateBonusTitleScreen() { g_bonus = CreateTask(kGroupSceneTasks, kSceneBonusTitle); }

void BonusTitleScreenInit(TaskObject* task) {
  BonusTitleScreenWork* w = SceneTaskWork<BonusTitleScreenWork>(task);
  memset(w, 0, sizeof *w);
  MenuBackgroundInit();
  w->countdown = kBonusTitleCountdown;
  const StageParams* s = CurrentStageParams();
  w->kind = BonusTitleKind(s != nullptr ? s->stage_kind : 0);
  g_bonus_camera = CameraRecord{};
  g_bonus_camera.type = kZvCameraUpVector;
  g_bonus_camera.data.fov = 10922;
  g_bonus_camera.data.aspect = 4.0f / 3.0f;
  g_bonus_camera.data.near = 0.01f;
  g_bonus_camera.data.far = 10000.0f;
  g_bonus_camera.data.eye[2] = 5.0f;
  g_bonus_camera.data.look.up[1] = 1.0f;
  SetCamera(&g_bonus_camera);
  ClearInterstitialModels();
  task->visible = 1;
  SetTaskUpdate(task, BonusTitleUpdate);
  SetTaskDraw(task, BonusTitleDraw);
}

BonusTitlePhaseWork* BonusTitlePhaseWorkOf(SequenceSlot* slot) {
  // The slot's raw work bytes are reinterpreted, so the struct has to fit in kSequenceWorkSize;
  // the assertion stops the build when a new field makes it too big.
  static_assert(sizeof(BonusTitlePhaseWork) <= kSequenceWorkSize, "the bonus title's work fits its slot");
  return reinterpret_cast<BonusTitlePhaseWork*>(slot->work);
}

bool BonusTitleScreenDone() {
  return g_bonus == nullptr || SceneTaskWork<BonusTitleScreenWork>(g_bonus)->done != 0;
}

void BonusTitlePhase(SequenceSlot*) {
  LogPhase("BONUS TITLE");
  LoadScene("bonus_title");
  ClearTaskGroup(kGroupSceneTasks);
  CreateBonusTitleScreen();
  LoadTextureList("lua/texture/texture_list_bonus_title.lua");
  SetBothBgColours(kOpaqueWhite);
  SetBothFadeColours(kFadeWhite);
  SoundPlayOnVoice(kVoiceMusic, 8, 1.0f);
  SetSequenceStep(BonusTitleFirst);
}
