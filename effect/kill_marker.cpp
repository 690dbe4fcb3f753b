/*
 * Flies glowing markers from killed enemies to HUD slots using three fixed pools. StartKillMarker
 * claims a flyer; each KillMarkerUpdate ages bursts and trails, then steps the flyers, which leave
 * one trail particle a frame and start a burst on arrival. A flight runs in world space toward a
 * point worked out again from the screen each frame, so it meets its slot even if the camera
 * moves. KillMarkerDraw shows trails and flyers, DrawKillMarkerHudBursts the bursts. Only
 * KillMarkerInit frees flyers, so one set serves seven launches.
 */
#include "effect/kill_marker.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "effect/effect_group.h"
#include "effect/effect_links.h"
#include "enemy/enemy_work.h"
#include "render/angle.h"
#include "render/draw2d.h"
#include "render/scene_render.h"
#include "renderlib/gl/zv_camera.h"
#include "renderlib/scene/zv_math.h"

namespace {

enum {
  kMarkerTexture = 640,
  kFlashTexture = 280,
  kFlareTexture = 281,
  kTrailLife = 20,
  kBurstLife = 25,
  kFadeFrames = 10,
  kChestZone = 0x0010,
  kTrailSquares = 100,
};
constexpr float kSlotY = 429.5f;
constexpr float kArcHeight = 4.0f;
constexpr float kPi = 3.14159265358979f;

KillMarkerFlyer g_flyers[kMarkerFlyers];
KillMarkerTrail g_trails[kMarkerTrails];
KillMarkerBurst g_bursts[kMarkerBursts];
uint32_t g_launch_count[2];

// Life 0 marks a free entry, so the caller must set a non-zero life or the entry is handed out
// again. It comes back zeroed; with none free the drop is counted and the caller goes on without
// it.
template <typename T>
T* TakeByLife(T* pool, int count, EffectPoolId id) {
  for (int i = 0; i < count; ++i)
    if (pool[i].life == 0) {
      memset(&pool[i], 0, sizeof pool[i]);
      return &pool[i];
    }
  CountEffectDrop(id);
  return nullptr;
}

const KillMarkerFlyer* FlyerOf(uint8_t player, uint8_t slot) {
  for (const KillMarkerFlyer& f : g_flyers)
    if (f.in_use && f.player == player && f.slot == slot) return &f;
  return nullptr;
}

void Copy3(float* d, const float* s) { memcpy(d, s, 3 * sizeof(float)); }

// Moves one marker a frame closer to its slot. frames_left 45 gives u = 44/45 and 1 gives u = 0,
// where the arc's sine is 0 too, so the last step lands exactly on the slot. That step starts the
// burst; the marker is hidden only on the next call.
void StepFlyer(KillMarkerFlyer& f) {
  if (f.frames_left == 0) {
    f.visible = 0;
    return;
  }
  float p[3], sx, sy, end[3];
  Copy3(p, f.current);
  KillMarkerSlotPoint(f.player, f.slot, &sx, &sy);
  ScreenToWorld(end, sx, sy, 1.0f, GetCurrentCamera());
  const float u = (f.frames_left - 1) / static_cast<float>(kMarkerFlightFrames);
  for (int i = 0; i < 3; ++i) f.current[i] = end[i] + (f.start[i] - end[i]) * u;
  f.current[1] += kArcHeight * sinf(u * kPi);
  // A flyer adds one particle a frame and each lasts 20 updates at most, so seven flyers need no
  // more than 140 of the 256.
  if (KillMarkerTrail* t = TakeByLife(g_trails, kMarkerTrails, kPoolMarkerTrail)) {
    float eye[3];
    EffectCameraEye(eye);
    t->life = kTrailLife;
    Copy3(t->prev, p);
    Copy3(t->current, f.current);
    for (int i = 0; i < 3; ++i) {
      t->rel_prev[i] = p[i] - eye[i];
      t->rel_current[i] = f.current[i] - eye[i];
    }
    t->player = f.player;
    t->slot = f.slot;
  }
  f.frames_left -= 1;
  if (f.frames_left != 0) {
    // While the player has no lives, fade goes from -1 to 10 and then down by 1 a frame. At 0
    // neither branch applies, so the marker stays invisible.
    if (!EffectPlayerHasLives(f.player)) {
      if (f.fade < 0)
        f.fade = kFadeFrames;
      else if (f.fade > 0)
        f.fade -= 1;
    }
    return;
  }
  if (KillMarkerBurst* b = TakeByLife(g_bursts, kMarkerBursts, kPoolMarkerBurst)) {
    b->life = kBurstLife;
    b->player = f.player;
    b->slot = f.slot;
    b->angle1 = static_cast<float>(rand() % 360);
    b->angle2 = static_cast<float>(rand() % 360);
    b->scale = 0.0f;
    b->scale_step = 0.028f;
  }
  EffectHudBumpKillCounter(f.slot, f.player);
  for (KillMarkerTrail& t : g_trails)
    if (t.life && t.player == f.player && t.slot == f.slot) {
      // Quartering turns the newest life of 20 into 5, which TrailAlpha's division by 5 for
      // arrived trails shows at full strength. Lives below 4 become 0, which frees the particle.
      t.arrived = 1;
      t.life /= 4;
    }
}

// The flyer's fade scales the trail's own alpha: life 10 in flight with fade 5 gives 0.5 * 0.5 =
// 0.25. Landed flyers are still found, as they stay in use.
float TrailAlpha(const KillMarkerTrail& t) {
  const float a = t.arrived ? t.life / 5.0f : t.life / static_cast<float>(kTrailLife);
  const KillMarkerFlyer* f = FlyerOf(t.player, t.slot);
  if (f == nullptr) return 0.0f;
  return f->fade >= 0 ? a * (f->fade / static_cast<float>(kFadeFrames)) : a;
}

// An arrived trail keeps its place on the screen: its ends follow the
// camera, the near end joining the particle one frame older.
void TrailEnds(const KillMarkerTrail& t, float from[3], float to[3]) {
  if (!t.arrived) {
    Copy3(from, t.prev);
    Copy3(to, t.current);
    return;
  }
  float eye[3];
  EffectCameraEye(eye);
  for (int i = 0; i < 3; ++i) from[i] = eye[i] + t.rel_prev[i];
  // Both ends start out equal, so a particle without a partner of life + 1 shrinks to a point. If
  // several qualify, the first in the pool is taken.
  Copy3(to, from);
  for (const KillMarkerTrail& o : g_trails)
    if (o.life == t.life + 1 && o.player == t.player && o.slot == t.slot) {
      for (int i = 0; i < 3; ++i) to[i] = eye[i] + o.rel_prev[i];
      break;
    }
}

void DrawBurstPass(uint32_t colour, bool flares) {
  const uint32_t given_alpha = colour & 0xFFu;
  for (const KillMarkerBurst& b : g_bursts) {
    if (b.life == 0) continue;
    float sx, sy, world[3], x, y;
    KillMarkerSlotPoint(b.player, b.slot, &sx, &sy);
    ScreenToWorld(world, sx, sy, 1.0f, GetCurrentCamera());
    if (!EffectProject(world, &x, &y)) continue;
    // Runs from 1.0 at life 25 to 0.04 at life 1, so the flash shrinks from 1024 to about 41 while
    // the flares grow.
    const float life = b.life / static_cast<float>(kBurstLife);
    const uint32_t alpha = EffectByte((given_alpha / 255.0f) * life);
    if (!flares) {
      const uint32_t c = b.player == 0 ? 0xFFCCCC00u : (colour & 0xFFFFFF00u);
      DrawTexCentered(x, y, 1024.0f * life, 1024.0f * life, kFlashTexture, c | alpha);
      continue;
    }
    const uint32_t c = (b.player == 0 ? 0xFF666600u : (colour & 0xFFFFFF00u)) | alpha;
    DrawTexRotated(x, y, 512.0f * b.scale, 512.0f * b.scale, kFlareTexture, b.angle1, c);
    DrawTexRotated(x, y, 512.0f * b.scale, 512.0f * b.scale, kFlareTexture, b.angle2, c);
  }
}

}  // namespace

KillMarkerFlyer* KillMarkerFlyers() { return g_flyers; }
KillMarkerTrail* KillMarkerTrailPool() { return g_trails; }
KillMarkerBurst* KillMarkerBurstPool() { return g_bursts; }
uint32_t KillMarkerLaunchCount(int player) { return player >= 0 && player <= 1 ? g_launch_count[player] : 0; }

void KillMarkerSlotPoint(int player, uint32_t slot, float* x, float* y) {
  *x = player == 0 ? 122.5f + 35.0f * slot : 512.5f - 35.0f * slot;
  *y = kSlotY;
}

void ScreenToWorld(float out[3], float sx, float sy, float depth, const CameraRecord* camera) {
  zvAngle fov;
  float aspect;
  zvMatrix view, inverse;
  out[0] = out[1] = out[2] = 0.0f;
  if (!GetCameraView(&fov, &aspect, &view, camera)) return;
  // The game camera is an eye, a target and an up vector.
  if (camera->type == kZvCameraUpVector) zvCalcViewMatrixUpVector(&view, &camera->data);
  if (!zvMatInverse(&inverse, &view)) return;
  // Angles count 65536 to a turn: a fov of 8192 is 45 degrees, and t is the tangent of half of it,
  // about 0.414.
  const float t = tanf(static_cast<float>(fov / 2) * 2.0f * kPi / 65536.0f);
  // View space looks down -z with y up, hence the negated depth and the division by -480: sy 0
  // gives +1, sy 480 gives -1, and the centre 320, 240 gives 0, 0.
  const zvVec v = {t * depth * aspect * (2.0f * sx - 640.0f) / 640.0f, t * depth * (2.0f * sy - 480.0f) / -480.0f,
                   -depth};
  zvVec w;
  zvVecTransformPoint(&w, &inverse, &v);
  out[0] = w.x;
  out[1] = w.y;
  out[2] = w.z;
}

// Restarts the slot numbering only. Flyers stay in use, so an enemy that already had a marker is
// still refused by its id.
void ResetKillMarkerSlots(int player) {
  if (player >= 0 && player <= 1) g_launch_count[player] = 0;
}

void StartKillMarker(EnemyWork* enemy) {
  if (enemy == nullptr) return;
  const int player = EffectEnemyKiller(enemy);
  const uint32_t id = EffectEnemyId(enemy) + 1;
  const int32_t launched = static_cast<int32_t>((g_launch_count[0] + g_launch_count[1]) % 256);
  // Both players' launches count against the targets left: with two left and two launched, a third
  // is refused.
  if (launched >= EffectMainTargetsLeft() || !EffectNormalStage()) return;
  for (const KillMarkerFlyer& f : g_flyers)
    if (f.enemy_id == id) return;
  KillMarkerFlyer* f = nullptr;
  for (KillMarkerFlyer& slot : g_flyers)
    if (slot.in_use == 0) {
      f = &slot;
      break;
    }
  if (f == nullptr) {
    CountEffectDrop(kPoolMarkerFlyer);
    return;
  }
  memset(f, 0, sizeof *f);
  // A model without a chest node starts the marker at the enemy's position.
  if (!EffectEnemyNodeWorld(enemy, kChestZone, f->start)) {
    f->start[0] = enemy->task.position.x;
    f->start[1] = enemy->task.position.y;
    f->start[2] = enemy->task.position.z;
  }
  Copy3(f->current, f->start);
  f->in_use = 1;
  f->visible = 1;
  f->frames_left = kMarkerFlightFrames;
  f->player = static_cast<uint8_t>(player);
  f->enemy_id = id;
  f->fade = -1;
  f->slot = static_cast<uint8_t>(g_launch_count[player]);
  int32_t kind, sub_kind;
  EffectEnemyKind(enemy, &kind, &sub_kind);
  EffectHudSetTargetKind(kind, sub_kind, player);
  g_launch_count[player] += 1;
}

void KillMarkerInit(TaskObject* o) {
  InstallEffectClass(o, KillMarkerUpdate, KillMarkerDraw, 6);
  memset(g_flyers, 0, sizeof g_flyers);
  memset(g_trails, 0, sizeof g_trails);
  memset(g_bursts, 0, sizeof g_bursts);
  memset(g_launch_count, 0, sizeof g_launch_count);
}

// Bursts and trails age before the flyers make new ones, so a new particle is first drawn at full
// life. Lives along a flying trail then differ by one a frame.
void KillMarkerUpdate(TaskObject*) {
  for (KillMarkerBurst& b : g_bursts)
    if (b.life) {
      b.life -= 1;
      b.scale += b.scale_step;
    }
  for (KillMarkerTrail& t : g_trails)
    if (t.life) t.life -= 1;
  for (KillMarkerFlyer& f : g_flyers)
    if (f.in_use) StepFlyer(f);
}

void KillMarkerDraw(TaskObject*) {
  BeginSceneEffect(GL_SRC_ALPHA, GL_ONE);
  for (const KillMarkerTrail& t : g_trails) {
    if (t.life == 0) continue;
    BindEffectTexture(kMarkerTexture + t.player);
    const float a = TrailAlpha(t);
    float from[3], to[3];
    TrailEnds(t, from, to);
    for (int i = 0; i < kTrailSquares; ++i) {
      // u stops at 0.99; the end point is covered by the next particle's start or the flyer's own
      // square.
      const float u = i / static_cast<float>(kTrailSquares);
      const float at[3] = {from[0] + (to[0] - from[0]) * u, from[1] + (to[1] - from[1]) * u,
                           from[2] + (to[2] - from[2]) * u};
      DrawFacingSquare(at, 0.4f * a, kFacingUVImpact, 0, a);
    }
  }
  for (const KillMarkerFlyer& f : g_flyers) {
    if (!f.in_use || !f.visible) continue;
    BindEffectTexture(kMarkerTexture + f.player);
    DrawFacingSquare(f.current, 0.4f, kFacingUVImpact, 0, f.fade >= 0 ? f.fade / 10.0f : 1.0f);
  }
  glDisable(GL_TEXTURE_2D);
  SetCameraProjection();
}

void DrawKillMarkerHudBursts(uint32_t colour) {
  SetEffectBlend(GL_SRC_ALPHA, GL_ONE);
  DrawBurstPass(colour, false);
  DrawBurstPass(colour, true);
}
