/*
 * Spawns egg props from the stage records, lets an enemy pick one up, carry it and lose it, and
 * answers queries about them. EggSpawnAll fills the work from its record, and EggCreate relies on
 * that type, scale and position. EggCatch links egg and enemy both ways and starts the carry;
 * EggUpdate then runs CarryExec, which goes from pick-up to held and, once the carrier is lost, to
 * a fall that ends in the resting state.
 */
#include "enemy/egg.h"

#include <cstdio>
#include <cstring>

#include "enemy/enemy_query.h"
#include "framework/enemy_param.h"
#include "render/model_draw.h"
#include "render/model_instance.h"
#include "render/stage_hit.h"

namespace {
constexpr float kEggLift = 0.15f;  // of the scale, above the ground
constexpr float kEggFarFade = 50.0f;
constexpr float kEggStep = 1.0f / kEggMoveFrames;
constexpr uint32_t kEggDropGround = 8;
const char kEggNode[] = "_Egg_con";

EggWork* AsEgg(TaskObject* o) { return reinterpret_cast<EggWork*>(o); }

uint32_t ScanCount() {
  uint32_t n = StageObjCount();
  return n < kPropPoolSize ? n : kPropPoolSize;
}

EggWork* Slot(uint32_t i) { return AsEgg(TaskGroupObject(kGroupProps, i)); }

bool IsEgg(const EggWork* g) { return g->task.active && g->task.kind == 0 && g->type == 0; }

// The carrier, while it still holds the egg: a freed or reused slot no
// longer counts, whatever the link still says.
EnemyWork* Carrier(EggWork* g) {
  EnemyWork* e = AsEnemy(g->task.link);
  if (e == nullptr || !e->task.active || e->id != g->carrier_id || e->task.link != &g->task) return nullptr;
  return e;
}

// The carrier's node, or the egg's own position when the node is missing.
zvVec NodeOf(EggWork* g, EnemyWork* carrier) {
  float p[3];
  if (carrier != nullptr && GetNodePosByName(&carrier->task.model, p, kEggNode)) return zvVec{p[0], p[1], p[2]};
  return g->task.position;
}

// Fixes a straight path to a point as it is now: for a target 2 higher the y velocity is 0.2, and
// ten Move calls cover it. Clearing the counter starts the count of those calls.
void Towards(EggWork* g, const zvVec& to) {
  g->velocity = zvVec{(to.x - g->task.position.x) * kEggStep, (to.y - g->task.position.y) * kEggStep,
                      (to.z - g->task.position.z) * kEggStep};
  g->counter = 0;
}

void Move(EggWork* g) {
  g->task.position.x += g->velocity.x;
  g->task.position.y += g->velocity.y;
  g->task.position.z += g->velocity.z;
  g->counter += 1;
}

void StartDrop(EggWork* g) {
  zvVec ground = g->task.position;
  float h;
  // Without a ground hit the target keeps the egg's own height; the lift is added either way, 0.3
  // for a scale of 2.
  if (StageGroundHeight(ground.x, ground.z, &h, nullptr, kEggDropGround) == kStageHitFound) ground.y = h;
  ground.y += kEggLift * g->scale;
  Towards(g, ground);
  g->carry = kEggDropped;
}

void CarryEnter(EggWork* g) {
  Towards(g, NodeOf(g, Carrier(g)));
  g->carry = kEggPickUp;
}

void CarryExec(EggWork* g) {
  EnemyWork* carrier = Carrier(g);
  // StartDrop sets the carry to dropped before the switch, so the first fall step is taken in this
  // same frame.
  if (g->carry != kEggDropped && carrier == nullptr) StartDrop(g);
  switch (g->carry) {
    case kEggPickUp:
      Move(g);
      // Move has already raised the counter, so the test first holds after the tenth step.
      if (g->counter > kEggMoveFrames - 1) g->carry = kEggHeld;
      break;
    case kEggHeld:
      // The pick-up aimed at where the node was when the egg was caught; from here on the position
      // is read from the node anew each frame.
      g->task.position = NodeOf(g, carrier);
      break;
    default:
      Move(g);
      if (g->counter > kEggMoveFrames - 1) {
        if (carrier != nullptr) carrier->task.link = nullptr;
        g->task.link = nullptr;
        g->carrier_id = -1;
        g->task.group_byte2 = kEggResting;
      }
      break;
  }
}

typedef void (*EggFunc)(EggWork*);
struct EggStateRow {
  EggFunc enter, exec;
};
// Indexed by EggState; the empty resting row means a resting egg runs no step.
const EggStateRow kEggStates[] = {{nullptr, nullptr}, {CarryEnter, CarryExec}};
}  // namespace

void EggSpawnAll() {
  const StageObject* rows = StageObjList();
  const uint32_t n = StageObjCount();
  for (uint32_t i = 0; rows != nullptr && i < n; ++i) {
    EggWork* g = AsEgg(CreateTask(kGroupProps, 0));
    if (g == nullptr) {
      printf("EggSpawnAll: prop group full, stage object %u not created\n", i);
      break;
    }
    EggInitFromRecord(g, &rows[i]);
  }
}

void EggInitFromRecord(EggWork* g, const StageObject* r) {
  g->type = r->type;
  if (r->type != 0) return;  // holds the slot, never an egg
  g->egg_no = r->egg_no;
  g->scale = r->value[3];
  g->task.position = zvVec{r->value[0], r->value[1], r->value[2]};
}

void EggCreate(TaskObject* o) {
  EggWork* g = AsEgg(o);
  if (g->type != 0) {
    SetTaskUpdate(o, nullptr);
    return;
  }
  SetModel(&o->model, "EGG");
  SetTaskUpdate(o, EggUpdate);
  SetTaskDraw(o, EggDraw);
  float h;
  // The record's height counts only where no ground is found. The lift further down must follow
  // this line, which would otherwise overwrite it.
  if (StageGroundHeightAny(o->position.x, o->position.z, &h, nullptr) == kStageHitFound) o->position.y = h;
  o->visible = 1;
  o->model.near_fade_distance = 0.0f;
  o->model.far_fade_distance = kEggFarFade;
  g->carrier_id = -1;
  o->model.scale = g->scale;
  o->position.y += kEggLift * g->scale;
}

void EggUpdate(TaskObject* o) {
  EggWork* g = AsEgg(o);
  const uint8_t state = o->group_byte2;
  if (state < sizeof kEggStates / sizeof kEggStates[0] && kEggStates[state].exec != nullptr)
    kEggStates[state].exec(g);
  UpdateModelPose(&o->model);
}

void EggDraw(TaskObject* o) {
  const float at[3] = {o->position.x, o->position.y, o->position.z};
  if (UpdateModelMatrices(&o->model, &o->orientation_matrix, at) && o->visible) DrawModelInScene(&o->model, 0);
}

EggWork* EggFindByNo(int32_t number) {
  for (uint32_t i = 0; i < ScanCount(); ++i) {
    EggWork* g = Slot(i);
    if (IsEgg(g) && g->egg_no == number) return g;
  }
  return nullptr;
}

int EggCatch(EnemyWork* e, int32_t number) {
  EggWork* g = EggFindByNo(number);
  // A falling egg stays in the carried state until it lands, so it cannot be caught in the air.
  if (e == nullptr || g == nullptr || g->task.group_byte2 == kEggCarried) return 0;
  g->task.model.far_fade_distance = e->task.model.far_fade_distance;
  g->task.model.near_fade_distance = e->task.model.near_fade_distance;
  g->task.link = &e->task;
  g->carrier_id = e->id;
  // An egg the enemy already carried loses its back link here, fails the Carrier test and drops at
  // its next update.
  e->task.link = &g->task;
  g->task.group_byte2 = kEggCarried;
  // Needs both links and the id set above: Carrier would otherwise return null and the egg would
  // aim at its own position.
  CarryEnter(g);
  return 1;
}

bool EggIsAttached(const EnemyWork* e) {
  if (e == nullptr || e->task.link == nullptr || e->task.link->group != kGroupProps) return false;
  const EggWork* g = reinterpret_cast<const EggWork*>(e->task.link);
  return g->task.group_byte2 == kEggCarried && g->carry == kEggHeld;
}

// True during the pick-up and the fall as well, unlike EggIsAttached, which waits for the held
// phase.
bool EggIsCaught(int32_t number) {
  const EggWork* g = EggFindByNo(number);
  return g != nullptr && g->task.group_byte2 == kEggCarried;
}

bool EggCheckAnyCaught() {
  for (uint32_t i = 0; i < ScanCount(); ++i)
    if (IsEgg(Slot(i)) && Slot(i)->task.group_byte2 == kEggCarried) return true;
  return false;
}

void EggGetPos(zvVec* out, int32_t number) {
  const EggWork* g = EggFindByNo(number);
  // Leaves the output untouched when no egg has the number.
  if (g != nullptr) *out = g->task.position;
}

int32_t EggFindNearest(const zvVec& p) {
  int32_t best = -1;
  float best_d2 = 0.0f;
  for (uint32_t i = 0; i < ScanCount(); ++i) {
    const EggWork* g = Slot(i);
    if (!IsEgg(g) || g->task.group_byte2 == kEggCarried) continue;
    const float dx = g->task.position.x - p.x, dy = g->task.position.y - p.y, dz = g->task.position.z - p.z;
    const float d2 = dx * dx + dy * dy + dz * dz;
    if (best < 0 || d2 < best_d2) best = g->egg_no, best_d2 = d2;
  }
  return best;
}
