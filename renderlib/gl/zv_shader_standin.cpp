// Stand-in until the shader variant table lands: no variant exists to tear down.
#include "renderlib/gl/zv_library.h"

void zvDeleteShaderPrograms() {}
void zvResetShaderVariants() {}
