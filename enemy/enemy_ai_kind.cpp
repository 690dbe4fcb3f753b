/*
 * Script calls become stored requests: each function reads its Lua arguments, writes target,
 * distance, counters or options into the current enemy, and then switches that enemy's action
 * number. The movement, attack or pose itself is left to the action functions, which find the
 * request in those fields, so the fields are written before the switch. Small helpers hold the
 * request forms, and templates bind them to an attack variant or action number. End requests and a
 * few queries go through the kind's descriptor, whose entries may be absent. Without a current
 * enemy, the requests change nothing and the queries answer false or zero.
 */
#include "enemy/enemy_ai_kind.h"

#include <cmath>
#include <initializer_list>

#include "enemy/egg.h"
#include "enemy/enemy_ai_move.h"
#include "enemy/enemy_frame.h"
#include "enemy/enemy_kind_desc.h"
#include "enemy/enemy_query.h"
#include "enemy/enemy_script.h"
#include "framework/walker_query.h"
#include "render/angle.h"
#include "render/stage_hit.h"
#include "renderlib/scene/zv_math.h"

namespace {
// Kind actions the requests enter.
enum KindAction : int {
  // The numbers repeat between kinds: 13 is agitate, threat or catching an egg, depending on the
  // enemy. A number therefore means something only together with the kind, and a function that
  // several kinds can call must check the kind or ask the descriptor before it enters one.
  kActAgitate = 13,  // Stegosaurus, Triceratops, Ankylosaurus
  kActThreat = 13,   // Tyrannosaurus
  kActHunting = 15,  // Tyrannosaurus; 16 eats
  kActHuntingEat = 16,
  kActCatchEgg = 13,  // Oviraptor
  kActSit = 16,       // Oviraptor
  kActSitSleep = 17,  // Oviraptor
  kActTakeOff = 14,   // Pteranodon
  kActLanding = 15,
  kActLandRotate = 16,
  kActPeck = 18,
  kActWarmEgg = 19,
  kActTailAtTRex = 15,  // Ankylosaurus
  kActLieFlat = 16,
  kActDustBath = 17,
  kActNeckUp = 14,  // Apatosaurus
  kActShout = 14,   // Parasaurolophus
};
// Bits of the enemy's collision field. The jump without collision clears the first, and the ground
// correction requests set and clear the second.
constexpr uint32_t kCollWallPush = 0x1, kCollGroundFollow = 0x2;
// The two attack phases that Ai_check_status_atk_return reports as the return from an attack.
constexpr int32_t kAttackReturnPhaseA = 5, kAttackReturnPhaseB = 6;
constexpr float kJumpMaxAngle = 90.0f;

// Null when no enemy is current, so callers test it before they use the result.
EnemyWork* Me() { return EnemyScriptCurrent(); }
const EnemyKindDesc* Desc(const EnemyWork* e) { return EnemyKindDescOf(e->kind); }

// Argument i of a form with n arguments, i counting from 0. Because EnemyArg counts from the last
// argument, n must be the full length of the form: a wrong n shifts every value read.
float Arg(lua_State* L, int i, int n) { return static_cast<float>(EnemyArg(L, i, n)); }
int PushBool(lua_State* L, bool b) {
  lua_pushboolean(L, b);
  return 1;
}

// Descriptor functions are optional; a kind without one makes the request do nothing.
void Run(EnemyFunc f, EnemyWork* e) {
  if (f != nullptr) f(e);
}

// The request forms: x, y, z, arrive; x, z, arrive (y 0); arrive, frames
// (the player, followed for that many frames).
void PointRequest(EnemyWork* e, lua_State* L, int n) {
  // n may exceed the four values read here. FlyTo passes 5 and reads the fifth itself, and the
  // same n keeps both reading from the same start.
  e->move_target = zvVec{Arg(L, 0, n), Arg(L, 1, n), Arg(L, 2, n)};
  e->arrive_distance = Arg(L, 3, n);
}
// A point given with a height that the move measures on the ground: the
// target is (x, 0, z), so a height does not keep it from arriving.
void GroundPointRequest(EnemyWork* e, lua_State* L) {
  PointRequest(e, L, 4);
  // With the target (10, 7, 20) stored as (10, 0, 20), the 7 no longer counts in the distance
  // compared with arrive_distance.
  e->move_target.y = 0.0f;
}
void FlatRequest(EnemyWork* e, lua_State* L) {
  e->move_target = zvVec{Arg(L, 0, 3), 0.0f, Arg(L, 1, 3)};
  e->arrive_distance = Arg(L, 2, 3);
}
void PlayerRequest(EnemyWork* e, lua_State* L) {
  // This is the player's position at the time of the request. The counter restarts at 0 so that
  // the new limit covers this request in full, whatever an earlier one had used up.
  e->move_target = GetWalkerPosition();
  e->arrive_distance = Arg(L, 0, 2);
  e->move_counter_limit = EnemyArgInt(L, 1, 2);
  e->move_counter = 0;
}

void Attack(EnemyWork* e, int32_t kind, bool unless_in_it) {
  // The kind is stored in both cases, so an attack already running that is left in place still has
  // its attack_kind replaced.
  e->attack_kind = kind;
  if (unless_in_it)
    EnemyChangeActionIfNew(e, kActAttack);
  else
    EnemyChangeAction(e, kActAttack);
}

// Attacks on the spot: the variant, action 6 (restarted).
template <int32_t Kind>
int SpotAttack(lua_State*) {
  if (Me()) Attack(Me(), Kind, false);
  return 0;
}
// Attacks towards a point (x, y, z, arrive).
template <int32_t Kind, bool UnlessInIt>
int PointAttack(lua_State* L) {
  if (!Me()) return 0;
  PointRequest(Me(), L, 4);
  Attack(Me(), Kind, UnlessInIt);
  return 0;
}
// Attacks on the player (arrive, frames).
template <int32_t Kind, bool UnlessInIt>
int PlayerAttack(lua_State* L) {
  if (!Me()) return 0;
  PlayerRequest(Me(), L);
  Attack(Me(), Kind, UnlessInIt);
  return 0;
}
// Attacks towards a flat point (x, z, arrive). These kinds have one attack
// variant, so the attack kind is left as it is: a follow bit an earlier
// lock form set stays, and the attack goes on after the player. The move
// counter starts afresh, so a lock form's spent counter does not break the
// new attack off at once.
template <bool UnlessInIt>
int FlatAttack(lua_State* L) {
  if (!Me()) return 0;
  FlatRequest(Me(), L);
  // Only the counter is reset; the limit keeps its earlier value.
  Me()->move_counter = 0;
  if (UnlessInIt)
    EnemyChangeActionIfNew(Me(), kActAttack);
  else
    EnemyChangeAction(Me(), kActAttack);
  return 0;
}

template <int Action>
int EnterUnlessIn(lua_State*) {
  if (Me()) EnemyChangeActionIfNew(Me(), Action);
  return 0;
}
// Unlike EnterUnlessIn, this form asks for the change even when the enemy is already in the
// action.
template <int Action>
int Enter(lua_State*) {
  if (Me()) EnemyChangeAction(Me(), Action);
  return 0;
}
template <int Option, int Action>
int OptionEnterUnlessIn(lua_State*) {
  if (!Me()) return 0;
  // Stored even if the action is already running, so a repeated call can change the option without
  // a restart.
  Me()->action_option = Option;
  EnemyChangeActionIfNew(Me(), Action);
  return 0;
}
template <int Option>
int Peck(lua_State*) {
  if (!Me()) return 0;
  Me()->action_option = Option;
  EnemyChangeAction(Me(), kActPeck);
  return 0;
}

// The kind's end function of a descriptor field.
template <EnemyFunc EnemyKindDesc::*Field>
int EndOf(lua_State*) {
  // A field of the descriptor is chosen at compile time, which lets one function serve all the end
  // requests. Both a kind without a descriptor and an empty field are passed over.
  if (Me() && Desc(Me())) Run(Desc(Me())->*Field, Me());
  return 0;
}

bool Flying(const EnemyWork* e) {
  const EnemyKindDesc* d = Desc(e);
  // A kind whose descriptor has no flying test counts as being on the ground.
  return d != nullptr && d->flying != nullptr && d->flying(e);
}

float WingLength(const EnemyWork* e) {
  const EnemyKindDesc* d = e ? Desc(e) : nullptr;
  // Zero stands for no enemy, no descriptor or no wing function.
  return d != nullptr && d->wing_length != nullptr ? d->wing_length(e) : 0.0f;
}

// angle, power: the split of the power between the ground and the height.
void JumpSpeeds(EnemyWork* e, float angle, float power) {
  // The angle is held between 0 and 90 degrees. At 0 all the power goes into target_speed, at 90
  // all into jump_speed; 45 degrees with power 10 gives about 7.07 to each. An angle of 120 acts
  // as 90, and one of -20 as 0.
  float a = angle < 0.0f ? 0.0f : angle;
  // The test is negated because every comparison with NaN is false: NaN passes the line above
  // unchanged and is turned into 90 here.
  if (!(a <= kJumpMaxAngle)) a = kJumpMaxAngle;  // NaN too
  const zvAngle b = DegToAngle(a);
  // A power that is no number jumps nowhere: the jump step would carry it on.
  const float p = std::isfinite(power) ? power : 0.0f;
  e->target_speed = zvCos(b) * p;
  e->jump_speed = zvSin(b) * p;
}
void EnterJump(EnemyWork* e) {
  const EnemyKindDesc* d = Desc(e);
  // A negative jump_action marks a kind without a jump; it goes to idle, though the speeds have
  // already been stored.
  EnemyChangeAction(e, d != nullptr && d->jump_action >= 0 ? d->jump_action : kActIdle);
}
int JumpToDir(lua_State* L, bool no_collision) {
  EnemyWork* e = Me();
  if (!e) return 0;
  // Only the wall bit is cleared, the other collision bits stay. The form with collision leaves
  // the bit as it finds it and does not set it.
  if (no_collision) e->collision &= ~kCollWallPush;
  // The arguments are angle, power, x, z. The enemy's own height fills in y, so the target is
  // level with it when the turn towards it is worked out below.
  e->move_target = zvVec{Arg(L, 2, 4), e->task.position.y, Arg(L, 3, 4)};
  JumpSpeeds(e, Arg(L, 0, 4), Arg(L, 1, 4));
  e->target_angle = EnemyTargetAngle(&e->task, e->move_target);
  // Option 1 marks a jump with a direction to turn to; Ai_jump stores 0 for a jump that has none.
  e->action_option = 1;
  EnterJump(e);
  return 0;
}

int Hunt(lua_State* L, int32_t option) {
  EnemyWork* e = Me();
  // An enemy that already has prey ignores the request, so a script may repeat it without changing
  // the prey.
  if (!e || e->prey != nullptr) return 0;
  const int32_t id = EnemyArgInt(L, 0, 2);
  EnemyWork* prey = EnemyFindById(id);
  // No such enemy, or itself: nothing to hunt.
  if (prey == nullptr || prey == e) return 0;
  e->arrive_distance = Arg(L, 1, 2);
  e->prey = prey;
  if (EnemyDead(prey) || EnemyAction(prey) == kActDie) return 0;
  // The option tells the two requests apart: 0 from Ai_hunting, 1 from Ai_hunting_no_eat. It must
  // be in place before the action starts.
  e->action_option = option;
  EnemyChangeAction(e, kActHunting);
  return 0;
}

template <int32_t Kind>
int FlyToChara(lua_State* L) {
  EnemyWork* e = Me();
  if (!e) return 0;
  // The target is kept as an id and not as a position, and move_target is left alone. The follow
  // bit is the same one LockFly uses; what differs is attack_target_id, which LockFly sets to -1
  // when it aims at the player.
  e->attack_target_id = EnemyArgInt(L, 0, 2);
  e->arrive_distance = Arg(L, 1, 2);
  // Both counters get -1 here, where a request on the player stores a frame limit and starts
  // counting at 0.
  e->move_counter = e->move_counter_limit = -1;
  Attack(e, Kind, false);
  return 0;
}
template <int32_t Kind>
int LockFly(lua_State* L) {
  EnemyWork* e = Me();
  if (!e) return 0;
  PlayerRequest(e, L);
  e->attack_target_id = -1;
  Attack(e, Kind, false);
  return 0;
}
// x, y, z, arrive, keep.
template <int Action>
int FlyTo(lua_State* L) {
  EnemyWork* e = Me();
  if (!e) return 0;
  PointRequest(e, L, 5);
  e->keep_flying = EnemyArgInt(L, 4, 5);
  EnemyChangeAction(e, Action);
  return 0;
}
}  // namespace

int Ai_eat_start(lua_State*) {
  EnemyWork* e = Me();
  // A negative eat_action means the kind has no eating action, so the request is dropped.
  if (e && Desc(e) && Desc(e)->eat_action >= 0) EnemyChangeActionIfNew(e, Desc(e)->eat_action);
  return 0;
}
int Ai_eat_end(lua_State* L) { return EndOf<&EnemyKindDesc::eat_end>(L); }

int Ai_agitate(lua_State*) {
  EnemyWork* e = Me();
  // The kind check is needed because 13 is a different action elsewhere: on a Tyrannosaurus it
  // would start the threat, on an Oviraptor the egg catch.
  if (e && (e->kind == kEnemyStego || e->kind == kEnemyTricera || e->kind == kEnemyAnkylo))
    EnemyChangeActionIfNew(e, kActAgitate);
  return 0;
}

int Ai_sleep_start(lua_State*) {
  EnemyWork* e = Me();
  if (!e || !Desc(e) || Desc(e)->sleep_action < 0) return 0;
  // For the Oviraptor option 1 marks sleep as opposed to sitting, and Ai_sit_end reads it to
  // choose the matching end function.
  if (e->kind == kEnemyOvi) e->action_option = 1;
  EnemyChangeActionIfNew(e, Desc(e)->sleep_action);
  return 0;
}
int Ai_sleep_end(lua_State* L) { return EndOf<&EnemyKindDesc::sleep_end>(L); }

int Ai_tail_attack_S(lua_State* L) { return SpotAttack<0>(L); }
int Ai_tail_attack_L(lua_State* L) { return SpotAttack<1>(L); }
int Ai_tail_strike_attack(lua_State* L) { return SpotAttack<2>(L); }
int Ai_move_tail_attack_S(lua_State* L) { return PointAttack<kAttackToPoint | 0, false>(L); }
int Ai_move_tail_attack_L(lua_State* L) { return PointAttack<kAttackToPoint | 1, false>(L); }
int Ai_move_tail_strike_attack(lua_State* L) { return PointAttack<kAttackToPoint | 2, false>(L); }
int Ai_lock_move_tail_attack_S(lua_State* L) {
  return PlayerAttack<kAttackToPoint | kAttackFollowPlayer | 0, false>(L);
}
int Ai_lock_move_tail_attack_L(lua_State* L) {
  // The parts combine to 0x301: variant 1 in the low byte, 0x100 to follow the player and 0x200 to
  // go to a point.
  return PlayerAttack<kAttackToPoint | kAttackFollowPlayer | 1, false>(L);
}
int Ai_lock_move_tail_strike_attack(lua_State* L) {
  return PlayerAttack<kAttackToPoint | kAttackFollowPlayer | 2, false>(L);
}
int Ai_scratch_attack(lua_State* L) { return FlatAttack<true>(L); }
int Ai_lock_scratch_attack(lua_State* L) { return PlayerAttack<kAttackFollowPlayer, true>(L); }

int Ai_jump(lua_State* L) {
  EnemyWork* e = Me();
  if (!e) return 0;
  JumpSpeeds(e, Arg(L, 0, 2), Arg(L, 1, 2));
  // Clears the mark a directed jump may have left, as both kinds of jump enter the same action.
  e->action_option = 0;
  EnterJump(e);
  return 0;
}
int Ai_jump_target_dir(lua_State* L) { return JumpToDir(L, false); }
int Ai_jump_target_dir_no_coll(lua_State* L) { return JumpToDir(L, true); }

int Ai_stop_atk_move(lua_State*) {
  // Only raises a flag; the running action and its target are not changed here.
  if (Me()) Me()->stop_attack_move = 1;
  return 0;
}

int Ai_charge_bite_attack(lua_State* L) { return PointAttack<0, true>(L); }
int Ai_lock_charge_bite_attack(lua_State* L) { return PlayerAttack<kAttackFollowPlayer, true>(L); }
int Ai_spot_bite_attack(lua_State* L) { return SpotAttack<1>(L); }
int Ai_tail_attack(lua_State* L) { return SpotAttack<2>(L); }
int Ai_threat(lua_State* L) { return Enter<kActThreat>(L); }
int Ai_hunting(lua_State* L) { return Hunt(L, 0); }
int Ai_hunting_no_eat(lua_State* L) { return Hunt(L, 1); }
int Ai_hunting_eat_end(lua_State* L) { return EndOf<&EnemyKindDesc::hunting_eat_end>(L); }
int Ai_check_hunting(lua_State* L) {
  // Eating the prey counts as hunting too, so the answer stays true when the enemy passes from
  // action 15 to 16.
  return PushBool(L, Me() && (EnemyAction(Me()) == kActHunting || EnemyAction(Me()) == kActHuntingEat));
}

// The Triceratops' charges store their point on the ground.
template <int32_t Kind>
int ChargeAttack(lua_State* L) {
  if (!Me()) return 0;
  GroundPointRequest(Me(), L);
  Attack(Me(), Kind, true);
  return 0;
}
int Ai_charge_attack(lua_State* L) { return ChargeAttack<0>(L); }
int Ai_charge_around_attack(lua_State* L) { return ChargeAttack<1>(L); }
int Ai_charge_raise_attack(lua_State* L) { return ChargeAttack<2>(L); }
int Ai_lock_charge_attack(lua_State* L) { return PlayerAttack<kAttackFollowPlayer | 0, true>(L); }
int Ai_lock_charge_around_attack(lua_State* L) { return PlayerAttack<kAttackFollowPlayer | 1, true>(L); }
int Ai_lock_charge_raise_attack(lua_State* L) { return PlayerAttack<kAttackFollowPlayer | 2, true>(L); }

int Ai_tricera_fight_start(lua_State* L) {
  EnemyWork* e = Me();
  // A fight needs two different live Triceratops that are both free. Checking both roles before
  // writing anything keeps the pairs exclusive: neither side can be taken out of a fight it is
  // already in.
  if (!e || e->fight_role != 0) return 0;
  EnemyWork* other = EnemyFindLiveById(EnemyArgInt(L, 0, 1));
  if (other == nullptr || other == e || other->kind != kEnemyTricera || other->fight_role != 0) return 0;
  // The caller takes role 1 and the other role 2, and each points to its partner.
  // Ai_tricera_fight_end relies on this to find both from either side.
  e->fight_role = 1;
  e->fight_partner = other;
  other->fight_role = 2;
  other->fight_partner = e;
  return 0;
}

int Ai_tricera_fight_end(lua_State*) {
  EnemyWork* e = Me();
  if (!e || e->fight_role == 0 || !Desc(e) || !Desc(e)->fight_end) return 0;
  EnemyWork* partner = e->fight_partner;
  // Either fighter may end the fight. Both pointers are taken before the first fight_end call, so
  // the second call does not depend on what the first does to the roles and partner fields. If
  // role 2 calls, its partner is still ended first, as role 1.
  EnemyWork* first = e->fight_role == 1 ? e : partner;
  EnemyWork* second = e->fight_role == 1 ? partner : e;
  if (first != nullptr) Desc(e)->fight_end(first, 1);
  if (second != nullptr) Desc(e)->fight_end(second, 2);
  return 0;
}
int Ai_check_tricera_fight(lua_State* L) { return PushBool(L, Me() && Me()->fight_role != 0); }

int Ai_fly_to_target_pos(lua_State* L) { return FlyTo<kActWalk>(L); }
int Ai_hsp_fly_to_target_pos(lua_State* L) { return FlyTo<kActRun>(L); }
int Ai_flutter_fly_to_target_pos(lua_State* L) {
  EnemyWork* e = Me();
  if (!e) return 0;
  PointRequest(e, L, 5);
  e->keep_flying = EnemyArgInt(L, 4, 5);
  const float dx = e->move_target.x - e->task.position.x, dy = e->move_target.y - e->task.position.y,
              dz = e->move_target.z - e->task.position.z;
  // The target is stored in any case, but the action changes only if the enemy is farther away
  // than the arrive distance, height included. At an offset of (3, 4, 0) the distance is 5: an
  // arrive of 4 starts the flight, an arrive of 5 does not.
  if (sqrtf(dx * dx + dy * dy + dz * dz) > e->arrive_distance) EnemyChangeAction(e, kActFullRun);
  return 0;
}
int Ai_fly_high_from_ground(lua_State* L) {
  EnemyWork* e = Me();
  if (!e) return 0;
  // The height is relative to where the enemy is now: at y 2 an argument of 10 gives a target of
  // 12. Ai_landing_target_height takes an absolute height instead. The target's x and z keep their
  // old values.
  e->move_target.y = e->task.position.y + Arg(L, 0, 1);
  EnemyChangeAction(e, kActTakeOff);
  return 0;
}
int Ai_landing(lua_State*) {
  EnemyWork* e = Me();
  // A landing in progress is not restarted and keeps the height it began with.
  if (!e || EnemyAction(e) == kActLanding) return 0;
  const StageHitMask* m = GetStageHitMask(e->kind);
  float h;
  // h is set only when ground is found below the enemy. With no mask or no ground the enemy stays
  // in its current action, as there is no height to land at.
  if (m == nullptr ||
      StageGroundHeight(e->task.position.x, e->task.position.z, &h, nullptr, m->ground) != kStageHitFound)
    return 0;
  e->move_target.y = h;
  EnemyChangeAction(e, kActLanding);
  return 0;
}
int Ai_landing_target_height(lua_State* L) {
  EnemyWork* e = Me();
  if (!e || EnemyAction(e) == kActLanding) return 0;
  e->move_target.y = Arg(L, 0, 1);
  EnemyChangeAction(e, kActLanding);
  return 0;
}
int Ai_land_rotate_to_target_angle(lua_State* L) {
  if (!Me()) return 0;
  Me()->target_angle = Arg(L, 0, 1);
  EnemyChangeAction(Me(), kActLandRotate);
  return 0;
}
int Ai_land_rotate_to_target_pos(lua_State* L) {
  if (!Me()) return 0;
  // The angle is worked out once, from the enemy's present place and facing; the point itself is
  // not kept.
  Me()->target_angle = EnemyTargetAngle(&Me()->task, zvVec{Arg(L, 0, 3), Arg(L, 1, 3), Arg(L, 2, 3)});
  EnemyChangeAction(Me(), kActLandRotate);
  return 0;
}
int Ai_fly_rush_attack_to_target_pos(lua_State* L) { return PointAttack<0, false>(L); }
int Ai_fly_pick_attack_to_target_pos(lua_State* L) { return PointAttack<1, false>(L); }
int Ai_fly_rush_attack_to_target_chara(lua_State* L) { return FlyToChara<kAttackFollowPlayer | 0>(L); }
int Ai_fly_pick_attack_to_target_chara(lua_State* L) { return FlyToChara<kAttackFollowPlayer | 1>(L); }
int Ai_lock_fly_rush_attack(lua_State* L) { return LockFly<kAttackFollowPlayer | 0>(L); }
int Ai_lock_fly_pick_attack(lua_State* L) { return LockFly<kAttackFollowPlayer | 1>(L); }
int Ai_peck_front(lua_State* L) { return Peck<0>(L); }
int Ai_peck_right(lua_State* L) { return Peck<1>(L); }
int Ai_peck_left(lua_State* L) { return Peck<2>(L); }
int Ai_peck_chewing(lua_State* L) { return Peck<3>(L); }
int Ai_warm_egg_start(lua_State*) {
  // The request is ignored in the air; the enemy has to be on the ground first.
  if (Me() && !Flying(Me())) EnemyChangeAction(Me(), kActWarmEgg);
  return 0;
}
int Ai_warm_egg_end(lua_State* L) {
  // The action is checked first so that a late or repeated end request does not run the end
  // function during some other action.
  if (Me() && EnemyAction(Me()) == kActWarmEgg) return EndOf<&EnemyKindDesc::warm_egg_end>(L);
  return 0;
}
int Ai_check_now_flying(lua_State* L) { return PushBool(L, Me() && Flying(Me())); }
int Ai_set_effective_grand_correct(lua_State*) {
  if (Me()) Me()->collision |= kCollGroundFollow;
  return 0;
}
int Ai_set_invalid_grand_correct(lua_State*) {
  if (Me()) Me()->collision &= ~kCollGroundFollow;
  return 0;
}
int Ai_check_status_atk_return(lua_State* L) {
  const EnemyWork* e = Me();
  // The phase is compared only during the attack action, since the phase numbers 5 and 6 could
  // equally occur in another action.
  return PushBool(
      L, e && EnemyAction(e) == kActAttack && (e->phase == kAttackReturnPhaseA || e->phase == kAttackReturnPhaseB));
}
int Ai_get_wing_length(lua_State* L) {
  lua_pushnumber(L, WingLength(Me()));
  return 1;
}
int Ai_check_putera_grand_obstacle(lua_State* L) {
  EnemyWork* e = Me();
  const StageHitMask* m = e ? GetStageHitMask(e->kind) : nullptr;
  if (m == nullptr || Desc(e) == nullptr) return PushBool(L, false);
  const float length = Arg(L, 0, 1), yaw = EnemyFacingYaw(e), wing = WingLength(e);
  // Casts one level ray along the facing from each wing tip, at the enemy's own height. The first
  // side that hits decides the answer, so with obstacles on both sides it is the +90 side's
  // distance, even if the other is nearer.
  for (float side : {90.0f, -90.0f}) {
    const zvVec tip = PointAtHeading(e->task.position, yaw + side, wing, e->task.position.y);
    const zvVec end = PointAtHeading(tip, yaw, length, tip.y);
    zvVec hit;
    if (StageRayHitPoint(&hit, &tip, &end, m->ground) != kStageHitFound) continue;
    // The distance is measured from the enemy's position and not from the wing tip: with a wing
    // length of 3 and a hit 4 ahead of the tip, the script gets 5.
    const float dx = hit.x - e->task.position.x, dy = hit.y - e->task.position.y, dz = hit.z - e->task.position.z;
    lua_pushnumber(L, sqrtf(dx * dx + dy * dy + dz * dz));
    return 1;
  }
  // The script gets a number on a hit and the boolean false otherwise, so it has to tell the two
  // apart.
  return PushBool(L, false);
}

int Ai_check_egg(lua_State* L) { return PushBool(L, EggFindByNo(EnemyArgInt(L, 0, 1)) != nullptr); }
int Ai_catch_egg(lua_State* L) {
  EnemyWork* e = Me();
  // An enemy that already has something linked to its task does not start another catch.
  if (!e || e->task.link != nullptr) return 0;
  e->target_egg = EnemyArgInt(L, 0, 1);
  EnemyChangeAction(e, kActCatchEgg);
  return 0;
}
int Ai_catch_egg_end(lua_State* L) {
  if (Me() && EnemyAction(Me()) == kActCatchEgg) return EndOf<&EnemyKindDesc::catch_egg_end>(L);
  return 0;
}
int Ai_check_egg_catch(lua_State* L) { return PushBool(L, EggIsCaught(EnemyArgInt(L, 0, 1))); }
int Ai_check_any_egg_catch(lua_State* L) { return PushBool(L, EggCheckAnyCaught()); }
int Ai_check_my_egg_catch(lua_State* L) { return PushBool(L, Me() && EggIsAttached(Me())); }
int Ai_get_egg_pos(lua_State* L) {
  // Starts at zero so that three defined numbers are returned even if no position is filled in.
  zvVec p = {0.0f, 0.0f, 0.0f};
  EggGetPos(&p, EnemyArgInt(L, 0, 1));
  lua_pushnumber(L, p.x);
  lua_pushnumber(L, p.y);
  lua_pushnumber(L, p.z);
  return 3;
}
int Ai_get_near_egg_id(lua_State* L) {
  lua_pushnumber(L, EggFindNearest(zvVec{Arg(L, 0, 3), Arg(L, 1, 3), Arg(L, 2, 3)}));
  return 1;
}
int Ai_sit_idle_start(lua_State* L) { return OptionEnterUnlessIn<0, kActSit>(L); }
int Ai_sit_start(lua_State* L) { return OptionEnterUnlessIn<0, kActSit>(L); }
int Ai_sit_sleep_start(lua_State* L) { return OptionEnterUnlessIn<1, kActSitSleep>(L); }
int Ai_sit_end(lua_State* L) {
  if (!Me()) return 0;
  // The option stored by the start request decides: 1 for sleep, 0 for sitting, and any other
  // value ends nothing. A start request that changes the option therefore also changes which end
  // function runs.
  if (Me()->action_option == 1) return EndOf<&EnemyKindDesc::sleep_end>(L);
  if (Me()->action_option == 0) return EndOf<&EnemyKindDesc::sit_end>(L);
  return 0;
}

int Ai_attack_to_target_pos(lua_State* L) { return FlatAttack<false>(L); }
int Ai_lock_attack_to_target_pos(lua_State* L) { return PlayerAttack<kAttackFollowPlayer, true>(L); }
int Ai_tail_attack_to_trex(lua_State* L) {
  EnemyWork* e = Me();
  if (!e) return 0;
  EnemyWork* t = EnemyFindLiveById(EnemyArgInt(L, 0, 1));
  // Only a live Tyrannosaurus is accepted as the target. It is stored in prey, the same field the
  // hunt uses, before the action that needs it begins.
  if (t == nullptr || t == e || t->kind != kEnemyTRex) return 0;
  e->prey = t;
  EnemyChangeAction(e, kActTailAtTRex);
  return 0;
}
int Ai_lie_flat_start(lua_State* L) { return EnterUnlessIn<kActLieFlat>(L); }
int Ai_lie_flat_end(lua_State* L) { return EndOf<&EnemyKindDesc::lie_flat_end>(L); }
int Ai_dust_bathing(lua_State* L) { return EnterUnlessIn<kActDustBath>(L); }
// These variant numbers are the same as those of the tail attacks above; which attack a number
// selects depends on the enemy's kind.
int Ai_left_foot_attack(lua_State* L) { return SpotAttack<0>(L); }
int Ai_right_foot_attack(lua_State* L) { return SpotAttack<1>(L); }
int Ai_feet_attack(lua_State* L) { return SpotAttack<2>(L); }
int Ai_rage_attack(lua_State* L) { return SpotAttack<3>(L); }
int Ai_neckup_start(lua_State* L) { return EnterUnlessIn<kActNeckUp>(L); }
int Ai_neckup_end(lua_State* L) { return EndOf<&EnemyKindDesc::neckup_end>(L); }
int Ai_shout(lua_State* L) { return Enter<kActShout>(L); }
