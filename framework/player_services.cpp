// Stand-ins for the HUD, effects, sound and game camera services of the
// players: each counts its call; the camera looks from the walker's eye.
#include "framework/player_services.h"

#include <cstdio>
#include <cstring>

#include "framework/player_walker.h"
#include "render/scene_render.h"
#include "renderlib/scene/zv_math.h"
#include "sound/sound_manager.h"

namespace {
PlayerServiceLog g_log;

struct StandinCamera {
  CameraRecord record;
  zvAngle fov;
};
StandinCamera g_camera = {{kZvCameraUpVector, {}}, kDefaultCameraFov};

void Count(uint32_t* counters, int player) {
  if (player >= 0 && player < 2) counters[player] += 1;
}
}  // namespace

PlayerServiceLog* GetPlayerServiceLog() { return &g_log; }
void ClearPlayerServiceLog() { memset(&g_log, 0, sizeof g_log); }

void HudShowReloadPrompt(int player) {
  Count(g_log.reload_prompts, player);
  printf("HudShowReloadPrompt: player %d\n", player + 1);
}
void HudClearReloadPrompt(int) {}
void HudShowOutOfRounds(int player) { Count(g_log.out_of_rounds_prompts, player); }
void HudClearOutOfRounds(int) {}
void StartDamageOverlay(int, int player, int) { Count(g_log.damage_overlays, player); }
int DamageOverlayKeyReached(int) { return 1; }

void PlayShotSound(int player) {
  Count(g_log.shot_sounds, player);
  printf("PlayShotSound: player %d\n", player + 1);
}
void PlayReloadSound(int player) {
  Count(g_log.reload_sounds, player);
  printf("PlayReloadSound: player %d\n", player + 1);
}
void PlayWeaponExtraSound(int player, uint8_t) { Count(g_log.extra_sounds, player); }
void PlaySurfaceSound(uint32_t) { g_log.footsteps += 1; }
void PlayAttackHitSound(EnemyWork*, int, int) {}
void PlayRocketSound(int, int, const zvVec*) {}
void NavigatorAmmoVoice(int) {}
void NavigatorVoiceSetA(int) {}
void NavigatorVoiceSetB(int) {}
void NavigatorCountVoice(int) {}
int32_t SoundPlay3DSource(int32_t cue, float volume, const zvVec*, float, uint32_t) { return SoundPlay(cue, volume); }
void SoundUpdateVoice3D(int32_t, const zvVec*, float) {}
int SoundObjectInView(EnemyWork*, float) { return 1; }

void SpawnShotImpact(float, float, const zvVec*, float, uint8_t, uint32_t flags, uint32_t, int) {
  g_log.shot_impacts += 1;
  g_log.last_impact_flags = flags;
}
void SpawnSurfaceImpact(const zvVec*, int, uint32_t) { g_log.surface_impacts += 1; }
void AttachKillEmitter(EnemyWork*, const zvVec*, int32_t) { g_log.kill_emitters += 1; }
void SpawnEnemyHitMark(float, float, const zvVec*, float, int, int, int) { g_log.hit_marks += 1; }
void StartEffectSpawnerVariant(int, int) {}
void SpawnRocketExplosion(const zvVec*, int) {
  g_log.explosions += 1;
  g_log.last_explosion_variant = 0;
}
void SpawnWsmkExplosion(const zvVec*, int) {
  g_log.explosions += 1;
  g_log.last_explosion_variant = 1;
}
void SpawnRocketSmoke(const zvVec*) { g_log.smoke += 1; }
void SpawnRocketFlame(const zvVec*) { g_log.flames += 1; }
void CutBridgeRope(TaskObject*) {}
void DropBridgeBase(int) {}

const CameraRecord* GameCameraRecord() {
  const PlayerWalker* w = GetPlayerWalker();
  zvCameraData& d = g_camera.record.data;
  d.fov = g_camera.fov;
  d.aspect = 640.0f / 480.0f;
  d.near = 0.01f;
  d.far = 10000.0f;
  zvVec eye = {0.0f, 1.5f, 0.0f}, dir = {0.0f, 0.0f, 1.0f};
  if (w != nullptr) {
    eye = {w->task.position.x + w->camera_offset[0], w->task.position.y + w->camera_offset[1],
           w->task.position.z + w->camera_offset[2]};
    if (w->direction.x != 0.0f || w->direction.z != 0.0f) dir = w->direction;
  }
  d.eye[0] = eye.x, d.eye[1] = eye.y, d.eye[2] = eye.z;
  d.look.target[0] = eye.x + dir.x, d.look.target[1] = eye.y + dir.y, d.look.target[2] = eye.z + dir.z;
  d.look.up[0] = 0.0f, d.look.up[1] = 1.0f, d.look.up[2] = 0.0f;
  return &g_camera.record;
}

void GameCameraPosition(float out[3]) { memcpy(out, GameCameraRecord()->data.eye, sizeof(float) * 3); }

void GameCameraForward(float out[3]) {
  const zvCameraData& d = GameCameraRecord()->data;
  zvVec f = {d.look.target[0] - d.eye[0], d.look.target[1] - d.eye[1], d.look.target[2] - d.eye[2]};
  zvVecNormalize(&f, &f);
  out[0] = f.x, out[1] = f.y, out[2] = f.z;
}

void SetGameCameraFov(int32_t fov) { g_camera.fov = static_cast<zvAngle>(fov); }
void SetCameraFreeLook(int) {}
void SetCameraLookDir(const zvVec*) {}
void CameraLockOnTarget(EnemyWork*) { g_log.lock_ons += 1; }
void StartCameraShake(float strength, int) {
  g_log.shakes += 1;
  g_log.last_shake = strength;
}
void StopCameraShake() {}
