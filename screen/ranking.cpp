// The ranking screen and phase.
#include "screen/ranking.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "cabinet/bookkeeping.h"
#include "cabinet/credit.h"
#include "cabinet/ranking.h"
#include "cabinet/touch_panel.h"
#include "effect/overlay_links.h"
#include "framework/fade.h"
#include "framework/game_work.h"
#include "framework/player_entry.h"
#include "framework/sequence.h"
#include "framework/task.h"
#include "render/dds_texture.h"
#include "render/draw2d.h"
#include "render/render_init.h"
#include "render/scene_render.h"
#include "render/text_buffer.h"
#include "render/text_overlay.h"
#include "render/texture_list.h"
#include "screen/menu_background.h"
#include "screen/phases.h"
#include "sound/sound_manager.h"

namespace {

constexpr float kSheetSize = 1024.0f;
constexpr float kRestX = 20.0f, kRestY = 73.0f;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// Indexed by grade, best first. RankingGradeText keeps the index below 13.
const char* const kGradeTexts[13] = {"A+", "A", "A-", "B+", "B", "B-", "C+", "C", "C-", "D+", "D", "D-", "F"};

// Slide starts {x, y} by table and monitor.
const float kSlideStart[2][2][2] = {{{-720.0f, 73.0f}, {720.0f, 73.0f}}, {{20.0f, 560.0f}, {20.0f, -560.0f}}};

// The heading's colour cycle: three 10-frame keys at (42, 34), size factor 1.
const SpriteAnimKey kHeadingKeys[3] = {
    {42, 34, 42, 34, 1, 1, 1, 1, 0, 0, 0xFF80FFFFu, 0xFFFF80FFu, 10},
    {42, 34, 42, 34, 1, 1, 1, 1, 0, 0, 0xFFFF80FFu, 0x80FFFFFFu, 10},
    {42, 34, 42, 34, 1, 1, 1, 1, 0, 0, 0x80FFFFFFu, 0xFF80FFFFu, 10},
};
const SpriteAnimDesc kHeadingAnim = {0, kHeadingKeys, 0, 3, {0, 0, 0}, 0, kSpriteAnimLoop};
// A marker's x runs 4 -> 204 over 120 frames: the band's pattern scrolls.
const SpriteAnimKey kMarkerKeys[1] = {{4, 912, 204, 912, 1, 1, 1, 1, 0, 0, kWhite, kWhite, 120}};
const SpriteAnimDesc kMarkerAnim = {0, kMarkerKeys, 38, 1, {0, 0, 0}, 0, kSpriteAnimLoop};

struct RankingModule {
  SpriteAnimator animators[kRankingAnimators];
  TaskObject* screen;
};
RankingModule g_ranking;

// The phase's own data, kept in the slot's work bytes: decision is -1 while the ranking runs, 0
// when the screen has finished and 1 when a coin ended it.
struct PhaseWork {
  int32_t decision;
};
PhaseWork* Work(SequenceSlot* slot) { return reinterpret_cast<PhaseWork*>(slot->work); }

// Takes the first idle animator and returns its index, or -1 when all are busy. The drawing code
// treats a negative index as nothing to draw.
int StartAnimator(const SpriteAnimDesc* desc) {
  for (int i = 0; i < kRankingAnimators; ++i) {
    if (g_ranking.animators[i].active) continue;
    SpriteAnimStart(&g_ranking.animators[i], desc);
    return i;
  }
  return -1;
}

// Ends a slide: the slide-out byte first, else the slide-in byte.
void EndSlide(RankingScreen* w) {
  if (w->sliding_out) w->sliding_out = 0;
  else w->sliding_in = 0;
}

// Does nothing when a slide in that direction is already running, so a repeated call cannot
// restart the step count.
void StartSlide(RankingScreen* w, bool out) {
  if (out ? w->sliding_out : w->sliding_in) return;
  w->slide_step = kRankingSlideFrames;
  if (out) w->sliding_out = 1;
  else w->sliding_in = 1;
}

// Waits for the old table to slide out, then switches to the new one, gives it a full display time
// and starts its slide in. On the first call after Init no slide is pending, so the switch happens
// at once. The table may change only here, when the old one has left the screen.
void TableArrives(RankingScreen* w, uint8_t table, uint32_t next) {
  if (w->slide_step > 0) {
    --w->slide_step;
    return;
  }
  EndSlide(w);
  w->display_timer = kRankingTableFrames;
  w->table = table;
  if (!w->sliding_in) StartSlide(w, false);
  w->state = next;
}

// States 1 and 3: the table at rest until its time is up or a touch.
void TableShown(RankingScreen* w, uint8_t* first) {
  if (w->slide_step > 0) {
    --w->slide_step;
    return;
  }
  EndSlide(w);
  // The flash runs only after a game, and only the first time this table comes to rest. Coming
  // back to the table by touch does not repeat it.
  if (*first && w->after_game) w->flash_timer = kRankingFlashFrames;
  *first = 0;
  bool today = w->state == kRankingTodayShown;
  // Today's table slides out to make room for the all-time one, while the all-time table stays
  // where it is and the screen ends.
  if (w->display_timer == 0) {
    if (today) {
      StartSlide(w, true);
      w->state = kRankingAllTimeArrives;
    } else {
      w->state = kRankingDone;
    }
    return;
  }
  // A touch on today's table only zeroes the timer, so the next update starts the slide through
  // the branch above. On the all-time table it leads back to today's, and TableArrives gives that
  // a full display time again.
  if (IsTouchPressed()) {
    SoundPlay(kRankingTouchCue, 1.0f);
    if (today) {
      w->display_timer = 0;
    } else {
      StartSlide(w, true);
      w->state = kRankingTodayArrives;
    }
    return;
  }
  --w->display_timer;
}

void Cell(int n, float x, float y, uint32_t colour) {
  RankingCell c = RankingSheetCell(n);
  float uv[8];
  MakeQuadUV(uv, UVRect{c.x, c.y, c.w, c.h}, kSheetSize, kSheetSize);
  DrawTexUV(x, y, static_cast<float>(c.w), static_cast<float>(c.h), kRankingSheet, uv, colour);
}

void Text(float x, float y, int monitor, const char* text) {
  TextEntry e;
  memset(&e, 0, sizeof e);
  // The 16-pixel glyph width is also what DrawRow uses to right-align the score, so the two must
  // change together.
  e.x = x, e.y = y, e.glyph_w = 16.0f, e.glyph_h = 32.0f;
  e.screen_mask = static_cast<uint8_t>(monitor == 0 ? 1 : 2);
  e.top_colour = e.bottom_colour = kWhite;
  e.size_class = 5;
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_TEXTURE_2D);
  DrawTextEntryDirect(&e, text);
  glDisable(GL_TEXTURE_2D);
  // The text pass leaves the viewport on the monitor's own half.
  SetViewport(monitor == 0 ? kViewMonitor0 : kViewMonitor1);
}

// Whether player p's latest result sits at row i of table t.
bool Marked(int p, int t, int i) {
  const PlayerRankingEntry& e = gGameWork.player[p].ranking;
  bool made = t == 0 ? e.made_today : e.made_all_time;
  // The made flag is needed as well as the row number, since a row value alone does not show that
  // the player got into the table.
  return made && e.row[t] == static_cast<uint32_t>(i);
}

// The 9-pixel soft frame around a band: lines fading outwards.
void SoftFrame(float x, float y, float w, float h, float glow) {
  for (int d = 1; d <= 9; ++d) {
    // Opacity falls by a ninth per line: at full glow the innermost line has alpha 255 and the
    // ninth 28. The alpha goes in the low byte of the colour.
    float a = (1.0f - static_cast<float>(d - 1) / 9.0f) * glow * 255.0f;
    uint32_t c = 0xFFFFFF00u | (static_cast<uint32_t>(a) & 0xFF);
    float fd = static_cast<float>(d);
    DrawLine(x, y - fd, x + w, y - fd, 1.0f, 0.0f, c);
    DrawLine(x, y + h + fd - 1.0f, x + w, y + h + fd - 1.0f, 1.0f, 0.0f, c);
    DrawLine(x - fd, y, x - fd, y + h, 1.0f, 0.0f, c);
    DrawLine(x + w + fd - 1.0f, y, x + w + fd - 1.0f, y + h, 1.0f, 0.0f, c);
    // These four diagonals join the corners, which the straight edge lines leave open.
    DrawLine(x - fd, y - fd, x, y, 1.0f, 0.0f, c);
    DrawLine(x + w + fd - 1.0f, y - fd, x + w, y, 1.0f, 0.0f, c);
    DrawLine(x - fd, y + h + fd - 1.0f, x, y + h, 1.0f, 0.0f, c);
    DrawLine(x + w + fd - 1.0f, y + h + fd - 1.0f, x + w, y + h, 1.0f, 0.0f, c);
  }
}

// Draws one row from back to front: the scrolling band of a marked row, the row's cells and text,
// then the flash and frame on top. The order matters, because a band drawn later would cover the
// text.
void DrawRow(const RankingScreen* w, const RankingRow& row, int t, int i, int monitor, float x, float Y) {
  for (int p = 0; p < 2; ++p) {
    if (w->marker[p] < 0 || !Marked(p, t, i)) continue;
    RankingCell band = RankingSheetCell(38 + p);
    float uv[8];
    // The animator's x serves as the left edge in the texture, not as a screen position. It runs
    // from 4 to 204, so the 600-pixel window ends at 804 at most and stays inside the sheet.
    float u = g_ranking.animators[w->marker[p]].x;
    MakeQuadUVf(uv, u, static_cast<float>(band.y), 600.0f, 32.0f, kSheetSize, kSheetSize);
    DrawTexUV(x, Y, 600.0f, 32.0f, kRankingSheet, uv, kWhite);
  }
  Cell(3 + i, x + 4, Y + 3, kWhite);
  char name[kRankingNameSize + 1];
  // The precision stops the read after three characters, so the stored name needs no terminator.
  snprintf(name, sizeof name, "%.3s", row.name);
  Text(x + 70, Y + 1, monitor, name);
  Text(x + 132, Y + 1, monitor, RankingGradeText(row.grade));
  if (row.title < kTitleNone) Cell(23 + static_cast<int>(row.title), x + 178, Y + 3, kWhite);
  char score[16];
  int len = snprintf(score, sizeof score, "%7u", row.score);
  // Aligns the right edge at x + 564, where the unit cell begins. Seven characters take 112 pixels
  // and start at x + 452; a longer score grows to the left.
  Text(x + 4 + 560 - 16.0f * static_cast<float>(len), Y + 1, monitor, score);
  Cell(33, x + 564, Y + 3, kWhite);
  if (w->flash_timer == 0) return;
  for (int p = 0; p < 2; ++p) {
    if (w->marker[p] < 0 || !Marked(p, t, i)) continue;
    FillRect(x, Y, 600.0f, 32.0f, 0.0f, 0xFFFFFF00u | RankingFlashAlpha(w->flash_timer));
    SoftFrame(x, Y, 600.0f, 32.0f, RankingFrameGlow(w->flash_timer));
  }
}

void DrawTable(const RankingScreen* w, int t, int monitor, float x, float y) {
  Cell(t == 0 ? 2 : 1, x, y, kWhite);
  Cell(34, x + 6, y + 11, kWhite);
  Cell(35, x + 70, y + 11, kWhite);
  Cell(36, x + 132, y + 11, kWhite);
  Cell(37, x + 470, y + 11, kWhite);
  Cell(32, x + 208, y + 355, kWhite);
  const RankingRow* rows = RankingTable(t);
  for (int r = 0; r < kRankingRowsPerMonitor; ++r) {
    // Monitor 1 continues the table where monitor 0 stops, while r still sets the height on the
    // screen.
    int i = r + kRankingRowsPerMonitor * monitor;
    DrawRow(w, rows[i], t, i, monitor, x, y + 32.0f + 32.0f * static_cast<float>(r));
  }
}

}  // namespace

// Gives a cell's x, y, width and height in sheet pixels. Cells 3 to 22 and 23 to 31 are columns
// with a 32-pixel pitch, so cell 5 is at (608, 68). Any number not listed, 0 included, gives the
// heading.
RankingCell RankingSheetCell(int n) {
  if (n == 1) return {4, 56, 600, 384};
  if (n == 2) return {4, 444, 600, 384};
  if (n >= 3 && n <= 22) return {608, 4 + 32 * (n - 3), 56, 24};
  if (n >= 23 && n <= 31) return {672, 4 + 32 * (n - 23), 264, 24};
  if (n == 32) return {672, 288, 184, 20};
  if (n == 33) return {940, 4, 28, 24};
  if (n >= 34 && n <= 37) return {940, 36 + 24 * (n - 34), 80, 20};
  if (n == 38) return {4, 908, 600, 32};
  if (n == 39) return {4, 948, 600, 32};
  return {4, 4, 556, 48};
}

const char* RankingGradeText(uint32_t grade) { return kGradeTexts[grade < 13 ? grade : static_cast<uint32_t>(kGradeNone)]; }

void RankingTablePosition(int table, int monitor, int f, float* x, float* y) {
  // Each frame covers a twentieth of the way from start to rest, so f = 0 is off to the side and f
  // = 20 is at rest. Today's table on monitor 0 moves 37 pixels a frame: f = 10 puts x at -350.
  // The all-time table moves only in y, because its start x is already the resting one.
  const float* s = kSlideStart[table ? 1 : 0][monitor ? 1 : 0];
  *x = s[0] - ((s[0] - kRestX) / 20.0f) * static_cast<float>(f);
  *y = s[1] - ((s[1] - kRestY) / 20.0f) * static_cast<float>(f);
}

uint32_t RankingFlashAlpha(uint32_t c) {
  if (c == 0 || c > kRankingFlashFrames) return 0;
  // The timer counts down, so u is the number of frames since the flash began. Alpha climbs from 0
  // to 238 over the first 15 frames, jumps to 255 at u = 15, falls to 17 at u = 29 and starts
  // again from 255 at u = 30.
  uint32_t u = kRankingFlashFrames - c;
  uint32_t a = u > 14 ? 15 - (u % 15) : u % 15;
  return static_cast<uint32_t>(std::lround(static_cast<double>(a) / 15.0 * 255.0));
}

// A triangle wave of 30 frames: 0 at m = 0, full at m = 15, then down again. A count of 40 gives m
// = 10 and a glow of about 0.67.
float RankingFrameGlow(uint32_t c) {
  uint32_t m = c % 30;
  return m < 15 ? static_cast<float>(m) / 15.0f : 1.0f - static_cast<float>(m - 15) / 15.0f;
}

TaskObject* CreateRankingScreen(uint32_t after_game) {
  TaskObject* task = CreateTask(kGroupSceneTasks, kSceneTaskRanking);
  if (!task) {
    printf("CreateRankingScreen: scene-task group full\n");
    g_ranking.screen = nullptr;
    return nullptr;
  }
  RankingScreen* w = SceneTaskWork<RankingScreen>(task);
  memset(w, 0, sizeof *w);
  // This must stand between the memset and RankingScreenInit, which reads it to decide whether to
  // start the markers.
  w->after_game = after_game;
  g_ranking.screen = task;
  RankingScreenInit(task);
  return task;
}

void RankingScreenInit(TaskObject* task) {
  RankingScreen* w = SceneTaskWork<RankingScreen>(task);
  memset(g_ranking.animators, 0, sizeof g_ranking.animators);
  // 0 is a valid animator index, so unused entries have to be -1. Without a game before it the
  // markers stay that way, and DrawRow then draws neither band nor flash.
  w->heading = w->marker[0] = w->marker[1] = -1;
  MenuBackgroundInit();
  w->heading = StartAnimator(&kHeadingAnim);
  if (w->after_game) {
    w->marker[0] = StartAnimator(&kMarkerAnim);
    w->marker[1] = StartAnimator(&kMarkerAnim);
  }
  w->table = 0;
  w->all_time_first = w->today_first = 1;
  w->state = kRankingTodayArrives;
  SetTaskUpdate(task, RankingScreenUpdate);
  SetTaskDraw(task, RankingScreenDraw);
}

void RankingScreenUpdate(TaskObject* task) {
  RankingScreen* w = SceneTaskWork<RankingScreen>(task);
  task->visible = 1;
  MenuBackgroundUpdate();
  for (SpriteAnimator& a : g_ranking.animators)
    if (a.active) SpriteAnimStep(&a);
  // Counting down before the state runs lets a flash started in this update be drawn once at its
  // full count.
  if (w->flash_timer > 0) --w->flash_timer;
  switch (w->state) {
    case kRankingTodayArrives: TableArrives(w, 0, kRankingTodayShown); break;
    case kRankingTodayShown: TableShown(w, &w->today_first); break;
    case kRankingAllTimeArrives: TableArrives(w, 1, kRankingAllTimeShown); break;
    case kRankingAllTimeShown: TableShown(w, &w->all_time_first); break;
    default: w->done = 1; break;
  }
}

void RankingScreenDraw(TaskObject* task) {
  const RankingScreen* w = SceneTaskWork<RankingScreen>(task);
  // With no slide running, f stays at the full count and the table rests. A slide in counts f up
  // from 0; a slide out counts it down to 0, retracing the same path.
  int f = kRankingSlideFrames;
  if (w->sliding_in) f = kRankingSlideFrames - w->slide_step;
  else if (w->sliding_out) f = w->slide_step;
  for (int m = 0; m < 2; ++m) {
    BeginOverlay2D(m == 0 ? kViewMonitor0 : kViewMonitor1);
    MenuBackgroundDraw();
    if (w->heading >= 0) {
      const SpriteAnimator& h = g_ranking.animators[w->heading];
      RankingCell c = RankingSheetCell(0);
      float uv[8];
      MakeQuadUV(uv, UVRect{c.x, c.y, c.w, c.h}, kSheetSize, kSheetSize);
      DrawTexUV(h.x, h.y, static_cast<float>(c.w) * h.width, static_cast<float>(c.h) * h.height, kRankingSheet, uv,
                SpriteAnimColour(&h));
    }
    float x, y;
    RankingTablePosition(w->table, m, f, &x, &y);
    DrawTable(w, w->table, m, x, y);
    if (m == 0) ShowCreditStatusOrText(0);
  }
  // Puts the camera projection back after the 2D overlays.
  SetCameraProjection();
}

// The remembered screen while its slot still holds it (a start during the
// ranking clears the scene tasks without the phase's exit).
const RankingScreen* CurrentRankingScreen() {
  const TaskObject* t = g_ranking.screen;
  // The pointer can outlive its task, so the slot must still be active and hold the same group and
  // kind before its work is read as a RankingScreen.
  if (!t || !t->active || t->group != kGroupSceneTasks || t->kind != kSceneTaskRanking) return nullptr;
  return SceneTaskWork<RankingScreen>(g_ranking.screen);
}

bool RankingScreenDone() {
  const RankingScreen* w = CurrentRankingScreen();
  return w && w->done;
}

const SpriteAnimator* RankingAnimator(int slot) {
  return slot >= 0 && slot < kRankingAnimators ? &g_ranking.animators[slot] : nullptr;
}

void RankingPhase(SequenceSlot* slot) {
  Work(slot)->decision = -1;
  // Coming from either of these phases turns on the markers and the flash.
  uint32_t after_game = gGameWork.previous_phase == kPhaseStillImage || gGameWork.previous_phase == kPhaseGameEnd;
  ClearTaskGroup(kGroupSceneTasks);
  g_ranking.screen = nullptr;
  SetScreenBgColor(0x000000FFu, 0);
  SetScreenBgColor(0x000000FFu, 1);
  CreateRankingScreen(after_game);
  LoadTextureList("lua/texture/texture_list_ranking.lua");
  // Drops a coin event left over from before, which would otherwise end the ranking on its first
  // wait frame.
  ClearCoinEvent();
  printf("Phase: %d RANKING\n", kPhaseRanking);
  fflush(stdout);
  SetSequenceStep(RankingPhaseFirst);
}

void RankingPhaseFirst(SequenceSlot*) {
  // The fade-in starts only on an odd frame count. The scene tasks are not updated here, so the
  // first slide waits for RankingPhaseWait.
  if ((gGameWork.FrameCounter & 1) == 0) return;
  FadeIn(kRankingFadeFrames, 0);
  FadeIn(kRankingFadeFrames, 1);
  SetSequenceStep(RankingPhaseWait);
}

void RankingPhaseWait(SequenceSlot* slot) {
  int32_t decision = -1;
  // The finished screen is tested first, and the coin event is not taken in that case.
  if (RankingScreenDone()) {
    decision = 0;
  } else {
    uint32_t coin = TakeCoinEvent();
    if (coin == 1 || coin == 2) decision = 1;
  }
  Work(slot)->decision = decision;
  if (decision < 0) {
    // The screen advances only while nothing is decided, so it stands still during the fade-out.
    UpdateTaskGroup(kGroupSceneTasks);
    return;
  }
  FadeOut(kRankingFadeFrames, 0);
  FadeOut(kRankingFadeFrames, 1);
  SetSequenceStep(RankingPhaseExit);
}

void RankingPhaseExit(SequenceSlot* slot) {
  // Both monitors must finish fading before the screen and its textures go, or the picture would
  // vanish in view.
  if (FadeIsBusy(0) || FadeIsBusy(1)) return;
  ClearTaskGroup(kGroupSceneTasks);
  g_ranking.screen = nullptr;
  FreeSceneTextures();
  if (Work(slot)->decision == 1) PhaseChange(TitlePhase, kPhaseTitle);
  else PhaseChange(LogoPhase, kPhaseLogo);
}

int32_t RankingPhaseDecision(const SequenceSlot* slot) {
  return reinterpret_cast<const PhaseWork*>(slot->work)->decision;
}
