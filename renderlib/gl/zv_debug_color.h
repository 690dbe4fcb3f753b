// Debug colours and the debug draw state: colours by index, mesh, strip or
// bone count, the flat colour and the line lengths and colours of the
// normal drawing. The random colours reseed the C library's generator.
#pragma once
#include <cstdint>

#include "renderlib/gl/zv_draw_context.h"
#include "renderlib/scene/zv_object.h"

struct zvDebugLines {
  float normalLength, normalColor[4];
  float tangentLength, tangentColor[4];
  float binormalLength, binormalColor[4];
  float flatColor[4];
};
extern zvDebugLines zvDebugLine;

void zvSetDebugNormalLength(float length);
void zvSetDebugTangentLength(float length);
void zvSetDebugBinormalLength(float length);
void zvSetDebugNormalColor(float r, float g, float b, float a);
void zvSetDebugTangentColor(float r, float g, float b, float a);
void zvSetDebugBinormalColor(float r, float g, float b, float a);
void zvSetDebugFlatColor(float r, float g, float b, float a);
void zvSetDebugColor4f(float r, float g, float b, float a);

void zvSetDebugColorByIndex(int32_t i);
void zvSetDebugColorByMaterialIndex(int32_t i);
void zvSetDebugColorByMesh(int32_t a, int32_t b);
void zvSetDebugColorByIndex3(int32_t a, int32_t b, int32_t c);
// Black, blue, green, cyan, red, magenta, yellow, white by min(i, 7).
void zvSetDebugColorFromTable(int32_t i);
// Blue, green, yellow, magenta, red by the bones per vertex (0 to 4).
void zvSetDebugColorBySkinKind(const zvVertexListEntry* entry);
void zvApplyDebugFlatColor();
// The next three rand() values as a colour (the strip colours).
void zvRandomDebugColor(float out[3]);

// Unlit, unfogged, alpha-blended, depth-tested state of the debug drawing.
void zvSetDebugDrawState();
