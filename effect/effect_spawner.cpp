// Effect spawners and their effect sprites.
// Stand-in: the spawners run their frames but start no sprites until the
// sprite animators are in the program.
#include <cstring>

#include "effect/world_icon.h"

namespace {
struct EffectSpawner {
  uint8_t used;
  uint8_t kind;
  uint32_t frame, length, count, variant;
};
EffectSpawner g_spawners[kEffectSpawners];
}  // namespace

void ClearEffectSprites() { memset(g_spawners, 0, sizeof g_spawners); }
void StartEffectSpawner(int kind) { StartEffectSpawnerVariant(kind, 0); }
void StartEffectSpawnerVariant(int kind, int variant) {
  for (EffectSpawner& s : g_spawners) {
    if (s.used) continue;
    s = EffectSpawner{1, static_cast<uint8_t>(kind != 0), 0, 75, 5, static_cast<uint32_t>(variant & 3)};
    return;
  }
}
void UpdateEffectSpawners() {
  for (EffectSpawner& s : g_spawners)
    if (s.used && ++s.frame >= s.length) s.used = 0;
}
void DrawEffectSprites() {}
