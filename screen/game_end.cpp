// The game end screen's time line, skips and titles, its phase steps, and
// the session statistics.
#include "screen/game_end.h"

#include <cstdio>
#include <cstring>

#include "cabinet/backup.h"
#include "cabinet/ranking.h"
#include "framework/fade.h"
#include "framework/game_work.h"
#include "framework/player_entry.h"
#include "framework/player_record.h"
#include "framework/sequence.h"
#include "framework/task.h"
#include "render/dds_texture.h"
#include "render/texture_list.h"
#include "screen/front_common.h"
#include "screen/menu_background.h"
#include "screen/phases.h"
#include "screen/result_art_cells.h"
#include "screen/result_draw.h"
#include "screen/result_items.h"
#include "sound/sound_manager.h"

namespace {

// The task kind 8 is the same number as kSceneGameEnd in front_common.h; the two must stay equal.
enum { kSceneKindGameEnd = 8, kEndSheet = 9 };
enum : int32_t {
  kCueGameEndMusic = 256, kCueWinnerP1 = 1191, kCueWinnerP2 = 1192, kCueGradeShow = 2309, kCueTie = 2310,
  kCueGradeRoll = 2308, kCueCountTick = 1281,
};

struct GameEndPhaseWork {
  TaskObject* screen;
};
// Views the slot's raw work area as this phase's data. The pointer in it is valid once
// GameEndPhase has stored it.
GameEndPhaseWork* PhaseWork(SequenceSlot* s) { return reinterpret_cast<GameEndPhaseWork*>(s->work); }

int PlayersTookPart() { return (GameEndTookPart(0) ? 1 : 0) + (GameEndTookPart(1) ? 1 : 0); }

void GameEndExit(SequenceSlot*) {
  // Tear-down waits for both monitors' fades, so nothing disappears in view. The drawing tasks are
  // cleared before their textures are freed.
  if (FadeIsBusy(0) || FadeIsBusy(1)) return;
  ClearTaskGroup(kGroupSceneTasks);
  RankingFindPlayerRows();
  ResetBothPlayerEntries();
  FreeSceneTextures();
  SoundStopVoice(kVoiceMusic);
  SoundUnloadSheet(kEndSheet);
  if (GetSysDataKind() == 1) {
    PhaseChange(StillImagePhase, kPhaseStillImage);
  } else {
    PhaseChange(RankingPhase, kPhaseRanking);
  }
}

void GameEndRun(SequenceSlot* s) {
  if (FadeIsBusy(0) || FadeIsBusy(1)) return;
  TaskObject* screen = PhaseWork(s)->screen;
  // A null screen, left when the task group was full, counts as finished and the phase goes
  // straight to the fade-out.
  if (screen != nullptr && GetGameEndWork(screen)->done == 0) {
    UpdateTaskGroup(kGroupSceneTasks);
    return;
  }
  for (int m = 0; m < 2; ++m) {
    FadeSetColor(0x000000FFu, m);
    FadeOut(30, m);
  }
  SetSequenceStep(GameEndExit);
}

void GameEndStartWait(SequenceSlot*) {
  // Holds until an odd frame, then does the set-up pass and starts the fade-in together.
  if ((gGameWork.FrameCounter & 1) == 0) return;
  // The screens' set-up (the first pass) installs their draws: without it the
  // fade-in, which holds their updates back, would show an empty window.
  UpdateTaskGroup(kGroupSceneTasks);
  SetSequenceStep(GameEndRun);
  FadeIn(25, 0);
  FadeIn(25, 1);
}

}  // namespace

void ResetPlayerStageStats() {
  ClearPlayerStageStats(0);
  ClearPlayerStageStats(1);
}

void CountStageForStats(int player) {
  if (player == 0 || player == 1) gGameWork.player_stats[player].stages_counted += 1;
}

// Only sums are kept here; the division into averages happens when the chart is drawn. Players
// other than 0 and 1 are ignored.
void AddStageRatings(const float ratings[5], int player) {
  if (player != 0 && player != 1) return;
  for (int i = 0; i < 5; ++i) gGameWork.player_stats[player].rating_sums[i] += ratings[i];
}

// Divisor for the rating averages, and never 0. It is the length of a full game, not the stages
// played: a sum of 39 over 13 gives 3.0.
uint32_t FullGameStageCount() { return gGameWork.stage_progress.game_complete == 1 ? 12u : 13u; }

// Returns -1 for a title outside the table, which callers must test before using it as an index.
// Any nonzero player reads as player 2.
int32_t GameEndTitleIndex(int player) {
  uint32_t t = gGameWork.player[player ? 1 : 0].ranking.title;
  return t < kTitleCount ? static_cast<int32_t>(t) : -1;
}

bool GameEndTookPart(int player) { return gGameWork.play.head.stage_counted[player ? 1 : 0] != 0; }

GameEndWork* GetGameEndWork(TaskObject* task) { return SceneTaskWork<GameEndWork>(task); }

TaskObject* CreateGameEndScreen() {
  TaskObject* t = CreateTask(kGroupSceneTasks, kSceneKindGameEnd);
  if (t == nullptr) {
    printf("CreateGameEndScreen: scene task group full\n");
    return nullptr;
  }
  // The first update runs the init function, which then installs the real update and the draw.
  // Until that pass the task draws nothing.
  SetTaskUpdate(t, GameEndScreenInit);
  return t;
}

void GameEndScreenInit(TaskObject* task) {
  GameEndWork* w = GetGameEndWork(task);
  memset(w, 0, sizeof *w);
  // Set after the clear because -1 is the value for no tie; 1 marks a tie.
  w->tie = -1;
  for (int p = 0; p < 2; ++p) w->total[p] = gGameWork.player_stats[p].total_score;
  MenuBackgroundInit();
  ResultItemsStartShine();
  task->visible = 1;
  task->draw_layer = 8;
  SetTaskUpdate(task, GameEndScreenUpdate);
  SetTaskDraw(task, GameEndScreenDraw);
}

// The trigger is read here and passed in, so GameEndStep itself depends only on its skip argument.
void GameEndScreenUpdate(TaskObject* task) { GameEndStep(task, AnyJoinedTriggerPressed()); }

void GameEndStep(TaskObject* task, bool skip_pressed) {
  GameEndWork* w = GetGameEndWork(task);
  // A milestone's actions run on the update whose time-line passes it, by
  // the frame's step or by a skip: a skip seen on the update that reaches a
  // milestone jumps past it, and its grades or winner still come.
  const int32_t before = w->frame;
  if (w->frame < kGameEndFrames) w->frame += 1;
  if (w->frame >= kGameEndFrames) w->done = 1;
  if (skip_pressed) {
    // Must stay in ascending order: the loop jumps to the first milestone still ahead and stops.
    // One skip therefore moves one stage, and after the last it does nothing.
    static const int32_t kMilestones[] = {kGameEndGradeFrame, kGameEndVersusFrame, kGameEndLastSkip};
    for (int32_t m : kMilestones) {
      if (m <= w->frame) continue;
      w->frame = m;
      if (m == kGameEndGradeFrame) {
        for (int p = 0; p < 2; ++p) {
          int32_t t = GameEndTitleIndex(p);
          if (!GameEndTookPart(p) || t < 0) continue;
          // A skip to the grades shows the titles at once, with a zero countdown and no delay.
          // Marking them started keeps GameEndDrawTick from beginning the normal delayed reveal.
          w->title_started[p] = 1;
          w->title[p] = {1, static_cast<uint32_t>(t), 0};
        }
        w->title_delay = 0;
      }
      break;
    }
  }
  MenuBackgroundUpdate();
  for (GameEndTitle& t : w->title) {
    if (t.active && t.countdown > 0) t.countdown -= 1;
  }
  int players = PlayersTookPart();
  // True on one update per milestone m: with before at m - 1 and frame at m it holds, and on the
  // next update before is already m.
  auto passed = [&](int32_t milestone) { return before < milestone && w->frame >= milestone; };
  if (passed(kGameEndGradeFrame)) {
    for (int p = 0; p < 2; ++p) {
      if (!GameEndTookPart(p)) continue;
      // Two players get fixed left and right places; a single player's grade is centred on x 320
      // by subtracting half its width.
      float x = players >= 2 ? (p == 0 ? 134.0f : 440.0f) : 320.0f - ResultGradeCellWidth() / 2;
      ResultItemsStartGrade(x, 206, gGameWork.player[p].ranking.grade, p);
    }
  }
  // Counted down ahead of the verdict below, so the update that declares a tie leaves the full 60
  // and its picture starts from alpha 0.
  if (w->tie == 1 && w->tie_countdown > 0) w->tie_countdown -= 1;
  // With one player there is no verdict. Equal totals are a tie; otherwise the higher total wins
  // and the loser's flag is cleared.
  if (passed(kGameEndVersusFrame) && players >= 2) {
    if (w->total[0] == w->total[1]) {
      w->tie_countdown = 60;
      w->tie = 1;
      SoundPlay(kCueTie, 1.0f);
    } else {
      int p = w->total[1] > w->total[0] ? 1 : 0;
      w->winner[p] = 1;
      w->winner[1 - p] = 0;
      SoundPlayOnVoice(kVoiceAnnouncer, p == 0 ? kCueWinnerP1 : kCueWinnerP2, 1.0f);
      SoundPlay(kCueGradeShow, 1.0f);
      ResultItemsStartWinner(p);
      w->tie = -1;
    }
  }
  if (w->title_delay > 0) {
    // One delay serves both players. The update that brings it from 1 to 0 falls through and
    // starts the titles at once.
    w->title_delay -= 1;
    if (w->title_delay > 0) return;
  }
  for (int p = 0; p < 2; ++p) {
    int32_t t = GameEndTitleIndex(p);
    // The active test keeps a running or skipped title from being restarted on later updates.
    if (!w->title_started[p] || !GameEndTookPart(p) || w->title[p].active || t < 0) continue;
    w->title[p] = {1, static_cast<uint32_t>(t), kGameEndTitleReveal};
  }
}

// Called from the draw, yet it changes state: on the first draw past the grade frame it marks each
// valid title as started and sets the shared delay. The started flag makes this happen once per
// player.
void GameEndDrawTick(TaskObject* task) {
  GameEndWork* w = GetGameEndWork(task);
  if (w->frame <= kGameEndGradeFrame) return;
  for (int p = 0; p < 2; ++p) {
    if (w->title_started[p] || !GameEndTookPart(p) || GameEndTitleIndex(p) < 0) continue;
    w->title_started[p] = 1;
    w->title_delay = kGameEndTitleDelay;
  }
}

void GameEndScreenDraw(TaskObject* task) {
  GameEndDrawTick(task);
  GameEndWork* w = GetGameEndWork(task);
  int players = PlayersTookPart();
  // Main monitor: the heading alone.
  ResultBegin2D(0);
  // The heading fades in over 20 frames; frame 5 gives alpha 0.25.
  float a = w->frame < 20 ? w->frame / 20.0f : 1.0f;
  const UVRect& h = kResultCellsPanels[kCellGameOverHeading];
  DrawResultCell(kAtlasPanels, kCellGameOverHeading, 320 - h.w / 2.0f, 240 - h.h / 2.0f, ResultAlpha(a));
  // Touch-panel monitor.
  ResultBegin2D(1);
  MenuBackgroundDraw();
  DrawResultCell(kAtlasPanels, kCellTopBand, 0, 0, 0xFFFFFFFFu);
  DrawResultCell(kAtlasPanels, kCellGameOverHeading, 23, 44, 0xFFFFFFFFu, 0.5f, 0.5f);
  ResultItemsDrawShine();
  // Share of the total shown so far: frame 50 gives (50 - 20) / 60 = 0.5. From the grade frame on
  // it is 1, so a skip there completes the count.
  float f = w->frame < kGameEndCountFrom ? 0.0f : w->frame >= kGameEndGradeFrame ? 1.0f : (w->frame - 20) / 60.0f;
  if (f > 1.0f) f = 1.0f;
  bool ticking = false;
  for (int p = 0; p < 2; ++p) {
    if (!GameEndTookPart(p)) continue;
    const ResultSummaryPlace at = GameEndSummaryPlace(players, p);
    DrawResultCell(kAtlasPanels, kCellSummaryFrame, at.x - 11, at.y - 13, 0xFFFFFFFFu);
    float avg[5];
    for (int i = 0; i < 5; ++i) avg[i] = gGameWork.player_stats[p].rating_sums[i] / FullGameStageCount();
    DrawRatingChart(avg, at.x + 130, at.y + 135, 1.0f, 1);
    DrawRatingChartFrame(at.x, at.y, p);
    ResultItemsDrawGrade(p);
    if (f > 0.0f && f < 1.0f && w->total[p] > 0.0f) ticking = true;
  }
  if (w->frame >= kGameEndCountFrom && w->frame < kGameEndGradeFrame) {
    // Started again whenever the voice falls silent, which keeps the roll going for the whole
    // count.
    if (!SoundIsVoicePlaying(kVoiceAmbience)) SoundPlayOnVoice(kVoiceAmbience, kCueGradeRoll, 1.0f);
  } else if (w->frame >= kGameEndGradeFrame && SoundIsVoicePlaying(kVoiceAmbience)) {
    // A voice still playing is the sign that the grade sound is due; stopping it keeps the sound
    // from repeating on later draws.
    SoundStopVoice(kVoiceAmbience);
    SoundPlay(kCueGradeShow, 1.0f);
  }
  if (w->tie != 1) {
    ResultItemsDrawWinner();
  } else {
    // Fades the tie picture in as the countdown falls: 60 gives 0, 30 gives 0.5, 0 gives 1.
    float ta = 1.0f - w->tie_countdown / 60.0f;
    if (ta > 1.0f) ta = 1.0f;
    if (w->frame > kGameEndTieFadeFrom) {
      // Fades it out again over 60 frames: 15 frames past the start the factor is 0.75, and later
      // negative values are held at 0.
      float fade = 1.0f - (w->frame - kGameEndTieFadeFrom) / 60.0f;
      ta *= fade > 0.0f ? fade : 0.0f;
    }
    DrawResultCell(kAtlasTie, kCellTie, 166, 186, ResultAlpha(ta));
    ResultItemsDrawWinner();
  }
  for (int p = 0; p < 2; ++p) {
    if (!GameEndTookPart(p)) continue;
    const ResultSummaryPlace at = GameEndSummaryPlace(players, p);
    DrawResultCell(kAtlasPanels, kCellTotalPanel, at.total_x, at.total_y, 0xFFFFFFFFu);
    DrawNumberRight(at.total_x + 239, at.total_y + 37, TruncToInt64(f * w->total[p]), 1, 0xFFFFFFFFu);
    if (!w->title_started[p]) continue;
    float cx = players >= 2 ? (p == 0 ? 160.0f : 480.0f) : 320.0f;
    // Rises from 0 to 1 as the shared delay runs out. After a skip the delay is 0, so the headings
    // are opaque at once.
    float ha = (kGameEndTitleDelay - w->title_delay) / static_cast<float>(kGameEndTitleDelay);
    DrawResultCellCentred(kAtlasPanels, kCellTitleHeading, cx, 282, ResultAlpha(ha));
    DrawResultCellCentred(kAtlasPanels, kCellDivider, cx, 290, ResultAlpha(ha));
    DrawResultCellCentred(kAtlasPanels, p == 0 ? kCellPlayer1 : kCellPlayer2, cx, 317, ResultAlpha(ha));
    const GameEndTitle& t = w->title[p];
    // The title's own fade multiplies the heading's: halfway through the countdown, with the
    // heading at full alpha, it is half opaque.
    if (t.active && t.index < kTitleCount)
      DrawResultCellCentred(kAtlasTitles, t.index, cx, 341,
                            ResultAlpha(ha * (1.0f - t.countdown / static_cast<float>(kGameEndTitleReveal))));
  }
  // Played after the loop so that two counting players still make one call per draw.
  if (ticking) SoundPlayOnVoice(kVoicePlayer1, kCueCountTick, 1.0f);
  ShowCreditsScreen0();
}

void GameEndPhase(SequenceSlot* s) {
  // Old scene tasks go first, which makes room in the group for the screen created below.
  ClearTaskGroup(kGroupSceneTasks);
  CreateResultSpriteItems();
  PhaseWork(s)->screen = CreateGameEndScreen();
  SoundLoadSheet(kEndSheet, "sound/end.csf");
  LoadTextureList("lua/texture/texture_list_game_end.lua");
  // Starting colour of the fade-in: opaque black after the stage result or the ending, opaque
  // white after any other phase. It is set here because GameEndStartWait starts the fade without
  // choosing a colour.
  uint32_t fade = gGameWork.previous_phase == kPhaseStageResult || gGameWork.previous_phase == kPhaseEnding
                      ? 0x000000FFu
                      : 0xFFFFFFFFu;
  SetBothBgColours(kOpaqueBlack);
  for (int m = 0; m < 2; ++m) FadeSetColor(fade, m);
  SoundPlayOnVoice(kVoiceMusic, kCueGameEndMusic, 1.0f);
  SetSequenceStep(GameEndStartWait);
}
