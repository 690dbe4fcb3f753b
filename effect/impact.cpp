/*
 * Keeps fixed pools of short-lived impact effects and spawns, steps and draws them for two task
 * objects, one working in the scene and one on the screen. A shot enters through SpawnShotImpact,
 * which turns the weapon kind into a table row; SpawnShotImpactByRow then takes slots for chips, a
 * flesh flip-book and a mark. The mark ages in ShotImpactUpdate and, on its trigger frame, spawns
 * the streaks, sparks, puff or scene impact that go with it. Each Init zeroes its object's pools,
 * so it has to run before anything is spawned.
 */
#include "effect/impact.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "effect/effect_group.h"
#include "effect/effect_links.h"
#include "effect/kill_emitter.h"
#include "render/draw2d.h"
#include "render/scene_render.h"
#include "renderlib/scene/zv_math.h"

namespace {

enum {
  kHitMarkKeyFrames = 2,
  kYellowShift = 20,
  kHaloTexture = 279,
  kStreakTexture = 278,
  kSparkTexture = 274,
  kChipTexture = 805,
  kPuffTexture = 602,
  kMissOverlayTexture = 720,
  kFleshRow = 3,
  kMarkSets = 4,
  kHitMarkRows = 6,
};
constexpr float kHitMarkSide = 128.0f;
constexpr float kSpriteSize = 4.0f;
constexpr float kDegToRad = 3.14159265358979f / 180.0f;

const ImpactFrame kSurfaceFrames0[16] = {
    {300, 2, {128, 128}, 0.3f, 1.0f}, {301, 2, {128, 128}, 0.3f, 1.0f}, {302, 2, {128, 128}, 0.3f, 1.0f},
    {303, 2, {128, 128}, 0.3f, 1.0f}, {304, 2, {128, 128}, 0.3f, 1.0f}, {305, 2, {128, 128}, 0.3f, 1.0f},
    {306, 2, {128, 128}, 0.3f, 1.0f}, {307, 2, {128, 128}, 0.3f, 1.0f}, {308, 2, {128, 128}, 0.3f, 1.0f},
    {309, 2, {128, 128}, 0.3f, 0.9f}, {310, 2, {128, 128}, 0.3f, 0.7f}, {311, 2, {128, 128}, 0.3f, 0.5f},
    {312, 2, {128, 128}, 0.3f, 0.4f}, {313, 2, {128, 128}, 0.3f, 0.3f}, {314, 2, {128, 128}, 0.3f, 0.2f},
    {315, 2, {128, 128}, 0.3f, 0.1f}};
const ImpactFrame kSurfaceFrames1[9] = {
    {316, 3, {128, 128}, 0.3f, 1.0f}, {317, 3, {128, 128}, 0.3f, 1.0f}, {318, 3, {128, 128}, 0.3f, 1.0f},
    {319, 3, {128, 128}, 0.3f, 1.0f}, {320, 3, {128, 128}, 0.3f, 1.0f}, {321, 3, {128, 128}, 0.3f, 1.0f},
    {322, 3, {128, 128}, 0.3f, 1.0f}, {323, 3, {128, 128}, 0.3f, 1.0f}, {324, 3, {128, 128}, 0.3f, 1.0f}};
const ImpactFrame kSurfaceFrames2[4] = {{602, 0, {128, 128}, 0.0f, 0.5f},
                                        {602, 4, {128, 128}, 0.8f, 0.5f},
                                        {602, 4, {128, 128}, 1.0f, 0.5f},
                                        {602, 6, {128, 128}, 1.2f, 0.0f}};
const SurfaceImpactRow kSurfaceRows[3] = {{0, kSurfaceFrames0, 16}, {1, kSurfaceFrames1, 9}, {2, kSurfaceFrames2, 4}};

// Indexed by weapon kind. Row 3 holds zero lengths, so a mark made from it is released on its
// first step after the delay and never reaches a trigger frame.
const WeaponImpactRow kWeaponImpactRows[4] = {
    {0, 42.0f, 21.0f, 20.0f, 72.0f, 16.0f},
    {1, 49.5f, 51.0f, 16.0f, 96.0f, 24.0f},
    {2, 39.75f, 60.0f, 16.0f, 60.0f, 24.0f},
    {0, 0, 0, 0, 0, 0},
};

struct MarkTriggerRow {
  uint8_t set;
  // StepShotMark tests the trigger frame with an exact compare while the frame rises by 1, so it
  // must be a whole number from 1 up to the mark's length; any other value never fires.
  float trigger_frame, streak_size, streak_length, spark_speed;
  uint32_t spark_count;
  float spark_life;
};
const MarkTriggerRow kMarkTriggers[3] = {
    {0, 3.0f, 352.8f, 10.0f, 7.0f, 6, 9.0f},
    {1, 3.0f, 415.8f, 10.0f, 5.0f, 22, 23.0f},
    {2, 3.0f, 333.9f, 10.0f, 7.0f, 18, 9.0f},
};
const float kCloseRangeFactor[3] = {1.7f, 2.0f, 2.0f};

// Textures of the marks by set: plain, variant centre for players 0 / 1,
// the variant's halo factor, miss for players 0 / 1, miss overlays.
struct MarkTextures {
  uint32_t plain;
  uint32_t variant[2];
  float halo;
  uint32_t miss[2];
  bool overlays;
};
const MarkTextures kMarkTextures[3] = {
    {277, {277, 609}, 4.5f, {605, 606}, false},
    {273, {277, 609}, 5.5f, {275, 604}, true},
    {610, {277, 277}, 5.0f, {612, 613}, true},
};

// The first index is the mark set and the second the row. Row 3, used for flesh, is the same in
// all four sets: 19 keys of 2 updates, so 38 updates.
const HitMarkRow kHitMarkSets[kMarkSets][kHitMarkRows] = {
    {{0, 280, 9}, {1, 221, 8}, {2, 229, 10}, {3, 520, 19}, {4, 520, 19}, {5, 252, 5}},
    {{0, 201, 10}, {1, 201, 10}, {2, 211, 10}, {3, 520, 19}, {4, 520, 19}, {5, 246, 6}},
    {{0, 280, 9}, {1, 221, 8}, {2, 229, 10}, {3, 520, 19}, {4, 520, 19}, {5, 257, 5}},
    {{0, 201, 10}, {1, 201, 10}, {2, 211, 10}, {3, 520, 19}, {4, 520, 19}, {5, 201, 10}},
};

struct MissMarkKey {
  float sx_from, sy_from, sx_to, sy_to, alpha_from, alpha_to;
  uint32_t frames;
};
const MissMarkKey kMissRows[2][3] = {
    {{0, 0, 0.3f, 0.4f, 0, 0.5f, 5}, {0.3f, 0.4f, 2.0f, 0.05f, 0.5f, 1.0f, 3}, {2.0f, 0.05f, 4.0f, 0.02f, 1.0f, 0, 7}},
    {{0, 0, 0.4f, 0.4f, 0, 0.5f, 5}, {0.4f, 0.4f, 0.2f, 0.2f, 0.5f, 1.0f, 3}, {0.2f, 0.2f, 0, 0, 1.0f, 0, 7}},
};

// A zeroed slot is a free one. Spawners clear the whole slot before filling it, so fields they
// leave out, such as a scale, start at 0.
SurfaceImpact g_surface[kSurfaceImpactSlots];
ShotMark g_marks[kShotMarkSlots];
HitMark g_hit_marks[kHitMarkSlots];
ImpactStreak g_streaks[kStreakSlots];
ImpactSprite g_sprites[kImpactSpriteSlots];
RisingPuff g_puffs[kRisingPuffSlots];

float ScaleOf(float scale) { return scale != 0.0f ? scale : 1.0f; }

// Screen point of a world point with the current camera, also behind it.
void Reproject(const float world[3], float* sx, float* sy) {
  float x = *sx, y = *sy;
  EffectProject(world, &x, &y);
  *sx = x;
  *sy = y;
}

// Marks of set 0 start after a random wait, so several from one shot need not appear in the same
// frame: 0 to 4 updates for a hit, 0 to 6 for a miss.
uint32_t ShotGunMarkDelay(uint8_t type) {
  if (type == kMarkMiss) {
    const bool odd = (rand() & 1) != 0;
    return static_cast<uint32_t>(odd ? rand() % 6 + 1 : rand() % 6);
  }
  return static_cast<uint32_t>(rand() % 5);
}

void StartSurfaceImpact(SurfaceImpact* s, float x, float y, float z, uint8_t row_id) {
  const SurfaceImpactRow* row = &kSurfaceRows[row_id < 3 ? row_id : 0];
  const float h = row->frames[0].half_size;
  s->frame_index = 0;
  s->row = row;
  s->row_id = row_id;
  s->frames_left = static_cast<float>(row->frames[0].frames);
  s->x = x;
  // The centre is lifted above the hit point by the half size, 0.3 for row 0, but only by 0.12 for
  // row 1.
  s->y = y + (row_id == 1 ? 0.4f * h : h);
  s->z = z;
  s->active = 1;
  s->pending = 0;
  s->delay = 0;
}

void SpawnWeaponHitMark(const float world[3], uint32_t set, uint8_t type, uint8_t hit_flags, float size, float length,
                        uint8_t surface_flags, int player) {
  ShotMark* m = TakeFreeSlot(g_marks, kShotMarkSlots, kPoolShotMark);
  if (m == nullptr) return;
  memset(m, 0, sizeof *m);
  m->player = static_cast<uint8_t>(player);
  m->in_use = 1;
  memcpy(m->world, world, sizeof m->world);
  m->size = size;
  m->length = length;
  float walker[3];
  EffectWalkerPosition(walker);
  const zvVec a = {walker[0], walker[1], walker[2]}, b = {world[0], world[1], world[2]};
  const float d = zvVecDistance(&a, &b);
  // Marks closer than 20 units to the walker are enlarged linearly. For set 1 at distance 5 the
  // scale is 1 + 0.75 * 2 = 2.5; from 20 on it is 1.
  m->scale = d < 20.0f ? 1.0f + (1.0f - d / 20.0f) * (set < 3 ? kCloseRangeFactor[set] : 1.0f) : 1.0f;
  Reproject(world, &m->sx, &m->sy);
  m->mark_set = static_cast<uint8_t>(set);
  m->surface_flags = surface_flags;
  m->type = type;
  m->hit_flags = hit_flags;
  if (set == 0) m->delay = ShotGunMarkDelay(type);
}

// Four streaks at random angles share one centre. Odd ones get a length factor of 1.0 to 1.198 and
// even ones 0.6 to 0.699, so short and long alternate.
void SpawnBillboardBurst(int player, const float world[3], float sx, float sy, float size, float length) {
  for (int i = 0; i < 4; ++i) {
    ImpactStreak* s = TakeFreeSlot(g_streaks, kStreakSlots, kPoolStreak);
    if (s == nullptr) continue;
    memset(s, 0, sizeof *s);
    s->in_use = 1;
    s->player = static_cast<uint8_t>(player);
    memcpy(s->world, world, sizeof s->world);
    s->sx = sx;
    s->sy = sy;
    s->size = size - 0.2f * size + static_cast<float>(RandMod(static_cast<int>(0.2f * size)));
    s->length = length;
    s->angle = static_cast<float>(rand() % 360);
    s->length_factor = (i & 1) ? 1.0f + 0.002f * (rand() % 100) : 0.6f + 0.001f * (rand() % 100);
    s->thickness_factor = 0.0325f + 0.0001f * (rand() % 100);
  }
}

void SpawnImpactSpriteBurst(uint32_t kind, int player, float sx, float sy, const float world[3], float speed,
                            uint32_t count, float life) {
  for (uint32_t n = 0; n < count; ++n) {
    ImpactSprite* s = TakeFreeSlot(g_sprites, kImpactSpriteSlots, kPoolImpactSprite);
    if (s == nullptr) continue;
    memset(s, 0, sizeof *s);
    s->in_use = 1;
    // Lifetimes vary so that the burst thins out gradually: a life of 9 becomes 9 minus
    // RandMod(5). The result is also kept as length, so frames_left / length starts at 1.
    const float frames = static_cast<float>(static_cast<int>(life - RandMod(static_cast<int>(0.6f * life))));
    s->frames_left = frames;
    s->length = frames;
    s->kind = kind;
    s->player = static_cast<uint8_t>(player);
    memcpy(s->world, world, sizeof s->world);
    s->sx = sx;
    s->sy = sy;
    s->size = kSpriteSize;
    // Each axis draws its own magnitude and its own angle, so the burst does not form a ring.
    // Speed 7 gives 1.4 plus RandMod(5) pixels per step before the sine or cosine.
    const int span = static_cast<int>(0.8f * speed);
    const float mx = RandMod(span) + 0.2f * speed;
    const float ax = static_cast<float>(rand() % 360);
    const float my = RandMod(span) + 0.2f * speed;
    const float ay = static_cast<float>(rand() % 360);
    s->vx = sinf(ax * kDegToRad) * mx;
    s->vy = cosf(ay * kDegToRad) * my;
    if (kind == 3) {
      s->angle = static_cast<float>(rand() % 360);
      s->spin = static_cast<float>(rand() % 90 - 45);
      const float g = CloseRangeGrowth(EffectCameraDistance(world), 60.0f, 0.675f) - 1.0f;
      float k = 0.325f + g;
      k = k < 0.325f ? 0.325f : (k > 1.0f ? 1.0f : k);
      s->vx *= k;
      s->vy *= k;
    }
    s->gravity = (rand() % 50 + 50) * 0.01f * 0.17f;
  }
}

void SpawnImpactSpriteLine(const ImpactSprite& source, float ox, float oy, float start_x, float start_y, float step_x,
                           float step_y, int count, float life) {
  // Count 5 gives a stride of 20 and sprites at 0, 20, 40, 60 and 80 hundredths of the move. The
  // end point is left out because the source's next step begins there. The guards keep the divisor
  // and the stride above zero.
  const int every = 100 / (count > 0 ? count : 1);
  for (int i = 0; i < 100; i += (every > 0 ? every : 1)) {
    ImpactSprite* s = TakeFreeSlot(g_sprites, kImpactSpriteSlots, kPoolImpactSprite);
    if (s == nullptr) return;
    memset(s, 0, sizeof *s);
    s->in_use = 1;
    s->player = source.player;
    memcpy(s->world, source.world, sizeof s->world);
    // The trail flag sends these sprites down the other branch of StepImpactEmitter, so a trail
    // never spawns trails. Their kind stays 0, which keeps them in the spark draw pass.
    s->trail = 1;
    s->size = kSpriteSize;
    s->frames_left = s->length = life;
    s->sx = start_x + step_x * i;
    s->sy = start_y + step_y * i;
    s->ox = ox + step_x * i;
    s->oy = oy + step_y * i;
  }
}

// Positions are stored as pixel offsets from the projected world point, so sprites stay attached
// to the hit point when the camera moves. Moving sprites add their velocity to the offset; trail
// sprites keep theirs.
void StepImpactEmitter(ImpactSprite* s) {
  if (s->in_use == 0) return;
  if (s->frames_left <= 0.0f) {
    s->in_use = 0;
    return;
  }
  float px = 0.0f, py = 0.0f;
  EffectProject(s->world, &px, &py);
  if (s->trail) {
    s->sx = px + s->ox;
    s->sy = py + s->oy;
  } else {
    const float old_ox = s->ox, old_oy = s->oy;
    // The old position uses this frame's projection, not last frame's sx and sy, so the trail
    // covers only the sprite's own motion and not the camera's.
    const float old_x = px + s->ox, old_y = py + s->oy;
    s->ox += s->vx;
    s->oy += s->vy + s->fall;
    s->fall += s->gravity;
    s->angle += s->spin;
    s->sx = px + s->ox;
    s->sy = py + s->oy;
    const float step_x = (s->sx - old_x) / 100.0f, step_y = (s->sy - old_y) / 100.0f;
    // Kind 1 leaves 2 sprites a step for 20 updates, and kinds 0 and 2 leave 5 for 10, so one
    // moving spark can hold about 40 or 50 slots of the pool at once. Chips leave none.
    if (s->kind == 1) SpawnImpactSpriteLine(*s, old_ox, old_oy, old_x, old_y, step_x, step_y, 2, 20.0f);
    if (s->kind == 0 || s->kind == 2) SpawnImpactSpriteLine(*s, old_ox, old_oy, old_x, old_y, step_x, step_y, 5, 10.0f);
  }
  s->frames_left -= 1.0f;
}

void SpawnRisingPuff(const ShotMark& m) {
  RisingPuff* p = TakeFreeSlot(g_puffs, kRisingPuffSlots, kPoolRisingPuff);
  if (p == nullptr) return;
  memset(p, 0, sizeof *p);
  p->in_use = 1;
  p->player = m.player;
  p->sx = m.sx;
  p->sy = m.sy;
  memcpy(p->world, m.world, sizeof p->world);
  p->size = 72.0f;
  p->length = 120.0f;
  p->hit_flags = m.hit_flags;
}

void StepShotMark(ShotMark* m) {
  if (m->in_use == 0) return;
  // A waiting mark neither ages nor moves, and the update that brings the delay to 0 still
  // returns, so a delay of 2 puts the first frame on the third update.
  if (m->delay > 0) {
    m->delay -= 1;
    return;
  }
  if (m->frame >= m->length) {
    m->in_use = 0;
    return;
  }
  m->frame += 1.0f;
  // A miss stays where the gun pointed: it has no world point of its own.
  if (m->type != kMarkMiss) Reproject(m->world, &m->sx, &m->sy);
  if (m->mark_set >= 3 || m->type == kMarkMiss) return;
  const MarkTriggerRow& t = kMarkTriggers[m->mark_set];
  if (m->frame != t.trigger_frame) return;
  if (m->type == kMarkVariant) SpawnBillboardBurst(m->player, m->world, m->sx, m->sy, t.streak_size, t.streak_length);
  if (m->hit_flags & kHitSparks)
    SpawnImpactSpriteBurst(m->mark_set, m->player, m->sx, m->sy, m->world, t.spark_speed, t.spark_count, t.spark_life);
  // Set 0 gets no flesh flip-book at spawn time, so flesh shows as a puff here. Other hits go to
  // the scene pool without delay, where zero surface flags spawn nothing.
  if (m->mark_set == 0) {
    if (m->hit_flags & kHitFlesh)
      SpawnRisingPuff(*m);
    else
      SpawnSurfaceImpact(m->world[0], m->world[1], m->world[2], 0, m->surface_flags);
  }
}

// Finds the key that covers the mark's frame and blends linearly inside it. At frame 6 the first
// row is in its second key with u = 1/3, giving 0.867 by 0.283 of the size at alpha 0.667. From
// frame 15 on no key matches and nothing is drawn.
void DrawMissOverlays(const ShotMark& m, float size) {
  for (const auto& row : kMissRows) {
    float start = 0.0f;
    for (const MissMarkKey& k : row) {
      const float n = static_cast<float>(k.frames);
      if (m.frame >= start && m.frame < start + n) {
        const float u = (m.frame - start) / n;
        const float sx = k.sx_from + (k.sx_to - k.sx_from) * u;
        const float sy = k.sy_from + (k.sy_to - k.sy_from) * u;
        const float a = k.alpha_from + (k.alpha_to - k.alpha_from) * u;
        DrawTexCentered(m.sx, m.sy, size * sx, size * sy, kMissOverlayTexture + m.player, 0xFFFFFF00u | EffectByte(a));
        break;
      }
      start += n;
    }
  }
}

void DrawShotMark(const ShotMark& m) {
  if (m.mark_set >= 3) return;
  const MarkTextures& tex = kMarkTextures[m.mark_set];
  const float scale = ScaleOf(m.scale);
  if (m.type == kMarkMiss) {
    if (m.delay > 0) return;
    // A miss shrinks linearly to nothing: set 1 is 96 pixels wide at the start and 48 at frame 12
    // of 24. A zero length gives size 0 instead of a division by zero.
    const float size = m.size * scale * (m.length > 0.0f ? 1.0f - m.frame / m.length : 0.0f);
    const uint32_t miss = tex.miss[m.player & 1];
    if (!tex.overlays) {
      SetEffectBlend(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      DrawTexCentered(m.sx, m.sy, size, size, miss, 0xFFFFFFFFu);
      return;
    }
    SetEffectBlend(GL_SRC_ALPHA, GL_ONE);
    DrawMissOverlays(m, size);
    DrawTexCentered(m.sx, m.sy, size, size, miss, 0xFFFFFFFFu);
    return;
  }
  float x, y;
  // x and y are thrown away: the call serves only as a visibility test, and the drawing uses the
  // position stored by the update.
  if (m.delay > 0 || !EffectProject(m.world, &x, &y)) return;
  float grow = 1.0f;
  const float a = ShotMarkFade(m, &grow);
  const float size = m.size * scale * grow;
  SetEffectBlend(GL_SRC_ALPHA, GL_ONE);
  const uint32_t colour = GreyColour(a);
  if (m.type == kMarkVariant) {
    DrawTexCentered(m.sx, m.sy, size * tex.halo, size * tex.halo, kHaloTexture, colour);
    DrawTexCentered(m.sx, m.sy, size, size, tex.variant[m.player & 1], colour);
  } else {
    DrawTexCentered(m.sx, m.sy, size, size, tex.plain, colour);
  }
}

// A puff grows to 0.8 of its size over 30 frames at constant grey, then to 1.2 while it fades from
// 0.5 to 0. At frame 75 of 120 u is 0.5, so it is drawn at 72 pixels with a grey of 0.25.
void DrawPuffs() {
  SetEffectBlend(GL_SRC_ALPHA, GL_ONE);
  for (const RisingPuff& p : g_puffs) {
    float x, y;
    if (p.in_use == 0 || p.frame < 2.0f || !EffectProject(p.world, &x, &y)) continue;
    float factor;
    uint32_t colour;
    if (p.frame < 30.0f) {
      colour = 0x7F7F7F7Fu;
      factor = (p.frame / 30.0f) * 0.8f;
    } else {
      const float u = p.length > 30.0f ? (p.frame - 30.0f) / (p.length - 30.0f) : 1.0f;
      factor = 0.8f + 0.4f * u;
      colour = GreyColour((1.0f - u) * 0.5f);
    }
    const float size = p.size * ScaleOf(p.scale) * factor;
    DrawTexCentered(p.sx, p.sy, size, size, kPuffTexture, colour);
  }
}

// A quad of width x factor_x by height x factor_y centred on (x, y), turned
// by angle degrees (untextured when the texture does not exist).
void DrawRotatedQuad(float x, float y, float width, float height, float factor_x, float factor_y, float angle,
                     int32_t texture, uint32_t colour) {
  DrawTexRotated(x, y, width * factor_x, height * factor_y, texture, angle, colour);
}

void DrawBillboards() {
  SetEffectBlend(GL_SRC_ALPHA, GL_ONE);
  for (const ImpactStreak& s : g_streaks) {
    if (s.in_use == 0) continue;
    // Size and brightness share this factor, which rises to 1 in 3 frames and falls to 0 at the
    // full length: with length 10, frame 1 gives 0.33 and frame 8 gives 0.29.
    const float t = s.frame < 3.0f ? s.frame / 3.0f : (s.length > 3.0f ? 1.0f - (s.frame - 3.0f) / (s.length - 3.0f) : 0.0f);
    const float side = s.size * ScaleOf(s.scale) * t;
    DrawRotatedQuad(s.sx, s.sy, side, side, s.length_factor, s.thickness_factor, s.angle, kStreakTexture,
                    GreyColour(t));
  }
}

// Moving sparks keep their size and only dim, while trail sprites dim and shrink together. Kind 3
// is left to its own pass because it needs a different blend.
void DrawImpactSprites() {
  SetEffectBlend(GL_SRC_ALPHA, GL_ONE);
  for (const ImpactSprite& s : g_sprites) {
    float x, y;
    if (s.in_use == 0 || s.kind > 2 || !EffectProject(s.world, &x, &y)) continue;
    const float t = s.length > 0.0f ? s.frames_left / s.length : 0.0f;
    const float size = kSpriteSize * ScaleOf(s.scale) * (s.trail ? t : 1.0f);
    DrawTexCentered(s.sx, s.sy, size, size, kSparkTexture, GreyColour(t * 0.7f));
  }
}

void DrawImpactSpritesKind3() {
  SetEffectBlend(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  for (const ImpactSprite& s : g_sprites) {
    float x, y;
    if (s.in_use == 0 || s.kind != 3 || !EffectProject(s.world, &x, &y)) continue;
    const float alpha = s.frames_left >= 10.0f ? 1.0f : s.frames_left / 10.0f;
    const float size = kSpriteSize * ScaleOf(s.scale) * CloseRangeGrowth(EffectCameraDistance(s.world), 60.0f, 2.0f);
    DrawTexRotated(s.sx + size / 2, s.sy + size / 2, size, size, kChipTexture, s.angle, 0xFFFFFF00u | EffectByte(alpha));
  }
}

}  // namespace

SurfaceImpact* SurfaceImpactPool() { return g_surface; }
ShotMark* ShotMarkPool() { return g_marks; }
HitMark* HitMarkPool() { return g_hit_marks; }
ImpactStreak* StreakPool() { return g_streaks; }
ImpactSprite* ImpactSpritePool() { return g_sprites; }
RisingPuff* RisingPuffPool() { return g_puffs; }

float ShotMarkFadeFrames(uint32_t mark_set) { return mark_set == 0 ? 3.0f : 6.0f; }

// Alpha rises to 1 over the fade frames, then falls to 0 at the mark's length. Growing marks go
// from 0.5 to 2 while rising and use twice the alpha afterwards, so both halves give 2 at the
// peak. A set 1 variant of length 16 at frame 11 has alpha 0.5 and size factor 1.
float ShotMarkFade(const ShotMark& m, float* grow) {
  const float t = ShotMarkFadeFrames(m.mark_set);
  float a;
  if (m.frame <= t)
    a = m.frame / t;
  else
    a = m.length > t ? 1.0f - (m.frame - t) / (m.length - t) : 0.0f;
  const bool grows = m.type == kMarkVariant || m.mark_set == 0;
  *grow = !grows ? a : (m.frame <= t ? 0.5f + 1.5f * m.frame / t : 2.0f * a);
  return a;
}

uint32_t HitMarkTexture(const HitMark& m) {
  return m.row->first_texture + m.key_index + (m.violence == kViolenceYellow ? kYellowShift : 0);
}

void SpawnSurfaceImpact(float x, float y, float z, uint32_t delay, uint32_t surface_flags) {
  if (surface_flags == 0) return;
  // Row 1 is chosen only when 32 is the sole flag set among 2, 4, 8, 16 and 32: flags 32 or 33
  // give row 1, while 34 gives row 0.
  const uint8_t row_id = (surface_flags & (2 | 4 | 8 | 16 | 32)) == 32 ? 1 : 0;
  SurfaceImpact* s = nullptr;
  // The search is done by hand because a waiting slot is not active yet but is taken all the same;
  // both flags must be clear.
  for (SurfaceImpact& slot : g_surface)
    if (slot.active == 0 && slot.pending == 0) {
      s = &slot;
      break;
    }
  if (s == nullptr) {
    CountEffectDrop(kPoolSurfaceImpact);
    return;
  }
  memset(s, 0, sizeof *s);
  if (delay == 0) {
    StartSurfaceImpact(s, x, y, z, row_id);
    return;
  }
  s->req_x = x;
  s->req_y = y;
  s->req_z = z;
  s->row_id = row_id;
  s->delay = delay;
  s->pending = 1;
}

void SpawnShotImpact(int32_t, float sx, float sy, float wx, float wy, float wz, float range, int weapon_kind,
                     uint8_t hit_flags, uint8_t surface_flags, int player) {
  if (weapon_kind < 0 || weapon_kind > 3) return;
  const float world[3] = {wx, wy, wz};
  SpawnShotImpactByRow(sx, sy, world, range, hit_flags, &kWeaponImpactRows[weapon_kind], surface_flags, player);
}

// Chips come first and do not depend on whether the shot hit. Then a miss makes one mark and
// returns, while a hit may add a flesh flip-book before its own mark. With violence on, flags 11
// and the row for kind 1 give a flip-book of set 1, a plain mark of 51 pixels and, on frame 3, 22
// sparks.
void SpawnShotImpactByRow(float sx, float sy, const float world[3], float, uint8_t hit_flags,
                          const WeaponImpactRow* row, uint8_t surface_flags, int player) {
  if (hit_flags & kHitHardPart) SpawnImpactSpriteBurst(3, player, sx, sy, world, 7.0f, 12, 32.0f);
  if ((hit_flags & kHitSomething) == 0) {
    ShotMark* m = TakeFreeSlot(g_marks, kShotMarkSlots, kPoolShotMark);
    if (m == nullptr) return;
    memset(m, 0, sizeof *m);
    m->in_use = 1;
    m->player = static_cast<uint8_t>(player);
    m->sx = sx;
    m->sy = sy;
    memcpy(m->world, world, sizeof m->world);
    m->size = row->miss_size;
    m->length = row->miss_length;
    m->type = kMarkMiss;
    m->mark_set = static_cast<uint8_t>(row->mark_set);
    if (row->mark_set == 0) m->delay = ShotGunMarkDelay(kMarkMiss);
    return;
  }
  // The flip-book is held back when the kill emitter flag is set, for set 0, whose flesh effect is
  // the puff, and when violence is off. The mark below is spawned either way.
  if ((hit_flags & kHitFlesh) && !(hit_flags & kHitKillEmitter) && row->mark_set != 0 &&
      EffectViolence() != kViolenceOff) {
    SpawnEnemyHitMark(sx, sy, world[0], world[1], world[2], 0.0f, static_cast<int>(row->mark_set), kFleshRow,
                      EffectViolence());
  }
  const bool variant = (hit_flags & kHitVariant) != 0;
  SpawnWeaponHitMark(world, row->mark_set, variant ? kMarkVariant : kMarkPlain, hit_flags,
                     variant ? row->hit_size_variant : row->hit_size, row->hit_length, surface_flags, player);
}

void SpawnEnemyHitMark(float sx, float sy, float wx, float wy, float wz, float, int set, int row, uint32_t violence) {
  if (set < 0 || set >= kMarkSets || row < 0 || row >= kHitMarkRows) return;
  HitMark* m = TakeFreeSlot(g_hit_marks, kHitMarkSlots, kPoolHitMark);
  if (m == nullptr) return;
  memset(m, 0, sizeof *m);
  m->sx = sx;
  m->sy = sy;
  m->world[0] = wx;
  m->world[1] = wy;
  m->world[2] = wz;
  m->in_use = 1;
  m->row = &kHitMarkSets[set][row];
  m->frames_left = kHitMarkKeyFrames;
  m->violence = static_cast<uint8_t>(violence);
}

void SurfaceImpactInit(TaskObject* o) {
  InstallEffectClass(o, SurfaceImpactUpdate, SurfaceImpactDraw, 6);
  memset(g_surface, 0, sizeof g_surface);
}

void SurfaceImpactUpdate(TaskObject*) {
  for (SurfaceImpact& s : g_surface) {
    if (s.active) {
      // The count is tested before it is decremented, so a key of 2 lasts two updates and the
      // third moves on. Going past the last key frees the slot at once, so the draw never reads
      // beyond the row's frames.
      if (s.frames_left <= 0.0f) {
        s.frame_index += 1;
        if (s.frame_index >= s.row->frame_count) {
          s.active = 0;
          continue;
        }
        s.frames_left = static_cast<float>(s.row->frames[s.frame_index].frames);
      }
      s.frames_left -= 1.0f;
    } else if (s.pending) {
      if (s.delay > 0) s.delay -= 1;
      if (s.delay == 0) StartSurfaceImpact(&s, s.req_x, s.req_y, s.req_z, s.row_id);
    }
  }
}

void SurfaceImpactDraw(TaskObject*) {
  BeginSceneEffect(GL_SRC_ALPHA, GL_ONE);
  for (const SurfaceImpact& s : g_surface) {
    if (!s.active) continue;
    const ImpactFrame& f = s.row->frames[s.frame_index];
    BindEffectTexture(static_cast<int32_t>(f.texture));
    const float at[3] = {s.x, s.y, s.z};
    DrawFacingSquare(at, f.half_size, kFacingUVImpact, 0, f.alpha);
  }
  glDisable(GL_TEXTURE_2D);
  SetCameraProjection();
}

// The kill emitters are cleared here because this object steps and draws them. The surface pool is
// left alone, as it belongs to the other object.
void ShotImpactInit(TaskObject* o) {
  InstallEffectClass(o, ShotImpactUpdate, ShotImpactDraw, 8);
  memset(g_marks, 0, sizeof g_marks);
  memset(g_hit_marks, 0, sizeof g_hit_marks);
  memset(g_streaks, 0, sizeof g_streaks);
  memset(g_sprites, 0, sizeof g_sprites);
  memset(g_puffs, 0, sizeof g_puffs);
  ClearKillEmitters();
}

void ShotImpactUpdate(TaskObject*) {
  for (HitMark& m : g_hit_marks) {
    if (!m.in_use) continue;
    Reproject(m.world, &m.sx, &m.sy);
    if (m.frames_left <= 0.0f) {
      m.key_index += 1;
      if (m.key_index >= m.row->key_count) {
        m.in_use = 0;
        continue;
      }
      m.frames_left = kHitMarkKeyFrames;
    }
    m.frames_left -= 1.0f;
  }
  // Particles go before emitters: a particle freed here no longer counts when its emitter looks
  // for survivors, and one emitted now takes its first step in the next update.
  StepKillParticles();
  StepKillEmitters();
  for (ImpactStreak& s : g_streaks) {
    if (!s.in_use) continue;
    if (s.frame < s.length) {
      s.frame += 1.0f;
      Reproject(s.world, &s.sx, &s.sy);
    } else {
      s.in_use = 0;
    }
  }
  for (RisingPuff& p : g_puffs) {
    if (!p.in_use) continue;
    if (p.frame < p.length) {
      p.frame += 1.0f;
      Reproject(p.world, &p.sx, &p.sy);
      // Reproject has just reset sy to the hit point, so rise is the whole height so far and not a
      // speed: 0.32 pixels a frame, 38.4 after 120.
      p.rise += 0.32f;
      p.sy -= p.rise;
    } else {
      p.in_use = 0;
    }
  }
  // Sprites, streaks and puffs are stepped before the marks that spawn them, so a burst is first
  // aged in the following update.
  for (ImpactSprite& s : g_sprites) StepImpactEmitter(&s);
  for (ShotMark& m : g_marks) StepShotMark(&m);
}

void ShotImpactDraw(TaskObject*) {
  BeginScreenEffect();
  SetEffectBlend(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  for (const HitMark& m : g_hit_marks) {
    float x, y;
    if (!m.in_use || !EffectProject(m.world, &x, &y)) continue;
    DrawTexCentered(m.sx, m.sy, kHitMarkSide, kHitMarkSide, static_cast<int32_t>(HitMarkTexture(m)), 0xFFFFFFFFu);
  }
  DrawKillParticles();
  for (const ShotMark& m : g_marks)
    if (m.in_use) DrawShotMark(m);
  DrawPuffs();
  DrawBillboards();
  DrawImpactSprites();
  DrawImpactSpritesKind3();
  SetCameraProjection();
}
