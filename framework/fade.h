// Screen fades of both monitors (run by the step on sequence slot 1).
#pragma once
#include <cstdint>

struct SequenceSlot;

void FadeIn(int frames, int screen);
void FadeOut(int frames, int screen);
// Non-zero while the screen's fade runs.
int FadeIsBusy(int screen);
// Slot-1 step installed at the end of loading.
void FadeTaskStart(SequenceSlot* slot);
void FadeTask(SequenceSlot* slot);
