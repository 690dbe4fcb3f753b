/*
 * Runs a fixed table of step functions, each with its own work memory, in slot order on every call
 * of RunSequenceSlots. A step moves its slot on by installing another step, and the PhaseChange
 * functions also record the phase in gGameWork.
 */
#include "framework/sequence.h"

#include <semaphore.h>

#include <cstdio>
#include <cstring>

#include "framework/fade.h"
#include "framework/game_work.h"
#include "screen/phases.h"

SequenceSlot* RunningSlot = nullptr;

namespace {
SequenceSlot g_slots[kSequenceSlotCount];
sem_t g_slot_sem;

bool ValidSlot(int slot) { return slot >= 0 && slot < kSequenceSlotCount; }

void RecordPhase(int32_t phase) {
  gGameWork.previous_phase = gGameWork.current_phase;
  gGameWork.current_phase = phase;
  printf("PhaseChange: %d\n", phase);
  fflush(stdout);
}
}  // namespace

SequenceSlot* GetSequenceSlot(int slot) { return ValidSlot(slot) ? &g_slots[slot] : nullptr; }

void ClearSequenceSlots() {
  memset(g_slots, 0, sizeof g_slots);
  RunningSlot = nullptr;
}

void RunSequenceSlots() {
  for (int i = 0; i < kSequenceSlotCount; ++i) {
    SequenceSlot* s = &g_slots[i];
    // The pointer is set for idle slots too and stays on the last slot after the loop, so
    // SetSequenceStep called between updates changes that one.
    RunningSlot = s;
    if (s->active && s->step) s->step(s);
  }
}

SequenceSlot* StartSequenceSlot(SequenceStep step, int slot) {
  if (!ValidSlot(slot)) return nullptr;
  SequenceSlot* s = &g_slots[slot];
  s->step = step;
  s->active = 1;
  // A started slot begins with zeroed work, while SetSequenceStep and SetSlotStep keep what the
  // former step left there.
  memset(s->work, 0, sizeof s->work);
  return s;
}

void SetSequenceStep(SequenceStep step) {
  if (RunningSlot) RunningSlot->step = step;
}

void SetSlotStep(SequenceStep step, int slot) {
  if (ValidSlot(slot)) g_slots[slot].step = step;
}

void StopSequenceSlot(int slot) {
  if (!ValidSlot(slot)) return;
  g_slots[slot].step = nullptr;
  g_slots[slot].active = 0;
}

void DeactivateSlot(int slot) { SetSlotActive(slot, 0); }
void ActivateSlot(int slot) { SetSlotActive(slot, 1); }

void SetSlotActive(int slot, uint8_t value) {
  if (ValidSlot(slot)) g_slots[slot].active = value;
}

uint8_t IsSlotActive(int slot) { return ValidSlot(slot) ? g_slots[slot].active : 0; }

int32_t PhaseChange(SequenceStep step, int32_t phase) {
  SetSequenceStep(step);
  RecordPhase(phase);
  return phase;
}

int32_t PhaseChangeSlot(SequenceStep step, int32_t phase, int slot) {
  SetSlotStep(step, slot);
  RecordPhase(phase);
  return phase;
}

void StillImagePlayerStart() {
  uint8_t& state = gGameWork.play.head.title_byte;
  // Moving from 1 to 2 below makes a repeated start do nothing.
  if (state != 1) return;
  FadeOut(30, 0);
  FadeOut(30, 1);
  PhaseChangeSlot(StillImagePhaseStart, kPhaseTransition, 0);
  state = 2;
}

// The count starts at 1, so the first wait passes and later ones block until a post.
void SlotSemInit() { sem_init(&g_slot_sem, 0, 1); }
void SlotSemWait() { sem_wait(&g_slot_sem); }
void SlotSemPost() { sem_post(&g_slot_sem); }
