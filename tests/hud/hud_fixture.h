// A stage's overlay tasks without a display: the task pools cleared, a
// cleared walker for the players' weapons, the stand-in play flags zeroed,
// two stages of our own (a normal one asking for 3
// main-target kills in 90 s and a bonus one of kind 1), and the sound call
// log to count cues.
#pragma once
#include <gtest/gtest.h>

#include <cstring>

#include "cabinet/settings.h"
#include "effect/hud.h"
#include "effect/overlay_links.h"
#include "effect/script_sprite.h"
#include "framework/game_work.h"
#include "framework/player_walker.h"
#include "framework/stage_progress.h"
#include "framework/stage_table.h"
#include "framework/task.h"
#include "sound/game_sound.h"
#include "sound/sound_log.h"
#include "tests/data/data_test_util.h"
#include "tests/test_walker.h"

constexpr int32_t kNormalStage = 10;
constexpr int32_t kBonusStage = 100;

class OverlayTest : public testing::Test {
 protected:
  void SetUp() override {
    WriteNormalAndBonusStages(root_);
    StageDataInit();
    ResetTaskSystem();
    ClearTestWalker();
    OverlayLinksClear();
    ClearScriptSprites();
    ResetWarningBlink();
    GameSoundReset();  // no announcer line left waiting by an earlier test
    SoundLogClear();
    StageContextBind(StageProgressCurrentStage, nullptr);
    gGameWork.stage_progress.current_stage = kNormalStage;
    gGameWork.current_phase = kPhaseStageStart;  // no forced HUD alpha
    GetGameSettings()[kSettingTouchPanel] = 0;
  }
  void TearDown() override {
    StageContextBind(nullptr, nullptr);
    StageDataRelease();
    ResetTaskSystem();
  }
  // The HUD with its set-up run, as the first update of the task does.
  static TaskObject* MakeHud() {
    TaskObject* o = CreateTask(kGroupSceneTasks, 4);
    if (o) o->update(o);
    return o;
  }
  static int CuePlays(int32_t cue) {
    int n = 0;
    for (uint32_t i = 0; i < SoundLogCount(); ++i) {
      SoundLogEntry e = SoundLogAt(i);
      n += e.call == kSoundCallPlay && e.cue == cue;
    }
    return n;
  }
  // Announcer lines asked for since the last call: played, or waiting for
  // the announcer's voice (the sound voices hold one line back while another
  // is spoken). Taking them clears the log and the waiting line.
  static int TakeVoice(int32_t cue) {
    GameSoundWork* w = GetGameSoundWork();
    const int n = CuePlays(cue) + (w->pending_cue == cue ? 1 : 0);
    w->pending_cue = -1;
    SoundLogClear();
    return n;
  }
  // The player's weapons in the walker, the gun current.
  static PlayerWeapons* Weapons(int player) { return &TestWalker()->weapons[player]; }
  static WeaponSlot* GunSlot(int player) { return &Weapons(player)->slots[kSlotGun]; }
  static void Play(int player) {
    gGameWork.player[player].flags |= kPlayerPlaying;
    gGameWork.player[player].entry_state = 3;
  }
  TempDataRoot root_;
};

// An overlay test with the HUD and the cut-in player (scene task 15) set up,
// each as its first update leaves it.
class CutInOverlayTest : public OverlayTest {
 protected:
  void SetUp() override {
    OverlayTest::SetUp();
    hud_ = MakeHud();
    cut_in_ = CreateTask(kGroupSceneTasks, 15);
    ASSERT_NE(cut_in_, nullptr);
    cut_in_->update(cut_in_);
  }
  TaskObject* hud_ = nullptr;
  TaskObject* cut_in_ = nullptr;
};
