#include "cabinet/meters.h"

#include <cstdlib>

#include "framework/clock.h"

namespace {
struct Meter {
  uint32_t start, stop, elapsed;
};
Meter g_proc[16];
Meter g_render[16];
int32_t g_value;

bool Valid(int n) { return n >= 0 && n < 16; }
}  // namespace

void ProcMeterStart(int slot) {
  if (Valid(slot)) g_proc[slot].start = GetTimeMicros();
}

void ProcMeterStop(int slot) {
  if (!Valid(slot)) return;
  g_proc[slot].stop = GetTimeMicros();
  g_proc[slot].elapsed = TimeDiffMicros(g_proc[slot].stop, g_proc[slot].start);
}

void ProcMeterSetValue(int32_t value) { g_value = value; }

uint32_t RenderMeterStart(int meter) {
  uint32_t now = GetTimeMicros();
  if (Valid(meter)) g_render[meter].start = now;
  return now;
}

uint32_t RenderMeterStop(int meter) {
  if (!Valid(meter)) return 0;
  g_render[meter].stop = GetTimeMicros();
  g_render[meter].elapsed = TimeDiffMicros(g_render[meter].stop, g_render[meter].start);
  return g_render[meter].elapsed;
}

void* RenderHookCreate() { return calloc(2, sizeof(uint32_t)); }
void RenderHookBegin(void*) {}
void RenderHookEnd(void*) {}

void RenderHookFree(void** handle) {
  if (handle == nullptr) return;
  free(*handle);
  *handle = nullptr;
}
