// Stand-ins: the texture lists and the GL extension set-up are written
// elsewhere; until they are wired in, these keep the boot order.
#include "framework/boot_standins.h"

void StandinFetchGlExtensions() {}
