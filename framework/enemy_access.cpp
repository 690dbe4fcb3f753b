// The players' view of the enemy pool. The enemy fields read here live
// beside the pool (EnemyFields) until EnemyWork carries them; the searches
// find nothing until the enemy framework brings its own.
#include "framework/enemy_access.h"

#include "enemy/enemy_work.h"
#include "framework/enemy_param.h"
#include "render/model_instance.h"
#include "render/model_manager.h"

// The stage's count may exceed the pool; the smaller of the two bounds the walk.
uint32_t EnemySlotsToWalk() {
  uint32_t n = StageEnemyCount();
  return n < kEnemyPool ? n : kEnemyPool;
}

EnemyWork* EnemyAt(uint32_t slot) {
  return reinterpret_cast<EnemyWork*>(TaskGroupObject(kGroupEnemies, slot));
}

int EnemyHittable(const EnemyWork* e) {
  const EnemyRecordFields* f = EnemyFields(e);
  // The record test comes first, so e is not dereferenced when no record was found.
  return f != nullptr && e->task.active != 0 && f->hittable != 0;
}

int EnemyIsDying(const EnemyWork* e) {
  const EnemyRecordFields* f = EnemyFields(e);
  return f != nullptr && f->action == kEnemyActionDying;
}

// No record also reads as 0, so a caller that must tell a dead enemy from an absent one needs a
// check of its own, as IsEnemyFatallyHit has.
int32_t EnemyLife(const EnemyWork* e) {
  const EnemyRecordFields* f = EnemyFields(e);
  return f != nullptr ? f->life : 0;
}

void EnemySetLife(EnemyWork* e, int32_t life) {
  if (EnemyRecordFields* f = EnemyFields(e)) f->life = life;
}

float EnemyRadius(const EnemyWork* e) {
  const EnemyRecordFields* f = EnemyFields(e);
  return f != nullptr ? f->radius : 0.0f;
}

float EnemyScale(const EnemyWork* e) { return e != nullptr ? e->task.model.scale : 0.0f; }

// Players count from 0 here; any index but 0 and 1 gives null, which the caller must expect.
EnemyHitSlot* EnemyPlayerHitSlot(EnemyWork* e, int player) {
  EnemyRecordFields* f = EnemyFields(e);
  return f != nullptr && player >= 0 && player < 2 ? &f->hit[player] : nullptr;
}

int32_t* EnemyCreditedPlayer(EnemyWork* e) {
  EnemyRecordFields* f = EnemyFields(e);
  return f != nullptr ? &f->credited : nullptr;
}

void EnemySetRocketKill(EnemyWork* e) {
  if (EnemyRecordFields* f = EnemyFields(e)) f->rocket_kill = 1;
}

uint32_t EnemyPartBits(const EnemyWork* e, int32_t node) {
  if (e == nullptr) return 0;
  const ModelEntry* m = GetInstanceModel(&e->task.model);
  // hitZones is indexed by model node, so the node must lie in 0 to nodeCount - 1. Anything else
  // has no bits, and counts as neither vital nor hard.
  if (m == nullptr || m->hitZones == nullptr || node < 0 || node >= m->object->nodeCount) return 0;
  return m->hitZones[node];
}

int EnemyIsVitalPart(const EnemyWork* e, int32_t part) { return (EnemyPartBits(e, part) & kHitVital) != 0; }
uint32_t EnemyGetPartArmorFlag(const EnemyWork* e, int32_t part) { return EnemyPartBits(e, part) & kHitHard; }

// Life is not held at 0: 30 less 50 leaves -20. A player index outside 0 and 1 still costs life
// but leaves both hit slots as they were. The action is not changed here, so EnemyIsDying does not
// follow from the damage alone.
void EnemyDamage(EnemyWork* e, int32_t damage, int player, uint8_t weapon, int32_t part) {
  EnemyRecordFields* f = EnemyFields(e);
  if (f == nullptr) return;
  f->life -= damage;
  if (player >= 0 && player < 2) {
    f->hit[player].weapon = weapon;
    f->hit[player].part = part;
  }
  printf("EnemyDamage: enemy %d took %d from player %d (part %d, life %d)\n", f->kind, damage, player + 1, part,
         f->life);
}

// Tests below 1 because life can go negative.
int IsEnemyFatallyHit(const EnemyWork* e) { return EnemyFields(e) != nullptr && EnemyLife(e) < 1; }

int EnemyCheckCautionWarning() { return 0; }
// The searches return null whatever they are given, so callers need a path for no enemy.
EnemyWork* EnemyFindTargetInRange(const zvVec*, float) { return nullptr; }
EnemyWork* EnemyFindNearest(const zvVec*) { return nullptr; }
EnemyWork* EnemyFindLiveById(int32_t) { return nullptr; }
int32_t EnemyId(const EnemyWork* e) {
  const TaskGroup* g = GetTaskGroup(kGroupEnemies);
  if (e == nullptr || g == nullptr) return -1;
  // The id is the slot index, from pointer distance: the group's fourth object gives 3. It holds
  // only for an enemy inside that array; -1 means no enemy or no group.
  return static_cast<int32_t>(reinterpret_cast<const EnemyWork*>(e) - static_cast<const EnemyWork*>(g->first));
}
EnemyWork* EnemyTouchLock(float, float) { return nullptr; }
void EnemyClearTouchLock() {}
int32_t EnemyMainTargetNo() { return 0; }
int VelociIsAttacking(const EnemyWork*) { return 0; }
