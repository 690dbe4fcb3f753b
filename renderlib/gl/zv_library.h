// The GL half of the rendering library: start-up, debug text and the shader
// variant table's teardown.
#pragma once
#include <cstdint>

// Starts the library on the current GL context for a screen of size[0] x size[1].
void zvInitLibrary(const int32_t size[2]);

uint32_t zvEstimateDebugTextSize(uint32_t n);
void zvInitDebugText(void* buffer, int32_t capacity, const uint32_t* texture);
void zvTermDebugText();

void zvDeleteShaderPrograms();
void zvResetShaderVariants();
