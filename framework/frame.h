// The display callback and what one frame runs.
#pragma once
#include <cstdint>

struct DisplayFrameClock {
  uint32_t now;
  uint32_t previous;
  uint32_t start;
  uint32_t delta;
};
extern DisplayFrameClock gDisplayFrameClock;

// GLUT callbacks.
void DisplayFrame();
void IdleFrame();

void RunFrameBody();
void FrameBody();
void GameUpdate();
void ErrorScreen();

// The 30-frames-per-second pacing: sleep to 30000 microseconds after the
// frame start, then busy-wait to 32800. Returns the elapsed time at the end.
typedef uint32_t (*PaceClock)();
typedef void (*PaceSleep)(uint32_t micros);
uint32_t PaceFrame(uint32_t frame_start, PaceClock clock, PaceSleep sleep);

void BeginPrimitive(uint32_t mode);
void EndPrimitive();
const char* CopyToScratchString(const char* text);
