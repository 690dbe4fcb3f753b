// The Velociraptor: the pounce holds the player and lets him go at its
// end, on a hit or death and when erased; a second one is refused while the
// first holds; neighbours shake out of step; a pack falling off the bridge
// calls out at most ten times and splashes once each.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "enemy/enemy_query.h"
#include "enemy/kind_veloci.h"
#include "framework/player_walker.h"
#include "render/angle.h"
#include "render/camera_object.h"
#include "tests/enemy/placed_kind_fixture.h"

namespace enemy_test {
namespace {

class KindVelociTest : public PlacedKindTest {
 protected:
  // The player stands in front of the raptors (they face +z), the camera
  // at his eye looking back at them.
  void SetUp() override {
    PlacedKindTest::SetUp();
    Player(0.0f, 0.0f, 2.5f);
    Camera(zvVec{0.0f, 1.6f, 2.5f}, zvVec{0.0f, 0.5f, 0.0f});
  }
  static EnemyWork* Holder() { return TestWalker()->seizing_enemy; }
  // Raptors side by side at x = 0, 0.5, 1, ...
  std::vector<EnemyWork*> Pack(int n, int32_t spawn_type = 0, int32_t stage_kind = 0) {
    ClearTaskGroup(kGroupEnemies);
    std::vector<Placed> rows;
    for (int i = 0; i < n; ++i) {
      Row r = Kind(i + 1, kEnemyVeloci, 0.5f * static_cast<float>(i), 0.0f);
      r.spawn_type = spawn_type;
      rows.push_back({r, 0.0f});
    }
    PlaceAt(rows, stage_kind);
    std::vector<EnemyWork*> pack;
    for (int i = 0; i < n; ++i) pack.push_back(Spawn(static_cast<uint32_t>(i)));
    return pack;
  }
};

TEST_F(KindVelociTest, APounceHoldsThePlayerUntilItsEndItsHitItsDeathOrItsErase) {
  enum End { kToTheEnd, kHit, kKilled, kErased };
  struct Case {
    const char* name;
    End end;
  };
  const Case cases[] = {{"to its end", kToTheEnd}, {"hit", kHit}, {"killed", kKilled}, {"erased", kErased}};
  // The game camera's record of the look-at hold.
  CameraObject camera;
  memset(&camera, 0, sizeof camera);
  camera.task.active = 1;
  camera.task.kind = kCameraGame;
  SetGameCamera(&camera);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWalker()->seizing_enemy = nullptr;
    std::vector<EnemyWork*> pack = Pack(2);
    EnemyWork* e = pack[0];
    EnemyWork* other = pack[1];
    e->look_at = 1;
    ASSERT_TRUE(Do(e, "lock_scratch_attack(1, 240)"));
    EXPECT_EQ(e->phase, kPounceLeap);
    EXPECT_EQ(Holder(), e);
    EXPECT_TRUE(VelociIsAttacking(e));
    EXPECT_FLOAT_EQ(camera.look_at_hold[0], 20.0f);
    EXPECT_FLOAT_EQ(camera.look_at_hold[1], 0.0f);
    // The second one is refused while the first holds him.
    ASSERT_TRUE(Do(other, "lock_scratch_attack(1, 240)"));
    EXPECT_NE(other->phase, kPounceLeap);
    EXPECT_EQ(Holder(), e);
    Frame(5);
    switch (c.end) {
      case kToTheEnd:
        EXPECT_GE(FramesUntil([&] { return e->phase >= kPounceBack; }, 1000), 0);
        break;
      case kHit:
        Shoot(e, 1, kNodeHip);
        Frame();
        EXPECT_EQ(EnemyAction(e), kActDamage);
        break;
      case kKilled:
        Kill(e, kNodeHip);
        Frame();
        EXPECT_EQ(EnemyAction(e), kActDie);
        break;
      case kErased:
        EnemySetAppear(e, 0);
        break;
    }
    EXPECT_FALSE(VelociIsAttacking(e));
    if (c.end != kErased) {
      EXPECT_EQ(Holder(), nullptr);
      EXPECT_FLOAT_EQ(camera.look_at_hold[0], -1.0f);
    }
    // Let go: another may pounce now (back where it stood: its refused
    // pounce ran it about meanwhile).
    other->task.group_byte2 = kActIdle;
    other->task.position = other->next_position = zvVec{0.5f, 0.0f, 0.0f};
    Face(other, 90.0f);
    ASSERT_TRUE(Do(other, "lock_scratch_attack(1, 240)"));
    EXPECT_EQ(other->phase, kPounceLeap);
    EXPECT_EQ(Holder(), other);
  }
  SetGameCamera(nullptr);
}

// A jump towards a point turns to it in the crouch and flies straight on:
// it lands on the line through the point, facing along it, whichever side
// the point lies.
TEST_F(KindVelociTest, ADirectedJumpTurnsInItsCrouchAndLandsOnTheLineToItsPoint) {
  struct Case {
    float x, z;  // the point; the raptor stands at the origin facing +z
  };
  const Case cases[] = {{6.0f, 0.0f}, {-4.0f, 4.0f}, {3.0f, -5.0f}, {-2.0f, -6.0f}};
  constexpr float kDegrees = 180.0f / 3.14159265f;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "towards (" << c.x << ", " << c.z << ")");
    EnemyWork* e = Pack(1)[0];
    char call[96];
    snprintf(call, sizeof call, "jump_target_dir(45, 0.25, %g, %g)", c.x, c.z);
    ASSERT_TRUE(Do(e, call));
    ASSERT_EQ(EnemyAction(e), kVelociJump);
    ASSERT_GE(FramesUntil([&] { return EnemyAction(e) != kVelociJump; }, 1000), 0);
    // Its way from the origin goes towards the point, and it still faces
    // along it.
    const zvVec at = e->task.position;
    const float way = atan2f(at.z, at.x) * kDegrees, aim = atan2f(c.z, c.x) * kDegrees;
    EXPECT_LT(fabsf(AngleDiffDeg(way, aim)), 3.0f) << at.x << ", " << at.z;
    EXPECT_LT(fabsf(AngleDiffDeg(ObjYawDeg(&e->task), aim)), 3.0f);
    EXPECT_GT(std::hypot(at.x, at.z), 2.0f);
  }
}

TEST_F(KindVelociTest, NeighboursShakeAtLeastTenFramesApart) {
  std::vector<EnemyWork*> pack = Pack(12);
  VelociResetShakeFrame();
  float previous = -1.0f;
  for (EnemyWork* e : pack) {
    srand(7);  // the same first draw for every one: only the redraws part them
    EnemyChangeAction(e, kVelociShake);
    const float f = e->task.model.frame;
    EXPECT_GE(f, 0.0f);
    EXPECT_LT(f, static_cast<float>(LastFrame(e) - 1));
    if (previous >= 0.0f) {
      EXPECT_GE(fabsf(f - previous), 10.0f);
    }
    previous = f;
  }
}

// A rare one has no model on this stage: its motions have no frames. The
// shake starts at frame 0 after a previous shake instead of drawing for
// ever, and the pounce aims its leap over one frame.
TEST_F(KindVelociTest, WithoutMotionFramesTheShakeAndTheLeapStillEnd) {
  std::vector<EnemyWork*> pack = Pack(1, kSpawnRareFirst);
  EnemyWork* e = pack[0];
  ASSERT_LT(LastFrame(e), 2);
  VelociResetShakeFrame();
  for (int i = 0; i < 2; ++i) {
    EnemyChangeAction(e, kVelociShake);
    EXPECT_FLOAT_EQ(e->task.model.frame, 0.0f);
  }
  e->task.group_byte2 = kActIdle;
  ASSERT_TRUE(Do(e, "lock_scratch_attack(1, 240)"));
  ASSERT_EQ(e->phase, kPounceLeap);
  const VelociWork* w = Veloci(e);
  for (float v : {w->leap_offset_step.x, w->leap_offset_step.z, w->leap_heading_step}) EXPECT_TRUE(std::isfinite(v));
  Frame(3);
  EXPECT_TRUE(std::isfinite(e->task.position.x) && std::isfinite(e->task.position.z));
}

TEST_F(KindVelociTest, APackFallingOffTheBridgeCallsAtMostTenTimesAndSplashesOnceEach) {
  constexpr int kPack = 15;
  std::vector<EnemyWork*> pack = Pack(kPack, kSpawnSpecial, 3);
  HearFromOrigin();
  SoundLogClear();
  VelociResetSoundCount();
  for (int i = 0; i < kPack; ++i) VelociStartBridgeFall(pack[static_cast<size_t>(i)], 1 + i % 3);
  Frame(200);
  EXPECT_EQ(VelociSoundCount(), kVelociMaxFallCalls);
  EXPECT_EQ(SoundPlays(15 * 256), static_cast<uint32_t>(kVelociMaxFallCalls));
  EXPECT_EQ(SoundPlays(13 * 256 + 14), static_cast<uint32_t>(kPack));
  for (EnemyWork* e : pack) EXPECT_LT(e->task.position.y, -2.0f);
  // Off the bridge stage nobody falls.
  std::vector<EnemyWork*> safe = Pack(1, kSpawnSpecial, 0);
  VelociStartBridgeFall(safe[0], 1);
  Frame(30);
  EXPECT_FLOAT_EQ(safe[0]->task.position.y, 0.0f);
}

// look_back() turns the raptors towards the side the player stands on (a
// positive angle to him is his right), as the other kinds do;
// look_back_right_or_left keeps the side it is given.
TEST_F(KindVelociTest, TheRaptorsLookBackTowardsThePlayersSide) {
  auto MotionName = [](const EnemyWork* e) {
    return std::string(e->motion_names != nullptr && e->motion_no >= 0 ? e->motion_names[e->motion_no] : "");
  };
  struct Kind {
    int32_t kind;
    const char* prefix;
  };
  for (const Kind& k : {Kind{kEnemyVeloci, "VELOCI_"}, Kind{kEnemyOvi, "OVI_"}}) {
    std::string sides;
    for (float x : {30.0f, -30.0f}) {
      SCOPED_TRACE(std::string(k.prefix) + (x > 0 ? "player at +x" : "player at -x"));
      Player(x, 0.0f, 0.0f);
      EnemyWork* e = Make(k.kind, 0.0f, 0.0f, 0.0f);
      const char side = EnemyTargetAngle(&e->task, GetWalkerPosition()) > 0.0f ? 'R' : 'L';
      sides += side;
      ASSERT_TRUE(Do(e, "look_back()"));
      EXPECT_EQ(MotionName(e), std::string(k.prefix) + "TURN_AROUND_" + side);
      e = Make(k.kind, 0.0f, 0.0f, 0.0f);
      ASSERT_TRUE(Do(e, "look_back_right_or_left(1)"));
      EXPECT_EQ(MotionName(e), std::string(k.prefix) + "TURN_AROUND_L");
    }
    EXPECT_TRUE(sides == "RL" || sides == "LR") << "the player on either side: " << sides;
  }
}

}  // namespace
}  // namespace enemy_test
