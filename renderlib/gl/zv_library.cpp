// Stand-in until the library's GL half lands: it records the screen size.
#include "renderlib/gl/zv_library.h"

namespace {
int32_t g_screen[2];
}  // namespace

void zvInitLibrary(const int32_t size[2]) {
  g_screen[0] = size[0];
  g_screen[1] = size[1];
}
