// Per-frame timings for the frame benchmark (--frame-timing FROM): from
// game frame FROM on, each drawn frame's wall time up to the end of the
// GL's work (before the 30-frames pacing) and the main thread's CPU time in
// the game updates, in the scene render and in the backup write; the scene
// render's wall time less its CPU time is the main thread's wait for the
// GL. One summary line at exit.
#pragma once
#include <cstdint>

enum FrameTimingPart { kTimingUpdate = 0, kTimingRender = 1, kTimingBackup = 2, kTimingParts = 3 };

// Timing starts once the frame tick reaches `from` (0: never).
void FrameTimingStart(uint64_t from);
bool FrameTimingOn();
// Around one part of a drawn frame; nothing while timing is off.
void FrameTimingPartStart(FrameTimingPart part);
void FrameTimingPartStop(FrameTimingPart part);
// The frame start, and its end once the GL has finished (the tick is the
// frame's first).
void FrameTimingFrameStart(uint64_t tick);
void FrameTimingFrameEnd();
// "frame timing: ..." on standard output, once frames were timed.
void FrameTimingReport();
