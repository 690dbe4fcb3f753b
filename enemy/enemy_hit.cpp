/*
 * Takes an enemy from a hit to a faded corpse. EnemyDamage lowers life and tallies the damage by
 * zone; EnemyApplyHits then reads the hitting player's slot and enters the damage or die action.
 * It stores hit_zones first, because the row functions choose the motion from them.
 * EnemyPlayDieRow also sets the move_counter limit that EnemyCorpseUpdate counts towards before it
 * fades the corpse and deletes the task; a held corpse waits for EnemyStartCorpseTimer instead.
 */
#include "enemy/enemy_hit.h"

#include <cstdio>
#include <cstdlib>

#include "effect/kill_marker.h"
#include "enemy/enemy_frame.h"
#include "enemy/enemy_kinds.h"
#include "enemy/enemy_query.h"
#include "framework/frame_tick.h"
#include "framework/player_record.h"
#include "framework/walker_query.h"
#include "render/model_draw.h"
#include "render/model_instance.h"
#include "render/model_manager.h"
#include "render/scene_render.h"
#include "sound/sound_manager.h"
#include "sound/sound_voices.h"

namespace {
// Zone bits in the order they are tested.
constexpr uint32_t kZoneOrder[] = {kHitHead, kHitNeck, kHitChest, kHitWaist, kHitLarm, kHitRarm,
                                   kHitLleg, kHitRleg, kHitTail,  kHitFin,   kHitHorn};
constexpr int32_t kArmorCue = 4363;
// A die row for these zones is taken only one time in five.
constexpr uint32_t kRareDieZones = kHitWaist | kHitLleg | kHitRleg;
constexpr float kCorpseNearBodies = 1.5f;
// Both fade distances lie below kFadeGoing, so a corpse that has begun to fade is neither counted
// nor tested against the walker and camera again.
constexpr float kFadeNow = 0.001f, kFadeNear = 0.0001f, kFadeGoing = 0.5f;

bool ValidPlayer(int p) { return p == 0 || p == 1; }

// The table must end with a row whose zones are 0: it stops the loop and is also the result when
// nothing matches. Earlier rows win when several match.
const EnemyDamageRow* PickRow(const EnemyDamageRow* rows, uint32_t zones) {
  const EnemyDamageRow* r = rows;
  while (r->zones != 0 && !(r->zones & zones)) ++r;
  return r;
}

const EnemyDamageRow* DefaultRow(const EnemyDamageRow* rows) {
  const EnemyDamageRow* r = rows;
  while (r->zones != 0) ++r;
  return r;
}

void PlayRow(EnemyWork* e, const EnemyDamageRow& row) {
  EnemyPlayRequest(e, MotionRequest{row.next_phase, row.motion, row.blend});
}

// The far fade drops to a tiny value once the corpse counter reaches its time.
void CountCorpse(EnemyWork* e) {
  // With a limit of 60, the first 60 calls count up and the 61st starts the fade.
  if (e->move_counter + 1 > e->move_counter_limit) {
    e->move_counter = e->move_counter_limit;
    e->task.model.far_fade_distance = kFadeNow;
  } else {
    e->move_counter += 1;
  }
}

// The game camera's facing: from its eye to its target in the ground plane.
bool BehindCamera(const zvVec& p) {
  const CameraRecord* c = GetCurrentCamera();
  if (c == nullptr) return false;
  const float fx = c->data.look.target[0] - c->data.eye[0], fz = c->data.look.target[2] - c->data.eye[2];
  const float px = p.x - c->data.eye[0], pz = p.z - c->data.eye[2];
  // The dot product is negative when the point lies more than 90 degrees from the facing; exactly
  // sideways does not count as behind.
  return fx * px + fz * pz < 0.0f;
}

// One line a shot death: the kind, the enemy and the die motion its die
// enter started.
void LogDeath(const EnemyWork* e) {
  const DinoKind* k = EnemyKindRow(e->kind);
  const char* motion = e->motion_names != nullptr && e->motion_no >= 0 ? e->motion_names[e->motion_no] : "no motion";
  printf("Die: %s %d plays %s at frame %llu\n", k != nullptr ? k->name : "unknown kind", e->id, motion,
         static_cast<unsigned long long>(FrameTick()));
}
}  // namespace

uint32_t EnemyZoneOf(uint32_t bits) {
  for (uint32_t z : kZoneOrder)
    if (bits & z) return z;
  return kHitColl;
}

uint32_t EnemyPartBits(const ModelInstance* instance, int32_t part) {
  const ModelEntry* m = GetInstanceModel(instance);
  // The zone table is indexed by model node, so a part number outside the node count must not
  // reach it.
  if (m == nullptr || m->hitZones == nullptr || part < 0 || part >= m->object->nodeCount) return 0;
  return m->hitZones[part];
}

void EnemyDamage(EnemyWork* e, int32_t damage, int player, int weapon, int32_t part) {
  if (e == nullptr || part < 0) return;
  // Score and hit count come before the life check, so a hit on an enemy at 0 life still counts
  // until its die action starts.
  if (EnemyAction(e) != kActDie && weapon != 0 && ValidPlayer(player)) {
    AddPlayerScore(player, EnemyPlayerDistance(e));
    CountPlayerHit(player);
  }
  if (e->life < 1) return;
  const uint32_t bits = EnemyPartBits(&e->task.model, part);
  int32_t d = damage;
  if (bits & kHitHard) {
    // Integer division rounds down: 15 damage on a hard part becomes 7, and 1 becomes 0.
    d = damage / 2;
    if (e->kind == kEnemyAnkylo) SoundPlayAtObject(kArmorCue, 1.0f, e);
  }
  e->life -= d;
  const uint32_t zone = EnemyZoneOf(bits);
  // One zone goes into one tally. The Tyrannosaurus masks hold chest, arms, waist and legs, so its
  // head hits land in body_damage.
  if (zone & e->front_zones)
    e->front_damage += d;
  else if (zone & e->back_zones)
    e->back_damage += d;
  else
    e->body_damage += d;
  // A vital hit kills whatever the damage was, but the tallies above keep only the computed
  // amount.
  if (ValidPlayer(player) && e->hit[player].vital)
    e->life = 0;
  else if (e->life < 1)
    e->life = 0;
}

void EnemyApplyHits(EnemyWork* e) {
  const int p = e->hitting_player;
  if (!ValidPlayer(p) || e->hit[p].part < 0) return;
  const EnemyHitSlot& slot = e->hit[p];
  const uint32_t bits = EnemyPartBits(&e->task.model, slot.part);
  if (e->life > 0) {
    PlayEnemyDamageCry(e);
    const bool in_damage = EnemyAction(e) == kActDamage;
    // A rocket skips the gate unless the damage action is already running. For other hits a
    // negative gate blocks the reaction, and a positive one uses up one call each: at 2, two calls
    // are absorbed and the third can react.
    if (!(slot.weapon == kWeaponRocket && !in_damage)) {
      if (e->damage_gate < 0) return;
      if (e->damage_gate > 0) {
        e->damage_gate -= 1;
        return;
      }
      if (in_damage) return;
    }
    e->hit_zones = EnemyZoneOf(bits);
    EnemyChangeAction(e, kActDamage);
    // Cleared after the change, so a gate value set by the action's enter function does not last.
    e->damage_gate = 0;
    return;
  }
  // Keeps the kill from being logged, and the die action from being entered, a second time.
  if (EnemyAction(e) == kActDie) return;
  e->hit_zones = EnemyZoneOf(bits);
  if ((bits & kHitVital) && slot.vital) e->hit_zones |= kHitVital;
  LogPlayerKill(p, e);
  EnemyChangeAction(e, kActDie);
  // Must follow the action change, since it prints the motion that the die enter started.
  LogDeath(e);
}

int32_t EnemyGetHitPart(const EnemyWork* e, int player) {
  if (e == nullptr || !ValidPlayer(player)) return -1;
  return e->hit[player].part;
}

bool EnemyIsVitalPart(const ModelInstance* instance, int32_t part) {
  return (EnemyPartBits(instance, part) & kHitVital) != 0;
}

int EnemyIsVitalHit(const EnemyWork* e, int player, int32_t part) {
  if (e == nullptr || !ValidPlayer(player)) return 0;
  return EnemyIsVitalPart(&e->task.model, part) && e->hit[player].vital != 0;
}

uint32_t EnemyGetPartArmorFlag(const ModelInstance* instance, int32_t part) {
  return EnemyPartBits(instance, part) & kHitHard ? kHitHard : 1u;
}

int EnemyDamageLevel(const EnemyWork* e) {
  // Avoids dividing by zero. As an example of the levels, 90 life of 200 is 45 percent, level 2,
  // while full life gives 0.
  if (e->max_life == 0) return 0;
  const double pct = static_cast<double>(e->life) * 100.0 / static_cast<double>(e->max_life);
  if (pct >= 60.0 && pct <= 99.0) return 1;
  if (pct >= 40.0 && pct <= 59.0) return 2;
  if (pct >= 1.0 && pct <= 39.0) return 3;
  return 0;
}

void EnemyPlayDamageRow(EnemyWork* e, const EnemyDamageRow* rows) {
  if (rows != nullptr) PlayRow(e, *PickRow(rows, e->hit_zones));
}

void EnemyPlayDieRow(EnemyWork* e, const EnemyDamageRow* rows) {
  if (rows == nullptr) return;
  if (e->die_flags & kDieHeldCorpse) {
    PlayRow(e, *DefaultRow(rows));
    return;
  }
  e->move_counter = 0;
  // Gives a limit from 60 to 299, so corpses do not all fade after the same time.
  e->move_counter_limit = rand() % 240 + 60;
  if (e->target_no == WalkerTargetNumber() && StageTargetsLeft() == 0) e->final_target = 1;
  for (const EnemyDamageRow* r = rows; r->zones != 0; ++r) {
    if (!(r->zones & e->hit_zones)) continue;
    // The roll depends on the zones hit, not on the row, and is repeated for each matching row.
    // With a single matching row, a waist hit plays it one time in five and otherwise falls
    // through to the default.
    if ((e->hit_zones & kRareDieZones) && rand() % 5 != 0) continue;
    PlayRow(e, *r);
    return;
  }
  e->life = 0;
  e->no_cull = 1;
  PlayRow(e, *DefaultRow(rows));
}

void EnemyResumeAfterDamage(EnemyWork* e) {
  // Read before the change, which overwrites previous_action with the damage action.
  const int before = e->previous_action;
  EnemyChangeAction(e, before == kActWalk || before == kActRun || before == kActAttack ? before : kActIdle);
}

void EnemyCorpseUpdate(EnemyWork* e) {
  ModelInstance* m = &e->task.model;
  if (e->die_flags & kDieHeldCorpse) {
    if (!EnemyDead(e)) {
      if (EnemyMotionDone(e, 0.0f)) e->task.group_byte1 = 1;
      return;
    }
    if (!(e->die_flags & kDieCorpseTimed)) return;
    CountCorpse(e);
    if (m->alpha <= 0.0f) DeleteTask(&e->task);
    return;
  }
  if (!EnemyDead(e)) {
    // Half the motion is the margin for the kill marker: a last frame of 101 gives 50.
    const float half = static_cast<float>(GetMotionLastFrame(m) - 1) * 0.5f;
    if (EnemyMotionDone(e, half) && e->target_no == WalkerTargetNumber()) StartKillMarker(e);
    if (EnemyMotionDone(e, 0.0f)) e->task.group_byte1 = 1;
  } else if (m->far_fade_distance > kFadeGoing) {
    // A negative limit turns the count off; the corpse then fades only through the distance or
    // camera test below.
    if (e->move_counter_limit >= 0) CountCorpse(e);
    zvVec waist;
    if (GetBoneWorldPos(&e->task, &waist, "west_root") >= 0) {
      const zvVec w = GetWalkerPosition();
      const float dx = waist.x - w.x, dy = waist.y - w.y, dz = waist.z - w.z;
      const float near = kCorpseNearBodies * e->body_length;
      // Squared lengths save a square root: a body length of 4 gives a radius of 6, compared as
      // 36. Distance is taken from the waist bone, the camera test from the task position.
      if (dx * dx + dy * dy + dz * dz < near * near || BehindCamera(e->task.position))
        m->far_fade_distance = kFadeNear;
    }
  }
  // The slot may be freed here, so callers must not use the enemy afterwards without checking it.
  if (EnemyDead(e) && m->alpha <= 0.0f) DeleteTask(&e->task);
}

void EnemyStartCorpseTimer(EnemyWork* e, int32_t frames) {
  // Works once per held corpse; later calls do not restart the count.
  if (!(e->die_flags & kDieHeldCorpse) || (e->die_flags & kDieCorpseTimed)) return;
  e->move_counter = 0;
  e->move_counter_limit = frames;
  e->die_flags |= kDieCorpseTimed;
}
