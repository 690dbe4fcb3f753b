/*
 * Gives Lua scripts their view of the game and a few ways to change it: positions, distances, ids,
 * life, time, appearance and a blackboard of numbers. Arguments come in through EnemyArg and
 * EnemyArgInt, results are pushed on the Lua stack, and the return value is their count. Functions
 * about the script's own enemy go through EnemyScriptCurrent; when there is none they give no
 * result, nil or false, depending on the function.
 */
#include "enemy/enemy_ai.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "enemy/enemy_hit.h"
#include "enemy/enemy_query.h"
#include "enemy/enemy_script.h"
#include "enemy/enemy_spawn.h"
#include "framework/game_work.h"
#include "framework/walker_query.h"
#include "framework/stage_table.h"

namespace {
EnemyWork* Me() { return EnemyScriptCurrent(); }

int PushPos(lua_State* L, const zvVec& p) {
  lua_pushnumber(L, p.x);
  lua_pushnumber(L, p.y);
  lua_pushnumber(L, p.z);
  return 3;
}

// Reads three arguments starting at the zero-based index first; n is how many the whole call
// takes.
zvVec ArgPos(lua_State* L, int first, int n) {
  return zvVec{static_cast<float>(EnemyArg(L, first, n)), static_cast<float>(EnemyArg(L, first + 1, n)),
               static_cast<float>(EnemyArg(L, first + 2, n))};
}

float Distance(const zvVec& a, const zvVec& b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return sqrtf(dx * dx + dy * dy + dz * dz);
}

// Slot numbers come from scripts, so they are tested before they index the blackboard array.
bool BlackboardSlot(int32_t slot) { return slot >= 0 && slot < kBlackboardSlots; }
}  // namespace

int Ai_get_my_pos(lua_State* L) { return Me() ? PushPos(L, Me()->task.position) : 0; }
int Ai_get_default_pos(lua_State* L) { return Me() ? PushPos(L, Me()->default_position) : 0; }
int Ai_get_player_pos(lua_State* L) { return PushPos(L, GetWalkerPosition()); }

int Ai_get_target_distance(lua_State* L) {
  if (!Me()) return 0;
  lua_pushnumber(L, Distance(Me()->task.position, ArgPos(L, 0, 3)));
  return 1;
}

int Ai_get_distance_pos_to_pos(lua_State* L) {
  lua_pushnumber(L, Distance(ArgPos(L, 0, 6), ArgPos(L, 3, 6)));
  return 1;
}

int Ai_get_now_stage(lua_State* L) {
  lua_pushnumber(L, StageCurrentId());
  return 1;
}

int Ai_get_frame(lua_State* L) {
  lua_pushnumber(L, gGameWork.play.head.frames);
  return 1;
}

int Ai_get_timer(lua_State* L) {
  // Divides by a floating 60, so 90 frames give 1.5.
  lua_pushnumber(L, gGameWork.play.head.frames / 60.0);
  return 1;
}

int Ai_get_rand_num(lua_State* L) {
  int32_t lo = EnemyArgInt(L, 0, 2), hi = EnemyArgInt(L, 1, 2);
  // Bounds given the wrong way round are taken the right way round.
  if (hi < lo) {
    const int32_t t = lo;
    lo = hi;
    hi = t;
  }
  // Both bounds count: 3 to 7 makes a span of 5 and results 3 to 7. The span is worked out in 64
  // bits because the full int32 range would overflow.
  const int64_t span = static_cast<int64_t>(hi) - lo + 1;
  lua_pushnumber(L, static_cast<double>(lo + rand() % span));
  return 1;
}

int Ai_check_enemy_ID(lua_State* L) {
  lua_pushboolean(L, EnemyFindLiveById(EnemyArgInt(L, 0, 1)) != nullptr);
  return 1;
}

int Ai_get_enemy_ID_pos(lua_State* L) {
  const EnemyWork* e = EnemyFindLiveById(EnemyArgInt(L, 0, 1));
  // Success pushes three numbers but failure a single nil, so a script can test the first result.
  if (e == nullptr) {
    lua_pushnil(L);
    return 1;
  }
  return PushPos(L, e->task.position);
}

int Ai_get_enemy_ID_kind(lua_State* L) {
  // Looks up with EnemyFindById, not the live search used above, so an id without a position may
  // still have a kind.
  const EnemyWork* e = EnemyFindById(EnemyArgInt(L, 0, 1));
  if (e == nullptr)
    lua_pushnil(L);
  else
    lua_pushnumber(L, e->kind);
  return 1;
}

int Ai_get_my_id(lua_State* L) {
  const int32_t which = EnemyArgInt(L, 0, 1);
  // 0 asks for the id and 1 for the member number; other values give no result.
  if (!Me() || (which != 0 && which != 1)) return 0;
  lua_pushnumber(L, which == 0 ? Me()->id : Me()->member_no);
  return 1;
}

int Ai_get_my_group_id(lua_State* L) {
  if (!Me()) return 0;
  lua_pushnumber(L, Me()->member_no);
  return 1;
}

int Ai_get_front_length(lua_State* L) {
  if (!Me()) return 0;
  lua_pushnumber(L, Me()->body_length);
  return 1;
}

int Ai_set_enemy_reference_info(lua_State* L) {
  const int32_t slot = EnemyArgInt(L, 0, 2);
  // A slot out of range is ignored here and read back as nil.
  if (BlackboardSlot(slot)) ScriptBlackboard()[slot] = EnemyArgInt(L, 1, 2);
  return 0;
}

int Ai_get_enemy_reference_info(lua_State* L) {
  const int32_t slot = EnemyArgInt(L, 0, 1);
  if (BlackboardSlot(slot))
    lua_pushnumber(L, ScriptBlackboard()[slot]);
  else
    lua_pushnil(L);
  return 1;
}

int Ai_get_life(lua_State* L) {
  const int32_t which = EnemyArgInt(L, 0, 1);
  if (!Me() || (which != 0 && which != 1))
    lua_pushnil(L);
  else
    lua_pushnumber(L, which == 0 ? Me()->life : Me()->max_life);
  return 1;
}

int Ai_decrease_life(lua_State* L) {
  EnemyWork* e = Me();
  // Only shots kill: a dying enemy is not brought back to 1 either.
  if (e == nullptr || e->life < 1) return 0;
  // 64 bits hold the difference even for a large negative amount, which adds life. A life of 5
  // less 8 makes -3 and is raised to 1.
  const int64_t left = static_cast<int64_t>(e->life) - EnemyArgInt(L, 0, 1);
  e->life = left < 1 ? 1 : (left > INT32_MAX ? INT32_MAX : static_cast<int32_t>(left));
  return 0;
}

int Ai_get_damage_lv(lua_State* L) {
  if (!Me()) return 0;
  lua_pushnumber(L, EnemyDamageLevel(Me()));
  return 1;
}

int Ai_appear(lua_State*) {
  // EnemySetAppear is called on a change, not on a repeated request.
  if (Me() && !Me()->appeared) EnemySetAppear(Me(), 1);
  return 0;
}

int Ai_erase(lua_State*) {
  if (Me() && Me()->appeared) EnemySetAppear(Me(), 0);
  return 0;
}

int Ai_check_appear(lua_State* L) {
  lua_pushboolean(L, Me() && Me()->appeared);
  return 1;
}
