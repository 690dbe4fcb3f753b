// Surface impacts (class 6): animated sprites in the scene where a shot
// strikes the stage. Shot impacts (class 7): screen-space sprites over the
// main monitor at a shot's hit point (shot marks, flesh hit marks, streaks,
// sparks with trails, chips, rising puffs), re-projected from their world
// point every frame; the class 7 object also steps and draws the kill
// emitters' particles.
#pragma once
#include <cstdint>

#include "framework/task.h"

enum ShotHitFlag : uint8_t {
  kHitSomething = 1,
  kHitFlesh = 2,
  kHitVariant = 4,
  kHitSparks = 8,
  kHitKillEmitter = 16,
  kHitHardPart = 32,
};

enum ShotMarkType : uint8_t {
  kMarkPlain = 0,
  kMarkVariant = 2,
  kMarkMiss = 5,
};

enum : int {
  kSurfaceImpactSlots = 64,
  kShotMarkSlots = 32,
  kHitMarkSlots = 32,
  kStreakSlots = 128,
  kImpactSpriteSlots = 4096,
  kRisingPuffSlots = 128,
};

struct ImpactFrame {
  uint32_t texture;
  uint32_t frames;
  float unused[2];
  float half_size;
  float alpha;
};
struct SurfaceImpactRow {
  uint32_t id;
  const ImpactFrame* frames;
  uint32_t frame_count;
};

struct SurfaceImpact {
  float x, y, z;
  float req_x, req_y, req_z;  // a delayed start's position
  float frames_left;
  uint32_t delay;
  uint32_t active;
  uint32_t pending;
  uint32_t frame_index;
  const SurfaceImpactRow* row;
  uint8_t row_id;
  float size;
  float alpha;
  float rise;
};

struct ShotMark {
  uint32_t in_use;
  uint8_t player;
  float sx, sy;
  float world[3];
  float size;  // pixels
  float frame;
  float length;
  float scale;  // 0 means 1.0
  uint32_t delay;
  uint8_t type;  // ShotMarkType
  uint8_t hit_flags;
  uint8_t surface_flags;
  uint8_t mark_set;  // 0 shot gun, 1 rifle, 2 bow gun
};

// A flip-book of consecutive textures, 2 frames and 128 x 128 pixels a key.
struct HitMarkRow {
  uint32_t id;
  uint32_t first_texture;
  uint32_t key_count;
};

struct HitMark {
  uint8_t violence;  // 0 RED, 1 YELLOW
  float sx, sy;
  float world[3];
  float frames_left;
  uint32_t in_use;
  uint32_t key_index;
  const HitMarkRow* row;
};

struct ImpactStreak {
  uint32_t in_use;
  uint8_t player;
  float sx, sy;
  float world[3];
  float size;
  float frame;
  float length;
  float scale;
  float angle;  // degrees
  float length_factor;
  float thickness_factor;
};

struct ImpactSprite {
  uint32_t in_use;
  uint8_t player;
  float sx, sy;
  float world[3];
  float size;
  float frames_left;
  float length;
  float scale;
  uint32_t trail;
  uint32_t kind;  // 0 to 2 sparks of the mark sets, 3 chips
  float vx, vy;
  float ox, oy;  // pixels from the projected world point
  float gravity;
  float fall;
  float angle;
  float spin;
};

struct RisingPuff {
  uint32_t in_use;
  uint8_t player;
  float sx, sy;
  float world[3];
  float size;
  float frame;
  float length;
  float scale;
  float rise;
  uint8_t hit_flags;
};

struct WeaponImpactRow {
  uint32_t mark_set;
  float hit_size_variant;  // with hit flag 4
  float hit_size;
  float hit_length;
  float miss_size;
  float miss_length;
};

void SpawnSurfaceImpact(float x, float y, float z, uint32_t delay, uint32_t surface_flags);
// One shot's impact; weapon kind 0 shot gun, 1 rifle, 2 bow gun, 3 none.
void SpawnShotImpact(int32_t shooter, float sx, float sy, float wx, float wy, float wz, float range, int weapon_kind,
                     uint8_t hit_flags, uint8_t surface_flags, int player);
void SpawnShotImpactByRow(float sx, float sy, const float world[3], float range, uint8_t hit_flags,
                          const WeaponImpactRow* row, uint8_t surface_flags, int player);
// A flesh flip-book: row 0 to 5 of mark set 0 to 3.
void SpawnEnemyHitMark(float sx, float sy, float wx, float wy, float wz, float range, int set, int row,
                       uint32_t violence);

void SurfaceImpactInit(TaskObject* o);
void SurfaceImpactUpdate(TaskObject* o);
void SurfaceImpactDraw(TaskObject* o);
void ShotImpactInit(TaskObject* o);
void ShotImpactUpdate(TaskObject* o);
void ShotImpactDraw(TaskObject* o);

// The fade a of a type 0 or 2 mark at its frame, and its size factor.
float ShotMarkFade(const ShotMark& mark, float* grow);
// T of the fade curve: 3 for the shot gun's marks, 6 for the others.
float ShotMarkFadeFrames(uint32_t mark_set);
// Texture of a hit mark's current key (YELLOW: 20 on).
uint32_t HitMarkTexture(const HitMark& mark);

SurfaceImpact* SurfaceImpactPool();
ShotMark* ShotMarkPool();
HitMark* HitMarkPool();
ImpactStreak* StreakPool();
ImpactSprite* ImpactSpritePool();
RisingPuff* RisingPuffPool();
