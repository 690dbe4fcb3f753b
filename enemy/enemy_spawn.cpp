/*
 * Turns the stage's placement rows into enemies and switches them between shown and hidden.
 * EnemySpawnGroups chooses rows by spawn type, EnemyCreate takes a task slot for each,
 * EnemyInitFromPlacement fills it and finally starts its script, and the marker is set last.
 * Appearing and erasing go through the kind's row, with common steps here that keep the visible,
 * drawn and collision flags in line with the installed callbacks. EnemyScanCount and EnemySlot set
 * the bounds that the scans here and in the enemy queries share.
 */
#include "enemy/enemy_spawn.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "effect/target_marker.h"
#include "enemy/enemy_kinds.h"
#include "enemy/enemy_query.h"
#include "enemy/enemy_script.h"
#include "framework/death_camera.h"
#include "framework/enemy_param.h"
#include "render/angle.h"
#include "render/model_instance.h"
#include "render/model_manager.h"
#include "render/placement.h"
#include "render/stage_hit.h"

namespace {
void CreateRow(const EnemyPlacement* row) {
  EnemyWork* e = EnemyCreate(row);
  if (e == nullptr) printf("EnemySpawnGroups: enemy group full (id %d, kind %d)\n", row->id, row->kind);
}
}  // namespace

uint32_t EnemyScanCount() {
  uint32_t n = StageEnemyCount();
  return n < kEnemyPoolSize ? n : kEnemyPoolSize;
}

EnemyWork* EnemySlot(uint32_t index) { return AsEnemy(TaskGroupObject(kGroupEnemies, index)); }

void EnemySpawnGroups(const int32_t* types) {
  EnemyPlacementList* list = StageEnemyList();
  if (types == nullptr || list == nullptr) return;
  // The list {0, 6, -1} creates every row of type 0, then one random row of type 6. A list shorter
  // than nine entries needs the negative end mark, or the loop reads past it.
  for (int t = 0; t < kSpawnListMax && types[t] >= 0; ++t) {
    const int32_t type = types[t];
    if (type <= kSpawnWithStage) {
      for (uint32_t r = 0; r < list->count; ++r)
        if (list->rows[r].spawn_type == type) CreateRow(&list->rows[r]);
      continue;
    }
    // Holds row numbers, not rows. Once 512 candidates are collected the search stops, so rows
    // after them cannot be drawn.
    uint32_t picks[512];
    uint32_t n = 0;
    for (uint32_t r = 0; r < list->count && n < sizeof picks / sizeof picks[0]; ++r)
      if (list->rows[r].spawn_type == type) picks[n++] = r;
    // The count test also keeps the remainder from dividing by zero. With picks 3, 7, 9 and rand()
    // giving 10, 10 % 3 is 1 and row 7 is created.
    if (n > 0) CreateRow(&list->rows[picks[static_cast<uint32_t>(rand()) % n]]);
  }
}

EnemyWork* EnemyCreate(const EnemyPlacement* row) {
  // The kind is checked before a task is created, so a row of an unknown kind uses up no slot.
  if (row == nullptr || EnemyKindRow(row->kind) == nullptr) return nullptr;
  EnemyWork* e = AsEnemy(CreateTask(kGroupEnemies, row->kind));
  if (e == nullptr) return nullptr;
  EnemyInitFromPlacement(e, row);
  SetEnemyMarker(e, static_cast<uint32_t>(e->spawn_type));
  return e;
}

void EnemyInitFromPlacement(EnemyWork* e, const EnemyPlacement* row) {
  e->id = row->id;
  e->spawn_type = row->spawn_type;
  e->kind = row->kind;
  e->sub_kind = row->sub_kind;
  e->group_no = row->group_no;
  e->member_no = row->member_no;
  e->target_no = row->target_no;
  // A name longer than the field is cut and still ends in a zero byte.
  snprintf(e->script_name, sizeof e->script_name, "%s", row->script_name);
  const zvVec at = {row->pos[0], row->pos[1], row->pos[2]};
  e->task.position = at;
  e->next_position = at;
  e->default_position = at;

  e->scale = row->scale;
  // The three speeds are stored already multiplied by the scale: 2.0 in a row with scale 1.5
  // becomes 3.0. Later code must not scale them again.
  e->walk_speed = row->walk_speed * row->scale;
  e->run_speed = row->run_speed * row->scale;
  e->full_run_speed = row->full_run_speed * row->scale;
  e->weight = row->weight;
  e->view_angle = row->view_angle;
  e->view_range = row->view_range;
  e->life = row->life;
  e->max_life = row->life;
  e->defeat_counted = 0;
  e->draw_distance = row->draw_distance;
  e->caution_near_distance = row->caution_near_distance;
  e->caution_shot_factor = row->caution_shot_factor;
  e->caution_far_distance = row->caution_far_distance;
  e->avoid_look_ahead = row->avoid_look_ahead;
  e->avoid_radius = row->avoid_radius;
  e->appear_mode = row->appear_mode;
  e->damage_gate = 0;
  e->reference_weight = row->reference_weight;
  e->shake_radius_factor = row->shake_radius_factor;
  e->body_length = row->body_length;
  e->attack_range = row->attack_range;
  e->attack_angle = row->attack_angle;
  e->approach_factor = row->approach_factor;
  e->killer = -1;

  ObjRotateLocalY(&e->task, row->heading);
  if (e->spawn_type == kSpawnDeathScene) {
    float p[3];
    // The death script's point for this ID replaces the row's position; when it has none, the
    // row's position stays.
    if (DieScriptFindPos(p, static_cast<uint32_t>(e->id))) e->task.position = zvVec{p[0], p[1], p[2]};
  }
  e->flags = 0;
  e->hitting_player = -1;
  memset(e->hit, 0, sizeof e->hit);
  // Must follow the memset, which would turn the -1 in both records back into 0.
  e->hit[0].part = -1;
  e->hit[1].part = -1;
  e->event_frame = -1.0f;
  // Kept last because the script's top level runs inside this call and may act on the enemy.
  // Fields filled afterwards would be unset for the script and would overwrite its changes.
  RegisterEnemyAiApi(e);
}

void EnemySetAppear(EnemyWork* e, int appear) {
  if (e == nullptr || EnemyKindRow(e->kind) == nullptr) return;
  if (appear)
    EnemyKindAppear(e);
  else
    EnemyKindErase(e);
}

int32_t EnemyMainTargetNo() {
  int32_t best = 0;
  for (uint32_t i = 0; i < EnemyScanCount(); ++i) {
    const EnemyWork* o = EnemySlot(i);
    if (EnemyIsLive(o) && o->spawn_type == kSpawnNormal && o->target_no > best) best = o->target_no;
  }
  return best;
}

void EnemyAppearCommon(EnemyWork* e, TaskFunc update, TaskFunc draw, TaskFunc shadow) {
  // With live normal enemies numbered 1 and 3, the highest is 3 and only an enemy carrying 3 is
  // marked here. The mark is only ever set at this point; EnemyEraseCommon takes it away.
  if (e->target_no == EnemyMainTargetNo() && e->spawn_type != kSpawnSpecial) e->main_target = 1;
  e->task.visible = 1;
  e->appeared = 1;
  e->collision |= kEnemyCollideEnemies;
  e->flags |= kEnemyFlagDrawn;
  SetTaskUpdate(&e->task, update);
  SetTaskDraw(&e->task, draw);
  SetTaskPreDraw(&e->task, shadow);
  // Runs the new update once right away, after the flags and callbacks are in place, instead of
  // waiting for the next task pass.
  if (update != nullptr) update(&e->task);
}

// Undoes EnemyAppearCommon: without draw callbacks nothing is drawn, and the cleared drawn flag
// makes EnemyIsHittable refuse the enemy.
void EnemyEraseCommon(EnemyWork* e, TaskFunc update) {
  e->collision &= ~static_cast<uint32_t>(kEnemyCollideEnemies);
  e->flags &= ~static_cast<uint32_t>(kEnemyFlagDrawn);
  e->main_target = 0;
  e->task.visible = 0;
  e->appeared = 0;
  SetTaskUpdate(&e->task, update);
  SetTaskDraw(&e->task, nullptr);
  SetTaskPreDraw(&e->task, nullptr);
  if (update != nullptr) update(&e->task);
}

void EnemySetupCollisionFlags(EnemyWork* e) {
  const ModelEntry* m = GetInstanceModel(&e->task.model);
  if (m != nullptr && m->hitZones != nullptr) {
    for (int32_t n = 0; n < m->object->nodeCount; ++n) {
      if (m->hitZones[n] & kHitColl) {
        e->collision |= kEnemyCollideCamera | kEnemyCollideEnemies;
        // One collision part is enough to set both flags, so the other nodes need no look.
        break;
      }
    }
  }
  if (e->kind != kEnemyPtera) e->collision |= kEnemyCollideWalls | kEnemyCollideGround;
}

void EnemySnapToGround(EnemyWork* e) {
  e->saved_position = e->task.position;
  float h = 0.0f;
  int r = StageGroundHeightAny(e->task.position.x, e->task.position.z, &h, nullptr);
  if (r == kStageHitFound)
    e->task.position.y = h;
  else if (r == kStageHitNoManager)
    e->task.position.y = 0.0f;
  else
    e->task.position = e->saved_position;
  // Keeps the three positions equal; otherwise next_position would still hold the height from
  // before the snap.
  e->next_position = e->task.position;
  e->default_position = e->task.position;
}

uint32_t EnemyCountActive() {
  uint32_t n = 0;
  for (uint32_t i = 0; i < EnemyScanCount(); ++i)
    if (EnemySlot(i)->task.active) ++n;
  return n;
}

int32_t EnemySpeciesIndex(int32_t kind, int32_t sub_kind) {
  // Kinds run from 0 to 9, so 10 is free for this variant.
  return kind == kEnemyTRex && sub_kind == 1 ? 10 : kind;
}

void EnemySetVisibleFlag(EnemyWork* e, int on) {
  if (on)
    e->flags |= kEnemyFlagDrawn;
  else
    e->flags &= ~static_cast<uint32_t>(kEnemyFlagDrawn);
}
