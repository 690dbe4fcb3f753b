/*
 * Plays flip-book overlays for player damage from slots kept inside one task object.
 * StartDamageOverlay checks a request and PlaceOverlay fills a free slot from kOverlayKinds; each
 * update then steps the slots in use, and the draw pass reads what the step left. Outside the task
 * callbacks the slots are reached through OverlayWork, which gives null once the object is gone.
 * Kind 1 also places a kind 2 overlay partway through, for the player remembered in the work data.
 */
#include "effect/damage_overlay.h"

#include <GL/gl.h>

#include <cstdlib>
#include <cstring>

#include "effect/effect_group.h"
#include "effect/effect_links.h"
#include "render/camera_object.h"
#include "render/draw2d.h"
#include "render/scene_render.h"

namespace {

constexpr float kCameraShake = 33.6f;
enum { kBiteFollowUp = 17 };

// Timing is in updates: a hold of h lasts h steps, and the step after them moves to the next key.
// For kind 0 the holds of 4 change the key at steps 5, 10, 15, 20 and 25. key_count is the highest
// key index, so it may not pass 7 while holds has eight entries.
struct OverlayKind {
  uint32_t length;
  uint32_t key_count;
  uint32_t marked_frames_left;
  bool shakes;
  uint32_t first_texture[3];  // RED, YELLOW, OFF
  uint32_t holds[8];          // key_count + 1 entries
};
const OverlayKind kOverlayKinds[kDamageOverlayKinds] = {
    {40, 5, 12, true, {660, 670, 680}, {4, 4, 4, 4, 4, 20}},
    {77, 6, 32, false, {900, 910, 920}, {10, 1, 1, 1, 1, 1, 56}},
    {60, 7, 27, true, {560, 620, 650}, {14, 10, 4, 4, 4, 4, 4, 16}},
};

EffectObject* g_overlay_object;

// The class object while it still is one: the task groups may have been
// cleared and the slot given to another effect since it was made.
DamageOverlayWork* OverlayWork() {
  EffectObject* o = g_overlay_object;
  if (o == nullptr || o->task.active == 0 || o->task.kind != static_cast<uint32_t>(kEffectDamageOverlay)) return nullptr;
  return &o->overlay;
}

void SetEntry(DamageOverlaySlot* s) {
  const OverlayKind& k = kOverlayKinds[s->kind];
  s->texture = k.first_texture[EffectViolence()] + s->key_index;
  s->hold = k.holds[s->key_index];
}

// Kind 2 has its own size and place.
void PlaceOverlay(uint32_t kind, uint32_t player, uint32_t players) {
  DamageOverlayWork* work = OverlayWork();
  if (work == nullptr || kind >= kDamageOverlayKinds) return;
  DamageOverlayWork& w = *work;
  // Recorded before the slot search, so a request dropped for want of a slot still redirects the
  // follow-up of a running kind 1.
  w.last_player = player;
  w.last_players = players;
  DamageOverlaySlot* s = TakeFreeSlot(w.slots, kDamageOverlaySlots, kPoolDamageOverlay);
  if (s == nullptr) return;
  memset(s, 0, sizeof *s);
  const OverlayKind& k = kOverlayKinds[kind];
  const bool two = players >= 2;
  s->in_use = 1;
  s->kind = kind;
  s->colour = 0xFFFFFFFFu;
  s->frames_left = s->length = k.length;
  s->key_count = k.key_count;
  s->player = player;
  if (kind == 2) {
    // Centres the square in 640 by 480, or in a player's 320-wide half: 1.2 x 256 = 307.2, and
    // (640 - 307.2) / 2 = 166.4.
    const float scale = two ? 1.0f : 1.2f;
    s->scale_x = s->scale_y = scale;
    s->width = s->height = 256.0f * scale;
    s->x = two ? 320.0f * player + 32.0f : 166.4f;
    s->y = two ? 112.0f : 86.4f;
  } else {
    s->scale_x = s->scale_y = 1.0f;
    s->width = s->height = 512.0f;
    s->x = two ? 320.0f * player - 96.0f : 64.0f;
    s->y = -16.0f;
  }
  SetEntry(s);
  if (k.shakes) StartCameraShake(GetGameCamera(), kCameraShake, static_cast<int>(EffectStageShakeFrames()));
}

void PlaceDamageOverlayKind2(uint32_t player, uint32_t players) { PlaceOverlay(2, player, players); }

void StartDamageOverlayKind0(uint32_t player, uint32_t players) { PlaceOverlay(0, player, players); }
void StartDamageOverlayKind1(uint32_t player, uint32_t players) { PlaceOverlay(1, player, players); }
void StartDamageOverlayKind2(uint32_t player, uint32_t players) { PlaceDamageOverlayKind2(player, players); }
void (*const kStarters[kDamageOverlayKinds])(uint32_t, uint32_t) = {StartDamageOverlayKind0, StartDamageOverlayKind1,
                                                                     StartDamageOverlayKind2};

// Works from the frames_left value before it is lowered. Kind 1 has 77 frames, so its follow-up
// comes when 60 are left, in its 18th step. If that lands in a later slot, the loop in
// DamageOverlayUpdate steps it in the same update.
void StepSlot(DamageOverlayWork& w, DamageOverlaySlot* s) {
  // A slot that has reached 0 is still drawn once and is released here, before the decrement below
  // could wrap.
  if (s->frames_left == 0) {
    s->in_use = 0;
    return;
  }
  // The follow-up goes to whoever was hit last, as the blood of the most
  // recent hit.
  if (s->kind == 1 && s->frames_left == s->length - kBiteFollowUp)
    PlaceDamageOverlayKind2(w.last_player, w.last_players);
  if (s->hold == 0) {
    if (s->key_index < s->key_count) {
      s->key_index += 1;
      SetEntry(s);
    }
  } else {
    s->hold -= 1;
  }
  if (s->kind == 1 && s->frames_left >= s->length - kBiteFollowUp) {
    s->jitter_x = s->jitter_y = 0.0f;
  } else {
    s->jitter_x = static_cast<float>(rand() % 30 - 15);
    s->jitter_y = static_cast<float>(rand() % 30 - 15);
  }
  // Fades in and out: for a length of 40, frames_left 40 to 36 give 0, 0.2, 0.4, 0.6 and 0.8, and
  // 35 gives 1. From 13 down to 1 the alpha is frames_left / 14.
  float a = 1.0f;
  if (s->frames_left + 4 >= s->length)
    a = (s->length - s->frames_left) / 5.0f;
  else if (s->frames_left < 15)
    a = s->frames_left / 14.0f;
  s->colour = 0xFFFFFF00u | EffectByte(a);
  s->frames_left -= 1;
}

}  // namespace

DamageOverlayWork* GetDamageOverlayWork() { return OverlayWork(); }

void CreateDamageOverlayTask() {
  g_overlay_object = nullptr;
  g_overlay_object = reinterpret_cast<EffectObject*>(CreateTask(kGroupEffects, kEffectDamageOverlay));
}

void StartDamageOverlay(uint32_t kind, uint32_t player, uint32_t players) {
  if (player > 1 || kind >= kDamageOverlayKinds) return;
  kStarters[kind](player, players);
}

// Compares for equality while frames_left falls by one per update, so a slot matches only between
// two updates. Kind 0 starts at 40 and matches 12 after 28 steps.
uint32_t DamageOverlayKeyReached(uint32_t player) {
  const DamageOverlayWork* w = OverlayWork();
  if (w == nullptr) return 0;
  for (const DamageOverlaySlot& s : w->slots)
    if (s.in_use && s.player == player && s.kind < kDamageOverlayKinds &&
        s.frames_left == kOverlayKinds[s.kind].marked_frames_left)
      return 1;
  return 0;
}

void ClearDamageOverlays() {
  if (DamageOverlayWork* w = OverlayWork()) w->clear_request = 1;
}

uint32_t DamageOverlayHudVisible() { return 1; }

void DamageOverlayInit(TaskObject* o) {
  InstallEffectClass(o, DamageOverlayUpdate, DamageOverlayDraw, 8);
  memset(&reinterpret_cast<EffectObject*>(o)->overlay, 0, sizeof(DamageOverlayWork));
}

void DamageOverlayUpdate(TaskObject* o) {
  DamageOverlayWork& w = reinterpret_cast<EffectObject*>(o)->overlay;
  if (w.clear_request) {
    // Lowers the request itself too, and wipes overlays started after the request but before this
    // update.
    memset(&w, 0, sizeof w);
  }
  for (DamageOverlaySlot& s : w.slots)
    if (s.in_use && s.kind < kDamageOverlayKinds) StepSlot(w, &s);
}

void DamageOverlayDraw(TaskObject* o) {
  const DamageOverlayWork& w = reinterpret_cast<EffectObject*>(o)->overlay;
  BeginScreenEffect();
  SetEffectBlend(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  for (const DamageOverlaySlot& s : w.slots)
    if (s.in_use && s.kind < kDamageOverlayKinds)
      DrawTex(s.x + s.jitter_x, s.y + s.jitter_y, s.width, s.height, static_cast<int32_t>(s.texture), s.colour);
  SetCameraProjection();
}
