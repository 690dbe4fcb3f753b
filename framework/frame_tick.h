// The frame tick that the input script and the screenshots count: one per
// game update, plus one per drawn frame that ran no game update (error
// screen, test menu), so runs advance alike whatever the screen shows.
#pragma once
#include <cstdint>

uint64_t FrameTick();
// Starts the next tick: the input script's entries for it are applied.
void FrameTickAdvance();
void FrameTickReset();
