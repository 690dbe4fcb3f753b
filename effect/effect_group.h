// The effect task group (group 4): the eleven effect classes as kinds of the
// group, the class objects the game set-up creates, the pool rule every
// spawner follows, and the drawing helpers the classes share.
#pragma once
#include <cstdint>

#include "framework/task.h"
#include "renderlib/scene/zv_types.h"

enum EffectClassId : int32_t {
  kEffectSunGlare = 0,
  kEffectSunGlareHalo = 1,
  kEffectLensFlare = 2,
  kEffectDust = 3,
  kEffectRocketParticles = 4,
  kEffectModel = 5,
  kEffectSurfaceImpact = 6,
  kEffectShotImpact = 7,
  kEffectSparks = 8,
  kEffectDamageOverlay = 9,
  kEffectKillMarker = 10,
  kEffectClassCount = 11,
};

// The group's kind table: {class, init}; CreateTask installs the init as
// the object's first update, which installs the class's update and draw.
extern const TaskKindEntry kEffectClassTable[kEffectClassCount];

// The class objects of a stage, in the order the game set-up makes them:
// dust, rocket particles, surface impacts, sparks, kill marker, shot impact,
// then the damage overlay.
void CreateStageEffects();

// Pools whose spawners drop a request when they are full. Drops are counted
// (never reported) so that tests can see them.
enum EffectPoolId : uint32_t {
  kPoolDust,
  kPoolSmoke,
  kPoolFlame,
  kPoolSurfaceImpact,
  kPoolShotMark,
  kPoolHitMark,
  kPoolStreak,
  kPoolImpactSprite,
  kPoolRisingPuff,
  kPoolKillEmitter,
  kPoolKillParticle,
  kPoolSpark,
  kPoolDamageOverlay,
  kPoolMarkerFlyer,
  kPoolMarkerTrail,
  kPoolMarkerBurst,
  kEffectPoolCount,
};
void CountEffectDrop(EffectPoolId pool);
uint32_t EffectDrops(EffectPoolId pool);
void ResetEffectDrops();

// First slot of pool[0 .. count) whose in_use field is zero, or null.
template <typename T>
T* TakeFreeSlot(T* pool, int count, EffectPoolId id) {
  for (int i = 0; i < count; ++i)
    if (pool[i].in_use == 0) return &pool[i];
  CountEffectDrop(id);
  return nullptr;
}

// rand() % n with n at least 1: table-derived divisors never reach 0.
int RandMod(int n);

// What every class init does: its update and draw, its layer, visible.
void InstallEffectClass(TaskObject* o, TaskFunc update, TaskFunc draw, uint32_t layer, uint8_t visible = 1);

// The 3D effect state of the scene region: default GL state, no lighting,
// alpha test, depth less-or-equal without writes, viewport 2, the blend.
void BeginSceneEffect(uint32_t blend_src, uint32_t blend_dst);
// The 2D state over the main monitor: depth test always passing, no depth
// writes, viewport 0, blending on.
void BeginScreenEffect();
void SetEffectBlend(uint32_t src, uint32_t dst);
// Binds a scene texture; texturing off when the number has none.
void BindEffectTexture(int32_t number);
// A camera-facing square of half side h at a world point; corners (-h, h),
// (h, h), (h, -h), (-h, -h) with texture coordinates uv (four pairs), turned
// by a binary angle in its plane.
void DrawFacingSquare(const float at[3], float h, const float uv[8], uint32_t angle, float alpha);
// Texture coordinates (0,1), (1,1), (1,0), (0,0) and (0,0), (1,0), (1,1), (0,1).
extern const float kFacingUVDust[8];
extern const float kFacingUVImpact[8];
// Screen point of a world point with the current camera; false behind it
// (view z 0 or above) or without a camera.
bool EffectProject(const float world[3], float* x, float* y);
float EffectCameraDistance(const float world[3]);

// v x 255 truncated into 0 .. 255 (NaN gives 0); and that byte in all four
// channels of a 0xRRGGBBAA colour.
uint32_t EffectByte(float v);
uint32_t GreyColour(float v);
// Size factor 1 + e by closeness to the camera: t = 1 - distance / range,
// e = min((t - 0.625) x 2.6666667 x top, top) from t = 0.625 on, else 0.
float CloseRangeGrowth(float distance, float range, float top);
