// Culling of whole models: one inside the view or crossing its edge is
// drawn, one behind the camera is not (the library answers inside 2,
// crossing 0, outside 1).
#include <cstring>

#include "framework/data_root.h"
#include "render/model_draw.h"
#include "render/model_manager.h"
#include "render/scene_render.h"
#include "renderlib/scene/zv_math.h"
#include "tests/gl/gl_context.h"
#include "tests/gl/render_fixture.h"

namespace {

// Places a demo box at several positions before a fixed camera and checks the visibility answer of
// UpdateModelMatrices. The box is loaded into the global model manager once and reused by later
// set-ups, while camera and instance are made afresh for each test. The data root is switched only
// around the load.
class ModelCullTest : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    if (IsSkipped()) return;
    RenderInitOnDemoData();
    ModelManager* mm = GetModelManager();
    if (mm->models[0].object == nullptr) {
      DataRootSet(DINO_DEMO_ROOT);
      LoadModel(&mm->models[0], "model/demo/box_model.bin", nullptr, "box");
      DataRootSet(kDefaultDataRoot);
    }
    ASSERT_NE(mm->models[0].object, nullptr);
    mm->modelCount = 1;
    camera_ = FrontCamera(4.0f);
    SetCamera(&camera_);
    memset(&instance_, 0, sizeof instance_);
    SetModel(&instance_, "box");
  }
  void TearDown() override {
    if (!IsSkipped()) {
      ClearModelInstance(&instance_);
      SetCamera(nullptr);
    }
    GlTest::TearDown();
  }
  CameraRecord camera_;
  ModelInstance instance_;
};

TEST_F(ModelCullTest, ModelsInsideOrAcrossTheViewAreKeptAndOnesBehindAreCulled) {
  struct Case {
    const char* name;
    float position[3];
    int visible;
  };
  // The eye looks along -z, so z = 20 lies behind it. The box at x = -3.4 straddles the edge and
  // must be kept, since culling it would make models vanish while still partly on screen.
  const Case cases[] = {
      {"inside, in front of the eye", {0, 0, 0}, 1},
      {"across the left edge", {-3.4f, 0, 0}, 1},
      {"behind the eye", {0, 0, 20}, 0},
      {"far off to the side", {500, 0, 0}, 0},
  };
  zvMatrix identity;
  zvMatIdentity(&identity);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(UpdateModelMatrices(&instance_, &identity, c.position), c.visible);
  }
}

}  // namespace
