// Debug processing-time meters and the render hook handle.
#pragma once
#include <cstdint>

void ProcMeterStart(int slot);
void ProcMeterStop(int slot);
void ProcMeterSetValue(int32_t value);
uint32_t RenderMeterStart(int meter);
uint32_t RenderMeterStop(int meter);

// An 8-byte handle of two zero words; begin and end do nothing.
void* RenderHookCreate();
void RenderHookBegin(void* handle);
void RenderHookEnd(void* handle);
// Frees the handle and clears the pointer (a null pointer is left alone).
void RenderHookFree(void** handle);
