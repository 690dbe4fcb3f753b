// Stand-in: the texture lists are written elsewhere; until they are wired
// in, this keeps the boot order.
#include "framework/boot_standins.h"

void StandinLoadStaticTextureList(const char*) {}
