// The registered script functions built so far. Each reads its arguments
// counted from the last one (EnemyArg) and acts on the current enemy.
#pragma once
#include <lua.hpp>

int Ai_appear(lua_State* L);
int Ai_check_appear(lua_State* L);
int Ai_check_enemy_ID(lua_State* L);
int Ai_decrease_life(lua_State* L);
int Ai_erase(lua_State* L);
int Ai_get_damage_lv(lua_State* L);
int Ai_get_default_pos(lua_State* L);
int Ai_get_distance_pos_to_pos(lua_State* L);
int Ai_get_enemy_ID_kind(lua_State* L);
int Ai_get_enemy_ID_pos(lua_State* L);
int Ai_get_enemy_reference_info(lua_State* L);
int Ai_get_frame(lua_State* L);
int Ai_get_front_length(lua_State* L);
int Ai_get_life(lua_State* L);
int Ai_get_my_group_id(lua_State* L);
int Ai_get_my_id(lua_State* L);
int Ai_get_my_pos(lua_State* L);
int Ai_get_now_stage(lua_State* L);
int Ai_get_player_pos(lua_State* L);
int Ai_get_rand_num(lua_State* L);
int Ai_get_target_distance(lua_State* L);
int Ai_get_timer(lua_State* L);
int Ai_set_enemy_reference_info(lua_State* L);
