/*
 * Turns a trigger pull into hits on enemies, props and the stage, and later into the reactions to
 * them. PlayerShotProcess casts the shot under the gun's screen point; the ray tests run one after
 * another on a shared depth, so a later one replaces a result just with something nearer. Hits are
 * left in the enemies' per-player slots, the prop hit table and the player's ShotLog, from which
 * EnemyHitReactions and PropHitReactions read. Slots are cleared when PlayerShotProcess finds no
 * shot fired. The launcher damages nothing here: its aim point goes to RocketFire.
 */
#include "framework/shot.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "cabinet/gun_input.h"
#include "cabinet/settings.h"
#include "enemy/enemy_work.h"
#include "effect/kill_emitter.h"
#include "enemy/enemy_hit.h"
#include "enemy/enemy_query.h"
#include "enemy/enemy_spawn.h"
#include "framework/bonus_stage.h"
#include "framework/game_param.h"
#include "framework/game_work.h"
#include "framework/player_record.h"
#include "framework/player_services.h"
#include "framework/player_walker.h"
#include "framework/rocket.h"
#include "render/angle.h"
#include "render/model_draw.h"
#include "render/model_manager.h"
#include "render/scene_render.h"
#include "render/stage_hit.h"
#include "renderlib/scene/zv_math.h"
#include "sound/sound_manager.h"
#include "effect/impact.h"
#include "effect/world_icon.h"
#include "render/world_props.h"
#include "sound/sound_voices.h"

namespace {

constexpr uint32_t kPropPool = 16;
constexpr float kBinaryToRadians = 9.58738e-05f;
constexpr uint32_t kSoftSurfaceBit = 32;
constexpr int32_t kCueVitalKill = 1834;
constexpr float kPropHalfWidth = 0.4f;  // props are hit in a box 0.4 R wide each side
enum { kViolenceOff = 2 };

// Indexed by the prop's group slot, then by player; a part of -1 means no hit.
struct PropHits {
  EnemyHitSlot hit[kPropPool][2];
};

struct ShotWork {
  ShotLog log[2];
  PropHits props;
};
ShotWork g_shot;

// What one ray found: the nearest of stage, props and enemies.
struct RayResult {
  // View-space z, negative in front of the camera: the larger value is the nearer one.
  float depth;
  uint32_t surface;
  bool stage;
  zvVec point;
  EnemyWork* enemy;
  int32_t enemy_part;
  TaskObject* prop;
  uint32_t prop_slot;  // the prop's slot in its group (its slots are larger than a TaskObject)
  int32_t prop_part;
};

zvCamera AsCamera(const CameraRecord* c) { return {c->type, const_cast<zvCameraData*>(&c->data)}; }

float HalfTan(zvAngle fov) { return tanf(static_cast<float>(fov / 2) * kBinaryToRadians); }

// Both rates are percentages applied in turn: attack power 50 at a difficulty rate of 120 gives
// 60, and a two-player rate of 80 then gives 48. A negative difficulty rate changes nothing.
float Power(const WeaponSlot* s) {
  float p = static_cast<float>(s->attack_power);
  int32_t d = DifficultyAttackRate(GetGameSettings()[kSettingDifficulty]);
  if (d >= 0) p = p * static_cast<float>(d) / 100.0f;
  if (CountPlayingPlayers() == 2) p = p * static_cast<float>(s->two_player_rate) / 100.0f;
  return p;
}

// An owned item of kind 1 scales the hit radius by value[1] percent, so 150 makes it half as large
// again. Weapons above 3 have no item entry and use the plain rate.
float RadiusRate(int player, uint8_t weapon) {
  const PlayerRecord* r = GetPlayerRecord(player);
  if (r == nullptr || weapon > 3) return kPartRadiusRate;
  const PlayerItemRecord& item = r->items[weapon];
  if (item.owned != 0 && item.kind == 1) return kPartRadiusRate * static_cast<float>(item.value[1]) / 100.0f;
  return kPartRadiusRate;
}

bool PropHittable(const TaskObject* o) { return o->active != 0 && o->kind == 4 && o->visible != 0; }

uint32_t ImpactOfSurface(const RayResult& r) {
  if (!r.stage) return kImpactNothing;
  return (r.surface & kSoftSurfaceBit) ? kImpactStage : kImpactSoftStage;
}

// Has to run before PropRays and EnemyRays, because it resets the result and sets the depth they
// must beat. With no stage hit that depth stays at kShotNoDepth.
void StageRay(RayResult* r, float x, float y, const CameraRecord* camera) {
  memset(r, 0, sizeof *r);
  r->depth = kShotNoDepth;
  // Part 0 is a valid node, so the zeroing above cannot stand for "none".
  r->enemy_part = r->prop_part = -1;
  const StageHitMask* mask = GetStageHitMask(kHitKindCamera);
  zvCamera c = AsCamera(camera);
  RayHit hit;
  zvVec at;
  if (ScreenPointRay(&at, x, y, &c, &hit, mask != nullptr ? mask->ground : 0) != kStageHitFound) return;
  float p[3] = {at.x, at.y, at.z}, screen[3], view_z = 0.0f;
  // The ray gives a world point; projecting it back yields the view depth that can be compared
  // with the model nodes.
  if (!ProjectToScreen(screen, &view_z, p, camera)) return;
  r->stage = true;
  r->depth = view_z;
  r->surface = hit.surface;
  r->point = at;
}

void PropRays(RayResult* r, float x, float y, float rate, zvAngle fov) {
  for (uint32_t i = 0; i < kPropPool; ++i) {
    TaskObject* o = TaskGroupObject(kGroupProps, i);
    if (o == nullptr || !PropHittable(o)) continue;
    const ModelEntry* m = GetInstanceModel(&o->model);
    if (m == nullptr || m->hitZones == nullptr) continue;
    for (int32_t n = 0; n < m->object->nodeCount; ++n) {
      const zvMatrix* v = GetNodeViewMatrix(&o->model, n);
      if (m->hitZones[n] == 0 || v == nullptr) continue;
      zvVec view = {v->m[12], v->m[13], v->m[14]};
      // Skips nodes behind the camera or no nearer than the best hit so far.
      if (!(r->depth < view.z && view.z < 0.0f)) continue;
      float s[2];
      ShotProject(s, &view, fov);
      float R = ShotProjectRadius(o->model.scale * m->object->nodes[n].boundRadius * rate, view.z, fov);
      // The target is a box around the projected node: with R = 20 it reaches 8 pixels to each
      // side and 20 up and down.
      if (!(s[0] - kPropHalfWidth * R < x && x < s[0] + kPropHalfWidth * R && s[1] - R < y && y < s[1] + R)) continue;
      float world[3];
      GetNodePosByIndex(&o->model, world, n);
      r->prop = o;
      r->prop_slot = i;
      r->prop_part = n;
      r->point = {world[0], world[1], world[2]};
      r->depth = view.z;
    }
  }
}

void EnemyRays(RayResult* r, float x, float y, float rate) {
  for (uint32_t i = 0; i < kEnemyPoolSize; ++i) {
    EnemyWork* e = EnemySlot(i);
    if (!EnemyIsHittable(e)) continue;
    zvVec world;
    // The test takes r->depth as its limit and moves it nearer on a hit, so enemies compete with
    // each other as well as with stage and props.
    int32_t part = EnemyHitPartTest(&e->task.model, x, y, rate, &r->depth, &world);
    if (part < 0) continue;
    r->enemy = e;
    r->enemy_part = part;
    // The enemy is nearer than the prop found before, and SingleShot must see one target.
    r->prop = nullptr;
    r->point = world;
  }
}

float WalkerDistance(const zvVec& p) {
  const PlayerWalker* w = GetPlayerWalker();
  if (w == nullptr) return 0.0f;
  zvVec d = {p.x - w->task.position.x, p.y - w->task.position.y, p.z - w->task.position.z};
  return zvVecLength(&d);
}

// Clearing the log first also resets extra_impact_suppressed, which a rocket may have left set.
void WriteLog(int player, EnemyWork* e, TaskObject* prop, float x, float y, const zvVec& point, int32_t part,
              uint32_t surface) {
  ShotLog& l = g_shot.log[player];
  memset(&l, 0, sizeof l);
  l.enemy = e;
  l.prop = prop;
  l.screen_x = x;
  l.screen_y = y;
  l.point = point;
  l.part = part;
  l.surface = surface;
}

bool Dying(const EnemyWork* e) { return EnemyAction(e) == kActDie; }
bool HardPart(const EnemyWork* e, int32_t part) { return (EnemyPartBits(&e->task.model, part) & kHitHard) != 0; }

// The impact of one shot or pellet; the shooter value is not used.
void Impact(float x, float y, const zvVec& point, float fade, uint8_t weapon, uint32_t flags, uint32_t surface,
            int player) {
  SpawnShotImpact(0, x, y, point.x, point.y, point.z, fade, weapon, static_cast<uint8_t>(flags),
                  static_cast<uint8_t>(surface), player);
}

uint8_t Violence() { return GetGameSettings()[kSettingViolence]; }

// Part -1 is what the other functions read as "not hit". hitting_player is shared by both players
// and is worked out afresh in EnemyHitReactions.
void ClearPlayerSlots(int player) {
  if (player < 0 || player > 1) return;
  for (uint32_t i = 0; i < kEnemyPoolSize; ++i) {
    EnemyWork* e = EnemySlot(i);
    if (e == nullptr) continue;
    e->hit[player] = EnemyHitSlot{0, 0, 0, -1};
    e->hitting_player = -1;
  }
  for (uint32_t i = 0; i < kPropPool; ++i) g_shot.props.hit[i][player] = EnemyHitSlot{0, 0, 0, -1};
}

// Order decides the target: the stage sets the depth, then props and enemies may replace it with
// something nearer. An enemy hit is handled first, then a prop, then the bare surface.
void SingleShot(int player, const WeaponSlot* slot, float gx, float gy, float power, float rate,
                const CameraRecord* camera) {
  RayResult r;
  StageRay(&r, gx, gy, camera);
  zvAngle fov = GetCameraFov(camera);
  PropRays(&r, gx, gy, rate, fov);
  EnemyRays(&r, gx, gy, rate);
  uint8_t weapon = slot->weapon;
  if (weapon == kWeaponLauncher) {
    // Any target gives the rocket a point to fly to; its damage follows on contact, in
    // RocketHitTest.
    bool hit = r.stage || r.enemy != nullptr || r.prop != nullptr;
    RocketFire(hit ? 1 : 0, &r.point, player);
    return;
  }
  uint32_t flags = kImpactNothing;
  float fade = 0.0f;
  if (r.enemy != nullptr) {
    EnemyWork* e = r.enemy;
    // The ray result holds the node's centre. This puts the point on the line of sight instead, at
    // the distance the centre has from the walker, so the effect appears under the aim.
    ScreenPointAtDistance(&r.point, gx, gy, WalkerDistance(r.point), camera);
    EnemyHitSlot* s = &e->hit[player];
    s->weapon = weapon;
    s->part = r.enemy_part;
    // Checked ahead of EnemyDamage, so the state is the one the shot found. The log is written for
    // vital hits on enemies not yet dying, and EnemyHitReactions takes the kill effect from it.
    if (!Dying(e) && EnemyIsVitalPart(&e->task.model, r.enemy_part)) {
      WriteLog(player, e, nullptr, gx, gy, r.point, r.enemy_part, r.surface);
      s->vital = 1;
    }
    EnemyDamage(e, static_cast<int32_t>(power), player, weapon, r.enemy_part);
    flags = HardPart(e, r.enemy_part) ? kImpactHardPart : kImpactPart;
    if (IsEnemyFatallyHit(e) && Violence() != kViolenceOff) {
      AttachKillEmitter(e, &r.point.x, static_cast<uint32_t>(r.enemy_part));
      flags += kImpactKillEmitter;
    }
    fade = e->task.model.far_fade_distance;
  } else if (r.prop != nullptr) {
    ScreenPointAtDistance(&r.point, gx, gy, WalkerDistance(r.point), camera);
    // The flag of 1 is needed besides the part: PropHitReactions ignores entries without it.
    g_shot.props.hit[r.prop_slot][player] = EnemyHitSlot{1, 0, weapon, r.prop_part};
    WriteLog(player, nullptr, r.prop, gx, gy, r.point, r.prop_part, r.surface);
    flags = kImpactSoftStage;
  } else {
    SpawnSurfaceImpact(r.point.x, r.point.y, r.point.z, 0, r.surface);
    flags = ImpactOfSurface(r);
  }
  Impact(gx, gy, r.point, fade, weapon, flags, r.surface, player);
}

// Casts each pellet as its own ray against stage and enemies, applies damage per pellet, but
// scores the shot once. Props are not tested.
void ShotGunShot(int player, const WeaponSlot* slot, float gx, float gy, float power, float rate,
                 const CameraRecord* camera) {
  float pellets[kPellets][2];
  ShotGunPellets(pellets, gx, gy, slot->spread);
  RayResult r[kPellets];
  // All rays are resolved before any damage, so a pellet that kills does not change what the
  // others hit.
  for (int k = 0; k < kPellets; ++k) StageRay(&r[k], pellets[k][0], pellets[k][1], camera);
  for (int k = 0; k < kPellets; ++k) EnemyRays(&r[k], pellets[k][0], pellets[k][1], rate);
  bool vital = false, flesh = false;
  float score = 0.0f;
  int hits = 0;
  zvVec sum = {0.0f, 0.0f, 0.0f};
  EnemyWork* fatal = nullptr;
  int32_t fatal_part = -1;
  float fade = 0.0f;
  for (int k = 0; k < kPellets; ++k) {
    EnemyWork* e = r[k].enemy;
    float px = pellets[k][0], py = pellets[k][1];
    if (e == nullptr) {
      Impact(px, py, r[k].point, 0.0f, kWeaponShotGun, ImpactOfSurface(r[k]), r[k].surface, player);
      continue;
    }
    int32_t part = r[k].enemy_part;
    ScreenPointAtDistance(&r[k].point, px, py, WalkerDistance(r[k].point), camera);
    uint32_t flags = HardPart(e, part) ? kImpactHardPart : kImpactPart;
    EnemyHitSlot* s = &e->hit[player];
    if (!Dying(e)) {
      // Just pellet 0, which sits on the aim point, can score a vital hit. Once it has, later
      // pellets leave the slots alone, so the vital entry is not overwritten.
      if (k == 0 && EnemyIsVitalPart(&e->task.model, part)) {
        WriteLog(player, e, nullptr, px, py, r[k].point, part, r[k].surface);
        *s = EnemyHitSlot{s->flags, 1, kWeaponShotGun, part};
        vital = true;
      } else if (!vital) {
        s->weapon = kWeaponShotGun;
        s->part = part;
      }
      score += EnemyPlayerDistance(e);
    }
    // Each pellet carries a sixth of the power, cut to a whole number: 50 gives 8.
    EnemyDamage(e, static_cast<int32_t>(power / 6.0f), player, kWeaponShotGun, part);
    sum = {sum.x + r[k].point.x, sum.y + r[k].point.y, sum.z + r[k].point.z};
    if (!HardPart(e, part)) flesh = true;
    fade = e->task.model.far_fade_distance;
    Impact(px, py, r[k].point, fade, kWeaponShotGun, flags, r[k].surface, player);
    if (IsEnemyFatallyHit(e)) {
      fatal = e;
      fatal_part = part;
    }
    hits += 1;
  }
  if (hits == 0) return;
  zvVec average = {sum.x / hits, sum.y / hits, sum.z / hits};
  // The kill emitter goes on the fatally hit enemy, else on the vital one.
  EnemyWork* remembered = fatal != nullptr ? fatal : r[0].enemy;
  // Part and enemy are taken from the same source, since the part is a node index in that enemy's
  // model.
  int32_t remembered_part = fatal != nullptr ? fatal_part : r[0].enemy_part;
  if (Violence() != kViolenceOff) {
    if (!vital && fatal == nullptr) {
      // A shot that struck hard parts alone leaves no mark.
      if (flesh) SpawnEnemyHitMark(gx, gy, average.x, average.y, average.z, fade, 0, 3, Violence());
    } else if (remembered != nullptr) {
      AttachKillEmitter(remembered, &average.x, static_cast<uint32_t>(remembered_part));
    }
  }
  if (score > 0.0f) {
    // The score is a mean distance over all enemy hits, but pellets on a dying enemy add nothing
    // to the sum: 10 and 20 plus one such pellet give 30 / 3 = 10.
    AddPlayerScore(player, score / static_cast<float>(hits));
    CountPlayerHit(player);
  }
}

}  // namespace

RopeLog* GetRopeLog() { return &gGameWork.play.ropes; }

ShotLog* GetShotLog(int player) { return player >= 0 && player < 2 ? &g_shot.log[player] : nullptr; }

// Projects a view-space point onto the 640 x 480 screen; z must be negative. With a half-angle
// tangent of 0.5, the point (1, 1, -4) lands at (440, 120): y divides by the negative z, so up on
// the model is up on the screen.
void ShotProject(float out[2], const zvVec* v, zvAngle fov) {
  float t = HalfTan(fov);
  out[0] = v->x / (t * -v->z * 1.3333334f) * 640.0f * 0.5f + 320.0f;
  out[1] = v->y / (t * v->z) * 480.0f * 0.5f + 240.0f;
}

// Uses the horizontal scale of ShotProject: radius 1 at z -4 with a tangent of 0.5 covers 120
// pixels.
float ShotProjectRadius(float r, float view_z, zvAngle fov) {
  return r / (HalfTan(fov) * -view_z * 1.3333334f) * 640.0f * 0.5f;
}

// Returns the nearest node under the screen point, or -1. best_depth is both limit and result, and
// world is written on a hit alone, so one depth can be carried across many models.
int32_t EnemyHitPartTest(const ModelInstance* instance, float gx, float gy, float rate, float* best_depth,
                         zvVec* world) {
  if ((instance->flags & (kInstanceBound | kInstanceWorkHeld)) != (kInstanceBound | kInstanceWorkHeld)) return -1;
  const ModelEntry* m = GetInstanceModel(instance);
  if (m == nullptr || m->nodeNames == nullptr || m->hitZones == nullptr) return -1;
  zvAngle fov = GetCameraFov(GameCameraRecord());
  int32_t found = -1;
  for (int32_t n = 0; n < m->object->nodeCount; ++n) {
    const zvMatrix* v = GetNodeViewMatrix(instance, n);
    if (m->hitZones[n] == 0 || v == nullptr) continue;
    zvVec view = {v->m[12], v->m[13], v->m[14]};
    if (!(*best_depth < view.z && view.z < 0.0f)) continue;
    // The weapon's radius rate helps on vital nodes; other nodes use a fixed 1.1.
    float r = instance->scale * m->object->nodes[n].boundRadius * ((m->hitZones[n] & kHitVital) ? rate : 1.1f);
    float s[2];
    ShotProject(s, &view, fov);
    float R = ShotProjectRadius(r, view.z, fov);
    float dx = fabsf(s[0] - gx), dy = fabsf(s[1] - gy);
    if (!(dx < R && dy < R && dx * dx + dy * dy < R * R)) continue;
    float w[3] = {0.0f, 0.0f, 0.0f};
    GetNodePosByIndex(instance, w, n);
    *world = {w[0], w[1], w[2]};
    *best_depth = view.z;
    found = n;
  }
  return found;
}

// Follows the line from the eye through the screen point for the given distance. out keeps its
// value when the point cannot be unprojected.
void ScreenPointAtDistance(zvVec* out, float x, float y, float distance, const CameraRecord* camera) {
  float p[3];
  if (!UnprojectFromScreen(p, x, y, -1.0f, camera)) return;
  const float* eye = camera->data.eye;
  zvVec d = {p[0] - eye[0], p[1] - eye[1], p[2] - eye[2]};
  zvVecNormalize(&d, &d);
  *out = {eye[0] + d.x * distance, eye[1] + d.y * distance, eye[2] + d.z * distance};
}

// Pellet 0 goes to the aim point and the others scatter around it, each in its own 72 degree
// sector: pellet 2 falls between 144 and 215 degrees.
void ShotGunPellets(float out[kPellets][2], float x, float y, float spread) {
  out[0][0] = x;
  out[0][1] = y;
  int32_t s = static_cast<int32_t>(spread);
  for (int k = 1; k < kPellets; ++k) {
    for (int draw = 0; draw < kPelletDraws; ++draw) {
      // A spread below 1 would divide by zero here, so it puts the pellets on the aim point
      // instead.
      int32_t n = s > 0 ? rand() % s : 0;
      float a = static_cast<float>(72 * k + rand() % 72) * static_cast<float>(M_PI) / 180.0f;
      out[k][0] = x + cosf(a) * static_cast<float>(n);
      out[k][1] = y + sinf(a) * static_cast<float>(n);
      bool near = false;
      for (int j = 0; j < k && !near; ++j) {
        float dx = out[k][0] - out[j][0], dy = out[k][1] - out[j][1];
        near = sqrtf(dx * dx + dy * dy) <= kPelletSeparation;
      }
      // Once the draws are used up, the last position stands even if it is too close to another
      // pellet.
      if (!near) break;
    }
  }
}

// Handles one player's shot for the frame. Without a fired shot it empties the player's slots, so
// old hits are not reacted to again.
void PlayerShotProcess(int player) {
  PlayerWeapons* w = GetPlayerWeapons(player);
  const CameraRecord* camera = GameCameraRecord();
  if (w == nullptr || camera == nullptr || (w->flags & kWeaponFired) == 0) {
    ClearPlayerSlots(player);
    return;
  }
  const WeaponSlot* slot = GetCurrentWeaponSlot(w);
  float power = Power(slot);
  float rate = RadiusRate(player, slot->weapon);
  const GunInput* gun = GetGunInput(player);
  float gx = gun->screen_x, gy = gun->screen_y;
  bool hit_enemy = false;
  if (slot->weapon == kWeaponShotGun) {
    ShotGunShot(player, slot, gx, gy, power, rate, camera);
  } else {
    SingleShot(player, slot, gx, gy, power, rate, camera);
  }
  for (uint32_t i = 0; i < kEnemyPoolSize && !hit_enemy; ++i) {
    const EnemyWork* e = EnemySlot(i);
    hit_enemy = e != nullptr && e->hit[player].part >= 0;
  }
  NavigatorAmmoVoice(player);
  // A rocket has only just left at this point, so the lack of a hit says nothing yet.
  if (slot->weapon != kWeaponLauncher && !hit_enemy) NavigatorVoiceSetB(player);
}

// Picks one player to credit for each enemy hit and plays the extra effects of a vital kill. It
// depends on the slots and logs that the shot and rocket steps have filled.
void EnemyHitReactions() {
  for (uint32_t i = 0; i < kEnemyPoolSize; ++i) {
    EnemyWork* e = EnemySlot(i);
    if (e == nullptr || e->task.active == 0) continue;
    bool killed[2] = {false, false}, vital[2] = {false, false}, hit[2] = {false, false};
    bool any = false, kill = false;
    for (int p = 0; p < 2; ++p) {
      const EnemyHitSlot* s = &e->hit[p];
      if (s->part < 0) continue;
      any = true;
      if (e->life < 1) {
        killed[p] = true;
        vital[p] = s->vital != 0;
        kill = true;
      } else {
        hit[p] = true;
        NavigatorVoiceSetA(p);
      }
    }
    int32_t credited = -1;
    if (any) {
      // Chance decides between equals: both vital, both hitting without a kill, or both killing
      // without a vital hit.
      bool random = (vital[0] && vital[1]) || (hit[0] && hit[1]) ||
                    (killed[0] && killed[1] && !vital[0] && !vital[1]);
      if (random) {
        credited = rand() % 2;
      } else if (vital[0] != vital[1]) {
        credited = vital[0] ? 0 : 1;
      } else {
        // Just one player hit in this case, as both having hit is settled above.
        credited = e->hit[1].part >= 0 ? 1 : 0;
      }
    }
    if (kill && credited >= 0 && e->hit[credited].vital != 0) {
      const ShotLog& log = g_shot.log[credited];
      uint8_t weapon = e->hit[credited].weapon;
      int kind = 3;
      // A rocket has already shown its explosion, so the impact is left out and the spawner gets
      // kind 3 instead of the weapon.
      if (log.extra_impact_suppressed == 0) {
        Impact(log.screen_x, log.screen_y, log.point, e->task.model.far_fade_distance, weapon, 5, log.surface,
             credited);
        kind = weapon;
      }
      StartEffectSpawnerVariant(credited, kind);
      SoundPlay(kCueVitalKill, 1.0f);
      NavigatorCountVoice(credited);
      CountPlayerCreditedHit(credited);
    }
    e->hitting_player = credited;
  }
}

// Carries out at most one reaction per prop, choosing at random when both players hit it.
void PropHitReactions() {
  for (uint32_t i = 0; i < kPropPool; ++i) {
    TaskObject* o = TaskGroupObject(kGroupProps, i);
    if (o == nullptr || !PropHittable(o)) continue;
    // The flag test matters before the table is first cleared: g_shot starts as zeros, where part
    // 0 alone would look like a hit.
    bool hit[2] = {g_shot.props.hit[i][0].part >= 0 && g_shot.props.hit[i][0].flags != 0,
                   g_shot.props.hit[i][1].part >= 0 && g_shot.props.hit[i][1].flags != 0};
    if (!hit[0] && !hit[1]) continue;
    int p = hit[0] && hit[1] ? rand() % 2 : hit[0] ? 0 : 1;
    ShotLog& log = g_shot.log[p];
    Impact(log.screen_x, log.screen_y, log.point, o->model.far_fade_distance,
                    g_shot.props.hit[i][p].weapon, 5, log.surface, p);
    PropObject* prop = reinterpret_cast<PropObject*>(o);
    CutBridgeRope(prop);
    DropBridgeBase(1);
    uint32_t word;
    // Passes the first four bytes of the hit slot on as one word; memcpy does this without reading
    // the struct through another type.
    memcpy(&word, &g_shot.props.hit[i][p], sizeof word);
    // The log names the rope by its letter, as the bonus result reads it.
    LogPropHit(GetRopeLog(), word, static_cast<uint8_t>(p), BridgeRopeKind(prop));
    // Comes last, since the impact above still needs the log's screen position and point.
    memset(&log, 0, sizeof log);
  }
}
