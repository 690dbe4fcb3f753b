// Stand-ins for the front-end screens until they land: every phase shows its
// name for a while and hands on along the attract and game chains.
#include "screen/phases.h"

#include <cstdio>
#include <cstring>

#include "cabinet/backup.h"
#include "cabinet/credit.h"
#include "framework/fade.h"
#include "framework/flow_standins.h"
#include "framework/game_start.h"
#include "framework/game_work.h"
#include "framework/sequence.h"
#include "framework/stage_setup_standin.h"
#include "framework/stage_table.h"
#include "framework/task.h"
#include "render/text_overlay.h"
#include "screen/stage_start_camera.h"
#include "sound/sound_manager.h"

namespace {
struct PlaceholderWork {
  const char* name;
  uint32_t frames;
};

PlaceholderWork* Work(SequenceSlot* slot) { return reinterpret_cast<PlaceholderWork*>(slot->work); }

bool InAttract() {
  switch (gGameWork.current_phase) {
    case kPhaseLogo: case kPhaseOpeningDemo: case kPhaseTitle:
    case kPhasePlayDemo: case kPhaseStillImage: case kPhaseRanking:
      return true;
    default:
      return false;
  }
}

enum { kTitleSheet = 6, kTitleMusicCue = 1536, kTitleStartCue = 1537 };

void StartToWeaponSelect(SequenceSlot*) {
  ClearTaskGroup(kGroupSceneTasks);
  SoundUnloadSheet(kTitleSheet);
  GoWeaponSelect();
}
}  // namespace

bool PlaceholderPhase(SequenceSlot* slot, const char* name, bool coin_to_title) {
  PlaceholderWork* w = Work(slot);
  if (w->name != name) {
    w->name = name;
    w->frames = 0;
    printf("Phase: %d %s\n", gGameWork.current_phase, name);
    fflush(stdout);
  }
  w->frames += 1;
  for (int screen = 0; screen < 2; ++screen) {
    PrintText8(screen, 2, 2, "%s", name);
    if (InAttract()) PrintText8(screen, 2, 4, "PRESS START");
  }
  if (coin_to_title) {
    uint32_t coin = TakeCoinEvent();
    if (coin == 1 || coin == 2) {
      w->name = nullptr;
      PhaseChange(TitlePhase, kPhaseTitle);
      return false;
    }
  }
  if (w->frames < kPlaceholderPhaseFrames) return false;
  w->name = nullptr;
  return true;
}

void LogoPhase(SequenceSlot* s) {
  if (PlaceholderPhase(s, "LOGO", true)) PhaseChange(OpeningDemoPhase, kPhaseOpeningDemo);
}

void OpeningDemoPhase(SequenceSlot* s) {
  if (PlaceholderPhase(s, "OPENING DEMO", true)) PhaseChange(TitlePhase, kPhaseTitle);
}

void TitlePhase(SequenceSlot* s) {
  gGameWork.play.head.title_byte = 1;
  if (Work(s)->name == nullptr) {
    SoundLoadSheet(kTitleSheet, "sound/atr.csf");
    SoundPlay(kTitleMusicCue, 1.0f);
  }
  if (!PlaceholderPhase(s, "TITLE", false)) return;
  SoundUnloadSheet(kTitleSheet);
  if (GetSysDataKind() == 1) {
    PhaseChange(StillImagePhase, kPhaseStillImage);
  } else {
    PhaseChange(PlayDemoPhase, kPhasePlayDemo);
  }
}

void StillImagePhase(SequenceSlot* s) {
  if (gGameWork.play.head.title_byte == 0) gGameWork.play.head.title_byte = 1;
  if (!PlaceholderPhase(s, "STILL IMAGE", true)) return;
  gGameWork.play.head.title_byte = 0;
  if (gGameWork.previous_phase == kPhaseGameEnd) {
    PhaseChange(RankingPhase, kPhaseRanking);
  } else {
    PhaseChange(PlayDemoPhase, kPhasePlayDemo);
  }
}

void PlayDemoPhase(SequenceSlot* s) {
  if (PlaceholderPhase(s, "PLAY DEMO", true)) PhaseChange(RankingPhase, kPhaseRanking);
}

void WeaponSelectPhase(SequenceSlot* s) {
  if (PlaceholderPhase(s, "WEAPON SELECT", false)) PhaseChange(StageSelectPhase, kPhaseStageSelect);
}

void StageSelectPhase(SequenceSlot* s) {
  if (!PlaceholderPhase(s, "STAGE SELECT", false)) return;
  ChooseStageStandIn();
  PhaseChange(TipsPhase, kPhaseTips);
}

void TipsPhase(SequenceSlot* s) {
  if (PlaceholderPhase(s, "TIPS", false)) SetSequenceStep(GameStart);
}

void StageStartPhase(SequenceSlot* s) {
  // The start camera flies over the stage first.
  if (!StageStartCameraRun()) return;
  if (!PlaceholderPhase(s, "STAGE START", false)) return;
  StageStartCameraClose();
  PhaseChange(GamePlayStep, kPhaseGamePlay);
}

void StageResultPhase(SequenceSlot* s) {
  if (!PlaceholderPhase(s, "STAGE RESULT", false)) return;
  StageProgress& progress = gGameWork.stage_progress;
  progress.stages_played += 1;
  if (progress.stages_played % 3 == 0) {
    PhaseChange(BonusTitlePhase, kPhaseBonusTitle);
  } else {
    PhaseChange(StageSelectPhase, kPhaseStageSelect);
  }
}

void BonusTitlePhase(SequenceSlot* s) {
  if (PlaceholderPhase(s, "BONUS TITLE", false)) SetSequenceStep(BonusStageBegin);
}

void BonusStageStartPhase(SequenceSlot* s) {
  if (PlaceholderPhase(s, "BONUS STAGE START", false)) PhaseChange(BonusStageStart, kPhaseBonusStage);
}

void BonusResultPhase(SequenceSlot* s) {
  // One bonus stage ends the placeholder game.
  if (PlaceholderPhase(s, "BONUS RESULT", false)) PhaseChange(StaffRollPhase, kPhaseStaffRoll);
}

void NameEntryPhase(SequenceSlot* s) {
  if (PlaceholderPhase(s, "NAME ENTRY", false)) PhaseChange(GameEndPhase, kPhaseGameEnd);
}

void GameEndPhase(SequenceSlot* s) {
  if (!PlaceholderPhase(s, "GAME END", false)) return;
  if (GetSysDataKind() == 1) {
    PhaseChange(StillImagePhase, kPhaseStillImage);
  } else {
    PhaseChange(RankingPhase, kPhaseRanking);
  }
}

void StillImagePhaseStart(SequenceSlot*) {
  if (FadeIsBusy(0) || FadeIsBusy(1)) return;
  ClearTaskGroup(kGroupSceneTasks);
  gGameWork.current_phase = kPhaseStillImage;
  GoWeaponSelect();
}

void LogoPlayerStart() { SetSlotStep(StartToWeaponSelect, 0); }
void OpeningDemoPlayerStart() { SetSlotStep(StartToWeaponSelect, 0); }
void TitlePlayerStart() {
  SoundPlayOnVoice(kVoiceAmbience, kTitleStartCue, 1.0f);
  SetSlotStep(StartToWeaponSelect, 0);
}
void PlayDemoPlayerStart() { SetSlotStep(StartToWeaponSelect, 0); }
void RankingPlayerStart() { SetSlotStep(StartToWeaponSelect, 0); }
