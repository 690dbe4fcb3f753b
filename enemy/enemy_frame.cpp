/*
 * Runs an enemy's frame and the changes of action and motion within it. EnemyKindUpdate leads:
 * EnemyThinkUpdate steps the animation, measures the player distance, applies hits, runs the
 * script, executes the action and poses the model, and then the motion's events set off sound,
 * dust and camera shake. Scripts and actions can free the enemy on the way, so the active flag is
 * checked again after them. An installed hook is told of the steps as they begin.
 */
#include "enemy/enemy_frame.h"

#include <cmath>
#include <cstring>

#include "effect/particles.h"
#include "enemy/enemy_hit.h"
#include "enemy/enemy_kinds.h"
#include "enemy/enemy_script.h"
#include "framework/game_work.h"
#include "framework/walker_query.h"
#include "framework/stage_table.h"
#include "render/camera_object.h"
#include "render/model_draw.h"
#include "render/model_instance.h"
#include "render/shadow.h"
#include "sound/sound_manager.h"
#include "sound/sound_voices.h"

namespace {
constexpr int kThinkFromUpdate = 3;
constexpr int32_t kNoShakeStage = 101;  // a bonus stage
EnemyStepHook g_hook = nullptr;

inline void Step(EnemyWork* e, EnemyFrameStep s) {
  if (g_hook != nullptr) g_hook(e, s);
}

// Null without a table or for a number outside it, so callers must test the row as well as its
// function pointers.
const EnemyActionRow* ActionRow(const EnemyWork* e, int action) {
  if (e->actions == nullptr || action < 0 || static_cast<uint32_t>(action) >= e->actions->count) return nullptr;
  return &e->actions->rows[action];
}

// The size ratio that scales dust and shake: weight 1500 against a reference of 1000 gives 1.5.
// Without a reference weight it is 0.
float Strength(const EnemyWork* e) { return e->reference_weight != 0.0f ? e->weight / e->reference_weight : 0.0f; }
}  // namespace

void SetEnemyStepHook(EnemyStepHook hook) { g_hook = hook; }

void EnemyUpdateOnScreenFlag(EnemyWork* e) {
  if (e->task.model.drawn)
    e->flags |= kEnemyFlagDrawn;
  else
    e->flags &= ~static_cast<uint32_t>(kEnemyFlagDrawn);
}

// The order matters: the script sees this frame's distance and hits, the action it picks is
// executed in the same frame, and the pose comes last so that it shows the result.
void EnemyThinkUpdate(EnemyWork* e) {
  EnemyUpdateOnScreenFlag(e);
  Step(e, kStepMotion);
  // The dead stay on their last animation frame, while their action and pose go on below.
  if (!EnemyDead(e)) StepMotion(&e->task.model);
  Step(e, kStepDistance);
  const zvVec w = GetWalkerPosition();
  const float dx = e->task.position.x - w.x, dz = e->task.position.z - w.z;
  // Distance on the ground plane only; the caution checks and the camera shake read it.
  e->player_distance = sqrtf(dx * dx + dz * dz);
  Step(e, kStepHits);
  EnemyApplyHits(e);
  // The counter stops at the limit, so the equality test below holds on each later update;
  // counting from 0, the script first runs on the third.
  if (e->think_counter < kThinkFromUpdate) e->think_counter += 1;
  if (EnemyAction(e) != kActDie && e->think_counter == kThinkFromUpdate && e->lua != nullptr) {
    Step(e, kStepThink);
    EnemyRunScript(e, e->spawn_type == kSpawnDeathScene ? "think_die_script" : "think");
    // The script may have erased or freed the enemy.
    if (!e->task.active) return;
  }
  Step(e, kStepExec);
  // Looked up only now, because the hits or the script may have changed the action.
  const EnemyActionRow* row = ActionRow(e, EnemyAction(e));
  if (row != nullptr && row->exec != nullptr) row->exec(e);
  // A corpse that finished fading has freed its slot: nothing is left to pose.
  if (!e->task.active) return;
  Step(e, kStepPose);
  UpdateModelPose(&e->task.model);
}

// The events come after the pose, so the bone positions they read belong to this frame. The kind's
// own check runs between the two.
void EnemyKindUpdate(EnemyWork* e, const DinoKind* kind, EnemyCueMap map, EnemyKindCheck before_events) {
  Step(e, kStepOnScreen);
  EnemyUpdateOnScreenFlag(e);
  EnemyThinkUpdate(e);
  if (!e->task.active || kind == nullptr) return;
  if (before_events != nullptr) before_events(e);
  Step(e, kStepEvents);
  EnemyFireMotionEvents(e, kind, map);
}

void EnemyFireMotionEvents(EnemyWork* e, const DinoKind* k, EnemyCueMap map) {
  const float frame = e->task.model.frame;
  // A frame standing still (the dead stop stepping) fires its event once.
  const bool moved = frame != e->event_frame;
  // Stored before the early returns, so a frame without an event is remembered too.
  e->event_frame = frame;
  if (!moved || e->motion_no < 0 || static_cast<uint32_t>(e->motion_no) >= k->event_rows) return;
  const MotionEventList& list = k->events[e->motion_no];
  const MotionEvent* ev = nullptr;
  for (uint32_t i = 0; i < list.count && list.events != nullptr; ++i) {
    // Fires only on an exact match with the event's frame; of several events on one frame, the
    // first in the list is taken.
    if (static_cast<float>(list.events[i].frame) == frame) {
      ev = &list.events[i];
      break;
    }
  }
  if (ev == nullptr) return;
  const int32_t cue = map != nullptr ? map(e, ev->cue) : ev->cue;
  // A footfall is left out because its sound is played further down by PlayFootfallSound; other
  // types sound even if their bone is not valid.
  if (ev->type != kEventFootFall) SoundPlayAtObject(cue, ev->volume, e);
  if (ev->bone < 0 || static_cast<uint32_t>(ev->bone) >= k->bone_count) return;
  const float r = Strength(e);
  float p[3] = {e->task.position.x, e->task.position.y, e->task.position.z};
  GetNodePosByName(&e->task.model, p, k->bones[ev->bone]);
  // Dust is spawned only for a drawn enemy, but shake and footfall sound do not depend on it.
  const bool drawn = e->task.model.drawn != 0;
  switch (ev->type) {
    case kEventFootFall:
      if (!k->foot_fall.handled) break;
      if (drawn) SpawnFootfallDust(p[0], p[1], p[2], k->foot_fall.dust * r);
      EnemyCameraShake(e, k->foot_fall.shake * r, k->foot_fall.frames);
      PlayFootfallSound(cue, p[0], p[1], p[2], e);
      break;
    case kEventBodyFall:
      if (!k->body_fall.handled) break;
      if (drawn) SpawnBodyfallDust(p[0], p[1], p[2], 2.0f * r);
      EnemyCameraShake(e, k->body_fall.shake * r, k->body_fall.frames);
      break;
    case kEventTailStrike:
      if (!k->tail_strike.handled) break;
      if (drawn) SpawnFootfallDust(p[0], p[1], p[2], k->tail_strike.dust * r);
      EnemyCameraShake(e, k->tail_strike.shake * r, k->tail_strike.frames);
      break;
    default:
      break;
  }
}

void EnemyDrawPrep(EnemyWork* e) {
  ModelInstance* m = &e->task.model;
  const float at[3] = {e->task.position.x, e->task.position.y, e->task.position.z};
  const int shown = e->no_cull ? UpdateModelMatricesNoCull(m, &e->task.orientation_matrix, at)
                               : UpdateModelMatrices(m, &e->task.orientation_matrix, at);
  if (!shown) return;
  // Forces the model opaque in the opening demo; it has to come before the draw call that uses the
  // alpha.
  if (gGameWork.current_phase == kPhaseOpeningDemo) m->alpha = 1.0f;
  DrawModelInScene(m, 0);
}

void EnemyDrawShadow(EnemyWork* e) {
  const float at[3] = {e->task.position.x, e->task.position.y, e->task.position.z};
  DrawBlobShadow(&e->task.model, &e->task.orientation_matrix, at);
}

// Death is final: no other action can follow it. The old action and phase are saved before being
// overwritten, and the phase is reset before enter runs, so enter can set a phase of its own.
void EnemyChangeAction(EnemyWork* e, int action) {
  if (EnemyAction(e) == kActDie) return;
  e->previous_action = EnemyAction(e);
  e->task.group_byte2 = static_cast<uint8_t>(action);
  e->previous_phase = e->phase;
  e->phase = 0;
  const EnemyActionRow* row = ActionRow(e, action);
  if (row != nullptr && row->enter != nullptr) row->enter(e);
}

// Changing to the running action again would restart it at phase 0 and overwrite the previous
// action.
void EnemyChangeActionIfNew(EnemyWork* e, int action) {
  if (EnemyAction(e) != action) EnemyChangeAction(e, action);
}

// An enemy that is dying or taking damage still counts as being in the action this interrupted.
bool EnemyInAction(const EnemyWork* e, int action) {
  const int now = EnemyAction(e);
  if (now == action) return true;
  return (now == kActDie || now == kActDamage) && e->previous_action == action;
}

int EnemyIsActionBusy(const EnemyWork* e) {
  const DinoKind* k = EnemyKindRow(e->kind);
  const int now = EnemyAction(e);
  if (k == nullptr || now >= 32) return 1;
  // Bit n of the mask marks action n as free, so action 5 is tested by bit 5. Unknown kinds and
  // actions from 32 up count as busy.
  return (k->free_actions >> now) & 1u ? 0 : 1;
}

void EnemySetMotion(EnemyWork* e, int32_t number, float blend) {
  if (e->motion_names == nullptr || number < 0) return;
  // The number must lie within the table: walk to it, stopping at the end.
  for (int32_t i = 0; i <= number; ++i)
    if (strcmp(e->motion_names[i], "motion_end") == 0) return;
  SetMotionBlend(&e->task.model, e->motion_names[number], blend);
  e->motion_no = number;
}

// Near the end of the current motion, starts the next entry, wrapping at "motion_end" and skipping
// "dummy". In a table of walk, dummy, run, motion_end, 0 leads to 2 and 2 back to 0. The current
// motion number must be an index into names.
void EnemyNextMotion(EnemyWork* e, const char* const* names) {
  if (names == nullptr || e->motion_no < 0) return;
  if (e->task.model.frame < static_cast<float>(GetMotionLastFrame(&e->task.model) - 1)) return;
  int32_t n = e->motion_no;
  // Bounded by the table's length: a table of only "dummy" entries starts nothing.
  for (int32_t tries = 0; tries < 256; ++tries) {
    n += 1;
    if (strcmp(names[n], "motion_end") == 0) n = 0;
    if (strcmp(names[n], "dummy") != 0) {
      // Set first, because EnemySetMotion looks the number up in this table.
      e->motion_names = names;
      EnemySetMotion(e, n, 0.0f);
      return;
    }
  }
}

bool EnemyMotionDone(const EnemyWork* e, float margin) {
  const int32_t last = GetMotionLastFrame(&e->task.model);
  // With a last frame of 60 and a margin of 5, the motion counts as done from frame 54.
  return e->task.model.frame >= static_cast<float>(last - 1) - margin;
}

// A negative motion or phase leaves the current one as it is.
void EnemyPlayRequest(EnemyWork* e, const MotionRequest& r) {
  if (r.motion >= 0) EnemySetMotion(e, r.motion, r.blend);
  if (r.next_phase >= 0) e->phase = r.next_phase;
}

void EnemyCameraShake(EnemyWork* e, float s, int32_t frames) {
  if (StageCurrentId() == kNoShakeStage) return;
  const float R = s * e->shake_radius_factor;
  const float d = e->player_distance;
  // Also leaves when the radius is 0, so the division below has a positive divisor.
  if (!(d < R)) return;
  // Fades evenly with distance: strength 2 and radius 20 give 1.5 at distance 5 and close to 0 at
  // the rim.
  StartCameraShake(GetGameCamera(), s * (R - d) / R, frames);
}
