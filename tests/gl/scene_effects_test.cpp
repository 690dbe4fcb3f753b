// The scene render's screen-space passes on real GL, read back as pixels:
// depth of field by view distance, the screen flash, the blur and its
// feedback copy, the cross fade's frozen picture and the low-resolution mix.
// Scenes are painted by one layer-3 object with plain GL, so what each pass
// adds can be told from the scene itself.
#include "tests/gl/window_pixels.h"

#include <cmath>
#include <vector>

#include "framework/bitset.h"
#include "framework/fade.h"
#include "framework/game_work.h"
#include "framework/task.h"
#include "render/credit_queue.h"
#include "render/draw2d.h"
#include "render/model_manager.h"
#include "render/region_copy.h"
#include "render/render_init.h"
#include "render/scene_render.h"
#include "render/text_buffer.h"
#include "tests/gl/gl_context.h"
#include "tests/gl/render_fixture.h"

namespace {

constexpr int kSceneW = 1024, kSceneH = 512;  // the scene region
constexpr int kBands = 8, kBandRows = kSceneH / kBands;

// What the painter object draws into the scene this frame.
struct Paint {
  enum Kind { kNothing, kStripedBands, kLeftPart } kind = kNothing;
  // Striped bands: view distance of each band of 64 rows from the bottom of
  // the scene region; 0 leaves the band at the cleared depth (the far plane).
  float distance[kBands] = {};
  // Left part: monitor-0 x (0 to 640) up to which the scene is white.
  float edge = 0.0f;
};
Paint g_paint;

// Depth of each band at its view distance under a perspective of its own
// (near 0.01, far 10000 as the game's cameras), colours afterwards without
// depth: columns alternately white and black, one pixel wide.
void PaintStripedBands() {
  SetViewport(kViewScene);
  glUseProgram(0);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_BLEND);
  glDisable(GL_ALPHA_TEST);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glFrustum(-0.01, 0.01, -0.01, 0.01, 0.01, 10000.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_ALWAYS);
  glDepthMask(GL_TRUE);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glEnable(GL_SCISSOR_TEST);
  const ViewportRect& r = kViewportTable[kViewScene];
  for (int b = 0; b < kBands; ++b) {
    const float d = g_paint.distance[b];
    if (d == 0.0f) continue;
    glScissor(static_cast<GLint>(r.x), static_cast<GLint>(r.y) + b * kBandRows, kSceneW, kBandRows);
    glBegin(GL_QUADS);
    glVertex3f(-10 * d, -10 * d, -d);
    glVertex3f(10 * d, -10 * d, -d);
    glVertex3f(10 * d, 10 * d, -d);
    glVertex3f(-10 * d, 10 * d, -d);
    glEnd();
  }
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, kSceneW, 0, kSceneH, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glBegin(GL_QUADS);
  for (int x = 0; x < kSceneW; ++x) {
    const float c = (x % 2 == 0) ? 1.0f : 0.0f;
    glColor4f(c, c, c, 1.0f);
    glVertex2f(static_cast<float>(x), 0);
    glVertex2f(static_cast<float>(x + 1), 0);
    glVertex2f(static_cast<float>(x + 1), kSceneH);
    glVertex2f(static_cast<float>(x), kSceneH);
  }
  glEnd();
  glDepthMask(GL_TRUE);
  SetCameraProjection();
}

void PaintScene(TaskObject*) {
  switch (g_paint.kind) {
    case Paint::kStripedBands:
      PaintStripedBands();
      break;
    case Paint::kLeftPart:
      Begin2D();
      glDisable(GL_DEPTH_TEST);
      SetViewport(kViewScene);
      FillRect(0.0f, 0.0f, g_paint.edge, 480.0f, 1.0f, 0xFFFFFFFFu);
      SetCameraProjection();
      break;
    case Paint::kNothing:
      break;
  }
}

class SceneEffectsTest : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    if (IsSkipped()) return;
    RenderInitOnDemoData();
    SetCamera(nullptr);
    // The split depths every scene load sets.
    GetModelManager()->translucentSplitDepth = 20.0f;
    GetModelManager()->dofFarDepth = 60.0f;
    gGameWork.SettingsBits[0] = 0;
    ClearTextBuffers();
    ClearCreditQueue();
    Reset();
    painter_ = CreateTask(kGroupProps, 0);
    ASSERT_NE(painter_, nullptr);
    painter_->visible = 1;
    painter_->draw_layer = 3;
    SetTaskDraw(painter_, PaintScene);
    TakeGlError();
  }
  void TearDown() override {
    if (!IsSkipped()) {
      if (painter_) DeleteTask(painter_);
      Reset();
      gGameWork.SettingsBits[0] = 0;
    }
    GlTest::TearDown();
  }
  static void Reset() {
    g_paint = Paint();
    SetScreenBgColor(0x000000FFu, 0);
    SetScreenBgColor(0x000000FFu, 1);
    SetScreenFadeColor(0, 0);
    SetScreenFadeColor(0, 1);
    StartScreenFlash(0);
    SetLowResMixFactor(1.0f);
    // A fade in of no frames ends at the next step, clear.
    FadeIn(0, 0);
    FadeTask(nullptr);
  }
  // Monitor 0's picture: the right half of the window while the halves are
  // not swapped. x and y in monitor pixels, y downward.
  static const uint8_t* Monitor0(const Pixels& p, int x, int y) { return p.At(640 + x, y); }
  TaskObject* painter_ = nullptr;
};

// The mean step between neighbouring columns of the scene region over the
// middle of band b, read from the render target.
float BandContrast(int b) {
  const ViewportRect& r = kViewportTable[kViewScene];
  std::vector<uint8_t> row(kSceneW * 4);
  glBindFramebuffer(GL_FRAMEBUFFER, GetRenderTarget()->framebuffer);
  glReadPixels(static_cast<GLint>(r.x), static_cast<GLint>(r.y) + b * kBandRows + kBandRows / 2, kSceneW, 1, GL_RGBA,
               GL_UNSIGNED_BYTE, row.data());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  float sum = 0.0f;
  int n = 0;
  for (int x = 100; x < 900; x += 2, ++n) sum += static_cast<float>(row[4 * x] - row[4 * (x + 1)]);
  return sum / static_cast<float>(n);
}

// The reduced copy of one-pixel stripes is an even grey, so every layer of
// it at alpha 0.2 keeps 0.8 of the stripes' contrast: a band that received
// k layers shows 255 x 0.8^k.
TEST_F(SceneEffectsTest, DepthOfFieldLaysOneReducedLayerPerBlitDepthBeyondThePixel) {
  struct Band {
    const char* name;
    float distance;  // 0: nothing drawn, the cleared far depth
    int layers;
  };
  const Band bands[kBands] = {
      {"nothing drawn", 0.0f, 5}, {"65 units", 65.0f, 5}, {"55 units", 55.0f, 4}, {"45 units", 45.0f, 3},
      {"35 units", 35.0f, 2},     {"25 units", 25.0f, 1}, {"21 units", 21.0f, 1}, {"15 units", 15.0f, 0},
  };
  g_paint.kind = Paint::kStripedBands;
  for (int b = 0; b < kBands; ++b) g_paint.distance[b] = bands[b].distance;
  struct Case {
    const char* name;
    bool on;
  };
  const Case cases[] = {{"depth of field off", false}, {"depth of field on", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.on) BitSetOn(gGameWork.SettingsBits, kSettingDepthOfField);
    else BitSetOff(gGameWork.SettingsBits, kSettingDepthOfField);
    SceneRender();
    for (int b = 0; b < kBands; ++b) {
      SCOPED_TRACE(bands[b].name);
      const int layers = c.on ? bands[b].layers : 0;
      EXPECT_NEAR(BandContrast(b), 255.0f * std::pow(0.8f, static_cast<float>(layers)), 6.0f);
    }
  }
  EXPECT_EQ(TakeGlError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Noise in the scene and the reduced scene, and scene depths around each
// layer's depth: exactly at it (strips drawn at it the way the layers' quads
// are), a few depth units either side, and the cleared far depth.
void PaintLayerTest(const float depth[kDepthOfFieldLayers]) {
  const RenderTarget* t = GetRenderTarget();
  std::vector<uint32_t> colours(2048 * 512);
  uint32_t seed = 12345;
  for (uint32_t& c : colours) c = (seed = seed * 1664525u + 1013904223u) >> 8 | 0xFF000000u;
  glBindTexture(GL_TEXTURE_2D, t->colour);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 512, 2048, 512, GL_BGRA, GL_UNSIGNED_BYTE, colours.data());
  std::vector<float> depths(1024 * 512);
  for (float& d : depths) {
    seed = seed * 1664525u + 1013904223u;
    const int k = static_cast<int>(seed >> 28) % 6;
    d = k == 5 ? 1.0f : std::fmin(1.0f, depth[k] + static_cast<float>(static_cast<int>(seed >> 8 & 63) - 32) * 6e-8f);
  }
  glBindTexture(GL_TEXTURE_2D, t->depth);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 512, 1024, 512, GL_DEPTH_COMPONENT, GL_FLOAT, depths.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, t->framebuffer);
  Begin2D();
  glDisable(GL_BLEND);
  glDepthFunc(GL_ALWAYS);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  GLint at = -1;
  glUseProgram(GetTexelTintProgram(&at));
  const ViewportRect& r = kViewportTable[kViewScene];
  for (int k = 0; k < kDepthOfFieldLayers; ++k) {
    glViewport(static_cast<GLint>(r.x) + 200 * k, static_cast<GLint>(r.y) + 100, 64, 64);
    DrawScreenQuad(depth[k]);
  }
  glUseProgram(0);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // The scratch copy knows nothing of what was written here.
  ForgetRegionReads();
}

std::vector<uint8_t> SceneRegion() {
  const ViewportRect& r = kViewportTable[kViewScene];
  std::vector<uint8_t> out(kSceneW * kSceneH * 4);
  glReadPixels(static_cast<GLint>(r.x), static_cast<GLint>(r.y), kSceneW, kSceneH, GL_RGBA, GL_UNSIGNED_BYTE,
               out.data());
  return out;
}

// The one pass gives every pixel of the five depth-tested blits, the scene's
// depth exactly at a layer's depth (the test's LEQUAL passes) and a depth
// unit nearer (it fails) included, for the game's split depths and others.
TEST_F(SceneEffectsTest, TheDepthOfFieldInOnePassLaysThePixelsOfItsFiveBlits) {
  if (GetLayeredDepthProgram(nullptr) == 0) GTEST_SKIP() << "no one-pass depth of field on this GL";
  struct Case {
    const char* name;
    float far, near;
  };
  const Case cases[] = {{"the game's split depths", 60.0f, 20.0f}, {"far and near apart", 400.0f, 2.0f},
                        {"close together", 21.0f, 20.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    float depth[kDepthOfFieldLayers];
    const float step = (c.far - c.near) * 0.25f;
    for (int k = 0; k < kDepthOfFieldLayers; ++k) depth[k] = ViewDistanceToDepth(-(c.far - step * k));
    PaintLayerTest(depth);
    const std::vector<uint8_t> before = SceneRegion();
    for (int k = 0; k < kDepthOfFieldLayers; ++k) BlitTargetRegionDepth(kViewScene, kViewDofReduced, 0.2f, depth[k]);
    const std::vector<uint8_t> five = SceneRegion();
    PaintLayerTest(depth);
    LayDepthOfField(depth);
    const std::vector<uint8_t> one = SceneRegion();
    int differing = 0, changed = 0;
    for (size_t i = 0; i < five.size(); i += 4) {
      differing += five[i] != one[i] || five[i + 1] != one[i + 1] || five[i + 2] != one[i + 2];
      changed += five[i] != before[i];
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(changed, kSceneW * kSceneH / 2) << "the blits laid layers over most of the scene";
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  EXPECT_EQ(TakeGlError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A flash of n frames fills monitor 0 red at half alpha on every count that
// is not a multiple of 3, counting down by 1 a frame (2 in 30-frames mode),
// with the blur bit set while it runs and cleared the frame the count is 0.
TEST_F(SceneEffectsTest, AScreenFlashFillsRedOnCountsNotAMultipleOfThreeAndBlursWhileItRuns) {
  struct Frame {
    int count;  // before the frame
    bool red;
    bool blur_after;
  };
  struct Case {
    const char* name;
    bool fps30;
    std::vector<Frame> frames;
  };
  const Case cases[] = {
      {"60 frames a second", false,
       {{6, false, true}, {5, true, true}, {4, true, true}, {3, false, true}, {2, true, true}, {1, true, true},
        {0, false, false}}},
      {"30 frames a second", true, {{6, false, true}, {4, true, true}, {2, true, true}, {0, false, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.fps30) BitSetOn(gGameWork.SettingsBits, kSetting30Fps);
    else BitSetOff(gGameWork.SettingsBits, kSetting30Fps);
    StartScreenFlash(6);
    for (const Frame& f : c.frames) {
      SCOPED_TRACE(f.count);
      ASSERT_EQ(GetScreenFlashCounter(), f.count);
      SceneRender();
      const Pixels p = ReadWindow();
      const uint8_t* m0 = Monitor0(p, 320, 240);
      EXPECT_NEAR(m0[0], f.red ? 128 : 0, 3);
      EXPECT_LE(m0[1] + m0[2], 2);
      EXPECT_LE(p.At(320, 240)[0], 2) << "monitor 1 never flashes";
      EXPECT_EQ(BitSetTest(gGameWork.SettingsBits, kSettingBlurRequest) != 0, f.blur_after);
    }
  }
  EXPECT_EQ(TakeGlError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The blur lays last frame's reduced picture over this one at half alpha;
// the reduced copy is taken after the blur, so the trail halves frame by
// frame. The request lives one frame.
TEST_F(SceneEffectsTest, TheBlurLaysLastFramesPictureAtHalfAlphaAndTheTrailHalvesEachFrame) {
  struct Frame {
    const char* name;
    uint32_t background;
    bool blur;
    int grey;
  };
  const Frame frames[] = {
      {"white scene", 0xFFFFFFFFu, false, 255},
      {"black scene, blurred", 0x000000FFu, true, 128},
      {"black scene, blurred again", 0x000000FFu, true, 64},
      {"black scene, no blur", 0x000000FFu, false, 0},
  };
  for (const Frame& f : frames) {
    SCOPED_TRACE(f.name);
    SetScreenBgColor(f.background, 0);
    if (f.blur) BitSetOn(gGameWork.SettingsBits, kSettingBlurRequest);
    SceneRender();
    EXPECT_FALSE(BitSetTest(gGameWork.SettingsBits, kSettingBlurRequest));
    const Pixels p = ReadWindow();
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(Monitor0(p, 320, 240)[k], f.grey, 3) << k;
  }
  EXPECT_EQ(TakeGlError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The blur reads the frame before as it was drawn, also when that frame was
// one of the cross fade, whose frozen picture is an older one: white frozen,
// then a black frame under the fade, then a blurred black frame shows black.
TEST_F(SceneEffectsTest, TheBlurAfterACrossFadeFrameLaysThatFramesPictureNotTheFrozenOne) {
  SetScreenBgColor(0xFFFFFFFFu, 0);
  SceneRender();  // frozen: white
  FadeInScreen0(1);
  FadeTask(nullptr);
  ASSERT_EQ(FadeGetState(0), static_cast<uint32_t>(kFadeInScreen0));
  SetScreenBgColor(0x000000FFu, 0);
  SceneRender();  // black under the frozen white
  FadeTask(nullptr);
  ASSERT_EQ(FadeGetState(0), static_cast<uint32_t>(kFadeIdle));
  BitSetOn(gGameWork.SettingsBits, kSettingBlurRequest);
  SceneRender();
  const Pixels p = ReadWindow();
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(Monitor0(p, 320, 240)[k], 0, 3) << k;
  EXPECT_EQ(TakeGlError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The reduced copy is taken from monitor 0's picture inset by 32 pixels on
// every side, so the trail is zoomed outward: x on the screen shows what was
// at 32 + 0.9 x. An edge at 160 trails at (160 - 32) / 0.9 = 142.
TEST_F(SceneEffectsTest, TheBlurTrailIsZoomedOutwardFromTheInsetCopy) {
  g_paint.kind = Paint::kLeftPart;
  g_paint.edge = 160.0f;
  SceneRender();
  g_paint.kind = Paint::kNothing;
  BitSetOn(gGameWork.SettingsBits, kSettingBlurRequest);
  SceneRender();
  const Pixels p = ReadWindow();
  struct Case {
    int x;
    int red;
  };
  const Case cases[] = {{40, 128}, {132, 128}, {152, 0}, {158, 0}, {400, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_NEAR(Monitor0(p, c.x, 240)[0], c.red, 8);
  }
  EXPECT_EQ(TakeGlError(), static_cast<GLenum>(GL_NO_ERROR));
}

// During the cross fade of screen 0 the picture saved before it stays
// frozen and is laid over the new scene with the fade colour's alpha byte,
// stepped by the fade task as the game steps it (255, 192, 128, 64, done).
TEST_F(SceneEffectsTest, TheCrossFadeLaysTheFrozenPictureOverTheNewSceneByTheFadeAlpha) {
  SetScreenBgColor(0xFFFFFFFFu, 0);
  SceneRender();  // the picture to freeze: white
  FadeInScreen0(4);
  SetScreenBgColor(0x0000FFFFu, 0);  // the new scene: blue
  const int alphas[] = {255, 192, 128, 64, 0};
  for (int a : alphas) {
    SCOPED_TRACE(a);
    FadeTask(nullptr);
    EXPECT_EQ(FadeGetState(0), a != 0 ? static_cast<uint32_t>(kFadeInScreen0) : static_cast<uint32_t>(kFadeIdle));
    SceneRender();
    const Pixels p = ReadWindow();
    const uint8_t* m0 = Monitor0(p, 320, 240);
    EXPECT_NEAR(m0[0], a, 3);
    EXPECT_NEAR(m0[1], a, 3);
    EXPECT_NEAR(m0[2], 255, 3);
  }
  EXPECT_EQ(TakeGlError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The low-resolution copy is mixed in at alpha 1 - factor, the factor
// clamped to 0..1: each pixel is factor x sharp + (1 - factor) x coarse.
// The scene is white left of monitor x 320 (scene column 512). Shown sharp,
// monitor pixel m samples the scene at 1.6 (m + 0.5): white up to 319, black
// from 320. The 160-wide copy samples the scene every 6.4 columns, white up
// to its pixel 79; magnified four times, pixel m samples it at
// (m + 0.5) / 4 - 0.5, so 318 to 321 take 7/8, 5/8, 3/8 and 1/8 of white.
TEST_F(SceneEffectsTest, TheLowResolutionMixLaysTheCoarseCopyAtOneMinusTheClampedFactor) {
  g_paint.kind = Paint::kLeftPart;
  g_paint.edge = 320.0f;
  const int first = 316;
  const float sharp[8] = {255, 255, 255, 255, 0, 0, 0, 0};
  const float coarse[8] = {255, 255, 223.125f, 159.375f, 95.625f, 31.875f, 0, 0};
  const float factors[] = {1.0f, 0.75f, 0.5f, 0.25f, 0.0f, -1.0f, 2.0f};
  for (float f : factors) {
    SCOPED_TRACE(f);
    SetLowResMixFactor(f);
    SceneRender();
    const Pixels p = ReadWindow();
    const float k = f < 0.0f ? 0.0f : f > 1.0f ? 1.0f : f;
    for (int n = 0; n < 8; ++n)
      EXPECT_NEAR(Monitor0(p, first + n, 240)[0], k * sharp[n] + (1.0f - k) * coarse[n], 4.0f) << "x " << first + n;
  }
  EXPECT_EQ(TakeGlError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
