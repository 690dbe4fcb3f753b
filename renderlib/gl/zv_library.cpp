// Stand-in until the library's GL half lands: it records the screen size and
// keeps the debug-text buffer; no shader variant exists to tear down.
#include "renderlib/gl/zv_library.h"

namespace {
int32_t g_screen[2];
void* g_debug_text;
int32_t g_debug_capacity;
}  // namespace

void zvInitLibrary(const int32_t size[2]) {
  g_screen[0] = size[0];
  g_screen[1] = size[1];
}

uint32_t zvEstimateDebugTextSize(uint32_t n) { return n * 96; }

void zvInitDebugText(void* buffer, int32_t capacity, const uint32_t*) {
  g_debug_text = buffer;
  g_debug_capacity = capacity;
}

void zvTermDebugText() {
  g_debug_text = nullptr;
  g_debug_capacity = 0;
}

void zvDeleteShaderPrograms() {}
void zvResetShaderVariants() {}
