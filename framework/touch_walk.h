// Touch-panel walking: a tap on the stage map walks there (round walls
// along the waypoint graph) and locks on to an enemy under it, a drag from
// the player's own marker draws a route, a drag elsewhere in view turns the
// view, and the buttons under the map switch weapons and stop the walk. On
// stage kind 2 the walker stands on a ring round the stage centre instead,
// moved by touch and zoomed by a slider. Without the touch panel the walker
// walks to the targets by itself.
#pragma once
#include <cstdint>

#include "renderlib/scene/zv_types.h"

struct EnemyWork;
struct PlayerWalker;

constexpr uint32_t kTapFramesMax = 29;   // a touch of 1..29 frames is a tap
constexpr uint32_t kHoldFrames = 30;     // a touch held this long walks
constexpr float kDrawnPointStep = 5.0f;  // drawn points closer than this are merged
constexpr float kRingRadius = 1.5f;
constexpr float kSliderStart = 118.0f, kSliderLength = 400.0f, kSliderEnd = 518.0f;

enum RingControlMode : uint8_t {
  kRingIdle = 8,
  kRingKnobGrabbed = 9,
  kRingKnobDragged = 10,
  kRingKnobReleased = 11,
  kRingBarTapped = 12,
  kRingAutoZoomDone = 13,
  kRingZoomIn = 14,
  kRingZoomOut = 15,
};

void TouchWalkUpdate(PlayerWalker* walker);
void RingViewUpdate(PlayerWalker* walker);
// The ring view's start: slider, knob, the walker on the ring aimed outward.
void RingViewInit(PlayerWalker* walker);
void WalkToMapPoint(PlayerWalker* walker, EnemyWork* enemy, float map_x, float map_y);
void AutoWalkToTarget(PlayerWalker* walker);
int MapPointInMarker(float touch_x, float touch_y, float world_x, float world_z, int width, int height);
void WalkerRingLookDir(PlayerWalker* walker, const zvVec* point);

// The world point (y 0) under a touch of the stage map.
zvVec MapToWorld(float x, float y);
// Starts a route at the walker (budget := drag range) / appends a touch
// point: 1 when the point could be placed.
void StartDrawnRoute(PlayerWalker* walker);
int AppendDrawnPoint(PlayerWalker* walker, float map_x, float map_y);
// The camera's field of view for the ring-view zoom at step i of the
// automatic zoom, in binary angle units.
int32_t RingZoomFov(float view_angle, int step);
