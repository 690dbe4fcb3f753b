// The attract loop's own phases (logo, title, still image) beyond what
// screen/phases.h declares: their frame counts and the still image's way
// on.
#pragma once
#include <cstdint>

#include "framework/sequence.h"

// The title's wait ends when its timer exceeds this (on the 601st step);
// its start wait when the timer exceeds kTitleStartFrames (the 181st).
enum { kTitleFrames = 600, kTitleStartFrames = 180 };

// Where the still image goes on: decision 0 (the image is done) leads to the
// ranking after the game end and to the play demo after the title or any
// other phase; decision 1 (a coin) to the title.
SequenceStep StillImageNext(int32_t previous_phase, int32_t decision);
int32_t StillImageNextId(int32_t previous_phase, int32_t decision);
