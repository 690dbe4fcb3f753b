// The GL half of the rendering library: start-up, debug text and the shader
// variant table's teardown.
#pragma once
#include <cstdint>

#include "renderlib/gl/zv_view.h"

// Starts the library on the current GL context for a screen of size[0] x
// size[1] pixels. The first call probes the GL (zvProbeCapabilities into
// zvView.caps) and builds the debug sphere table; every call sets the screen
// size and centre, the viewport to the whole screen and near / far to 1 and
// 10000. Projection and planes stay as they are (zero until the first
// zvSetProjectionMatrix).
void zvInitLibrary(const int32_t size[2]);

// The capability probe of the first zvInitLibrary: GL_EXTENSIONS and
// GL_MAX_TEXTURE_IMAGE_UNITS through zvGL. A missing extension leaves its
// flag 0; without GL_NV_light_max_exponent the shininess limit is 128.
void zvProbeCapabilities(zvCapabilities* caps);
// 1 when name occurs in the space-separated list followed by a space or the
// end of the list (a longer name that starts with it does not count).
int32_t zvHasExtension(const char* list, const char* name);

// The debug sphere table of the structure drawing.
void zvBuildDebugSphereTable();

uint32_t zvEstimateDebugTextSize(uint32_t n);
void zvInitDebugText(void* buffer, int32_t capacity, const uint32_t* texture);
void zvTermDebugText();

void zvDeleteShaderPrograms();
void zvResetShaderVariants();
