// What the enemies still read through stand-ins of their own: the player
// walker's look-at distance and the touch-panel map test of a marker, until
// the player walker lands; and the eye of the current camera.
#pragma once

#include "renderlib/scene/zv_types.h"

// The game camera's position: the current camera's eye; false without one.
bool GameCameraPosition(zvVec* out);
// Stand-in: the player walker's look-at distance (horizontal).
float WalkerLookAtDistance();
// Stand-in: the screen point lies in a width x height marker at the map
// position of the world point.
bool MapPointInMarker(float x, float y, float world_x, float world_z, float width, float height);
