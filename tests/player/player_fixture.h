// The players' test bench: a data root with the weapon rows and two stages
// (a normal one and a bonus one of kind 1), the task pools reset, a walker
// bound as the stage's walker and both player records set to play.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "cabinet/gun_input.h"
#include "cabinet/settings.h"
#include "framework/game_param.h"
#include "framework/game_work.h"
#include "framework/player_record.h"
#include "framework/player_walker.h"
#include "framework/stage_progress.h"
#include "framework/stage_table.h"
#include "framework/task.h"
#include "framework/weapon.h"
#include "tests/data/data_test_util.h"

// Both ids must match the rows of the stage_list.lua that SetUp writes.
constexpr int32_t kNormalStageId = 10;
constexpr int32_t kBonusStageId = 100;

// The literals join into one Lua text, so each needs its own newline: without it the leading "--"
// comments would swallow the line after them. Tests count on these numbers, such as the launcher's
// power of 500 and the rocket's life of 180, so a change here changes their expected values.
inline const char* WeaponRows() {
  return "-- number, attack power, reserve, magazine, rounds per pump, range, spread,\n"
         "-- cool-down, ready, alert rate, two-player rate\n"
         "weapon_param = {\n"
         "  { 0,  60, 40, 6, 1,  60.0, 8.0, 20, 30, 100,  80 },\n"
         "  { 1, 120,  5, 3, 3, 150.0, 1.0, 30, 30,  80,  80 },\n"
         "  { 2, 200, 20, 3, 1, 100.0, 0.5, 40, 40,  60,  80 },\n"
         "  { 3, 500,  3, 1, 1, 200.0, 0.0, 60, 60, 100, 100 },\n"
         "  { -1 },\n"
         "}\n"
         "rocket_param = { 3.0, 0.02, 180, 20 }\n"
         "difficulty_attack_pow_rate = {\n"
         "  { 100, 0, 0, 0, 0 }, { 100, 0, 0, 0, 0 }, { 100, 0, 0, 0, 0 }, { 100, 0, 0, 0, 0 },\n"
         "}\n"
         "bonus_stage_weapon_param = {\n"
         "  { 0,  60, -1, 8, 1,  60.0, 8.0, 15, 20, 100, 100 },\n"
         "  { 1, 150, -1, 6, 1, 200.0, 0.5, 20, 20, 100, 100 },\n"
         "  { 2, 200, -1, 4, 1, 120.0, 0.5, 30, 30, 100, 100 },\n"
         "  { -1 },\n"
         "}\n";
}

class PlayerBench : public ::testing::Test {
 protected:
  // The Lua files are written first because the weapon and stage loads below read them. A derived
  // fixture that overrides SetUp or TearDown has to call this one's too.
  void SetUp() override {
    root_.Write("lua/common_lua/common_def.lua", "END_OF_LIST = -1\n");
    root_.Write("lua/common_lua/weapon_param.lua", WeaponRows());
    root_.Write("lua/stage/stage_list.lua",
                "stage_list = { { 10, \"normal\" }, { 100, \"bonus\" }, { -1, \"\" } }\n");
    root_.Write("lua/stage/normal/stage_param.lua", "stage_kind = 0\n");
    root_.Write("lua/stage/bonus/stage_param.lua", "stage_kind = 1\n");
    root_.Write("lua/stage/normal/player_param.lua",
                "vitality = 3\nspeed_fast = 0.3\nspeed_slow = 0.1\nchange_speed_distance = 20.0\n"
                "danger_speed_rate = 0.5\ndrag_move_range = 100.0\n");
    memset(GetGameSettings(), 0, kGameSettingsSize);
    // A failed ASSERT leaves SetUp at once and skips the test body, but TearDown still runs.
    ASSERT_EQ(WeaponParamLoad(), 0);
    ASSERT_EQ(WeaponParamCheck(), 0);
    StageDataInit();
    ResetTaskSystem();
    // The current stage is looked up through this callback, which is why UseStage only has to
    // store an id.
    StageContextBind(StageProgressCurrentStage, nullptr);
    UseStage(kNormalStageId);
    ClearInput();
    for (int p = 0; p < 2; ++p) {
      PlayerRecord* r = GetPlayerRecord(p);
      r->flags = kPlayerPlaying;
      r->lives = 3;
      r->status = p == 0 ? 0 : 1;  // player 1 the shot gun, player 2 the rifle
    }
    Bind();
  }
  void TearDown() override {
    ClearInput();
    // The callback is withdrawn before the stage data is released.
    StageContextBind(nullptr, nullptr);
    StageDataRelease();
    ResetTaskSystem();
  }

  void UseStage(int32_t id) { gGameWork.stage_progress.current_stage = id; }
  // A walker of the test's own, stored where the play Parts find it.
  void Bind() {
    // Clears weapons, latches and position alike, so a test may call Bind again between cases to
    // start afresh; weapons then need setting up again.
    memset(&walker_, 0, sizeof walker_);
    // The walker does not come from CreateTask, so it is marked active by hand.
    walker_.task.active = 1;
    gGameWork.play.objects.walker = &walker_;
  }
  static GunInput* Gun(int player) { return const_cast<GunInput*>(GetGunInput(player)); }
  // The gun records are globals that outlive a test, hence the clearing both before and after it.
  static void ClearInput() {
    for (int p = 0; p < 2; ++p) memset(Gun(p), 0, sizeof(GunInput));
  }

  // As a member, the data root is destroyed only after TearDown has run.
  TempDataRoot root_;
  PlayerWalker walker_;
};
