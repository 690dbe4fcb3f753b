#include "enemy/enemy_kinds.h"

#include <cstdlib>

#include "enemy/enemy_frame.h"
#include "enemy/enemy_hit.h"
#include "enemy/enemy_spawn.h"
#include "enemy/kind_ankylo.h"
#include "enemy/kind_apato.h"
#include "enemy/kind_ovi.h"
#include "enemy/kind_pachyce.h"
#include "enemy/kind_parasauro.h"
#include "enemy/kind_ptera.h"
#include "enemy/kind_stego.h"
#include "enemy/kind_tricera.h"
#include "enemy/kind_tyranno.h"
#include "enemy/kind_veloci.h"
#include "render/model_manager.h"
#include "render/model_instance.h"
#include "framework/stage_table.h"

namespace {

const DinoKind* RowOf(const EnemyWork* e) { return EnemyKindRow(e->kind); }
constexpr uint32_t A(int action) { return 1u << action; }

// Event factors of the Tyrannosaurus, the Stegosaurus and the Triceratops.
constexpr EventFactor kTRexFoot = {0.7f, 0.7f, 30, 1}, kTRexBody = {0.0f, 2.0f, 40, 1}, kNoTail = {0, 0, 0, 0};
constexpr EventFactor kStegoFoot = {0.5f, 0.5f, 30, 1}, kStegoBody = {0.0f, 1.5f, 30, 1},
                      kStegoTail = {1.0f, 1.0f, 30, 1};
// The Triceratops's charge steps (tail-strike events) raise less dust.
constexpr EventFactor kTriceraChargeSteps = {0.5f, 0.5f, 30, 1};
}  // namespace

const DinoKind kDinoKinds[kEnemyKinds] = {
    {"Tyrannosaurus", "T_REX", "T_REX_RARE", TRexUpdate, {kTRexActionRows, kTRexActions}, kTRexMotionNames,
     kTRexEvents, kTRexMotions, kTRexBones, kTRexBoneCount, A(0) | A(1) | A(16) | A(17), 0.6f, kHitChest | kHitLarm | kHitRarm,
     kHitWaist | kHitLleg | kHitRleg, kTRexDamageRows, kTRexDieRows, kTRexFoot, kTRexBody, kNoTail, nullptr},
    {"Stegosaurus", "STEGO", "STEGO_RARE", StegoUpdate, {kStegoActionRows, kStegoActions}, kStegoMotionNames,
     kStegoEvents, kStegoMotions, kStegoBones, kStegoBoneCount, A(0) | A(1) | A(14) | A(15), 0.3f,
     kHitChest | kHitLarm | kHitRarm, kHitWaist | kHitLleg | kHitRleg, kStegoDamageRows, kStegoDieRows, kStegoFoot,
     kStegoBody, kStegoTail, nullptr},
    {"Triceratops", "TRICERA", "TRICERA_RARE", TriceraUpdate, {kTriceraActionRows, kTriceraActions},
     kTriceraMotionNames, kTriceraEvents, kTriceraMotions, kTriceraBones, kTriceraBoneCount,
     A(0) | A(1) | A(14) | A(15) | A(16) | A(17), 0.6f, kHitChest | kHitLarm | kHitRarm, kHitWaist | kHitLleg | kHitRleg,
     kTriceraDamageRows, kTriceraDieRows, kStegoFoot, kStegoBody, kTriceraChargeSteps, nullptr},
    kPteraKindRow,
    kOviKindRow,
    kVelociKindRow,
    PachyceKindRow(),
    AnkyloKindRow(),
    ApatoKindRow(),
    ParasauroKindRow(),
};

const DinoKind* EnemyKindRow(int32_t kind) { return kind >= 0 && kind < kEnemyKinds ? &kDinoKinds[kind] : nullptr; }

namespace {
// The model of the enemy: rare types take the rare model; a Tyrannosaurus
// is the king for sub-kind 1, the stage's main target when it carries the
// stage's main-target number, else the sub form.
const char* ModelName(const EnemyWork* e, const DinoKind& k) {
  if (e->spawn_type >= kSpawnRareFirst && e->spawn_type <= kSpawnRareLast) return k.rare_model;
  if (e->kind != kEnemyTRex) return k.model;
  if (e->sub_kind == 1) return "T_REX_KING";
  const StageParams* params = CurrentStageParams();
  if (params != nullptr && e->target_no == params->main_target_num) return "T_REX";
  return "T_REX_SUB";
}

// The motion the create starts, before the appear poses the model: a
// Pteranodon placed above the ground starts in the air.
int32_t StartMotion(const EnemyWork* e) { return e->kind == kEnemyPtera ? PteraStartMotion(e) : 0; }

void KindDraw(TaskObject* o) { EnemyDrawPrep(AsEnemy(o)); }
void KindShadow(TaskObject* o) { EnemyDrawShadow(AsEnemy(o)); }
void KindUpdate(TaskObject* o) {
  EnemyWork* e = AsEnemy(o);
  const DinoKind* k = RowOf(e);
  if (k != nullptr) k->update(e);
}
}  // namespace

void EnemyKindAppear(EnemyWork* e) { EnemyAppearCommon(e, KindUpdate, KindDraw, KindShadow); }
void EnemyKindErase(EnemyWork* e) { EnemyEraseCommon(e, nullptr); }

void EnemyKindCreate(TaskObject* o) {
  EnemyWork* e = AsEnemy(o);
  const DinoKind* k = RowOf(e);
  if (k == nullptr) {
    DeleteTask(o);
    return;
  }
  ModelInstance* m = &o->model;
  // Appear mode below -1 runs this again every update: bind only once.
  if (!(m->flags & kInstanceBound)) {
    SetModel(m, ModelName(e, *k));
    const int32_t start = StartMotion(e);
    SetMotion(m, k->motion_names[start]);
    e->motion_no = start;
  }
  m->far_fade_distance = e->draw_distance;
  m->scale = e->scale;
  m->near_fade_distance = 0.0f;
  EnemySetupCollisionFlags(e);
  e->speed = 0.0f;
  e->idle_timer = rand() % 300 + 240;
  e->turn_rate_limit = k->turn_rate_limit;
  if (!e->lengths_scaled) {
    e->body_length *= e->scale;
    e->attack_range *= e->scale;
    e->lengths_scaled = 1;
  }
  e->motion_names = k->motion_names;
  e->actions = &k->actions;
  e->front_zones = k->front_zones;
  e->back_zones = k->back_zones;
  if (e->appear_mode >= 1)
    EnemyKindAppear(e);
  else if (e->appear_mode == kAppearHidden)
    EnemyKindErase(e);
  else if (e->appear_mode == kAppearHiddenThinking)
    EnemyEraseCommon(e, KindUpdate);
  // An enemy freed on the way (its first update ran) is not snapped.
  if (!o->active) return;
  if (k->setup != nullptr)
    k->setup(e);
  else
    EnemySnapToGround(e);
}
