// Stand-ins for the services the enemies call in the effects, the cameras,
// the HUD markers and the sound helpers, until those land. Each keeps the
// name and contract its callers rely on and records its calls for tests.
#pragma once
#include <cstdint>

#include "renderlib/scene/zv_types.h"

struct EnemyWork;
struct TaskObject;

enum EnemyServiceCall : uint8_t {
  kCallFootfallDust,
  kCallBodyfallDust,
  kCallCameraShake,
  kCallFootfallSound,
  kCallSoundAtObject,
  kCallEnemyMarker,
};
struct EnemyServiceEntry {
  EnemyServiceCall call;
  float a, b;   // size or strength, volume
  int32_t n;    // cue, frames, player or spawn type
};
uint32_t EnemyServiceLogCount();
EnemyServiceEntry EnemyServiceLogAt(uint32_t index);
void EnemyServiceLogClear();

void SpawnFootfallDust(const zvVec& at, float size);
void SpawnBodyfallDust(const zvVec& at, float size);
void StartCameraShake(float strength, int32_t frames);
void PlayFootfallSound(int32_t cue, const zvVec& at, float volume);
void SoundPlayAtObject(int32_t cue, const TaskObject* object, float volume);
void SetEnemyMarker(EnemyWork* enemy, int32_t spawn_type);
// The game camera's position: the current camera's eye; false without one.
bool GameCameraPosition(zvVec* out);
// The player walker's look-at distance (horizontal).
float WalkerLookAtDistance();
// The screen point lies in a width x height marker at the map position of
// the world point.
bool MapPointInMarker(float x, float y, float world_x, float world_z, float width, float height);
