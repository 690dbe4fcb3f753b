// The scene render's copies onto the window halves, the overlay passes and
// the 2D forms, read back as pixels.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <vector>

#include "cabinet/gun_input.h"
#include "framework/bitset.h"
#include "framework/data_root.h"
#include "framework/game_work.h"
#include "render/draw2d.h"
#include "render/region_copy.h"
#include "render/render_init.h"
#include "render/scene_render.h"
#include "render/text_overlay.h"
#include "tests/gl/gl_context.h"
#include "tests/gl/render_fixture.h"
#include "tests/gl/window_pixels.h"

namespace {

// Sets the state that the scene render and the 2D drawing read, draws, and checks the window's
// pixels. The render set-up is shared by the whole process, so SetUp clears queues, fades and
// window before each test, and TearDown puts back backgrounds, settings and the region read mode.
// Some tests run a full SceneRender; others call one drawing function directly on the cleared
// window. Pixel rows are counted from the top, as in the 2D drawing.
class OverlayRenderTest : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    // A skip in the base SetUp returns only from that function, so this one has to check and stop
    // too.
    if (IsSkipped()) return;
    RenderInitOnDemoData();
    gGameWork.SettingsBits[0] = 0;
    ClearTextBuffers();
    ClearCreditQueue();
    SetScreenFadeColor(0, 0);
    SetScreenFadeColor(0, 1);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, 1280, 480);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    TakeGlError();
  }
  void TearDown() override {
    if (!IsSkipped()) {
      // Colours are packed as 0xRRGGBBAA, so this is opaque black.
      SetScreenBgColor(0x000000FFu, 0);
      SetScreenBgColor(0x000000FFu, 1);
      gGameWork.SettingsBits[0] = 0;
      SetRegionReadMode(kRegionReadScratch);
    }
    GlTest::TearDown();
  }
};

TEST_F(OverlayRenderTest, MonitorZeroIsTheRightHalfUnlessSwapped) {
  SetScreenBgColor(0xFF0000FFu, 0);
  SetScreenBgColor(0x0000FFFFu, 1);
  // Both read modes have to give the same picture, so every check below runs under each.
  for (RegionReadMode mode : {kRegionReadBarrier, kRegionReadScratch}) {
    SetRegionReadMode(mode);
    SCOPED_TRACE(GetRegionReadMode());
    for (bool swapped : {false, true}) {
      SCOPED_TRACE(swapped);
      if (swapped) BitSetOn(gGameWork.SettingsBits, kSettingScreensSwapped);
      else BitSetOff(gGameWork.SettingsBits, kSettingScreensSwapped);
      SceneRender();
      Pixels p = ReadWindow();
      // The first, a middle and the last column of each half, so a copy that is one pixel off at
      // the seam or the border shows.
      for (int x : {0, 320, 639, 640, 960, 1279}) {
        SCOPED_TRACE(x);
        // At x 700 this is true unswapped (red, monitor 0) and false swapped (blue, monitor 1); at
        // x 100 it is the other way round.
        const bool red = (x >= 640) != swapped;
        EXPECT_EQ(p.At(x, 240)[0], red ? 255 : 0);
        EXPECT_EQ(p.At(x, 240)[2], red ? 0 : 255);
      }
    }
  }
  // Monitor 1 mirrors monitor 0 with bit 7.
  BitSetOff(gGameWork.SettingsBits, kSettingScreensSwapped);
  // With the swap off, x 100 belongs to monitor 1, whose own blue has red 0; only the mirrored red
  // of monitor 0 gives 255 there.
  BitSetOn(gGameWork.SettingsBits, kSettingMirrorMonitor);
  SceneRender();
  EXPECT_EQ(ReadWindow().At(100, 100)[0], 255);
  EXPECT_EQ(TakeGlError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(OverlayRenderTest, FadeColourCoversItsMonitor) {
  SetScreenBgColor(0xFFFFFFFFu, 0);
  SetScreenBgColor(0xFFFFFFFFu, 1);
  SetScreenFadeColor(0x00000080u, 0);  // half black over monitor 0
  SetScreenFadeColor(0x000000FFu, 1);
  SceneRender();
  Pixels p = ReadWindow();
  // Alpha 0x80 leaves 255 x (1 - 128/255) = 127 of the white; the tolerance of 2 takes up
  // rounding.
  EXPECT_NEAR(p.At(900, 300)[0], 127, 2);
  EXPECT_EQ(p.At(300, 300)[0], 0);
}

TEST_F(OverlayRenderTest, CreditFiguresAreCentredOnBothHalves) {
  CreditQueueText("12/15", 3);
  glViewport(0, 0, 1280, 480);
  DrawCreditQueue();
  Pixels p = ReadWindow();
  // The text is queued once, yet each half must show it at the same offsets.
  for (int half = 0; half < 2; ++half) {
    SCOPED_TRACE(half);
    const int x0 = 640 * half;
    EXPECT_EQ(p.Count(x0 + 200, 455, x0 + 248, 480), 0) << "nothing left of the label";
    EXPECT_GT(p.Count(x0 + 248, 455, x0 + 342, 480), 0) << "the label";
    EXPECT_GT(p.Count(x0 + 342, 455, x0 + 398, 480), 0) << "the figures";
    EXPECT_EQ(p.Count(x0 + 398, 455, x0 + 460, 480), 0) << "five cells of 10 after x 342";
    EXPECT_EQ(p.Count(x0, 0, x0 + 640, 450), 0);
  }
}

TEST_F(OverlayRenderTest, BufferOneTextIsDrawnInTheTargetLayoutWithItsColour) {
  PrintText(1, 1, 10, 20, 9, 0xFF0000FFu, "X");
  DrawTextBuffer(1);
  Pixels p = ReadWindow();
  int red = 0;
  // Screen 1 starts at x 640, so position (10, 20) gives columns 640 + 10 = 650 to 777 and rows 20
  // to 147.
  for (int y = 20; y < 148; ++y)
    for (int x = 650; x < 778; ++x) red += p.At(x, y)[0] > 128 && p.At(x, y)[1] < 40;
  EXPECT_GT(red, 200) << "a 128 x 128 red glyph on screen 1 (x 640 in the target layout)";
  EXPECT_EQ(p.Count(0, 0, 640, 480), 0);
  EXPECT_EQ(p.Count(778, 0, 1280, 480), 0);
  EXPECT_EQ(p.Count(640, 148, 1280, 480), 0);
}

TEST_F(OverlayRenderTest, BufferZeroTextGoesToTheWindowHalfOfItsMonitor) {
  PrintText8(0, 10, 10, "ERROR");
  for (bool swapped : {false, true}) {
    SCOPED_TRACE(swapped);
    // The window still holds the text of the pass before, which would fail the check on the other
    // half.
    glClear(GL_COLOR_BUFFER_BIT);
    // The unswapped pass runs first, on the bits SetUp zeroed, so the bit never has to be cleared
    // here.
    if (swapped) BitSetOn(gGameWork.SettingsBits, kSettingScreensSwapped);
    DrawTextBuffer(0);
    Pixels p = ReadWindow();
    const int x0 = swapped ? 0 : 640, other = swapped ? 640 : 0;
    // Text cells are 8 pixels: column 10 and row 10 start at (80, 80), and the five letters end at
    // x 80 + 5 x 8 = 120.
    EXPECT_GT(p.Count(x0 + 80, 80, x0 + 120, 88), 20);
    EXPECT_EQ(p.Count(x0 + 80, 88, x0 + 640, 480), 0);
    EXPECT_EQ(p.Count(other, 0, other + 640, 480), 0);
  }
}

TEST_F(OverlayRenderTest, QuarterTurnedQuadAndLineWidth) {
  Begin2D();
  // Must follow Begin2D, which sets less-or-equal; with ALWAYS, depth plays no part in what is
  // drawn.
  glDepthFunc(GL_ALWAYS);
  glViewport(0, 0, 640, 480);
  DrawTexRotated(320, 240, 100, 20, -1, 90, 0xFFFFFFFFu);
  Pixels p = ReadWindow();
  // Turned by 90 degrees about (320, 240), the 100 x 20 quad covers x 310 to 330 and y 190 to 290.
  // One pixel in from each edge, all 18 x 98 pixels must be lit; the checks below start one pixel
  // outside.
  EXPECT_EQ(p.Count(311, 191, 329, 289), 18 * 98);
  EXPECT_EQ(p.Count(0, 0, 309, 480) + p.Count(331, 0, 640, 480), 0);
  EXPECT_EQ(p.Count(309, 0, 331, 189) + p.Count(309, 291, 331, 480), 0);

  // The caller's width has to survive both calls, whatever width they draw with.
  glLineWidth(2.0f);
  DrawLine(0, 10, 100, 10, 3.0f, 0.5f, 0xFFFFFFFFu);
  DrawRectFrame(10, 10, 50, 50, 0.5f, 4.0f, 0xFFFFFFFFu);
  GLfloat width = 0;
  glGetFloatv(GL_LINE_WIDTH, &width);
  EXPECT_EQ(width, 2.0f);
  glLineWidth(1.0f);
  EXPECT_EQ(TakeGlError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(OverlayRenderTest, TexturedQuadsSitAtDepthOneLikeTheShapes) {
  // In the 2D state's own depth test (less-or-equal, writes on) a textured
  // quad and a filled rectangle at depth 1.0 drawn over it both show.
  Begin2D();
  glViewport(0, 0, 640, 480);
  DrawTex(100, 100, 50, 50, -1, 0xFF0000FFu);
  GLfloat depth = 0.0f;
  // GL counts rows from the bottom: 480 - 120 = 360 is row 119 from the top, inside the quad's
  // rows 100 to 149.
  glReadPixels(120, 480 - 120, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
  EXPECT_FLOAT_EQ(depth, 1.0f);
  // Equal depth passes the less-or-equal test; had the quad been stored any nearer, this fill
  // would be rejected and the pixel would stay red.
  FillRect(100, 100, 50, 50, 1.0f, 0x00FF00FFu);
  Pixels p = ReadWindow();
  EXPECT_EQ(p.At(120, 120)[0], 0);
  EXPECT_EQ(p.At(120, 120)[1], 255);
  SetCameraProjection();
  EXPECT_EQ(TakeGlError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(OverlayRenderTest, GunCursorsAreTheSheetsSpritesCentredAndHiddenOffScreen) {
  GunInput* guns[2] = {const_cast<GunInput*>(GetGunInput(0)), const_cast<GunInput*>(GetGunInput(1))};
  // The test writes into the shared gun state, so both records are kept and put back at the end.
  const GunInput saved[2] = {*guns[0], *guns[1]};
  guns[0]->held = guns[1]->held = 0;
  Begin2D();
  glDepthFunc(GL_ALWAYS);
  glViewport(0, 0, 640, 480);
  DrawGunCursor(100, 100, 0);
  DrawGunCursor(300, 200, 1);
  Pixels p = ReadWindow();
  // Each cursor is its 32 x 32 sprite with its centre on the aim point.
  EXPECT_GT(p.Count(84, 84, 116, 116), 0) << "player 1";
  EXPECT_GT(p.Count(284, 184, 316, 216), 0) << "player 2";
  // The two boxes don't overlap, so equal sums mean that nothing was drawn outside them.
  EXPECT_EQ(p.Count(0, 0, 640, 480), p.Count(84, 84, 116, 116) + p.Count(284, 184, 316, 216));
  bool same = true;
  for (int y = 0; y < 32 && same; ++y)
    for (int x = 0; x < 32 && same; ++x)
      for (int k = 0; k < 3; ++k) same = same && p.At(84 + x, 84 + y)[k] == p.At(284 + x, 184 + y)[k];
  EXPECT_FALSE(same) << "player 2 has a sprite of its own";
  GLboolean textured = GL_TRUE;
  glGetBooleanv(GL_TEXTURE_2D, &textured);
  EXPECT_FALSE(textured) << "texturing off afterwards";

  glClear(GL_COLOR_BUFFER_BIT);
  // One gun also holds the trigger, so hiding must depend on the off-screen bit and not on the
  // whole word.
  guns[0]->held = kGunOffScreen | kGunTrigger;
  guns[1]->held = kGunOffScreen;
  DrawGunCursor(100, 100, 0);
  DrawGunCursor(300, 200, 1);
  EXPECT_EQ(ReadWindow().Count(0, 0, 640, 480), 0) << "a gun pointing off the screen shows no cursor";
  *guns[0] = saved[0];
  *guns[1] = saved[1];
  SetCameraProjection();
  EXPECT_EQ(TakeGlError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
