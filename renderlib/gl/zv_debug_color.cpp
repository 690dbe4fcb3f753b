/*
 * Chooses the current GL colour for debug drawing and sets the fixed GL state it is drawn in.
 * Colours by index hash their key into a seed, reseed rand() and take the next three values, so an
 * index keeps its colour from frame to frame. That generator is shared with the whole program, and
 * zvRandomDebugColor carries on from whatever seed was set last. The length and line colour
 * setters just store into zvDebugLine, and of its colours the flat one is sent to GL here, by
 * zvApplyDebugFlatColor.
 */
#include "renderlib/gl/zv_debug_color.h"

#include <cstdlib>

#include "renderlib/gl/zv_draw_waiting.h"
#include "renderlib/gl/zv_fog.h"
#include "renderlib/gl/zv_view.h"
#include "renderlib/gl/zv_mesh.h"
#include "renderlib/scene/zv_gl.h"

zvDebugLines zvDebugLine = {1.0f, {1, 1, 1, 1}, 1.0f, {1, 0, 0, 1}, 1.0f, {0, 1, 0, 1}, {1, 1, 1, 1}};

namespace {

// Odd, so multiplying modulo 2^32 keeps different keys on different seeds.
constexpr uint32_t kSeedScale = 986956175u;
// About 1 / 2^31, which maps rand() onto 0 to 1 when RAND_MAX is 2^31 - 1.
constexpr float kRandScale = 4.656613e-10f;

// The index bits are red 4, green 2 and blue 1: 5 gives red plus blue, magenta.
const float kTable[8][3] = {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 1, 1}, {1, 0, 0}, {1, 0, 1}, {1, 1, 0}, {1, 1, 1}};
// Bones per vertex 0 to 4.
const float kSkinColors[5][3] = {{0, 0, 1}, {0, 1, 0}, {1, 1, 0}, {1, 0, 1}, {1, 0, 0}};

float RandomComponent() { return static_cast<float>(rand()) * kRandScale; }

void RandomColorFromSeed(uint32_t seed) {
  srand(seed);
  float c[3];
  zvRandomDebugColor(c);
  zvGL.color3fv(c);
}

void Set4(float* d, float r, float g, float b, float a) {
  d[0] = r, d[1] = g, d[2] = b, d[3] = a;
}

}  // namespace

void zvSetDebugNormalLength(float length) { zvDebugLine.normalLength = length; }
void zvSetDebugTangentLength(float length) { zvDebugLine.tangentLength = length; }
void zvSetDebugBinormalLength(float length) { zvDebugLine.binormalLength = length; }
void zvSetDebugNormalColor(float r, float g, float b, float a) { Set4(zvDebugLine.normalColor, r, g, b, a); }
void zvSetDebugTangentColor(float r, float g, float b, float a) { Set4(zvDebugLine.tangentColor, r, g, b, a); }
void zvSetDebugBinormalColor(float r, float g, float b, float a) { Set4(zvDebugLine.binormalColor, r, g, b, a); }
void zvSetDebugFlatColor(float r, float g, float b, float a) { Set4(zvDebugLine.flatColor, r, g, b, a); }
void zvSetDebugColor4f(float r, float g, float b, float a) { zvGL.color4f(r, g, b, a); }

void zvRandomDebugColor(float out[3]) {
  for (int i = 0; i < 3; i++) out[i] = RandomComponent();
}

// The multiplication is done unsigned so that it wraps; negative indices work too.
void zvSetDebugColorByIndex(int32_t i) { RandomColorFromSeed(static_cast<uint32_t>(i) * kSeedScale); }
void zvSetDebugColorByMaterialIndex(int32_t i) { zvSetDebugColorByIndex(i); }

void zvSetDebugColorByMesh(int32_t a, int32_t b) {
  // Pairs stay distinct while b is 0 to 6; (0, 7) and (1, 0) share key 7 and so a colour.
  RandomColorFromSeed((static_cast<uint32_t>(a) * 7u + static_cast<uint32_t>(b)) * kSeedScale);
}

void zvSetDebugColorByIndex3(int32_t a, int32_t b, int32_t c) {
  uint32_t key = static_cast<uint32_t>(a) * 10007u + static_cast<uint32_t>(b) * 7u + static_cast<uint32_t>(c);
  RandomColorFromSeed(key * kSeedScale);
}

void zvSetDebugColorByIndexList(const uint32_t* words, int32_t count) {
  uint32_t h = 0, r = 0, g = 0, b = 0;
  for (int32_t i = 0; i < count; i++) {
    // Mixing in h from the previous word makes the colour depend on the order of the words as well
    // as their values. With a count of 0 the loop is skipped and the colour is black.
    uint32_t seed = (words[i] * kSeedScale) ^ h;
    srand(seed);
    uint32_t r0 = static_cast<uint32_t>(rand());
    uint32_t r1 = static_cast<uint32_t>(rand());
    uint32_t r2 = static_cast<uint32_t>(rand());
    h = r0 ^ seed ^ (r1 << 10) ^ (r2 << 20);
    r ^= static_cast<uint32_t>(rand());
    g ^= static_cast<uint32_t>(rand());
    b ^= static_cast<uint32_t>(rand());
  }
  zvGL.color3f(r * kRandScale, g * kRandScale, b * kRandScale);
}

void zvSetDebugColorFromTable(int32_t i) { zvGL.color3fv(kTable[i < 0 ? 0 : i > 7 ? 7 : i]); }

void zvSetDebugColorBySkinKind(const zvVertexListEntry* entry) {
  // The flag tells which type the list pointer really has. Without a matrix index attribute the
  // count stays 0 (blue); a count above 4 leaves the current colour alone.
  if (entry->flags & kZvListPresent) {
    const zvVertexList* list = entry->list;
    int32_t bones = 0;
    for (int32_t i = 0; i < list->attribCount; i++)
      if (list->attribs[i].kind == kZvAttrMatrixIndices) bones = list->attribs[i].components;
    if (bones >= 0 && bones <= 4) zvGL.color3fv(kSkinColors[bones]);
    return;
  }
  const zvMultiIndexArray* arrays = reinterpret_cast<const zvMultiIndexArray*>(entry->list);
  // One bit stands for each bone count from 1 to 4, read from the first array. Any other
  // combination leaves the current colour unchanged.
  switch (arrays[0].kind & 0x3e00) {
    case 0: zvGL.color3fv(kSkinColors[0]); break;
    case 0x200: zvGL.color3fv(kSkinColors[1]); break;
    case 0x400: zvGL.color3fv(kSkinColors[2]); break;
    case 0x800: zvGL.color3fv(kSkinColors[3]); break;
    case 0x1000: zvGL.color3fv(kSkinColors[4]); break;
    default: break;
  }
}

void zvApplyDebugFlatColor() { zvGL.color4fv(zvDebugLine.flatColor); }

void zvSetDebugDrawState() {
  zvGL.disable(GL_CULL_FACE);
  zvGL.lightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0);
  zvGL.disable(GL_VERTEX_PROGRAM_TWO_SIDE);
  zvGL.disable(GL_LIGHTING);
  zvApplyFog(0);
  // Depth is written although blending is on, so translucent debug shapes can hide what is drawn
  // behind them later. The previous state is not saved; later drawing must set its own.
  zvGL.depthMask(GL_TRUE);
  zvGL.colorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  zvGL.disable(GL_COLOR_MATERIAL);
  zvGL.enable(GL_BLEND);
  zvGL.blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  zvGL.blendEquation(GL_FUNC_ADD);
  zvGL.disable(GL_COLOR_LOGIC_OP);
  zvGL.disable(GL_ALPHA_TEST);
  zvGL.enable(GL_DEPTH_TEST);
  zvGL.depthFunc(GL_LEQUAL);
  zvSelectDefaultShader();
  const GLfloat white[4] = {1, 1, 1, 1};
  zvGL.materialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
}
