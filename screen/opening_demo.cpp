/*
 * Plays one scripted stage as an attract presentation and then hands over to the title.
 * OpeningDemoPhase resets the play state, builds the stage and its camera, starts the fade-in and
 * installs OpeningDemoStep, which runs until the camera script finishes or a coin is taken, then
 * fades out and leaves. A player start takes another way: OpeningDemoPlayerStart installs a step
 * that goes to weapon select without a fade. Both exits pass through CloseOpeningDemo, which takes
 * the camera from the shared g_opening and then clears it.
 */
#include "screen/opening_demo.h"

#include <cstdio>
#include <cstring>

#include "cabinet/credit.h"
#include "enemy/enemy_spawn.h"
#include "framework/data_root.h"
#include "framework/game_play.h"
#include "framework/game_random.h"
#include "framework/game_start.h"
#include "framework/game_work.h"
#include "framework/player_entry.h"
#include "framework/player_record.h"
#include "framework/player_walker.h"
#include "framework/sequence.h"
#include "framework/stage_table.h"
#include "framework/task.h"
#include "render/camera_object.h"
#include "render/camera_script.h"
#include "render/texture_list.h"
#include "screen/front_common.h"
#include "screen/phases.h"
#include "screen/stage_start_camera.h"

namespace {
const char kOpeningStage[] = "opening_01";
const char kOpeningModel[] = "OP_A_MOD";
const char kOpeningMotion[] = "OP_A_MOT";
const int32_t kOpeningSpawns[] = {0, 5, 6, 7, 8, 4, -1};

OpeningDemoState g_opening;

void SetMirror(bool on) {
  const uint32_t bit = 1u << kSettingMirrorMonitor;
  if (on) gGameWork.SettingsBits[0] |= bit;
  else gGameWork.SettingsBits[0] &= ~bit;
}

// The stage and the camera go, the monitors show their own pictures again.
void CloseOpeningDemo() {
  if (g_opening.camera != nullptr) CameraScriptClose(g_opening.camera);
  GameEndCleanup();
  SetMirror(false);
  // This also drops the camera pointer, so a later step cannot reach the closed camera through it.
  memset(&g_opening, 0, sizeof g_opening);
}

void StartFromOpeningDemo(SequenceSlot*) {
  CloseOpeningDemo();
  GoWeaponSelect();
}
}  // namespace

CameraObject* CreateDemoCamera(const char* who) {
  TaskObject* o = CreateTask(kGroupCameras, kCameraScene);
  if (o == nullptr) {
    printf("%s: camera group full, no demo camera\n", who);
    return nullptr;
  }
  CameraObject* c = AsCamera(o);
  InitSceneCamera(c);
  return c;
}

void WalkerFollowCamera(const CameraObject* camera) {
  PlayerWalker* w = GetPlayerWalker();
  if (w == nullptr || camera == nullptr) return;
  w->task.position.x = camera->script_position.x;
  w->task.position.z = camera->script_position.z;
}

void OpeningDemoPhase(SequenceSlot*) {
  LogPhase("OPENING DEMO");
  ClearCoinEvent();
  SetInGame(0);
  // The fixed seed starts the random sequence at the same point on each run of the demo.
  GameRandomSeed(kOpeningDemoSeed);
  memset(&gGameWork.play, 0, sizeof gGameWork.play);
  memset(&g_opening, 0, sizeof g_opening);
  const StageRecord* stage = StageFindByName(kOpeningStage);
  // An unknown stage is only logged: current_stage keeps its earlier value and the set-up goes on.
  if (stage == nullptr) printf("OpeningDemoPhase: no stage %s in the stage list\n", kOpeningStage);
  else gGameWork.stage_progress.current_stage = stage->id;
  GameSetup();
  CameraObject* c = CreateDemoCamera("OpeningDemoPhase");
  if (c != nullptr) {
    gGameWork.play.objects.game_camera = &c->task;
    CameraSetName(c, kCameraNameModel, "%s", kOpeningModel);
    CameraSetName(c, kCameraNameMotion, "%s", kOpeningMotion);
    CameraSetName(c, kCameraNameModelScript, "%slua/stage/%s/model_camera_scr.lua", DataRoot(), kOpeningStage);
    CameraScriptStart(c, kCameraScriptModel, kScriptStateModelMotion);
  }
  g_opening.camera = c;
  EnemySpawnGroups(kOpeningSpawns);
  LoadTextureList("lua/texture/texture_list_op_demo.lua");
  SetMirror(true);
  SetBothBgColours(kOpaqueBlack);
  SetBothFadeColours(kFadeBlack);
  FadeInBoth(kOpeningDemoFadeInFrames);
  if (c != nullptr) StartCameraScriptMotion(c);
  SetSequenceStep(OpeningDemoStep);
}

void OpeningDemoStep(SequenceSlot*) {
  OpeningDemoState& s = g_opening;
  if (!StageStartSceneUpdate()) return;
  // The first decision sticks. The end of the motion is tested before the coin, so TakeCoin is not
  // called in the frame that ends the presentation.
  if (s.decision == kOpeningRunning) {
    // Without a camera there is no presentation to wait for.
    if (s.camera == nullptr || s.camera->script.model.finished) s.decision = kOpeningEnded;
    else if (TakeCoin()) s.decision = kOpeningCoin;
  }
  if (s.decision != kOpeningRunning) {
    // The fade starts once, and the scene keeps updating beneath it. Only a later frame tests
    // whether it has finished.
    if (s.step == 0) {
      const bool ended = s.decision == kOpeningEnded;
      SetBothFadeColours(ended ? kFadeWhite : kFadeBlack);
      FadeOutBoth(ended ? kOpeningDemoEndFadeFrames : kOpeningDemoCoinFadeFrames);
      s.step = 1;
    } else if (!EitherFadeBusy()) {
      // Closing comes before the phase change because it cleans up the stage and turns the mirror
      // setting off for the title.
      CloseOpeningDemo();
      PhaseChange(TitlePhase, kPhaseTitle);
      return;
    }
  }
  WalkerFollowCamera(s.camera);
}

const OpeningDemoState* GetOpeningDemoState() { return &g_opening; }

void OpeningDemoPlayerStart() { SetSlotStep(StartFromOpeningDemo, 0); }
