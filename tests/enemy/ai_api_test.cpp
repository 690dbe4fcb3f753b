// The enemy AI interface as the scripts see it: which names each kind's
// state holds, the kind of value each function gives back, and calls with
// missing, wrong and non-finite arguments.
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "enemy/enemy_kinds.h"
#include "tests/enemy/ai_fixture.h"

namespace enemy_test {
namespace {

// Splits at any run of white space. The lists below are built from adjacent literals that the
// compiler joins without a gap, so each piece that is followed by another must end in a space, or
// two names would fuse into one.
std::vector<std::string> Words(const char* text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// The interface's lists, written out once more from the interface's own
// description so that a name lost from (or added to) a set shows.
const char kSet1[] =
    "get_current_data_folder_path get_target_distance get_target_direction get_target_direction_ab "
    "get_player_pos get_player_pitch_angle get_default_pos get_stage_wh set_wait get_timer get_frame "
    "get_game_main_frame check_target_in_view_range check_in_player_view get_rand_num check_wall_to_pos "
    "check_wall_to_dir check_grand_obstacle_to_pos check_grand_obstacle_to_dir check_obstacle_to_pos_from_player "
    "check_obstacle_to_dir_from_player check_obstacle_to_player_from_lock_pos check_division_to_dir notice "
    "look_back look_back_right_or_left debug_log_print check_enemy_ID check_enemy_work_ID get_enemy_ID_pos "
    "get_enemy_ID_kind get_my_pos check_caution_condition set_effective_caution set_invalid_caution "
    "get_caution_type check_move_think set_effective_look_at check_effective_look_at "
    "check_other_enemy_effective_look_at set_disable_effective_look_at check_palyer_now_move get_my_id "
    "get_distance_pos_to_pos get_front_length get_now_player check_in_range_from_player get_taget_dir_dis_pos "
    "get_target_dir_dis_pos_from_player get_player_end_status check_player_damage check_pos_coll_water "
    "check_view_point_in_player_view get_vital_die_enemy_id check_vital_die_enemy clear_look_at_flag "
    "check_look_at_main_enemy check_now_status_damage stop_atk_move set_enemy_reference_info "
    "get_enemy_reference_info get_life decrease_life appear erase check_appear get_now_stage get_damage_lv "
    "check_group_member get_group_member_pos set_group_member_reference_info get_group_member_reference_info "
    "get_group_member_life get_group_member_num get_appear_group_member_num get_group_member_enemy_id "
    "get_my_group_id play_sound_effect play_notice_se check_touch_lock_enemy";
// Movement on the ground, 16 names. Expected leaves this set out for kEnemyPtera, whose own list
// has the flying and landing calls instead.
const char kSet2[] =
    "walk_to_target_pos walk_to_target_dir walk_to_player_offset run_to_target_pos run_to_target_dir "
    "run_to_player_offset lock_run_to_player full_run_to_target_pos full_run_to_target_dir "
    "full_run_to_player_offset lock_full_run_to_player rotate_to_target_angle rotate_to_target_pos "
    "walk_to_player_opposite run_to_player_opposite enemy_move_stop";
// Five names that every kind has, kEnemyPtera included.
const char kSet3[] = "motion_loop end_die_script escape walk_u_turn run_u_turn";
// One row per kind, indexed by the kind number, so the rows must keep the order of the kind
// constants. A comma ends a row, while literals without one between them belong to the same row. A
// row left out would leave a null pointer at the end, which Words cannot read. Names such as
// eat_start stand in several rows because each row is complete in itself.
const char* const kKindSets[kEnemyKinds] = {
    "charge_bite_attack lock_charge_bite_attack spot_bite_attack tail_attack threat hunting hunting_eat_end "
    "check_hunting eat_start eat_end hunting_no_eat",
    "tail_attack_S tail_attack_L tail_strike_attack move_tail_attack_S move_tail_attack_L move_tail_strike_attack "
    "lock_move_tail_attack_S lock_move_tail_attack_L lock_move_tail_strike_attack agitate eat_start eat_end "
    "sleep_start sleep_end",
    "charge_attack charge_around_attack charge_raise_attack lock_charge_attack lock_charge_around_attack "
    "lock_charge_raise_attack agitate eat_start eat_end sleep_start sleep_end tricera_fight_start "
    "tricera_fight_end check_tricera_fight",
    "fly_to_target_pos hsp_fly_to_target_pos flutter_fly_to_target_pos fly_high_from_ground landing "
    "landing_target_height land_rotate_to_target_angle land_rotate_to_target_pos fly_rush_attack_to_target_pos "
    "fly_pick_attack_to_target_pos fly_rush_attack_to_target_chara fly_pick_attack_to_target_chara "
    "lock_fly_rush_attack lock_fly_pick_attack peck_front peck_right peck_left peck_chewing warm_egg_start "
    "warm_egg_end check_now_flying set_effective_grand_correct set_invalid_grand_correct check_status_atk_return "
    "get_wing_length check_putera_grand_obstacle",
    "check_egg catch_egg catch_egg_end check_egg_catch check_any_egg_catch check_my_egg_catch get_egg_pos "
    "get_near_egg_id jump jump_target_dir jump_target_dir_no_coll scratch_attack lock_scratch_attack eat_start "
    "eat_end sit_idle_start sit_sleep_start sit_start sit_end sleep_start sleep_end",
    "jump jump_target_dir jump_target_dir_no_coll eat_start eat_end scratch_attack lock_scratch_attack",
    "attack_to_target_pos lock_attack_to_target_pos eat_start eat_end",
    "tail_attack_S tail_attack_L tail_strike_attack move_tail_attack_S move_tail_attack_L move_tail_strike_attack "
    "lock_move_tail_attack_S lock_move_tail_attack_L lock_move_tail_strike_attack agitate eat_start eat_end "
    "tail_attack_to_trex lie_flat_start lie_flat_end dust_bathing",
    "left_foot_attack right_foot_attack feet_attack rage_attack eat_start eat_end neckup_start neckup_end",
    "eat_start eat_end shout",
};

// Builds the full list of one kind. For kEnemyTRex that is 80 names from the first set, 16 from
// the second, 5 from the third and 11 of its own, 112 together; kEnemyPtera has 80 + 5 + 26 = 111.
// Being a set, it would quietly swallow a name written twice, which the counts in the registration
// test bring to light.
std::set<std::string> Expected(int32_t kind) {
  std::set<std::string> s;
  for (const std::string& w : Words(kSet1)) s.insert(w);
  if (kind != kEnemyPtera)
    for (const std::string& w : Words(kSet2)) s.insert(w);
  for (const std::string& w : Words(kSet3)) s.insert(w);
  for (const std::string& w : Words(kKindSets[kind])) s.insert(w);
  return s;
}

// The union over all kinds, in which a name shared by several kinds counts once. The registration
// test needs it to ask a kind for names it must not have.
std::set<std::string> AllNames() {
  std::set<std::string> s;
  for (int32_t k = 0; k < kEnemyKinds; ++k)
    for (const std::string& w : Expected(k)) s.insert(w);
  return s;
}

// True only for a C function: a missing global is nil, and a function written in Lua does not
// count either. The pop takes off the value that lua_getglobal pushed, so the many calls in a loop
// do not fill the Lua stack.
bool IsFunction(EnemyWork* e, const std::string& name) {
  lua_getglobal(e->lua, name.c_str());
  const bool f = lua_iscfunction(e->lua, -1);
  lua_pop(e->lua, 1);
  return f;
}

class AiApiTest : public AiTest {
 protected:
  // Sets up two enemies 20 units apart and returns the first, which is of the kind under test. The
  // second, always a kEnemyTricera with ID 2, gives calls such as get_enemy_ID_kind(2) another
  // enemy to find. The stage must be set before either is spawned, and the caller clears the
  // enemies of an earlier round.
  EnemyWork* OfKind(int32_t kind) {
    Stage({Kind(1, kind, 10.0f, 0.0f), Kind(2, kEnemyTricera, -10.0f, 0.0f)});
    EnemyWork* e = Spawn(0);
    Spawn(1);
    return e;
  }
};

TEST_F(AiApiTest, EveryNameIsRegisteredForTheKindsThatHaveItAndNoOthers) {
  const std::set<std::string> all = AllNames();
  // Fixes the size of the union, so that a name added to or dropped from the lists above has to be
  // changed here on purpose.
  EXPECT_EQ(all.size(), 189u);
  struct Case {
    int32_t kind;
    size_t names;
  };
  // Counts written out by hand and not derived from the lists. They catch a slip in a list even if
  // the registered functions happen to have the same slip.
  const Case cases[] = {{kEnemyTRex, 112},  {kEnemyStego, 115},    {kEnemyTricera, 115}, {kEnemyPtera, 111},
                        {kEnemyOvi, 122},   {kEnemyVeloci, 108},   {kEnemyPachyce, 105}, {kEnemyAnkylo, 117},
                        {kEnemyApato, 109}, {kEnemyParasauro, 104}};
  for (const Case& c : cases) {
    SCOPED_TRACE(kDinoKinds[c.kind].name);
    // The enemies of the kind before must go first, so that the new pair is the only one in the
    // group.
    ClearTaskGroup(kGroupEnemies);
    EnemyWork* e = OfKind(c.kind);
    ASSERT_NE(e->lua, nullptr);
    const std::set<std::string> want = Expected(c.kind);
    EXPECT_EQ(want.size(), c.names);
    // Asks for every name of every kind, so a function registered for the wrong kind fails as
    // surely as a missing one. Names are compared letter for letter, which makes spellings like
    // get_taget_dir_dis_pos and check_palyer_now_move part of the interface: correcting one here
    // alone breaks the test.
    for (const std::string& name : all) EXPECT_EQ(IsFunction(e, name), want.count(name) == 1) << name;
  }
}

TEST_F(AiApiTest, EachFunctionGivesTheKindOfValueItsEntrySays) {
  struct Case {
    int32_t kind;
    const char* call;
    const char* type;
  };
  // select(n, ...) passes on the results from the nth on, so those cases show that a call returns
  // at least that many values. The answer for something not found differs by function:
  // get_enemy_ID_kind(99) gives nil, but check_vital_die_enemy(99) and
  // get_group_member_enemy_id(9) give a boolean. Some functions change type with the outcome, as
  // the two check_division_to_dir cases show. For the group reference info, index 4 can be read
  // and 5 cannot, even right after a set to 5.
  const Case cases[] = {
      {kEnemyTRex, "get_current_data_folder_path()", "string"},
      {kEnemyTRex, "get_player_pitch_angle()", "number"},
      {kEnemyTRex, "select(2, get_stage_wh())", "number"},
      {kEnemyTRex, "get_game_main_frame()", "number"},
      {kEnemyTRex, "get_target_direction(1, 0, 1)", "number"},
      {kEnemyTRex, "get_target_direction_ab(1, 0, 1)", "number"},
      {kEnemyTRex, "select(3, get_taget_dir_dis_pos(0, 5))", "number"},
      {kEnemyTRex, "select(3, get_target_dir_dis_pos_from_player(0, 5))", "number"},
      {kEnemyTRex, "check_target_in_view_range(0, 0, 0)", "boolean"},
      {kEnemyTRex, "check_in_player_view()", "boolean"},
      {kEnemyTRex, "check_view_point_in_player_view()", "boolean"},
      {kEnemyTRex, "check_in_range_from_player(90, 10)", "boolean"},
      {kEnemyTRex, "check_wall_to_pos(0, 0, 0)", "boolean"},
      {kEnemyTRex, "check_wall_to_dir(0, 10)", "boolean"},
      {kEnemyTRex, "check_grand_obstacle_to_pos(0, 0, 0)", "boolean"},
      {kEnemyTRex, "check_grand_obstacle_to_dir(0, 10)", "boolean"},
      {kEnemyTRex, "check_obstacle_to_pos_from_player(0, 0, 0)", "boolean"},
      {kEnemyTRex, "check_obstacle_to_dir_from_player(0, 10)", "boolean"},
      {kEnemyTRex, "check_obstacle_to_player_from_lock_pos()", "boolean"},
      {kEnemyTRex, "check_pos_coll_water()", "boolean"},
      {kEnemyTRex, "check_division_to_dir(0, 10, 11, 0, 2)", "number"},
      {kEnemyTRex, "check_division_to_dir(180, 10, 50, 50, 2)", "boolean"},
      {kEnemyTRex, "check_enemy_ID(2)", "boolean"},
      {kEnemyTRex, "check_enemy_work_ID(2)", "boolean"},
      {kEnemyTRex, "get_enemy_ID_kind(2)", "number"},
      {kEnemyTRex, "get_enemy_ID_kind(99)", "nil"},
      {kEnemyTRex, "check_now_status_damage()", "boolean"},
      {kEnemyTRex, "check_now_status_damage(2)", "boolean"},
      {kEnemyTRex, "check_vital_die_enemy(2)", "number"},
      {kEnemyTRex, "check_vital_die_enemy(99)", "boolean"},
      {kEnemyTRex, "get_vital_die_enemy_id()", "boolean"},
      {kEnemyTRex, "get_my_id(0)", "number"},
      {kEnemyTRex, "get_my_id(5)", "nil"},
      {kEnemyTRex, "get_now_player()", "number"},
      {kEnemyTRex, "check_palyer_now_move()", "boolean"},
      {kEnemyTRex, "check_player_damage()", "boolean"},
      {kEnemyTRex, "get_player_end_status()", "number"},
      {kEnemyTRex, "check_touch_lock_enemy()", "boolean"},
      {kEnemyTRex, "check_effective_look_at()", "boolean"},
      {kEnemyTRex, "check_other_enemy_effective_look_at()", "boolean"},
      {kEnemyTRex, "check_look_at_main_enemy()", "boolean"},
      {kEnemyTRex, "check_caution_condition(0)", "boolean"},
      {kEnemyTRex, "get_caution_type()", "number"},
      {kEnemyTRex, "get_life(2)", "nil"},
      {kEnemyTRex, "check_appear()", "boolean"},
      {kEnemyTRex, "get_damage_lv()", "number"},
      {kEnemyTRex, "get_my_group_id()", "number"},
      {kEnemyTRex, "check_group_member(1)", "boolean"},
      {kEnemyTRex, "get_group_member_pos(9)", "nil"},
      {kEnemyTRex, "get_group_member_life(9)", "nil"},
      {kEnemyTRex, "get_group_member_enemy_id(9)", "boolean"},
      {kEnemyTRex, "get_group_member_enemy_id(1)", "number"},
      {kEnemyTRex, "set_group_member_reference_info(1, 5, 3)", "nil"},
      {kEnemyTRex, "get_group_member_reference_info(1, 5)", "nil"},
      {kEnemyTRex, "get_group_member_reference_info(1, 4)", "number"},
      {kEnemyTRex, "get_group_member_num()", "number"},
      {kEnemyTRex, "get_appear_group_member_num()", "number"},
      {kEnemyTRex, "get_enemy_reference_info(20)", "nil"},
      {kEnemyTRex, "check_move_think()", "boolean"},
      {kEnemyTRex, "check_hunting()", "boolean"},
      {kEnemyTricera, "check_tricera_fight()", "boolean"},
      {kEnemyPtera, "check_now_flying()", "boolean"},
      {kEnemyPtera, "check_status_atk_return()", "boolean"},
      {kEnemyPtera, "get_wing_length()", "number"},
      {kEnemyPtera, "check_putera_grand_obstacle(10)", "boolean"},
      {kEnemyOvi, "check_egg(1)", "boolean"},
      {kEnemyOvi, "check_egg_catch(1)", "boolean"},
      {kEnemyOvi, "check_any_egg_catch()", "boolean"},
      {kEnemyOvi, "check_my_egg_catch()", "boolean"},
      {kEnemyOvi, "select(3, get_egg_pos(1))", "number"},
      {kEnemyOvi, "get_near_egg_id(0, 0, 0)", "number"},
  };
  int32_t kind = -1;
  EnemyWork* e = nullptr;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    // The pair of enemies is rebuilt only when the kind changes. Cases of one kind therefore run
    // on the same enemy in the order listed, and a call that changes its state can affect the
    // cases after it.
    if (c.kind != kind) {
      ClearTaskGroup(kGroupEnemies);
      // The assignment inside the call remembers the kind, so the next case can tell whether it
      // needs a new enemy.
      e = OfKind(kind = c.kind);
      ASSERT_NE(e->lua, nullptr);
    }
    EXPECT_EQ(TypeOf(e, c.call), c.type);
  }
}

// Every function of every kind with no arguments, strings for numbers,
// NaN, infinities and numbers beyond any integer: no Lua error, no fault
// (the sanitizer build runs this), and the enemy still in its pool.
TEST_F(AiApiTest, AnyArgumentsLeaveTheProgramRunning) {
  // Each string is pasted between the brackets of a call. 0/0 is NaN in Lua and 1/0 an infinity;
  // 3e9 is too large for a signed 32-bit integer and 1e300 for a 64-bit one. The last list mixes a
  // table, nil, a boolean and a function with two ordinary numbers. Six arguments are more than
  // any call in the table above uses, so every parameter of those gets a bad value.
  const char* const kArgs[] = {"", "'a', 'b', 'c', 'd', 'e', 'f'", "0/0, 0/0, 0/0, 0/0, 0/0, 0/0",
                               "1/0, -1/0, 1e300, -1e300, 3e9, -3e9", "{}, nil, true, print, 2, 0"};
  // Places the camera 20 units back, looking at the origin near which both enemies are spawned, so
  // the calls that ask about the player's view have a view to work with.
  Camera(zvVec{0, 2, -20}, zvVec{0, 0, 0});
  for (int32_t kind = 0; kind < kEnemyKinds; ++kind) {
    SCOPED_TRACE(kDinoKinds[kind].name);
    for (const char* args : kArgs) {
      SCOPED_TRACE(args);
      ClearTaskGroup(kGroupEnemies);
      // A fresh enemy for each argument list. Within a list it is shared by all functions, so each
      // call also meets whatever state the calls before it left behind.
      EnemyWork* e = OfKind(kind);
      ASSERT_NE(e->lua, nullptr);
      // The set is walked in alphabetical order, so the sequence of calls is the same on each run
      // and a failure that depends on an earlier call can be repeated.
      for (const std::string& name : Expected(kind)) {
        if (name == "erase") continue;  // would only stop the rest from acting
        std::string err;
        EXPECT_TRUE(Do(e, name + "(" + args + ")", &err)) << name << ": " << err;
        // Runs a frame after each call, so that the enemy acts on what the call has just stored
        // before the next call can replace it. A bad number that does harm only when used shows up
        // here.
        Frame();
      }
      // Checked once per argument list, after all the calls and their frames: none of them may
      // have removed the enemy.
      EXPECT_TRUE(e->task.active);
    }
  }
}

}  // namespace
}  // namespace enemy_test
