// Under the X display: the demo models set up with the real GL, and the
// buffer contents read back equal the file's data.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/freeglut.h>
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "render/chunk_file.h"
#include "renderlib/scene/zv_gl.h"
#include "renderlib/scene/zv_setup.h"
#include "tools/lib/demo_models.h"
#include "tools/lib/object_writer.h"

namespace {

// Model files, two read from the demo folder and one built in memory, are each turned into a
// source object and then set up into a second block of exactly the calculated size. Each test then
// reads the GL buffers named by the set-up lists and compares them with the source bytes. All
// tests share one hidden-state window, made once for the suite, because GL calls need its context;
// without a display they are skipped. A set-up object is released while that context still exists,
// and then both blocks are freed.
std::vector<uint8_t> ReadDemoFile(const char* rel) {
  std::string path = std::string(DINO_DEMO_ROOT) + rel;
  std::vector<uint8_t> bytes;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return bytes;
  uint8_t buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
  fclose(f);
  return bytes;
}

// Leaves the buffer bound to the target, which a later query on the same target can rely on. The
// size must not exceed the buffer's own, or GL raises an error and the bytes stay zero.
std::vector<uint8_t> BufferBytes(GLenum target, GLuint name, size_t size) {
  std::vector<uint8_t> out(size);
  glBindBuffer(target, name);
  glGetBufferSubData(target, 0, static_cast<GLsizeiptr>(size), out.data());
  return out;
}

class ObjectBuffers : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Checked before glutInit, which ends the whole process when it cannot open a display;
    // returning here leaves window at 0, so the tests skip instead.
    if (!getenv("DISPLAY")) return;
    int argc = 1;
    char name[] = "object_buffers_test";
    char* argv[] = {name, nullptr};
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(64, 64);
    window = glutCreateWindow("object buffers");
    // Comes after the window is created, since that is what makes a GL context current.
    zvGLUseDefaults();
  }
  static void TearDownTestSuite() {
    if (window) glutDestroyWindow(window);
    window = 0;
  }
  void SetUp() override {
    if (!window) GTEST_SKIP() << "no X display";
  }
  zvObject* Load(const std::vector<uint8_t>& file, const char* name) {
    zvObject* obj = nullptr;
    // A failed expectation does not stop the test here, so callers assert that the result is not
    // null before using it. They also free it.
    EXPECT_EQ(LocateObjectChunks(&obj, nullptr, file.data(), file.size(), name), 0);
    return obj;
  }
  static int window;
};
int ObjectBuffers::window = 0;

TEST_F(ObjectBuffers, DemoBoxBuffersHoldTheFileData) {
  std::vector<uint8_t> file = ReadDemoFile(kDemoBoxModelPath);
  ASSERT_FALSE(file.empty()) << "demo box missing";
  zvObject* src = Load(file, kDemoBoxModelPath);
  ASSERT_NE(src, nullptr);
  uint32_t n = zvCalcObjectSetUpSize(src, 1);
  zvObject* dst = static_cast<zvObject*>(malloc(n));
  // The set-up must report the same size as the calculation that sized the block; a larger one
  // would mean writing past its end.
  ASSERT_EQ(zvSetUpObject(dst, src, 1), n);
  const zvVertexList* sv = src->vertexLists[0].list;
  const zvVertexList* v = dst->vertexLists[0].list;
  ASSERT_NE(v->buffer, 0u);
  std::vector<uint8_t> vb = BufferBytes(GL_ARRAY_BUFFER, v->buffer, sv->dataSize);
  EXPECT_EQ(memcmp(vb.data(), sv->data, sv->dataSize), 0);
  const zvPrimList* sp = src->primLists[0].list;
  const zvPrimList* p = dst->primLists[0].list;
  std::vector<uint8_t> ib = BufferBytes(GL_ELEMENT_ARRAY_BUFFER, p->buffer, sp->indexSize);
  EXPECT_EQ(memcmp(ib.data(), sp->indices, sp->indexSize), 0);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  // The names are copied out first, so the checks after the release do not depend on what it
  // leaves in the lists.
  GLuint names[2] = {v->buffer, p->buffer};
  zvReleaseObject(dst);
  EXPECT_FALSE(glIsBuffer(names[0]));
  EXPECT_FALSE(glIsBuffer(names[1]));
  free(dst);
  free(src);
}

TEST_F(ObjectBuffers, SkinnedChainKeepsItsVerticesAndUploadsItsIndices) {
  std::vector<uint8_t> file = ReadDemoFile(kDemoChainModelPath);
  ASSERT_FALSE(file.empty()) << "demo chain missing";
  zvObject* src = Load(file, kDemoChainModelPath);
  ASSERT_NE(src, nullptr);
  uint32_t n = zvCalcObjectSetUpSize(src, 1);
  zvObject* dst = static_cast<zvObject*>(malloc(n));
  ASSERT_EQ(zvSetUpObject(dst, src, 1), n);
  // Buffer name 0 means no GL buffer: the skinned vertices are not uploaded, while the indices
  // below are.
  EXPECT_EQ(dst->vertexLists[0].list->buffer, 0u);
  const zvPrimList* sp = src->primLists[0].list;
  const zvPrimList* p = dst->primLists[0].list;
  std::vector<uint8_t> ib = BufferBytes(GL_ELEMENT_ARRAY_BUFFER, p->buffer, sp->indexSize);
  EXPECT_EQ(memcmp(ib.data(), sp->indices, sp->indexSize), 0);
  zvReleaseObject(dst);
  free(dst);
  free(src);
}

TEST_F(ObjectBuffers, SeparateArraysReadBackAtTheirOffsets) {
  // A rigid list in separate arrays whose second array starts off a 4-byte
  // boundary in the file.
  ObjectDesc o = DemoBoxObject();
  o.flags = 0x40;
  VertexListDesc v;
  v.flags = kZvAttrPosition | kZvAttrColor;
  v.vertexCount = 24;
  std::vector<uint8_t> pos, col;
  for (int i = 0; i < 24; i++) {
    // Values differ from vertex to vertex, so shifted data shows: vertex 5 has position (5, -5,
    // 15) and colour (5, 10, 250, 7).
    const int16_t p[3] = {int16_t(i), int16_t(-i), int16_t(3 * i)};
    const uint8_t c[4] = {uint8_t(i), uint8_t(2 * i), uint8_t(255 - i), 7};
    AppendBytes(pos, p, 3);
    AppendBytes(col, c, 4);
  }
  pos.resize(pos.size() + 2);  // 146 bytes: the colours start at 146
  v.data = pos;
  v.data.insert(v.data.end(), col.begin(), col.end());
  v.attribs = {{kZvAttrPosition, 3, 0x1402, 6, 0}, {kZvAttrColor, 4, 0x1401, 4, 146}};
  o.vertexLists = {v};
  std::vector<uint8_t> file = ModelFileBytes(o);
  zvObject* src = Load(file, "separate.bin");
  ASSERT_NE(src, nullptr);
  uint32_t n = zvCalcObjectSetUpSize(src, 1);
  zvObject* dst = static_cast<zvObject*>(malloc(n));
  ASSERT_EQ(zvSetUpObject(dst, src, 1), n);
  const zvVertexList* d = dst->vertexLists[0].list;
  uintptr_t colAt = reinterpret_cast<uintptr_t>(d->attribs[1].data);
  // In the set-up list this is an offset into the buffer. The positions take 24 * 6 = 144 bytes,
  // already a multiple of 4, so the file's two padding bytes are gone.
  EXPECT_EQ(colAt, 144u);
  std::vector<uint8_t> b = BufferBytes(GL_ARRAY_BUFFER, d->buffer, colAt + col.size());
  EXPECT_EQ(memcmp(b.data(), pos.data(), 144), 0);
  EXPECT_EQ(memcmp(b.data() + colAt, col.data(), col.size()), 0);
  GLint size = 0;
  // Queries the buffer BufferBytes left bound. The expected size is 144 + 24 * 4 = 240 bytes, with
  // nothing after the colours.
  glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
  EXPECT_EQ(size, static_cast<GLint>(colAt + col.size()));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  zvReleaseObject(dst);
  free(dst);
  free(src);
}

}  // namespace
