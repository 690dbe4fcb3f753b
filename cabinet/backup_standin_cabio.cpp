// Stand-in: the factory gun adjustment of both players.
#include "cabinet/backup_standin_cabio.h"

namespace {
GunAdjustment g_adjust[2] = {{17, 12, 127, 127, 242, 238, {0, 0}}, {17, 12, 127, 127, 242, 238, {0, 0}}};
}

GunAdjustment* GetGunAdjustment(int player) { return &g_adjust[player ? 1 : 0]; }
