// The effect sprites in the picture: shot impacts and kill particles over
// the main monitor, and the damage overlays on their players' halves, drawn
// by the scene render with the generated effect textures. With
// DINO_TEST_PNG_DIR set the pictures are also saved there.
#define GL_GLEXT_PROTOTYPES 1
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cabinet/settings.h"
#include "effect/damage_overlay.h"
#include "effect/effect_group.h"
#include "effect/impact.h"
#include "effect/kill_emitter.h"
#include "effect/particles.h"
#include "effect/sun_glare.h"
#include "framework/data_root.h"
#include "framework/game_work.h"
#include "framework/screenshot.h"
#include "render/dds_texture.h"
#include "render/scene_render.h"
#include "tests/gl/gl_context.h"
#include "tests/effect/effect_camera.h"
#include "tests/gl/render_fixture.h"
#include "tests/gl/window_pixels.h"
#include "tools/lib/effect_art.h"

namespace {

// Lit pixels of monitor 0 (the right window half) in [x0, x1) x [y0, y1).
int LitOnMonitor0(const Pixels& p, int x0, int y0, int x1, int y1) { return p.Count(640 + x0, y0, 640 + x1, y1); }

void Save(const Pixels& p, const char* name) {
  const char* dir = getenv("DINO_TEST_PNG_DIR");
  if (dir == nullptr) return;
  std::vector<uint8_t> rgb(1280 * 480 * 3);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 1280; ++x) memcpy(&rgb[3 * (y * 1280 + x)], p.At(x, y), 3);
  WritePng((std::string(dir) + "/" + name).c_str(), rgb.data(), 1280, 480);
}

Pixels Render() {
  SceneRender();
  return ReadWindow();
}

class EffectRenderTest : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    if (IsSkipped()) return;
    RenderInitOnDemoData();
    DataRootSet(DINO_DEMO_ROOT);
    for (const EffectTextureRow& row : EffectTextureRows())
      if (GetSceneTexture(row.number) == 0) LoadSceneTexture(row.number, EffectTextureFile(row.number).c_str());
    DataRootSet(kDefaultDataRoot);
    ResetTaskSystem();
    gGameWork.SettingsBits[0] = 0;
    GetGameSettings()[kSettingViolence] = 0;
    const float eye[3] = {0, 0, 0}, target[3] = {0, 0, -1};
    LookCamera(&camera_, eye, target);
    SetCamera(&camera_);
    CreateStageEffects();
    UpdateTaskGroup(kGroupEffects);  // the classes' inits
  }
  void TearDown() override {
    if (!IsSkipped()) {
      SetCamera(nullptr);
      ResetTaskSystem();
    }
    GlTest::TearDown();
  }
  static void Step(int frames) {
    for (int i = 0; i < frames; ++i) UpdateTaskGroup(kGroupEffects);
  }
  CameraRecord camera_;
};

TEST_F(EffectRenderTest, ShotImpactsAndKillParticlesShowAtTheirHitPoints) {
  struct Case {
    const char* name;
    uint32_t violence;
    bool particles;
  };
  const Case cases[] = {{"RED", 0, true}, {"OFF", 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetTaskSystem();
    CreateStageEffects();
    Step(1);
    GetGameSettings()[kSettingViolence] = static_cast<uint8_t>(c.violence);
    srand(11);
    // A rifle shot in flesh at the centre; a kill at the left, a miss at
    // the lower right.
    SpawnShotImpact(0, 320, 240, 0, 0, -10, 10, 1, 0x0B, 0, 0);
    const float kill[3] = {-4.0f, 0.0f, -10.0f};
    AttachKillEmitter(nullptr, kill, 0);
    SpawnShotImpact(0, 500, 400, 5, -3, -10, 10, 1, 0x0B | kHitKillEmitter, 0, 0);
    SpawnShotImpact(0, 560, 420, 0, 0, 0, 0, 1, 0, 0, 1);
    SpawnDust(3, -3, -10, 4.0f);
    Step(5);
    const Pixels p = Render();
    Save(p, c.violence == 0 ? "effects_red.png" : "effects_off.png");
    // The kill sits at screen x 320 - 4 / (10 x tan 40 x 4 / 3) x 320 = 205.
    const int centre = LitOnMonitor0(p, 300, 220, 340, 260);
    const int left = LitOnMonitor0(p, 185, 220, 225, 260);
    const int miss = LitOnMonitor0(p, 540, 400, 580, 440);
    const int empty = LitOnMonitor0(p, 0, 0, 60, 60);
    EXPECT_GT(centre, 200);
    EXPECT_GT(miss, 50);
    EXPECT_EQ(empty, 0);
    if (c.particles)
      EXPECT_GT(left, 100);
    else
      EXPECT_EQ(left, 0);
  }
  EXPECT_EQ(TakeGlError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Player 1 bitten, then player 2 clawed: each overlay on its own half.
TEST_F(EffectRenderTest, DamageOverlaysDrawOnTheirPlayersHalves) {
  StartDamageOverlay(1, 0, 2);
  Step(3);  // faded in from 0 over its first steps
  const Pixels bite = Render();
  EXPECT_GT(LitOnMonitor0(bite, 0, 0, 200, 480), 500);
  EXPECT_EQ(LitOnMonitor0(bite, 440, 0, 640, 480), 0);
  StartDamageOverlay(0, 1, 2);
  Step(6);
  const Pixels both = Render();
  Save(both, "damage_overlays.png");
  EXPECT_GT(LitOnMonitor0(both, 0, 0, 200, 480), 500);
  EXPECT_GT(LitOnMonitor0(both, 440, 0, 640, 480), 500);
  EXPECT_EQ(TakeGlError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Nothing in the game makes the sun; made here, it shows only in front of
// the camera, and the lens flare (brightness 0) adds nothing.
TEST_F(EffectRenderTest, SunGlareShowsOnlyInFrontOfTheCamera) {
  struct Case {
    const char* name;
    float target[3];
    bool lit;
  };
  const Case cases[] = {{"facing the sun", {25600, 12800, 25600}, true}, {"facing away", {-1, -0.5f, -1}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetTaskSystem();
    const float eye[3] = {0, 0, 0};
    LookCamera(&camera_, eye, c.target);
    SetCamera(&camera_);
    CreateTask(kGroupEffects, kEffectSunGlare);
    Step(2);  // the inits (class 0 makes 1 and 2), then the sun's position
    const Pixels p = Render();
    EXPECT_EQ(LitOnMonitor0(p, 300, 220, 340, 260) > 100, c.lit);
    EXPECT_EQ(LitOnMonitor0(p, 0, 0, 640, 480) - LitOnMonitor0(p, 260, 180, 380, 300), 0);
    EXPECT_EQ(LensFlareBrightness(), 0.0f);
  }
  EXPECT_EQ(TakeGlError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
