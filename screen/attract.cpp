// The phases of the attract loop itself: the logo, the title with its start
// wait, and the still image; and the player-start hooks of the attract
// phases, each of which only installs the step that leaves for weapon
// select on the next frame.
#include <cstring>

#include "cabinet/credit.h"
#include "cabinet/ranking.h"
#include "cabinet/settings.h"
#include "framework/player_entry.h"
#include "framework/game_work.h"
#include "framework/player_record.h"
#include "framework/sequence.h"
#include "framework/task.h"
#include "render/scene_render.h"
#include "render/texture_list.h"
#include "screen/attract.h"
#include "screen/front_common.h"
#include "screen/logo_title.h"
#include "screen/phases.h"
#include "screen/tips.h"
#include "sound/sound_manager.h"

namespace {

// One record per phase that decides between two ways out.
struct PhaseStatics {
  // Task made by the phase's first step; the wait step asks it every frame whether the screen is
  // done.
  TaskObject* screen;
  int32_t decision;  // -1 undecided, then 0 or 1
};
PhaseStatics g_logo, g_still;
// Counts steps for both the title wait and the start wait, so TitlePlayerStart has to zero it
// before the second wait begins.
uint32_t g_title_timer;

enum { kTitleSheet = 6, kTitleMusicCue = 1536, kTitleStartCue = 1537 };

// Progress byte of the running phase: 0 while a phase step sets up, 1 once its wait step is
// installed, 2 after a start on the title.
uint8_t& PhaseState() { return gGameWork.play.head.title_byte; }

// Polled once a frame until one way out is chosen. The finished screen is tested before the coin,
// so when both fall on one frame the opening demo wins and TakeCoin is not called.
void LogoWait(SequenceSlot*) {
  if (LogoScreenDone(g_logo.screen)) {
    g_logo.decision = 0;
  } else if (TakeCoin()) {
    g_logo.decision = 1;
  } else {
    UpdateTaskGroup(kGroupSceneTasks);
    return;
  }
  LeaveScreens();
  if (g_logo.decision == 0) {
    PhaseChange(OpeningDemoPhase, kPhaseOpeningDemo);
  } else {
    PhaseChange(TitlePhase, kPhaseTitle);
  }
}

// Runs again each frame until neither fade is busy; only then are the screens left and the sheet
// that TitlePhase loaded released.
void TitleExit(SequenceSlot*) {
  if (EitherFadeBusy()) return;
  LeaveScreens();
  SoundUnloadSheet(kTitleSheet);
  // TitleWait entered this step under kPhaseTransition, so the title's own id is written back
  // before the next phase change.
  gGameWork.current_phase = kPhaseTitle;
  if (GetSysDataKind() == 1) {
    PhaseChange(StillImagePhase, kPhaseStillImage);
  } else {
    PhaseChange(PlayDemoPhase, kPhasePlayDemo);
  }
}

void TitleWait(SequenceSlot*) {
  g_title_timer += 1;
  UpdateTaskGroup(kGroupSceneTasks);
  if (g_title_timer <= kTitleFrames) return;
  SetBothFadeColours(kFadeBlack);
  FadeOutBoth(30);
  PhaseChange(TitleExit, kPhaseTransition);
}

// Unlike TitleExit this waits for no fade: TitleStartWait began none, so the screens go at once.
void TitleStartExit(SequenceSlot*) {
  LeaveScreens();
  SoundUnloadSheet(kTitleSheet);
  gGameWork.current_phase = kPhaseTitle;
  GoWeaponSelect();
}

// The title holds still (no screen update) while it keeps being drawn.
void TitleStartWait(SequenceSlot*) {
  g_title_timer += 1;
  if (g_title_timer > kTitleStartFrames) PhaseChange(TitleStartExit, kPhaseTitle);
}

// Same order of tests as LogoWait, but the way on also depends on the phase that came before the
// still image.
void StillImageWait(SequenceSlot*) {
  if (StillImageScreenDone(g_still.screen)) {
    g_still.decision = 0;
  } else if (TakeCoin()) {
    g_still.decision = 1;
  } else {
    UpdateTaskGroup(kGroupSceneTasks);
    return;
  }
  LeaveScreens();
  // Step and id come from two functions given the same arguments; their branches must stay
  // parallel, or a phase would run under another phase's id.
  PhaseChange(StillImageNext(gGameWork.previous_phase, g_still.decision), StillImageNextId(gGameWork.previous_phase,
                                                                                              g_still.decision));
}

// A start during a phase whose screens are 2D only.
void StartFromScreens(SequenceSlot*) {
  LeaveScreens();
  GoWeaponSelect();
}

}  // namespace

// A coin is tested first, so decision 1 gives the title even after the game end. With decision 0,
// kPhaseGameEnd gives the ranking and other phases the play demo.
SequenceStep StillImageNext(int32_t previous_phase, int32_t decision) {
  if (decision == 1) return TitlePhase;
  return previous_phase == kPhaseGameEnd ? RankingPhase : PlayDemoPhase;
}

int32_t StillImageNextId(int32_t previous_phase, int32_t decision) {
  if (decision == 1) return kPhaseTitle;
  return previous_phase == kPhaseGameEnd ? kPhaseRanking : kPhasePlayDemo;
}

void LogoPhase(SequenceSlot*) {
  LogPhase("LOGO");
  g_logo.decision = -1;
  // Drops a coin event from before the logo, which LogoWait would otherwise take as a reason to
  // leave on its first step.
  ClearCoinEvent();
  // The group must be emptied before CreateTask, or the new logo task would be cleared along with
  // the old ones.
  ClearTaskGroup(kGroupSceneTasks);
  SetBothBgColours(kOpaqueBlack);
  g_logo.screen = CreateTask(kGroupSceneTasks, kSceneLogo);
  LoadTextureList("lua/texture/texture_list_logo.lua");
  SetSequenceStep(LogoWait);
}

void TitlePhase(SequenceSlot*) {
  LogPhase("TITLE");
  PhaseState() = 0;
  RankingDailyReset();
  ClearTaskGroup(kGroupSceneTasks);
  gGameWork.play.head.start_frame = static_cast<uint32_t>(gGameWork.FrameCounter);
  g_title_timer = 0;
  for (int p = 0; p < 2; ++p) {
    PlayerRecord* r = GetPlayerRecord(p);
    // The record is wiped for a new game, but the player number has to survive, so it is saved
    // across the memset.
    uint32_t number = r->player_number;
    memset(r, 0, sizeof *r);
    r->player_number = number;
  }
  SetBothBgColours(kOpaqueBlack);
  SetBothFadeColours(kFadeWhite);
  CreateTask(kGroupSceneTasks, kSceneTitle);
  LoadTextureList("lua/texture/texture_list_title.lua");
  SoundLoadSheet(kTitleSheet, "sound/atr.csf");
  FadeInBoth(20);
  SoundPlay(kTitleMusicCue, 1.0f);
  SetSequenceStep(TitleWait);
  PhaseState() = 1;
}

void StillImagePhase(SequenceSlot*) {
  LogPhase("STILL IMAGE");
  g_still.decision = -1;
  PhaseState() = 0;
  ClearCoinEvent();
  ClearTaskGroup(kGroupSceneTasks);
  SetBothBgColours(kOpaqueBlack);
  g_still.screen = CreateTask(kGroupSceneTasks, kSceneStillImage);
  LoadTextureList("lua/texture/texture_list_rading.lua");
  SetSequenceStep(StillImageWait);
  PhaseState() = 1;
}

// Waits out any running fade before leaving, whereas StartFromScreens leaves on its first step.
void StillImagePhaseStart(SequenceSlot*) {
  if (EitherFadeBusy()) return;
  LeaveScreens();
  gGameWork.current_phase = kPhaseStillImage;
  GoWeaponSelect();
}

void LogoPlayerStart() { SetSlotStep(StartFromScreens, 0); }
void TitlePlayerStart() {
  SoundPlayOnVoice(kVoiceAmbience, kTitleStartCue, 1.0f);
  // Restarts the count, so the start wait gets its full length however long the title has already
  // been showing.
  g_title_timer = 0;
  PhaseChangeSlot(TitleStartWait, kPhaseTitle, 0);
  PhaseState() = 2;
}
void RankingPlayerStart() { SetSlotStep(StartFromScreens, 0); }
