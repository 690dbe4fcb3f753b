// The dinosaurs of the demo data set drawn side by side through the game's
// model drawing: every kind (and the king) posed at its walk, each in its
// own cell of monitor 0. The frame is kept as a picture beside the build
// ("dino_gallery.ppm") for a look by eye; the test checks that each kind,
// drawn alone, shows at its size within its cell and that no two kinds
// share a colour.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "enemy/enemy_kind_assets.h"
#include "framework/data_root.h"
#include "framework/game_work.h"
#include "framework/task.h"
#include "render/model_draw.h"
#include "render/model_instance.h"
#include "render/model_manager.h"
#include "render/scene_list.h"
#include "tools/lib/demo_art.h"
#include "render/scene_render.h"
#include "renderlib/scene/zv_math.h"
#include "tests/gl/gl_context.h"
#include "tests/gl/render_fixture.h"
#include "tests/model_teardown.h"

namespace {

struct Sitter {
  int kind;
  const char* model;
  const char* motion;
};
const Sitter kSitters[] = {
    {0, "T_REX", "TREX_WALK"},          {0, "T_REX_KING", "TREX_THREAT"},     {1, "STEGO", "STEGO_WALK"},
    {2, "TRICERA", "TRI_WALK"},         {3, "PTERA", "PTERA_FLY_A"},          {4, "OVI", "OVI_RUN"},
    {5, "VELOCI", "VELOCI_RUN"},        {6, "PACHYCE", "PACHYCE_WALK"},       {7, "ANKYLO", "ANKYLO_WALK"},
    {8, "APATO", "APA_WALK"},           {9, "PARASAURO", "PARA_WALK"},
};
constexpr int kCount = sizeof kSitters / sizeof kSitters[0];
constexpr int kColumns = 4, kRows = 3;
const int kBack[3] = {0x20, 0x30, 0x40};  // the screen colour
constexpr float kCell = 4.0f;  // world units a cell at the camera distance
constexpr float kEye = 9.0f;   // camera distance from the sitters

void DrawSitter(TaskObject* o) {
  const float p[3] = {o->position.x, o->position.y, o->position.z};
  if (UpdateModelMatricesNoCull(&o->model, &o->orientation_matrix, p)) DrawModelInScene(&o->model, kModelDrawAll);
}

class DinoGalleryTest : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    if (IsSkipped()) return;
    RenderInitOnDemoData();
    DataRootSet(DINO_DEMO_ROOT);
    LoadSceneList();
    LoadScene(kDemoScenes[0]);
    DataRootSet(kDefaultDataRoot);
    GetModelManager()->translucentSplitDepth = 1000.0f;
    SceneLighting& l = GetModelManager()->lighting;
    memset(&l, 0, sizeof l);
    for (int c = 0; c < 3; ++c) l.worldAmbient[c] = l.objectAmbient[c] = 0.1f;
    const float dir[3] = {-0.3f, -0.6f, -0.75f};
    for (SceneLight* s : {&l.world[0], &l.object[0]}) {
      memcpy(s->direction, dir, sizeof dir);
      for (int c = 0; c < 3; ++c) s->colour[c] = 0.2f;
      s->colour[3] = 1.0f;
    }
    camera_ = FrontCamera(kEye);
    camera_.data.eye[1] = 1.5f;
    SetCamera(&camera_);
    gGameWork.SettingsBits[0] = 0;
    SetScreenBgColor(0x203040FFu, 0);  // kBack
    TakeGlError();
  }
  void TearDown() override {
    if (!IsSkipped()) {
      for (TaskObject* o : tasks_) {
        ClearModelInstance(&o->model);
        DeleteTask(o);
      }
      SetCamera(nullptr);
      ReleaseScene();
      FreeLoadedModels();
    }
    GlTest::TearDown();
  }
  // Monitor 0 after two renders (the second with every pose settled), rows
  // from the bottom.
  std::vector<uint8_t> Frame() {
    SceneRender();
    SceneRender();
    std::vector<uint8_t> rgb(640 * 480 * 3);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glReadPixels(640, 0, 640, 480, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
  }
  CameraRecord camera_;
  std::vector<TaskObject*> tasks_;
};

// Cell centre of sitter i in world units (the camera looks down -z).
void CellCentre(int i, float* x, float* y) {
  *x = (i % kColumns - (kColumns - 1) * 0.5f) * kCell;
  *y = ((kRows - 1) * 0.5f - i / kColumns) * kCell * 0.85f;
}

TEST_F(DinoGalleryTest, EveryKindFillsItsCellInItsOwnColours) {
  for (int i = 0; i < kCount; i++) {
    TaskObject* o = CreateTask(kGroupProps, 0);
    ASSERT_NE(o, nullptr);
    tasks_.push_back(o);
    o->visible = 1;
    o->draw_layer = 3;
    SetTaskDraw(o, DrawSitter);
    SetModel(&o->model, kSitters[i].model);
    const ModelEntry* e = GetInstanceModel(&o->model);
    ASSERT_NE(e, nullptr) << kSitters[i].model;
    SetMotion(&o->model, kSitters[i].motion);
    o->model.frame = 20.0f;
    UpdateModelPose(&o->model);
    // Every kind scaled to the cell, seen from its left side.
    o->model.scale = kCell * 0.9f / (2.0f * e->object->radius);
    o->model.alpha = 1.0f;
    float x, y;
    CellCentre(i, &x, &y);
    zvMatRotY(&o->orientation_matrix, static_cast<zvAngle>(16384 + 2000));
    const float* c = e->object->center;
    o->position = zvVec{x - c[2] * o->model.scale, y - c[1] * o->model.scale - 0.3f, 0.0f};
  }
  std::vector<uint8_t> rgb = Frame();
  if (FILE* f = fopen("dino_gallery.ppm", "wb")) {
    fprintf(f, "P6\n640 480\n255\n");
    for (int row = 479; row >= 0; row--) fwrite(&rgb[row * 640 * 3], 1, 640 * 3, f);
    fclose(f);
  }
  EXPECT_EQ(TakeGlError(), static_cast<GLenum>(GL_NO_ERROR));

  // Each kind alone: the share of the monitor it covers and its mean colour.
  std::vector<std::array<float, 3>> means;
  for (int i = 0; i < kCount; i++) {
    SCOPED_TRACE(kSitters[i].model);
    for (int k = 0; k < kCount; k++) tasks_[k]->visible = k == i;
    rgb = Frame();
    int covered = 0;
    std::array<float, 3> sum = {0, 0, 0};
    for (size_t p = 0; p < rgb.size(); p += 3) {
      if (std::abs(rgb[p] - kBack[0]) + std::abs(rgb[p + 1] - kBack[1]) + std::abs(rgb[p + 2] - kBack[2]) < 12)
        continue;
      covered++;
      for (int k = 0; k < 3; k++) sum[k] += rgb[p + k];
    }
    // A cell is a twelfth of the monitor; a slim body fills a few per cent of it.
    EXPECT_GT(covered, 500) << "the body shows at its size";
    EXPECT_LT(covered, 640 * 480 / 12) << "the body stays in its cell";
    for (float& v : sum) v /= std::max(covered, 1);
    means.push_back(sum);
  }
  for (int a = 0; a < kCount; a++)
    for (int b = a + 1; b < kCount; b++) {
      float d = 0;
      for (int k = 0; k < 3; k++) d += std::fabs(means[a][k] - means[b][k]);
      EXPECT_GT(d, 12.0f) << kSitters[a].model << " and " << kSitters[b].model << " look alike";
    }
}

}  // namespace
