// The library-wide fog switch and the fog parameters it applies.
//
// Fog off also moves the GL fog range past the far distance of zvView, so
// that shaders computing fog from the GL fog parameters leave colours
// unfogged too.
#pragma once
#include <cstdint>

struct zvFogState {
  int32_t on;     // the switch the material set-up reads; 0 at start
  float start;    // 0 until set
  float end;      // 1 until set
  float density;  // 1 until set
};

extern zvFogState zvFog;

int32_t zvSetFogEnable(int32_t on);  // returns on
void zvSetFogColor(float r, float g, float b);  // GL fog colour (r, g, b, 1)
// GL_LINEAR mode now; the range is stored and applied by zvApplyFog.
void zvSetFogLinear(float start, float end);
void zvSetFogLinear2(float start, float end);
// GL_EXP / GL_EXP2 mode now; the density is stored.
void zvSetFogExp(float density);
void zvSetFogExp2(float density);
void zvSetFogDensity(float density);
// on: GL fog enabled with the stored start, end and density. Off: disabled,
// start at the far distance, end one past it, density 0 (the stored values
// stay for the next zvApplyFog(1)).
void zvApplyFog(int32_t on);
