/*
 * Plays one stage while its input is either recorded or fed back from a file. Both phase entries
 * clear the shared g_demo_phase, open their side of the capture data, seed the random generator
 * and then go through the same SetUpGame. From there DemoPhaseStep is a state machine on the step
 * field, with the replay flag choosing the capture or replay calls. If opening fails, an error
 * screen waits for z instead; both routes end on IdleStep.
 */
#include "screen/demo_replay.h"

#include <cstdio>
#include <cstring>

#include "cabinet/gun_input.h"
#include "cabinet/touch_panel.h"
#include "framework/clock.h"
#include "framework/debug_input.h"
#include "framework/fade.h"
#include "framework/game_play.h"
#include "framework/game_random.h"
#include "framework/game_start.h"
#include "framework/game_work.h"
#include "framework/lua_runner.h"
#include "framework/player_entry.h"
#include "framework/player_record.h"
#include "framework/sequence.h"
#include "framework/stage_table.h"
#include "render/text_buffer.h"
#include "screen/demo_capture.h"
#include "screen/front_common.h"

namespace {
const char kMemoryError[] = "Memory Allocate Error !!";
const char kFileError[] = "Demo File Error !!";
enum { kMicrosPerSecond = 1000000 };

DemoPhaseState g_demo_phase;

// Puts a player straight into play, with no credit step. The weapon comes from the header, which
// must be filled or read by then.
void EnterPlayer(int p) {
  PlayerRecord* r = GetPlayerRecord(p);
  r->flags |= kPlayerPlaying;
  r->entry_state = kEntryPlaying;
  ResetPlayerLives(p);
  SetPlayerChances(p, kDemoChances);
  SetPlayerStatus(p, static_cast<uint8_t>(DemoGetWeaponKind(p)));
}

void DemoPhaseStep(SequenceSlot*);

void DemoErrorStep(SequenceSlot*) {
  for (int screen = 0; screen < 2; ++screen) {
    PrintText8(screen, kDemoErrorColumn, kDemoErrorRow, "%s", g_demo_phase.error);
    PrintText8(screen, kDemoKeyColumn, kDemoKeyRow, "Press [z] Key");
  }
  if (GetDebugPad(1)->pressed & kPadZ) {
    g_demo_phase.step = kDemoStepIdle;
    SetSequenceStep(IdleStep);
  }
}

void ShowError(const char* text) {
  g_demo_phase.step = kDemoStepError;
  // Only the pointer is kept and DemoErrorStep prints it on every call, so the text must outlive
  // the screen; both callers pass constants.
  g_demo_phase.error = text;
  SetBothBgColours(kOpaqueBlack);
  SetSequenceStep(DemoErrorStep);
}

// Both kinds: the stage of the header, the players with their weapons and
// five chances, the stage set up with its fixed spawns.
void SetUpGame() {
  memset(&gGameWork.play, 0, sizeof gGameWork.play);
  ResetBothPlayerEntries();
  EnterPlayer(0);
  // Players are entered after the reset, so one the header leaves out stays as the reset left it.
  // Any count other than 2 means player 1 alone.
  if (DemoGetPlayerCount() == 2) EnterPlayer(1);
  const StageRecord* stage = StageRecordAt(DemoGetStageIndex());
  // An index without a record gives stage id -1, and the set-up still goes on.
  gGameWork.stage_progress.current_stage = stage != nullptr ? stage->id : -1;
  printf("%s: %s, %u player(s), seed %u, %u frames\n", g_demo_phase.replay ? "DemoReplayPhase" : "DemoCapturePhase",
         stage != nullptr ? stage->name : "(no stage)", DemoGetPlayerCount(), DemoGetSeed(),
         DemoHeader()->frame_count);
  GameSetupFixedSpawn();
  g_demo_phase.step = kDemoStepWait;
  g_demo_phase.frames = 0;
  SetSequenceStep(DemoPhaseStep);
}

bool RecordsDone() {
  return (g_demo_phase.replay ? DemoReplayState() : DemoCaptureState()) == kDemoFinished;
}

void LogScores() {
  for (int p = 0; p < 2; ++p) {
    const PlayerStageStats* s = GetPlayerStageStats(p);
    if (s != nullptr) printf("DemoScore: player %d stage %.3f total %.3f\n", p + 1, s->stage_score, s->total_score);
  }
}

void DemoPhaseStep(SequenceSlot*) {
  DemoPhaseState& s = g_demo_phase;
  switch (s.step) {
    case kDemoStepWait:
      // With a limit of 10, nine calls return here and the tenth starts the fade and arms the
      // records.
      if (++s.frames < kDemoStartWaitFrames) return;
      FadeInBoth(kDemoFadeInFrames);
      if (s.replay) DemoReplayArm();
      else DemoCaptureArm();
      s.step = kDemoStepOdd;
      return;
    case kDemoStepOdd:
      // The odd frame only switches the step; the first record comes on the next call. Capture and
      // replay therefore start on the same parity of FrameCounter.
      if (gGameWork.FrameCounter & 1) s.step = kDemoStepRun;
      return;
    case kDemoStepRun: {
      const DemoInputBlock block = LiveInputBlock();
      // The record is handled before the game update, so a replay has its input in place when the
      // game runs and a capture sees the input that update is given.
      if (s.replay) DemoReplayFrame(block);
      else DemoCaptureFrame(block);
      GameFrameUpdate();
      // While an error text is present, the end test below is not reached and the phase stays in
      // this step.
      if (ScriptErrorText() != nullptr) return;
      LogNewKills();
      if (!RecordsDone()) return;
      printf("DemoRecords: done at play frame %u\n", gGameWork.play.head.frames);
      LogScores();
      fflush(stdout);
      SetBothFadeColours(kFadeBlack);
      FadeOutBoth(kDemoFadeOutFrames);
      s.step = kDemoStepFade;
      return;
    }
    case kDemoStepFade:
      // The game is cleaned up only after both fades end, so the stage is still there while the
      // picture darkens.
      if (EitherFadeBusy()) return;
      GameEndCleanupAll();
      s.step = kDemoStepIdle;
      SetSequenceStep(IdleStep);
      return;
    default:
      return;
  }
}
}  // namespace

DemoInputBlock LiveInputBlock() {
  // The frame's input records are the game's own: the demo writes them.
  return {const_cast<TouchInput*>(GetTouchInput()), const_cast<TouchInput*>(GetTouchHistory(0)),
          {const_cast<GunInput*>(GetGunInput(0)), const_cast<GunInput*>(GetGunInput(1))}};
}

void DemoCapturePhase(SequenceSlot*) {
  LogPhase("DEMO CAPTURE");
  memset(&g_demo_phase, 0, sizeof g_demo_phase);
  if (!DemoCaptureBegin()) {
    ShowError(kMemoryError);
    return;
  }
  // Whole seconds: 2,500,000 microseconds give seed 2. The seed also goes into the header, from
  // which a replay takes it.
  const uint32_t seed = GetTimeMicros() / kMicrosPerSecond;
  GameRandomSeed(seed);
  DemoSetSeed(seed);
  SetUpGame();
}

void DemoReplayPhase(SequenceSlot*) {
  LogPhase("DEMO REPLAY");
  memset(&g_demo_phase, 0, sizeof g_demo_phase);
  // Set after the clear, which would erase it, and before SetUpGame, whose log line depends on it.
  g_demo_phase.replay = 1;
  if (!DemoCaptureRead()) {
    ShowError(kFileError);
    return;
  }
  // The seed belongs to the file just read, and it must be in place before the set-up spawns
  // anything.
  GameRandomSeed(DemoGetSeed());
  SetUpGame();
}

const DemoPhaseState* GetDemoPhaseState() { return &g_demo_phase; }
