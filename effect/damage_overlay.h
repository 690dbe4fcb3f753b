// The player damage overlay (effect class 9): claw, bite and blood
// flip-books over a player's part of the main monitor while the camera
// shakes, in eight slots kept in the class object's own data. The overlay
// also times the damage: a player's life is taken on the frame
// DamageOverlayKeyReached answers 1.
#pragma once
#include <cstdint>

#include "framework/task.h"

enum : int {
  kDamageOverlaySlots = 8,
  kDamageOverlayKinds = 3,
};

struct DamageOverlaySlot {
  uint32_t in_use;
  uint32_t kind;  // 0 claw, 1 bite, 2 blood
  float x, y;     // top-left on the main monitor
  float jitter_x, jitter_y;
  float width, height;
  float scale_x, scale_y;
  uint32_t colour;
  uint32_t frames_left;
  uint32_t length;
  uint32_t key_index;
  uint32_t key_count;
  uint32_t hold;
  uint32_t texture;
  uint32_t player;
};

struct DamageOverlayWork {
  uint32_t last_player;
  uint32_t last_players;
  uint32_t clear_request;
  DamageOverlaySlot slots[kDamageOverlaySlots];
};

// The object of the effect group: the header, then the damage overlay's
// data (the other classes keep their pools outside their objects).
struct EffectObject {
  TaskObject task;
  DamageOverlayWork overlay;
};

void CreateDamageOverlayTask();
// Kind 0, 1 or 2 for a player (0 or 1) with players now playing; dropped
// without the object, with all slots in use, or for another kind.
void StartDamageOverlay(uint32_t kind, uint32_t player, uint32_t players);
uint32_t DamageOverlayKeyReached(uint32_t player);
// All slots go at the next update.
void ClearDamageOverlays();
uint32_t DamageOverlayHudVisible();

void DamageOverlayInit(TaskObject* o);
void DamageOverlayUpdate(TaskObject* o);
void DamageOverlayDraw(TaskObject* o);

// The class object's data; null before CreateDamageOverlayTask and once
// the object is gone.
DamageOverlayWork* GetDamageOverlayWork();
