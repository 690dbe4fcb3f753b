// The touch-panel monitor during play (scene task kind 5): the stage map,
// the walker's route, cursor and view fan, the player and dinosaur markers,
// the weapon panels, ripples, hints and veils. The walker owns the touch
// logic; this task only turns its state into pictures.
#pragma once
#include <cstdint>

struct TaskObject;

enum { kMapEnemyMarkers = 32, kTouchRipples = 16, kMapPanelAnimators = 16, kCursorRows = 7 };

struct CursorRow {
  int32_t texture;
  uint32_t frames;
  float w, h;
};

struct TouchMapWork {
  float drag_x, drag_y;
  float flash_x, flash_y;
  uint32_t flash_timer;
  float bonus_x, bonus_y;
  uint32_t bonus_timer;
  const CursorRow* cursor_row;
  uint32_t cursor_index;
  uint32_t cursor_left;
  float fan[3];
  uint32_t fan_step;
  struct {
    uint32_t counter, armed;
  } panel_flash[2];
  uint32_t walk_glow;
  uint32_t walk_pulse;
  uint32_t touched;
  uint32_t hint_counter;
};

struct MapPlayerMarker {
  uint8_t counter, frame, mode, last_state;  // mode 0 standing, 1 walking, 2 firing
};

struct MapEnemyMarker {
  uint32_t enemy_id;
  uint8_t used, action, moving, frame, counter;
  uint32_t depth;
  float x, y, angle;
  uint32_t species;
};

struct TouchRipple {
  uint8_t used;
  float x, y;
  uint32_t life;
  uint8_t fixed;
};

void TouchPanelMapUpdate(TaskObject* task);
void TouchPanelMapDraw(TaskObject* task);
void DrawTouchMapImage();

const MapPlayerMarker* GetMapPlayerMarker();
const MapEnemyMarker* GetMapEnemyMarker(int slot);
// The frames a dying enemy of that pool slot keeps its marker; 0 past the pool.
uint32_t MapEnemyMarkerTimer(uint32_t slot);
const TouchRipple* GetTouchRipple(int slot);

// Dots of one route segment: n = (length / 4.5 truncated) + 1 at the
// fractions 0, 1/n, ... (n - 1)/n; at most max written, n returned.
uint32_t RouteSegmentDots(float x0, float y0, float x1, float y1, float (*out)[2], uint32_t max);
// Rays of the view fan for a field of view in degrees.
uint32_t ViewFanRays(float fov_deg);
// Static texture of a dinosaur's map marker for facing d (0 to 7): the
// species' standing or moving set, (species x 100 + 100) - d + 7 or + 17.
// The king Tyrannosaurus shows the Tyrannosaurus's sets, and a set that
// would land on a fixed texture of the play screens has numbers of its own
// (kMovedMarkerSets in touch_monitor.cpp).
int32_t MapEnemyMarkerTexture(uint32_t species, uint32_t d, bool moving);
// Sorts the used markers by depth key, smallest first: markers higher on the
// map (farther away) are drawn first, under the lower ones; flyers last.
void SortMapEnemyMarkers(MapEnemyMarker* markers, int count);
