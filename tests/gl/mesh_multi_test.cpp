// Multi-index lists: each vertex sends its arrays from the last to the
// first, bone kinds blend through the palette, and the clockwise strips
// restore the front face.
#include <GL/gl.h>

#include <cstdint>
#include <vector>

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
  zvMultiIndexArray arrays[2] = {{0x401, {0, 0}, positions}, {2, {0, 0}, normals}};
  const uint16_t records[6] = {0, 1, 1, 0, 0, 0};  // (position, normal) per vertex
  zvMultiIndexPrims prims = {0, 2, 1, nullptr, records, 0, nullptr};
  zvVertexListEntry entry = {0x10000, reinterpret_cast<zvVertexList*>(arrays)};
  zvPrimListEntry primEntry = {kZvMultiTriangles, reinterpret_cast<zvPrimList*>(&prims)};
  zvMatrix palette[2] = {{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
                         {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1}}};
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
  const uint16_t lengths[1] = {3};
  zvMultiIndexPrims strips = {0, 2, 1, lengths, records, 0, nullptr};
  zvPrimListEntry stripEntry = {kZvMultiStripsCw, reinterpret_cast<zvPrimList*>(&strips)};
  GlCounts().Clear();
  zvDrawMultiIndexList(&entry, &stripEntry, palette, 0, 0);
  EXPECT_EQ(GlCounts()["frontFace"], 2);
  zvGLUseDefaults();
  GLint front = 0;
  glGetIntegerv(GL_FRONT_FACE, &front);
  EXPECT_EQ(front, GL_CCW);
  EXPECT_EQ(TakeGlError(), static_cast<GLenum>(GL_NO_ERROR));
}
