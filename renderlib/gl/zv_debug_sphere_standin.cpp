// Stand-in until the debug structure drawing lands with its sphere table:
// there is nothing to build yet.
#include "renderlib/gl/zv_library.h"

void zvBuildDebugSphereTable() {}
