// The demo weapon models in front of the game camera, drawn by the scene
// render as a reload or a change shows them: each one covers part of
// monitor 0, and no two have the same outline.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "framework/data_root.h"
#include "framework/game_work.h"
#include "framework/player_services.h"
#include "framework/player_walker.h"
#include "framework/task.h"
#include "framework/weapon_model.h"
#include "render/model_manager.h"
#include "render/scene_render.h"
#include "tests/gl/gl_context.h"
#include "tests/gl/render_fixture.h"

namespace {

// The model's pixels on monitor 0 (anything but the black background).
struct Seen {
  std::vector<uint8_t> mask;
  int pixels = 0;
};

class WeaponModelDrawTest : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    if (IsSkipped()) return;
    RenderInitOnDemoData();
    ModelManager* m = GetModelManager();
    DataRootSet(DINO_DEMO_ROOT);
    const char* files[4] = {"model/weapon/shot_gun.bin", "model/weapon/rifle.bin", "model/weapon/bow.bin",
                            "model/weapon/launcher.bin"};
    // Rows of their own, once per process, clear of the rows other tests load.
    static bool loaded = false;
    if (!loaded) {
      for (int w = 0; w < 4; ++w) LoadModel(&m->models[kRow + w], files[w], nullptr, kWeaponModelNames[w]);
      for (int w = 0; w < 3; ++w)
        LoadMotionEntry(&m->motions[kRow + w], "model/weapon/mot_shotgun_reload_l.bin", kReloadMotionNames[w], false);
      LoadMotionEntry(&m->motions[kRow + 3], "model/weapon/mot_launcher_change_in_l.bin", kChangeMotionNames[3],
                      false);
      loaded = true;
    }
    DataRootSet(kDefaultDataRoot);
    m->modelCount = kRow + 4;
    m->motionCount = kRow + 4;
    SceneLighting& l = m->lighting;
    memset(&l, 0, sizeof l);
    for (int c = 0; c < 3; ++c) l.worldAmbient[c] = l.objectAmbient[c] = 1.0f;
    ResetTaskSystem();
    memset(&walker_, 0, sizeof walker_);
    walker_.direction = {0.0f, 0.0f, 1.0f};
    walker_.camera_offset[1] = 1.5f;
    gGameWork.play.objects.walker = &walker_;
    SetScreenBgColor(0x000000FFu, 0);
    TakeGlError();
  }
  void TearDown() override {
    if (!IsSkipped()) {
      ResetTaskSystem();
      SetCamera(nullptr);
      GetModelManager()->modelCount = 0;
      GetModelManager()->motionCount = 0;
    }
    GlTest::TearDown();
  }

  // Reloads weapon w for player 1 (the launcher, which has no reload, comes
  // in by the change sequence) and looks at monitor 0, the right half.
  Seen Show(uint8_t w) {
    WeaponModelTableReset();
    ClearTaskGroup(kGroupProps);
    if (w == kWeaponLauncher) {
      walker_.weapons[0].slots[kSlotLauncher].weapon = kWeaponLauncher;
      walker_.weapons[0].current_slot = kSlotLauncher;
      walker_.weapons[0].change_state = 2;  // the change-in step
      walker_.weapon_latch[0] = 1;
      WeaponModelFrameStep(0);
      // The change-in motion starts below the view: let it rise.
      for (int k = 0; k < 32; ++k) UpdateTaskGroup(kGroupProps);
    } else {
      StartReloadMotion(w, 0);
      for (int k = 0; k < 3; ++k) UpdateTaskGroup(kGroupProps);
    }
    SetCamera(GameCameraRecord());
    SceneRender();
    std::vector<uint8_t> rgb(640 * 480 * 3);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glReadPixels(640, 0, 640, 480, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    Seen s;
    for (size_t p = 0; p < rgb.size(); p += 3) {
      bool on = rgb[p] + rgb[p + 1] + rgb[p + 2] != 0;
      s.mask.push_back(on ? 1 : 0);
      s.pixels += on ? 1 : 0;
    }
    return s;
  }

  static constexpr uint32_t kRow = 100;
  PlayerWalker walker_;
};

TEST_F(WeaponModelDrawTest, EachWeaponShowsInFrontOfTheCameraWithItsOwnOutline) {
  Seen seen[4];
  for (uint8_t w = 0; w < 4; ++w) {
    SCOPED_TRACE(kWeaponModelNames[w]);
    seen[w] = Show(w);
    ASSERT_NE(WeaponModelOf(0), nullptr);
    EXPECT_GT(seen[w].pixels, 640 * 480 / 100) << "the weapon covers part of the picture";
    EXPECT_LT(seen[w].pixels, 640 * 480 / 2);
  }
  // Pixels covered by one outline and not by the other: a tenth of the
  // smaller one at least.
  for (int a = 0; a < 4; ++a)
    for (int b = a + 1; b < 4; ++b) {
      int differ = 0;
      for (size_t p = 0; p < seen[a].mask.size(); ++p) differ += seen[a].mask[p] != seen[b].mask[p];
      EXPECT_GT(differ, std::min(seen[a].pixels, seen[b].pixels) / 10)
          << kWeaponModelNames[a] << " and " << kWeaponModelNames[b] << " look alike";
    }
}

}  // namespace
