/*
 * Answers an enemy script's questions about its world and carries out a few small orders. A script
 * function takes its arguments through EnemyArg or EnemyArgInt, finds the enemy it runs for
 * through Me, leaves the geometry to shared helpers for cones, rays and circles, and returns the
 * number of values it pushed. When no enemy is current, questions about it answer false, 0 or nil.
 * The look-at functions work on a flag in the enemy slots together with the camera's own look-at,
 * and the notice sound remembers its voice between calls.
 */
#include "enemy/enemy_ai_sense.h"

#include <cmath>
#include <cstdio>

#include "effect/hud.h"
#include "enemy/enemy_ai_move.h"
#include "enemy/enemy_frame.h"
#include "enemy/enemy_player_link.h"
#include "enemy/enemy_query.h"
#include "enemy/enemy_script.h"
#include "enemy/enemy_spawn.h"
#include "framework/data_root.h"
#include "framework/death_camera.h"
#include "framework/game_param.h"
#include "framework/game_work.h"
#include "framework/player_record.h"
#include "framework/player_walker.h"
#include "framework/walker_query.h"
#include "render/angle.h"
#include "render/model_manager.h"
#include "render/stage_hit.h"
#include "sound/sound_manager.h"
#include "sound/sound_voices.h"

namespace {
constexpr float kRayLift = 0.1f;  // rays start this far above the feet
constexpr uint32_t kEverySurface = 0xfff;
constexpr int32_t kNoticeCue = 1842;
// With 256 cues to a sheet, these sheets hold the cues 2560 to 5375, which play at the enemy
// rather than without a place.
constexpr int32_t kSpeciesSheetFirst = 10, kSpeciesSheetLast = 20;
constexpr int32_t kCuesPerSheet = 256;
constexpr int32_t kLastCue = kSoundSheetIds * kCuesPerSheet - 1;
constexpr uint8_t kEntryPlaying = 3;
constexpr int kLogTextBytes = 96;
// The voice the notice cue last started on, restarted while it still plays it.
int32_t g_notice_voice = -1;

EnemyWork* Me() { return EnemyScriptCurrent(); }
zvVec PlayerPos() { return GetWalkerPosition(); }

// Reads three arguments in a row as x, y, z, starting at index first; n is the full argument count
// the script function takes.
zvVec ArgPos(lua_State* L, int first, int n) {
  return zvVec{static_cast<float>(EnemyArg(L, first, n)), static_cast<float>(EnemyArg(L, first + 1, n)),
               static_cast<float>(EnemyArg(L, first + 2, n))};
}
int PushBool(lua_State* L, bool b) {
  lua_pushboolean(L, b);
  return 1;
}
int PushNumber(lua_State* L, double v) {
  lua_pushnumber(L, v);
  return 1;
}
int PushNil(lua_State* L) {
  lua_pushnil(L);
  return 1;
}
int PushPos(lua_State* L, const zvVec& p) {
  lua_pushnumber(L, p.x);
  lua_pushnumber(L, p.y);
  lua_pushnumber(L, p.z);
  return 3;
}

float Yaw(float x, float z) {
  const float v[3] = {x, 0.0f, z};
  return VecYawDeg(v);
}

// Null for a kind without a mask; the wall and ground tests below then report nothing in the way.
const StageHitMask* KindMask(const EnemyWork* e) { return GetStageHitMask(e->kind); }

// Tests in plan: both points are copies flattened to y 0, so heights play no part and the caller's
// points stay as they were.
bool WallBetween(const EnemyWork* e, zvVec from, zvVec to) {
  const StageHitMask* m = KindMask(e);
  if (m == nullptr) return false;
  from.y = to.y = 0.0f;
  return StageWallCrossed(&from, &to, m->wall) != 0;
}
// Unlike the wall test this keeps the heights, so callers lift a start that lies at the feet;
// otherwise the ray would begin on the ground it tests.
bool GroundBetween(const EnemyWork* e, const zvVec& from, const zvVec& to) {
  const StageHitMask* m = KindMask(e);
  zvVec hit;
  return m != nullptr && StageRayHitPoint(&hit, &from, &to, m->ground) == kStageHitFound;
}
zvVec Lifted(zvVec p) {
  p.y += kRayLift;
  return p;
}
// Takes the script's two arguments, an angle added to the enemy's facing and a distance, and keeps
// the enemy's own height.
zvVec DirPoint(const EnemyWork* e, lua_State* L) {
  return PointAtHeading(e->task.position, EnemyFacingYaw(e) + static_cast<float>(EnemyArg(L, 0, 2)),
                        static_cast<float>(EnemyArg(L, 1, 2)), e->task.position.y);
}

// Null both without a current enemy and when the group lookup finds nobody, so callers need a
// single test.
EnemyWork* Member(lua_State* L, int i, int n) {
  return Me() ? EnemyFindGroupMember(Me()->group_no, EnemyArgInt(L, i, n)) : nullptr;
}
// The slot number comes from the script and indexes a fixed array, so both ends are checked before
// it is used.
bool ReferenceSlot(int32_t slot) { return slot >= 0 && slot < kEnemyReferenceSlots; }
bool Dying(const EnemyWork* e) { return EnemyDead(e) || EnemyAction(e) == kActDie; }
bool VitalDeath(const EnemyWork* e) { return Dying(e) && (e->hit_zones & kHitVital); }
}  // namespace

bool EnemyCheckCaution(const EnemyWork* e, int32_t n) {
  switch (n) {
    case 0:
      return e->player_distance >= e->caution_far_distance;
    case 1:
      return e->player_distance <= e->caution_near_distance;
    case 2:
      // A negative part marks a hit entry as empty.
      return e->hit[0].part >= 0 || e->hit[1].part >= 0;
    case 3: {
      int32_t percent = 0;
      // A negative result means no player is firing, and percent is not used. Otherwise it scales
      // the factor: 50 percent of a factor of 40 gives a reach of 20.
      if (EnemyFiringPlayer(&percent) < 0) return false;
      return e->player_distance <= static_cast<float>(percent) / 100.0f * e->caution_shot_factor;
    }
    default:
      return false;
  }
}

bool EnemyInCameraCone(const zvVec& p, float angle, float range) {
  zvVec eye, facing;
  float fov;
  if (!EnemyGameCameraView(&eye, &facing, &fov)) return false;
  // The angle is the full opening, so 60 allows 30 degrees to either side of the facing.
  const float half = (angle < 0.0f ? fov : angle) * 0.5f;
  const float dx = p.x - eye.x, dz = p.z - eye.z;
  // Compares squares to spare the root; a negative range skips the test.
  if (range >= 0.0f && !(dx * dx + dz * dz <= range * range)) return false;
  // Only flat headings are compared, so a point far above or below the view still counts as
  // inside.
  return fabsf(AngleDiffDeg(Yaw(dx, dz), Yaw(facing.x, facing.z))) <= half;
}

// Projects the centre M onto the way from the enemy E to its end P, giving the nearest point Q,
// then steps back from Q by half the chord. With a way of 10, a centre 6 ahead and 3 to the side
// and a radius of 5, t is 0.6, the half chord is 4 and the answer is 2.
float EnemyDivisionDistance(const EnemyWork* e, float angle, float distance, float x, float z, float r) {
  const float ex = e->task.position.x, ez = e->task.position.z;
  const float mx = x - ex, mz = z - ez;  // M - E
  const float em2 = mx * mx + mz * mz;
  // An enemy already inside the circle gets its distance to the centre, not 0.
  if (r * r >= em2) return sqrtf(em2);
  // No way to go along: nothing lies in it.
  if (!(distance > 0.0f)) return -1.0f;
  const zvVec p = PointAtHeading(e->task.position, EnemyFacingYaw(e) + angle, distance, 0.0f);
  const float dx = p.x - ex, dz = p.z - ez;  // P - E
  // The fraction of the way at which Q lies; the check above keeps the divisor from being 0.
  const float t = (dx * mx + dz * mz) / (distance * distance);
  // A centre behind the enemy is not in the way; the negated test turns away a NaN as well.
  if (!(t >= 0.0f)) return -1.0f;
  const float qx = ex + t * dx - x, qz = ez + t * dz - z;  // Q - M
  const float h2 = qx * qx + qz * qz;
  if (t <= 1.0f) {
    if (!(h2 <= r * r)) return -1.0f;
  } else {
    // The centre lies beyond the end, so the end itself must be in the circle. For a way of 10, a
    // centre 12 straight ahead and a radius of 3, the end is 2 from the centre and the answer is
    // 9.
    const float px = p.x - x, pz = p.z - z;
    if (!(px * px + pz * pz <= r * r)) return -1.0f;
  }
  // From Q back along the way by the half chord; rounding that takes h past
  // r leaves the half chord 0 rather than an arc cosine beyond 1.
  const float half = sqrtf(fmaxf(0.0f, r * r - h2));
  // Held at 0 because a tiny negative from rounding would read as "not in the way".
  return fmaxf(0.0f, t * distance - half);
}

int Ai_get_current_data_folder_path(lua_State* L) {
  lua_pushstring(L, DataRoot());
  return 1;
}

// The elevation of the game camera's facing stands for the player's pitch; 0 without a camera.
int Ai_get_player_pitch_angle(lua_State* L) {
  zvVec eye, facing;
  float fov;
  if (!EnemyGameCameraView(&eye, &facing, &fov)) return PushNumber(L, 0.0);
  const float f[3] = {facing.x, facing.y, facing.z};
  return PushNumber(L, VecElevationDeg(f));
}

int Ai_get_stage_wh(lua_State* L) {
  const CommonStageParam* s = GetCommonStageParam();
  lua_pushnumber(L, s->stage_map_width);
  lua_pushnumber(L, s->stage_map_height);
  return 2;
}

// Subtracts as doubles, so a start frame later than the counter gives a negative number instead of
// wrapping round.
int Ai_get_game_main_frame(lua_State* L) {
  const GamePlayStateHead& h = gGameWork.play.head;
  return PushNumber(L, static_cast<double>(h.frames) - h.play_start_frame);
}

int Ai_get_target_dir_dis_pos_from_player(lua_State* L) {
  return PushPos(L, PlayerOffsetPoint(static_cast<float>(EnemyArg(L, 0, 2)), static_cast<float>(EnemyArg(L, 1, 2))));
}

int Ai_check_target_in_view_range(lua_State* L) {
  EnemyWork* e = Me();
  return PushBool(L, e && CheckPosInViewCone3D(&e->task, ArgPos(L, 0, 3), e->view_angle, e->view_range));
}

// The two negative values select the camera's own field of view and no range limit. Walls are not
// considered.
int Ai_check_in_player_view(lua_State* L) {
  return PushBool(L, Me() && EnemyInCameraCone(Me()->task.position, -1.0f, -1.0f));
}

// Same cone test as for the position, but on the enemy's lock point.
int Ai_check_view_point_in_player_view(lua_State* L) {
  EnemyWork* e = Me();
  if (!e) return PushBool(L, false);
  zvVec lock;
  EnemyGetLockPos(&e->task, &lock);
  return PushBool(L, EnemyInCameraCone(lock, -1.0f, -1.0f));
}

int Ai_check_in_range_from_player(lua_State* L) {
  const float angle = static_cast<float>(EnemyArg(L, 0, 2)), range = static_cast<float>(EnemyArg(L, 1, 2));
  // A negative angle is no cone at all, not the camera's own.
  return PushBool(L, Me() && angle >= 0.0f && EnemyInCameraCone(Me()->task.position, angle, range));
}

int Ai_check_wall_to_pos(lua_State* L) {
  return PushBool(L, Me() && WallBetween(Me(), Me()->task.position, ArgPos(L, 0, 3)));
}
int Ai_check_wall_to_dir(lua_State* L) {
  return PushBool(L, Me() && WallBetween(Me(), Me()->task.position, DirPoint(Me(), L)));
}
// Only the start is lifted; the end is used at the height the script gives.
int Ai_check_grand_obstacle_to_pos(lua_State* L) {
  return PushBool(L, Me() && GroundBetween(Me(), Lifted(Me()->task.position), ArgPos(L, 0, 3)));
}
// Here both ends are lifted, as the end takes its height from the enemy's position.
int Ai_check_grand_obstacle_to_dir(lua_State* L) {
  return PushBool(L, Me() && GroundBetween(Me(), Lifted(Me()->task.position), Lifted(DirPoint(Me(), L))));
}
int Ai_check_obstacle_to_pos_from_player(lua_State* L) {
  return PushBool(L, Me() && GroundBetween(Me(), Lifted(PlayerPos()), ArgPos(L, 0, 3)));
}
// The ray runs from the player, but the ground mask is still that of the asking enemy's kind.
int Ai_check_obstacle_to_dir_from_player(lua_State* L) {
  const zvVec to = PlayerOffsetPoint(static_cast<float>(EnemyArg(L, 0, 2)), static_cast<float>(EnemyArg(L, 1, 2)));
  return PushBool(L, Me() && GroundBetween(Me(), Lifted(PlayerPos()), Lifted(to)));
}
// Runs from the lock point to the player's eye, so neither end needs the lift.
int Ai_check_obstacle_to_player_from_lock_pos(lua_State* L) {
  EnemyWork* e = Me();
  if (!e) return PushBool(L, false);
  zvVec lock;
  EnemyGetLockPos(&e->task, &lock);
  return PushBool(L, GroundBetween(e, lock, EnemyPlayerEyePoint()));
}

int Ai_check_pos_coll_water(lua_State* L) {
  EnemyWork* e = Me();
  if (!e) return PushBool(L, false);
  float h;
  RayHit hit;
  const bool found =
      StageGroundHeight(e->task.position.x, e->task.position.z, &h, &hit, kEverySurface) == kStageHitFound;
  // The surface bits mean something only after a hit, so found is tested first.
  return PushBool(L, found && (hit.surface & kSurfaceWater));
}

int Ai_check_division_to_dir(lua_State* L) {
  EnemyWork* e = Me();
  const float d =
      e ? EnemyDivisionDistance(e, static_cast<float>(EnemyArg(L, 0, 5)), static_cast<float>(EnemyArg(L, 1, 5)),
                                static_cast<float>(EnemyArg(L, 2, 5)), static_cast<float>(EnemyArg(L, 3, 5)),
                                static_cast<float>(EnemyArg(L, 4, 5)))
        : -1.0f;
  // A distance of 0 is returned as a number, which Lua counts as true; only a negative value
  // becomes false.
  return d >= 0.0f ? PushNumber(L, d) : PushBool(L, false);
}

int Ai_check_enemy_work_ID(lua_State* L) { return PushBool(L, EnemyFindById(EnemyArgInt(L, 0, 1)) != nullptr); }

// With a number on top of the stack this asks about the enemy of that id, otherwise about the
// script's own enemy.
int Ai_check_now_status_damage(lua_State* L) {
  const EnemyWork* e = lua_type(L, -1) == LUA_TNUMBER ? EnemyFindById(EnemyArgInt(L, 0, 1)) : Me();
  return PushBool(L, e && EnemyAction(e) == kActDamage);
}

// False for an unknown id, otherwise 2 for a death with a vital hit, 1 for another death and 0 for
// an enemy not dying. Lua counts 0 as true, so scripts have to compare the number.
int Ai_check_vital_die_enemy(lua_State* L) {
  const EnemyWork* e = EnemyFindById(EnemyArgInt(L, 0, 1));
  if (!e) return PushBool(L, false);
  return PushNumber(L, VitalDeath(e) ? 2 : Dying(e) ? 1 : 0);
}

// The lowest slot wins when several match; a dead enemy is found as long as its slot is active.
int Ai_get_vital_die_enemy_id(lua_State* L) {
  for (uint32_t i = 0; i < EnemyScanCount(); ++i) {
    const EnemyWork* e = EnemySlot(i);
    if (e->task.active && VitalDeath(e)) return PushNumber(L, e->id);
  }
  return PushBool(L, false);
}

// A bit for each playing player: 1 for the first, 2 for the second, 3 for both, 0 for none.
int Ai_get_now_player(lua_State* L) {
  int n = 0;
  for (int p = 0; p < 2; ++p)
    if (gGameWork.player[p].entry_state == kEntryPlaying) n |= 1 << p;
  return PushNumber(L, n);
}

int Ai_check_palyer_now_move(lua_State* L) { return PushBool(L, EnemyWalkerStateByte() == kWalkerWalk); }
int Ai_check_player_damage(lua_State* L) { return PushBool(L, EnemyWalkerStateByte() == kWalkerDamage); }

int Ai_get_player_end_status(lua_State* L) {
  // Renumbers the stage's end state for scripts: 2 becomes 5, 4 becomes 2 and 5 becomes 4, while
  // 0, 1 and 3 stay. A state outside the table answers 0.
  static const int kMap[6] = {0, 1, 5, 3, 2, 4};
  const int32_t s = EnemyStageEndState();
  return PushNumber(L, s >= 0 && s < 6 ? kMap[s] : 0);
}

int Ai_check_touch_lock_enemy(lua_State* L) { return PushBool(L, Me() && Me()->touch_lock); }

// The claim goes to whoever asks first: while EnemyAnyLookAt reports a holder, the request is
// dropped without telling the script.
int Ai_set_effective_look_at(lua_State*) {
  if (Me() && !EnemyAnyLookAt()) Me()->look_at = 1;
  return 0;
}
int Ai_check_effective_look_at(lua_State* L) { return PushBool(L, Me() && Me()->look_at); }
int Ai_check_other_enemy_effective_look_at(lua_State* L) {
  bool other = false;
  for (uint32_t i = 0; !other && i < EnemyScanCount(); ++i) {
    const EnemyWork* e = EnemySlot(i);
    other = e != Me() && EnemyIsLive(e) && e->look_at;
  }
  return PushBool(L, other);
}
// The camera's look-at is cleared even when there is no current enemy or it held no claim.
int Ai_set_disable_effective_look_at(lua_State*) {
  if (Me()) Me()->look_at = 0;
  CameraClearLookAt();
  return 0;
}
// Drops the flag on all active slots, not just the caller's, and then the camera's look-at, so the
// two agree.
int Ai_clear_look_at_flag(lua_State*) {
  for (uint32_t i = 0; i < EnemyScanCount(); ++i) {
    EnemyWork* e = EnemySlot(i);
    if (e->task.active) e->look_at = 0;
  }
  CameraClearLookAt();
  return 0;
}
// A negative id means the camera is looking at no enemy, which answers false.
int Ai_check_look_at_main_enemy(lua_State* L) {
  const int32_t id = EnemyCameraLookAtId();
  const EnemyWork* e = id >= 0 ? EnemyFindById(id) : nullptr;
  return PushBool(L, e && e->target_no == WalkerTargetNumber());
}

int Ai_check_caution_condition(lua_State* L) {
  return PushBool(L, Me() && EnemyCheckCaution(Me(), EnemyArgInt(L, 0, 1)));
}
int Ai_set_effective_caution(lua_State* L) {
  EnemyWork* e = Me();
  if (!e) return 0;
  e->caution_type = EnemyArgInt(L, 0, 1);
  // A type other than 0 also passes the enemy to CountEnemyDefeated; type 0 only stores the value.
  if (e->caution_type != 0) CountEnemyDefeated(e);
  return 0;
}
int Ai_set_invalid_caution(lua_State*) {
  if (Me()) Me()->caution_type = 0;
  return 0;
}
int Ai_get_caution_type(lua_State* L) { return PushNumber(L, Me() ? Me()->caution_type : 0); }

int Ai_check_group_member(lua_State* L) { return PushBool(L, Member(L, 0, 1) != nullptr); }
int Ai_get_group_member_pos(lua_State* L) {
  const EnemyWork* m = Member(L, 0, 1);
  return m ? PushPos(L, m->task.position) : PushNil(L);
}
int Ai_get_group_member_life(lua_State* L) {
  const EnemyWork* m = Member(L, 0, 1);
  return m ? PushNumber(L, m->life) : PushNil(L);
}
// A missing member answers false here, where the position and life queries answer nil.
int Ai_get_group_member_enemy_id(lua_State* L) {
  const EnemyWork* m = Member(L, 0, 1);
  return m ? PushNumber(L, m->id) : PushBool(L, false);
}
// Returns nil when the member or slot does not exist, and no value at all once the number is
// stored.
int Ai_set_group_member_reference_info(lua_State* L) {
  EnemyWork* m = Member(L, 0, 3);
  const int32_t slot = EnemyArgInt(L, 1, 3);
  if (!m || !ReferenceSlot(slot)) return PushNil(L);
  m->reference[slot] = EnemyArgInt(L, 2, 3);
  return 0;
}
int Ai_get_group_member_reference_info(lua_State* L) {
  const EnemyWork* m = Member(L, 0, 2);
  const int32_t slot = EnemyArgInt(L, 1, 2);
  return m && ReferenceSlot(slot) ? PushNumber(L, m->reference[slot]) : PushNil(L);
}
int Ai_get_group_member_num(lua_State* L) { return PushNumber(L, Me() ? EnemyCountGroupMembers(Me()->group_no) : 0); }
int Ai_get_appear_group_member_num(lua_State* L) {
  return PushNumber(L, Me() ? EnemyCountAppearedGroupMembers(Me()->group_no) : 0);
}

int Ai_play_sound_effect(lua_State* L) {
  const int32_t cue = EnemyArgInt(L, 0, 1);
  if (cue < 0 || cue > kLastCue) {
    printf("play_sound_effect: cue %d out of range\n", cue);
    return 0;
  }
  // The sheet is the cue divided by 256: cue 2600 falls in sheet 10 and plays at the enemy, cue
  // 1842 in sheet 7 and plays without a place. Without a current enemy the species sheets play
  // that way too.
  const int32_t sheet = cue / kCuesPerSheet;
  if (sheet >= kSpeciesSheetFirst && sheet <= kSpeciesSheetLast && Me() != nullptr)
    SoundPlayAtObject(cue, 1.0f, Me());
  else
    SoundPlay(cue, 1.0f);
  return 0;
}

// The remembered voice may have ended or been taken by another cue, so it is restarted only while
// it still plays the notice cue; otherwise a new voice is started and remembered.
int Ai_play_notice_se(lua_State*) {
  const int32_t v = g_notice_voice;
  if (v >= 0 && SoundIsVoicePlaying(static_cast<uint32_t>(v)) &&
      SoundGetVoiceCue(static_cast<uint32_t>(v)) == kNoticeCue)
    SoundPlayOnVoice(v, kNoticeCue, 1.0f);
  else
    g_notice_voice = SoundPlay(kNoticeCue, 1.0f);
  NavigatorVoiceSetC();
  return 0;
}

int Ai_debug_log_print(lua_State* L) {
  // Lua counts numbers as strings here, so they are logged too; other types give an empty line.
  const char* text = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
  char line[kLogTextBytes];
  // Cuts the text to 95 characters and the closing zero, and the "%s" keeps percent signs in it
  // from being read as formats.
  snprintf(line, sizeof line, "%s", text != nullptr ? text : "");
  HudDebugLogAppend(line);
  return 0;
}

int Ai_end_die_script(lua_State*) {
  SetDeathCameraFlag(1);
  return 0;
}
