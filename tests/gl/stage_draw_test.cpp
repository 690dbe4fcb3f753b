// The stage parts drawn by the scene render on a demo stage: the models, the
// developers' collision views, the checker floor; blob shadows of a model
// built here; the draw layers' capacity.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "framework/bitset.h"
#include "framework/data_root.h"
#include "framework/game_work.h"
#include "framework/task.h"
#include "render/model_manager.h"
#include "render/render_init.h"
#include "render/scene_list.h"
#include "render/scene_render.h"
#include "render/shadow.h"
#include "render/stage_parts.h"
#include "tests/gl/gl_context.h"
#include "tests/gl/render_fixture.h"
#include "tests/scratch_folder.h"
#include "tools/lib/chunk_writer.h"
#include "tools/lib/object_writer.h"
#include "tools/lib/stage_writer.h"

namespace {

constexpr uint32_t kBackground = 0xccccccffu;

struct Rgb {
  int r, g, b;
};

// Monitor 0 is the right half of the window; y from the bottom.
Rgb WindowPixel(int x, int y) {
  uint8_t p[4];
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glReadPixels(640 + x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
  return {p[0], p[1], p[2]};
}

// Pixels of a 9 x 9 block around (x, y) within 3 of a colour.
int CountNear(int x, int y, Rgb want) {
  int n = 0;
  for (int dy = -4; dy <= 4; ++dy)
    for (int dx = -4; dx <= 4; ++dx) {
      Rgb p = WindowPixel(x + dx, y + dy);
      if (abs(p.r - want.r) <= 3 && abs(p.g - want.g) <= 3 && abs(p.b - want.b) <= 3) ++n;
    }
  return n;
}

// A target camera (up vector, or roll 0 for kZvCameraRoll) made current.
void LookFrom(CameraRecord* c, float ex, float ey, float ez, float tx, float ty, float tz, float ux, float uz,
              uint32_t type = kZvCameraUpVector) {
  memset(c, 0, sizeof *c);
  c->type = type;
  c->data.fov = static_cast<zvAngle>(60.0f * 182.04443f);
  c->data.aspect = 4.0f / 3.0f;
  c->data.near = 0.01f;
  c->data.far = 10000.0f;
  const float eye[3] = {ex, ey, ez}, target[3] = {tx, ty, tz}, up[3] = {ux, uz == 0.0f ? 1.0f : 0.0f, uz};
  memcpy(c->data.eye, eye, sizeof eye);
  memcpy(c->data.look.target, target, sizeof target);
  if (type == kZvCameraUpVector) memcpy(c->data.look.up, up, sizeof up);
  SetCamera(c);
}

class StageDrawTest : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    if (IsSkipped()) return;
    RenderInitOnDemoData();
    DataRootSet(DINO_DEMO_ROOT);
    static bool listed = false;
    if (!listed) {
      // The stage's shader variants, as the loading chain registers them.
      LoadSceneList();
      for (uint32_t i = 0; i < CountScenes(); ++i)
        if (strcmp(GetSceneTable()[i].name, "jungle_a_01") == 0) RegisterSceneShaders(i);
    }
    listed = true;
    LoadScene("jungle_a_01");
    DataRootSet(kDefaultDataRoot);
    gGameWork.SettingsBits[0] = 0;
    memset(DebugSwitches, 0, sizeof DebugSwitches);
    SetScreenBgColor(kBackground, 0);
    // From the second start position, a little down the stage.
    LookFrom(&camera_, -40.0f, 1.7f, -70.0f, -40.0f, 0.7f, -60.0f, 0.0f, 0.0f);
    TakeGlError();
  }
  void TearDown() override {
    if (!IsSkipped()) {
      ClearTaskGroup(kGroupStageParts);
      ReleaseScene();
      SetCamera(nullptr);
      memset(DebugSwitches, 0, sizeof DebugSwitches);
    }
    GlTest::TearDown();
  }
  void CreateParts(int first, int last) {
    for (int k = first; k <= last; ++k) ASSERT_NE(CreateTask(kGroupStageParts, k), nullptr);
    UpdateTaskGroup(kGroupStageParts);  // the set-ups
    UpdateTaskGroup(kGroupStageParts);  // a first motion step
  }
  CameraRecord camera_;
};

TEST_F(StageDrawTest, PartsAndCollisionViewsByDebugSwitch) {
  CreateParts(1, 5);
  // The sky plays its scene's part motion; the other parts have none here.
  const TaskObject* skyPart = TaskGroupObject(kGroupStageParts, 0);
  ASSERT_EQ(skyPart->kind, static_cast<uint32_t>(kStagePartSky));
  EXPECT_TRUE(skyPart->model.flags & kInstanceMotionSet);
  const float frame = skyPart->model.frame;
  UpdateTaskGroup(kGroupStageParts);
  EXPECT_GT(skyPart->model.frame, frame);
  EXPECT_FALSE(TaskGroupObject(kGroupStageParts, 2)->model.flags & kInstanceMotionSet);
  // The centre looks at grass 17 units ahead (0x400: shown (0.5, 1, 1)),
  // high up is the sky, glowing its own colour whatever the lights; the wall
  // ring fills the view behind them. Each of the four parts drawn by
  // DrawStagePart lays the walls once more.
  const Rgb sky = {115, 166, 140}, grassView = {128, 255, 255}, background = {204, 204, 204};
  const Rgb wallsOverBackground = {113, 113, 113};  // 0.2 grey at alpha 0.2, four times
  struct Case {
    const char* name;
    std::vector<uint32_t> bits;
    Rgb centre, high;
    bool models;  // the centre is the lit, textured grass
  };
  const Case cases[] = {
      {"models", {}, {}, sky, true},
      {"models hidden", {kDebugHideStageModels}, background, background, false},
      {"triangles", {kDebugHideStageModels, kDebugShowCollision}, grassView, background, false},
      {"walls", {kDebugHideStageModels, kDebugShowWalls}, wallsOverBackground, wallsOverBackground, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    memset(DebugSwitches, 0, sizeof DebugSwitches);
    for (uint32_t b : c.bits) BitSetOn(DebugSwitches, b);
    SceneRender();
    EXPECT_GE(CountNear(320, 440, c.high), 60);
    if (c.models) {
      Rgb p = WindowPixel(320, 200);
      EXPECT_GT(p.g, p.r + 40);
      EXPECT_GT(p.g, p.b + 40);
      EXPECT_LT(CountNear(320, 200, p), 81) << "the detail texture mottles the grass";
    } else {
      EXPECT_GE(CountNear(320, 200, c.centre), 60);
    }
    EXPECT_EQ(TakeGlError(), static_cast<GLenum>(GL_NO_ERROR));
  }
}

TEST_F(StageDrawTest, CheckerFloorWithoutAModel) {
  ReleaseScene();  // no "STAGE_BASE" to bind
  CreateParts(0, 0);
  // Straight down on (8, 0, 8), the middle of square (8, 8); +x runs to the left.
  LookFrom(&camera_, 8.0f, 30.0f, 8.0f, 8.0f, 0.0f, 8.0f, 0.0f, 1.0f);
  SceneRender();
  const Rgb even = {0x10, 0x50, 0x10}, odd = {0x00, 0x40, 0x00};
  EXPECT_GE(CountNear(320, 240, even), 70);
  EXPECT_GE(CountNear(320 + 222, 240, odd), 70);  // 16 units to -x
  EXPECT_GE(CountNear(320, 240 + 167, odd), 70);  // 16 units to +z
  EXPECT_EQ(TakeGlError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Hue in degrees (0 red, 120 green, 240 blue) and saturation (0 to 1).
void HueOf(Rgb p, float* hue, float* saturation) {
  const int hi = std::max({p.r, p.g, p.b}), lo = std::min({p.r, p.g, p.b});
  *saturation = hi > 0 ? static_cast<float>(hi - lo) / static_cast<float>(hi) : 0.0f;
  if (hi == lo) {
    *hue = 0.0f;
    return;
  }
  const float d = static_cast<float>(hi - lo);
  float h = hi == p.r ? static_cast<float>(p.g - p.b) / d : hi == p.g ? 2.0f + static_cast<float>(p.b - p.r) / d
                                                                       : 4.0f + static_cast<float>(p.r - p.g) / d;
  *hue = h < 0 ? h * 60.0f + 360.0f : h * 60.0f;
}

// Every demo stage's water surface ("STAGE_EFFECT") drawn alone, straight
// down on its pond's middle from 30 units up: the middle of the view is
// the water's blue, not the background.
TEST_F(StageDrawTest, EveryStagesWaterShowsBlueOverItsPond) {
  ModelManager* m = GetModelManager();
  for (int i = 0; i < kDemoStageLayoutCount; ++i) {
    const StageLayout& l = kDemoStageLayouts[i];
    SCOPED_TRACE(l.scene);
    // The last model of a name is the one a part binds to.
    DataRootSet(DINO_DEMO_ROOT);
    LoadModel(&m->models[m->modelCount], StageModelPath(l, "STAGE_EFFECT").c_str(), "dummy", "STAGE_EFFECT");
    DataRootSet(kDefaultDataRoot);
    ASSERT_NE(m->models[m->modelCount].object, nullptr);
    m->modelCount++;
    CreateParts(kStagePartEffect, kStagePartEffect);
    LookFrom(&camera_, l.pond[0], 30.0f, l.pond[1], l.pond[0], 0.0f, l.pond[1], 0.0f, 1.0f);
    SceneRender();
    int blue = 0;
    for (int dy = -40; dy <= 40; dy += 10)
      for (int dx = -40; dx <= 40; dx += 10) {
        float hue = 0, saturation = 0;
        HueOf(WindowPixel(320 + dx, 240 + dy), &hue, &saturation);
        blue += hue > 180.0f && hue < 250.0f && saturation > 0.25f;
      }
    const Rgb mid = WindowPixel(320, 240);
    EXPECT_EQ(blue, 81) << mid.r << " " << mid.g << " " << mid.b;
    ClearTaskGroup(kGroupStageParts);
    EXPECT_EQ(TakeGlError(), static_cast<GLenum>(GL_NO_ERROR));
  }
}

// Looking down past the ground's edge from 20 units up: a plain runs out
// to the hills there, where the bare background used to show as a black
// band across the view.
TEST_F(StageDrawTest, PastTheGroundsEdgeThePlainRunsOutToTheHills) {
  CreateParts(kStagePartSky, kStagePartEffect);
  LookFrom(&camera_, 0.0f, 20.0f, kStageGroundHalf - 10.0f, 0.0f, 0.0f, kStageGroundHalf + 40.0f, 0.0f, 0.0f);
  SceneRender();
  const Rgb background = {204, 204, 204};
  for (int y : {120, 240, 360}) {
    SCOPED_TRACE(y);
    EXPECT_EQ(CountNear(320, y, background), 0);
  }
  EXPECT_EQ(TakeGlError(), static_cast<GLenum>(GL_NO_ERROR));
}

// One "_Coll" node of rest scale 0.5 at the middle of the light's view: its
// disc, radius 1.0, darkens shadow map 1 to 0.4 at its centre.
TEST_F(StageDrawTest, OneCollisionNodeOfHalfScaleShadesTheMapCentre) {
  ObjectDesc o;
  o.radius = 1.0f;
  o.blends.push_back(BlendDesc());
  o.nodes.push_back(NodeDesc(kZvNoNode, kZvNoNode, kZvNoNode, 0, 0, 0, -1, 0x8));
  o.nodes[0].scale[0] = o.nodes[0].scale[1] = o.nodes[0].scale[2] = 0.5f;
  NodeNameListDesc names;
  names.entries.push_back({0, "blob_Coll"});
  // A data root of the test process's own, never a shared folder.
  const std::string& dir = TestScratchDir();
  ASSERT_TRUE(WriteFileBytes(dir + "blob_model.bin", ModelFileBytes(o)));
  ASSERT_TRUE(WriteFileBytes(dir + "blob_names.bin", NodeNameFileBytes(names)));
  DataRootSet(dir.c_str());
  ModelManager* m = GetModelManager();
  LoadModel(&m->models[m->modelCount], "blob_model.bin", "blob_names.bin", "blob");
  DataRootSet(kDefaultDataRoot);
  ASSERT_NE(m->models[m->modelCount].object, nullptr);
  m->modelCount++;
  TaskObject* caster = CreateTask(kGroupProps, 0);
  ASSERT_NE(caster, nullptr);
  caster->visible = 1;
  caster->draw_layer = 3;
  SetTaskDraw(caster, [](TaskObject*) {});
  SetTaskPreDraw(caster, [](TaskObject* t) {
    const float p[3] = {t->position.x, t->position.y, t->position.z};
    DrawBlobShadow(&t->model, &t->orientation_matrix, p);
  });
  SetModel(&caster->model, "blob");
  // A roll camera's light looks straight down on its eye's x and z.
  LookFrom(&camera_, 5.0f, 2.0f, -3.0f, 0.0f, 0.0f, 10.0f, 0.0f, 0.0f, kZvCameraRoll);
  caster->position = {5.0f, 0.0f, -3.0f};
  BitSetOn(gGameWork.SettingsBits, kSettingShadowRequest);
  SceneRender();
  std::vector<uint8_t> map(static_cast<size_t>(kShadowMapSize) * kShadowMapSize * 4);
  glBindTexture(GL_TEXTURE_2D, GetShadowMap(1)->texture);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, map.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  auto at = [&](int x, int y) { return map[(static_cast<size_t>(y) * kShadowMapSize + x) * 4]; };
  const int c = kShadowMapSize / 2;
  EXPECT_NEAR(at(c, c), 0.4 * 255, 6);
  // 1.0 of 60 units across the map is 17 texels: white beyond the rim.
  EXPECT_GE(at(c + 20, c), 250);
  EXPECT_GE(at(c, c - 20), 250);
  EXPECT_GT(at(c + 12, c), at(c, c) + 60) << "lighter towards the rim";
  ClearModelInstance(&caster->model);
  DeleteTask(caster);
  gGameWork.SettingsBits[0] = 0;
  EXPECT_EQ(TakeGlError(), static_cast<GLenum>(GL_NO_ERROR));
}

// 4097 drawable objects on one layer: the first 4096 in order, one drop
// counted and logged once.
TEST(DrawLayers, AFullLayerKeepsTheFirst4096AndCountsTheDrop) {
  std::vector<TaskObject> objects(kDrawLayerCapacity + 1);
  for (TaskObject& o : objects) {
    memset(&o, 0, sizeof o);
    o.draw_layer = 5;
  }
  ClearDrawLayers();
  int appended = 0;
  for (TaskObject& o : objects) appended += DrawLayerAppend(&o);
  TaskObject outside;
  memset(&outside, 0, sizeof outside);
  outside.draw_layer = kDrawLayers;
  EXPECT_EQ(DrawLayerAppend(&outside), 0);
  const DrawLayerList* l = GetDrawLayer(5);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(appended, static_cast<int>(kDrawLayerCapacity));
  EXPECT_EQ(l->count, kDrawLayerCapacity);
  EXPECT_EQ(l->dropped, 1u);
  EXPECT_EQ(l->objects[0], &objects[0]);
  EXPECT_EQ(l->objects[kDrawLayerCapacity - 1], &objects[kDrawLayerCapacity - 1]);
  EXPECT_EQ(GetDrawLayer(4)->count, 0u);
  testing::internal::CaptureStdout();
  ReportDrawLayerDrops();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "SceneRender: draw layer 5 full, 1 objects not drawn\n");
  ClearDrawLayers();
}

}  // namespace
