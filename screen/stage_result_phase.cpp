// The stage result's phase steps and its draw.
#include <cstdio>

#include "effect/world_icon.h"
#include "framework/fade.h"
#include "framework/game_work.h"
#include "framework/player_record.h"
#include "framework/sequence.h"
#include "framework/stage_progress.h"
#include "framework/stage_table.h"
#include "framework/task.h"
#include "render/angle.h"
#include "render/dds_texture.h"
#include "render/model_manager.h"
#include "render/scene_list.h"
#include "render/texture_list.h"
#include "screen/front_common.h"
#include "screen/interstitial.h"
#include "screen/menu_background.h"
#include "screen/phases.h"
#include "screen/tips.h"
#include "screen/result_draw.h"
#include "screen/result_items.h"
#include "screen/stage_result.h"
#include "screen/weapon_select.h"
#include "sound/sound_manager.h"

namespace {

enum { kEndSheet = 9 };
enum : int32_t { kCueFinalJingle = 6, kCueFinalVoice = 1193, kCueJingle = 5, kCueVoice = 1042 };

struct StageResultPhaseWork {
  TaskObject* screen;
};
StageResultPhaseWork* PhaseWork(SequenceSlot* s) { return reinterpret_cast<StageResultPhaseWork*>(s->work); }

void Leave() {
  ClearTaskGroup(kGroupSceneTasks);
  // The lists named tasks of the cleared group.
  ClearInterstitialModels();
  ClearWeaponModels();
  SetCamera(nullptr);
  FreeSceneTextures();
  ReleaseScene();
  SoundStopVoice(kVoiceMusic);
  SoundUnloadSheet(kEndSheet);
}

bool FadesBusy() { return FadeIsBusy(0) || FadeIsBusy(1); }

void ExitToStaffRoll(SequenceSlot*) {
  if (FadesBusy()) return;
  Leave();
  PhaseChange(StaffRollPhase, kPhaseStaffRoll);
}

void ExitToStageSelect(SequenceSlot*) {
  if (FadesBusy()) return;
  Leave();
  PhaseChange(StageSelectPhase, kPhaseStageSelect);
}

void ExitToBonusTitle(SequenceSlot* s) {
  if (FadesBusy()) return;
  Leave();
  BonusStageChoice();
  BonusTitlePhaseWorkOf(s)->stage_name = StageNameById(gGameWork.stage_progress.current_stage);
  PhaseChange(BonusTitlePhase, kPhaseBonusTitle);
}

void Run(SequenceSlot* s) {
  TaskObject* screen = PhaseWork(s)->screen;
  int32_t decision = StageResultDecision(screen);
  if (screen != nullptr && decision < 0) {
    UpdateTaskGroup(kGroupSceneTasks);
    return;
  }
  uint32_t colour = StageResultWhiteFade(screen) ? 0xFFFFFFFFu : 0x000000FFu;
  for (int m = 0; m < 2; ++m) {
    FadeSetColor(colour, m);
    FadeOut(30, m);
  }
  switch (decision) {
    case kDecisionStaffRoll: SetSequenceStep(ExitToStaffRoll); break;
    case kDecisionBonusTitle: SetSequenceStep(ExitToBonusTitle); break;
    default: SetSequenceStep(ExitToStageSelect); break;
  }
}

void StartWait(SequenceSlot*) {
  if ((gGameWork.FrameCounter & 1) == 0) return;
  SetSequenceStep(Run);
  FadeIn(25, 0);
  FadeIn(25, 1);
}

float PanelX(const StageResultWork* w, int p, float left, float right, float width) {
  if (w->players_counted >= 2) return p == 0 ? left : right;
  return 320.0f - width / 2.0f;
}

// The stage plate, the number and the closing plate after it; for the
// king the king's title stands in place of the number.
void DrawStageTitle(const StageResultWork* w) {
  DrawResultCell(kAtlasDigits, kCellLabelStage, 25, 43, 0xFFFFFFFFu, 0.5f, 0.5f);
  if (w->species == kSpeciesKingTRex) {
    DrawResultCell(kAtlasDigits, kCellTitleKing, 125, 44, 0xFFFFFFFFu);
    DrawResultCell(kAtlasDigits, kCellTitleTrail, 276, 43, 0xFFFFFFFFu);
    return;
  }
  uint32_t n = w->stage_number;
  if (n >= 10) {
    DrawResultCell(kAtlasDigits, kCellDigitBig0 + (n / 10) % 10, 114, 43, 0xFFFFFFFFu);
    DrawResultCell(kAtlasDigits, kCellDigitBig0 + n % 10, 138, 43, 0xFFFFFFFFu);
    DrawResultCell(kAtlasDigits, kCellTitleTrail, 169, 43, 0xFFFFFFFFu);
  } else {
    DrawResultCell(kAtlasDigits, kCellDigitBig0 + n % 10, 114, 43, 0xFFFFFFFFu);
    DrawResultCell(kAtlasDigits, kCellTitleTrail, 145, 43, 0xFFFFFFFFu);
  }
}

// Where the hit part of a kill's model shows on the main monitor; false
// without a model or with the part behind the camera.
bool KillPartOnScreen(uint32_t model, int player, uint32_t entry, float out[2]) {
  TaskObject* o = InterstitialModelAt(model);
  const PlayerPlayLog& log = gGameWork.player[player ? 1 : 0].play_log;
  if (o == nullptr || entry >= kKillLogSize) return false;
  zvVec world;
  GetPartWorldPosition(&o->model, &world, static_cast<int32_t>(log.main_target_log[entry].hit_part));
  const float point[3] = {world.x, world.y, world.z};
  float screen[3], view_z = 0.0f;
  if (!ProjectToScreen(screen, &view_z, point, GetCurrentCamera()) || view_z >= 0.0f) return false;
  out[0] = screen[0];
  out[1] = screen[1];
  return true;
}

// The mark sprites of a row: burst, sign (vital or rare) and glow.
void DrawMarkRow(const KillMarkRow& r, uint32_t sign, float x, float y) {
  const uint32_t cells[3] = {kCellMarkBurst, sign, kCellMarkGlow};
  for (int i = 0; i < 3; ++i) DrawResultSprite(kAtlasTie, cells[i], x, y, StageResultMarkAnimator(r.animator[i]));
}

// The kill tally's models with the marks of the shown kills between the
// arrived models and the one still flying.
void DrawKillModels(const StageResultWork* w) {
  ResultBegin3D();
  DrawInterstitialModelsFrom(0);
  ResultBegin2D(0);
  if (w->state == kResultMainTally) {
    const KillMarkRow* rows = GetKillMarkRows();
    for (int i = 0; i < kKillMarkRows; ++i) {
      float at[2];
      if (rows[i].active && KillPartOnScreen(rows[i].kill_number, rows[i].player, rows[i].entry_index, at))
        DrawMarkRow(rows[i], kCellMarkVital, at[0], at[1]);
    }
  }
  ResultBegin3D();
  DrawInterstitialModelsFrom(1);
  ResultBegin2D(0);
}

// The player of the main-target kill being shown, or -1 past the kill
// order's end or for a player the order names wrongly.
int CurrentKillPlayer(const StageResultWork* w) {
  KillOrderList* order = GetKillOrderList(0);
  if (order == nullptr || w->kill_index >= order->count || w->kill_index >= kKillOrderSize) return -1;
  int p = order->player[w->kill_index];
  return p == 0 || p == 1 ? p : -1;
}

// The three value pops over the current kill's hit part, additively.
void DrawValuePops(const StageResultWork* w) {
  const int p = CurrentKillPlayer(w);
  if (p < 0) return;
  float at[2];
  if (!KillPartOnScreen(w->kill_index, p, w->player[p].main_index, at)) return;
  BlendAdditive();
  for (int i = 0; i < 3; ++i)
    DrawResultSprite(kAtlasResult, kCellShineSpark, at[0], at[1], StageResultValueAnimator(w->value_slot[i]));
  BlendNormal();
}

// The shown values of one kill as rows at the bottom of the four row
// places of the player's side, under the species' name plate.
void DrawKillValues(const KillValues& v, uint32_t species, int side, float alpha) {
  const int32_t values[4] = {v.weight, v.distance, v.vital, v.rare};
  const uint32_t labels[4] = {kCellLabelWeight, kCellLabelDistance, kCellLabelVital, kCellLabelRare};
  const float x = side == 0 ? 34.0f : 346.0f;
  int shown = 0;
  for (int32_t value : values) shown += value > 0;
  if (shown == 0) return;
  static const float kRowY[4] = {224, 252, 280, 308};
  static const float kPlateY[4] = {268, 240, 216, 192};  // by the number of rows
  if (species <= kSpeciesKingTRex)
    DrawResultCell(kAtlasDigits, kCellSpeciesName0 + species, side == 0 ? 27.0f : 338.0f, kPlateY[shown - 1],
                   ResultAlpha(alpha));
  int row = 4 - shown;
  for (int i = 0; i < 4; ++i) {
    if (values[i] <= 0) continue;
    float y = kRowY[row++];
    DrawResultCell(kAtlasDigits, labels[i], x, y, ResultAlpha(alpha));
    DrawNumberRight(x + 235, y - 6, values[i], 0, ResultAlpha(alpha));
  }
}

// Where entry i of a player's other-kill list sits.
void OtherIconAt(const StageResultWork* w, int p, uint32_t i, float* x, float* y) {
  *x = w->players_counted >= 2 ? (p == 0 ? 16.0f : 332.0f) + (i % 5) * 56.0f : 136.0f + (i % 5) * 66.0f;
  *y = 104.0f + (i / 5) * 60.0f;
}

// The other-kill list up to the current entry, the current one popping in
// with the list pop's offset, size and colour, and the entries' marks.
void DrawOtherKills(const StageResultWork* w, int p) {
  constexpr float kIconScale = 0.6f;
  const PlayerPlayLog& log = gGameWork.player[p].play_log;
  uint32_t n = log.other_count < kKillLogSize ? log.other_count : static_cast<uint32_t>(kKillLogSize);
  if (n == 0 || !(log.other_log[0].weight > 0.0f)) return;
  const uint32_t current = w->player[p].other_index;
  const uint32_t last = current < n ? current : n - 1;
  const SpriteAnimator* pop = StageResultValueAnimator(w->list_pop_slot);
  for (uint32_t i = 0; i <= last; ++i) {
    const KillLogEntry& e = log.other_log[i];
    float x, y;
    OtherIconAt(w, p, i, &x, &y);
    uint32_t icon = (e.species <= kSpeciesKingTRex ? e.species : 0) + (e.rare ? kResultIconSpecies : 0);
    DrawResultIcon(icon, x, y, kIconScale, i == current ? pop : nullptr);
  }
  const KillMarkRow* rows = GetKillMarkRows();
  for (int r = 0; r < kKillMarkRows; ++r) {
    const KillMarkRow& m = rows[r];
    if (!m.active || m.player != p || m.entry_index > last) continue;
    float x, y;
    OtherIconAt(w, p, m.entry_index, &x, &y);
    if (m.flags & 1) DrawMarkRow(m, kCellMarkVital, x + 20, y + 20);
    if (m.flags & 2) DrawMarkRow(m, kCellMarkRare, x + 40, y + 60);
  }
}

// The current other kill's rows while its step runs; the list's last entry
// fades over its last 20 frames.
void DrawOtherKillValues(const StageResultWork* w, int p) {
  const StageResultPlayer& pl = w->player[p];
  const PlayerPlayLog& log = gGameWork.player[p].play_log;
  uint32_t n = log.other_count < kKillLogSize ? log.other_count : static_cast<uint32_t>(kKillLogSize);
  // Until its first frame has run the entry's values are not made.
  if (pl.other_index >= n || pl.other_countdown >= pl.other_length) return;
  float alpha = 1.0f;
  if (pl.other_index == n - 1 && pl.other_countdown < 21) alpha = pl.other_countdown / 20.0f;
  DrawKillValues(pl.current, pl.current_species, p, alpha);
}

// The player's summary on the touch-panel monitor: frame, chart from the
// grades on, chart frame, grade, and the total panel below.
void DrawStageSummaryPanel(const StageResultWork* w, int p) {
  const ResultSummaryPlace at = StageResultSummaryPlace(w->players_counted, p);
  const float x = at.x, y = at.y;
  DrawResultCell(kAtlasPanels, kCellSummaryFrame, x - 11, y - 13, 0xFFFFFFFFu);
  if (w->state >= kResultGrades) {
    StageRatings r = StageRatingsCompute(p);
    DrawRatingChart(r.value, x + 130, y + 135, 1.0f, 1);
  }
  DrawRatingChartFrame(x, y, p);
  ResultItemsDrawGrade(p);
  const StageResultPlayer& pl = w->player[p];
  DrawResultCell(kAtlasPanels, kCellTotalPanel, at.total_x, at.total_y, 0xFFFFFFFFu);
  const bool counting = w->state == kResultTotals && w->state_countdown >= 1 && w->state_countdown <= 25;
  DrawNumberRight(at.total_x + 239, at.total_y + 37, pl.running_total + (counting ? pl.shown_score : 0), 1,
                  0xFFFFFFFFu);
}

void DrawScorePanel(const StageResultWork* w, int p, float x, float y) {
  const StageResultPlayer& pl = w->player[p];
  ResultScorePanel v = {};
  v.totals = w->state >= kResultTotals;
  v.slide = w->state == kResultTotals ? ResultTotalsSlide(w->state_countdown) : 1.0f;
  v.sum = w->state <= kResultOtherTally ? pl.shown_sum : pl.stage_sum;
  v.sum_colour = 0xFFFFFFFFu;
  if (pl.winner) {
    if (const SpriteAnimator* a = ResultItemsWinnerAnimator()) v.sum_colour = SpriteAnimColour(a);
  }
  v.total = pl.running_total + (w->state == kResultTotals && w->state_countdown != 0 ? pl.shown_score : 0);
  v.left = pl.stage_sum - pl.shown_score;
  DrawResultScorePanel(x, y, v);
}

}  // namespace

void StageResultDraw(TaskObject* task) {
  const StageResultWork* w = GetStageResultWork(task);
  ResultBegin2D(0);
  MenuBackgroundDraw();
  DrawKillModels(w);
  DrawResultCell(kAtlasPanels, kCellTopBand, 0, 0, 0xFFFFFFFFu);
  DrawStageTitle(w);
  ResultItemsDrawShine();
  if (w->state >= kResultOtherTally) {
    for (int p = 0; p < 2; ++p)
      if (w->player[p].took_part) DrawOtherKills(w, p);
  }
  for (int p = 0; p < 2; ++p) {
    if (!w->player[p].took_part) continue;
    DrawScorePanel(w, p, PanelX(w, p, 20, 332, 288), 335);
  }
  if (w->state == kResultMainTally) {
    // Only the kill being tallied: the other side's last kill has had its
    // step. Its values are made once its tally counts it (a kill whose
    // entry is missing is never counted and shows nothing).
    const int p = CurrentKillPlayer(w);
    if (p >= 0 && w->player[p].took_part && w->player[p].main_tallied > w->player[p].main_index) {
      int32_t c = w->step_countdown;
      float a = c < 16 ? c / 15.0f : (w->step_length - c) < 15 ? (w->step_length - c) / 15.0f : 1.0f;
      DrawKillValues(w->player[p].current, w->player[p].current_species, p, a);
    }
    DrawValuePops(w);
  } else if (w->state == kResultOtherTally) {
    for (int p = 0; p < 2; ++p)
      if (w->player[p].took_part) DrawOtherKillValues(w, p);
  }
  DrawEffectSprites();
  if (w->state > kResultTotals) ResultItemsDraw(1);
  ResultItemsDraw(0);
  if (w->state == kResultVersus && w->tie) {
    float c = static_cast<float>(w->state_countdown);
    float a = c < 20 ? c / 20.0f : c > 100 ? 1.0f - (c - 100) / 20.0f : 1.0f;
    DrawResultCell(kAtlasTie, kCellTie, 166, 186, ResultAlpha(a));
  }
  ResultItemsDrawWinner();
  ResultItemsDrawComplete();
  if (gGameWork.FrameCounter % 100 > 50) DrawResultCell(kAtlasTie, kCellPromptSkip, 20, 419, 0xFFFFFFFFu);

  ResultBegin2D(1);
  MenuBackgroundDraw();
  DrawResultCell(kAtlasPanels, kCellTopBand, 0, 0, 0xFFFFFFFFu);
  for (int p = 0; p < 2; ++p) {
    if (!w->player[p].took_part) continue;
    DrawStageSummaryPanel(w, p);
  }
  if (gGameWork.FrameCounter % 100 > 50) DrawResultCell(kAtlasTie, kCellPromptTouch, 156, 81, 0xFFFFFFFFu);
  DrawStageTitle(w);
  ResultItemsDrawShine();
  if (w->players_counted < 2) {
    ResultBegin3D();
    DrawWeaponModels(1);
    ResultBegin2D(1);
  }
  ShowIdlePlayerPromptsB();
}

void StageResultPhase(SequenceSlot* s) {
  ClearTaskGroup(kGroupSceneTasks);
  LoadScene("result");
  CreateResultSpriteItems();
  PhaseWork(s)->screen = CreateStageResultScreen();
  SoundLoadSheet(kEndSheet, "sound/end.csf");
  LoadTextureList("lua/texture/texture_list_result.lua");
  if (CheckFinalStageEnd()) {
    SoundPlayOnVoice(kVoiceMusic, kCueFinalJingle, 1.0f);
    SoundPlayOnVoice(kVoiceAnnouncer, kCueFinalVoice, 1.0f);
  } else {
    SoundPlayOnVoice(kVoiceMusic, kCueJingle, 1.0f);
    SoundPlayOnVoice(kVoiceAnnouncer, kCueVoice, 1.0f);
  }
  SetBothBgColours(0xE0E0E0FFu);
  for (int m = 0; m < 2; ++m) FadeSetColor(0xFFFFFFFFu, m);
  SetSequenceStep(StartWait);
}
