// Stand-in until the debug text lands: it keeps the buffer and draws nothing.
#include "renderlib/gl/zv_library.h"

namespace {
void* g_debug_text;
int32_t g_debug_capacity;
}  // namespace

uint32_t zvEstimateDebugTextSize(uint32_t n) { return n * 96; }

void zvInitDebugText(void* buffer, int32_t capacity, const uint32_t*) {
  g_debug_text = buffer;
  g_debug_capacity = capacity;
}

void zvTermDebugText() {
  g_debug_text = nullptr;
  g_debug_capacity = 0;
}
