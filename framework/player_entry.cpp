/*
 * Takes each player from a paid start into play and, after game over, back to idle.
 * PlayerEntryStart hands the sequence to PlayerEntryUpdate, which runs both players through the
 * handler of the current phase. Attract phases merely mark a player as joined, and
 * StartJoinedPlayers later puts such players into play; weapon select does so at once, and later
 * phases go through a join-in weapon choice. The rest resets the session state and answers button
 * queries. All of it works on the player records and progress in gGameWork.
 */
#include "framework/player_entry.h"

#include <cstring>

#include "cabinet/bookkeeping.h"
#include "cabinet/credit.h"
#include "cabinet/gun_input.h"
#include "cabinet/io_thread.h"
#include "cabinet/ranking.h"
#include "cabinet/settings.h"
#include "cabinet/touch_panel.h"
#include "effect/continue_overlay.h"
#include "effect/cut_in.h"
#include "effect/damage_overlay.h"
#include "effect/entry_links.h"
#include "effect/hud.h"
#include "effect/name_entry_overlay.h"
#include "framework/bitset.h"
#include "framework/game_param.h"
#include "framework/game_work.h"
#include "framework/player_walker.h"
#include "framework/sequence.h"
#include "framework/stage_progress.h"
#include "framework/stage_table.h"
#include "framework/task.h"
#include "framework/weapon.h"
#include "screen/phases.h"
#include "sound/sound_voices.h"

namespace {

enum { kStageCleared = 5, kJoinHudFadeFrames = 25 };

using EntryHandler = void (*)(PlayerRecord* record);

// Relies on PlayerEntryUpdate having written player_number; nonzero values all mean the second
// player.
int PlayerOf(const PlayerRecord* record) { return record->player_number ? 1 : 0; }

GamePlayStateHead& Head() { return gGameWork.play.head; }

// The start button newly pressed or latched since the last frame, and the
// credit of the kind paid. The lamp blinks while the kind can be paid.
bool StartRequest(int player, int kind) {
  // Comes before the button test, so the lamp is served on each call that offers a start, pressed
  // or not.
  BlinkStartLamp(kind, player);
  const bool pressed = (GetGunInput(player)->pressed & kGunStart) != 0 || StartButtonLatched(player) != 0;
  if (!pressed) return false;
  // The credit is tried after the button has been seen, and an unpaid press returns false, leaving
  // the player's state as it was.
  return (kind == kCreditContinue ? UseCreditContinue() : UseCreditStart()) != 0;
}

// Shared by weapon select, a finished join-in and StartPlayer. It sets the playing flag and the
// entry state together; PlayerGameOverStart and ResetPlayerEntry take both away again.
void IntoPlay(int player) {
  SetPlayerFlags(player, kPlayerPlaying);
  ResetPlayerChances(player);
  ResetPlayerLives(player);
  SetPlayerEntryState(player, kEntryPlaying);
  ClearPlayerItemsOf(player);
}

// Attract phases: a paid start marks the player as joined and the phase's
// hook cuts the attract short towards weapon select.
void AttractStart(PlayerRecord* record, void (*hook)()) {
  // Tested before StartRequest, which takes a credit: a player who has already joined must not pay
  // again by pressing start.
  if (record->entry_state != kEntryIdle) return;
  const int p = PlayerOf(record);
  if (!StartRequest(p, kCreditStart)) return;
  PlayTimerStart(record);
  SetPlayerEntryState(p, kEntryJoined);
  if (hook != nullptr) hook();
}
// A phase row holds a function of the record alone, so these wrappers supply the hook of each
// attract phase.
void LogoStart(PlayerRecord* r) { AttractStart(r, LogoPlayerStart); }
void OpeningDemoStart(PlayerRecord* r) { AttractStart(r, OpeningDemoPlayerStart); }
void TitleStart(PlayerRecord* r) { AttractStart(r, TitlePlayerStart); }
void PlayDemoStart(PlayerRecord* r) { AttractStart(r, PlayDemoPlayerStart); }
// Self-play is named but never entered: its start has no screen to cut.
void SelfPlayStart(PlayerRecord* r) { AttractStart(r, nullptr); }
void StillImageStart(PlayerRecord* r) { AttractStart(r, StillImagePlayerStart); }
void RankingStart(PlayerRecord* r) { AttractStart(r, RankingPlayerStart); }

// Needs no idle test, because kTableW calls it for entry state 0 alone.
void WeaponSelectStart(PlayerRecord* record) {
  const int p = PlayerOf(record);
  if (!StartRequest(p, kCreditStart)) return;
  PlayTimerStart(record);
  IntoPlay(p);
}

void JoinInStart(PlayerRecord* record) {
  // Refused before StartRequest, so no credit is taken for a join that cannot follow.
  if (Head().game_finished || gGameWork.play.join_lock) return;
  const int p = PlayerOf(record);
  if (!StartRequest(p, kCreditStart)) return;
  PlayTimerStart(record);
  // From here JoinInFinish polls the choice until a weapon is picked.
  SetPlayerEntryState(p, kEntryJoining);
  StartJoinInChoice(p);
}

bool InStagePhase(int32_t phase) {
  return phase == kPhaseStageStart || phase == kPhaseGamePlay || phase == kPhaseBonusStageStart ||
         phase == kPhaseBonusStage;
}

void JoinInFinish(PlayerRecord* record) {
  const int p = PlayerOf(record);
  const int32_t weapon = JoinInChoiceResult(p);
  // A negative result means no weapon yet: the entry state stays, and the choice is asked again on
  // the next update.
  if (weapon < 0) return;
  IntoPlay(p);
  SetPlayerStatus(p, static_cast<uint8_t>(weapon));
  const int32_t phase = gGameWork.current_phase;
  // A join on a screen between stages is complete here; weapons, HUD and stage log are set up for
  // a running stage only.
  if (!InStagePhase(phase)) return;
  const int32_t bonus_weapon = BonusWeaponForStage();
  // The bonus weapon is added after the chosen one and before RestorePlayerWeapons. During
  // ordinary game play it is left out whatever BonusWeaponForStage returned.
  if ((phase == kPhaseBonusStageStart || phase == kPhaseBonusStage) && bonus_weapon >= 0)
    PushPlayerStatus(record, static_cast<uint8_t>(bonus_weapon));
  RestorePlayerWeapons(p);
  HudResetPlayer(p);
  // The stage-log reset zeroes the play log (and keeps the stage weight it
  // finds), then the statistics start from nothing.
  ResetPlayerStageLog(p);
  HudClearKillIcons(p);
  ClearPlayerStageStats(p);
  // The two start phases and the bonus stage stop here; the time limit and the revival below
  // belong to game play.
  if (phase != kPhaseGamePlay) return;
  // The stage starts again for both: the full time limit, and play resumes
  // when it had ended for want of players.
  StartTimeLimit();
  VoiceStateReset(static_cast<uint8_t>(p));
  if (!BitSetTest(DebugSwitches, kDebugNoTimeLimit)) SetGamePlayFlag(1);
  uint8_t& result = Head().end_result;
  // A stage still running (0) needs no revival, and a cleared one (5) must stay ended. Another
  // result, say 2, is undone: the end-of-play displays are cleared, the result returns to 0 and
  // game play's sub-state is reset. result is a reference, so the assignment changes the shared
  // record.
  if (result != 0 && result != kStageCleared) {
    WalkerStop();
    ActivateSlot(0);
    ClearDamageOverlays();
    CutInStop();
    HudFadeIn(kJoinHudFadeFrames);
    result = 0;
    GamePlayResetSubstate();
  }
}

void GameOverEnd(PlayerRecord* record) {
  const int p = PlayerOf(record);
  // The record stays in game over until the timer runs out; back at idle, the player can pay for a
  // new start.
  if (GameOverTimerExpired(p) == 1) ResetPlayerEntry(p);
}

// Handlers by entry state 0 to 6; null: nothing.
const EntryHandler kTableA[kEntryTableStates] = {JoinInStart, nullptr, JoinInFinish, nullptr,
                                                nullptr,     nullptr, GameOverEnd};
// Has the same handlers as kTableA but serves the four phases InStagePhase accepts, while kTableA
// serves the screens between stages.
const EntryHandler kTableB[kEntryTableStates] = {JoinInStart, nullptr, JoinInFinish, nullptr,
                                                nullptr,     nullptr, GameOverEnd};
// State 2 is empty because a start during weapon select goes straight into play, with no join-in
// choice to finish.
const EntryHandler kTableW[kEntryTableStates] = {WeaponSelectStart, nullptr, nullptr,    nullptr,
                                                nullptr,           nullptr, GameOverEnd};

void RunTable(const EntryHandler* table, PlayerRecord* record) {
  // Keeps a state beyond the table from indexing past its end; such a state simply has no handler.
  if (record->entry_state >= kEntryTableStates) return;
  EntryHandler h = table[record->entry_state];
  if (h != nullptr) h(record);
}
void TableA(PlayerRecord* r) { RunTable(kTableA, r); }
void TableB(PlayerRecord* r) { RunTable(kTableB, r); }
void TableW(PlayerRecord* r) { RunTable(kTableW, r); }

struct EntryPhaseRow {
  int32_t phase;
  EntryHandler handler;
};
// PlayerEntryUpdate does not stop at the first match, so a phase listed twice would run its
// handler twice. A phase without a row takes no starts.
const EntryPhaseRow kEntryPhases[] = {
    {kPhaseLogo, LogoStart},           {kPhaseOpeningDemo, OpeningDemoStart}, {kPhaseTitle, TitleStart},
    {kPhaseDemoCapture, PlayDemoStart}, {kPhasePlayDemo, PlayDemoStart},       {kPhaseSelfPlay, SelfPlayStart},
    {kPhaseStillImage, StillImageStart}, {kPhaseRanking, RankingStart},        {kPhaseWeaponSelect, TableW},
    {kPhaseStageSelect, TableA},       {kPhaseTips, TableA},                  {kPhaseStageResult, TableA},
    {kPhaseBonusTitle, TableA},        {kPhaseBonusResult, TableA},           {kPhaseStageStart, TableB},
    {kPhaseGamePlay, TableB},          {kPhaseBonusStageStart, TableB},       {kPhaseBonusStage, TableB},
};
static_assert(sizeof kEntryPhases / sizeof kEntryPhases[0] == 18, "one row per phase with entry handling");

// Joined, joining and countdown players are not out, so they keep game play from being ended.
bool OutOfGame(const PlayerRecord& r) { return r.entry_state == kEntryIdle || r.entry_state == kEntryGameOver; }

bool StartOrTrigger(int player) { return (GetGunInput(player)->pressed & (kGunStart | kGunTrigger)) != 0; }

// Three times the stage of the order with the highest appearance point
// (the first on equal points), each stage once; ids missing from the stage
// table are left out and an offer that finds none is -1.
void FirstOffers(int32_t out[3]) {
  // Marks positions in kStageOrder, not stage ids.
  bool taken[kStageOrderCount] = {};
  for (int k = 0; k < 3; ++k) {
    int best = -1;
    int32_t best_point = 0;
    for (int i = 0; i < kStageOrderCount; ++i) {
      const int32_t id = kStageOrder[i];
      // The final stage is never among the first offers, and negative entries of the order are
      // skipped.
      if (id < 0 || id == kFinalStageId || taken[i]) continue;
      const StageRecord* s = StageFindById(id);
      if (s == nullptr) continue;
      // The strict comparison keeps the earlier stage on a tie: points 10, 30, 30 give the second,
      // third and first stage. Testing best < 0 first lets a stage with zero or negative points be
      // chosen as well.
      if (best < 0 || s->params.stage_appearance_point > best_point) {
        best = i;
        best_point = s->params.stage_appearance_point;
      }
    }
    out[k] = best >= 0 ? kStageOrder[best] : -1;
    if (best >= 0) taken[best] = true;
  }
}

}  // namespace

void PlayerEntryStart(SequenceSlot*) {
  memset(&gGameWork.player[0], 0, sizeof gGameWork.player[0]);
  ClearTaskGroup(kGroupOverlays);
  EntryOverlaysStart();
  SetSequenceStep(PlayerEntryUpdate);
}

void PlayerEntryUpdate(SequenceSlot*) {
  EntryOverlaysFrame();
  for (uint32_t p = 0; p < 2; ++p) {
    PlayerRecord* record = &gGameWork.player[p];
    // Handlers receive just the record and find the player through PlayerOf, so the number must be
    // in place before a row runs.
    record->player_number = p;
    for (const EntryPhaseRow& row : kEntryPhases)
      if (row.phase == gGameWork.current_phase) row.handler(record);
    PlayTimerStop(record);
  }
  // Checked after both players' handlers, so someone who starts a join in this same pass already
  // counts as in the game.
  if (gGameWork.current_phase == kPhaseGamePlay && OutOfGame(gGameWork.player[0]) &&
      OutOfGame(gGameWork.player[1]) && !GamePlaySubstate5Flag()) {
    HideGameOverTimer();
    ActivateSlot(0);
    GamePlayEnterSubstate5();
  }
}

void SetPlayerFlags(int player, uint8_t bits) {
  PlayerRecord* r = GetPlayerRecord(player);
  if (r) r->flags |= bits;
}

void ClearPlayerFlags(int player, uint8_t bits) {
  PlayerRecord* r = GetPlayerRecord(player);
  if (r) r->flags &= static_cast<uint8_t>(~bits);
}

// Changes the state alone; the playing flag is separate and has to be kept in step by the caller.
void SetPlayerEntryState(int player, uint32_t state) {
  PlayerRecord* r = GetPlayerRecord(player);
  if (r) r->entry_state = state;
}

// A player in countdown still counts, while joined and joining players do not yet.
int PlayersInGame() {
  int n = 0;
  for (const PlayerRecord& r : gGameWork.player) n += r.entry_state == kEntryPlaying || r.entry_state == kEntryCountdown;
  return n;
}

// Asks for the continue credit and, unlike StartRequest, ignores a latched button. It leaves the
// entry state alone, so on 1 the caller has to move the player on.
int TryCreditStart(PlayerRecord* record) {
  const int p = PlayerOf(record);
  BlinkStartLamp(kCreditContinue, p);
  // The press is tested first, so the short-circuit keeps a credit from being used without one.
  if ((GetGunInput(p)->pressed & kGunStart) == 0 || UseCreditContinue() == 0) return 0;
  PlayTimeStats(record);
  PlayTimerStart(record);
  return 1;
}

void StartPlayer(int player) {
  if (GetPlayerRecord(player) == nullptr) return;
  IntoPlay(player);
}

// Chances and start lives are kept for now; ResetPlayerEntry clears them once GameOverEnd sees the
// timer expire.
void PlayerGameOverStart(PlayerRecord* record) {
  const int p = PlayerOf(record);
  record->entry_state = kEntryGameOver;
  ClearPlayerFlags(p, kPlayerPlaying);
  StartGameOverTimer(p);
}

void ResetPlayerEntry(int player) {
  PlayerRecord* r = GetPlayerRecord(player);
  // An idle player is left alone, so a repeated call does not end the play-time statistics twice.
  if (r == nullptr || r->entry_state == kEntryIdle) return;
  ClearPlayerFlags(player, kPlayerPlaying);
  PlayTimeStatsEnd(r);
  r->entry_state = kEntryIdle;
  r->chances = 0;
  r->start_lives = 0;
  ClearPlayerStatus(player);
}

void StartJoinedPlayers() {
  for (int p = 0; p < 2; ++p) {
    const PlayerRecord& r = gGameWork.player[p];
    // Players already in play are passed over, because StartPlayer would reset their chances and
    // lives and empty their items.
    if (r.entry_state == kEntryPlaying) continue;
    ClearPlayerFlags(p, kPlayerPlaying);
    // This is where a start paid during the attract phases takes effect; the flag cleared just
    // above is set again by IntoPlay.
    if (r.entry_state == kEntryJoined) StartPlayer(p);
  }
}

void ClearPlayerItemsOf(int player) {
  PlayerRecord* r = GetPlayerRecord(player);
  if (r) memset(r->items, 0, sizeof r->items);
}

void ClearPlayerItems() {
  ClearPlayerItemsOf(0);
  ClearPlayerItemsOf(1);
}

// Empties the play area and the stage progress for a new session. It does not set entry_state
// itself, so a player who joined during the attract phases is still joined afterwards.
void GameSessionReset() {
  memset(&gGameWork.play, 0, sizeof gGameWork.play);
  StageProgress& progress = gGameWork.stage_progress;
  const CommonStageParam* common = GetCommonStageParam();
  // Without common stage parameters the level starts at 0.
  progress.appearance_level = common != nullptr ? common->default_score_point : 0;
  for (int p = 0; p < 2; ++p) {
    ClearPlayerStatus(p);
    ClearPlayerExtra(p);
    gGameWork.player[p].game_over = 0;
  }
  progress.stages_played = 0;
  progress.current_stage = 0;
  // Stage ids are not negative, so -1 can stand for no stage played yet.
  progress.last_stage = -1;
  ClearPlayerItems();
  FirstOffers(progress.recent_offers);
  progress.bonus_stage_count = 0;
  memset(progress.bonus_played, 0, sizeof progress.bonus_played);
  progress.selectable[0] = 0;
  progress.cleared[0] = 0;
  progress.offered[0] = 0;
  // Runs after the progress fields are reset and the first offers filled in, so that it starts
  // from the new session's values.
  OfferNextStages();
  ClearPlayerStageStats(0);
  ClearPlayerStageStats(1);
}

void GoWeaponSelect() {
  // The reset comes before the phase change, and the old phase is saved before it is overwritten.
  GameSessionReset();
  SetSequenceStep(WeaponSelectPhase);
  gGameWork.previous_phase = gGameWork.current_phase;
  gGameWork.current_phase = kPhaseWeaponSelect;
}

int SubmitPlayerRanking(int player) {
  const PlayerStageStats* s = GetPlayerStageStats(player);
  if (s == nullptr) return 0;
  // Submits the sum of both scores: 300 in the stage and 1200 in total give 1500.
  const int took = RankingSubmitResult(player, s->stage_score + s->total_score);
  // A result the ranking takes also marks the player as a candidate for name entry.
  if (took) Head().name_entry_candidate[player ? 1 : 0] = 1;
  return took;
}

bool IsTouchPressed() {
  // With the touch panel setting at 0 the panel is ignored; otherwise bit 0 of the newly pressed
  // input counts.
  return GetGameSettings()[kSettingTouchPanel] != 0 && (GetTouchInput()->pressed & 1) != 0;
}

bool AnyTriggerPressed(bool allow_touch) {
  // A touch belongs to no player, so it is accepted even when nobody is playing.
  if (allow_touch && IsTouchPressed()) return true;
  for (int p = 0; p < 2; ++p)
    if (gGameWork.player[p].entry_state == kEntryPlaying && StartOrTrigger(p)) return true;
  return false;
}

// Despite the name, a trigger or a touch is accepted as well as start.
bool AnyStartPressed() { return AnyTriggerPressed(true); }

// Goes by stage_counted rather than the entry state, so a counted player who has since dropped out
// of play can still answer.
bool AnyJoinedTriggerPressed() {
  if (IsTouchPressed()) return true;
  for (int p = 0; p < 2; ++p)
    if (Head().stage_counted[p] && StartOrTrigger(p)) return true;
  return false;
}
