// Stand-ins for the services of the HUD, effects, sound and the game camera
// that the players call, until those land. Each keeps the name and the
// contract its callers rely on and counts its calls in one log, which the
// tests read.
#pragma once
#include <cstdint>

#include "renderlib/scene/zv_types.h"

struct CameraRecord;
struct EnemyWork;
struct TaskObject;

struct PlayerServiceLog {
  uint32_t reload_prompts[2];
  uint32_t out_of_rounds_prompts[2];
  uint32_t shot_sounds[2];
  uint32_t reload_sounds[2];
  uint32_t extra_sounds[2];
  uint32_t footsteps;
  uint32_t damage_overlays[2];
  uint32_t shot_impacts;
  uint32_t last_impact_flags;
  uint32_t surface_impacts;
  uint32_t kill_emitters;
  uint32_t hit_marks;
  uint32_t explosions;
  int32_t last_explosion_variant;  // 0 rocket blast, 1 water smoke
  uint32_t shakes;
  float last_shake;
  uint32_t smoke;
  uint32_t flames;
  uint32_t lock_ons;
};
PlayerServiceLog* GetPlayerServiceLog();
void ClearPlayerServiceLog();

// HUD.
void HudShowReloadPrompt(int player);
void HudClearReloadPrompt(int player);
void HudShowOutOfRounds(int player);
void HudClearOutOfRounds(int player);
// The damage overlay: started per hit, reached its marked key at once.
void StartDamageOverlay(int kind, int player, int playing);
int DamageOverlayKeyReached(int player);

// Sound cues of the players.
void PlayShotSound(int player);
void PlayReloadSound(int player);
void PlayWeaponExtraSound(int player, uint8_t weapon);
void PlaySurfaceSound(uint32_t surface_flags);
void PlayAttackHitSound(EnemyWork* enemy, int side_mode, int overlay_kind);
void PlayRocketSound(int player, int kind, const zvVec* position);
void NavigatorAmmoVoice(int player);
void NavigatorVoiceSetA(int player);
void NavigatorVoiceSetB(int player);
void NavigatorCountVoice(int player);
// A voice of a moving source; -1 when none plays.
int32_t SoundPlay3DSource(int32_t cue, float volume, const zvVec* position, float distance, uint32_t source);
void SoundUpdateVoice3D(int32_t voice, const zvVec* position, float distance);
int SoundObjectInView(EnemyWork* enemy, float distance);

// Effects.
void SpawnShotImpact(float x, float y, const zvVec* point, float fade_distance, uint8_t weapon, uint32_t flags,
                     uint32_t surface_flags, int player);
void SpawnSurfaceImpact(const zvVec* point, int kind, uint32_t surface_flags);
void AttachKillEmitter(EnemyWork* enemy, const zvVec* point, int32_t part);
void SpawnEnemyHitMark(float x, float y, const zvVec* point, float fade_distance, int a, int b, int violence);
void StartEffectSpawnerVariant(int player, int kind);
void SpawnRocketExplosion(const zvVec* position, int kind);
void SpawnWsmkExplosion(const zvVec* position, int kind);
void SpawnRocketSmoke(const zvVec* position);
void SpawnRocketFlame(const zvVec* position);

// World props: the rope bridge.
void CutBridgeRope(TaskObject* prop);
void DropBridgeBase(int on);

// The game camera: a record that looks from the walker's eye (its position
// plus the camera offset) along its walking direction, while the camera
// objects are not in the program.
const CameraRecord* GameCameraRecord();
void GameCameraPosition(float out[3]);
// The camera's viewing direction (unit).
void GameCameraForward(float out[3]);
// Field of view in binary angle units.
void SetGameCameraFov(int32_t fov);
void SetCameraFreeLook(int on);
void SetCameraLookDir(const zvVec* direction);
void CameraLockOnTarget(EnemyWork* enemy);
void StartCameraShake(float strength, int frames);
void StopCameraShake();
