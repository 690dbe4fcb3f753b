/*
 * Reads game state for the effects and turns missing data into fixed fallback values. The enemy
 * queries first pass the pointer through EnemySlot, which checks it by address arithmetic alone,
 * so a pointer outside the enemy pool is not dereferenced. The camera helpers build on
 * EffectViewMatrices, which supplies the view matrix and its inverse together.
 */
#include "effect/effect_links.h"

#include "cabinet/settings.h"
#include "enemy/enemy_work.h"
#include "framework/game_work.h"
#include "framework/player_record.h"
#include "framework/walker_query.h"
#include "framework/stage_table.h"
#include "framework/task.h"
#include "render/model_draw.h"
#include "render/scene_render.h"
#include "renderlib/scene/zv_math.h"

namespace {

enum {
  kEnemySlots = 128,
  kActionDying = 7,
};

// Pool slot of an enemy pointer, or -1 for anything else.
int EnemySlot(const EnemyWork* enemy) {
  const TaskGroup* g = GetTaskGroup(kGroupEnemies);
  if (enemy == nullptr || g == nullptr) return -1;
  const uint8_t* base = static_cast<const uint8_t*>(g->first);
  const uint8_t* at = reinterpret_cast<const uint8_t*>(enemy);
  // Checked before the subtraction, whose result is turned into an unsigned size.
  if (at < base) return -1;
  const size_t offset = static_cast<size_t>(at - base);
  // A remainder means the address lies inside an element. With an element size of 400, offset 800
  // is slot 2, while 804 is rejected.
  if (offset % g->element_size != 0 || offset / g->element_size >= g->count) return -1;
  const size_t slot = offset / g->element_size;
  return slot < kEnemySlots ? static_cast<int>(slot) : -1;
}

void ViewToWorld(const zvMatrix& node_view, float out[3]) {
  zvMatrix view, inverse;
  EffectViewMatrices(&view, &inverse);
  const zvVec p = {node_view.m[12], node_view.m[13], node_view.m[14]};
  zvVec w;
  zvVecTransformPoint(&w, &inverse, &p);
  out[0] = w.x;
  out[1] = w.y;
  out[2] = w.z;
}

}  // namespace

uint32_t EffectViolence() {
  const uint8_t v = GetGameSettings()[kSettingViolence];
  return v < kViolenceOff ? v : static_cast<uint32_t>(kViolenceOff);
}

uint32_t EffectEnemyId(const EnemyWork* enemy) {
  return EnemySlot(enemy) < 0 ? 0 : static_cast<uint32_t>(enemy->id);
}

bool EffectEnemyStillIs(const EnemyWork* enemy, uint32_t id) {
  // A slot can be reused, so active alone does not prove it is the same enemy; the id settles it.
  // EnemySlot must stay first, as it guards the read of task.active.
  return EnemySlot(enemy) >= 0 && enemy->task.active != 0 && EffectEnemyId(enemy) == id;
}

bool EffectEnemyPartWorld(const EnemyWork* enemy, int32_t part, float out[3]) {
  if (EnemySlot(enemy) < 0) return false;
  const zvMatrix* m = GetNodeViewMatrix(&enemy->task.model, part);
  if (m == nullptr) return false;
  ViewToWorld(*m, out);
  return true;
}

bool EffectEnemyNodeWorld(const EnemyWork* enemy, uint32_t mask, float out[3]) {
  if (EnemySlot(enemy) < 0) return false;
  // Taken as GetNodePosByFlag gives it, without the ViewToWorld step that a part's matrix goes
  // through.
  return GetNodePosByFlag(&enemy->task.model, out, mask) != 0;
}

bool EffectEnemyDying(const EnemyWork* enemy) {
  return EnemySlot(enemy) >= 0 && enemy->task.group_byte2 == kActionDying;
}

int32_t EffectEnemyLife(const EnemyWork* enemy) { return EnemySlot(enemy) >= 0 ? enemy->life : 0; }

void EffectEnemyKind(const EnemyWork* enemy, int32_t* kind, int32_t* sub_kind) {
  const bool known = EnemySlot(enemy) >= 0;
  *kind = known ? enemy->kind : 0;
  *sub_kind = known ? enemy->sub_kind : 0;
}

// A killer other than 1, or a pointer outside the pool, counts as player 0.
int EffectEnemyKiller(const EnemyWork* enemy) { return EnemySlot(enemy) >= 0 && enemy->killer == 1 ? 1 : 0; }

bool EffectPlayerHasLives(int player) {
  const PlayerRecord* r = GetPlayerRecord(player);
  return r != nullptr && r->lives > 0;
}

void EffectWalkerPosition(float out[3]) {
  const zvVec w = GetWalkerPosition();
  out[0] = w.x;
  out[1] = w.y;
  out[2] = w.z;
}

void EffectViewMatrices(zvMatrix* view, zvMatrix* inverse) {
  zvAngle fov;
  float aspect;
  if (!GetCameraView(&fov, &aspect, view, GetCurrentCamera())) zvMatIdentity(view);
  // Inverts the identity when there is no camera, so the pair matches. A view that cannot be
  // inverted is left as it is and only the inverse falls back.
  if (!zvMatInverse(inverse, view)) zvMatIdentity(inverse);
}

void EffectCameraEye(float out[3]) {
  zvMatrix view, inverse;
  EffectViewMatrices(&view, &inverse);
  out[0] = inverse.m[12];
  out[1] = inverse.m[13];
  out[2] = inverse.m[14];
}

float EffectStageShakeFrames() {
  const StageWalkParams* w = CurrentStageWalkParams();
  return w != nullptr ? w->shake_time : 0.0f;
}

bool EffectNormalStage() {
  const StageParams* p = CurrentStageParams();
  return p != nullptr && p->stage_kind == 0;
}

int32_t EffectMainTargetsLeft() { return gGameWork.play.head.main_targets_left; }

