/*
 * Runs one fade per screen as a small state machine. The Fade calls only set state in g_fades;
 * FadeTask then steps both screens on each update and passes colour and alpha to the scene render.
 * FadeTaskStart must run first, as it zeroes both fades and installs FadeTask.
 */
#include "framework/fade.h"

#include <cstring>

#include "framework/sequence.h"
#include "render/scene_render.h"

namespace {
ScreenFade g_fades[2];

ScreenFade* FadeOf(int screen) { return (screen == 0 || screen == 1) ? &g_fades[screen] : nullptr; }

// Restarts a fade that is still running. The colour is kept, and alpha changes only at the next
// Step.
void Start(uint32_t state, int frames, int screen) {
  ScreenFade* f = FadeOf(screen);
  if (f == nullptr) return;
  f->state = state;
  f->frames = static_cast<uint32_t>(frames);
  f->counter = 0;
}

// Share of the fade done, 0 to 254 for counter < frames.
uint32_t Ramp(const ScreenFade& f) {
  // With 30 frames, counter 15 gives 127.5, cut to 127. Step tests for the end first, so a length
  // of 0 never divides here.
  float done = static_cast<float>(f.counter) / static_cast<float>(f.frames) * 255.0f;
  return static_cast<uint32_t>(done);
}

void Step(ScreenFade& f) {
  switch (f.state) {
    case kFadeIn:
    case kFadeInScreen0:
      // A fade of n frames takes n + 1 steps: for 2 frames alpha goes 255, 128, 0.
      if (f.counter == f.frames) {
        f.state = kFadeIdle;
        f.alpha = 0;
      } else {
        f.alpha = 255 - Ramp(f);
        f.counter += 1;
      }
      break;
    case kFadeOut:
      if (f.counter == f.frames) {
        f.state = kFadeIdle;
        f.alpha = 255;
      } else {
        f.alpha = Ramp(f);
        f.counter += 1;
      }
      break;
    default:
      break;
  }
}
}  // namespace

void FadeIn(int frames, int screen) { Start(kFadeIn, frames, screen); }
void FadeOut(int frames, int screen) { Start(kFadeOut, frames, screen); }
void FadeInScreen0(int frames) { Start(kFadeInScreen0, frames, 0); }

void FadeSetColor(uint32_t rgba, int screen) {
  ScreenFade* f = FadeOf(screen);
  if (f == nullptr) return;
  // A running fade replaces this alpha at its next step.
  f->colour = rgba & 0xFFFFFF00u;
  f->alpha = rgba & 0xFFu;
}

int FadeIsBusy(int screen) {
  const ScreenFade* f = FadeOf(screen);
  return f != nullptr && f->state != kFadeIdle;
}

uint32_t FadeGetState(int screen) {
  const ScreenFade* f = FadeOf(screen);
  return f != nullptr ? f->state : kFadeIdle;
}

const ScreenFade* GetScreenFade(int screen) { return FadeOf(screen); }

void FadeTaskStart(SequenceSlot*) {
  memset(g_fades, 0, sizeof g_fades);
  SetSequenceStep(FadeTask);
}

void FadeTask(SequenceSlot*) {
  for (int screen = 0; screen < 2; ++screen) {
    ScreenFade& f = g_fades[screen];
    Step(f);
    SetScreenFadeColor(f.colour | (f.alpha & 0xFFu), static_cast<uint8_t>(screen));
  }
}

void IdleStep(SequenceSlot*) {}
