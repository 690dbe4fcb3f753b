// Target markers, aim points and the briefing reticle.
#include "effect/target_marker.h"

#include <GL/gl.h>

#include <cmath>
#include <cstring>

#include "effect/overlay_kinds.h"
#include "effect/overlay_links.h"
#include "effect/world_icon.h"
#include "enemy/enemy_query.h"
#include "enemy/enemy_spawn.h"
#include "enemy/enemy_work.h"
#include "framework/game_work.h"
#include "framework/task.h"
#include "render/angle.h"
#include "render/draw2d.h"
#include "render/model_draw.h"
#include "render/model_instance.h"
#include "render/model_manager.h"
#include "render/render_init.h"
#include "render/scene_fence.h"
#include "render/scene_render.h"
#include "render/stage_hit.h"
#include "renderlib/scene/zv_object.h"

namespace {

enum {
  kMarkerKind = 14,
  kRareFirst = 5,
  kRareLast = 8,
  kTexDiamond = 614,
  kTexOutline = 615,
  kTexFlash = 616,
  kTexBars = 617,
  kTexFrame = 618,
};

// The markers, the aim points and the collection flag sit in one block so that a single memset
// resets them together.
struct MarkerRecords {
  TargetMarker markers[kTargetMarkers];
  AimPoint aims[kAimPoints];
  uint8_t done;
  // Slots handed out since the last clear. It does not fall when an aim point is erased, so erased
  // slots are not used again.
  uint32_t aim_count;
};
MarkerRecords g_markers;

bool InGame() { return gGameWork.in_game == 1; }
bool FirstStage() { return OverlayClearedStageCount() == 0; }
bool BannerDone() { return gGameWork.play.head.banner_done != 0; }

bool EnemyLive(const EnemyWork* e) { return e && e->task.active; }
bool DrawnLastFrame(const EnemyWork* e) { return (e->flags & kEnemyFlagDrawn) != 0; }

const ModelEntry* EnemyModel(const EnemyWork* e) { return GetInstanceModel(&e->task.model); }

// Takes one aim point for each node flagged kHitVdisp on the models of marked enemies. The target
// number returned for type 0 is the lower bound: enemies with a smaller target_no get none.
void CollectAimPoints() {
  int32_t n = EnemyMaxTargetNoOfType(0);
  for (const TargetMarker& m : g_markers.markers) {
    if (!m.used || !EnemyLive(m.enemy)) continue;
    const EnemyWork* f = m.enemy;
    const ModelEntry* model = EnemyModel(m.enemy);
    if (!f || f->target_no < n || !model || !model->hitZones || !model->object) continue;
    for (int32_t node = 0; node < model->object->nodeCount; ++node) {
      if (!(model->hitZones[node] & kHitVdisp)) continue;
      // Once the table is full the remaining nodes go without an aim point.
      if (g_markers.aim_count >= kAimPoints) return;
      AimPoint& a = g_markers.aims[g_markers.aim_count++];
      memset(&a, 0, sizeof a);
      a.used = 1;
      a.node = static_cast<uint32_t>(node);
      a.enemy = m.enemy;
    }
  }
}

// Tests the point against the hit nodes of the other enemies that are alive and were drawn last
// frame. The first node that covers it ends both loops, the outer one through the hidden flag.
void HideBehindEnemies(AimPoint* a, const CameraRecord* camera) {
  zvVec w = OverlayWalkerPosition();
  const float walker[3] = {w.x, w.y, w.z};
  for (uint32_t i = 0; i < OverlayEnemyScanCount() && !a->hidden; ++i) {
    EnemyWork* other = OverlayEnemyAt(i);
    if (other == a->enemy || !EnemyLive(other) || EnemyDead(other) || !DrawnLastFrame(other)) continue;
    const ModelEntry* model = EnemyModel(other);
    if (!model || !model->hitZones || !model->object) continue;
    for (int32_t node = 0; node < model->object->nodeCount; ++node) {
      if (model->hitZones[node] == 0) continue;
      float p[3];
      if (!GetNodePosByIndex(&other->task.model, p, node)) continue;
      if (AimPointBehindNode(a->world, p, model->object->nodes[node].boundRadius, other->task.model.scale, walker,
                             camera)) {
        a->hidden = 1;
        break;
      }
    }
  }
}

// A point on an enemy that was not drawn counts as hidden without a ray test. Otherwise a ray runs
// from the camera eye to the point, and a result of 0 from StageRayHitPoint hides it. With no
// camera mask the stage hides nothing.
void HideBehindStage(AimPoint* a) {
  if (!EnemyLive(a->enemy) || !DrawnLastFrame(a->enemy)) {
    a->hidden = 1;
    return;
  }
  const StageHitMask* mask = GetStageHitMask(kHitKindCamera);
  zvVec eye = OverlayCameraEye(), to = {a->world[0], a->world[1], a->world[2]}, hit;
  if (mask && StageRayHitPoint(&hit, &eye, &to, mask->ground) == 0) a->hidden = 1;
}

// The order matters: stale points are dropped first, then world positions are refreshed, then the
// two hiding tests use those positions, and last the fade level follows the result.
void UpdateAimPoints() {
  // Collection runs on the first call after a clear, so enemies marked later add no aim points
  // until ClearTargetMarkers resets the flag.
  if (!g_markers.done) {
    g_markers.done = 1;
    CollectAimPoints();
  }
  for (AimPoint& a : g_markers.aims) {
    if (!a.used) continue;
    a.hidden = 0;
    // A killed enemy's point is kept until its level has dropped to 0, so that it fades out; a
    // point whose enemy is no longer active goes at once.
    if (!EnemyLive(a.enemy) || (a.enemy->life < 1 && a.level == 0)) memset(&a, 0, sizeof a);
  }
  const CameraRecord* camera = GetCurrentCamera();
  if (AllMainTargetsKilled()) {
    // Marks the used points hidden, so the tests below are skipped and their levels run down.
    for (AimPoint& a : g_markers.aims) a.hidden = a.used;
  } else if (camera) {
    for (AimPoint& a : g_markers.aims)
      if (a.used && EnemyLive(a.enemy)) GetNodePosByIndex(&a.enemy->task.model, a.world, static_cast<int32_t>(a.node));
    for (TargetMarker& m : g_markers.markers)
      if (m.used) m.timer += 1.0f;
  }
  for (AimPoint& a : g_markers.aims) {
    if (!a.used || a.hidden) continue;
    if (camera) HideBehindEnemies(&a, camera);
    if (!a.hidden) HideBehindStage(&a);
  }
  for (AimPoint& a : g_markers.aims) {
    if (!a.used) continue;
    bool alive = EnemyLive(a.enemy) && a.enemy->life >= 1;
    if (!a.hidden) a.pulse++;
    // The level climbs by one a frame to 10 and falls by one when the point is hidden or its enemy
    // has no life left, so a full fade takes ten frames either way.
    if (!a.hidden && alive) {
      if (a.level < kAimLevels) a.level++;
    } else if (a.level > 0) {
      a.level--;
    }
  }
}

// Truncates and keeps the low byte: 0.5 gives 127 and 1.0 gives 255. A value of 1.01 would wrap
// round to 1, so callers must stay within 0 to 1.
uint32_t Alpha(float f) { return static_cast<uint32_t>(static_cast<int32_t>(f * 255.0f)) & 0xFFu; }

// Triangle wave over 60 frames: 0 gives 0, 15 gives 0.5, 30 gives 1 and 45 gives 0.5. Callers
// reduce the counter modulo 60 first.
float Pulse60(uint32_t u) { return u < 30 ? static_cast<float>(u) / 30.0f : 1.0f - static_cast<float>(u - 30) / 30.0f; }

void DrawAimPoints(const CameraRecord* camera) {
  if (!camera) return;
  zvVec eye = OverlayCameraEye();
  for (const AimPoint& a : g_markers.aims) {
    if (!a.used || a.level == 0 || !a.enemy) continue;
    float screen[3], view_z;
    // View z is negative in front of the camera; points at or behind it are skipped.
    if (!ProjectToScreen(screen, &view_z, a.world, camera) || view_z >= 0.0f) continue;
    float dx = a.world[0] - eye.x, dy = a.world[1] - eye.y, dz = a.world[2] - eye.z;
    float d = sqrtf(dx * dx + dy * dy + dz * dz);
    const ModelInstance& inst = a.enemy->task.model;
    // For scale 1 this is 21.12 pixels up close, and 7.92 where the distance factor bottoms out at
    // 0.375.
    float size = inst.scale * 64.0f * AimPointSizeFactor(d, inst.far_fade_distance) * 1.1f * 0.3f;
    // While fading, the diamond and the outline share one alpha. At full level the diamond stays
    // solid and only the outline pulses.
    if (a.level < kAimLevels) {
      uint32_t c = 0xFFFFFF00u | Alpha(static_cast<float>(a.level) / 10.0f);
      DrawStaticTexRotated(screen[0], screen[1], size, size, kTexDiamond, 45.0f, c);
      DrawStaticTexRotated(screen[0], screen[1], size, size, kTexOutline, 45.0f, c);
    } else {
      DrawStaticTexRotated(screen[0], screen[1], size, size, kTexDiamond, 45.0f, 0xFFFFFFFFu);
      DrawStaticTexRotated(screen[0], screen[1], size, size, kTexOutline, 45.0f,
                           0xFFFFFF00u | Alpha(Pulse60(a.pulse % 60)));
    }
  }
}

// Briefing reticle parts. A growing diamond: from t0 to t1 it shrinks from
// S x (big + spread f) with f = 1 - (t - t0) / (t1 - t0); from t1 to t2 from
// S x (1 + extra) to S; then S until t3 (no end: 0).
struct DiamondPart {
  int tex;
  float t0, t1, t2, t3;
  float big, spread, extra;
  float peak;  // alpha while held
  bool fade_end;
};
const DiamondPart kDiamonds[] = {
    {kTexDiamond, 2, 8, 20, 0, 2.3f, 0.9f, 1.3f, 1.0f, false},
    {kTexDiamond, 4, 14, 24, 26, 2.2f, 1.0f, 1.2f, 0.4f, true},
    {kTexDiamond, 10, 20, 30, 32, 2.2f, 1.0f, 1.2f, 0.3f, true},
    {kTexDiamond, 14, 24, 34, 36, 2.2f, 1.2f, 1.2f, 0.2f, true},
};
// A flash ring: t0 to t0 + 2 fades in at S, then grows 0.6 S fading out by t1.
struct RingPart {
  float t0, t1;
  bool additive;
};
const RingPart kRings[] = {{38, 50, true}, {42, 54, false}, {46, 58, false}};

void Quad(int tex, float x, float y, float size, float alpha, bool additive) {
  // Lets callers pass the empty ends of a fade or growth without testing for them.
  if (size <= 0.0f || alpha <= 0.0f) return;
  if (additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  DrawStaticTexRotated(x, y, size, size, tex, 45.0f, 0xFFFFFF00u | Alpha(alpha));
  // The other parts rely on ordinary alpha blending, so an additive quad has to put it back.
  if (additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void DrawDiamond(const DiamondPart& p, float t, float x, float y, float s) {
  if (t < p.t0 || (p.t3 > 0 && t > p.t3)) return;
  float size, alpha;
  if (t < p.t1) {
    float f = 1.0f - (t - p.t0) / (p.t1 - p.t0);
    size = s * (p.big + p.spread * f);
    alpha = p.peak * (1.0f - f);
  } else if (t < p.t2) {
    size = s * (1.0f + p.extra * (1.0f - (t - p.t1) / (p.t2 - p.t1)));
    alpha = p.peak;
  } else {
    size = s;
    // fade_end needs a t3 later than t2, because the fade is measured over that span; the endless
    // row therefore leaves it false.
    alpha = p.fade_end ? p.peak * (1.0f - (t - p.t2) / (p.t3 - p.t2)) : p.peak;
  }
  Quad(p.tex, x, y, size, alpha, false);
}

// For the ring from 38 to 50, frame 39 has alpha 0.25 at size S. Frame 45 is halfway through the
// growth: size 1.3 S, alpha 0.25 again.
void DrawRing(const RingPart& p, float t, float x, float y, float s) {
  if (t < p.t0 || t > p.t1) return;
  float mid = p.t0 + 2.0f;
  if (t < mid) {
    Quad(kTexDiamond, x, y, s, 0.5f * (t - p.t0) / 2.0f, p.additive);
  } else {
    float f = 1.0f - (t - mid) / (p.t1 - mid);
    Quad(kTexDiamond, x, y, s * (1.0f + 0.6f * (1.0f - f)), 0.5f * f, p.additive);
  }
}

// A label bar of texture 617 (half 0 top, 1 bottom) wiping in by g.
void DrawBar(float x, float y, float s, int half, float g, int tex, uint32_t colour) {
  // The bar's width and its texture width both scale by g, so the picture is uncovered from one
  // side instead of being squeezed. The frame texture keeps its full width.
  float uv[8];
  MakeQuadUVf(uv, 0.0f, half * 0.5f, g, 0.5f, 1.0f, 1.0f);
  DrawStaticTexUV(x, y, s * 0.6f * (tex == kTexBars ? g : 1.0f), s * 0.3f, tex, uv, colour);
}

// The wipe moves in five-frame steps. With start 100, frames 100 to 104 give steps[0], 105 to 109
// steps[1], and from 120 on the bar is full.
float Wipe(float t, float start, const float steps[4]) {
  for (int i = 0; i < 4; ++i)
    if (t < start + 5.0f * (i + 1)) return steps[i];
  return 1.0f;
}

// The whole picture is computed from the marker's timer, with no other state, so resetting the
// timer replays it. Position and size are cut to whole pixels first.
void DrawBriefing(const TargetMarker& m) {
  float t = m.timer;
  float x = static_cast<float>(static_cast<int32_t>(m.x)), y = static_cast<float>(static_cast<int32_t>(m.y));
  float s = static_cast<float>(static_cast<int32_t>(m.scale * 64.0f));
  float h = static_cast<float>(static_cast<int32_t>(s / 2.0f));
  for (const DiamondPart& p : kDiamonds) DrawDiamond(p, t, x, y, s);
  for (const RingPart& p : kRings) DrawRing(p, t, x, y, s);
  if (t >= 38.0f) {
    float size = t < 40.0f ? s * (t - 38.0f) / 2.0f : s;
    // The pulse counts from frame 38, so the outline starts dark while it grows for two frames.
    Quad(kTexOutline, x, y, size, Pulse60(static_cast<uint32_t>(t - 38.0f) % 60), false);
  }
  if (t >= 30.0f && t <= 44.0f) {
    float size = t < 34.0f ? s * (t - 30.0f) / 4.0f : s;
    float alpha = t < 34.0f ? (t - 30.0f) / 4.0f : 1.0f - (t - 34.0f) / 10.0f;
    Quad(kTexFlash, x, y, size, alpha, false);
  }
  static const float kTopWipe[4] = {0.25f, 0.35f, 0.55f, 0.75f}, kBottomWipe[4] = {0.25f, 0.45f, 0.55f, 0.75f};
  if (t >= 100.0f) DrawBar(x - 1.3f * h, y + 1.5f * h, s, 0, Wipe(t, 100.0f, kTopWipe), kTexBars, 0xFFFFFFFFu);
  if (t >= 125.0f) DrawBar(x, y + 1.5f * h, s, 1, Wipe(t, 125.0f, kBottomWipe), kTexBars, 0xFFFFFFFFu);
  if (t >= 150.0f) {
    uint32_t u = static_cast<uint32_t>(t) % 60;
    // In each 60 frames the frame lights up over 10, holds for 20, fades over 10 and stays dark
    // for 20. At t = 150 the cycle stands at 30, so it first appears fully lit.
    float a = u < 10 ? u / 10.0f : u < 30 ? 1.0f : u < 40 ? 1.0f - (u - 30) / 10.0f : 0.0f;
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    DrawBar(x - 1.3f * h, y + 1.5f * h, s, 0, 1.0f, kTexFrame, 0xFFFFFF00u | Alpha(a));
    DrawBar(x, y + 1.5f * h, s, 1, 1.0f, kTexFrame, 0xFFFFFF00u | Alpha(a));
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }
  if (t >= 48.0f) {
    const float c = 0.7071f;
    // The middle of one edge of the diamond: half a side from the centre along the 45 degree
    // diagonal. The pointer line starts here.
    float ax = x - c * h, ay = y + c * h;
    float la = t < 64.0f ? (t - 48.0f) / 16.0f : 1.0f;
    float bx = ax - 0.7f * s * la, by = ay + 0.7f * s * la;
    float width = 1.5f * (m.line_width > 0.0f ? m.line_width : 1.0f);
    DrawLine(ax, ay, bx, by, width, 1.0f, 0xFF0000FFu);
    // The second stretch begins when the first is complete at frame 64, and reaches its full
    // length at frame 96.
    if (t >= 64.0f) {
      float lb = t < 96.0f ? (t - 64.0f) / 32.0f : 1.0f;
      DrawLine(bx, by, bx + 1.82f * s * lb, by, width, 1.0f, 0xFF0000FFu);
    }
    // A thin right-angled pointer at the line's start, 0.18 h long along the line and 0.08 h wide
    // across it.
    float ex = ax - 0.18f * h * c, ey = ay + 0.18f * h * c;
    float fx = ex - 0.08f * h * c, fy = ey - 0.08f * h * c;
    glDisable(GL_TEXTURE_2D);
    glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
    SceneFenceNoteDraw();
    glBegin(GL_TRIANGLES);
    glVertex3f(ax, ay, 1.0f);
    glVertex3f(ex, ey, 1.0f);
    glVertex3f(fx, fy, 1.0f);
    glEnd();
  }
}

}  // namespace

float AimPointSizeFactor(float d, float far_fade) {
  if (d < 30.0f) return 1.0f;
  // The far_fade test also keeps the division below from meeting a zero span. With far_fade 130, a
  // distance of 80 gives 0.375 + 0.625 x 0.5 = 0.6875.
  if (far_fade <= 30.0f || d >= far_fade) return 0.375f;
  return 0.375f + 0.625f * (1.0f - (d - 30.0f) / (far_fade - 30.0f));
}

bool AimPointBehindNode(const float aim[3], const float node[3], float node_radius, float scale,
                        const float walker[3], const CameraRecord* camera) {
  float ns[3], as[3], node_z, aim_z;
  ProjectToScreen(ns, &node_z, node, camera);
  ProjectToScreen(as, &aim_z, aim, camera);
  // Written so that a NaN is rejected too; past this line depth is positive and can be divided by.
  if (!(node_z < 0.0f)) return false;
  float nx = node[0] - walker[0], nz = node[2] - walker[2];
  float ax = aim[0] - walker[0], az = aim[2] - walker[2];
  // Squared ground distances are enough for the comparison; at equal distance the node does not
  // hide the point.
  if (nx * nx + nz * nz >= ax * ax + az * az) return false;
  // The camera's angle counts 65536 to the full turn, so 16384 is 90 degrees.
  float fov = static_cast<float>(GetCameraFov(camera)) * 6.2831853f / 65536.0f;
  float depth = -node_z;
  // tan(fov / 2) x depth x 4 / 3 is half the view's width at that depth and maps to 320 pixels. At
  // 90 degrees, depth 10, scale 1 and radius 1 this gives 26.4 pixels.
  float r = (scale * node_radius * 1.1f) / (tanf(fov / 2.0f) * depth * 4.0f / 3.0f) * 320.0f;
  float dx = ns[0] - as[0], dy = ns[1] - as[1];
  return dx * dx + dy * dy < r * r;
}

void ClearTargetMarkers() { memset(&g_markers, 0, sizeof g_markers); }

TaskObject* CreateMarkerTask() { return CreateTask(kGroupSceneTasks, kMarkerKind); }

// Clears the effect sprites but leaves the marker records alone; those are reset only through
// ClearTargetMarkers.
void MarkerInit(TaskObject* task) {
  ClearEffectSprites();
  task->visible = 1;
  task->draw_layer = 8;
  SetTaskUpdate(task, MarkerUpdate);
  SetTaskDraw(task, MarkerDraw);
}

// Kinds 5 to 8 are added beside whatever is there. Another kind first erases the markers of
// different kinds: kind 0 removes a kind 1 marker but keeps earlier kind 0 ones. With no free slot
// the new marker is dropped.
void SetEnemyMarker(EnemyWork* enemy, uint32_t kind) {
  if (!InGame()) return;
  bool rare = kind >= kRareFirst && kind <= kRareLast;
  if (kind == kBriefingKind || !rare)
    for (TargetMarker& m : g_markers.markers)
      if (m.used && m.kind != kind) memset(&m, 0, sizeof m);
  // This comes after the erasing, so the briefing kind or a null enemy still clears old markers
  // without adding one.
  if (kind == kBriefingKind || enemy == nullptr) return;
  for (TargetMarker& m : g_markers.markers) {
    if (m.used) continue;
    memset(&m, 0, sizeof m);
    m.used = 1;
    m.kind = kind;
    m.enemy = enemy;
    m.scale = enemy->task.model.scale;
    const EnemyWork* f = enemy;
    m.target_number = f ? static_cast<uint32_t>(f->target_no) : 0;
    return;
  }
}

// Overwrites the slot whatever it held and restarts its timer from 0, which replays the reticle.
// Slots out of range are ignored.
void PlaceBriefingMarker(const float point[2], int slot, float scale) {
  if (slot < 0 || slot >= kTargetMarkers) return;
  TargetMarker& m = g_markers.markers[slot];
  memset(&m, 0, sizeof m);
  m.used = 1;
  m.placed = 1;
  m.kind = kBriefingKind;
  m.x = point[0];
  m.y = point[1];
  m.scale = scale;
}

void DrawBriefingMarker(int slot) {
  if (slot < 0 || slot >= kTargetMarkers) return;
  const TargetMarker& m = g_markers.markers[slot];
  if (m.used && m.kind == kBriefingKind) DrawBriefing(m);
}

// Until the banner is done the marker timers simply run. Afterwards only the first stage does
// marker work, and there UpdateAimPoints advances the timers.
void MarkerUpdate(TaskObject*) {
  if (!InGame()) return;
  if (!BannerDone()) {
    for (TargetMarker& m : g_markers.markers)
      if (m.used) m.timer += 1.0f;
  } else if (FirstStage()) {
    UpdateAimPoints();
  }
  UpdateEffectSpawners();
}

void MarkerDraw(TaskObject*) {
  BeginOverlay2D(kViewMonitor0);
  DrawEffectSprites();
  if (FirstStage() && BannerDone()) DrawAimPoints(GetCurrentCamera());
  SetCameraProjection();
}

const TargetMarker* GetTargetMarker(int slot) {
  return slot >= 0 && slot < kTargetMarkers ? &g_markers.markers[slot] : nullptr;
}
AimPoint* GetAimPoint(int slot) { return slot >= 0 && slot < kAimPoints ? &g_markers.aims[slot] : nullptr; }
uint32_t AimPointCount() { return g_markers.aim_count; }
