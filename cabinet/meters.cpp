/*
 * Keeps one table of start, stop and elapsed times, shared by the frame stamps and the render's
 * stamps, as the former forward to the latter. A stop measures from the last start of its slot, so
 * the start has to come first. Slot numbers outside the table touch nothing.
 */
#include "cabinet/meters.h"

#include <cstdlib>
#include <cstring>

#include "framework/clock.h"

namespace {
ProcMeterSlot g_meters[kProcMeterSlots];
int32_t g_value;

struct DebugView {
  float eye_offset;
  int32_t fov;
};
DebugView g_view = {0.0f, 10922};

bool Valid(int n) { return n >= 0 && n < kProcMeterSlots; }
}  // namespace

void ProcMeterStart(int slot) { RenderMeterStart(slot); }
void ProcMeterStop(int slot) { RenderMeterStop(slot); }
void ProcMeterSetValue(int32_t value) { g_value = value; }

uint32_t RenderMeterStart(int meter) {
  uint32_t now = GetTimeMicros();
  if (Valid(meter)) g_meters[meter].start = now;
  return now;
}

uint32_t RenderMeterStop(int meter) {
  if (!Valid(meter)) return 0;
  ProcMeterSlot& m = g_meters[meter];
  m.stop = GetTimeMicros();
  m.elapsed = TimeDiffMicros(m.stop, m.start);
  return m.elapsed;
}

const ProcMeterSlot* GetProcMeter(int slot) { return Valid(slot) ? &g_meters[slot] : nullptr; }
int32_t GetProcMeterValue() { return g_value; }

void ProcMeterClear() {
  memset(g_meters, 0, sizeof g_meters);
  g_value = 0;
}

float GetDebugEyeOffset() { return g_view.eye_offset; }
int32_t GetDebugFov() { return g_view.fov; }

void SetDebugView(float eye_offset, int32_t fov) { g_view = {eye_offset, fov}; }

void ProcMeterClearElapsed(int slot) {
  if (Valid(slot)) g_meters[slot].elapsed = 0;
}

// The caller owns the handle until RenderHookFree, which nulls the caller's pointer so that a
// second free through it does nothing.
void* RenderHookCreate() { return calloc(2, sizeof(uint32_t)); }
void RenderHookBegin(void*) {}
void RenderHookEnd(void*) {}

void RenderHookFree(void** handle) {
  if (handle == nullptr) return;
  free(*handle);
  *handle = nullptr;
}
