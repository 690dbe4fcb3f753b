/*
 * Flies the launcher's projectile as a task. RocketFire takes a task from the projectile group,
 * places and aims it; RocketUpdate then moves it one step per call until it meets the stage or its
 * life runs out. Enemy contact is tested apart from the movement: RocketHitsUpdate walks the group
 * and lets RocketHitTest apply the damage. Expiry and both kinds of explosion end in Remove, which
 * stops the flight sound before the task goes. Hits reach the scoring and reaction code through
 * the enemy's per-player hit slot and the player's shot log.
 */
#include "framework/rocket.h"

#include <cmath>
#include <cstring>

#include "cabinet/gun_input.h"
#include "enemy/enemy_work.h"
#include "framework/bitset.h"
#include "enemy/enemy_query.h"
#include "enemy/enemy_spawn.h"
#include "framework/game_param.h"
#include "framework/game_work.h"
#include "framework/player_record.h"
#include "framework/player_services.h"
#include "framework/player_walker.h"
#include "framework/shot.h"
#include "render/angle.h"
#include "render/model_draw.h"
#include "render/model_manager.h"
#include "render/scene_render.h"
#include "render/stage_hit.h"
#include "renderlib/scene/zv_math.h"
#include "sound/sound_manager.h"
#include "effect/particles.h"
#include "sound/sound_voices.h"

namespace {

enum { kDebugEndlessRounds = 9 };
constexpr uint32_t kSoftSurfaceBit = 32;
constexpr float kSoundRange = 200.0f;
constexpr float kContactMargin = 0.3f;
// RocketFire subtracts this from life to get trail_limit: a life of 200 gives 140, so the smoke is
// doubled while life counts from 199 down to 141.
constexpr int32_t kTrailFrames = 60;
const int32_t kFlightCues[2] = {1813, 1830};

// fmodf keeps the sign of its input, so a negative remainder is lifted by a turn: -450 becomes
// -90, then 270.
float Reduce360(float d) {
  d = fmodf(d, 360.0f);
  return d < 0.0f ? d + 360.0f : d;
}

// Without a walker the distance is 0, which RocketShakeStrength answers with its full 0.6.
float WalkerDistance(const zvVec& p) {
  const PlayerWalker* w = GetPlayerWalker();
  if (w == nullptr) return 0.0f;
  zvVec d = {p.x - w->task.position.x, p.y - w->task.position.y, p.z - w->task.position.z};
  return zvVecLength(&d);
}

// A voice number can pass to another sound once the flight cue has ended. Comparing the cue as
// well keeps a rocket from moving or stopping a voice that is no longer its own.
bool VoicePlaysCue(const RocketWork* r) {
  return r->flight_voice >= 0 && SoundIsVoicePlaying(static_cast<uint32_t>(r->flight_voice)) &&
         SoundGetVoiceCue(static_cast<uint32_t>(r->flight_voice)) == static_cast<int32_t>(r->flight_cue);
}

// The sound goes first because its voice number is read from the task being deleted; r must not be
// used after this call.
void Remove(RocketWork* r) {
  RocketStopSound(r);
  DeleteTask(&r->task);
}

}  // namespace

float RocketShakeStrength(float distance) {
  float s = (kShakeRange - distance) / kShakeRange * 0.6f;
  // Farther away the formula turns negative: no shake at all then.
  return s > 0.0f ? s : 0.0f;
}

// When the camera gives no view, out is left as it was, so callers fill it beforehand.
void RocketScreenPoint(zvVec* out, float x, float y, float depth, const CameraRecord* camera) {
  zvAngle fov = 0;
  float aspect = 0.0f;
  zvMatrix view, inverse;
  if (!GetCameraView(&fov, &aspect, &view, camera)) return;
  float t = tanf(static_cast<float>(fov / 2) * 9.58738e-05f);
  // Screen x 0 and 640 map to -1 and +1 of the half width, y 0 and 480 to +1 and -1 of the half
  // height. depth is negative in front of the camera, hence the minus signs.
  zvVec v = {t * -depth * aspect * (x - 320.0f) / 320.0f, t * -depth * (y - 240.0f) / -240.0f, depth};
  zvMatInverse(&inverse, &view);
  zvVecTransformPoint(out, &inverse, &v);
}

// The rocket aims at point when has_point is set; otherwise it aims far out under the gun's screen
// position. Player 0 starts at the left corner, player 1 at the right.
void RocketFire(int has_point, const zvVec* point, int player) {
  RocketWork* r = reinterpret_cast<RocketWork*>(CreateTask(kGroupProjectiles, 0));
  if (r == nullptr || player < 0 || player > 1) return;
  const CameraRecord* camera = GameCameraRecord();
  zvVec start = {0.0f, 0.0f, 0.0f};
  RocketScreenPoint(&start, player == 0 ? 0.0f : 640.0f, 480.0f, kRocketStartDepth, camera);
  if (const PlayerWalker* w = GetPlayerWalker()) start.y = w->task.position.y + 1.0f;
  zvVec target = point != nullptr ? *point : zvVec{0.0f, 0.0f, 0.0f};
  if (has_point == 0) {
    const GunInput* g = GetGunInput(player);
    RocketScreenPoint(&target, g->screen_x, g->screen_y, kRocketFarDepth, camera);
  }
  const RocketParam* p = GetRocketParam();
  zvVec d = {target.x - start.x, target.y - start.y, target.z - start.z};
  zvVecNormalize(&r->direction, &d);
  r->task.position = start;
  r->velocity = {r->direction.x * p->speed, r->direction.y * p->speed, r->direction.z * p->speed};
  r->life = static_cast<int32_t>(p->life);
  r->straight_frames = static_cast<int32_t>(p->straight_frames);
  r->gravity = p->gravity;
  r->trail_limit = r->life - kTrailFrames;
  r->player = static_cast<uint8_t>(player);
  float dir[3] = {r->direction.x, r->direction.y, r->direction.z};
  // Reduce360 brings both angles into one turn: a yaw of 30 becomes -60, then 300. The two turns
  // cannot be swapped, because the second is made about an axis the first has already moved.
  ObjRotateLocalY(&r->task, Reduce360(VecYawDeg(dir) - 90.0f));
  ObjRotateLocalX(&r->task, Reduce360(VecElevationDeg(dir)));
  if (BitSetTest(DebugSwitches, kDebugEndlessRounds) == 0) {
    PlayerWeapons* w = GetPlayerWeapons(player);
    if (w != nullptr && w->current_slot == kSlotLauncher && WeaponAmmoTotal(w) == 0) {
      SelectWeapon(GetPlayerWalker(), player, kSlotGun);
      GetPlayerWalker()->weapon_latch[player] = 1;
    }
  }
  r->previous_position = r->task.position;
  // The index comes from pointer distance, so the group's objects must lie in one array with the
  // size of RocketWork as their stride.
  r->slot = static_cast<uint32_t>(r - reinterpret_cast<RocketWork*>(TaskGroupObject(kGroupProjectiles, 0)));
  r->flight_cue = static_cast<uint32_t>(kFlightCues[player]);
  r->flight_voice = SoundPlay3DSource(kFlightCues[player], 1.0f, r->task.position.x, r->task.position.y, r->task.position.z, kSoundRange, static_cast<int32_t>(r->slot));
}

void RocketCreate(TaskObject* o) {
  SetModel(&o->model, "ROCKET");
  SetMotion(&o->model, "MOT_ROCKET_MOVE");
  o->draw_layer = 6;
  SetTaskUpdate(o, RocketUpdate);
  SetTaskDraw(o, RocketDraw);
}

// The move comes before gravity, so a change of velocity shows one update later: with
// straight_frames 2, the third update first subtracts gravity and the fourth is the first to fall.
void RocketUpdate(TaskObject* o) {
  RocketWork* r = reinterpret_cast<RocketWork*>(o);
  r->previous_position = o->position;
  // Expired at zero or below, so that a life that starts at 0 ends too.
  if (r->life <= 0) {
    Remove(r);
    return;
  }
  r->life -= 1;
  o->position = {o->position.x + r->velocity.x, o->position.y + r->velocity.y, o->position.z + r->velocity.z};
  if (r->straight_frames == 0) {
    r->velocity.y -= r->gravity;
  } else {
    r->straight_frames -= 1;
  }
  const StageHitMask* mask = GetStageHitMask(kHitKindCamera);
  RayHit hit;
  zvVec at;
  // The whole step from the previous to the new position is tested, so a fast rocket cannot jump
  // over a thin surface between two updates.
  if (StageRayHit(&at, &r->previous_position, &o->position, &hit, mask != nullptr ? mask->ground : 0) ==
      kStageHitFound) {
    if (hit.surface & kSoftSurfaceBit) {
      SpawnWsmkExplosion(o->position.x, o->position.y, o->position.z, 1);
    } else {
      SpawnRocketExplosion(o->position.x, o->position.y, o->position.z, 0);
    }
    float s = RocketShakeStrength(WalkerDistance(o->position));
    // Strength also sets the duration: 0.5 shakes for 30 frames.
    if (s > 0.0f) StartGameCameraShake(s, static_cast<int>(s * 60.0f));
    PlayRocketSound(r->player, false, o->position.x, o->position.y, o->position.z);
    Remove(r);
    return;
  }
  if (r->life > r->trail_limit) {
    // A second puff halfway along the step closes the gaps early in the flight; later a single
    // puff comes on even life values.
    zvVec mid = {(r->previous_position.x + o->position.x) * 0.5f, (r->previous_position.y + o->position.y) * 0.5f,
                 (r->previous_position.z + o->position.z) * 0.5f};
    SpawnRocketSmoke(mid.x, mid.y, mid.z);
    SpawnRocketSmoke(o->position.x, o->position.y, o->position.z);
  } else if (r->life % 2 == 0) {
    SpawnRocketSmoke(o->position.x, o->position.y, o->position.z);
  }
  SpawnRocketFlame(r->previous_position.x, r->previous_position.y, r->previous_position.z);
  o->visible = 1;
  StepMotion(&o->model);
  UpdateModelPose(&o->model);
  if (VoicePlaysCue(r)) SoundUpdateVoice3D(static_cast<uint32_t>(r->flight_voice), o->position.x, o->position.y, o->position.z, kSoundRange);
}

void RocketDraw(TaskObject* o) {
  const float p[3] = {o->position.x, o->position.y, o->position.z};
  if (UpdateModelMatrices(&o->model, &o->orientation_matrix, p)) DrawModelInScene(&o->model, 0);
}

namespace {
EnemyHitSlot* HitSlot(EnemyWork* e, int player) { return player == 0 || player == 1 ? &e->hit[player] : nullptr; }
}  // namespace

// Returns the first enemy touched in scan order, which need not be the nearest, and has already
// taken the rocket's power from its life. Distance is measured from the rocket's present position
// alone.
EnemyWork* RocketHitTest(RocketWork* r) {
  PlayerWeapons* w = GetPlayerWeapons(r->player);
  for (uint32_t i = 0; i < EnemyScanCount(); ++i) {
    EnemyWork* e = EnemySlot(i);
    if (!EnemyIsHittable(e) || e->task.visible == 0) continue;
    const ModelEntry* m = GetInstanceModel(&e->task.model);
    if (m == nullptr || m->hitZones == nullptr) continue;
    for (int32_t n = 0; n < m->object->nodeCount; ++n) {
      if ((m->hitZones[n] & (kHitColl | kHitVital)) == 0) continue;
      float world[3];
      if (!GetNodePosByIndex(&e->task.model, world, n)) continue;
      zvVec d = {r->task.position.x - world[0], r->task.position.y - world[1], r->task.position.z - world[2]};
      // The node's sphere is enlarged by a tenth plus a fixed margin: radius 1 at scale 1 is
      // touched within 1.4.
      if (zvVecLength(&d) >= e->task.model.scale * m->object->nodes[n].boundRadius * 1.1f + kContactMargin) continue;
      int32_t power = w != nullptr ? w->slots[kSlotLauncher].attack_power : 0;
      e->life -= power;
      EnemyHitSlot* s = HitSlot(e, r->player);
      // An enemy already dying still stops the rocket, but brings no score, hit count or slot
      // entry.
      if (EnemyAction(e) != kActDie) {
        AddPlayerScore(r->player, EnemyPlayerDistance(e));
        CountPlayerHit(r->player);
        if (s != nullptr) {
          if (m->hitZones[n] & kHitVital) s->vital = 1;
          s->part = n;
          s->weapon = kWeaponLauncher;
        }
      }
      // A vital hit kills whatever the power: life 100 less 30 leaves 70, then drops to 0. A
      // negative life is also brought up to 0.
      if ((s != nullptr && s->vital != 0) || e->life <= 0) {
        e->life = 0;
        e->rocket_kill = 1;
      }
      return e;
    }
  }
  return nullptr;
}

int RocketPlayer(const RocketWork* r) { return r != nullptr ? r->player : -1; }

void RocketStopSound(RocketWork* r) {
  if (VoicePlaysCue(r)) SoundStopVoice(static_cast<uint32_t>(r->flight_voice));
}

void RocketHitsUpdate() {
  for (uint32_t i = 0; i < 32; ++i) {
    RocketWork* r = reinterpret_cast<RocketWork*>(TaskGroupObject(kGroupProjectiles, i));
    // The update function serves as the type check: other tasks in this group are not RocketWork
    // objects.
    if (r == nullptr || r->task.active == 0 || r->task.update != RocketUpdate) continue;
    EnemyWork* e = RocketHitTest(r);
    if (e == nullptr) continue;
    const EnemyHitSlot* s = HitSlot(e, r->player);
    // Tells EnemyHitReactions to leave out its own impact effect for this player.
    if (s != nullptr && s->vital != 0) GetShotLog(r->player)->extra_impact_suppressed = 1;
    SpawnRocketExplosion(r->task.position.x, r->task.position.y, r->task.position.z, 1);
    PlayRocketSound(r->player, true, r->task.position.x, r->task.position.y, r->task.position.z);
    Remove(r);
  }
}
