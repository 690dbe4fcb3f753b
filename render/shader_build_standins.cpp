// Stand-in until the shader variant table and its build land in the
// library: nothing is registered or built, and every build succeeds.
#include "render/render_init.h"

int BuildShaderPrograms() { return 1; }
void ResetShaderTable() {}
int RegisterModelShaders(uint32_t) { return 1; }
int RegisterSceneShaders(uint32_t) { return 1; }
