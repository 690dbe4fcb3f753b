/*
 * Runs the weapon choice from its phase set-up to the change to stage select, and keeps a small
 * list of weapon models that the bonus title also uses. WeaponSelectPhase builds the scene; the
 * steps after it fade in, update the task group until the screen is done, pause and fade out. In
 * the screen task, a shot, a touch or the time-out leads to Confirm, which stores the weapon and
 * moves the prompt to the next player. Once the flashes of the playing players have run out, the
 * done flag is set. A second task, reached through g_overlay, shows the blinking prompt.
 */
#include "screen/weapon_select.h"

#include <GL/gl.h>

#include <cstring>

#include "cabinet/credit.h"
#include "cabinet/gun_input.h"
#include "cabinet/touch_panel.h"
#include "framework/fade.h"
#include "framework/game_param.h"
#include "framework/game_work.h"
#include "framework/player_entry.h"
#include "framework/player_record.h"
#include "framework/sequence.h"
#include "framework/task.h"
#include "framework/weapon.h"
#include "render/model_draw.h"
#include "render/model_instance.h"
#include "render/model_manager.h"
#include "render/scene_list.h"
#include "render/scene_render.h"
#include "render/texture_list.h"
#include "renderlib/scene/zv_math.h"
#include "screen/front_common.h"
#include "screen/menu_background.h"
#include "screen/phases.h"
#include "sound/sound_manager.h"
#include "sound/sound_voices.h"

// The same rectangles place the panels and test aim and touch, and their 187 x 280 size is that of
// the panel cells, so picture and hit area move together. The models are placed separately, in
// WeaponSelectPhase.
const TouchRect kWeaponPanelRects[kWeaponPanels] = {
    {20, 122, 187, 280}, {226, 122, 187, 280}, {432, 122, 187, 280}};

namespace {

enum {
  kHoldFrames = 120,
  kPromptFrames = 120,
  kMoveCue = 1281,
  kConfirmCue = 1282,
  kMusicCue = 4,
  kAnnouncerCue = 1029,
};
constexpr float kSheet = 1024.0f;
// 65536 / 360, the zvAngle units in one degree: a yaw of 30 gives 5461.
constexpr float kDegreesToUnits = 182.04443f;

struct WeaponModelRow {
  const char* model;
  const char* motion;
  float bonus_scale;
};
const WeaponModelRow kWeaponModelRows[kWeaponPanels] = {
    {"MDL_SHOT_GUN", "MOT_SHOTGUN_SELECT", 1.0f},
    {"MDL_RIFLE", "MOT_RIFLE_SELECT", 1.4f},
    {"MDL_BOW", "MOT_BOW_SELECT", 1.0f},
};

// Points at tasks that belong to the scene task group. The count alone tells which entries are in
// use, so it has to be reset whenever that group is cleared.
struct WeaponModelList {
  uint32_t count;
  TaskObject* models[kMaxWeaponModels];
};
WeaponModelList g_models;

struct OverlayWork {
  uint8_t player;
  uint32_t counter;
};

TaskObject* g_screen;
TaskObject* g_overlay;

bool Playing(int p) { return (GetPlayerRecord(p)->flags & kPlayerPlaying) != 0; }

// A record that already carries a weapon (a later stage, or the developer's
// start menu).
bool PlayerHasWeapon(int p) { return GetPlayerRecord(p)->status_changed != 0; }
uint32_t g_hold;
CameraRecord g_camera;

// ---- Sheet cells (texture 0: panels and marks; texture 1: the background
// picture at the top left and the two prompts below it) ----
UVRect PanelCell(int k) { return {4 + 191 * k, 4, 187, 280}; }
UVRect FrameCell(int p) { return {580 + 220 * p, 4, 216, 340}; }
UVRect NameCell(int k) { return {4, 290 + 44 * k, 180, 40}; }
UVRect TagCell(int p) { return {200, 290 + 36 * p, 80, 32}; }
UVRect DigitCell(int d) { return {4 + 48 * d, 430, 44, 52}; }
UVRect SmallDigitCell(int d) { return {300 + 28 * d, 316, 24, 30}; }
const UVRect kReserveLabel = {300, 290, 80, 20};

// The decoration's sequences: each panel and each player's frame holds its
// one cell of the sheet.
const WeaponFrameStep kPanelSteps[kWeaponPanels][1] = {
    {{PanelCell(0), 60}}, {{PanelCell(1), 60}}, {{PanelCell(2), 60}}};
const WeaponFrameStep kPlayerFrameSteps[2][1] = {{{FrameCell(0), 60}}, {{FrameCell(1), 60}}};
// The cell the timer label's place holds: the screen's title, since the
// row above it belongs to the credit prompts (TIME stands in the
// background picture beside the digits).
const UVRect kTitleCell = {4, 490, 348, 40};
const UVRect kSweep = {900, 350, 64, 280};
const UVRect kBackground = {0, 0, 640, 480};
UVRect PromptCell(int p) { return {4, 692 + 76 * p, 600, 72}; }

// Points the prompt at the first playing player who has not confirmed, or at nobody (-1). The
// choice is remembered in prompted, so calling this on each update does not restart the 120-frame
// prompt; -2 matches neither a player nor -1 and so forces a fresh one.
void Prompt(WeaponSelectScreenWork* w) {
  int32_t next = -1;
  for (int p = 0; p < 2 && next < 0; ++p)
    if ((GetPlayerRecord(p)->flags & kPlayerPlaying) && !w->player[p].confirmed) next = p;
  if (next == w->prompted) return;
  w->prompted = next;
  if (next >= 0) {
    WeaponSelectOverlayPrompt(next, kPromptFrames);
    WeaponSelectOverlayShow(true);
  }
}

// Settles player p's weapon: starts the flash, stores the weapon in the player's status and hands
// the prompt on. Nothing is checked here, so callers must pass a panel from 0 to 2 and a player
// who has not confirmed yet.
void Confirm(WeaponSelectScreenWork* w, int p, int32_t weapon, uint8_t method) {
  WeaponSelectPlayer& s = w->player[p];
  s.flash = kWeaponFlashFrames;
  s.panel = weapon;
  s.confirmed = 1;
  s.method = method;
  SetPlayerStatus(p, static_cast<uint8_t>(weapon));
  if (method == kMethodShot) {
    PlayShotSoundIndexed(p);
  } else {
    SoundPlayOnVoice(kVoicePlayer1 + p, kConfirmCue, 1.0f);
  }
  // Hidden first, because Prompt shows the overlay again only when somebody is left to choose.
  WeaponSelectOverlayShow(false);
  w->prompted = -2;  // prompt whoever is next
  Prompt(w);
}


// Flashes count down; true once every playing player is finished.
bool Finish(WeaponSelectScreenWork* w) {
  // Starts true, so a player who is not playing does not hold the screen up, and with nobody
  // playing the result is true at once.
  bool all = true;
  for (int p = 0; p < 2; ++p) {
    if (!Playing(p)) continue;
    WeaponSelectPlayer& s = w->player[p];
    if (s.confirmed && !s.finished) {
      if (s.flash > 0) s.flash -= 1;
      if (s.flash == 0) s.finished = 1;
    }
    if (!s.finished) all = false;
  }
  return all;
}

void Choose(WeaponSelectScreenWork* w) {
  // With the timer at 0 the guns and the touch panel are no longer read, and whoever is still open
  // gets a weapon in one go. On later updates WeaponTimeOutChoice gives -1 for the confirmed
  // players, and only their flashes run on.
  if (w->timer == 0) {
    uint8_t playing[2], confirmed[2];
    int32_t panel[2], out[2];
    for (int p = 0; p < 2; ++p) {
      playing[p] = Playing(p);
      confirmed[p] = w->player[p].confirmed;
      panel[p] = w->player[p].panel;
    }
    WeaponTimeOutChoice(playing, confirmed, panel, out);
    for (int p = 0; p < 2; ++p)
      if (out[p] >= 0) Confirm(w, p, out[p], kMethodTimeOut);
  } else {
    Prompt(w);
    for (int p = 0; p < 2; ++p) {
      if (!Playing(p) || w->player[p].confirmed) continue;
      const GunInput* g = GetGunInput(p);
      // A gun pointing off the screen has no panel. The value is stored on each update, so the
      // time-out choice sees the panel aimed at last, and the move cue sounds only on entering a
      // different panel.
      const int32_t panel = (g->held & kGunOffScreen) ? -1 : WeaponPanelAt(g->screen_x, g->screen_y);
      if (panel >= 0 && panel != w->player[p].panel) SoundPlayOnVoice(kVoicePlayer1 + p, kMoveCue, 1.0f);
      w->player[p].panel = panel;
      if ((g->pressed & kGunTrigger) && panel >= 0) Confirm(w, p, panel, kMethodShot);
    }
    const TouchInput* t = GetTouchInput();
    // A touch does not tell who made it, so it counts for the player being prompted; a negative
    // value means there is nobody.
    if (IsTouchPressed() && w->prompted >= 0) {
      const int32_t panel = WeaponPanelAt(t->screen_x, t->screen_y);
      if (panel >= 0) Confirm(w, w->prompted, panel, kMethodTouch);
    }
  }
  if (Finish(w)) w->state = 1;
}

void WeaponSelectScreenUpdate(TaskObject* task) {
  WeaponSelectScreenWork* w = SceneTaskWork<WeaponSelectScreenWork>(task);
  task->visible = 1;
  const uint8_t players = static_cast<uint8_t>(CountPlayingPlayers());
  // When the number of playing players changes, as when a second one joins, the timer starts again
  // in full, so a newcomer gets the whole time.
  if (players != w->players_counted) {
    w->players_counted = players;
    w->timer = kWeaponSelectFrames;
  }
  if (w->timer > 0) w->timer -= 1;
  MenuBackgroundUpdate();
  // Runs from 60 down to 1 and round again without reaching 0; Draw2DPanels turns it into the
  // sweep's position.
  w->blink = w->blink > 1 ? w->blink - 1 : 60;
  for (WeaponFramePlayer& f : w->panel_frames) AdvanceWeaponFramePlayer(&f);
  for (WeaponFramePlayer& f : w->player_frames) AdvanceWeaponFramePlayer(&f);
  UpdateWeaponModels();
  if (w->state == 0) {
    Choose(w);
  } else {
    w->done = 1;
  }
}

void Draw2DPanels(const WeaponSelectScreenWork* w, int m) {
  BeginScreen2D(m);
  MenuBackgroundDraw();
  DrawCell(1, kSheet, kSheet, kBackground, 0.0f, 0.0f, 1.0f, 1.0f, kOpaqueWhite);
  DrawCell(0, kSheet, kSheet, kTitleCell, 16.0f, 42.0f, 1.0f, 1.0f, kOpaqueWhite);
  UVRect digits[10];
  for (int d = 0; d < 10; ++d) digits[d] = DigitCell(d);
  DrawTimerDigits(w->timer, 0, kSheet, kSheet, digits, 0);
  for (int k = 0; k < kWeaponPanels; ++k) {
    const TouchRect& r = kWeaponPanelRects[k];
    DrawCell(0, kSheet, kSheet, w->panel_frames[k].cell, static_cast<float>(r.x), static_cast<float>(r.y), 1.0f,
             1.0f, kOpaqueWhite);
    // As blink falls from 60 to 1, t goes from 0 towards 1. At blink 30 it is 0.5: the sweep
    // stands 61.5 to the right of the panel's edge, at half its width and half its alpha. Normal
    // blending has to be restored before the next panel is drawn.
    const float t = static_cast<float>(60 - w->blink) / 60.0f;
    BlendAdditive();
    DrawCell(0, kSheet, kSheet, kSweep, static_cast<float>(r.x) + (r.w - 64.0f) * t, static_cast<float>(r.y),
             t, 1.0f, WithAlpha(kOpaqueWhite, 1.0f - t));
    BlendNormal();
  }
  for (int p = 0; p < 2; ++p) {
    if (!Playing(p)) continue;
    const WeaponSelectPlayer& s = w->player[p];
    if (s.panel >= 0 && s.panel < kWeaponPanels) {
      const TouchRect& r = kWeaponPanelRects[s.panel];
      BlendAdditive();
      DrawCell(0, kSheet, kSheet, w->player_frames[p].cell, r.x - 14.0f, r.y - 22.0f, 1.0f, 1.0f, kOpaqueWhite);
      if (s.flash > 0) FillRect(r.x, r.y, r.w, r.h, 0.0f, WithAlpha(kOpaqueWhite, s.flash / 20.0f));
      BlendNormal();
    }
  }
}

// A confirmed player's tag at the top of his panel, on his side of it, and
// below it his weapon's reserve as two digits under their label.
void DrawConfirmedPlayer(int p, int32_t weapon) {
  const TouchRect& r = kWeaponPanelRects[weapon];
  // The tag cells are 80 wide, so the step of 92 keeps both players' tags apart on one panel: on
  // panel 0 they start at x 28 and 120.
  const float x = r.x + 8.0f + 92.0f * p, y = r.y + 8.0f;
  DrawCell(0, kSheet, kSheet, TagCell(p), x, y, 1.0f, 1.0f, kOpaqueWhite);
  const WeaponParam* row = GetWeaponParamForPlayer(static_cast<uint32_t>(weapon), p);
  if (row == nullptr) return;
  // Held to two digits: 37 draws 3 and 7, 120 draws 99, and a negative reserve draws 00.
  const int32_t reserve = row->reserve < 0 ? 0 : row->reserve > 99 ? 99 : row->reserve;
  DrawCell(0, kSheet, kSheet, kReserveLabel, x, y + 36.0f, 1.0f, 1.0f, kOpaqueWhite);
  DrawCell(0, kSheet, kSheet, SmallDigitCell(reserve / 10), x + 15.0f, y + 58.0f, 1.0f, 1.0f, kOpaqueWhite);
  DrawCell(0, kSheet, kSheet, SmallDigitCell(reserve % 10), x + 41.0f, y + 58.0f, 1.0f, 1.0f, kOpaqueWhite);
}

void DrawPlates(const WeaponSelectScreenWork* w, int m) {
  BeginScreen2D(m);
  for (int k = 0; k < kWeaponPanels; ++k) {
    const TouchRect& r = kWeaponPanelRects[k];
    DrawCell(0, kSheet, kSheet, NameCell(k), r.x + 3.0f, r.y + r.h - 50.0f, 1.0f, 1.0f, kOpaqueWhite);
  }
  for (int p = 0; p < 2; ++p) {
    const WeaponSelectPlayer& s = w->player[p];
    if (!Playing(p) || !s.confirmed || s.panel < 0 || s.panel >= kWeaponPanels) continue;
    DrawConfirmedPlayer(p, s.panel);
  }
  if (m == 0) {
    for (int p = 0; p < 2; ++p) {
      if (!Playing(p)) continue;
      const GunInput* g = GetGunInput(p);
      DrawGunCursor(g->screen_x, g->screen_y, p);
    }
  }
  SetCameraProjection();
}

void WeaponSelectScreenDraw(TaskObject* task) {
  const WeaponSelectScreenWork* w = SceneTaskWork<WeaponSelectScreenWork>(task);
  for (int m = 0; m < 2; ++m) {
    Draw2DPanels(w, m);
    // Draw2DPanels leaves the 2D mode on, so the camera is put back here for the models. The
    // plates come last, so that names, tags and cursors are drawn over them.
    SetCameraProjection();
    DrawWeaponModels(m);
    DrawPlates(w, m);
  }
  ShowIdlePlayerPromptsD(w->done != 0);
}

void OverlayUpdate(TaskObject* task) {
  OverlayWork* o = SceneTaskWork<OverlayWork>(task);
  // The overlay hides itself when its frames have run out. WeaponSelectOverlayPrompt refills the
  // counter, but only WeaponSelectOverlayShow makes the task visible again, so a new prompt needs
  // both calls.
  if (o->counter == 0) {
    task->visible = 0;
    return;
  }
  o->counter -= 1;
}

void OverlayDraw(TaskObject* task) {
  const OverlayWork* o = SceneTaskWork<OverlayWork>(task);
  // Hidden for 25 of each 50 counts: a prompt of 120 shows from 120 to 100, is hidden from 99 to
  // 75, shows again from 74 to 50, and so on.
  if (o->counter % 50 >= 25) return;
  BeginScreen2D(1);
  DrawCell(1, kSheet, kSheet, PromptCell(o->player & 1), 24.0f, 216.0f, 1.0f, 1.0f, kOpaqueWhite);
  SetCameraProjection();
}

void FillCamera() {
  g_camera = CameraRecord{};
  g_camera.type = kZvCameraUpVector;
  g_camera.data.fov = 10922;
  g_camera.data.aspect = 4.0f / 3.0f;
  g_camera.data.near = 0.01f;
  g_camera.data.far = 10000.0f;
  g_camera.data.eye[2] = 2.15f;
  g_camera.data.look.up[1] = 1.0f;
  SetCamera(&g_camera);
}

void AddModel(int kind, const zvVec& position, float scale) {
  // A full list, an unknown kind or a failed creation adds nothing and tells the caller nothing;
  // the models added later then get lower indices.
  if (g_models.count >= kMaxWeaponModels || kind < 0 || kind >= kWeaponPanels) return;
  TaskObject* o = CreateTask(kGroupSceneTasks, kSceneWeaponModel);
  if (o == nullptr) return;
  o->position = position;
  SetModel(&o->model, kWeaponModelRows[kind].model);
  SetMotion(&o->model, kWeaponModelRows[kind].motion);
  o->model.scale = scale;
  o->visible = 1;
  g_models.models[g_models.count++] = o;
}

// ---- Phase ----

void WeaponSelectExit(SequenceSlot*) {
  if (EitherFadeBusy()) return;
  LeaveScreens();
  g_screen = g_overlay = nullptr;
  ClearWeaponModels();
  ReleaseScene();
  SetCamera(nullptr);
  PhaseChange(StageSelectPhase, kPhaseStageSelect);
}

void WeaponSelectHold(SequenceSlot*) {
  // The tasks keep running during the pause, so the models and the background go on moving after
  // the last choice; the fade-out starts only when the count is 0.
  if (g_hold > 0) {
    g_hold -= 1;
    UpdateTaskGroup(kGroupSceneTasks);
    return;
  }
  FadeOutBoth(30);
  PhaseChange(WeaponSelectExit, kPhaseTransition);
}

void WeaponSelectWait(SequenceSlot*) {
  UpdateTaskGroup(kGroupSceneTasks);
  if (WeaponSelectScreenDone(g_screen)) PhaseChange(WeaponSelectHold, kPhaseTransition);
}

void WeaponSelectFirst(SequenceSlot*) {
  if ((gGameWork.FrameCounter & 1) == 0) return;
  FadeInBoth(10);
  SetSequenceStep(WeaponSelectWait);
}

}  // namespace

// Gives a weapon to each playing player who has not confirmed, and -1 to the others. A panel aimed
// at is taken as it is; failing that, player 2 borrows player 1's, or else weapon 0 is used. With
// both open, panels {2, -1} give {2, 2} but {-1, 2} give {0, 2}, since the loan only passes
// forward. A confirmed player's panel is not lent.
void WeaponTimeOutChoice(const uint8_t playing[2], const uint8_t confirmed[2], const int32_t panel[2],
                         int32_t out[2]) {
  int32_t lent = -1;
  for (int p = 0; p < 2; ++p) {
    out[p] = -1;
    if (!playing[p] || confirmed[p]) continue;
    if (panel[p] >= 0 && panel[p] < kWeaponPanels) {
      out[p] = panel[p];
      lent = panel[p];
    } else {
      out[p] = lent >= 0 ? lent : 0;
    }
  }
}

int32_t WeaponPanelAt(int x, int y) {
  // Checked before the casts, which would wrap a negative number: an x of -65400 would become 136
  // and fall within the first panel's width.
  if (x < 0 || y < 0) return -1;
  for (int k = 0; k < kWeaponPanels; ++k)
    if (PointInRect(static_cast<uint16_t>(x), static_cast<uint16_t>(y), &kWeaponPanelRects[k])) return k;
  return -1;
}

void StartWeaponFramePlayer(WeaponFramePlayer* f, const WeaponFrameStep* sequence, uint32_t length) {
  memset(f, 0, sizeof *f);
  f->sequence = sequence;
  // A null sequence counts as empty: the cell stays zero and AdvanceWeaponFramePlayer returns
  // early, so it does not take a remainder by 0.
  f->length = sequence != nullptr ? length : 0;
  if (f->length == 0) return;
  f->cell = sequence[0].cell;
  f->duration = sequence[0].duration;
}

void AdvanceWeaponFramePlayer(WeaponFramePlayer* f) {
  if (f->length == 0) return;
  f->counter += 1;
  if (f->counter < (f->duration > 0 ? f->duration : 1)) return;
  f->index = (f->index + 1) % f->length;
  f->cell = f->sequence[f->index].cell;
  f->duration = f->sequence[f->index].duration;
  f->counter = 0;
}

void WeaponSelectScreenInit(TaskObject* task) {
  WeaponSelectScreenWork* w = SceneTaskWork<WeaponSelectScreenWork>(task);
  memset(w, 0, sizeof *w);
  StartJoinedPlayers();
  MenuBackgroundInit();
  w->blink = 60;
  for (int k = 0; k < kWeaponPanels; ++k) StartWeaponFramePlayer(&w->panel_frames[k], kPanelSteps[k], 1);
  for (int p = 0; p < 2; ++p) StartWeaponFramePlayer(&w->player_frames[p], kPlayerFrameSteps[p], 1);
  for (int p = 0; p < 2; ++p) {
    w->player[p].panel = -1;
    const PlayerRecord* r = GetPlayerRecord(p);
    // A player who already has a weapon enters confirmed and finished, with that weapon as his
    // panel, so his tag is drawn and Finish does not wait for him.
    if ((r->flags & kPlayerPlaying) && PlayerHasWeapon(p)) {
      w->player[p].confirmed = 1;
      w->player[p].finished = 1;
      w->player[p].panel = GetPlayerStatus(p);
    }
  }
  w->timer = kWeaponSelectFrames;
  w->players_counted = static_cast<uint8_t>(CountPlayingPlayers());
  w->prompted = -2;
  Prompt(w);
  SetTaskUpdate(task, WeaponSelectScreenUpdate);
  SetTaskDraw(task, WeaponSelectScreenDraw);
}

bool WeaponSelectScreenDone(TaskObject* task) {
  return task != nullptr && SceneTaskWork<WeaponSelectScreenWork>(task)->done != 0;
}

void WeaponSelectOverlay(TaskObject* task) {
  memset(SceneTaskWork<OverlayWork>(task), 0, sizeof(OverlayWork));
  SetTaskUpdate(task, OverlayUpdate);
  SetTaskDraw(task, OverlayDraw);
}

void CreateWeaponSelectOverlay() {
  g_overlay = CreateTask(kGroupSceneTasks, kSceneWeaponSelectOverlay);
  if (g_overlay != nullptr) WeaponSelectOverlay(g_overlay);
}

void WeaponSelectOverlayPrompt(int player, uint32_t frames) {
  if (g_overlay == nullptr) return;
  OverlayWork* o = SceneTaskWork<OverlayWork>(g_overlay);
  o->player = static_cast<uint8_t>(player);
  o->counter = frames;
}

void WeaponSelectOverlayShow(bool on) {
  if (g_overlay != nullptr) g_overlay->visible = on ? 1 : 0;
}

void ClearWeaponModels() { g_models.count = 0; }

void CreateWeaponModels(int kind, const zvVec& position) { AddModel(kind, position, 1.0f); }

void CreateWeaponModelScaled(int kind, const zvVec& position) {
  // The kind is checked here as well, because the scale is read from the table before AddModel
  // makes its own test.
  if (kind >= 0 && kind < kWeaponPanels) AddModel(kind, position, kWeaponModelRows[kind].bonus_scale);
}

void UpdateWeaponModels() {
  for (uint32_t i = 0; i < g_models.count; ++i) {
    TaskObject* o = g_models.models[i];
    StepMotion(&o->model);
    UpdateModelPose(&o->model);
  }
}

void DrawWeaponModels(int monitor) {
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  for (uint32_t i = 0; i < g_models.count; ++i) {
    TaskObject* o = g_models.models[i];
    const float p[3] = {o->position.x, o->position.y, o->position.z};
    UpdateModelMatricesNoCull(&o->model, &o->orientation_matrix, p);
    DrawModelInViewport(&o->model, static_cast<uint8_t>(monitor == 0 ? kViewMonitor0 : kViewMonitor1),
                        kModelDrawAll);
  }
}

void TurnWeaponModel(int index, float yaw_degrees) {
  if (index < 0 || static_cast<uint32_t>(index) >= g_models.count) return;
  TaskObject* o = g_models.models[index];
  zvMatRotY(&o->orientation_matrix, static_cast<zvAngle>(yaw_degrees * kDegreesToUnits));
  UpdateModelPose(&o->model);
}

uint32_t WeaponModelCount() { return g_models.count; }
TaskObject* WeaponModelAt(uint32_t index) { return index < g_models.count ? g_models.models[index] : nullptr; }

void WeaponSelectPhase(SequenceSlot*) {
  LogPhase("WEAPON SELECT");
  g_hold = kHoldFrames;
  gGameWork.in_game = 1;
  ClearTaskGroup(kGroupSceneTasks);
  SetBothBgColours(0x808080FFu);
  SetBothFadeColours(kFadeBlack);
  LoadScene("weapon_select");
  ClearWeaponModels();
  g_overlay = nullptr;
  g_screen = CreateTask(kGroupSceneTasks, kSceneWeaponSelect);
  FillCamera();
  // Created in weapon order from left to right, so that a model's index in the list is also its
  // weapon kind and its panel number.
  CreateWeaponModels(0, zvVec{-0.8f, -0.025f, 0.6f});
  CreateWeaponModels(1, zvVec{0.0f, -0.05f, 0.5f});
  CreateWeaponModels(2, zvVec{0.8f, -0.05f, 0.5f});
  CreateWeaponSelectOverlay();
  LoadTextureList("lua/texture/texture_list_weapon_select.lua");
  SoundPlayOnVoice(kVoiceMusic, kMusicCue, 1.0f);
  SoundPlayOnVoice(kVoiceAnnouncer, kAnnouncerCue, 1.0f);
  SetSequenceStep(WeaponSelectFirst);
}
