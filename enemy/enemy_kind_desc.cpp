#include "enemy/enemy_kind_desc.h"

#include <cstdio>

#include "enemy/enemy_frame.h"
#include "enemy/kind_ankylo.h"
#include "enemy/kind_apato.h"
#include "enemy/kind_pachyce.h"
#include "enemy/kind_parasauro.h"
#include "enemy/kind_stego.h"
#include "enemy/kind_tricera.h"
#include "enemy/kind_tyranno.h"

namespace {
// Stand-in: until a kind's own file registers its end functions, ending a
// kind action goes back to idle from it, so that a script that starts one
// can end it again.
void EndToIdle(EnemyWork* e) {
  const uint8_t now = EnemyAction(e);
  if (now >= kActCommonCount) EnemyChangeAction(e, kActIdle);
}
void FightEndToIdle(EnemyWork* e, int32_t) {
  e->fight_role = 0;
  e->fight_partner = nullptr;
  EndToIdle(e);
}

constexpr EnemyKindDesc Desc(int32_t eat, int32_t sleep, int32_t jump) {
  return EnemyKindDesc{eat,       sleep,   jump, EndToIdle, EndToIdle, EndToIdle, FightEndToIdle,
                       EndToIdle, nullptr, nullptr, EndToIdle, EndToIdle, EndToIdle, EndToIdle};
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
      return Desc(kNoKindAction, kNoKindAction, kNoKindAction);
    case kEnemyOvi:
      return Desc(15, 17, 14);
    case kEnemyVeloci:
      return Desc(14, kNoKindAction, 13);
    case kEnemyPachyce:
      return Desc(13, kNoKindAction, kNoKindAction);
    case kEnemyAnkylo:
      return Desc(14, kNoKindAction, kNoKindAction);
    case kEnemyApato:
      return Desc(13, kNoKindAction, kNoKindAction);
    case kEnemyParasauro:
      return Desc(13, kNoKindAction, kNoKindAction);
    default:
      return Desc(kNoKindAction, kNoKindAction, kNoKindAction);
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
