// The game-play sub-state as the overlays see it.
#include <cstdint>

#include "effect/overlay_links.h"

void SetOverlayPlaySubstate(uint32_t substate) { GetOverlayPlayFlags()->substate = substate; }
