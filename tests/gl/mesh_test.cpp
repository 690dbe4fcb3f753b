// Mesh routines: component decoding of the CPU paths, the normal matrix,
// the flat list's constant frame, and the debug colours.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "renderlib/gl/zv_debug_color.h"
#include "renderlib/gl/zv_mesh.h"
#include "renderlib/scene/zv_cull.h"
#include "tests/gl/draw_fixture.h"

TEST(MeshDecode, StoredComponentsDecodeAsTheCpuPathsRead) {
  const float def[3] = {9, 9, 9};
  struct Case {
    const char* name;
    uint32_t type;
    int32_t components;
    const void* data;
    float want[3];
  };
  const int8_t bytes[3] = {127, -128, 0};
  const int16_t shorts[3] = {32767, -32768, 0};
  const float floats[3] = {0.25f, -2.0f, 7.0f};
  const int8_t two[2] = {127, 127};
  const Case cases[] = {
      {"byte normal", GL_BYTE, 3, bytes, {1.0f, -1.0f, 0.0039216f}},
      {"short normal", GL_SHORT, 3, shorts, {1.0f, -1.0f, 1.5259e-05f}},
      {"float normal", GL_FLOAT, 3, floats, {0.25f, -2.0f, 7.0f}},
      {"two components keep the default", GL_BYTE, 2, two, {1.0f, 1.0f, 9.0f}},
      {"unknown type keeps the default", GL_UNSIGNED_INT, 3, floats, {9, 9, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    float out[3];
    zvDecodeVector(c.type, c.components, c.data, def, out);
    for (int i = 0; i < 3; i++) EXPECT_NEAR(out[i], c.want[i], 1e-5f);
  }
  const int16_t pos[4] = {4, -6, 10, 2};
  float p[3];
  zvDecodePosition(GL_SHORT, 4, pos, p);
  EXPECT_FLOAT_EQ(p[0], 2.0f);
  EXPECT_FLOAT_EQ(p[1], -3.0f);
  EXPECT_FLOAT_EQ(p[2], 5.0f);
}

TEST(MeshDecode, WeightsFromBytesWithTheLastAsTheRest) {
  struct Case {
    const char* name;
    uint8_t bytes[3];
    int32_t m;
    float want[4];
  };
  const Case cases[] = {
      {"all on the first", {255, 0}, 3, {1.0f, 0.0f, 0.0f}},
      {"over 255 goes negative", {128, 128}, 3, {0.50196f, 0.50196f, -0.00392f}},
      {"one influence", {0}, 1, {1.0f}},
      {"two, none on the first", {0}, 2, {0.0f, 1.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    float w[4];
    zvDecodeWeights(c.bytes, c.m, w);
    for (int i = 0; i < c.m; i++) EXPECT_NEAR(w[i], c.want[i], 1e-5f);
  }
}

TEST(MeshDecode, NormalMatrixOfScaleAndOfASingularMatrix) {
  zvMatrix m = {{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 5, 6, 7, 1}};
  float n[16];
  for (float& v : n) v = 42.0f;
  zvCalcNormalMatrix(n, &m);
  for (int c = 0; c < 3; c++)
    for (int r = 0; r < 3; r++) EXPECT_FLOAT_EQ(n[c * 4 + r], r == c ? 0.5f : 0.0f);
  EXPECT_FLOAT_EQ(n[3], 42.0f);  // outside the 3x3 part nothing is written
  EXPECT_FLOAT_EQ(n[15], 42.0f);
  zvMatrix singular = {{1, 2, 3, 0, 2, 4, 6, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  zvCalcNormalMatrix(n, &singular);
  for (int c = 0; c < 3; c++)
    for (int r = 0; r < 3; r++) EXPECT_EQ(n[c * 4 + r], 0.0f);
}

class MeshGl : public DrawGlTest {
 protected:
  static void Current(GLenum what, float out[4]) { glGetFloatv(what, out); }
};

TEST_F(MeshGl, FlatListGetsTheConstantFrame) {
  float positions[9] = {};
  zvVertexAttrib attr = {kZvAttrPosition, 3, GL_FLOAT, 12, positions};
  for (bool flip : {false, true}) {
    SCOPED_TRACE(flip ? "flipped tangent" : "plain");
    zvVertexList list = {};
    list.flags = kZvAttrPosition | kZvListConstFrame | (flip ? static_cast<uint32_t>(kZvListFlipTangent) : 0u);
    list.vertexCount = 3;
    list.attribCount = 1;
    list.attribs = &attr;
    zvVertexListEntry entry = {kZvListPresent, &list};
    zvSetVertexArrays(&entry, 0, 0);
    float n[4], t[4], b[4];
    Current(GL_CURRENT_NORMAL, n);
    glGetVertexAttribfv(kZvAttribTangent, GL_CURRENT_VERTEX_ATTRIB, t);
    glGetVertexAttribfv(kZvAttribBinormal, GL_CURRENT_VERTEX_ATTRIB, b);
    EXPECT_FLOAT_EQ(n[2], 1.0f);
    EXPECT_FLOAT_EQ(t[0], flip ? -1.0f : 1.0f);
    EXPECT_FLOAT_EQ(b[1], 1.0f);
    glDisableClientState(GL_VERTEX_ARRAY);
  }
  EXPECT_EQ(TakeGlError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(MeshGl, DebugColours) {
  float c[4];
  struct Case {
    const char* name;
    int32_t index;
    float want[3];
  };
  const Case table[] = {{"black", 0, {0, 0, 0}}, {"blue", 1, {0, 0, 1}}, {"yellow", 6, {1, 1, 0}},
                        {"past the end is white", 9, {1, 1, 1}}};
  for (const Case& t : table) {
    SCOPED_TRACE(t.name);
    zvSetDebugColorFromTable(t.index);
    Current(GL_CURRENT_COLOR, c);
    for (int i = 0; i < 3; i++) EXPECT_FLOAT_EQ(c[i], t.want[i]);
  }
  // The random colours follow their keys only: the same strip, mesh and set
  // give the same colour on every frame.
  zvSetDebugColorByIndex3(3, 1, 2);
  float first[4];
  Current(GL_CURRENT_COLOR, first);
  srand(12345);
  zvSetDebugColorByIndex3(0, 0, 0);
  zvSetDebugColorByIndex3(3, 1, 2);
  Current(GL_CURRENT_COLOR, c);
  for (int i = 0; i < 3; i++) EXPECT_EQ(c[i], first[i]);
  const uint32_t words[4] = {1, 2, 3, 4};
  zvSetDebugColorByIndexList(words, 4);
  Current(GL_CURRENT_COLOR, first);
  zvSetDebugColorByIndexList(words, 4);
  Current(GL_CURRENT_COLOR, c);
  for (int i = 0; i < 3; i++) EXPECT_EQ(c[i], first[i]);
  // Bones per vertex pick the skin-kind colour.
  uint8_t data[8] = {};
  zvVertexAttrib idx = {kZvAttrMatrixIndices, 2, GL_UNSIGNED_BYTE, 2, data};
  zvVertexList list = {};
  list.attribCount = 1;
  list.attribs = &idx;
  zvVertexListEntry entry = {kZvListPresent, &list};
  zvSetDebugColorBySkinKind(&entry);
  Current(GL_CURRENT_COLOR, c);
  EXPECT_FLOAT_EQ(c[0], 1.0f);  // two bones: yellow
  EXPECT_FLOAT_EQ(c[1], 1.0f);
  EXPECT_FLOAT_EQ(c[2], 0.0f);
  EXPECT_EQ(TakeGlError(), static_cast<GLenum>(GL_NO_ERROR));
}
