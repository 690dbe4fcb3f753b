// Screen fades: one full-screen colour per monitor whose opacity runs from
// transparent to opaque (fade out) or back (fade in), stepped on sequence
// slot 1 and drawn by the scene render.
#pragma once
#include <cstdint>

struct SequenceSlot;

enum FadeState : uint32_t {
  kFadeIdle = 0,
  kFadeIn = 1,
  kFadeOut = 2,
  kFadeInScreen0 = 3,  // the cross fade of screen 0
};

struct ScreenFade {
  uint32_t state;
  uint32_t colour;   // 0xRRGGBB00
  uint32_t frames;   // length of the running fade in game updates
  uint32_t counter;  // updates done, 0 to frames
  uint32_t alpha;    // 0 to 255
};

// Screens other than 0 and 1 are ignored.
void FadeIn(int frames, int screen);
void FadeOut(int frames, int screen);
void FadeInScreen0(int frames);
// The colour without its low byte; the low byte becomes the current alpha.
void FadeSetColor(uint32_t rgba, int screen);
// Non-zero while the screen's fade runs.
int FadeIsBusy(int screen);
uint32_t FadeGetState(int screen);
const ScreenFade* GetScreenFade(int screen);

// Slot-1 step installed at the end of loading: zeroes both fades and hands
// over to FadeTask.
void FadeTaskStart(SequenceSlot* slot);
void FadeTask(SequenceSlot* slot);
// An empty step a slot can be parked on.
void IdleStep(SequenceSlot* slot);
