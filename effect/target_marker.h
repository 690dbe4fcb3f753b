// Target markers: one per enemy spawned from a stage placement, the
// briefing's own reticle markers, and the pulsing weak points (aim points)
// of the main targets in a game's first stage; all of the ScreenMarkers
// scene task (kind 14), which also steps and draws the effect sprites.
#pragma once
#include <cstdint>

struct EnemyWork;
struct TaskObject;
struct CameraRecord;

enum { kTargetMarkers = 64, kAimPoints = 128, kBriefingKind = 3, kAimLevels = 10 };

struct TargetMarker {
  uint8_t used;
  uint8_t placed;  // set by the briefing
  uint32_t kind;   // spawn type, 3 for a briefing marker
  uint32_t target_number;
  float x, y;        // screen point (briefing)
  float line_width;  // nothing sets it
  float scale;
  float timer;  // frames since set
  EnemyWork* enemy;
};

struct AimPoint {
  uint8_t used;
  uint8_t hidden;  // recomputed every frame
  uint32_t level;  // 0 to 10
  uint32_t node;
  uint32_t pulse;
  float world[3];
  EnemyWork* enemy;
};

void ClearTargetMarkers();
TaskObject* CreateMarkerTask();
void SetEnemyMarker(EnemyWork* enemy, uint32_t kind);
void PlaceBriefingMarker(const float point[2], int slot, float scale);
void DrawBriefingMarker(int slot);
void MarkerUpdate(TaskObject* task);
void MarkerDraw(TaskObject* task);

const TargetMarker* GetTargetMarker(int slot);
AimPoint* GetAimPoint(int slot);
uint32_t AimPointCount();

// Whether a node of another dinosaur hides the aim point: the node is in
// front of the camera, nearer to the walker than the point in the ground
// plane, and the two lie closer on the screen than the node's projected
// radius (scale x node radius x 1.1).
bool AimPointBehindNode(const float aim[3], const float node[3], float node_radius, float scale,
                        const float walker[3], const CameraRecord* camera);
// Size factor of an aim point at distance d with the far fade distance F;
// F of 30 or less counts every distance past 30 as beyond.
float AimPointSizeFactor(float d, float far_fade);
