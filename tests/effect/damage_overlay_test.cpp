#include "effect/damage_overlay.h"

#include <gtest/gtest.h>

#include <vector>

#include "render/camera_object.h"
#include "tests/effect/effect_fixture.h"

namespace {

class DamageOverlayTest : public EffectTest {
 protected:
  void SetUp() override {
    EffectTest::SetUp();
    camera_ = CreateGameCamera();
    ASSERT_NE(camera_, nullptr);
    CreateDamageOverlayTask();
    Step(1);  // the init
    work_ = GetDamageOverlayWork();
    ASSERT_NE(work_, nullptr);
  }
  int InUse() const {
    int n = 0;
    for (const DamageOverlaySlot& s : work_->slots) n += s.in_use != 0;
    return n;
  }
  // The overlay's shake reached the game camera.
  uint32_t Shaken() const { return camera_->shake_strength == kDamageShake ? 1u : 0u; }
  static constexpr float kDamageShake = 33.6f;
  DamageOverlayWork* work_ = nullptr;
  CameraObject* camera_ = nullptr;
};

TEST_F(DamageOverlayTest, KindsHaveTheirLengthsPlacesAndMarkedFrame) {
  struct Case {
    uint32_t kind, players;
    int length;
    int marked_step;  // steps after the start at which the life is taken
    float x, y, side;
    uint32_t shakes;
    uint32_t first_texture;
  };
  const Case cases[] = {
      {0, 2, 40, 28, 224.0f, -16.0f, 512.0f, 1, 660},
      {0, 1, 40, 28, 64.0f, -16.0f, 512.0f, 1, 660},
      {1, 1, 77, 45, 64.0f, -16.0f, 512.0f, 0, 900},
      {2, 1, 60, 33, 166.4f, 86.4f, 307.2f, 1, 560},
      {2, 2, 60, 33, 352.0f, 112.0f, 256.0f, 1, 560},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", " << c.players << " players");
    memset(work_, 0, sizeof *work_);
    StopCameraShake(camera_);
    StartDamageOverlay(c.kind, 1, c.players);
    const DamageOverlaySlot& s = work_->slots[0];
    EXPECT_FLOAT_EQ(s.x, c.x);
    EXPECT_FLOAT_EQ(s.y, c.y);
    EXPECT_FLOAT_EQ(s.width, c.side);
    EXPECT_EQ(s.texture, c.first_texture);
    EXPECT_EQ(Shaken(), c.shakes);
    std::vector<int> marked;
    int freed_at = -1;
    for (int step = 1; step <= 100 && freed_at < 0; ++step) {
      Step(1);
      if (DamageOverlayKeyReached(1)) marked.push_back(step);
      EXPECT_EQ(DamageOverlayKeyReached(0), 0u);
      if (!s.in_use) freed_at = step;
    }
    // A bite's blood follow-up marks its frame too; it starts in a later
    // slot during the bite's 18th step and takes its own first step then.
    const std::vector<int> expected =
        c.kind == 1 ? std::vector<int>{c.marked_step, 17 + 33} : std::vector<int>{c.marked_step};
    EXPECT_EQ(marked, expected);
    EXPECT_EQ(freed_at, c.length + 1);
  }
}

// The bite's follow-up blood goes to the player hit last and lands on that
// player's half: the bitten one when nobody was hit since, else the other.
TEST_F(DamageOverlayTest, BiteFollowUpGoesToTheLastPlayerHitOnThatHalf) {
  struct Case {
    const char* name;
    bool other_hit_since;  // player 1 takes a claw between bite and blood
    uint32_t player;
    float x;
  };
  const Case cases[] = {
      {"only the bite", false, 0, 32.0f},
      {"the other player hit since", true, 1, 352.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    memset(work_, 0, sizeof *work_);
    StartDamageOverlay(1, 0, 2);
    EXPECT_FLOAT_EQ(work_->slots[0].x, -96.0f);
    if (c.other_hit_since) {
      StartDamageOverlay(0, 1, 2);
      EXPECT_FLOAT_EQ(work_->slots[1].x, 224.0f);
    }
    const int before = InUse();
    Step(17);
    EXPECT_EQ(InUse(), before);
    Step(1);
    ASSERT_EQ(InUse(), before + 1);
    const DamageOverlaySlot& blood = work_->slots[before];
    EXPECT_EQ(blood.kind, 2u);
    EXPECT_EQ(blood.player, c.player);
    EXPECT_FLOAT_EQ(blood.x, c.x);
    EXPECT_FLOAT_EQ(blood.y, 112.0f);
    // The bite stood still until then and shakes afterwards.
    EXPECT_EQ(work_->slots[0].jitter_x, 0.0f);
    EXPECT_EQ(work_->slots[0].jitter_y, 0.0f);
  }
}

TEST_F(DamageOverlayTest, FadesInAndOutAndFollowsViolence) {
  SetViolence(kViolenceOff);
  StartDamageOverlay(0, 0, 1);
  const DamageOverlaySlot& s = work_->slots[0];
  EXPECT_EQ(s.texture, 680u);
  const uint32_t alpha_first[5] = {0, 51, 102, 153, 204};
  for (uint32_t a : alpha_first) {
    Step(1);
    EXPECT_EQ(s.colour, 0xFFFFFF00u | a);
  }
  Step(1);
  EXPECT_EQ(s.colour, 0xFFFFFFFFu);
  EXPECT_EQ(s.texture, 681u);  // the first hold of 4 is over
  Step(25);                    // the 31st step starts with 10 frames left
  EXPECT_EQ(s.colour & 0xFF, static_cast<uint32_t>(10 / 14.0f * 255));
  EXPECT_EQ(s.texture, 685u);
}

TEST_F(DamageOverlayTest, ClearRequestRemovesOverlaysBeforeTheirMarkedFrame) {
  StartDamageOverlay(2, 0, 1);
  Step(10);
  ClearDamageOverlays();
  Step(1);
  EXPECT_EQ(InUse(), 0);
  for (int i = 0; i < 40; ++i) {
    Step(1);
    EXPECT_EQ(DamageOverlayKeyReached(0), 0u);
  }
}

TEST_F(DamageOverlayTest, AGoneObjectTakesNoOverlaysEvenWhenItsSlotIsReused) {
  ResetTaskSystem();
  camera_ = CreateGameCamera();
  CreateTask(kGroupEffects, kEffectDust);  // the overlay's old slot
  StartDamageOverlay(0, 0, 1);
  ClearDamageOverlays();
  EXPECT_EQ(GetDamageOverlayWork(), nullptr);
  EXPECT_EQ(DamageOverlayKeyReached(0), 0u);
  EXPECT_EQ(Shaken(), 0u);
}

TEST_F(DamageOverlayTest, EightSlotsAtMostAndBadRequestsAreDropped) {
  for (int i = 0; i < 9; ++i) StartDamageOverlay(0, 0, 2);
  EXPECT_EQ(InUse(), 8);
  EXPECT_EQ(EffectDrops(kPoolDamageOverlay), 1u);
  memset(work_, 0, sizeof *work_);
  StartDamageOverlay(3, 0, 2);
  StartDamageOverlay(0, 2, 2);
  EXPECT_EQ(InUse(), 0);
}

}  // namespace
