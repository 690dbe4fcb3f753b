// Stand-in until the mesh routines land with their debug colours: no colour.
#include "renderlib/gl/zv_draw_context.h"

void zvSetDebugColorByIndexList(const uint32_t*, int32_t) {}
