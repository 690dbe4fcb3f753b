#include "framework/game_start.h"

#include <cstring>

#include "cabinet/io_thread.h"
#include "framework/boot.h"
#include "framework/fade.h"
#include "framework/game_work.h"
#include "framework/lua_runner.h"
#include "framework/play_frame_standin.h"
#include "framework/sequence.h"
#include "framework/stage_setup_standin.h"
#include "render/camera_object.h"
#include "screen/phases.h"
#include "sound/game_sound.h"
#include "sound/sound_area.h"

namespace {
enum { kStartWaitFrames = 10, kStartFadeFrames = 30 };

struct StartWait {
  uint32_t frames;
};

StartWait* Wait(SequenceSlot* slot) { return reinterpret_cast<StartWait*>(slot->work); }
}  // namespace

void GameStart(SequenceSlot* slot) {
  SeedRandomNow();
  memset(&gGameWork.play, 0, sizeof gGameWork.play);
  // Stand-in: the HUD is set up here once the game set-up lands; for now
  // the stage, the walker, the game camera riding on it and the stage's
  // sound areas.
  StageSetUpStandIn();
  PlayersStageStart();
  CreateGameCamera();
  SoundAreaRelease();
  SoundAreaLoad();
  PlayStageAmbience();
  Wait(slot)->frames = 0;
  SetSequenceStep(ScriptErrorGate);
}

void ScriptErrorGate(SequenceSlot* slot) {
  if (ScriptErrorText() != nullptr) {
    SetSequenceStep(ScriptErrorStep);
    return;
  }
  StartWait* wait = Wait(slot);
  wait->frames += 1;
  if (wait->frames == kStartWaitFrames) {
    PhaseChange(StageStartPhase, kPhaseStageStart);
    FadeIn(kStartFadeFrames, 0);
    FadeIn(kStartFadeFrames, 1);
  }
}

void ScriptErrorStep(SequenceSlot*) { IoErrorCode = 10; }
