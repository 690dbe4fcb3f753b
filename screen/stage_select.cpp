/*
 * Lets the players pick the next stage by gun, by touch panel or by running out the timer, then
 * changes to the phase that stage needs. The phase function creates the screen task; its steps
 * fade in, update the task until it reports a decision, hold the picture, and leave. The task
 * plays a map intro before Choose runs. Choose passes the input to StageChoiceStep or the expired
 * timer to StageChoiceTimeOut, which touch neither sound nor drawing, and turns their answer into
 * sounds and highlights. The leaving step reads the screen's chosen stage, so that read must come
 * before the screens are torn down.
 */
#include "screen/stage_select.h"

#include <cstdio>
#include <cstring>

#include "cabinet/gun_input.h"
#include "cabinet/settings.h"
#include "cabinet/touch_panel.h"
#include "framework/fade.h"
#include "framework/game_start.h"
#include "framework/game_work.h"
#include "framework/player_entry.h"
#include "framework/player_record.h"
#include "framework/sequence.h"
#include "framework/stage_table.h"
#include "framework/task.h"
#include "render/model_manager.h"
#include "render/scene_list.h"
#include "render/scene_render.h"
#include "render/texture_list.h"
#include "screen/front_common.h"
#include "screen/menu_background.h"
#include "screen/phases.h"
#include "sound/sound_manager.h"
#include "sound/sound_voices.h"

// The row index matters as well as the id: it picks the map tag, and the last row gets a pulsing
// glow instead of difficulty stars. The highlight numbers index g_anims without a bounds check in
// StopHighlight, and 0 to 4 are taken by the glints.
const StageSelectRow kStageSelectTable[kStageSelectStages] = {
    {10, 129, 336, 17, 13, 7},  {11, 174, 418, 18, 14, 8},  {12, 318, 380, 19, 15, 9},
    {13, 215, 250, 20, 16, 10}, {14, 183, 170, 21, 17, 11}, {15, 82, 210, 22, 18, 12},
    {16, 417, 143, 23, 19, 13}, {17, 344, 211, 24, 20, 14}, {18, 286, 150, 25, 21, 15},
    {19, 568, 312, 26, 22, 16}, {20, 481, 335, 27, 23, 17}, {21, 433, 270, 28, 24, 18},
    {22, 551, 404, 29, 74, 19},
};

// The first index is the number of buttons less one, the second the button. Each used rectangle
// has the size of the button frame cell, 256 by 168, so a marker drawn at scale 1 covers just the
// area that guns and touches are tested against.
const TouchRect kStageButtons[kStageSelectButtons][kStageSelectButtons] = {
    {{192, 180, 256, 168}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
    {{40, 180, 256, 168}, {344, 180, 256, 168}, {0, 0, 0, 0}, {0, 0, 0, 0}},
    {{40, 108, 256, 168}, {344, 108, 256, 168}, {192, 284, 256, 168}, {0, 0, 0, 0}},
    {{40, 108, 256, 168}, {344, 108, 256, 168}, {40, 284, 256, 168}, {344, 284, 256, 168}},
};

namespace {

enum {
  kHoldFrames = 120,
  kFlightFrames = 30,
  kPauseFrames = 90,
  kFlashFrames = 40,
  kHoverCue = 1281,
  kDecideCue = 1282,
  kMenuMusicCue = 4,
};
constexpr float kSheet = 1024.0f, kMapScale = 0.25f;
// The place of the button in the one-button layout; the marker of the stage just cleared starts
// its flight to the map from here.
constexpr float kSingleButtonX = 192.0f, kSingleButtonY = 180.0f;

// A stage id that replaces the players' choice on leaving, or negative for none. The screen itself
// still runs and shows their own choice.
int32_t g_override = -1;

bool FadeIsBusyBoth() { return FadeIsBusy(0) != 0 && FadeIsBusy(1) != 0; }
TaskObject* g_screen;
uint32_t g_hold;
SpriteAnimator g_anims[kStageSelectAnimators];

// ---- The choice ----

bool Selects(const StageChoice* c, const StageChoiceInput& in, int p) {
  // True when the player's gun makes a new choice. Before the first hover a gun already resting on
  // a button counts; afterwards it must have entered the button this frame. Without that, two guns
  // resting on different buttons would swap the choice back and forth every frame.
  const int32_t b = in.button_now[p];
  if (b < 0 || b >= c->buttons || c->button_stage[b] == c->chosen) return false;
  return c->hover_started == 0 || in.button_before[p] != b;
}

// ---- Overlay sheet cells (texture 0) ----

UVRect NameCell(uint32_t cell) {
  // Cells 17 to 24 fill the first column and 25 to 28 the second, 88 apart; any other value gets
  // the single last plate. Cell 20, for example, lies at y = 276 + 88 * 3 = 540.
  if (cell >= 17 && cell <= 24) return {4, 276 + 88 * static_cast<int32_t>(cell - 17), 248, 84};
  if (cell >= 25 && cell <= 28) return {256, 276 + 88 * static_cast<int32_t>(cell - 25), 248, 84};
  return {508, 540, 248, 84};
}
UVRect DigitCell(int d) { return {4 + 48 * d, 148, 44, 52}; }
const UVRect kTopBar = {0, 0, 640, 100};
// The cell the timer label's place holds: the screen's title, since the
// row above it belongs to the credit prompts (TIME stands in the top bar
// beside the digits).
const UVRect kTitleCell = {0, 104, 348, 40};
// The stage's own map tag, so that the quarter-size markers tell apart.
UVRect TagCell(int row) { return {4 + 80 * (row % 10), 204 + 36 * (row / 10), 76, 28}; }
const UVRect kButtonFrame = {760, 276, 256, 168};
const UVRect kChosenFrame = {760, 448, 256, 168};
const UVRect kClearedStamp = {760, 620, 256, 168};
const UVRect kGlow = {780, 792, 232, 64};
const UVRect kBlink = {780, 860, 240, 84};
const UVRect kDifficulty = {644, 140, 108, 28};
const UVRect kStarEmpty = {760, 140, 36, 36};
const UVRect kStarFull = {800, 140, 36, 36};
const UVRect kLock = {648, 4, 96, 96};
// The hatched strip a locked stage's frame shows: a window of half its
// width drifts along it, and its stripes repeat so that the wrap is
// seamless.
const UVRect kLockedStrip = {756, 4, 248, 76};
// Half the strip's width, which is also the window's width: at the largest drift the window still
// ends inside the strip's 248.
constexpr int32_t kLockedDrift = 124;
const UVRect kGlint = {880, 140, 64, 100};
const UVRect kLastPicture = {520, 864, 248, 152};

UVRect PictureCell(uint32_t cell) {
  // Cell 74 lies on the overlay sheet, not on the picture sheet, so DrawMarker has to switch
  // textures for it. The others run from 13 in two columns of six: cell 20 gives k = 7, hence x =
  // 260 and y = 164.
  if (cell == 74) return kLastPicture;
  const int32_t k = static_cast<int32_t>(cell - 13);
  return {k < 6 ? 4 : 260, 4 + 160 * (k % 6), 248, 152};
}

// ---- Animations: 0 to 4 glints over the top bar, 7 to 19 the highlights ----

#define KEY(x0, y0, x1, y1, s0, s1, c0, c1, n) {x0, y0, x1, y1, s0, s0, s1, s1, 0.0f, 0.0f, c0, c1, n}
// A glint crosses the bar in 60 frames and then stays transparent for 180, a loop of 240 frames.
const SpriteAnimKey kGlintKeys[] = {
    KEY(-80, 0, 660, 0, 1.0f, 1.0f, 0xFFFFFF00u, 0xFFFFFFA0u, 60),
    KEY(660, 0, 660, 0, 1.0f, 1.0f, 0xFFFFFF00u, 0xFFFFFF00u, 180),
};
// The copy starts half as large again, shifted up and left so that it shrinks roughly about the
// picture's centre while it fades out; then it glows up, holds and fades before the loop begins
// again.
const SpriteAnimKey kHighlightKeys[] = {
    KEY(-54, -34, 0, 0, 1.5f, 1.0f, 0xFFFFFFFFu, 0xFFFFFF00u, 30),
    KEY(0, 0, 0, 0, 1.0f, 1.0f, 0xFFFFFF00u, 0xFFFFFF90u, 120),
    KEY(0, 0, 0, 0, 1.0f, 1.0f, 0xFFFFFF90u, 0xFFFFFF90u, 60),
    KEY(0, 0, 0, 0, 1.0f, 1.0f, 0xFFFFFF90u, 0xFFFFFF00u, 30),
};
#undef KEY
const SpriteAnimDesc kGlintDesc = {0, kGlintKeys, 0, 2, {0, 0, 0}, 0, kSpriteAnimLoop};
const SpriteAnimDesc kHighlightDesc = {0, kHighlightKeys, 0, 4, {0, 0, 0}, 0, kSpriteAnimLoop};

void RestartAnim(uint32_t id, const SpriteAnimDesc* desc) {
  if (id >= kStageSelectAnimators) return;
  g_anims[id].active = 0;
  SpriteAnimStart(&g_anims[id], desc);
}

int RowOf(int32_t id) {
  for (int i = 0; i < kStageSelectStages; ++i)
    if (kStageSelectTable[i].id == id) return i;
  return -1;
}

void Highlight(int32_t id) {
  int row = RowOf(id);
  if (row >= 0) RestartAnim(kStageSelectTable[row].highlight, &kHighlightDesc);
}

void StopHighlight(int32_t id) {
  int row = RowOf(id);
  if (row >= 0) g_anims[kStageSelectTable[row].highlight].active = 0;
}

// An unknown stage gets the largest value, so the time-out, which looks for the lowest points,
// prefers any stage with a smaller one.
int32_t AppearancePoint(int32_t id) {
  const StageRecord* r = StageFindById(id);
  return r != nullptr ? r->params.stage_appearance_point : 0x7FFFFFFF;
}

// Clamped to 0..5 because the marker has five stars; an unknown stage shows none filled.
int32_t Difficulty(int32_t id) {
  const StageRecord* r = StageFindById(id);
  int32_t d = r != nullptr ? r->params.stage_difficulty : 0;
  return d < 0 ? 0 : d > 5 ? 5 : d;
}

// Answers -1 off the buttons. A negative coordinate wraps in the cast, -1 becoming 65535, far
// beyond the rightmost button edge at 600. The layout lookup needs a count of 1 to 4, which
// StageSelectOfferedButtons provides.
int32_t ButtonAt(const StageChoice& c, int x, int y) {
  for (int b = 0; b < c.buttons; ++b) {
    const TouchRect& r = kStageButtons[c.buttons - 1][b];
    if (PointInRectArgs(static_cast<uint16_t>(x), static_cast<uint16_t>(y), r.x, r.y, r.w, r.h)) return b;
  }
  return -1;
}

// The off-screen flag is tested first, so the coordinates held by a gun pointing away cannot hover
// over a button.
int32_t GunButton(const StageChoice& c, const GunInput& g) {
  if (g.held & kGunOffScreen) return -1;
  return ButtonAt(c, g.screen_x, g.screen_y);
}

StageChoiceInput ReadInputs(const StageChoice& c) {
  StageChoiceInput in = {};
  for (int p = 0; p < 2; ++p) {
    in.playing[p] = (GetPlayerRecord(p)->flags & kPlayerPlaying) != 0;
    const GunInput* h = GetGunInputHistory(p);
    // Entry 0 is this frame and entry 1 the one before; Selects compares the two to find a gun
    // entering a button.
    in.button_now[p] = GunButton(c, h[0]);
    in.button_before[p] = GunButton(c, h[1]);
    in.trigger[p] = (GetGunInput(p)->pressed & kGunTrigger) != 0;
  }
  const TouchInput* t = GetTouchInput();
  in.touch_pressed = IsTouchPressed();
  in.touch_button = in.touch_pressed ? ButtonAt(c, t->screen_x, t->screen_y) : -1;
  return in;
}

// ---- Screen ----

void Decide(StageSelectScreenWork* w) {
  // Latches the decision: the flash starts, and the update stops calling Choose once decided is
  // set. The name voice is played here for the time-out only, since a touch has already had it
  // from Choose.
  w->chosen = w->choice.chosen;
  w->flash = kFlashFrames;
  switch (w->choice.decided) {
    case kDecideShot:
      PlayShotSoundIndexed(w->choice.shooter);
      break;
    case kDecideTimeOut:
      PlayStageNameVoice(w->chosen);
      SoundPlayOnVoice(kVoiceMusic2, kDecideCue, 1.0f);
      break;
    default:
      SoundPlayOnVoice(kVoiceMusic2, kDecideCue, 1.0f);
      break;
  }
  w->decided = 1;
}

void Choose(StageSelectScreenWork* w) {
  const uint32_t players = static_cast<uint32_t>(CountPlayingPlayers());
  // A player joining or dropping out gives the full time again.
  if (players != w->players_counted) {
    w->players_counted = players;
    w->timer = kStageSelectFrames;
  }
  if (w->timer > 0) w->timer -= 1;
  // The time-out is handled before the input is read, so a trigger or touch on the very frame the
  // timer reaches 0 is ignored.
  if (w->timer == 0) {
    int32_t points[kStageSelectButtons];
    for (int b = 0; b < w->choice.buttons; ++b) points[b] = AppearancePoint(w->choice.button_stage[b]);
    StageChoiceTimeOut(&w->choice, points);
    Decide(w);
    return;
  }
  // Kept because clearing sets chosen to -1, and the highlight to stop is that of the stage left.
  // When the choice moves straight to another button, the old animator runs on, but DrawMarker
  // does not show it on a marker that is merely offered.
  const int32_t before = w->choice.chosen;
  StageChoiceEvent e = StageChoiceStep(&w->choice, ReadInputs(w->choice));
  if (e == kChoiceSelected) {
    Highlight(w->choice.chosen);
    SoundPlayOnVoice(kVoiceMusic2, kHoverCue, 1.0f);
    PlayStageNameVoice(w->choice.chosen);
  } else if (e == kChoiceCleared) {
    StopHighlight(before);
  } else if (e == kChoiceDecided) {
    // A touch can decide a stage that was never hovered over, so the highlight and the name voice
    // that hovering would have brought are started here.
    if (w->choice.decided == kDecideTouch) {
      Highlight(w->choice.chosen);
      SoundPlayOnVoice(kVoiceMusic2, kHoverCue, 1.0f);
      PlayStageNameVoice(w->choice.chosen);
    }
    Decide(w);
  }
  w->chosen = w->choice.chosen;
}

void StageSelectScreenUpdate(TaskObject* task) {
  StageSelectScreenWork* w = SceneTaskWork<StageSelectScreenWork>(task);
  MenuBackgroundUpdate();
  // Both counters run down to 1 and wrap to their full value, never showing 0; the drawing code
  // relies on 480 - blink480 staying within 0..479.
  w->blink240 = w->blink240 > 1 ? w->blink240 - 1 : 240;
  w->blink480 = w->blink480 > 1 ? w->blink480 - 1 : 480;
  for (SpriteAnimator& a : g_anims)
    if (a.active) SpriteAnimStep(&a);
  // The animations and the flash are stepped before the decided test, so they keep moving while
  // StageSelectHold updates the task.
  if (w->flash > 0) w->flash -= 1;
  if (w->decided) return;
  switch (w->state) {
    case 0:
      if (w->intro_wait > 0) w->intro_wait -= 1;
      // With an intro of 90 the cleared marker rests at full size for 30 frames, flies for the
      // next 30, and has landed for the last 30. Without a last stage the flight is already 0.
      if (w->intro_wait < 60 && w->cleared_flight > 0) w->cleared_flight -= 1;
      // From here the offered stages are drawn as buttons, at first still at their map places;
      // they pause, then fly. After an intro of 90, Choose first runs on update 90 + 90 + 30 + 1 =
      // 211, and the timer stands still until then.
      if (w->intro_wait == 0) {
        w->buttons_shown = 1;
        w->state = 1;
        w->pause = kPauseFrames;
      }
      break;
    case 1:
      if (w->pause > 0) w->pause -= 1;
      if (w->pause == 0) w->state = 2;
      break;
    case 2:
      if (w->offered_flight > 0) w->offered_flight -= 1;
      if (w->offered_flight == 0) w->state = 3;
      break;
    default:
      Choose(w);
      break;
  }
}

// One marker: kind 0 fresh, 1 offered, 2 chosen, 3 cleared.
void DrawMarker(const StageSelectScreenWork* w, int row, int kind, float x, float y, float s) {
  // The position is the top left of the frame, and s scales everything but the tag, which keeps
  // its full size to stay readable on the small map markers. The picture sits 4 * s further right
  // than the frame.
  const StageSelectRow& r = kStageSelectTable[row];
  const bool last = row == kStageSelectStages - 1;
  const int32_t picture_tex = r.picture_cell == 74 ? 0 : 1;
  DrawCell(0, kSheet, kSheet, TagCell(row), x - 6.0f, y + 30.0f, 1.0f, 1.0f, kOpaqueWhite);
  if (kind == 0) {
    static const uint32_t kCycle[5] = {0xFFE040FFu, 0x40E0FFFFu, 0xFF60C0FFu, 0x60FF60FFu, 0xFFFFFFFFu};
    // Five colours of 96 frames each make up the 480-frame cycle.
    const uint32_t phase = (480 - w->blink480) / 96 % 5;
    const int32_t drift = kLockedDrift * static_cast<int32_t>(480 - w->blink480) / 480;
    const UVRect window = {kLockedStrip.x + drift, kLockedStrip.y, kLockedStrip.w / 2, kLockedStrip.h};
    // The window is half the strip's width, so double scale makes it 248 by 152, the size of a
    // stage picture.
    DrawCell(0, kSheet, kSheet, window, x + 4.0f * s, y, 2.0f * s, 2.0f * s, kOpaqueWhite);
    DrawRectFrame(x + 4.0f * s, y, 248.0f * s, 152.0f * s, 0.0f, 2.0f, kCycle[phase]);
    DrawCell(0, kSheet, kSheet, kLock, x + 4.0f * s + (124.0f - 48.0f) * s, y + (76.0f - 48.0f) * s, s, s,
             kOpaqueWhite);
    return;
  }
  const UVRect pic = PictureCell(r.picture_cell);
  if (kind == 1) {
    DrawCell(picture_tex, kSheet, kSheet, pic, x + 4.0f * s, y, s, s, kOpaqueWhite);
    DrawCell(0, kSheet, kSheet, kButtonFrame, x, y, s, s, 0xFFFFFF80u);
  } else {
    DrawCell(picture_tex, kSheet, kSheet, pic, x + 4.0f * s, y, s, s, kind == 2 ? kOpaqueWhite : 0xFFFFFF80u);
    const SpriteAnimator& h = g_anims[r.highlight];
    if (h.active) {
      BlendAdditive();
      DrawCell(picture_tex, kSheet, kSheet, pic, x + 4.0f * s + h.x * s, y + h.y * s, s * h.width, s * h.height,
               SpriteAnimColour(&h));
      BlendNormal();
    }
    DrawCell(0, kSheet, kSheet, kChosenFrame, x, y - 4.0f * s, s, s, kOpaqueWhite);
  }
  DrawCell(0, kSheet, kSheet, NameCell(r.name_cell), x + 4.0f * s, y + 9.0f * s, s, s, kOpaqueWhite);
  BlendAdditive();
  if (last) {
    // The counter runs down, so the glow shrinks from about 1.2 to 1.0 once a second's worth of 60
    // counts. The shift of 116, half the glow's width, keeps it centred horizontally.
    const float t = static_cast<float>(w->blink240 % 60) / 60.0f;
    const float g = 1.0f + 0.2f * t;
    DrawCell(0, kSheet, kSheet, kGlow, x + 8.0f * s - 116.0f * s * (g - 1.0f), y + 90.0f * s, s * g, s * g,
             0xFFFFFFC0u);
  } else if (IsStageSelectable(r.id) || IsStageOffered(r.id)) {
    // A triangle wave: alpha is 0 at t = 0, 0.75 at t = 60 and falls back towards 0 at 120.
    const uint32_t t = w->blink240 % 120;
    const float a = 0.75f * static_cast<float>(t < 60 ? t : 120 - t) / 60.0f;
    DrawCell(0, kSheet, kSheet, kBlink, x + 8.0f * s, y + 48.0f * s, s, s, WithAlpha(kOpaqueWhite, a));
  }
  BlendNormal();
  if (!last) {
    DrawCell(0, kSheet, kSheet, kDifficulty, x + 6.0f * s, y + 126.0f * s, s, s, kOpaqueWhite);
    const int32_t d = Difficulty(r.id);
    for (int i = 0; i < 5; ++i)
      DrawCell(0, kSheet, kSheet, i < d ? kStarFull : kStarEmpty, x + 112.0f * s + 26.0f * s * static_cast<float>(i),
               y + 118.0f * s, s, s, kOpaqueWhite);
  }
  if (kind == 3) DrawCell(0, kSheet, kSheet, kClearedStamp, x, y - 4.0f * s, s, s, kOpaqueWhite);
  if (kind == 2 && w->flash > 0) {
    BlendAdditive();
    // The remaining flash frames become the alpha byte: 40 gives 255, 20 gives 127. The value must
    // not pass 255, or the OR would spill into the colour.
    FillRect(x + 4.0f * s, y, 248.0f * s, 152.0f * s, 0.0f,
             0xFFFFFF00u | static_cast<uint32_t>(w->flash * 255 / kFlashFrames));
    BlendNormal();
  }
}

float Lerp(float a, float b, float p) { return a + (b - a) * p; }

void DrawMarkers(const StageSelectScreenWork* w) {
  const int32_t last = gGameWork.stage_progress.last_stage;
  for (int i = 0; i < kStageSelectStages; ++i) {
    const StageSelectRow& r = kStageSelectTable[i];
    const bool offered = IsStageOffered(r.id) != 0;
    const bool cleared = IsStageCleared(r.id) != 0;
    const float x = r.map_x, y = r.map_y;
    // A stage that is neither offered nor cleared appears only if it is fresh, as a locked marker.
    // The last cleared stage is left out of the cleared branch because it is drawn in flight after
    // the loop, on top of the others.
    if (!offered && !cleared) {
      if (IsStageFresh(r.id)) DrawMarker(w, i, 0, x, y, kMapScale);
    } else if (cleared && r.id != last) {
      DrawMarker(w, i, 3, x, y, kMapScale);
    } else if (offered && !w->buttons_shown) {
      DrawMarker(w, i, 1, x, y, kMapScale);
    }
  }
  const int last_row = RowOf(last);
  if (last_row >= 0 && IsStageCleared(last)) {
    // Runs from 0 at the full-size button place to 1 at the map place. If there is no last stage,
    // RowOf has answered -1 and this is skipped.
    const float p = static_cast<float>(kFlightFrames - w->cleared_flight) / kFlightFrames;
    const StageSelectRow& r = kStageSelectTable[last_row];
    DrawMarker(w, last_row, 3, Lerp(kSingleButtonX, r.map_x, p), Lerp(kSingleButtonY, r.map_y, p),
               Lerp(1.0f, kMapScale, p));
  }
  if (!w->buttons_shown) return;
  // The same flight the other way, from map to button: with 15 frames left p is 0.5 and the scale
  // 0.625. Marker and touch rectangle coincide once p is 1, which is before Choose first runs.
  const float p = static_cast<float>(kFlightFrames - w->offered_flight) / kFlightFrames;
  for (int b = 0; b < w->choice.buttons; ++b) {
    const int32_t id = w->choice.button_stage[b];
    const int row = RowOf(id);
    if (row < 0) continue;
    const TouchRect& to = kStageButtons[w->choice.buttons - 1][b];
    const StageSelectRow& r = kStageSelectTable[row];
    DrawMarker(w, row, id == w->chosen ? 2 : 1, Lerp(r.map_x, static_cast<float>(to.x), p),
               Lerp(r.map_y, static_cast<float>(to.y), p), Lerp(kMapScale, 1.0f, p));
  }
}

void StageSelectScreenDraw(TaskObject* task) {
  const StageSelectScreenWork* w = SceneTaskWork<StageSelectScreenWork>(task);
  for (int m = 0; m < 2; ++m) {
    BeginScreen2D(m);
    MenuBackgroundDraw();
    DrawFullScreen(2, kOpaqueWhite);
    DrawMarkers(w);
    DrawCell(0, kSheet, kSheet, kTopBar, 0.0f, 0.0f, 1.0f, 1.0f, kOpaqueWhite);
    BlendAdditive();
    for (int i = 0; i < 5; ++i) {
      const SpriteAnimator& a = g_anims[i];
      if (a.active) DrawCell(0, kSheet, kSheet, kGlint, a.x, a.y, a.width, a.height, SpriteAnimColour(&a));
    }
    BlendNormal();
    DrawCell(0, kSheet, kSheet, kTitleCell, 17.0f, 44.0f, 1.0f, 1.0f, kOpaqueWhite);
    UVRect digits[10];
    for (int d = 0; d < 10; ++d) digits[d] = DigitCell(d);
    DrawTimerDigits(w->timer, 0, kSheet, kSheet, digits, 0);
    // Both monitors show the same picture, but the gun cursors belong to the main one.
    if (m == 0) {
      for (int p = 0; p < 2; ++p) {
        if (!(GetPlayerRecord(p)->flags & kPlayerPlaying)) continue;
        const GunInput* g = GetGunInput(p);
        DrawGunCursor(g->screen_x, g->screen_y, p);
      }
    }
    SetCameraProjection();
  }
  ShowIdlePlayerPromptsA();
}

// ---- Phase ----

void StageSelectExit(SequenceSlot* slot) {
  if (FadeIsBusyBoth() || SoundIsMasterFading()) return;
  StageSelectScreenWork* w = g_screen != nullptr ? SceneTaskWork<StageSelectScreenWork>(g_screen) : nullptr;
  int32_t stage = w != nullptr ? w->chosen : -1;
  // Falls back to the first offered stage when there is no screen or nothing was chosen; the
  // override then beats either.
  if (stage < 0) {
    int32_t buttons[kStageSelectButtons];
    StageSelectOfferedButtons(buttons);
    stage = buttons[0];
  }
  if (g_override >= 0) stage = g_override;
  StageProgress& progress = gGameWork.stage_progress;
  progress.current_stage = stage;
  const char* name = StageNameById(stage);
  snprintf(reinterpret_cast<char*>(slot->work), kSequenceWorkSize, "%s", name != nullptr ? name : "");
  ClearSelectableStages();
  // Takes the stage out of the offered set, a bit array of 32 ids per word: stage 22 clears bit 22
  // of word 0. The range test keeps an odd id from writing outside the array.
  if (stage >= 0 && stage < kStageIdCount) progress.offered[stage / 32] &= ~(1u << (stage % 32));
  LeaveScreens();
  g_screen = nullptr;
  ReleaseScene();
  // Stopped before the volume is restored, so nothing still playing jumps back to full loudness.
  // The hold step faded the master volume to 0, and the next phase would be silent without the
  // reset.
  SoundStopAll();
  SoundSetMasterVolume(1.0f);
  // A bonus stage chosen by the developer's --stage is played as the bonus
  // round.
  const StageParams* chosen = CurrentStageParams();
  if (chosen != nullptr && chosen->stage_kind != 0) {
    PhaseChange(BonusTitlePhase, kPhaseBonusTitle);
    return;
  }
  // With the touch panel set, the tips phase comes first until four stages have been played;
  // otherwise the threshold is 0 and the game starts directly.
  const uint32_t needed = GetGameSettings()[kSettingTouchPanel] != 0 ? 4 : 0;
  if (progress.stages_played >= needed) {
    PhaseChange(GameStart, kPhaseGamePlay);
  } else {
    PhaseChange(TipsPhase, kPhaseTransition);
  }
}

// Keeps updating the screen so the flash and highlight play out, then starts the picture and sound
// fades together. The leaving step no longer updates the tasks, so the picture stands still while
// it fades.
void StageSelectHold(SequenceSlot*) {
  if (g_hold > 0) {
    g_hold -= 1;
    UpdateTaskGroup(kGroupSceneTasks);
    return;
  }
  FadeOutBoth(25);
  SoundMasterFadeTo(0.0f, 25, true);
  SetSequenceStep(StageSelectExit);
}

void StageSelectWait(SequenceSlot*) {
  if (!StageSelectDecided(g_screen)) {
    UpdateTaskGroup(kGroupSceneTasks);
    return;
  }
  if (FadeIsBusy(0) && FadeIsBusy(1)) return;
  SetSequenceStep(StageSelectHold);
}

// The task group is not updated in this step, so the intro counters do not move before
// StageSelectWait takes over.
void StageSelectFirst(SequenceSlot*) {
  if ((gGameWork.FrameCounter & 1) == 0) return;
  FadeInBoth(10);
  SetSequenceStep(StageSelectWait);
}

}  // namespace

StageChoiceEvent StageChoiceStep(StageChoice* c, const StageChoiceInput& in) {
  if (c->decided) return kChoiceNothing;
  // Touch comes before the guns, and a press that misses the buttons still uses up the frame: no
  // shot or hover is looked at.
  if (in.touch_pressed) {
    const int32_t b = in.touch_button;
    if (b < 0 || b >= c->buttons) return kChoiceNothing;
    c->chosen = c->button_stage[b];
    c->decided = kDecideTouch;
    return kChoiceDecided;
  }
  // A shot needs a stage already chosen, so pulling the trigger with none chosen can at most
  // select. It decides the button under the shooter's gun, which may differ from the chosen one
  // when two guns point at different buttons.
  if (c->chosen >= 0) {
    for (int p = 0; p < 2; ++p) {
      if (!in.playing[p] || !in.trigger[p]) continue;
      const int32_t b = in.button_now[p];
      if (b >= 0 && b < c->buttons) {
        c->chosen = c->button_stage[b];
        c->decided = kDecideShot;
        c->shooter = static_cast<uint8_t>(p);
        return kChoiceDecided;
      }
      break;  // only the first player who pulled his trigger counts
    }
  }
  int hovering = 0;
  for (int p = 0; p < 2; ++p) {
    if (!in.playing[p]) continue;
    // An entering gun takes the choice at once, with player 0 looked at first when both enter on
    // the same frame.
    if (Selects(c, in, p)) {
      c->hover_started = 1;
      c->chosen = c->button_stage[in.button_now[p]];
      return kChoiceSelected;
    }
    if (in.button_now[p] >= 0 && in.button_now[p] < c->buttons) hovering += 1;
  }
  // A single gun on the buttons owns the choice even without entering: if player 1 chose button 1
  // and leaves while player 0 rests on button 0, the choice moves to button 0. With two guns
  // resting, the last choice stands.
  if (hovering == 1) {
    for (int p = 0; p < 2; ++p) {
      if (!in.playing[p]) continue;
      const int32_t b = in.button_now[p];
      if (b < 0 || b >= c->buttons) continue;
      if (c->button_stage[b] == c->chosen) break;
      c->chosen = c->button_stage[b];
      return kChoiceSelected;
    }
    return kChoiceNothing;
  }
  if (hovering == 0 && c->chosen >= 0) {
    c->chosen = -1;
    return kChoiceCleared;
  }
  return kChoiceNothing;
}

void StageChoiceTimeOut(StageChoice* c, const int32_t* appearance_points) {
  if (c->decided) return;
  // A hovered stage is kept. Otherwise the lowest points win and a tie goes to the earlier button:
  // 300, 100, 100 picks button 1. The array needs a value for each button.
  if (c->chosen < 0 && c->buttons > 0) {
    int best = 0;
    for (int b = 1; b < c->buttons; ++b)
      if (appearance_points[b] < appearance_points[best]) best = b;
    c->chosen = c->button_stage[best];
  }
  c->decided = kDecideTimeOut;
}

// Fills the buttons in kStageOrder order, four at most. With nothing offered it gives one button:
// the first stage not cleared, or the last of the order when all are. The count is thus at least
// 1, as the layout lookup needs.
int32_t StageSelectOfferedButtons(int32_t out[kStageSelectButtons]) {
  int32_t n = 0;
  for (int32_t id : kStageOrder)
    if (n < kStageSelectButtons && IsStageOffered(id)) out[n++] = id;
  if (n > 0) return n;
  out[0] = kStageOrder[kStageOrderCount - 1];
  for (int32_t id : kStageOrder) {
    if (IsStageCleared(id)) continue;
    out[0] = id;
    break;
  }
  return 1;
}

void SetStageChoiceOverride(int32_t stage) { g_override = stage; }
int32_t StageChoiceOverride() { return g_override; }

void StageSelectScreenInit(TaskObject* task) {
  StageSelectScreenWork* w = SceneTaskWork<StageSelectScreenWork>(task);
  // Zeroing also puts the state at the intro and clears the choice's decided and hover_started;
  // the fields for which 0 would be a valid stage or an expired timer are set below.
  memset(w, 0, sizeof *w);
  memset(g_anims, 0, sizeof g_anims);
  task->visible = 1;
  w->chosen = -1;
  w->timer = kStageSelectFrames;
  w->players_counted = static_cast<uint32_t>(CountPlayingPlayers());
  MenuBackgroundInit();
  for (int i = 0; i < 5; ++i) {
    SpriteAnimStart(&g_anims[i], &kGlintDesc);
    // Advances glint i by 48 * i frames, which spreads the five evenly over their 240-frame loop.
    for (int k = 0; k < 48 * i; ++k) SpriteAnimStep(&g_anims[i]);
  }
  w->blink240 = 240;
  w->blink480 = 480;
  const int32_t last = gGameWork.stage_progress.last_stage;
  if (last >= 0) {
    for (const StageSelectRow& r : kStageSelectTable)
      if (IsStageCleared(r.id)) RestartAnim(r.highlight, &kHighlightDesc);
    w->cleared_flight = kFlightFrames;
    w->intro_wait = 90;
  } else {
    w->intro_wait = 30;
  }
  w->offered_flight = kFlightFrames;
  for (int32_t id : kStageOrder)
    if (IsStageOffered(id) && w->offered_count < kStageSelectStages) w->offered[w->offered_count++] = id;
  w->choice.buttons = StageSelectOfferedButtons(w->choice.button_stage);
  w->choice.chosen = -1;
  SetTaskUpdate(task, StageSelectScreenUpdate);
  SetTaskDraw(task, StageSelectScreenDraw);
}

int32_t StageSelectChosen(TaskObject* task) {
  return task != nullptr ? SceneTaskWork<StageSelectScreenWork>(task)->chosen : -1;
}

bool StageSelectDecided(TaskObject* task) {
  return task != nullptr && SceneTaskWork<StageSelectScreenWork>(task)->decided != 0;
}

void StageSelectPhase(SequenceSlot*) {
  LogPhase("STAGE SELECT");
  g_hold = kHoldFrames;
  gGameWork.in_game = 1;
  LoadScene("stage_select");
  // Must come before CreateTask, which puts the new screen into this same group.
  ClearTaskGroup(kGroupSceneTasks);
  SetBothBgColours(kOpaqueBlack);
  SetBothFadeColours(kFadeBlack);
  g_screen = CreateTask(kGroupSceneTasks, kSceneStageSelect);
  LoadTextureList("lua/texture/texture_list_stage_select.lua");
  // Arriving from the result with a bonus stage due, neither the menu music nor the voice is
  // started. Otherwise the music is left alone if its cue is already playing, so that it does not
  // begin again.
  if (!(gGameWork.previous_phase == kPhaseStageResult && IsBonusStageDue())) {
    if (!SoundIsVoicePlaying(kVoiceMusic) || SoundGetVoiceCue(kVoiceMusic) != kMenuMusicCue)
      SoundPlayOnVoice(kVoiceMusic, kMenuMusicCue, 1.0f);
    PlayStageSelectVoice();
  }
  SetSequenceStep(StageSelectFirst);
}
