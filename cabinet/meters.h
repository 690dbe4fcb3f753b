// Debug processing-time meters, the debug view values and the render hook
// handle.
#pragma once
#include <cstdint>

enum { kProcMeterSlots = 16 };

struct ProcMeterSlot {
  uint32_t start, stop, elapsed;  // microseconds (GetTimeMicros)
};

// Frame stamps: slot 15 the whole frame, slot 0 the game updates.
void ProcMeterStart(int slot);
void ProcMeterStop(int slot);
// The frame delta shown beside the bars.
void ProcMeterSetValue(int32_t value);
// The render's stamps (meters 1 to 7) in the same table: start returns the
// time now, stop the elapsed microseconds.
uint32_t RenderMeterStart(int meter);
uint32_t RenderMeterStop(int meter);
const ProcMeterSlot* GetProcMeter(int slot);
int32_t GetProcMeterValue();
// Clears the slots and the value (creating the meter display does this).
void ProcMeterClear();

// The debug free-move player's view values read by the cameras: eye-height
// offset (0.0 at start) and field of view in 16-bit angle units (10922, 60
// degrees, at start).
float GetDebugEyeOffset();
int32_t GetDebugFov();
// Set by the free-move player.
void SetDebugView(float eye_offset, int32_t fov);
// The meter display clears a slot's elapsed once it has drawn it.
void ProcMeterClearElapsed(int slot);

// An 8-byte handle of two zero words; begin and end do nothing.
void* RenderHookCreate();
void RenderHookBegin(void* handle);
void RenderHookEnd(void* handle);
// Frees the handle and clears the pointer (a null pointer is left alone).
void RenderHookFree(void** handle);
