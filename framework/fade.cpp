// Stand-in until the screen fades land: a fade is only a frame count that
// runs down on slot 1; nothing is drawn.
#include "framework/fade.h"

#include <cstring>

#include "framework/sequence.h"

namespace {
struct Fade {
  int state;  // 0 idle, 1 in, 2 out
  int frames;
  int counter;
};
Fade g_fades[2];

void Start(int state, int frames, int screen) {
  if (screen < 0 || screen > 1) return;
  g_fades[screen].state = state;
  g_fades[screen].frames = frames;
  g_fades[screen].counter = 0;
}
}  // namespace

void FadeIn(int frames, int screen) { Start(1, frames, screen); }
void FadeOut(int frames, int screen) { Start(2, frames, screen); }

int FadeIsBusy(int screen) {
  if (screen < 0 || screen > 1) return 0;
  return g_fades[screen].state != 0;
}

void FadeTaskStart(SequenceSlot*) {
  memset(g_fades, 0, sizeof g_fades);
  SetSequenceStep(FadeTask);
}

void FadeTask(SequenceSlot*) {
  for (Fade& f : g_fades) {
    if (f.state == 0) continue;
    if (++f.counter >= f.frames) f.state = 0;
  }
}
