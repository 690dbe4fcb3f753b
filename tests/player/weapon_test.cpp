/*
 * Plays player 1's weapon through scripted frames and checks rounds, reserves, sounds and prompts
 * against the tables. A string of input letters drives Frame, one letter a frame, and the results
 * are read from the walker's weapon slots, the stage statistics and the captured log. Other tests
 * set up weapons on normal and bonus stages, switch slots, run guns dry and feed in malformed
 * weapon tables. SetupPlayerWeapons must run after the stage, player record and items are in
 * place, since it works out the slots from them.
 */
#include "framework/weapon.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/bitset.h"
#include "framework/weapon_model.h"
#include "tests/player/player_fixture.h"

namespace {

// Lines of the captured output that start with the text.
uint32_t Lines(const std::string& log, const std::string& start) {
  uint32_t n = 0;
  for (size_t at = 0; at < log.size();) {
    // Compares only at the start of a line, so the same words further along don't count. A last
    // line without a newline is still looked at, after which the search ends.
    if (log.compare(at, start.size(), start) == 0) ++n;
    size_t end = log.find('\n', at);
    at = end == std::string::npos ? log.size() : end + 1;
  }
  return n;
}

class WeaponTest : public PlayerBench {
 protected:
  // One game frame for player 1 as the game runs it: the weapon upkeep, the
  // trigger read during the walker's update, then the props group (where the
  // reload model lives).
  //   T trigger on screen, O trigger off screen, P pump, . nothing.
  void Frame(char input) {
    // The order matters: upkeep runs before the trigger is read, and the props group last, so a
    // reload model started by this frame's trigger gets its first update in the same frame.
    WeaponsFrameUpdate();
    GunInput* g = Gun(0);
    g->pressed = input == 'T' || input == 'O' ? kGunTrigger : input == 'P' ? kGunPump : 0;
    // Off screen is a held state, never a press: 'O' presses the trigger while the gun points
    // away, and the weapon code has to combine the two.
    g->held = g->pressed | (input == 'O' ? kGunOffScreen : 0);
    WeaponTrigger(&walker_, 0);
    UpdateTaskGroup(kGroupProps);
  }
};

TEST_F(WeaponTest, TriggerPumpAndReloadUnderBothReloadTypes) {
  struct Case {
    const char* name;
    uint8_t reload_type;
    uint8_t gun;  // 0 shot gun (6, one per pump, 40 in reserve), 1 rifle (3, three per pump, 5)
    const char* frames;
    // Expected values at the end of the string. The shot gun starts with 6 loaded and 40 - 6 = 34
    // in reserve; "T.O.T" fires, pumps and fires, leaving 4 and no round ready. The rifle starts
    // with 3 and 5 - 3 = 2; after three shots a reload can load only those 2, yet 3 rounds become
    // ready, so the magazine has to be checked as well as the ready count.
    int32_t magazine, reserve, ready;
    uint32_t shots, prompts, reload_sounds;
    uint8_t trigger_enabled;
  };
  const Case cases[] = {
      {"type 0: one shot", 0, 0, "T", 5, 34, 0, 1, 0, 0, 1},
      {"type 0: no round ready, the prompt", 0, 0, "T.T", 5, 34, 0, 1, 1, 0, 1},
      {"type 0: an off-screen trigger pumps", 0, 0, "T.O.T", 4, 34, 0, 2, 0, 1, 1},
      {"type 0: the pump does nothing", 0, 0, "T.P.T", 5, 34, 0, 1, 1, 0, 1},
      {"type 1: the pump pumps", 1, 0, "T.P.T", 4, 34, 0, 2, 0, 1, 1},
      {"type 1: an off-screen trigger does nothing", 1, 0, "T.O.T", 5, 34, 0, 1, 1, 0, 1},
      {"three per pump: no pump needed", 0, 1, "T.T.T", 0, 2, 0, 3, 0, 0, 1},
      {"empty magazine: the prompt", 0, 1, "T.T.T.T", 0, 2, 0, 3, 1, 0, 1},
      {"reload from the reserve holds the trigger", 0, 1, "T.T.TO", 2, 0, 3, 3, 0, 1, 0},
      {"the trigger comes back after the model", 0, 1, "T.T.TO..T", 1, 0, 2, 4, 0, 1, 1},
      {"empty gun: a reload loads nothing", 0, 1, "T.T.TO..T.T.O..T", 0, 0, 1, 5, 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears any reload model left by the previous case, whose string may stop in the middle of a
    // reload.
    ResetTaskSystem();
    Bind();
    GetPlayerRecord(0)->flags = kPlayerPlaying;
    GetPlayerRecord(0)->status = c.gun;
    GetGameSettings()[kSettingReloadType] = c.reload_type;
    // Comes after the gun and the reload type are set, so that the slots are filled for this
    // case's weapon.
    SetupPlayerWeapons(&walker_, CurrentStageWalkParams(), 0);
    testing::internal::CaptureStdout();
    for (const char* f = c.frames; *f; ++f) Frame(*f);
    const std::string log = testing::internal::GetCapturedStdout();
    const PlayerWeapons& w = walker_.weapons[0];
    const WeaponSlot& s = w.slots[kSlotGun];
    EXPECT_EQ(s.magazine, c.magazine);
    EXPECT_EQ(s.reserve, c.reserve);
    EXPECT_EQ(s.rounds_ready, c.ready);
    EXPECT_EQ(GetPlayerStageStats(0)->shots, c.shots);
    EXPECT_EQ(Lines(log, "Weapon: player 1 reload prompt"), c.prompts);
    // A pump and a reload write different lines, and the column counts both together. A reload
    // with nothing left to load adds neither: the last case asks for two reloads but expects one.
    EXPECT_EQ(Lines(log, "Weapon: player 1 pumps") + Lines(log, "Weapon: player 1 reloads"), c.reload_sounds);
    EXPECT_EQ(w.trigger_enabled, c.trigger_enabled);
  }
}

TEST_F(WeaponTest, SetupOnNormalAndBonusStagesAndReserveRules) {
  struct Case {
    const char* name;
    int32_t stage;
    uint32_t item_owned, item_kind;
    int32_t item_value;
    // reserve_size is the total before the first magazine is taken out. A type 2 item of 30 gives
    // 40 + 30 = 70, capped to 60, and filling 6 leaves 54. On the bonus stage the fill takes
    // nothing, so both stay at 99.
    int32_t magazine, reserve, reserve_size;
    uint8_t unlimited;
  };
  const Case cases[] = {
      {"normal stage: magazine filled from the reserve", kNormalStageId, 0, 0, 0, 6, 34, 40, 0},
      {"an item of type 0 adds its reserve", kNormalStageId, 1, 0, 10, 6, 44, 50, 0},
      {"an item of type 2 adds too, capped at 60", kNormalStageId, 1, 2, 30, 6, 54, 60, 0},
      {"an item of type 1 adds nothing", kNormalStageId, 1, 1, 10, 6, 34, 40, 0},
      {"an item not held adds nothing", kNormalStageId, 0, 0, 10, 6, 34, 40, 0},
      {"bonus stage: a negative reserve is unlimited 99", kBonusStageId, 0, 0, 0, 8, 99, 99, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseStage(c.stage);
    Bind();
    PlayerRecord* r = GetPlayerRecord(0);
    r->status = 0;
    // The item's amount goes in the second value of the pair; the first stays 0.
    r->items[0] = PlayerItemRecord{c.item_owned, c.item_kind, {0, c.item_value}};
    SetupPlayerWeapons(&walker_, CurrentStageWalkParams(), 0);
    const WeaponSlot& s = walker_.weapons[0].slots[kSlotGun];
    EXPECT_EQ(s.magazine, c.magazine);
    EXPECT_EQ(s.reserve, c.reserve);
    EXPECT_EQ(s.reserve_size, c.reserve_size);
    EXPECT_EQ(s.unlimited, c.unlimited);
    EXPECT_EQ(walker_.weapons[0].slots[kSlotLauncher].weapon, kWeaponLauncher);
    EXPECT_EQ(walker_.weapons[0].lives, 3);
    r->items[0] = PlayerItemRecord{};
  }
}

TEST_F(WeaponTest, UnlimitedReserveNeverRunsOut) {
  UseStage(kBonusStageId);
  SetupPlayerWeapons(&walker_, CurrentStageWalkParams(), 0);
  const WeaponSlot& s = walker_.weapons[0].slots[kSlotGun];
  // One round per pump: each shot is followed by an off-screen pump; the
  // eighth pump meets an empty magazine and reloads.
  std::string round;
  for (int shot = 0; shot < 8; ++shot) round += "T.O.";
  // Two idle frames more, so the trigger held during the reload is back before the string is
  // played again.
  round += "..";
  testing::internal::CaptureStdout();
  // The string has 34 letters; leaving off the last four stops right after the eighth shot, before
  // the pump that reloads.
  for (char f : round.substr(0, round.size() - 4)) Frame(f);
  EXPECT_EQ(s.magazine, 0);
  EXPECT_EQ(s.reserve, kUnlimitedReserve);  // firing takes nothing from it
  // Plays the missing pump with its idle frames, then two whole rounds: 8 + 16 = 24 shots and
  // three reloads. The reserve still reads 99 - 8 = 91, so the reloads don't add up.
  for (char f : round.substr(round.size() - 4) + round + round) Frame(f);
  EXPECT_EQ(s.magazine, 8);
  EXPECT_EQ(s.reserve, kUnlimitedReserve - 8);  // a reload shows the reserve less one magazine
  EXPECT_EQ(Lines(testing::internal::GetCapturedStdout(), "Weapon: player 1 fires"), 24u);
  WeaponsFrameUpdate();
  EXPECT_EQ(walker_.weapons[0].out_of_rounds, 0);
}

TEST_F(WeaponTest, SelectLoadsAnEmptySlotAndOutOfRoundsIsCounted) {
  SetupPlayerWeapons(&walker_, CurrentStageWalkParams(), 0);
  SetupPlayerWeapons(&walker_, CurrentStageWalkParams(), 1);
  PlayerWeapons& w = walker_.weapons[0];
  w.slots[kSlotLauncher].magazine = 0;
  w.slots[kSlotLauncher].reserve = 2;
  // Selecting the empty launcher loads it at once: one of its 2 reserve rounds moves to the
  // magazine, leaving 1 and 1.
  SelectWeapon(&walker_, 0, kSlotLauncher);
  EXPECT_EQ(w.previous_slot, kSlotGun);
  EXPECT_EQ(w.current_slot, kSlotLauncher);
  EXPECT_EQ(w.slots[kSlotLauncher].magazine, 1);
  EXPECT_EQ(w.slots[kSlotLauncher].reserve, 1);

  // The walker is out of rounds only when every playing player's gun is.
  for (int p = 0; p < 2; ++p) walker_.weapons[p].slots[kSlotGun].magazine = 0;
  // Player 2's magazine is empty too, but the reserve isn't, so only player 1 counts as out and
  // the walker's own flag stays 0.
  walker_.weapons[0].slots[kSlotGun].reserve = 0;
  WeaponsFrameUpdate();
  EXPECT_EQ(walker_.weapons[0].out_of_rounds, 1);
  EXPECT_EQ(walker_.out_of_rounds, 0);
  walker_.weapons[1].slots[kSlotGun].reserve = 0;
  WeaponsFrameUpdate();
  EXPECT_EQ(walker_.out_of_rounds, 1);
  // With this switch on, the walker's flag drops back to 0 although both guns are still empty.
  BitSetOn(DebugSwitches, 9);
  WeaponsFrameUpdate();
  EXPECT_EQ(walker_.out_of_rounds, 0);
}

TEST_F(WeaponTest, ShortWeaponTablesAreRefusedWithError10) {
  struct Case {
    const char* name;
    // A row starting with -1 closes each table. The cases are a normal table one row short, one
    // with weapons 1 and 2 swapped, and a bonus table with two rows where the others have three.
    const char* text;
  };
  const Case cases[] = {
      {"three weapon rows", "weapon_param = { {0,1,1,1,1,1,1,1,1,1,1}, {1,1,1,1,1,1,1,1,1,1,1},"
                            " {2,1,1,1,1,1,1,1,1,1,1}, {-1} }\n"
                            "bonus_stage_weapon_param = { {0,1,-1,1,1,1,1,1,1,1,1}, {1,1,-1,1,1,1,1,1,1,1,1},"
                            " {2,1,-1,1,1,1,1,1,1,1,1}, {-1} }\n"},
      {"rows out of weapon order", "weapon_param = { {0,1,1,1,1,1,1,1,1,1,1}, {2,1,1,1,1,1,1,1,1,1,1},"
                                   " {1,1,1,1,1,1,1,1,1,1,1}, {3,1,1,1,1,1,1,1,1,1,1}, {-1} }\n"
                                   "bonus_stage_weapon_param = { {0,1,-1,1,1,1,1,1,1,1,1},"
                                   " {1,1,-1,1,1,1,1,1,1,1,1}, {2,1,-1,1,1,1,1,1,1,1,1}, {-1} }\n"},
      {"two bonus rows", "weapon_param = { {0,1,1,1,1,1,1,1,1,1,1}, {1,1,1,1,1,1,1,1,1,1,1},"
                         " {2,1,1,1,1,1,1,1,1,1,1}, {3,1,1,1,1,1,1,1,1,1,1}, {-1} }\n"
                         "bonus_stage_weapon_param = { {0,1,-1,1,1,1,1,1,1,1,1}, {1,1,-1,1,1,1,1,1,1,1,1}, {-1} }\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    root_.Write("lua/common_lua/weapon_param.lua", c.text);
    // Loading succeeds, because the text is sound Lua; it is the check after it that refuses the
    // rows, and from then on a lookup gives null.
    ASSERT_EQ(WeaponParamLoad(), 0);
    EXPECT_EQ(WeaponParamCheck(), kWeaponTableError);
    EXPECT_EQ(GetWeaponParamForPlayer(kWeaponLauncher, 0), nullptr);
    // Set-up on the refused table leaves empty slots rather than reading
    // past the rows.
    UseStage(kBonusStageId);
    SetupPlayerWeapons(&walker_, CurrentStageWalkParams(), 0);
    EXPECT_EQ(walker_.weapons[0].slots[kSlotGun].magazine, 0);
    // Back to the normal stage, so that the next case loads and checks its tables from the same
    // starting point.
    UseStage(kNormalStageId);
  }
}

}  // namespace
