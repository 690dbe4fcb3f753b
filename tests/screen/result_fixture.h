// The result screens without a display: the overlay fixture's stages and
// task pools, the score parameters, and two players' kill logs of one
// stage; a screen is run update by update with the skip given per frame.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "cabinet/gun_input.h"
#include "cabinet/settings.h"
#include "cabinet/touch_panel.h"

#include "framework/game_param.h"
#include "framework/player_entry.h"
#include "framework/player_record.h"
#include "screen/result_items.h"
#include "tests/hud/hud_fixture.h"

class ResultTest : public OverlayTest {
 protected:
  void SetUp() override {
    OverlayTest::SetUp();
    GameScoreParam* s = GetDistanceScoreRate();
    saved_score_ = *s;
    *s = {1.5f, 500, 1000, 20000};
    FillKills();
  }
  void TearDown() override {
    *GetDistanceScoreRate() = saved_score_;
    OverlayTest::TearDown();
  }

  static KillLogEntry Kill(uint8_t species, float kg, uint8_t vital, float metres, uint8_t rare) {
    KillLogEntry e = {};
    e.species = species;
    e.weight = kg;
    e.vital = vital;
    e.distance = metres;
    e.rare = rare;
    return e;
  }

  // Main-target kills 0 1 0 0 1 (player 1's second is the king), four and
  // three other kills, both players in the stage, totals 1000 and 2000.
  static void FillKills() {
    for (int p = 0; p < 2; ++p) {
      memset(&gGameWork.player[p].play_log, 0, sizeof(PlayerPlayLog));
      gGameWork.play.head.stage_counted[p] = 1;
      gGameWork.player_stats[p].total_score = p ? 2000.0f : 1000.0f;
    }
    PlayerPlayLog& a = gGameWork.player[0].play_log;
    PlayerPlayLog& b = gGameWork.player[1].play_log;
    a.main_target_log[0] = Kill(1, 812.3f, 1, 23.7f, 0);
    a.main_target_log[1] = Kill(2, 1500.9f, 0, 41.2f, 1);
    a.main_target_log[2] = Kill(3, 95.5f, 1, 8.1f, 0);
    a.main_target_count = 3;
    b.main_target_log[0] = Kill(4, 2200.2f, 0, 12.9f, 0);
    b.main_target_log[1] = Kill(kSpeciesKingTRex, 6000.0f, 1, 30.3f, 0);
    b.main_target_count = 2;
    const KillLogEntry others_a[] = {Kill(5, 40.4f, 0, 5.5f, 0), Kill(6, 61.7f, 1, 17.2f, 0),
                                     Kill(7, 12.2f, 0, 3.3f, 1), Kill(8, 300.1f, 1, 25.0f, 1)};
    const KillLogEntry others_b[] = {Kill(5, 38.8f, 0, 9.9f, 0), Kill(0, 77.7f, 0, 14.4f, 1),
                                     Kill(9, 520.5f, 1, 33.3f, 0)};
    memcpy(a.other_log, others_a, sizeof others_a);
    a.other_count = 4;
    memcpy(b.other_log, others_b, sizeof others_b);
    b.other_count = 3;
    a.shots = 40, a.hits = 20, a.kills = 7, a.vital_kills = 3, a.clear_time = 3000, a.hit_distance_sum = 400.0f;
    b.shots = 30, b.hits = 25, b.kills = 5, b.vital_kills = 2, b.clear_time = 2000, b.hit_distance_sum = 500.0f;
    KillOrderList* order = GetKillOrderList(0);
    const uint8_t kills[] = {0, 1, 0, 0, 1};
    memset(order, 0, sizeof *order);
    memcpy(order->player, kills, sizeof kills);
    order->count = sizeof kills;
    GetStageTotals()->enemy_count = 20;
  }

  // One frame's skip input as the screens read it: a new touch, with the
  // TOUCH PANEL setting as given, or a new press of gun switches of a
  // player in the entry state.
  struct SkipInput {
    const char* name;
    bool touch, touch_panel_on;
    int player;  // -1 none
    uint32_t gun_pressed;
    uint8_t entry_state;
    bool skips;
  };
  static std::vector<SkipInput> SkipInputs() {
    return {
        {"a touch with TOUCH PANEL on", true, true, -1, 0, kEntryPlaying, true},
        {"a touch with TOUCH PANEL off", true, false, -1, 0, kEntryPlaying, false},
        {"a playing player's start", false, true, 1, kGunStart, kEntryPlaying, true},
        {"a playing player's trigger", false, true, 0, kGunTrigger, kEntryPlaying, true},
        {"the start of a player in his continue", false, true, 1, kGunStart, kEntryContinue, false},
    };
  }
  // Sets the input for one update of the task; cleared after it.
  static void UpdateWith(TaskObject* t, const SkipInput& c) {
    uint8_t* settings = GetGameSettings();
    const uint8_t saved = settings[kSettingTouchPanel];
    settings[kSettingTouchPanel] = c.touch_panel_on ? 1 : 0;
    for (int p = 0; p < 2; ++p) gGameWork.player[p].entry_state = c.entry_state;
    TouchInput* touch = const_cast<TouchInput*>(GetTouchInput());
    touch->held = touch->pressed = c.touch ? 1 : 0;
    if (c.player >= 0) const_cast<GunInput*>(GetGunInput(c.player))->pressed = c.gun_pressed;
    t->update(t);
    touch->held = touch->pressed = 0;
    if (c.player >= 0) const_cast<GunInput*>(GetGunInput(c.player))->pressed = 0;
    for (int p = 0; p < 2; ++p) gGameWork.player[p].entry_state = 0;
    settings[kSettingTouchPanel] = saved;
  }

  GameScoreParam saved_score_;
};
