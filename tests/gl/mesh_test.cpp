// Mesh routines: component decoding of the CPU paths, the normal matrix,
// the flat list's constant frame, the CPU blending of a skinned list, and
// the debug colours.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "renderlib/gl/zv_debug_color.h"
#include "renderlib/gl/zv_mesh.h"
#include "renderlib/scene/zv_cull.h"
#include "renderlib/scene/zv_math.h"
#include "tests/gl/draw_fixture.h"

// Checks the mesh code that runs on the CPU, and the GL state it leaves behind. The decode tests
// call the component, weight and normal-matrix helpers directly. The fixture tests build small
// vertex and primitive lists by hand, then read back GL's current attributes, or swap entries of
// the zvGL function table to record what a blended draw sends. Swapped entries stay in force until
// zvGLUseDefaults, so they must be put back.
TEST(MeshDecode, StoredComponentsDecodeAsTheCpuPathsRead) {
  const float def[3] = {9, 9, 9};
  struct Case {
    const char* name;
    uint32_t type;
    int32_t components;
    const void* data;
    float want[3];
  };
  // Signed integers map to (2c + 1) / (2^bits - 1), so both ends land exactly on 1 and -1 but zero
  // does not land on zero: byte 0 gives 1 / 255 = 0.0039216 and short 0 gives 1 / 65535.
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
    // The tolerance has to stay below 1.5e-5, or a short 0 decoded as plain 0 would pass.
    for (int i = 0; i < 3; i++) EXPECT_NEAR(out[i], c.want[i], 1e-5f);
  }
  // Positions are not normalised like normals. A fourth component divides the others: (4, -6, 10)
  // over 2 gives (2, -3, 5).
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
  // With m influences only the first m - 1 bytes are read, each over 255, and the last weight is 1
  // minus their sum. Nothing is clamped: two bytes of 128 add up to 1.00392, leaving -0.00392.
  // With one influence the weight is 1, whatever the byte holds.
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
  // The normal matrix is the inverse transpose of the upper 3x3, so a scale of 2 turns into 0.5
  // and the translation (5, 6, 7) plays no part.
  zvMatrix m = {{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 5, 6, 7, 1}};
  float n[16];
  for (float& v : n) v = 42.0f;
  zvCalcNormalMatrix(n, &m);
  for (int c = 0; c < 3; c++)
    for (int r = 0; r < 3; r++) EXPECT_FLOAT_EQ(n[c * 4 + r], r == c ? 0.5f : 0.0f);
  EXPECT_FLOAT_EQ(n[3], 42.0f);  // outside the 3x3 part nothing is written
  EXPECT_FLOAT_EQ(n[15], 42.0f);
  // The second column is twice the first, so there is no inverse. The array still holds 0.5 on its
  // diagonal from the call above, which means the zeros must really be written.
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
  // Only positions are supplied, so normal, tangent and binormal must come from GL's current
  // values: z, x and y. The flip flag negates the tangent alone. Running the plain case first
  // shows that the flipped one replaces the value left behind.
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
    // Keeps an enabled client array from outliving the local positions it would point at.
    glDisableClientState(GL_VERTEX_ARRAY);
  }
  EXPECT_EQ(TakeGlError(), static_cast<GLenum>(GL_NO_ERROR));
}

// What the CPU blending sends, vertex by vertex.
struct Sent {
  std::vector<std::array<float, 3>> normals, positions;
};
// The zvGL entries are plain function pointers, so the recording lambdas can't capture anything.
// They reach their store through this function's static instead.
Sent& SentByBlend() {
  static Sent sent;
  return sent;
}

// Two bones, two weights, worked by hand. Slot 0 is palette matrix 2, a
// move by (1, 2, 3); slot 1 is palette matrix 0, a turn of 90 degrees about
// z, scaled by 2 and moved by (10, 0, 0), whose normal matrix is the turn
// over 2. Vertex p = (1, 0, 0), n = (0, 1, 0): slot 0 takes them to
// (2, 2, 3) and (0, 1, 0), slot 1 to (10, 2, 0) and (-0.5, 0, 0).
TEST_F(MeshGl, CpuBlendingWeighsEachInfluenceByItsOwnMatrix) {
  struct Case {
    const char* name;
    uint8_t slot[2];
    uint8_t first_weight;  // of 255; the second is the rest
    float position[3], normal[3];
  };
  // Byte 51 is 51 / 255 = 0.2, so the first case gives 0.2 * (2, 2, 3) + 0.8 * (10, 2, 0) = (8.4,
  // 2, 0.6). Its normal, (-0.4, 0.2, 0), is shorter than 1: blended normals go out without being
  // renormalised.
  const Case cases[] = {
      {"a fifth on slot 0", {0, 1}, 51, {8.4f, 2.0f, 0.6f}, {-0.4f, 0.2f, 0.0f}},
      {"a fifth on slot 1", {1, 0}, 51, {3.6f, 2.0f, 2.4f}, {-0.1f, 0.8f, 0.0f}},
      {"all on slot 1", {0, 1}, 0, {10.0f, 2.0f, 0.0f}, {-0.5f, 0.0f, 0.0f}},
  };
  constexpr int kVertices = sizeof cases / sizeof cases[0];
  float positions[kVertices][3], normals[kVertices][3];
  uint8_t slots[kVertices][2], weights[kVertices][2];
  for (int v = 0; v < kVertices; ++v) {
    const float p[3] = {1, 0, 0}, n[3] = {0, 1, 0};
    memcpy(positions[v], p, sizeof p);
    memcpy(normals[v], n, sizeof n);
    memcpy(slots[v], cases[v].slot, 2);
    weights[v][0] = cases[v].first_weight;
    // The second weight is deliberately stored as 0. A path that read it, instead of taking 1
    // minus the first, would lose most of the position in the first two cases.
    weights[v][1] = 0;
  }
  zvVertexAttrib attribs[] = {
      {kZvAttrPosition, 3, GL_FLOAT, 12, positions},
      {kZvAttrNormal, 3, GL_FLOAT, 12, normals},
      {kZvAttrMatrixIndices, 2, GL_UNSIGNED_BYTE, 2, slots},
      {kZvAttrWeights, 2, GL_UNSIGNED_BYTE, 2, weights},
  };
  uint16_t palette_of_slot[2] = {2, 0};
  zvVertexList list = {};
  list.flags = kZvAttrPosition | kZvAttrNormal | kZvAttrMatrixIndices | kZvAttrWeights;
  list.vertexCount = kVertices;
  list.attribCount = 4;
  list.attribs = attribs;
  list.paletteCount = 2;
  list.palette = palette_of_slot;
  zvVertexListEntry entry = {kZvListPresent, &list};
  // The strip names each case's vertex once. A new case needs its index added here, since an entry
  // left out would be 0 and send vertex 0 again.
  uint16_t strip[kVertices] = {0, 1, 2};
  int32_t counts[1] = {kVertices};
  const void* starts[1] = {strip};
  zvPrimList prims = {};
  prims.mode = GL_TRIANGLE_STRIP;
  prims.counts = counts;
  prims.indexType = GL_UNSIGNED_SHORT;
  prims.starts = starts;
  prims.stripCount = 1;
  zvPrimListEntry prim_entry = {};
  prim_entry.flags = kZvListPresent;
  prim_entry.list = &prims;

  zvMatrix palette[3];
  zvMatIdentity(&palette[0]);
  // Matrices are column-major: m[0..2] is where x goes, m[4..6] where y goes, and m[12..14] the
  // move. So (1, 0, 0) becomes (0, 2, 0) and then (10, 2, 0).
  palette[0].m[0] = 0, palette[0].m[1] = 2;  // x -> 2y
  palette[0].m[4] = -2, palette[0].m[5] = 0;  // y -> -2x
  palette[0].m[10] = 2;
  palette[0].m[12] = 10;
  // The large values make any use of this matrix show, for instance if a slot number were taken as
  // a palette index without going through palette_of_slot.
  for (float& f : palette[1].m) f = 1000.0f;  // no slot names it
  zvMatIdentity(&palette[2]);
  palette[2].m[12] = 1, palette[2].m[13] = 2, palette[2].m[14] = 3;

  SentByBlend() = Sent{};
  zvGL.normal3fv = [](const GLfloat* n) { SentByBlend().normals.push_back({n[0], n[1], n[2]}); };
  zvGL.vertex3fv = [](const GLfloat* p) { SentByBlend().positions.push_back({p[0], p[1], p[2]}); };
  zvDrawMeshImmediate(&entry, &prim_entry, palette, 0, 0);
  // Restored before the assertions, because a failing ASSERT leaves the test at once and would
  // keep the recorders in place for later tests.
  zvGLUseDefaults();
  const Sent& sent = SentByBlend();
  ASSERT_EQ(sent.positions.size(), static_cast<size_t>(kVertices));
  ASSERT_EQ(sent.normals.size(), static_cast<size_t>(kVertices));
  for (int v = 0; v < kVertices; ++v) {
    SCOPED_TRACE(cases[v].name);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(sent.positions[v][i], cases[v].position[i], 1e-5f) << "position " << i;
      EXPECT_NEAR(sent.normals[v][i], cases[v].normal[i], 1e-5f) << "normal " << i;
    }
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
  // Reseeding rand and setting another key in between shows that neither the C generator's state
  // nor the previous colour feeds into the result.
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
  // The kind is taken from the attribute's component count, here 2; the list has no vertices at
  // all.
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
