// Stand-in until the shader variant table and its build are in this
// library: nothing is registered or built, and every build succeeds. The
// real calls fill the 256-variant table from the standard sources and end
// the program (ExitOnShaderFailure) when a build fails.
#include "render/render_init.h"

int BuildShaderPrograms() { return 1; }
void ResetShaderTable() {}
int RegisterModelShaders(uint32_t) { return 1; }
int RegisterSceneShaders(uint32_t) { return 1; }
