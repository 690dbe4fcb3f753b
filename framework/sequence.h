// Sequence slots: five step functions run once per game update, and the
// game phase carried by slot 0.
#pragma once
#include <cstdint>

struct SequenceSlot;
typedef void (*SequenceStep)(SequenceSlot* slot);

enum { kSequenceSlotCount = 5, kSequenceWorkSize = 512 };

struct SequenceSlot {
  SequenceStep step;
  uint8_t active;
  alignas(8) uint8_t work[kSequenceWorkSize];
};

extern SequenceSlot* RunningSlot;

SequenceSlot* GetSequenceSlot(int slot);
void ClearSequenceSlots();
void RunSequenceSlots();
SequenceSlot* StartSequenceSlot(SequenceStep step, int slot);
void SetSequenceStep(SequenceStep step);
void SetSlotStep(SequenceStep step, int slot);
void StopSequenceSlot(int slot);
void DeactivateSlot(int slot);
void ActivateSlot(int slot);
void SetSlotActive(int slot, uint8_t value);
uint8_t IsSlotActive(int slot);

// Replace the running step and record the phase (effective next update).
int32_t PhaseChange(SequenceStep step, int32_t phase);
int32_t PhaseChangeSlot(SequenceStep step, int32_t phase, int slot);

// A player start during the still image.
void StillImagePlayerStart();

void SlotSemInit();
void SlotSemWait();
void SlotSemPost();
