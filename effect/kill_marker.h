// The main-target kill marker (effect class 10): a glowing marker flies
// from a dying main target's chest on an arc into the killer's next target
// slot of the HUD, drawing a fading trail, and bursts there; the HUD's kill
// counter then goes up. Seven flyers (one marker per enemy and stage), 256
// trail particles and seven bursts, all static.
#pragma once
#include <cstdint>

#include "framework/task.h"

struct EnemyWork;

enum : int {
  kMarkerFlyers = 7,
  kMarkerTrails = 256,
  kMarkerBursts = 7,
  kMarkerFlightFrames = 45,
};

struct KillMarkerFlyer {
  uint8_t in_use;  // kept for the rest of the stage once launched
  uint8_t visible;
  uint8_t player;
  uint8_t slot;
  uint32_t frames_left;
  uint32_t enemy_id;  // the enemy's id + 1
  float start[3];
  float current[3];
  int32_t fade;  // -1 not fading, 10 down to 0
};

struct KillMarkerTrail {
  uint32_t life;
  float prev[3];
  float current[3];
  uint8_t player;
  uint8_t slot;
  uint8_t arrived;
  float rel_prev[3];  // both ends relative to the camera's position
  float rel_current[3];
};

struct KillMarkerBurst {
  uint32_t life;
  float angle1, angle2;
  float scale;
  float scale_step;
  uint8_t player;
  uint8_t slot;
};

void StartKillMarker(EnemyWork* enemy);
void ResetKillMarkerSlots(int player);
struct CameraRecord;
// The world point at view depth `depth` in front of the camera that
// projects to the screen point; zeros for a null or unknown camera.
void ScreenToWorld(float out[3], float sx, float sy, float depth, const CameraRecord* camera);
// The HUD slot point of a player's target slot on the main monitor.
void KillMarkerSlotPoint(int player, uint32_t slot, float* x, float* y);
void DrawKillMarkerHudBursts(uint32_t colour);

void KillMarkerInit(TaskObject* o);
void KillMarkerUpdate(TaskObject* o);
void KillMarkerDraw(TaskObject* o);

KillMarkerFlyer* KillMarkerFlyers();
KillMarkerTrail* KillMarkerTrailPool();
KillMarkerBurst* KillMarkerBurstPool();
uint32_t KillMarkerLaunchCount(int player);
