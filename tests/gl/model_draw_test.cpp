// Model drawing through the scene render on the demo box: translucent
// instances over the scene, the distance fade, and the shadow pass.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/bitset.h"
#include "framework/data_root.h"
#include "framework/game_work.h"
#include "framework/task.h"
#include "render/model_draw.h"
#include "render/region_copy.h"
#include "render/model_manager.h"
#include "render/render_init.h"
#include "render/scene_render.h"
#include "render/shadow.h"
#include "tests/gl/gl_context.h"
#include "tests/gl/render_fixture.h"

namespace {

// Renders a demo box through the whole scene path and judges the result from pixels read back and
// from the instance's alpha. The box is a task whose draw callback runs inside SceneRender, so a
// test changes the task's model, renders, and looks at what came out. These globals carry results
// out of the callbacks, which are plain functions with no access to the fixture. The model
// manager, settings bits and low-res factor are global too and must be put back.
ModelInstance* g_drawn = nullptr;
int g_casts = 0;

// The matrices are updated before drawing, and a zero result skips the draw. g_drawn is set either
// way, so it shows that the callback ran, not that the box was drawn.
void DrawBox(TaskObject* o) {
  const float p[3] = {o->position.x, o->position.y, o->position.z};
  if (UpdateModelMatricesNoCull(&o->model, &o->orientation_matrix, p)) DrawModelInScene(&o->model, kModelDrawAll);
  g_drawn = &o->model;
}
void CountCast(TaskObject*) { ++g_casts; }

class ModelDrawTest : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    if (IsSkipped()) return;
    RenderInitOnDemoData();
    // Static because the model manager outlives the fixture, which is built anew for each test.
    static bool loaded = false;
    if (!loaded) {
      DataRootSet(DINO_DEMO_ROOT);
      LoadModel(&GetModelManager()->models[0], "model/demo/box_model.bin", nullptr, "box");
      DataRootSet(kDefaultDataRoot);
      loaded = true;
    }
    ASSERT_NE(GetModelManager()->models[0].object, nullptr) << "demo box";
    GetModelManager()->modelCount = 1;
    GetModelManager()->translucentSplitDepth = 20.0f;
    SceneLighting& l = GetModelManager()->lighting;
    memset(&l, 0, sizeof l);
    // With the other lighting values zeroed and both ambients at 1, the box's colour doesn't
    // depend on light directions.
    for (int c = 0; c < 3; ++c) l.worldAmbient[c] = l.objectAmbient[c] = 1.0f;
    camera_ = FrontCamera(4.0f);
    SetCamera(&camera_);
    gGameWork.SettingsBits[0] = 0;
    box_ = CreateTask(kGroupProps, 0);
    ASSERT_NE(box_, nullptr);
    box_->visible = 1;
    box_->draw_layer = 3;
    SetTaskDraw(box_, DrawBox);
    SetModel(&box_->model, "box");
    box_->model.scale = 1.0f;
    box_->model.alpha = 1.0f;
    SetScreenBgColor(0x000000FFu, 0);
    // Clears any error left by the set-up, so later checks report only the test's own.
    TakeGlError();
  }
  void TearDown() override {
    if (!IsSkipped() && box_) {
      // The instance is part of the task, so it has to be cleared before the task is deleted.
      ClearModelInstance(&box_->model);
      DeleteTask(box_);
      SetCamera(nullptr);
      gGameWork.SettingsBits[0] = 0;
    }
    GlTest::TearDown();
  }
  // Monitor 0 is the right half of the window; its centre.
  const uint8_t* Centre() {
    // The right half starts at x = 640, so its centre is 640 + 320 = 960. The result points into
    // pixel_, which the next call overwrites; copy it to keep it.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glReadPixels(960, 240, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel_);
    return pixel_;
  }
  CameraRecord camera_;
  TaskObject* box_ = nullptr;
  uint8_t pixel_[4];
};

TEST_F(ModelDrawTest, HalfAlphaShowsHalfTheColourAndZeroNothing) {
  ASSERT_EQ(GetRegionReadMode(), kRegionReadScratch);
  SceneRender();
  uint8_t full[4];
  memcpy(full, Centre(), 4);
  ASSERT_NE(g_drawn, nullptr);
  ASSERT_GT(full[0] + full[1] + full[2], 60) << "the box covers the centre";
  struct Case {
    float alpha;
    float share;
  } cases[] = {{0.5f, 0.5f}, {0.0f, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alpha);
    // UpdateModelMatrices steps the alpha up by one fade step before drawing.
    box_->model.alpha = c.alpha - FadeStep();
    // Over a black background a blended pixel is just alpha times the opaque colour, so 200 at
    // alpha 0.5 should read about 100, within 3 levels.
    box_->model.far_fade_distance = 0.0f;
    SceneRender();
    EXPECT_LT(g_drawn->alpha, 1.0f);
    const uint8_t* p = Centre();
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], full[k] * c.share, 3.0) << k;
  }
}

TEST_F(ModelDrawTest, FarFadeReachesFullAlphaInTwentyDraws) {
  box_->model.alpha = 0.0f;
  box_->model.far_fade_distance = 100.0f;
  int draws = 0;
  // The cap of 40 ends the loop if the alpha never reaches 1.
  while (box_->model.alpha < 1.0f && draws < 40) {
    SceneRender();
    ++draws;
  }
  EXPECT_EQ(draws, 20);
  // Beyond the far distance it fades out again, and is then not drawn.
  box_->model.far_fade_distance = 2.0f;
  // The camera distance given in set-up is 4, so a limit of 2 puts the box beyond it. Twenty steps
  // undo the fade exactly, and one more render shows the box being left out.
  for (int n = 0; n < 20; ++n) SceneRender();
  EXPECT_EQ(box_->model.alpha, 0.0f);
  SceneRender();
  EXPECT_EQ(box_->model.drawn, 0);
}

// The pre-draw callback serves as the shadow caster. SceneRender clears the request bit itself, so
// the count stays at 1 in the third frame.
TEST_F(ModelDrawTest, CastersRunOnlyWithTheShadowRequest) {
  SetTaskPreDraw(box_, CountCast);
  g_casts = 0;
  SceneRender();
  EXPECT_EQ(g_casts, 0);
  BitSetOn(gGameWork.SettingsBits, kSettingShadowRequest);
  SceneRender();
  EXPECT_EQ(g_casts, 1);
  EXPECT_FALSE(BitSetTest(gGameWork.SettingsBits, kSettingShadowRequest)) << "a request lives one frame";
  SceneRender();
  EXPECT_EQ(g_casts, 1);
  EXPECT_EQ(TakeGlError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The largest colour step between neighbours along monitor 0's middle row.
int LargestStep() {
  // Alpha is left out of the comparison. A sharp edge from 0 to 90 gives 90, while the same edge
  // spread over several pixels gives a much smaller step.
  std::vector<uint8_t> row(640 * 4);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glReadPixels(640, 240, 640, 1, GL_RGBA, GL_UNSIGNED_BYTE, row.data());
  int largest = 0;
  for (int x = 1; x < 640; ++x)
    for (int k = 0; k < 3; ++k) {
      const int d = std::abs(row[4 * x + k] - row[4 * (x - 1) + k]);
      if (d > largest) largest = d;
    }
  return largest;
}

TEST_F(ModelDrawTest, LowResMixShowsTheCoarsePictureOfThisFrame) {
  SetLowResMixFactor(1.0f);
  SceneRender();
  uint8_t sharp[4];
  memcpy(sharp, Centre(), 4);
  const int sharp_step = LargestStep();
  ASSERT_GT(sharp_step, 60) << "the box's edge";
  // Fully mixed in, the quarter-size picture of this frame shows magnified:
  // the box where it was, its edges spread over several pixels.
  SetLowResMixFactor(0.0f);
  SceneRender();
  const uint8_t* p = Centre();
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], sharp[k], 8) << k;
  EXPECT_LT(LargestStep(), sharp_step / 2);
  // A factor of 1 shows only the sharp picture and 0 only the coarse one. Going back to 1 restores
  // the global setting and shows that no blur carries over.
  SetLowResMixFactor(1.0f);
  SceneRender();
  EXPECT_EQ(LargestStep(), sharp_step);
  EXPECT_EQ(TakeGlError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(ShadowLight, LooksDownFromAboveTheEye) {
  CameraRecord c;
  memset(&c, 0, sizeof c);
  c.type = kZvCameraRoll;
  c.data.eye[0] = 10, c.data.eye[1] = 5, c.data.eye[2] = -20;
  float eye[3], centre[3], up[3];
  ShadowLightLookAt(&c, eye, centre, up);
  // The light keeps the eye's x and z and looks straight down at y = 0. Up is z because a y axis
  // would be parallel to the view direction and define no orientation.
  const float want[9] = {10, 30, -20, 10, 0, -20, 0, 0, 1};
  const float got[9] = {eye[0], eye[1], eye[2], centre[0], centre[1], centre[2], up[0], up[1], up[2]};
  for (int k = 0; k < 9; ++k) EXPECT_FLOAT_EQ(got[k], want[k]) << k;
}

}  // namespace
