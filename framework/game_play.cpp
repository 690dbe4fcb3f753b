/*
 * Runs a stage frame by frame: a fixed list of steps updates play, StageEndJudge then decides
 * whether the stage has ended, and a table of handlers carries an ended stage to its exit. Control
 * enters at GamePlayStep, which runs GameFrameUpdate, logs kills and stores the judge's result in
 * the game-play head. While that result is kEndPlayOn, players who drop out are passed to the
 * continue flow; otherwise the handler for the current sub-state runs, one per frame. The
 * sub-state lives in g_flow and changes through SetSubstate, which also informs the overlays. The
 * last handler installs StageExit, which releases the stage and picks the next phase.
 */
#include "framework/game_play.h"

#include <cstdio>

#include "effect/continue_overlay.h"
#include "effect/cut_in.h"
#include "effect/entry_links.h"
#include "effect/hud.h"
#include "effect/name_entry_overlay.h"
#include "framework/bitset.h"
#include "framework/death_camera.h"
#include "framework/enemy_param.h"
#include "framework/fade.h"
#include "framework/frame_tick.h"
#include "framework/game_start.h"
#include "framework/game_work.h"
#include "framework/lua_runner.h"
#include "framework/player_record.h"
#include "framework/player_walker.h"
#include "framework/rocket.h"
#include "framework/sequence.h"
#include "framework/shot.h"
#include "framework/stage_end.h"
#include "framework/stage_progress.h"
#include "framework/stage_table.h"
#include "framework/task.h"
#include "framework/weapon.h"
#include "render/camera_object.h"
#include "render/dds_texture.h"
#include "render/placement.h"
#include "render/scene_list.h"
#include "render/scene_render.h"
#include "screen/phases.h"
#include "sound/game_sound.h"
#include "sound/sound_area.h"
#include "sound/sound_manager.h"

// In its own file: the overlays' link header and the weapons' name the
// weapon flags alike.
void SetOverlayPlaySubstate(uint32_t substate);

namespace {
enum { kWhite = 0xffffffffu };

// The three bytes beside the game-play block, and the stage's log state.
struct PlayFlow {
  uint8_t substate;
  uint8_t substate5_flag;
  uint8_t banner_started;
  uint8_t phase_logged;
  uint32_t waited;  // frames the current sub-state has waited
  // How many entries of each kill list have been printed, so that LogNewKills resumes where it
  // stopped.
  uint32_t logged_kills[2];
};
PlayFlow g_flow;
void (*g_trace)(const char*);

GamePlayStateHead& Head() { return gGameWork.play.head; }
TaskObject* CutIn() { return gGameWork.play.objects.cut_in; }

// Every sub-state change has to pass through here: it restarts the wait counter and keeps the
// overlays' copy equal. Setting the same sub-state again prints nothing but still restarts the
// counter.
void SetSubstate(uint8_t s) {
  if (s != g_flow.substate)
    printf("GamePlayStep: end sub-state %d at frame %u (%llu)\n", s, Head().frames,
           static_cast<unsigned long long>(FrameTick()));
  g_flow.substate = s;
  g_flow.waited = 0;
  // The overlays read the sub-state through their own link.
  SetOverlayPlaySubstate(s);
}

bool ScreensFading() { return FadeIsBusy(0) || FadeIsBusy(1); }

// true once the sub-state has waited longer than the limit for `what` (one
// line when it gives up).
bool WaitExpired(uint32_t limit, const char* what) {
  // Counts calls, and callers ask only on frames where their condition is unmet. With a limit of
  // 240, calls 1 to 240 return false and call 241 gives up.
  g_flow.waited += 1;
  if (g_flow.waited <= limit) return false;
  printf("GamePlayStep: sub-state %d gave up waiting for %s after %u frames\n", g_flow.substate, what, limit);
  return true;
}

void WhiteFadeOut() {
  for (int screen = 0; screen < 2; ++screen) {
    FadeSetColor(kWhite, screen);
    FadeOut(kEndFadeFrames, screen);
  }
}

// Setting game_over to 1 is the request that GamePlayStep and EndPresentation look for when they
// call EnterContinueOrGameOver.
void ClearPlaying(int player) {
  ClearPlayerFlags(player, kPlayerPlaying);
  gGameWork.player[player].game_over = 1;
}

// --- the frame's steps, in their fixed order --------------------------------

void StepTime() {
  // Counted before the other steps run, so they see the new frame number, which is 1 on the first
  // frame after a zero count.
  Head().frames += 1;
  TimeLimitCountdown();
}
void StepShots() {
  PlayerShotProcess(0);
  PlayerShotProcess(1);
}
void StepCameras() { UpdateTaskGroup(kGroupCameras); }
void StepStageParts() { UpdateTaskGroup(kGroupStageParts); }

void StepBanner() {
  GamePlayStateHead& h = Head();
  // Nothing starts until both screens have finished fading, and after banner_done the step has no
  // more work in this stage.
  if (h.banner_done || ScreensFading()) return;
  // A cut-in that is already showing delays the banner; the test is repeated on each frame until
  // it has ended.
  if (!g_flow.banner_started && !CutInIsActive(CutIn())) {
    if (gGameWork.current_phase != kPhasePlayDemo) {
      const StageParams* p = CurrentStageParams();
      if (p != nullptr && p->stage_kind == 0) {
        // Twelve stages already played means that this one is the thirteenth, which has its own
        // banner key.
        const int32_t key = gGameWork.stage_progress.stages_played == 12 ? kBannerKeyThirteenth : 0;
        CutInStartWithStage(CutIn(), key, kCutInPlain, kBannerFrames, GetStageNumber());
      } else {
        CutInStartBonus(CutIn(), kBannerKeyBonus, kCutInPlain, kBannerFrames);
      }
      SetPlayersActive();
    }
    // The walker is held in the demo phase too, although no banner starts there. The test below
    // then passes in the same frame and releases it at once.
    WalkerHold(1);
    g_flow.banner_started = 1;
  }
  // Reached on the frame the banner ends. Only now may the walker move and the time limit run, so
  // the banner costs the players no time.
  if (!CutInIsActive(CutIn())) {
    h.banner_done = 1;
    h.banner_end_frame = h.frames;
    WalkerHold(0);
    if (!BitSetTest(DebugSwitches, kDebugNoTimeLimit)) h.time_running = 1;
  }
}

void StepPlayer() { UpdateTaskGroup(kGroupPlayer); }
void StepProjectiles() { UpdateTaskGroup(kGroupProjectiles); }
void StepEnemies() { UpdateTaskGroup(kGroupEnemies); }
void StepProps() { UpdateTaskGroup(kGroupProps); }
void StepEffects() { UpdateTaskGroup(kGroupEffects); }
void StepSceneTasks() { UpdateTaskGroup(kGroupSceneTasks); }

// The name is what g_trace receives just before the step runs, which makes the step order
// observable from outside.
struct FrameStep {
  const char* name;
  void (*run)();
};
// Skipped while every player is down (result 1).
const FrameStep kPlaySteps[] = {
    {"time", StepTime},
    {"shots", StepShots},
    {"prop hits", PropHitReactions},
    {"rocket hits", RocketHitsUpdate},
    {"enemy hits", EnemyHitReactions},
    {"weapons", WeaponsFrameUpdate},
    {"cameras", StepCameras},
    {"stage parts", StepStageParts},
    {"banner", StepBanner},
    {"player", StepPlayer},
    {"projectiles", StepProjectiles},
    {"enemies", StepEnemies},
    {"enemy collisions", ResolveEnemyCollisions},
    {"props", StepProps},
    {"effects", StepEffects},
};
// Always.
const FrameStep kAlwaysSteps[] = {
    {"scene tasks", StepSceneTasks},
    {"sound", GameSoundUpdate},
};

void RunSteps(const FrameStep* steps, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (g_trace != nullptr) g_trace(steps[i].name);
    steps[i].run();
  }
}

// --- the end sub-states -----------------------------------------------------

void EndStart() {
  // First handler of an ended stage. A clear keeps the players' playing flags and leaves its
  // presentation to EndClearWait; every other result takes the players out and starts its
  // presentation here.
  const uint8_t result = Head().end_result;
  WalkerHold(1);
  ClearPlayerItems();
  if (result == kEndCleared) {
    if (CheckFinalStageEnd()) Head().game_finished = 1;
    StageEndStop();
    AddClearBonus();
  } else {
    StageEndStop();
    if (result == kEndBonusFailed) StageEndHookBonusFailed();
    if (result == kEndTimeOver) StageEndHookTimeOver();
    if (result == kEndOutOfRounds) StageEndHookOutOfRounds();
    // Marks everyone still playing as out, so that EndPresentation later finds game_over at 1 and
    // offers the continue.
    for (int p = 0; p < 2; ++p)
      if (gGameWork.player[p].flags & kPlayerPlaying) ClearPlaying(p);
    StageEndPresentation(result);
  }
  SetSubstate(kSubstateEndWaitChoice);
}

void EndWaitChoice() {
  if (Head().end_result == kEndCleared) {
    Head().end_wait = kClearWaitFrames;
    SetSubstate(kSubstateClearWait);
  } else {
    Head().end_wait = 0;
    SetSubstate(kSubstatePresentation);
  }
}

void EndClearWait() {
  // The counter is tested after the decrement, so a wait of 120 ends on the handler's 120th run,
  // not one frame later.
  if (Head().end_wait > 0) Head().end_wait -= 1;
  if (Head().end_wait != 0) return;
  SetSubstate(kSubstatePresentation);
  // The result is judged anew on every frame, so it is tested again here before the clear
  // presentation starts.
  if (Head().end_result == kEndCleared) StageEndPresentation(kEndCleared);
}

void EndWhiteFade() {
  WhiteFadeOut();
  SetSubstate(kSubstatePresentation);
}

void EndPresentation() {
  const uint8_t result = Head().end_result;
  const bool shown = CutInFrameReached(CutIn(), kEndCutInFrame) && !ScreensFading();
  // When every player is down only the jingle is waited for, not the cut-in or the fades.
  // WaitExpired is called only when not ready, so it limits the waiting and does not delay a
  // presentation that is done.
  const bool ready = JingleIsIdle() && (result == kEndAllDown || shown);
  if (!ready && !WaitExpired(kEndPresentationWaitLimit, "the jingle, the cut-in and the fades")) return;
  if (result == kEndCleared) {
    SetSubstate(kSubstateNameEntryWait);
  } else {
    // Back to the first handler, so that a later end of this stage begins with EndStart again. It
    // comes before the loop, as it would otherwise overwrite a sub-state entered from
    // EnterContinueOrGameOver.
    SetSubstate(kSubstateEndStart);
    DeactivateSlot(0);
    // Players with a continue already running are passed over, so theirs is not started a second
    // time.
    for (int p = 0; p < 2; ++p)
      if (gGameWork.player[p].game_over == 1 && ContinueIsRunning(p) <= 0) EnterContinueOrGameOver(p);
  }
  g_flow.substate5_flag = 0;
}

// Runs for one frame: the sound fades over the same number of frames as the screens, and EndLeave
// does the waiting.
void EndGameOverFade() {
  WhiteFadeOut();
  SoundMasterFadeTo(0.0f, kEndFadeFrames, true);
  Head().game_finished = 1;
  SetSubstate(kSubstateLeave);
}

void EndNameEntryWait() {
  // Only the end of the final stage waits here, until neither player's name entry is running;
  // after other stages the fade starts at once.
  if (CheckFinalStageEnd() && (NameEntryIsRunning(0) || NameEntryIsRunning(1))) return;
  WhiteFadeOut();
  SetSubstate(kSubstateLeave);
}

void EndLeave() {
  if (ScreensFading() && !WaitExpired(kEndFadeWaitLimit, "the fades")) return;
  // From here the sequence runs StageExit in place of GamePlayStep.
  SetSequenceStep(StageExit);
}

// Indexed by the sub-state number, so the order must match the GamePlaySubstate values.
void (*const kEndSubstates[kSubstateCount])() = {
    EndStart, EndWaitChoice, EndClearWait, EndWhiteFade, EndPresentation, EndGameOverFade, EndNameEntryWait, EndLeave,
};

// Two players: a player who is down, or out of rounds once the prompt has
// run, leaves the play.
void CheckPlayersOut() {
  // The count is taken once before the loop, so both players can be taken out in the same frame.
  if (CountPlayingPlayers() != 2) return;
  const PlayerWalker* w = GetPlayerWalker();
  for (int p = 0; p < 2; ++p) {
    if (!(gGameWork.player[p].flags & kPlayerPlaying)) continue;
    bool out;
    // Without a walker, or with rounds left, being alive decides. A player out of rounds stays in
    // until the prompt has finished, whatever IsPlayerAlive says.
    if (w == nullptr || w->weapons[p].out_of_rounds == 0) {
      out = !IsPlayerAlive(p);
    } else {
      HudShowOutOfRounds(p);
      out = HudOutOfRoundsPromptDone(p) != 0;
    }
    if (out) ClearPlaying(p);
  }
}

}  // namespace

// One line per kill of the stage, in order.
void LogNewKills() {
  for (int list = 0; list < 2; ++list) {
    const KillOrderList* k = GetKillOrderList(list);
    if (k == nullptr) continue;
    // The count may run past the array of kill entries, so it is cut to the array's size; kills
    // beyond that are not logged.
    const uint32_t stored = k->count < uint32_t{kKillOrderSize} ? k->count : uint32_t{kKillOrderSize};
    for (uint32_t i = g_flow.logged_kills[list]; i < stored; ++i)
      printf("Kill: frame %u %s player %d\n", Head().frames, list == 0 ? "main target" : "other", k->player[i] + 1);
    if (stored > g_flow.logged_kills[list]) g_flow.logged_kills[list] = stored;
  }
}

void SetGameFrameTrace(void (*trace)(const char*)) { g_trace = trace; }

// Leaves the sub-state and its flag alone; GamePlayResetSubstate and GamePlayNewGame handle those.
void GamePlayStageReset() {
  g_flow.banner_started = 0;
  g_flow.phase_logged = 0;
  g_flow.logged_kills[0] = g_flow.logged_kills[1] = 0;
}

void GameFrameUpdate() {
  // The result tested here is the one judged on the previous frame, since StageEndJudge runs after
  // this update.
  if (Head().end_result != kEndAllDown) RunSteps(kPlaySteps, sizeof kPlaySteps / sizeof kPlaySteps[0]);
  RunSteps(kAlwaysSteps, sizeof kAlwaysSteps / sizeof kAlwaysSteps[0]);
  if (ScriptErrorText() != nullptr) SetSequenceStep(ScriptErrorStep);
}

void GamePlayStep(SequenceSlot*) {
  if (!g_flow.phase_logged) {
    g_flow.phase_logged = 1;
    printf("Phase: %d GAME PLAY at frame %llu\n", gGameWork.current_phase, static_cast<unsigned long long>(FrameTick()));
  }
  GameFrameUpdate();
  LogNewKills();
  // Kept so that the result line is printed only on the frame where play turns into an end, not on
  // each frame after it.
  const uint8_t before = Head().end_result;
  Head().end_result = StageEndJudge();
  if (Head().end_result != kEndPlayOn) {
    if (before == kEndPlayOn) printf("StageEnd: result %d at frame %u\n", Head().end_result, Head().frames);
    // An out-of-range sub-state falls back to EndStart instead of indexing past the table.
    kEndSubstates[g_flow.substate < kSubstateCount ? g_flow.substate : 0]();
    fflush(stdout);
    return;
  }
  // Runs before the loop below, so a player taken out in this frame enters the continue or game
  // over in the same frame.
  CheckPlayersOut();
  for (int p = 0; p < 2; ++p)
    if (gGameWork.player[p].game_over == 1) EnterContinueOrGameOver(p);
}

// Leaves out shots, weapons, the player, projectiles, the time limit and the sound update, but
// still advances the frame count.
void StageSceneUpdate() {
  Head().frames += 1;
  UpdateTaskGroup(kGroupCameras);
  UpdateTaskGroup(kGroupStageParts);
  UpdateTaskGroup(kGroupEnemies);
  ResolveEnemyCollisions();
  UpdateTaskGroup(kGroupProps);
  UpdateTaskGroup(kGroupEffects);
  UpdateTaskGroup(kGroupSceneTasks);
  if (ScriptErrorText() != nullptr) SetSequenceStep(ScriptErrorStep);
}

void StageExit(SequenceSlot*) {
  DieCameraRelease();
  // The head's result, score flags and name-entry flags are read after this call, so the cleanup
  // must leave the head intact; it nulls only the object pointers.
  GameEndCleanup();
  if (Head().end_result == kEndCleared) {
    MarkCurrentStageCleared();
    PhaseChange(StageResultPhase, kPhaseStageResult);
    return;
  }
  bool candidate = false;
  for (int p = 0; p < 2; ++p) {
    PlayerStageStats* s = GetPlayerStageStats(p);
    // On a stage that was not cleared, the stage score joins the total only for a player whose
    // stage_counted flag is set.
    if (Head().stage_counted[p] && s != nullptr) s->total_score += s->stage_score;
    candidate = candidate || Head().name_entry_candidate[p] != 0;
  }
  if (candidate) PhaseChange(NameEntryPhase, kPhaseNameEntry);
  else PhaseChange(GameEndPhase, kPhaseGameEnd);
}

void GamePlayResetSubstate() { SetSubstate(kSubstateEndStart); }

void GamePlayNewGame() {
  SetSubstate(kSubstateEndStart);
  g_flow.substate5_flag = 0;
}

void GamePlayEnterSubstate5() {
  SetSubstate(kSubstateGameOverFade);
  g_flow.substate5_flag = 1;
}

uint8_t GamePlaySubstate5Flag() { return g_flow.substate5_flag; }
uint8_t GamePlaySubstate() { return g_flow.substate; }
void SetPlayersActive() { Head().players_active = 1; }
void ClearPlayersActive() { Head().players_active = 0; }

void GameEndCleanup() {
  EnemyScriptRelease();
  static const uint32_t kOrder[] = {kGroupCameras, kGroupStageParts, kGroupPlayer, kGroupProjectiles,
                                    kGroupEnemies, kGroupProps,      kGroupEffects, kGroupSceneTasks};
  for (uint32_t group : kOrder) ClearTaskGroup(group);
  FreeSceneTextures();
  ReleaseScene();
  SoundAreaRelease();
  SoundStopAll();
  // EndGameOverFade takes the master volume to 0; without this reset the next phase would stay
  // silent.
  SoundSetMasterVolume(1.0f);
  // The groups are empty: nothing may reach their old slots.
  GamePlayObjects& o = gGameWork.play.objects;
  o.walker = nullptr;
  o.game_camera = nullptr;
  o.hud = nullptr;
  o.shot_impact = nullptr;
  o.cut_in = nullptr;
  SetGameCamera(nullptr);
  SetCamera(nullptr);
}

void GameEndCleanupAll() {
  DieCameraRelease();
  GameEndCleanup();
}
