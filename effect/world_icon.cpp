// World icons and their rope-bridge placement.
#include "effect/world_icon.h"

#include <cstring>

#include "effect/overlay_links.h"
#include "framework/game_work.h"
#include "framework/stage_table.h"
#include "framework/task.h"
#include "render/angle.h"
#include "render/draw2d.h"
#include "render/model_instance.h"
#include "render/model_manager.h"
#include "render/model_draw.h"
#include "render/scene_render.h"
#include "render/world_props.h"
#include "renderlib/scene/zv_object.h"

namespace {

enum { kIconBase = 800, kIconBridgeRope = 803 };

WorldIcon g_icons[kWorldIcons];

// Jumping to age 30 skips what is left of the size animation and starts the 20-frame fade at once.
// An icon already hiding is left alone, so repeated calls cannot restart its fade.
void Hide(WorldIcon* icon) {
  if (!icon->used || icon->hiding) return;
  icon->age = 30;
  icon->hiding = 1;
}

// The first node of the rope's model with a hit part, in the world.
bool RopeAnchor(TaskObject* rope, float out[3]) {
  const ModelEntry* e = GetInstanceModel(&rope->model);
  if (!e || !e->object || !e->hitZones) return false;
  // The first node with the flag decides: if its position lookup fails, no later node is tried.
  for (int32_t n = 0; n < e->object->nodeCount; ++n)
    if (e->hitZones[n] & kHitColl) return GetNodePosByIndex(&rope->model, out, n) != 0;
  return false;
}

// Clearing the slot resets age and hiding, so pinning again replays the size animation. The slot
// is not range-checked here.
void PinIcon(int slot, const float p[3], uint32_t sprite, float scale) {
  WorldIcon& i = g_icons[slot];
  memset(&i, 0, sizeof i);
  i.used = 1;
  i.world_anchored = 1;
  i.sprite = sprite;
  memcpy(i.world, p, sizeof i.world);
  i.scale = scale;
}

}  // namespace

void ClearWorldIcons() { memset(g_icons, 0, sizeof g_icons); }

// With hiding set from the start, the icon plays its 30 frames, then fades out by age 50 without a
// separate hide call.
void SetWorldIcon(int slot, const float screen[2], float scale, int kind, uint8_t hiding) {
  if (slot < 0 || slot >= kWorldIcons) return;
  WorldIcon& i = g_icons[slot];
  i.used = 1;
  i.world_anchored = 0;
  i.age = 0;
  i.sprite = kIconBase + static_cast<uint32_t>(kind == 0 ? 0 : kind == 1 ? 1 : 2);
  i.hiding = hiding;
  i.screen[0] = screen[0];
  i.screen[1] = screen[1];
  i.scale = scale;
}

void HideWorldIcon(int slot) {
  if (slot >= 0 && slot < kWorldIcons) Hide(&g_icons[slot]);
}
// Reaches the second icon of a rope, which PlaceBridgeRopeIcons puts at r + 4.
void HideWorldIconOffset(int index) { HideWorldIcon(index + 4); }
void HideAllWorldIcons() {
  for (WorldIcon& i : g_icons) Hide(&i);
}
void AgeWorldIcons() {
  for (WorldIcon& i : g_icons)
    if (i.used) i.age++;
}

const WorldIcon* GetWorldIcon(int slot) { return slot >= 0 && slot < kWorldIcons ? &g_icons[slot] : nullptr; }

void WorldIconLook(uint32_t sprite, uint32_t age, uint8_t hiding, float* size, float* alpha) {
  (void)sprite;
  // Size dips and recovers: age 0 gives 1.0, age 15 gives 0.3, and from age 30 it stays 1.0.
  float f = age < 15 ? 1.0f - static_cast<float>(age) / 15.0f : age < 30 ? static_cast<float>(age - 15) / 15.0f : 1.0f;
  float s = f * 0.7f + 0.3f;
  *size = s > 1.0f ? 1.0f : s;
  float a = 1.0f;
  const StageParams* params = CurrentStageParams();
  if (params && params->stage_kind == 3 && age > 30 && gGameWork.current_phase != kPhaseBonusResult) {
    // Blinks in a 50-frame cycle: age 55 gives u = 25 and alpha 0, age 80 is opaque again.
    uint32_t u = (age - 30) % 50;
    a = u < 25 ? 1.0f - static_cast<float>(u) / 25.0f : static_cast<float>(u - 25) / 25.0f;
  }
  // The fade multiplies the blink: at age 40 half the alpha is left.
  if (hiding && age >= 30) a = age >= 50 ? 0.0f : a * (1.0f - static_cast<float>(age - 30) / 20.0f);
  *alpha = a;
}

void DrawWorldIcon(const float point[2], float scale, uint32_t sprite, uint32_t age, uint8_t hiding) {
  float size, alpha;
  WorldIconLook(sprite, age, hiding, &size, &alpha);
  // A faded icon keeps its slot marked used; it is merely no longer drawn.
  if (hiding && age >= 50) return;
  float w = size * scale * 0.7f * 64.0f;
  float h = size * scale * 0.7f * (sprite == kIconBridgeRope ? 32.0f : 64.0f);
  // Alpha goes in the lowest byte, under white.
  uint32_t a = static_cast<uint32_t>(static_cast<int32_t>(alpha * 255.0f)) & 0xFFu;
  DrawStaticTexCentered(point[0], point[1], w, h, static_cast<int32_t>(sprite), 0xFFFFFF00u | a);
}

void DrawWorldIcons() {
  const CameraRecord* camera = GetCurrentCamera();
  for (const WorldIcon& i : g_icons) {
    if (!i.used) continue;
    float point[2] = {i.screen[0], i.screen[1]};
    if (i.world_anchored) {
      float screen[3], view_z;
      // Only points with negative view depth are drawn; the negated test also drops a NaN.
      if (!camera || !ProjectToScreen(screen, &view_z, i.world, camera) || !(view_z < 0.0f)) continue;
      point[0] = screen[0];
      point[1] = screen[1];
    }
    DrawWorldIcon(point, i.scale, i.sprite, i.age, i.hiding);
  }
}

// Slots r and r + 4 fit the eight icons only while kBridgeRopes is at most 4.
void PlaceBridgeRopeIcons() {
  for (int r = 0; r < kBridgeRopes; ++r) {
    PropObject* rope = GetBridgeRope(r);
    float p[3];
    if (!rope || !IsBridgeRopeAttached(rope) || !RopeAnchor(&rope->task, p)) continue;
    PinIcon(r, p, kIconBase, 1.0f);
    const float lift = (r == 0 || r == 2) ? -1.0f : 0.65f;
    const float q[3] = {p[0], p[1] + lift, p[2]};
    PinIcon(r + 4, q, kIconBridgeRope, 2.0f);
  }
}
