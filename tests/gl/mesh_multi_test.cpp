// Multi-index lists: each vertex sends its arrays from the last to the
// first, bone kinds blend through the palette, and the clockwise strips
// restore the front face.
#include <GL/gl.h>

#include <cstdint>
#include <vector>

#include "renderlib/gl/zv_draw_context.h"
#include "renderlib/gl/zv_mesh.h"
#include "tests/gl/draw_fixture.h"
#include "tests/gl/gl_count.h"

namespace {

std::vector<std::vector<float>> g_sent;  // what reached glVertex3fv / glNormal3fv, in order
void CaptureVertex(const GLfloat* v) { g_sent.push_back({1, v[0], v[1], v[2]}); }
void CaptureNormal(const GLfloat* v) { g_sent.push_back({2, v[0], v[1], v[2]}); }

struct TwoBones {
  float p[3];
  uint32_t a, b;
  float w;
};

}  // namespace

class MeshMultiGl : public DrawGlTest {};

TEST_F(MeshMultiGl, VerticesSendLastArrayFirstAndBlendThroughThePalette) {
  const float normals[2][3] = {{0, 0, 1}, {0, 1, 0}};
  const TwoBones positions[2] = {{{1, 0, 0}, 0, 1, 0.25f}, {{0, 2, 0}, 1, 1, 1.0f}};
  // Slot sizes are a x b bytes, as the reader gives them.
  zvMultiArrayList arrays = {{{0x401, sizeof positions, 1, const_cast<TwoBones*>(positions)},
                              {2, sizeof normals, 1, const_cast<float(*)[3]>(normals)}}};
  uint16_t records[6] = {0, 1, 1, 0, 0, 0};  // (position, normal) per vertex
  zvMultiPrims prims = {0, 2, 1, records};     // 2 indices a vertex, 1 triangle
  zvVertexListEntry entry = {0x10000, {}};
  entry.multi = &arrays;
  zvPrimListEntry primEntry = {kZvMultiTriangles, {}};
  primEntry.prims = &prims;
  zvMatrix palette[2] = {{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
                         {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1}}};
  zvObject object = {};
  object.nodeCount = 2;  // the palette the bones index
  zvDrawCtx.object = &object;
  InstallCountingGl();
  zvGL.vertex3fv = CaptureVertex;
  zvGL.normal3fv = CaptureNormal;
  g_sent.clear();
  zvDrawMultiIndexList(&entry, &primEntry, palette, 0, 0);
  ASSERT_EQ(g_sent.size(), 6u);
  EXPECT_EQ(g_sent[0][0], 2);  // the normal array first
  EXPECT_FLOAT_EQ(g_sent[0][2], 1.0f);
  EXPECT_EQ(g_sent[1][0], 1);
  EXPECT_FLOAT_EQ(g_sent[1][1], 0.25f * 1 + 0.75f * 11);  // w (Ma p) + (1 - w)(Mb p)
  EXPECT_FLOAT_EQ(g_sent[3][1], 10.0f);  // vertex 1: weight 1 on bone 1, moved by 10
  EXPECT_EQ(GlCounts()["begin"], 1);
  EXPECT_EQ(GlCounts()["loadIdentity"], 1);  // blend kinds draw under an identity modelview
  // Without a palette the stored position goes out unchanged.
  g_sent.clear();
  zvDrawMultiIndexList(&entry, &primEntry, nullptr, 0, 0);
  EXPECT_FLOAT_EQ(g_sent[1][1], 1.0f);
  // Clockwise strips set and restore the front face.
  uint16_t lengths[1] = {3};
  zvMultiStrips strips = {0, 2, 1, lengths, records};
  zvPrimListEntry stripEntry = {kZvMultiStripsCW, {}};
  stripEntry.strips = &strips;
  GlCounts().Clear();
  zvDrawMultiIndexList(&entry, &stripEntry, palette, 0, 0);
  EXPECT_EQ(GlCounts()["frontFace"], 2);
  zvGLUseDefaults();
  GLint front = 0;
  glGetIntegerv(GL_FRONT_FACE, &front);
  EXPECT_EQ(front, GL_CCW);
  EXPECT_EQ(TakeGlError(), static_cast<GLenum>(GL_NO_ERROR));
  zvDrawCtx.object = nullptr;
}

// Indices and bones come from the file: one past its array reads zeros, one
// past the palette leaves its influence out, and neither reads past the data
// (ASan).
TEST_F(MeshMultiGl, IndicesAndBonesPastTheirDataReadNothingBeyondIt) {
  const float normals[1][3] = {{0, 0, 1}};
  const TwoBones positions[1] = {{{1, 0, 0}, 0, 7, 0.5f}};  // bone 7 is past a 2-node palette
  zvMultiArrayList arrays = {{{0x401, sizeof positions, 1, const_cast<TwoBones*>(positions)},
                              {2, sizeof normals, 1, const_cast<float(*)[3]>(normals)}}};
  uint16_t records[6] = {0, 0, 0, 9, 400, 0};  // normal 9 and position 400 do not exist
  zvMultiPrims prims = {0, 2, 1, records};
  zvVertexListEntry entry = {0x10000, {}};
  entry.multi = &arrays;
  zvPrimListEntry primEntry = {kZvMultiTriangles, {}};
  primEntry.prims = &prims;
  zvMatrix palette[2] = {{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
                         {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1}}};
  zvObject object = {};
  object.nodeCount = 2;
  zvDrawCtx.object = &object;
  InstallCountingGl();
  zvGL.vertex3fv = CaptureVertex;
  zvGL.normal3fv = CaptureNormal;
  g_sent.clear();
  zvDrawMultiIndexList(&entry, &primEntry, palette, 0, 0);
  ASSERT_EQ(g_sent.size(), 6u);
  EXPECT_FLOAT_EQ(g_sent[1][1], 0.5f);   // bone 0 at half weight; bone 7 left out
  EXPECT_FLOAT_EQ(g_sent[2][3], 0.0f);   // normal 9 reads as zeros
  EXPECT_FLOAT_EQ(g_sent[5][1], 0.0f);   // position 400 reads as zeros
  zvGLUseDefaults();
  zvDrawCtx.object = nullptr;
}
