// Which matrices a model's rigid meshes are drawn with: the node matrix of
// the mesh's matrix index (view space), not the skin palette, which carries
// the node's offset matrix on top. A box whose node has an offset tells the
// two apart; the modelview loads are recorded from the GL table.
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "render/model_draw.h"
#include "render/model_instance.h"
#include "render/model_manager.h"
#include "render/scene_render.h"
#include "renderlib/scene/zv_gl.h"
#include "renderlib/scene/zv_math.h"
#include "tests/data/data_test_util.h"
#include "tests/gl/gl_context.h"
#include "tests/gl/render_fixture.h"
#include "tools/lib/demo_models.h"
#include "tools/lib/object_writer.h"

namespace {

constexpr uint32_t kRow = 250;  // a row no other GL test loads

struct ModelviewLoads {
  GLenum mode = GL_MODELVIEW;
  std::vector<std::array<float, 16>> loads;
};
ModelviewLoads g_loads;
zvGLTable g_real;

void RecordMatrices() {
  g_real = zvGL;
  g_loads = ModelviewLoads();
  zvGL.matrixMode = [](GLenum mode) {
    g_loads.mode = mode;
    g_real.matrixMode(mode);
  };
  zvGL.loadMatrixf = [](const GLfloat* m) {
    if (g_loads.mode == GL_MODELVIEW) {
      std::array<float, 16> a;
      memcpy(a.data(), m, sizeof(float) * 16);
      g_loads.loads.push_back(a);
    }
    g_real.loadMatrixf(m);
  };
}

// The demo box without its texture, its one node placed at t with an offset
// matrix that moves by o, and a palette entry for it.
ObjectDesc OffsetBox(const float t[3], const float o[3]) {
  ObjectDesc d = DemoBoxObject();
  d.materials[0].tex1.clear();
  d.paletteSize = 1;
  d.nodes[0] = NodeDesc(kZvNoNode, kZvNoNode, kZvNoNode, t[0], t[1], t[2], 0, 0);
  d.nodes[0].offset.m[12] = o[0];
  d.nodes[0].offset.m[13] = o[1];
  d.nodes[0].offset.m[14] = o[2];
  d.nodes[0].boundRadius = d.radius;
  return d;
}

bool Translates(const std::array<float, 16>& m, float x, float y, float z) {
  static const float kRotation[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  for (int k = 0; k < 12; ++k)
    if (std::abs(m[k] - kRotation[k]) > 1e-5f) return false;
  return std::abs(m[12] - x) < 1e-4f && std::abs(m[13] - y) < 1e-4f && std::abs(m[14] - z) < 1e-4f &&
         std::abs(m[15] - 1.0f) < 1e-6f;
}

class ModelNodeMatrixTest : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    if (IsSkipped()) return;
    RenderInitOnDemoData();
    saved_count_ = GetModelManager()->modelCount;
    GetModelManager()->modelCount = kRow + 1;
    camera_ = FrontCamera(10.0f);  // view: a move of -10 along z
    SetCamera(&camera_);
  }
  void TearDown() override {
    if (!IsSkipped()) {
      zvGLUseDefaults();
      ClearModelInstance(&instance_);
      ReleaseModel(&GetModelManager()->models[kRow]);
      GetModelManager()->modelCount = saved_count_;
      SetCamera(nullptr);
    }
    GlTest::TearDown();
  }
  CameraRecord camera_;
  ModelInstance instance_ = {};
  uint32_t saved_count_ = 0;
};

TEST_F(ModelNodeMatrixTest, RigidMeshesLoadTheirNodeMatrixNotThePalette) {
  struct Case {
    const char* name;
    float node[3], offset[3];
  };
  const Case cases[] = {
      {"node above, offset along x", {0, 1, 0}, {3, 0, 0}},
      {"node aside, offset along -z", {2, 0, 0}, {0, 0, -4}},
  };
  zvMatrix identity;
  zvMatIdentity(&identity);
  const float at[3] = {0, 0, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDataRoot root;
    const std::vector<uint8_t> bytes = ModelFileBytes(OffsetBox(c.node, c.offset));
    root.Write("model/offset_box.bin", std::string(bytes.begin(), bytes.end()));
    ModelEntry* e = &GetModelManager()->models[kRow];
    LoadModel(e, "model/offset_box.bin", nullptr, "offset box");
    ASSERT_NE(e->object, nullptr);
    SetModel(&instance_, "offset box");
    ASSERT_EQ(UpdateModelMatricesNoCull(&instance_, &identity, at), 1);
    InstanceWork* w = GetInstanceWork(&instance_);
    // The node in view space, and the palette: node x offset.
    const float nx = c.node[0], ny = c.node[1], nz = c.node[2] - 10.0f;
    const float px = nx + c.offset[0], py = ny + c.offset[1], pz = nz + c.offset[2];
    ASSERT_NEAR(w->palette[0].m[12], px, 1e-4f) << "the fixture's palette differs from the node matrix";
    ASSERT_NEAR(w->palette[0].m[14], pz, 1e-4f);

    RecordMatrices();
    SetViewport(kViewScene);
    DrawModelPasses(&instance_, e, w, kPassOpaque);
    zvGLUseDefaults();
    int node_loads = 0, palette_loads = 0;
    for (const auto& m : g_loads.loads) {
      node_loads += Translates(m, nx, ny, nz);
      palette_loads += Translates(m, px, py, pz);
    }
    EXPECT_EQ(node_loads, 1);
    EXPECT_EQ(palette_loads, 0);
    ClearModelInstance(&instance_);
    ReleaseModel(e);
    TakeGlError();
  }
}

}  // namespace
