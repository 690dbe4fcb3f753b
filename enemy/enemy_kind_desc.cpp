#include "enemy/enemy_kind_desc.h"

#include <cstdio>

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

namespace {
// A kind without a function for a request: the request does nothing.
EnemyKindDesc None() {
  EnemyKindDesc d = {};
  d.eat_action = kNoKindAction;
  d.sleep_action = kNoKindAction;
  d.jump_action = kNoKindAction;
  return d;
}

EnemyKindDesc Defaults(int32_t kind) {
  switch (kind) {
    case kEnemyTRex:
      return TRexKindDesc();
    case kEnemyStego:
      return StegoKindDesc();
    case kEnemyTricera:
      return TriceraKindDesc();
    case kEnemyPtera:
      return PteraKindDesc();
    case kEnemyOvi:
      return OviKindDesc();
    case kEnemyVeloci:
      return VelociKindDesc();
    default:
      // The Pachycephalosaurus, Ankylosaurus, Apatosaurus and Parasaurolophus
      // fill theirs in at start-up (EnemyKindDescReset).
      return None();
  }
}

struct Registry {
  EnemyKindDesc desc[kEnemyKinds];
  Registry() { Reset(); }
  void Reset() {
    for (int32_t k = 0; k < kEnemyKinds; ++k) desc[k] = Defaults(k);
  }
};
Registry& Kinds() {
  static Registry r;
  return r;
}
}  // namespace

const EnemyKindDesc* EnemyKindDescOf(int32_t kind) {
  return kind >= 0 && kind < kEnemyKinds ? &Kinds().desc[kind] : nullptr;
}

void EnemyKindDescRegister(int32_t kind, const EnemyKindDesc& desc) {
  if (kind < 0 || kind >= kEnemyKinds) {
    printf("EnemyKindDescRegister: kind %d refused\n", kind);
    return;
  }
  Kinds().desc[kind] = desc;
}

void EnemyKindDescReset() {
  Kinds().Reset();
  // The kinds that fill their descriptors at start-up fill them again.
  PachyceKindDescRegister();
  AnkyloKindDescRegister();
  ApatoKindDescRegister();
  ParasauroKindDescRegister();
}
