// Object drawing of the demo models through the library: every pass word
// the game uses draws without a GL error and puts lit, textured pixels where
// the box is; the pass selection, the material change detection and the
// draw-state rules are checked on a counting GL table.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "render/chunk_file.h"
#include "renderlib/gl/zv_draw_object.h"
#include "renderlib/gl/zv_material.h"
#include "renderlib/gl/zv_shader_build.h"
#include "renderlib/gl/zv_texlist.h"
#include "renderlib/scene/zv_cull.h"
#include "renderlib/scene/zv_hierarchy.h"
#include "renderlib/scene/zv_math.h"
#include "renderlib/scene/zv_setup.h"
#include "renderlib/scene/zv_skin.h"
#include "tests/gl/draw_fixture.h"
#include "tests/gl/gl_count.h"
#include "tests/gl/shader_fixture.h"
#include "tools/lib/demo_models.h"

namespace {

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

std::string ReadDemoFileText(const char* rel) {
  std::vector<uint8_t> b = ReadDemoFile(rel);
  return std::string(b.begin(), b.end());
}

// A loaded, set-up demo model with its node and skin matrices.
struct Model {
  std::vector<uint8_t> file;
  zvObject* obj = nullptr;
  std::vector<zvMatrix> nodes, palette;
  zvSkinInstance* skin = nullptr;

  bool Load(const char* rel, const zvMatrix& view) {
    file = ReadDemoFile(rel);
    zvObject* src = nullptr;
    if (file.empty() || LocateObjectChunks(&src, nullptr, file.data(), file.size(), rel) != 0 || !src) return false;
    uint32_t n = zvCalcObjectSetUpSize(src, kZvSetUpClientSkinned);
    obj = static_cast<zvObject*>(aligned_alloc(8, (n + 7) & ~7u));
    bool made = zvSetUpObject(obj, src, kZvSetUpClientSkinned) == n;
    free(src);
    if (!made) return false;
    nodes.resize(obj->nodeCount);
    palette.resize(obj->paletteSize > 0 ? obj->paletteSize : 1);
    zvCalcNodeMatrices(nodes.data(), obj, &view);
    zvCalcSkinMatrices(palette.data(), obj, nodes.data(), nullptr);
    uint32_t s = zvCalcSkinInstanceSize(obj, 0);
    skin = static_cast<zvSkinInstance*>(aligned_alloc(8, (s + 7) & ~7u));
    if (zvSetUpSkinInstance(skin, obj, 0) != s) return false;
    // Skinned vertices in eye space: the palette is taken before the view.
    std::vector<zvMatrix> eye(palette.size());
    for (size_t i = 0; i < palette.size(); i++) zvMatMultiply(&eye[i], &view, &palette[i]);
    zvCalcBlendedVertices(skin, eye.data(), 0);
    return true;
  }
  ~Model() {
    if (obj) zvReleaseObject(obj);
    free(obj);
    free(skin);
  }
};

zvMatrix Translation(float x, float y, float z) {
  zvMatrix m;
  zvMatIdentity(&m);
  m.m[12] = x, m.m[13] = y, m.m[14] = z;
  return m;
}

class DrawObjectGl : public DrawGlTest {
 protected:
  void SetUp() override {
    DrawGlTest::SetUp();
    if (IsSkipped()) return;
    // A red and white checker on texture unit 0 through the box's list.
    uint8_t texels[8 * 8 * 4];
    for (int i = 0; i < 64; i++) {
      bool white = ((i % 8) / 2 + (i / 8) / 2) % 2;
      texels[4 * i] = 255;
      texels[4 * i + 1] = texels[4 * i + 2] = white ? 255 : 0;
      texels[4 * i + 3] = 255;
    }
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 8, 8, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    texList_.resize(zvEstimateTexListSize(1) / 8);
    zvInitTexList(&list_, 1, texList_.data());
    list_->entries[0].name = texture_;
    zvSetTexList(list_);

    glViewport(0, 0, 1280, 480);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-0.1 * 1280 / 480, 0.1 * 1280 / 480, -0.1, 0.1, 0.1, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const GLfloat dir[4] = {0.3f, 0.5f, 1.0f, 0.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, dir);
    glEnable(GL_LIGHT0);
    glClearColor(0, 0, 0.25f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Turned so that three faces show.
    zvMatrix view = Translation(-2.25f, 0, -3);
    zvMatMulRotY(&view, &view, 0x1800);
    zvMatMulRotX(&view, &view, 0x0C00);
    ASSERT_TRUE(box_.Load(kDemoBoxModelPath, view)) << "demo box";
    ASSERT_TRUE(chain_.Load(kDemoChainModelPath, Translation(2.5f, -0.2f, -4))) << "demo chain";
  }
  void TearDown() override {
    zvGLUseDefaults();
    zvSetTexList(nullptr);
    if (texture_) glDeleteTextures(1, &texture_);
    glDisable(GL_LIGHT0);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  }
  void DrawGamePasses(uint32_t mode) {
    const uint32_t rigid[3] = {257, 260, 258}, skinned[3] = {1, 4, 2};
    for (int p = 0; p < 3; p++) {
      zvDrawObject(box_.obj, box_.nodes.data(), nullptr, rigid[p], mode, 0);
      zvDrawSkinInstance(box_.skin, nullptr, nullptr, skinned[p], mode, 0);
      zvDrawObject(chain_.obj, chain_.nodes.data(), nullptr, rigid[p], mode, 0);
      zvDrawSkinInstance(chain_.skin, nullptr, nullptr, skinned[p], mode, 0);
    }
  }
  static void Pixel(int x, int y, uint8_t out[4]) { glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, out); }

  // The 64 x 64 pixels at (x, y) averaged over 4 x 4 blocks against a 16 x 16
  // reference picture (binary PPM): every block within 24 of the reference
  // per channel, but for a few on the edges. DINO_WRITE_REFERENCE=1 writes
  // the reference instead.
  static void ExpectLikeReference(const char* name, int x, int y) {
    std::vector<uint8_t> px(64 * 64 * 4), blocks(16 * 16 * 3);
    glReadPixels(x, y, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    for (int by = 0; by < 16; by++)
      for (int bx = 0; bx < 16; bx++)
        for (int ch = 0; ch < 3; ch++) {
          int sum = 0;
          for (int k = 0; k < 16; k++) sum += px[4 * ((by * 4 + k / 4) * 64 + bx * 4 + k % 4) + ch];
          blocks[3 * ((15 - by) * 16 + bx) + ch] = static_cast<uint8_t>(sum / 16);
        }
    std::string path = std::string(DINO_SOURCE_DIR) + "/tests/gl/reference/" + name;
    if (getenv("DINO_WRITE_REFERENCE")) {
      FILE* f = fopen(path.c_str(), "wb");
      ASSERT_NE(f, nullptr) << path;
      fprintf(f, "P6\n16 16\n255\n");
      fwrite(blocks.data(), 1, blocks.size(), f);
      fclose(f);
      return;
    }
    FILE* f = fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr) << path;
    int w = 0, h = 0, max = 0;
    ASSERT_EQ(fscanf(f, "P6 %d %d %d", &w, &h, &max), 3);
    fgetc(f);
    std::vector<uint8_t> ref(16 * 16 * 3);
    size_t got = fread(ref.data(), 1, ref.size(), f);
    fclose(f);
    ASSERT_EQ(got, ref.size());
    int off = 0;
    for (size_t i = 0; i < ref.size(); i += 3) {
      bool near = true;
      for (int ch = 0; ch < 3; ch++) near = near && abs(int(ref[i + ch]) - int(blocks[i + ch])) <= 24;
      off += !near;
    }
    EXPECT_LE(off, 8) << "blocks unlike " << path;
  }

  GLuint texture_ = 0;
  std::vector<uint64_t> texList_;
  zvTexList* list_ = nullptr;
  Model box_, chain_;
};

TEST_F(DrawObjectGl, GamePassesDrawLitTexturedPixelsWithoutGlErrors) {
  // No variant built, whatever table a render set-up before left: the
  // fixed-function path.
  ShaderTableHolder table;
  table.Init(16);
  TakeGlError();
  DrawGamePasses(0x20000);
  EXPECT_EQ(TakeGlError(), static_cast<GLenum>(GL_NO_ERROR));
  // The box sits left of the centre: in its window region there are lit
  // pixels of both checker colours (red, and white shaded by the light).
  int red = 0, light = 0, background = 0;
  std::vector<uint8_t> region(4 * 80 * 80);
  glReadPixels(640 - 180 - 15, 240 - 15, 30, 30, GL_RGBA, GL_UNSIGNED_BYTE, region.data());
  for (int i = 0; i < 30 * 30; i++) {
    const uint8_t* p = &region[4 * i];
    if (p[0] < 20 && p[1] < 20 && p[2] > 50 && p[2] < 80) background++;
    else if (p[0] > 60 && p[1] < p[0] / 3) red++;
    else if (p[0] > 60 && p[1] > p[0] / 2) light++;
  }
  EXPECT_EQ(background, 0);
  EXPECT_GT(red, 100);
  EXPECT_GT(light, 100);
  // The chain stands right of the centre; far corners stay clear.
  uint8_t c[4];
  Pixel(5, 5, c);
  EXPECT_LT(c[0], 10);
  EXPECT_EQ(c[2], 64);
  int chain = 0;
  glReadPixels(640 + 210, 0, 1, 480, GL_RGBA, GL_UNSIGNED_BYTE, region.data());
  for (int y = 0; y < 480; y++) chain += region[4 * y] > 20;
  EXPECT_GT(chain, 8);
  ExpectLikeReference("box_region.ppm", 640 - 180 - 32, 240 - 32);
}

// The same passes through the built shader variants of both models.
TEST_F(DrawObjectGl, GamePassesThroughShaderVariants) {
  ShaderTableHolder table;
  table.Init(256);
  for (const zvObject* o : {box_.obj, chain_.obj}) {
    for (uint32_t mode : {0x20000u, 0x80000880u, 0x40020000u}) ASSERT_GE(zvRegisterObjectShaders(o, mode, 0), 0);
  }
  std::string vert = ReadDemoFileText("zvstdshader/zvstdshader.vert"), frag = ReadDemoFileText("zvstdshader/zvstdshader.frag");
  std::vector<char> work(zvEstimateShaderBuildWorkSize(vert.size(), frag.size()));
  ASSERT_EQ(zvBuildShaderPrograms(work.data(), vert.data(), vert.size(), frag.data(), frag.size()), kZvBuildOk);
  zvShaderLights.parallelCount = 1;
  TakeGlError();
  DrawGamePasses(0x20000);
  EXPECT_EQ(TakeGlError(), static_cast<GLenum>(GL_NO_ERROR));
  int lit = 0;
  std::vector<uint8_t> region(4 * 30 * 30);
  glReadPixels(640 - 180 - 15, 240 - 15, 30, 30, GL_RGBA, GL_UNSIGNED_BYTE, region.data());
  for (int i = 0; i < 30 * 30; i++) lit += region[4 * i] > 60;
  EXPECT_GT(lit, 800);
  DrawGamePasses(0x80000880);
  EXPECT_EQ(TakeGlError(), static_cast<GLenum>(GL_NO_ERROR));
  zvShaderLights.parallelCount = 0;
  zvDeleteShaderPrograms();
  zvResetShaderVariants();
  glUseProgram(0);
}

TEST_F(DrawObjectGl, PassesPickSetsBySelector) {
  InstallCountingGl();
  // The chain's set is 0x201: skinned sets go through the skin instance.
  zvDrawObject(chain_.obj, chain_.nodes.data(), nullptr, 257, 0x20000, 0);
  EXPECT_EQ(GlCounts()["multiDrawElements"] + GlCounts()["begin"], 0);
  zvDrawSkinInstance(chain_.skin, nullptr, nullptr, 1, 0x20000, 0);
  EXPECT_GE(GlCounts()["multiDrawElements"], 1);
  GlCounts().Clear();
  // The box (0x101) is drawn by 257 and by the all-sets word, not by 258 or
  // the skinned words.
  zvDrawObject(box_.obj, box_.nodes.data(), nullptr, 258, 0x20000, 0);
  zvDrawSkinInstance(box_.skin, nullptr, nullptr, 1, 0x20000, 0);
  EXPECT_EQ(GlCounts()["multiDrawElements"], 0);
  zvDrawObject(box_.obj, box_.nodes.data(), nullptr, 0x80000000, 0x20000, 0);
  EXPECT_EQ(zvDrawCtx.pass, 0x80000000u);
  EXPECT_EQ(GlCounts()["multiDrawElements"], 1);
  EXPECT_EQ(GlCounts()["lockArrays"], 1);
  EXPECT_EQ(GlCounts()["unlockArrays"], 1);
  // Mode bit 0 draws nothing and touches no state; a culled node skips.
  GlCounts().Clear();
  zvDrawObject(box_.obj, box_.nodes.data(), nullptr, 257, 0x20001, 0);
  EXPECT_EQ(GlCounts().total, 0);
  uint32_t flags[1] = {kZvNodeCulled};
  zvDrawObject(box_.obj, box_.nodes.data(), flags, 257, 0x20000, 0);
  EXPECT_EQ(GlCounts()["multiDrawElements"], 0);
  flags[0] = kZvNodeAltCulled;
  zvDrawObject(box_.obj, box_.nodes.data(), flags, 257, 0x20000, 0);
  EXPECT_EQ(GlCounts()["multiDrawElements"], 1);
  zvGLUseDefaults();
  EXPECT_EQ(TakeGlError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The CPU-blended row of a skinned set between two rigid draws of the same
// list: it unlocks the locked list and forgets it, so the final unlock
// raises nothing and the rigid mesh after it sets its arrays up again.
TEST_F(DrawObjectGl, CpuBlendedMeshForgetsTheLockedList) {
  zvObject obj = *chain_.obj;
  const zvMesh& mesh = chain_.obj->meshSets[0].meshes[0];
  zvMeshSet sets[3] = {{0x101, 1, const_cast<zvMesh*>(&mesh), 0, nullptr},
                       {0x201, 1, const_cast<zvMesh*>(&mesh), 0, nullptr},
                       {0x101, 1, const_cast<zvMesh*>(&mesh), 0, nullptr}};
  obj.meshSets = sets;
  obj.meshSetCount = 3;
  TakeGlError();
  InstallCountingGl();
  zvDrawObject(&obj, chain_.nodes.data(), nullptr, 0x80000000, 0x20000, 0);
  EXPECT_EQ(GlCounts()["lockArrays"], 2);
  EXPECT_EQ(GlCounts()["unlockArrays"], 2);
  EXPECT_EQ(GlCounts()["begin"], chain_.obj->primLists[0].list->stripCount);
  EXPECT_EQ(GlCounts()["vertexPointer"], 4);  // reset and set, for each rigid draw
  zvGLUseDefaults();
  EXPECT_EQ(TakeGlError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The CPU-blended draw points GL's client arrays at its source (a mapped
// buffer, or the model's own memory): after it none of them is enabled, so
// no later draw reads through a pointer that has gone stale.
TEST_F(DrawObjectGl, CpuBlendedMeshLeavesNoClientArrayEnabled) {
  // The textured box's mesh in a skinned set.
  zvObject obj = *box_.obj;
  const zvMesh& mesh = box_.obj->meshSets[0].meshes[0];
  zvMeshSet sets[1] = {{0x201, 1, const_cast<zvMesh*>(&mesh), 0, nullptr}};
  obj.meshSets = sets;
  obj.meshSetCount = 1;
  TakeGlError();
  InstallCountingGl();
  zvDrawObject(&obj, box_.nodes.data(), nullptr, 0x80000000, 0x20000, 0);
  ASSERT_GT(GlCounts()["texCoordPointer"], 0) << "the draw sets at least one texture coordinate array";
  zvGLUseDefaults();
  struct Array {
    GLenum array;
    GLenum unit;
  } arrays[] = {{GL_COLOR_ARRAY, GL_TEXTURE0},         {GL_SECONDARY_COLOR_ARRAY, GL_TEXTURE0},
                {GL_TEXTURE_COORD_ARRAY, GL_TEXTURE0}, {GL_TEXTURE_COORD_ARRAY, GL_TEXTURE1},
                {GL_TEXTURE_COORD_ARRAY, GL_TEXTURE2}, {GL_TEXTURE_COORD_ARRAY, GL_TEXTURE3}};
  for (const Array& a : arrays) {
    SCOPED_TRACE(testing::Message() << "array 0x" << std::hex << a.array << " unit 0x" << a.unit);
    glClientActiveTexture(a.unit);
    EXPECT_FALSE(glIsEnabled(a.array));
  }
  glClientActiveTexture(GL_TEXTURE0);
  EXPECT_EQ(TakeGlError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(DrawObjectGl, ColourWritesOffDrawsNoColour) {
  DrawGamePasses(0x80000880);
  EXPECT_EQ(TakeGlError(), static_cast<GLenum>(GL_NO_ERROR));
  GLboolean mask[4];
  glGetBooleanv(GL_COLOR_WRITEMASK, mask);
  for (GLboolean m : mask) EXPECT_FALSE(m);
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  uint8_t c[4];
  Pixel(640 - 180, 240, c);
  EXPECT_EQ(c[0], 0);
  EXPECT_EQ(c[2], 64);
  // The depth was written: a later draw at the same depth with GL_LESS fails.
  float depth = 1;
  glReadPixels(640 - 180, 240, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
  EXPECT_LT(depth, 1.0f);
}

// A hand-made pair of kind-1 materials for the set-up rules.
struct Materials {
  zvColorBlock color[2];
  zvBlendState blend;
  zvMaterialKind1 kind1[2];
  zvMaterial entry[2];
  Materials() {
    memset(this, 0, sizeof *this);
    for (int i = 0; i < 2; i++) {
      color[i].diffuse[0] = color[i].diffuse[1] = color[i].diffuse[2] = color[i].diffuse[3] = 1;
      color[i].shininess = 200;
      kind1[i].color = &color[i];
      kind1[i].blend = &blend;
      entry[i].kind = 1;
      entry[i].kind1 = &kind1[i];
    }
    blend.flags = 16;
    blend.depthFunc = GL_LEQUAL;
    kind1[0].renderFlags = kZvRenderNoDepthWrite;
  }
  void Mesh(int material, int previous) {
    zvDrawCtx = zvDrawContext{};
    zvDrawCtx.material = material;
    zvDrawCtx.prevMaterial = previous;
    zvDrawCtx.materialEntry = &entry[material];
    zvDrawCtx.mode = 0x20000;
  }
};

TEST_F(DrawObjectGl, MaterialSetUpRules) {
  Materials m;
  m.Mesh(0, -1);
  zvSetUpMeshMaterial(&zvDrawCtx);
  GLboolean depthWrites = GL_TRUE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
  EXPECT_FALSE(depthWrites);
  float shininess = 0;
  glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
  EXPECT_FLOAT_EQ(shininess, 128.0f);
  // The same material again: no GL call at all.
  InstallCountingGl();
  m.Mesh(0, 0);
  zvSetUpMeshMaterial(&zvDrawCtx);
  EXPECT_EQ(GlCounts().total, 0);
  // The next material, without the bit, writes depth again.
  m.Mesh(1, 0);
  zvSetUpMeshMaterial(&zvDrawCtx);
  EXPECT_GT(GlCounts().total, 0);
  zvGLUseDefaults();
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
  EXPECT_TRUE(depthWrites);
  // A new draw applies everything again, even the same material.
  InstallCountingGl();
  m.Mesh(1, -1);
  zvSetUpMeshMaterial(&zvDrawCtx);
  EXPECT_GE(GlCounts()["materialfv"], 4);
  EXPECT_EQ(GlCounts()["depthMask"], 1);
  zvGLUseDefaults();
  EXPECT_EQ(TakeGlError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
