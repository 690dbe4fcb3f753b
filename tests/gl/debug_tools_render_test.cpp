// The developer viewer and start menu drawn through the frame's own steps
// on the demo data: the loading chain hands over to the tool, which runs on
// slot 0 with the fades on slot 1, then the scene render and the text, read
// back as pixels. DEBUG_TOOL_SHOT_DIR, when set, receives the pictures.
#include "tests/gl/window_pixels.h"

#include <GL/freeglut.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "cabinet/debug_start_menu.h"
#include "cabinet/debug_viewer.h"
#include "framework/data_root.h"
#include "framework/debug_input.h"
#include "framework/game_work.h"
#include "framework/loading.h"
#include "framework/screenshot.h"
#include "framework/sequence.h"
#include "framework/task.h"
#include "render/credit_queue.h"
#include "render/model_instance.h"
#include "render/model_manager.h"
#include "render/render_init.h"
#include "render/scene_list.h"
#include "render/scene_render.h"
#include "render/text_buffer.h"
#include "render/text_overlay.h"
#include "tests/gl/gl_context.h"
#include "tests/gl/render_fixture.h"

namespace {

// Pixels that differ between two pictures by more than 24 in a channel.
int Differ(const Pixels& a, const Pixels& b, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      bool d = false;
      for (int c = 0; c < 3; ++c) d |= abs(a.At(x, y)[c] - b.At(x, y)[c]) > 24;
      n += d;
    }
  return n;
}

void Save(const Pixels& p, const char* name) { SaveWindowShot(p, "DEBUG_TOOL_SHOT_DIR", name); }

constexpr int kGame = 640;  // monitor 0 is the window's right half
enum { kLoadingFrames = 400 };

class DebugToolRender : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    if (IsSkipped()) return;
    RenderInitOnDemoData();
    DataRootSet(DINO_DEMO_ROOT);
    ResetTaskSystem();
    DebugInputInit();
    ClearSequenceSlots();
  }
  void TearDown() override {
    if (!IsSkipped()) {
      SetLoadingHandOver(nullptr);
      ClearSequenceSlots();
      ResetTaskSystem();
      ReleaseScene();
      SetCamera(nullptr);
      // The loading registered a shader variant for every model and scene:
      // back to the table the render set-up built.
      ResetShaderTable();
      BuildShaderPrograms();
      DataRootSet(kDefaultDataRoot);
    }
    GlTest::TearDown();
  }
  // The loading chain on slot 0 until it hands over to the tool.
  static void LoadInto(SequenceStep tool) {
    SetLoadingHandOver(tool);
    StartSequenceSlot(LoadingFirstStep, 0);
    for (int i = 0; i < kLoadingFrames && GetSequenceSlot(1)->step == nullptr; ++i) Frame();
    ASSERT_NE(GetSequenceSlot(1)->step, nullptr) << "loading did not end";
    Frame();
  }
  // One frame as the frame body runs it: pads, slots, scene render, text.
  static Pixels Frame() {
    DebugPadUpdate();
    RunSequenceSlots();
    SceneRender();
    DrawTextBuffer(0);
    ClearTextBuffers();
    ClearCreditQueue();
    return ReadWindow();
  }
  static void Press(void (*down)(int), void (*up)(int), int key) {
    down(key);
    Frame();
    up(key);
    Frame();
  }
  static void Select() { Press([](int k) { DebugKeyDown(static_cast<unsigned char>(k)); },
                               [](int k) { DebugKeyUp(static_cast<unsigned char>(k)); }, 'z'); }
  static void Down(int n) {
    for (int i = 0; i < n; ++i) Press(DebugSpecialDown, DebugSpecialUp, GLUT_KEY_DOWN);
  }
  static void Up() { Press(DebugSpecialDown, DebugSpecialUp, GLUT_KEY_UP); }
  static int SceneRow(const char* name) {
    for (uint32_t i = 0; i < CountScenes(); ++i)
      if (strcmp(GetSceneTable()[i].name, name) == 0) return static_cast<int>(i);
    return -1;
  }
  static int ModelRow(const char* name) {
    const ModelManager* m = GetModelManager();
    for (uint32_t i = 0; i < m->modelCount; ++i)
      if (strcmp(m->models[i].name, name) == 0) return static_cast<int>(i);
    return -1;
  }
};

// Rows of 8-pixel text on monitor 0: lit pixels in a row's cells.
int TextRow(const Pixels& p, int column, int row, int columns) {
  return p.Bright(kGame + 8 * column, 8 * row, kGame + 8 * (column + columns), 8 * row + 8);
}

TEST_F(DebugToolRender, TheViewerShowsItsListsAndThenTheSceneWithTheChosenModel) {
  LoadInto(DebugViewerStart);
  ASSERT_EQ(GetDebugViewer()->step, kViewerScenes);
  Pixels scenes = Frame();
  Save(scenes, "viewer_scenes.png");
  EXPECT_GT(TextRow(scenes, 1, 1, 20), 20) << "the list's title";
  for (int row = 3; row < 3 + kViewerListRows; ++row) {
    SCOPED_TRACE(row);
    EXPECT_GT(TextRow(scenes, 3, row, 16), 20);
  }
  EXPECT_EQ(scenes.Bright(0, 0, 640, 480), 0) << "monitor 1 stays dark";

  const int jungle = SceneRow("jungle_a_01"), rig = ModelRow("demo_rig");
  ASSERT_GE(jungle, 0);
  ASSERT_GE(rig, 0);
  Down(jungle);
  Select();
  Down(rig);
  Pixels models = Frame();
  Save(models, "viewer_models.png");
  EXPECT_GT(TextRow(models, 3, 3, 16), 20);
  Select();  // the motions
  Select();  // the first: the material motions
  const std::string motion = GetDebugViewer()->motion;
  EXPECT_FALSE(motion.empty());
  Up();      // "Don't use motion"
  Select();  // the view
  ASSERT_EQ(GetDebugViewer()->step, kViewerShow);
  EXPECT_STREQ(GetModelManager()->sceneName, "jungle_a_01");
  EXPECT_GT(GetModelManager()->modelCount, GetStaticModelCount()) << "the scene's models came";
  Pixels shown;
  for (int i = 0; i < 20; ++i) shown = Frame();
  Save(shown, "viewer_show_far.png");
  // Up walks the free-move player, and the camera with it, up to the prop.
  DebugSpecialDown(GLUT_KEY_UP);
  for (int i = 0; i < 40; ++i) Frame();
  DebugSpecialUp(GLUT_KEY_UP);
  for (int i = 0; i < 20; ++i) shown = Frame();
  Save(shown, "viewer_show_near.png");
  // The prop stands on the ground straight ahead of the free-move player.
  const TaskObject* prop = TaskGroupObject(kGroupProps, 0);
  ASSERT_TRUE(prop->active);
  EXPECT_STREQ(GetInstanceModel(&prop->model)->name, "demo_rig");
  EXPECT_EQ(prop->position.z, 5.0f);
  const TaskObject* player = TaskGroupObject(kGroupPlayer, 0);
  ASSERT_TRUE(player->active);
  EXPECT_NEAR(player->position.z, 15.9f - 40 * 0.2f, 0.01f);
  EXPECT_EQ(TaskGroupObject(kGroupCameras, 0)->link, player);

  // Hidden for a picture without it: what differs is the model.
  const_cast<TaskObject*>(prop)->visible = 0;
  Pixels bare = Frame();
  Save(bare, "viewer_show_bare.png");
  EXPECT_GT(Differ(shown, bare, kGame, 0, kGame + 640, 480), 400) << "the model is in view";
  EXPECT_EQ(Differ(shown, bare, 0, 0, 640, 480), 0) << "monitor 1 does not show it";
  EXPECT_GT(shown.Bright(0, 0, 640, 480, 700), 640 * 400) << "monitor 1 is white";
  EXPECT_EQ(TakeGlError(), static_cast<GLenum>(GL_NO_ERROR));

  // a and s held together: fade out, then the scene goes and the scene list
  // comes back.
  DebugKeyDown('a');
  DebugKeyDown('s');
  for (int i = 0; i < 14 && GetDebugViewer()->step == kViewerShow; ++i) Frame();
  DebugKeyUp('a');
  DebugKeyUp('s');
  Frame();
  EXPECT_EQ(GetDebugViewer()->step, kViewerScenes);
  EXPECT_EQ(GetModelManager()->modelCount, GetStaticModelCount()) << "the scene went";
  EXPECT_FALSE(TaskGroupObject(kGroupProps, 0)->active);
  EXPECT_FALSE(TaskGroupObject(kGroupStageParts, 0)->active);
}

TEST_F(DebugToolRender, TheStartMenuShowsItsPageAndTheSummary) {
  LoadInto(DebugStartMenuStart);
  Down(2);   // 2 player
  Select();  // the stages
  Down(1);
  Pixels p = Frame();
  Save(p, "start_menu_stage.png");
  EXPECT_GT(TextRow(p, 1, 1, 16), 20) << "the page's title";
  for (int row = 3; row < 3 + kStartStageRows; ++row) {
    SCOPED_TRACE(row);
    EXPECT_GT(TextRow(p, 3, row, 10), 20) << "ten stage names";
  }
  for (int row = 3; row < 9; ++row) {
    SCOPED_TRACE(row);
    EXPECT_GT(TextRow(p, 26, row, 17), 20) << "the summary's labels";
    EXPECT_GT(TextRow(p, 44, row, 6), 20) << "and values";
  }
  EXPECT_EQ(TakeGlError(), static_cast<GLenum>(GL_NO_ERROR));
}
}  // namespace
