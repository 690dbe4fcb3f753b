// Moving and turning an enemy: the frame's move step towards the move
// target with avoidance of the other enemies and the stage rectangle, the
// straight step, and the script functions that set a goal (a point, a
// direction, a place by the player, a turn) and switch to the action that
// walks, runs or turns there.
#pragma once
#include <cstdint>
#include <lua.hpp>

#include "enemy/enemy_work.h"

struct EnemyMoveRecord {
  float distance;         // from the next position (y 0) to the move target
  float remaining_angle;  // wanted heading - the new facing heading
  int32_t left_stage;     // the step went outside the stage rectangle
};

// One frame towards the move target: turns by 2% of the heading error, at
// most the turn-rate limit, then steps the speed along the new facing into
// the next position; outside the stage rectangle the coordinate is clamped
// unless allow_leave.
void EnemyMoveStep(EnemyWork* enemy, EnemyMoveRecord* record, int allow_leave, int avoid);
// The fastest speed at which an enemy turning by turn_degrees a frame still
// reaches the point: a point inside the circle it would draw faster lies
// beside it, and turning towards it would circle it for ever. Unbounded
// (INFINITY) for a point ahead or straight behind, or without a turn.
float EnemySpeedToReach(const EnemyWork* enemy, const zvVec& point, float turn_degrees);
inline void EnemyMoveStepAvoid(EnemyWork* e, EnemyMoveRecord* r, int allow_leave) {
  EnemyMoveStep(e, r, allow_leave, 1);
}
inline void EnemyMoveStepDirect(EnemyWork* e, EnemyMoveRecord* r, int allow_leave) {
  EnemyMoveStep(e, r, allow_leave, 0);
}
// One step along the facing without turning; both coordinates bounded by
// half the stage map width.
void EnemyClampToStage(EnemyWork* enemy);
// The heading that passes the other visible enemies in the way of the
// direction, the one that turns away most; 0 when none is in the way.
float EnemyAvoidYaw(const EnemyWork* enemy, const zvVec& direction);
// 1 when the point lies to the object's right or straight ahead.
int CheckPosSide(const TaskObject* object, const zvVec& point);

// The heading of the enemy's facing and the point at a heading and distance
// from p (y as given).
float EnemyFacingYaw(const EnemyWork* enemy);
zvVec PointAtHeading(const zvVec& p, float heading, float distance, float y);
// The game camera's flat facing heading; 0 without a camera.
float GameCameraYaw();
// The point at (camera heading + angle) and distance from the player.
zvVec PlayerOffsetPoint(float angle, float distance);

int Ai_walk_to_target_pos(lua_State* L);
int Ai_run_to_target_pos(lua_State* L);
int Ai_full_run_to_target_pos(lua_State* L);
int Ai_walk_to_target_dir(lua_State* L);
int Ai_run_to_target_dir(lua_State* L);
int Ai_full_run_to_target_dir(lua_State* L);
int Ai_walk_to_player_offset(lua_State* L);
int Ai_run_to_player_offset(lua_State* L);
int Ai_full_run_to_player_offset(lua_State* L);
int Ai_lock_run_to_player(lua_State* L);
int Ai_lock_full_run_to_player(lua_State* L);
int Ai_walk_u_turn(lua_State* L);
int Ai_run_u_turn(lua_State* L);
int Ai_walk_to_player_opposite(lua_State* L);
int Ai_run_to_player_opposite(lua_State* L);
int Ai_enemy_move_stop(lua_State* L);
int Ai_rotate_to_target_angle(lua_State* L);
int Ai_rotate_to_target_pos(lua_State* L);
int Ai_escape(lua_State* L);
int Ai_notice(lua_State* L);
int Ai_look_back(lua_State* L);
int Ai_look_back_right_or_left(lua_State* L);
int Ai_motion_loop(lua_State* L);
int Ai_set_wait(lua_State* L);
int Ai_check_move_think(lua_State* L);
int Ai_get_target_direction(lua_State* L);
int Ai_get_target_direction_ab(lua_State* L);
int Ai_get_taget_dir_dis_pos(lua_State* L);
