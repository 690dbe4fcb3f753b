// The kinds' own script functions: attacks (the attack kind's low byte is
// the variant, 0x100 follows the player, 0x200 goes to a point) and the
// kind-specific requests. They store the request in the enemy and switch
// the action; the kind's action functions carry it out. A name several
// kinds share is one function that looks at the current enemy's kind
// through its descriptor (enemy_kind_desc.h).
#pragma once
#include <cstdint>
#include <lua.hpp>

enum EnemyAttackKindBit : int32_t {
  kAttackVariantMask = 0xff,
  kAttackFollowPlayer = 0x100,
  kAttackToPoint = 0x200,
};

// Shared by several kinds.
int Ai_eat_start(lua_State* L);
int Ai_eat_end(lua_State* L);
int Ai_agitate(lua_State* L);
int Ai_sleep_start(lua_State* L);
int Ai_sleep_end(lua_State* L);
int Ai_tail_attack_S(lua_State* L);
int Ai_tail_attack_L(lua_State* L);
int Ai_tail_strike_attack(lua_State* L);
int Ai_move_tail_attack_S(lua_State* L);
int Ai_move_tail_attack_L(lua_State* L);
int Ai_move_tail_strike_attack(lua_State* L);
int Ai_lock_move_tail_attack_S(lua_State* L);
int Ai_lock_move_tail_attack_L(lua_State* L);
int Ai_lock_move_tail_strike_attack(lua_State* L);
int Ai_scratch_attack(lua_State* L);
int Ai_lock_scratch_attack(lua_State* L);
int Ai_jump(lua_State* L);
int Ai_jump_target_dir(lua_State* L);
int Ai_jump_target_dir_no_coll(lua_State* L);
int Ai_stop_atk_move(lua_State* L);

// Tyrannosaurus.
int Ai_charge_bite_attack(lua_State* L);
int Ai_lock_charge_bite_attack(lua_State* L);
int Ai_spot_bite_attack(lua_State* L);
int Ai_tail_attack(lua_State* L);
int Ai_threat(lua_State* L);
int Ai_hunting(lua_State* L);
int Ai_hunting_no_eat(lua_State* L);
int Ai_hunting_eat_end(lua_State* L);
int Ai_check_hunting(lua_State* L);

// Triceratops.
int Ai_charge_attack(lua_State* L);
int Ai_charge_around_attack(lua_State* L);
int Ai_charge_raise_attack(lua_State* L);
int Ai_lock_charge_attack(lua_State* L);
int Ai_lock_charge_around_attack(lua_State* L);
int Ai_lock_charge_raise_attack(lua_State* L);
int Ai_tricera_fight_start(lua_State* L);
int Ai_tricera_fight_end(lua_State* L);
int Ai_check_tricera_fight(lua_State* L);

// Pteranodon.
int Ai_fly_to_target_pos(lua_State* L);
int Ai_hsp_fly_to_target_pos(lua_State* L);
int Ai_flutter_fly_to_target_pos(lua_State* L);
int Ai_fly_high_from_ground(lua_State* L);
int Ai_landing(lua_State* L);
int Ai_landing_target_height(lua_State* L);
int Ai_land_rotate_to_target_angle(lua_State* L);
int Ai_land_rotate_to_target_pos(lua_State* L);
int Ai_fly_rush_attack_to_target_pos(lua_State* L);
int Ai_fly_pick_attack_to_target_pos(lua_State* L);
int Ai_fly_rush_attack_to_target_chara(lua_State* L);
int Ai_fly_pick_attack_to_target_chara(lua_State* L);
int Ai_lock_fly_rush_attack(lua_State* L);
int Ai_lock_fly_pick_attack(lua_State* L);
int Ai_peck_front(lua_State* L);
int Ai_peck_right(lua_State* L);
int Ai_peck_left(lua_State* L);
int Ai_peck_chewing(lua_State* L);
int Ai_warm_egg_start(lua_State* L);
int Ai_warm_egg_end(lua_State* L);
int Ai_check_now_flying(lua_State* L);
int Ai_set_effective_grand_correct(lua_State* L);
int Ai_set_invalid_grand_correct(lua_State* L);
int Ai_check_status_atk_return(lua_State* L);
int Ai_get_wing_length(lua_State* L);
int Ai_check_putera_grand_obstacle(lua_State* L);

// Oviraptor.
int Ai_check_egg(lua_State* L);
int Ai_catch_egg(lua_State* L);
int Ai_catch_egg_end(lua_State* L);
int Ai_check_egg_catch(lua_State* L);
int Ai_check_any_egg_catch(lua_State* L);
int Ai_check_my_egg_catch(lua_State* L);
int Ai_get_egg_pos(lua_State* L);
int Ai_get_near_egg_id(lua_State* L);
int Ai_sit_idle_start(lua_State* L);
int Ai_sit_start(lua_State* L);
int Ai_sit_sleep_start(lua_State* L);
int Ai_sit_end(lua_State* L);

// Pachycephalosaurus, Ankylosaurus, Apatosaurus, Parasaurolophus.
int Ai_attack_to_target_pos(lua_State* L);
int Ai_lock_attack_to_target_pos(lua_State* L);
int Ai_tail_attack_to_trex(lua_State* L);
int Ai_lie_flat_start(lua_State* L);
int Ai_lie_flat_end(lua_State* L);
int Ai_dust_bathing(lua_State* L);
int Ai_left_foot_attack(lua_State* L);
int Ai_right_foot_attack(lua_State* L);
int Ai_feet_attack(lua_State* L);
int Ai_rage_attack(lua_State* L);
int Ai_neckup_start(lua_State* L);
int Ai_neckup_end(lua_State* L);
int Ai_shout(lua_State* L);
