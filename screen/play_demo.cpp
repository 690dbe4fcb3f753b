/*
 * Runs a demo stage through the normal game frame, with a Lua script driving the camera and the
 * guns. PlayDemoPhase reads the mode and weapons from the script, enters the players, sets up the
 * game and starts the same script on the camera. PlayDemoFirstStep begins the fade-in, then
 * PlayDemoStep runs the game until the script ends or a coin arrives, and moves on to the ranking
 * or the title. The running demo is held in g_play, which is cleared on each way out, including
 * the player start that leads to weapon select.
 */
#include "screen/play_demo.h"

#include <cstdio>
#include <cstring>

#include "cabinet/credit.h"
#include "framework/data_root.h"
#include "framework/fade.h"
#include "framework/game_play.h"
#include "framework/game_random.h"
#include "framework/game_start.h"
#include "framework/game_work.h"
#include "framework/lua_runner.h"
#include "framework/param_reader.h"
#include "framework/player_entry.h"
#include "framework/player_record.h"
#include "framework/player_walker.h"
#include "framework/sequence.h"
#include "framework/task.h"
#include "render/camera_object.h"
#include "render/camera_script.h"
#include "screen/front_common.h"
#include "screen/opening_demo.h"
#include "screen/phases.h"

namespace {
enum { kParamCount = 3, kDemoWeapons = 3 };  // shot gun, rifle, bow gun
const PlayDemoParam kDefaultParam = {kPlayDemoPlayer1, {0, 0}};

PlayDemoState g_play;

bool ScriptPath(char* out, size_t size, int demo) {
  char relative[64];
  // The folder number is one above the demo index: demo 0 gives play_demo_01.
  snprintf(relative, sizeof relative, "lua/stage/play_demo_%02d/play_demo_scr.lua", demo + 1);
  return DataPath(out, size, relative);
}
}  // namespace

PlayDemoParam PlayDemoReadParam(const char* path) {
  lua_State* L = nullptr;
  int32_t values[kParamCount] = {0, 0, 0};
  int count = 0;
  if (LuaRunFile(&L, path) == 0) {
    // Each element on its own, so that a short table still gives the rest.
    for (int i = 0; i < kParamCount; ++i) count += LuaReadIndexInt32(L, &values[i], "play_demo_param", i) ? 1 : 0;
    LuaStateClose(&L);
  } else {
    printf("PlayDemoPhase: %s did not run, the demo plays with its defaults\n", path);
  }
  return PlayDemoParamFrom(values, count);
}

namespace {

void EnterPlayer(int p, int32_t weapon) {
  PlayerRecord* r = GetPlayerRecord(p);
  r->flags |= kPlayerPlaying;
  ResetPlayerLives(p);
  SetPlayerStatus(p, static_cast<uint8_t>(weapon));
}

void StartFromPlayDemo(SequenceSlot*) {
  SetBothBgColours(kOpaqueBlack);
  GameEndCleanupAll();
  memset(&g_play, 0, sizeof g_play);
  GoWeaponSelect();
}
}  // namespace

// Checks each value separately, so one bad entry leaves the others in force. With {2, 1, 5} and
// count 3, both players play, player 1 gets weapon 1, and player 2 keeps the default 0 because 5
// is out of range.
PlayDemoParam PlayDemoParamFrom(const int32_t* values, int count) {
  PlayDemoParam p = kDefaultParam;
  if (count < kParamCount) printf("PlayDemoPhase: play_demo_param gives %d of 3 values\n", count);
  if (count >= 1) {
    if (values[0] >= kPlayDemoPlayer1 && values[0] <= kPlayDemoBoth) p.mode = values[0];
    else printf("PlayDemoPhase: player mode %d out of range, player 1 plays alone\n", values[0]);
  }
  // Weapons sit one place after the mode, so i + 1 must be below count: with a count of 2 only the
  // first weapon is read.
  for (int i = 0; i < 2 && i + 1 < count; ++i) {
    const int32_t w = values[i + 1];
    if (w >= 0 && w < kDemoWeapons) p.weapon[i] = w;
    else printf("PlayDemoPhase: weapon %d of player %d out of range, the shot gun\n", w, i + 1);
  }
  return p;
}

void PlayDemoPhase(SequenceSlot*) {
  LogPhase("PLAY DEMO");
  SetInGame(0);
  memset(&gGameWork.play, 0, sizeof gGameWork.play);
  ClearCoinEvent();
  // The mask keeps the index at 0 or 1 whatever the stored value is.
  const int demo = gGameWork.stage_progress.play_demo & 1;
  gGameWork.stage_progress.current_stage = kPlayDemoFirstStageId + demo;
  char path[512];
  const bool have_path = ScriptPath(path, sizeof path, demo);
  if (!have_path) printf("PlayDemoPhase: the path below %s does not fit\n", DataRoot());
  const PlayDemoParam param = have_path ? PlayDemoReadParam(path) : kDefaultParam;
  memset(&g_play, 0, sizeof g_play);
  g_play.demo = static_cast<uint8_t>(demo);
  g_play.param = param;
  GameRandomSeed(kPlayDemoSeed);
  // The two tests are written as exclusions so that kPlayDemoBoth passes both. The play state was
  // cleared above, and the players are entered before GameSetup runs.
  if (param.mode != kPlayDemoPlayer2) EnterPlayer(0, param.weapon[0]);
  if (param.mode != kPlayDemoPlayer1) EnterPlayer(1, param.weapon[1]);
  GameSetup();
  CameraObject* c = CreateDemoCamera("PlayDemoPhase");
  if (c != nullptr) {
    gGameWork.play.objects.game_camera = &c->task;
    if (PlayerWalker* w = GetPlayerWalker()) w->task.link = &c->task;
    // Without a usable script name the end flag is set by hand, so PlayDemoStep sees the demo as
    // ended instead of waiting for a script that never started.
    if (!have_path || !CameraSetName(c, kCameraNameScript, "%s", path)) c->script.end_flag = 1;
    else CameraScriptStart(c, kCameraScriptFree, kScriptStateIdle1);
  }
  g_play.camera = c;
  SpawnFixedStageGroups();
  SetInGame(1);
  gGameWork.play.head.banner_done = 1;
  SetSequenceStep(PlayDemoFirstStep);
}

void PlayDemoFirstStep(SequenceSlot*) {
  if ((gGameWork.FrameCounter & 1) == 0) return;
  FadeInBoth(kPlayDemoFadeFrames);
  SetSequenceStep(PlayDemoStep);
}

void PlayDemoStep(SequenceSlot*) {
  PlayDemoState& s = g_play;
  // The guns are aimed before the game frame, so that frame already works with the script's
  // position.
  if (s.camera != nullptr) SetGunPosFromScript(s.camera);
  GameFrameUpdate();
  if (ScriptErrorText() != nullptr) return;
  LogNewKills();
  WalkerFollowCamera(s.camera);
  if (s.decision == kPlayDemoRunning) {
    if (s.camera == nullptr || s.camera->script.end_flag != 0) s.decision = kPlayDemoEnded;
    else if (TakeCoin()) s.decision = kPlayDemoCoin;
  }
  if (s.decision == kPlayDemoRunning) return;
  if (s.step == 0) {
    // A coin skips the fade-out; step 1 then leaves as soon as no other fade is busy.
    if (s.decision != kPlayDemoCoin) FadeOutBoth(kPlayDemoFadeFrames);
    s.step = 1;
    return;
  }
  if (EitherFadeBusy()) return;
  if (s.camera != nullptr) CameraScriptClose(s.camera);
  GameEndCleanupAll();
  gGameWork.stage_progress.play_demo ^= 1;
  // The reason for leaving is copied first, because s refers to g_play and the memset wipes the
  // decision.
  const bool coin = s.decision == kPlayDemoCoin;
  memset(&s, 0, sizeof s);
  if (coin) PhaseChange(TitlePhase, kPhaseTitle);
  else PhaseChange(RankingPhase, kPhaseRanking);
}

const PlayDemoState* GetPlayDemoState() { return &g_play; }

void PlayDemoPlayerStart() { SetSlotStep(StartFromPlayDemo, 0); }
