/*
 * Spawns shots and surface impacts into the effect pools, steps the effects group frame by frame
 * and reads the pools back. A shot takes its mark, and in flesh a hit mark, at the spawn; sparks,
 * surface impacts and puffs follow when the mark's frame reaches 3. Many checks read slot 0 of a
 * pool and so count on a fresh one, which is why cases that spawn in a loop reset the task system
 * and make their class objects again.
 */
#include "effect/impact.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/effect/effect_fixture.h"

namespace {

class ImpactTest : public EffectTest {
 protected:
  // The base SetUp empties the task pools, so the class objects have to be made after it.
  void SetUp() override {
    EffectTest::SetUp();
    MakeClass(kEffectSurfaceImpact);
    MakeClass(kEffectShotImpact);
  }
};

// Works for pools whose records have in_use; surface impacts are marked by active instead and are
// counted by hand.
template <typename T>
int Count(const T* pool, int n) {
  int used = 0;
  for (int i = 0; i < n; ++i) used += pool[i].in_use != 0;
  return used;
}

TEST_F(ImpactTest, FadeCurveRisesOverThreeFramesForTheShotGunAndSixForTheOthers) {
  struct Case {
    uint8_t set, type;
    float frame, length;
    float a, grow;
  };
  // With T the frames of rise, a is frame / T up to T and (length - frame) / (length - T) after
  // it: the shot gun at 11.5 of 20 gives 8.5 / 17 = 0.5. While the shot gun's mark rises, its size
  // factor is 0.5 + 1.5a, so a = 0.5 gives 1.25.
  const Case cases[] = {
      {0, kMarkPlain, 1.5f, 20, 0.5f, 1.25f},     // shot gun: T = 3, grows from half size
      {0, kMarkPlain, 3, 20, 1.0f, 2.0f},
      {0, kMarkPlain, 11.5f, 20, 0.5f, 1.0f},     // then 2a
      {1, kMarkPlain, 3, 16, 0.5f, 0.5f},         // rifle: T = 6, size follows a
      {1, kMarkPlain, 6, 16, 1.0f, 1.0f},
      {2, kMarkPlain, 11, 16, 0.5f, 0.5f},        // bow gun over the rest of its 16
      {2, kMarkVariant, 3, 16, 0.5f, 1.25f},      // variant marks grow as the shot gun's
      {1, kMarkPlain, 6, 6, 1.0f, 1.0f},          // a length of T does not divide by 0
      {1, kMarkPlain, 7, 6, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "set " << int(c.set) << " type " << int(c.type) << " frame " << c.frame);
    ShotMark m = {};
    m.mark_set = c.set;
    m.type = c.type;
    m.frame = c.frame;
    m.length = c.length;
    // Starts at a value no case expects, so a call that leaves grow unwritten fails.
    float grow = -1.0f;
    EXPECT_NEAR(ShotMarkFade(m, &grow), c.a, 1e-6);
    EXPECT_NEAR(grow, c.grow, 1e-6);
  }
}

// A rifle shot in flesh: the flesh flip-book follows VIOLENCE, a 51-pixel
// mark lives 16 frames and throws 22 sparks at frame 3.
TEST_F(ImpactTest, RifleShotInFleshFollowsTheViolenceSetting) {
  struct Case {
    const char* name;
    uint32_t violence;
    uint8_t flags;
    int hit_marks;
    uint32_t first_texture;
  };
  const Case cases[] = {
      {"RED", kViolenceRed, 0x0B, 1, 520},
      {"YELLOW", kViolenceYellow, 0x0B, 1, 540},
      {"OFF", kViolenceOff, 0x0B, 0, 0},
      {"kill emitter attached", kViolenceRed, 0x0B | kHitKillEmitter, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetTaskSystem();
    MakeClass(kEffectShotImpact);
    SetViolence(c.violence);
    SpawnShotImpact(0, 320, 240, 0, 0, -10, 10, 1, c.flags, 0, 0);
    ASSERT_EQ(Count(HitMarkPool(), kHitMarkSlots), c.hit_marks);
    const ShotMark& m = ShotMarkPool()[0];
    EXPECT_EQ(m.type, kMarkPlain);
    EXPECT_FLOAT_EQ(m.size, 51.0f);
    EXPECT_FLOAT_EQ(m.length, 16.0f);
    EXPECT_EQ(m.delay, 0u);
    if (c.hit_marks) {
      const HitMark& h = HitMarkPool()[0];
      EXPECT_EQ(HitMarkTexture(h), c.first_texture);
      EXPECT_EQ(h.row->key_count, 19u);
    }
    Step(2);
    EXPECT_EQ(Count(ImpactSpritePool(), kImpactSpriteSlots), 0);
    Step(1);
    EXPECT_EQ(m.frame, 3.0f);
    EXPECT_EQ(Count(ImpactSpritePool(), kImpactSpriteSlots), 22);
    if (c.hit_marks) {
      // 19 keys of two frames make 38, so after 3 + 35 steps the texture is the first plus 18, and
      // one more step frees the slot.
      Step(35);  // 38 frames: the last key's second frame
      EXPECT_EQ(HitMarkTexture(HitMarkPool()[0]), c.first_texture + 18);
      EXPECT_EQ(HitMarkPool()[0].in_use, 1u);
      Step(1);
      EXPECT_EQ(HitMarkPool()[0].in_use, 0u);
    }
  }
}

// A miss keeps the gun's screen point while the camera moves; a hit mark
// follows its world point.
TEST_F(ImpactTest, MissMarksAreNeverProjectedAgain) {
  PlaceCamera(0, 0, 0, 0, 0, -1);
  SpawnShotImpact(0, 100, 200, 0, 0, -10, 10, 1, 0, 0, 0);
  SpawnShotImpact(0, 320, 240, 0, 0, -10, 10, 1, 9, 1, 0);
  const ShotMark& miss = ShotMarkPool()[0];
  const ShotMark& hit = ShotMarkPool()[1];
  ASSERT_EQ(miss.type, kMarkMiss);
  EXPECT_FLOAT_EQ(miss.size, 96.0f);
  EXPECT_NEAR(hit.sx, 320.0f, 1e-3);
  // The eye moves 2 units right with its direction unchanged, so a point at x = 0 and 10 units
  // ahead slides left from the centre, 320.
  PlaceCamera(2, 0, 0, 2, 0, -1);
  Step(5);
  EXPECT_FLOAT_EQ(miss.sx, 100.0f);
  EXPECT_FLOAT_EQ(miss.sy, 200.0f);
  EXPECT_LT(hit.sx, 300.0f);
  Step(19);
  EXPECT_EQ(miss.in_use, 1u);  // frame 24: drawn at size 0
  Step(1);
  EXPECT_EQ(miss.in_use, 0u);
}

TEST_F(ImpactTest, ShotGunMissWaitsUpToSixFrames) {
  int seen[7] = {};
  // The delay is random, so 200 seeds are tried: each result must lie within 0 to 6, and all seven
  // values must turn up at least once.
  for (unsigned seed = 1; seed <= 200; ++seed) {
    ResetTaskSystem();
    MakeClass(kEffectShotImpact);
    srand(seed);
    SpawnShotImpact(0, 100, 200, 0, 0, -10, 10, 0, 0, 0, 0);
    const uint32_t d = ShotMarkPool()[0].delay;
    ASSERT_LE(d, 6u);
    seen[d] += 1;
  }
  for (int d = 0; d <= 6; ++d) EXPECT_GT(seen[d], 0) << d;
}

TEST_F(ImpactTest, SurfaceFlagsPickTheRowAndItsRaise) {
  struct Case {
    const char* name;
    uint32_t flags;
    bool starts;
    uint32_t first_texture;
    float raise;
    int frames;  // of the whole animation
  };
  const Case cases[] = {
      {"only flag 32", 32, true, 316, 0.12f, 27},
      {"flags 32 and 4", 36, true, 300, 0.3f, 32},
      {"flag 1", 1, true, 300, 0.3f, 32},
      {"no flags", 0, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetTaskSystem();
    MakeClass(kEffectSurfaceImpact);
    SpawnSurfaceImpact(1, 2, 3, 0, c.flags);
    const SurfaceImpact& s = SurfaceImpactPool()[0];
    ASSERT_EQ(s.active != 0, c.starts);
    if (!c.starts) continue;
    EXPECT_EQ(s.row->frames[0].texture, c.first_texture);
    EXPECT_NEAR(s.y, 2.0f + c.raise, 1e-6);
    // The impact still stands on its last frame after this many steps and goes on the next: a row
    // of 27 frames is freed by step 28.
    Step(c.frames);
    EXPECT_EQ(s.active, 1u);
    EXPECT_EQ(s.frame_index, s.row->frame_count - 1);
    Step(1);
    EXPECT_EQ(s.active, 0u);
  }
  ResetTaskSystem();
  MakeClass(kEffectSurfaceImpact);
  // The fourth argument is a delay: with 3 the slot is held as pending first and is active after
  // the third step.
  SpawnSurfaceImpact(1, 2, 3, 3, 32);
  EXPECT_EQ(SurfaceImpactPool()[0].pending, 1u);
  Step(3);
  EXPECT_EQ(SurfaceImpactPool()[0].active, 1u);
}

TEST_F(ImpactTest, ShotGunPelletStartsASurfaceImpactOrARisingPuffAtFrameThree) {
  struct Case {
    const char* name;
    uint8_t flags;
    int surfaces, puffs;
  };
  // The flags differ in bit 2 alone, 9 against 0x0B, and that bit turns the surface impact into a
  // puff.
  const Case cases[] = {{"stage surface", 9, 1, 0}, {"flesh", 0x0B, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetTaskSystem();
    MakeClass(kEffectSurfaceImpact);
    MakeClass(kEffectShotImpact);
    SpawnShotImpact(0, 320, 240, 0, 0, -10, 10, 0, c.flags, 4, 0);
    const ShotMark& m = ShotMarkPool()[0];
    // The mark's frames count only after its random delay, so a delay of 4 needs 4 + 3 = 7 steps
    // to reach frame 3.
    Step(static_cast<int>(m.delay) + 3);
    EXPECT_EQ(m.frame, 3.0f);
    int surfaces = 0;
    for (int i = 0; i < kSurfaceImpactSlots; ++i) surfaces += SurfaceImpactPool()[i].active != 0;
    EXPECT_EQ(surfaces, c.surfaces);
    EXPECT_EQ(Count(RisingPuffPool(), kRisingPuffSlots), c.puffs);
    EXPECT_EQ(Count(ImpactSpritePool(), kImpactSpriteSlots), 6);  // hit flag 8: the shot gun's sparks
  }
}

TEST_F(ImpactTest, HardPartsThrowChipsThatFallSpinAndFade) {
  srand(3);
  SpawnShotImpact(0, 320, 240, 0, 0, -10, 10, 1, 0x29, 0, 0);
  // The chips are there before any step, unlike sparks, so slot 0 holds a chip.
  ASSERT_EQ(Count(ImpactSpritePool(), kImpactSpriteSlots), 12);
  const ImpactSprite& chip = ImpactSpritePool()[0];
  EXPECT_EQ(chip.kind, 3u);
  EXPECT_LE(chip.length, 32.0f);
  EXPECT_GT(chip.length, 32.0f * 0.4f);
  const float oy = chip.oy, angle = chip.angle;
  Step(3);
  EXPECT_FLOAT_EQ(chip.angle, angle + 3 * chip.spin);
  EXPECT_GT(chip.fall, 0.0f);  // gravity
  EXPECT_NE(chip.oy, oy);
}

// Divisors taken from the tables (a fifth of a size, most of a life) are
// at least 1, so short lives and small sizes never divide by zero.
TEST_F(ImpactTest, TableDerivedModuloNeverDividesByZero) {
  const int divisors[] = {0, 1, -4, 7};
  for (int d : divisors) {
    SCOPED_TRACE(d);
    for (int i = 0; i < 20; ++i) {
      const int r = RandMod(d);
      EXPECT_GE(r, 0);
      EXPECT_LT(r, d > 1 ? d : 1);
    }
  }
}

TEST_F(ImpactTest, FullPoolsDropAndCount) {
  for (int i = 0; i < kShotMarkSlots + 3; ++i) SpawnShotImpact(0, 0, 0, 0, 0, 0, 0, 1, 9, 0, 0);
  EXPECT_EQ(Count(ShotMarkPool(), kShotMarkSlots), kShotMarkSlots);
  EXPECT_EQ(EffectDrops(kPoolShotMark), 3u);
  // Being in_use is enough to keep a slot taken: the last five are given no frames_left here, yet
  // none of the 12 chips finds a place and each counts as a drop.
  for (int i = 0; i < kImpactSpriteSlots; ++i) ImpactSpritePool()[i].in_use = 1;
  for (int i = 0; i < kImpactSpriteSlots - 5; ++i) ImpactSpritePool()[i].frames_left = 100;
  SpawnShotImpact(0, 0, 0, 0, 0, 0, 0, 1, 0x29, 0, 0);
  EXPECT_EQ(EffectDrops(kPoolImpactSprite), 12u);
}

}  // namespace
