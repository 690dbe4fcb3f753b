/*
 * Tests the two sprite animators, the full one with colours and the simple one without, by
 * stepping them and comparing values with hand-worked ones. An animator is zeroed, started on a
 * descriptor that points at a key table, then stepped once per frame. A key of n frames shows its
 * end values on step n, and only the step after that moves to the next key, loops, holds or ends.
 * Ending is the one case where the full animator's step returns 1.
 */
#include "effect/sprite_anim.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// x 0 -> 10, y 0 -> -5, width 1 -> 2, rotation 0 -> 90, alpha 0 -> 128 over 5.
const SpriteAnimKey kFade[] = {{0, 0, 10, -5, 1, 1, 2, 1, 0, 90, 0xFFFFFF00u, 0xFFFFFF80u, 5}};
// x 0 -> 10 over 10, then 10 -> 30 over 20; red 255 -> 0 in the first key.
const SpriteAnimKey kTwo[] = {{0, 0, 10, 0, 1, 1, 1, 1, 0, 0, 0xFF0000FFu, 0x000000FFu, 10},
                              {10, 0, 30, 0, 1, 1, 1, 1, 0, 0, 0x000000FFu, 0x000000FFu, 20}};
// The same movement as kTwo without the two colours, so both animators can be held to the same x
// values.
const SimpleSpriteAnimKey kSimpleTwo[] = {{0, 0, 10, 0, 1, 1, 1, 1, 0, 0, 10}, {10, 0, 30, 0, 1, 1, 1, 1, 0, 0, 20}};

// The descriptor keeps only a pointer to the keys, so the table must outlive it. Fields not set
// here stay 0 from the memset.
SpriteAnimDesc Desc(const SpriteAnimKey* keys, uint32_t count, uint32_t mode) {
  SpriteAnimDesc d;
  memset(&d, 0, sizeof d);
  d.keys = keys;
  d.cell = 7;
  d.key_count = count;
  d.loop_mode = mode;
  return d;
}

// Probes of one case must be listed by rising step, because the test only ever steps forward from
// one to the next.
struct Probe {
  int step;  // values after this many steps (0: right after the start)
  float x;
  float red, alpha;
  uint32_t active;
  uint32_t result;  // of that step
};

TEST(SpriteAnimTest, KeySetsAndModesGiveTheirValuesAtChosenFrames) {
  struct Case {
    const char* name;
    const SpriteAnimKey* keys;
    uint32_t count;
    uint32_t mode;
    std::vector<Probe> probes;
  };
  // In kTwo, step 11 is the first of the second key: 10 + 20 / 20 = 11. Step 31 is one past the
  // total of 30 frames, so looping gives x 1 and red 0.9 again, and step 61 does the same a round
  // later. Hold keeps x at 30 and stays active. Mode 3 goes back to the start of the last key
  // only, so step 31 gives 11 and step 51, twenty frames later, gives 11 again.
  const Case cases[] = {
      {"one key, stop",
       kFade,
       1,
       kSpriteAnimStop,
       {{0, 0, 1, 0, 1, 0},
        {1, 2, 1, 128.0f / 255 / 5, 1, 0},
        {4, 8, 1, 4 * 128.0f / 255 / 5, 1, 0},
        {5, 10, 1, 128.0f / 255, 1, 0},
        {6, 10, 1, 128.0f / 255, 0, 1}}},
      {"two keys, loop",
       kTwo,
       2,
       kSpriteAnimLoop,
       {{1, 1, 0.9f, 1, 1, 0},
        {10, 10, 0, 1, 1, 0},
        {11, 11, 0, 1, 1, 0},
        {30, 30, 0, 1, 1, 0},
        {31, 1, 0.9f, 1, 1, 0},
        {61, 1, 0.9f, 1, 1, 0}}},
      {"two keys, hold", kTwo, 2, kSpriteAnimHold, {{30, 30, 0, 1, 1, 0}, {31, 30, 0, 1, 1, 0}, {90, 30, 0, 1, 1, 0}}},
      {"mode 3 replays the last key",
       kTwo,
       2,
       3,
       {{30, 30, 0, 1, 1, 0}, {31, 11, 0, 1, 1, 0}, {50, 30, 0, 1, 1, 0}, {51, 11, 0, 1, 1, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SpriteAnimDesc d = Desc(c.keys, c.count, c.mode);
    SpriteAnimator a;
    memset(&a, 0, sizeof a);
    SpriteAnimStart(&a, &d);
    EXPECT_EQ(a.cell, 7u);
    int done = 0;
    uint32_t result = 0;
    for (const Probe& p : c.probes) {
      SCOPED_TRACE(p.step);
      for (; done < p.step; ++done) result = SpriteAnimStep(&a);
      EXPECT_NEAR(a.x, p.x, 1e-4);
      EXPECT_NEAR(a.red, p.red, 1e-4);
      EXPECT_NEAR(a.alpha, p.alpha, 1e-4);
      EXPECT_EQ(a.active, p.active);
      // At step 0 no step has run yet, so there is no result to compare.
      if (p.step > 0) {
        EXPECT_EQ(result, p.result);
      }
    }
  }
}

TEST(SpriteAnimTest, FadeKeepsWhiteAndPacksTruncatedBytes) {
  SpriteAnimDesc d = Desc(kFade, 1, kSpriteAnimStop);
  SpriteAnimator a;
  memset(&a, 0, sizeof a);
  SpriteAnimStart(&a, &d);
  EXPECT_EQ(SpriteAnimColour(&a), 0xFFFFFF00u);
  // 128 * k / 5 is 25.6, 51.2, 76.8, 102.4 and 128, cut to whole bytes. The tolerance of 1 below
  // allows for a running sum that falls just under a whole number; the last value is checked
  // exactly after the loop.
  const uint32_t alpha_bytes[] = {25, 51, 76, 102, 128};
  for (uint32_t expected : alpha_bytes) {
    SpriteAnimStep(&a);
    EXPECT_EQ(SpriteAnimColour(&a) >> 8, 0xFFFFFFu);
    EXPECT_NEAR(static_cast<float>(SpriteAnimColour(&a) & 0xFF), static_cast<float>(expected), 1.0f);
  }
  EXPECT_EQ(SpriteAnimColour(&a), 0xFFFFFF80u);
  EXPECT_NEAR(a.width, 2.0f, 1e-5);
  EXPECT_NEAR(a.y, -5.0f, 1e-5);
  EXPECT_NEAR(a.rotation, 90.0f, 1e-4);
}

TEST(SpriteAnimTest, SecondStartIsIgnoredAndAnEndedAnimationStartsAgain) {
  SpriteAnimDesc fade = Desc(kFade, 1, kSpriteAnimStop);
  SpriteAnimDesc two = Desc(kTwo, 2, kSpriteAnimLoop);
  SpriteAnimator a;
  memset(&a, 0, sizeof a);
  SpriteAnimStart(&a, &fade);
  for (int i = 0; i < 3; ++i) SpriteAnimStep(&a);
  SpriteAnimStart(&a, &two);
  EXPECT_EQ(a.desc, &fade);
  // Three of five frames give x 10 * 3 / 5 = 6 with 2 frames left. Had the second start been
  // taken, x would be 0 and desc would be two.
  EXPECT_NEAR(a.x, 6.0f, 1e-4);
  EXPECT_EQ(a.frames_left, 2u);
  // Runs up to and including the step that returns 1, which clears active; after that a start is
  // accepted again.
  while (SpriteAnimStep(&a) == 0) {
  }
  SpriteAnimStart(&a, &two);
  EXPECT_EQ(a.desc, &two);
  EXPECT_EQ(a.key_index, 0u);
  EXPECT_EQ(a.active, 1u);
  EXPECT_NEAR(a.x, 0.0f, 1e-6);
  EXPECT_EQ(a.loop_mode, kSpriteAnimLoop);
}

// The last-key test is unsigned: a key count of 0 would never reach it and
// walk past the table, so such a descriptor does not start; a key of 0
// frames plays as one.
TEST(SpriteAnimTest, DescriptorsWithoutKeysDoNotStartAndZeroFrameKeysPlayOnce) {
  SpriteAnimDesc none = Desc(kTwo, 0, kSpriteAnimStop);
  SpriteAnimDesc null_keys = Desc(nullptr, 2, kSpriteAnimStop);
  const SpriteAnimDesc* refused[] = {&none, &null_keys, nullptr};
  for (const SpriteAnimDesc* d : refused) {
    SpriteAnimator a;
    memset(&a, 0, sizeof a);
    SpriteAnimStart(&a, d);
    EXPECT_EQ(a.active, 0u);
  }
  // With 0 frames x still goes from 0 to 4 on the first step, which returns 0, and the second step
  // ends the animation, just as a key of 1 frame would.
  const SpriteAnimKey zero[] = {{0, 0, 4, 0, 1, 1, 1, 1, 0, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, 0}};
  SpriteAnimDesc d = Desc(zero, 1, kSpriteAnimStop);
  SpriteAnimator a;
  memset(&a, 0, sizeof a);
  SpriteAnimStart(&a, &d);
  EXPECT_EQ(SpriteAnimStep(&a), 0u);
  EXPECT_NEAR(a.x, 4.0f, 1e-6);
  EXPECT_EQ(SpriteAnimStep(&a), 1u);
}

TEST(SpriteAnimTest, SimpleAnimatorLoopsOrStopsWithItsFlag) {
  struct Case {
    const char* name;
    uint32_t loop;
    float x_after_31;
    uint32_t active_after_31;
  };
  // After 31 steps the 30 frames are used up: stopping leaves x at the last end value, 30, and
  // looping is one frame into the first key, at 1.
  const Case cases[] = {{"stop", 0, 30, 0}, {"loop", 1, 1, 1}, {"any non-zero loops", 5, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SimpleSpriteAnimDesc d = {kSimpleTwo, 3, 2, 0, c.loop};
    SimpleSpriteAnimator a;
    memset(&a, 0, sizeof a);
    SimpleSpriteAnimStart(&a, &d);
    EXPECT_NEAR(a.x, 0.0f, 1e-6);
    for (int i = 0; i < 11; ++i) SimpleSpriteAnimStep(&a);
    EXPECT_NEAR(a.x, 11.0f, 1e-4);
    SimpleSpriteAnimStart(&a, &d);  // running: ignored
    EXPECT_NEAR(a.x, 11.0f, 1e-4);
    for (int i = 11; i < 31; ++i) SimpleSpriteAnimStep(&a);
    EXPECT_NEAR(a.x, c.x_after_31, 1e-4);
    EXPECT_EQ(a.active, c.active_after_31);
  }
}

}  // namespace
