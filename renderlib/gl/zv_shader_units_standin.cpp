// Stand-in until the library start-up records the GL's texture image unit
// count in its capability record: the count the cabinet's GL reports.
#include "renderlib/gl/zv_shader_table.h"

int32_t zvShaderTextureUnits() { return 16; }
