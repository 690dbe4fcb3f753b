// The free-move player on the debug pad and the meter bars' scale.
#include <gtest/gtest.h>

#include "cabinet/debug_tools.h"
#include "cabinet/meters.h"
#include "framework/debug_input.h"

namespace {

// Each case starts from a new player at z 15.9 and heading 180, then holds its keys for the given
// frames. Ten frames up take z from 15.9 to 13.9, so 0.2 a frame; three frames of select and up
// raise the eye by 0.1 each.
TEST(FreeMovePlayer, ThePadWalksTurnsAndChangesTheView) {
  struct Case {
    const char* name;
    uint32_t held;
    int frames;
    float x, z, heading, eye;
    int32_t fov;
    int32_t state;
  };
  const Case cases[] = {
      {"nothing held", 0, 5, 0.0f, 15.9f, 180.0f, 0.0f, 10922, 0},
      {"up walks forward along the heading", kPadUp, 10, 0.0f, 13.9f, 180.0f, 0.0f, 10922, 1},
      {"down walks back", kPadDown, 5, 0.0f, 16.9f, 180.0f, 0.0f, 10922, 1},
      {"right turns 2 degrees a frame", kPadRight, 45, 0.0f, 15.9f, 270.0f, 0.0f, 10922, 0},
      {"select and up raise the eye", kPadZ | kPadUp, 3, 0.0f, 15.9f, 180.0f, 0.3f, 10922, 0},
      {"select and left narrow the view", kPadZ | kPadLeft, 2, 0.0f, 15.9f, 180.0f, 0.0f, 10722, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreeMovePlayer p;
    // The eye offset and the view angle are read from outside the player, so creating one must
    // reset them, or the 0.3 of one case would show in the next.
    FreeMoveCreate(&p);
    for (int i = 0; i < c.frames; ++i) FreeMoveUpdate(&p, c.held);
    EXPECT_NEAR(p.pos[0], c.x, 1e-3f);
    EXPECT_NEAR(p.pos[2], c.z, 1e-3f);
    EXPECT_NEAR(p.heading, c.heading, 1e-3f);
    EXPECT_NEAR(GetDebugEyeOffset(), c.eye, 1e-4f);
    EXPECT_EQ(GetDebugFov(), c.fov);
    EXPECT_EQ(p.state, c.state);
    FreeMoveUpdate(&p, 0);
    EXPECT_EQ(p.state, 0) << "letting go stands still";
  }
}

TEST(MeterBars, AFrameBudgetFillsTheBarToTheRedMark) {
  EXPECT_EQ(MeterBarLength(16666, false), 480);  // x 64 + 480 = the mark at 544
  EXPECT_EQ(MeterBarLength(16666, true), 240);
  // The product with 480 needs 64 bits; the length, about 123.7 million, still fits an int and is
  // not clamped.
  EXPECT_EQ(MeterBarLength(0xFFFFFFFFu, false), static_cast<int>(0xFFFFFFFFull * 480 / 16666));
}

}  // namespace
