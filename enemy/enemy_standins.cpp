// Stand-ins until the effects, the cameras, the target markers, the sound
// helpers and the player walker land: each records its call and does no more.
#include "enemy/enemy_standins.h"

#include <cmath>

#include "enemy/enemy_work.h"
#include "render/draw2d.h"
#include "render/scene_render.h"

namespace {
constexpr uint32_t kLogSize = 256;
constexpr float kLookAtDistance = 100.0f;
EnemyServiceEntry g_log[kLogSize];
uint32_t g_count = 0;

// The first 256 calls since the last clear are kept and later ones dropped, so a test that reads a
// long run must clear in between.
void Log(EnemyServiceCall call, float a, float b, int32_t n) {
  if (g_count < kLogSize) g_log[g_count++] = EnemyServiceEntry{call, a, b, n};
}
}  // namespace

uint32_t EnemyServiceLogCount() { return g_count; }
// An index at or past the count gives a zeroed entry whose call reads as kCallFootfallDust, value
// 0, so compare with the count first.
EnemyServiceEntry EnemyServiceLogAt(uint32_t index) { return index < g_count ? g_log[index] : EnemyServiceEntry{}; }
void EnemyServiceLogClear() { g_count = 0; }

void SpawnFootfallDust(const zvVec&, float size) { Log(kCallFootfallDust, size, 0.0f, 0); }
void SpawnBodyfallDust(const zvVec&, float size) { Log(kCallBodyfallDust, size, 0.0f, 0); }
void StartCameraShake(float strength, int32_t frames) { Log(kCallCameraShake, strength, 0.0f, frames); }
void PlayFootfallSound(int32_t cue, const zvVec&, float volume) { Log(kCallFootfallSound, 0.0f, volume, cue); }
void SoundPlayAtObject(int32_t cue, const TaskObject*, float volume) { Log(kCallSoundAtObject, 0.0f, volume, cue); }
void SetEnemyMarker(EnemyWork*, int32_t spawn_type) { Log(kCallEnemyMarker, 0.0f, 0.0f, spawn_type); }

bool GameCameraPosition(zvVec* out) {
  const CameraRecord* c = GetCurrentCamera();
  // On failure out is left as the caller had it.
  if (c == nullptr) return false;
  *out = zvVec{c->data.eye[0], c->data.eye[1], c->data.eye[2]};
  return true;
}

float WalkerLookAtDistance() { return kLookAtDistance; }

bool MapPointInMarker(float x, float y, float world_x, float world_z, float width, float height) {
  // Sizes are halved because the marker is centred on the map point, edges included: with width
  // 20, offsets from -10 to 10 are inside.
  return fabsf(x - StageToMapX(world_x)) <= width * 0.5f && fabsf(y - StageToMapY(world_z)) <= height * 0.5f;
}
