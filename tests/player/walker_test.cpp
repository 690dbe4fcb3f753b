#include "framework/player_walker.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/bitset.h"
#include "effect/damage_overlay.h"
#include "tests/player/player_fixture.h"
#include "tests/world/stage_collision_fixture.h"

namespace {

constexpr uint32_t kFootstepGround = 0x400;
constexpr uint32_t kWallSurface = 4;

class WalkerTest : public PlayerBench {
 protected:
  void SetUp() override {
    PlayerBench::SetUp();
    std::vector<CollisionTriangle> floor;
    AddFloor(&floor, -60, -60, 60, 60, 0.0f, kFootstepGround);
    InstallStageCollision(floor, walls_);
    GetCommonStageParam()->stage_map_width = 100.0f;
    GetCommonStageParam()->stage_map_height = 100.0f;
    memset(GetCommonPlayerParam(), 0, sizeof(CommonPlayerParam));
    gGameWork.play.objects.walker = nullptr;
    walker = CreatePlayerWalker();
    ASSERT_NE(walker, nullptr);
    gGameWork.play.head.players_active = 1;
    // The damage overlay times the loss of a life.
    CreateDamageOverlayTask();
    UpdateTaskGroup(kGroupEffects);  // its set-up
    ASSERT_NE(GetDamageOverlayWork(), nullptr);
    Frames(1);  // the set-up runs on the first pass
  }
  // Frames, with the effects, until the condition holds: how many (at most 120).
  template <typename F>
  int FramesUntil(F done) {
    int n = 0;
    for (; n < 120 && !done(); ++n) {
      UpdateTaskGroup(kGroupEffects);
      UpdateTaskGroup(kGroupPlayer);
    }
    return n;
  }
  void TearDown() override {
    ClearStageCollision();
    PlayerBench::TearDown();
  }
  // The footsteps taken: each one starts the step count again.
  uint32_t Frames(int n) {
    uint32_t steps = 0;
    for (int i = 0; i < n; ++i) {
      const uint32_t before = walker->footstep_counter;
      UpdateTaskGroup(kGroupPlayer);
      steps += before > 0 && walker->footstep_counter == 0 && GetWalkerState(walker) == kWalkerWalk;
    }
    return steps;
  }
  void WalkTo(float x, float z) {
    WalkerRoute& r = walker->route;
    memset(&r, 0, sizeof r);
    r.points[0] = {walker->task.position.x, 0.0f, walker->task.position.z, 1, 0, 0};
    r.points[1] = {x, 0.0f, z, 1, 0, 0};
    r.count = 2;
    r.index = 1;
    SetWalkerState(walker, kWalkerWalk);
  }
  void Place(float x, float z) {
    walker->task.position = {x, 0.0f, z};
    walker->previous_position = walker->task.position;
  }

  std::vector<WallSegment> walls_;
  PlayerWalker* walker = nullptr;
};

// A wall along x = 2 facing the walker, and the others that a case adds.
class WalkerWallTest : public WalkerTest {
 protected:
  void SetUp() override {
    walls_.push_back(MakeWallSegment(2.0f, -60.0f, 2.0f, 60.0f, -1.0f, 0.0f, kWallSurface));
    WalkerTest::SetUp();
  }
};

TEST_F(WalkerTest, FootstepIntervalTruncatesEachTerm) {
  struct Case {
    const char* name;
    float s, fast, slow;
    int32_t interval;
  };
  const Case cases[] = {
      {"at speed_fast", 0.2f, 0.2f, 0.1f, 30},
      {"at speed_slow", 0.1f, 0.2f, 0.1f, 40},
      {"between: 0.15 gives 36, not 35", 0.15f, 0.2f, 0.1f, 36},
      {"far above fast: never below 20", 1.0f, 0.2f, 0.1f, 20},
      {"below slow: 0.1 x 99 is 9", 0.0f, 0.2f, 0.1f, 49},
      {"far below slow: at most 80", 0.0f, 0.2f, 0.19f, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FootstepInterval(c.s, c.fast, c.slow), c.interval);
  }
}

TEST_F(WalkerTest, RouteFollowingArrivesSlowsAndCountsFootsteps) {
  struct Case {
    const char* name;
    float start_x, target_x, target_z;
    int frames;
    uint8_t state;  // after the frames
    float x;        // where the walker stands then
    uint32_t footsteps;
  };
  const Case cases[] = {
      // 3 units at speed_slow 0.1: 30 steps, and the point counts as reached
      // once it is nearer than a step.
      {"arrives at the point", 0.0f, 3.0f, 0.0f, 31, kWalkerWait, 3.0f, 0},
      {"still on its way a frame short", 0.0f, 3.0f, 0.0f, 29, kWalkerWalk, 2.9f, 0},
      {"a point under the walker is reached at once", 1.0f, 1.0f, 0.0f, 1, kWalkerWait, 1.0f, 0},
      {"footsteps every 40 frames at speed_slow", 0.0f, 8.5f, 0.0f, 81, kWalkerWalk, 8.1f, 2},
      {"a step past the map edge is taken back", 49.95f, 55.0f, 0.0f, 5, kWalkerWalk, 49.95f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetWalkerState(walker, kWalkerWait);
    Place(c.start_x, 0.0f);
    walker->slow_counter = 0;
    walker->footstep_counter = 0;
    WalkTo(c.target_x, c.target_z);
    const uint32_t steps = Frames(c.frames);
    EXPECT_EQ(GetWalkerState(walker), c.state);
    EXPECT_NEAR(walker->task.position.x, c.x, 1e-3f);
    EXPECT_EQ(steps, c.footsteps);
    if (c.state == kWalkerWait) {
      EXPECT_EQ(walker->route.count, 0u);
      EXPECT_EQ(walker->touch_mode, kTouchWalkEnded);
    }
  }
}

TEST_F(WalkerTest, AWalkThatBarelyMovesGivesUpAfter120Frames) {
  // Points 0.01 apart: every frame reaches one with a step far below a third
  // of the speed.
  WalkerRoute& r = walker->route;
  memset(&r, 0, sizeof r);
  for (uint32_t i = 0; i < kRoutePoints; ++i) r.points[i] = {0.01f * i, 0.0f, 0.0f, 1, 0, 0};
  r.count = kRoutePoints;
  r.index = 1;
  SetWalkerState(walker, kWalkerWalk);
  Frames(1);
  EXPECT_EQ(walker->slow_counter, kSlowFrames);
  Frames(kSlowFrames - 1);
  EXPECT_EQ(GetWalkerState(walker), kWalkerWalk);
  Frames(1);
  EXPECT_EQ(GetWalkerState(walker), kWalkerWait);
  EXPECT_NEAR(walker->task.position.x, 0.01f * (kSlowFrames + 1), 1e-3f);
}

TEST_F(WalkerWallTest, AWalkSlidingAlongAWallGivesUpAfter360Frames) {
  // Aimed past the wall's end far away: the walker slides along it, moving
  // more than a third of its speed, so only the wall counter ends the walk.
  Place(1.5f, 0.0f);
  WalkTo(20.0f, 45.0f);
  Frames(1);
  EXPECT_EQ(walker->wall_counter, kWallFrames);
  Frames(kWallFrames - 1);
  EXPECT_EQ(GetWalkerState(walker), kWalkerWalk);
  EXPECT_LT(walker->task.position.x, 1.51f);  // held off the wall by its radius
  EXPECT_GT(walker->task.position.z, 20.0f);
  Frames(1);
  EXPECT_EQ(GetWalkerState(walker), kWalkerWait);
  EXPECT_EQ(walker->wall_counter, 0);

  // Straight into the wall the push leaves it still: the walk ends at once.
  Place(1.5f, 0.0f);
  WalkTo(10.0f, 0.0f);
  Frames(2);
  EXPECT_EQ(GetWalkerState(walker), kWalkerWait);
}

TEST_F(WalkerTest, DamageGuardsLivesAndAllPlayersDown) {
  // A hit: state 3, a guard of 300 frames from the hit, one life less once
  // the damage overlay has reached its key, then back to waiting.
  EXPECT_EQ(DamageAllPlayers(), 1);
  Frames(1);
  EXPECT_EQ(GetWalkerState(walker), kWalkerDamage);
  const int key = 1 + FramesUntil([&] { return walker->weapons[0].lives != 3; });
  EXPECT_LT(key, 120);
  EXPECT_EQ(walker->weapons[0].lives, 2);
  EXPECT_EQ(GetPlayerRecord(0)->lives, 2);
  const int guard_left = kHitGuardFrames + 1 - key;  // the guard starts on the hit's frame
  EXPECT_EQ(walker->weapons[0].damage_guard, guard_left);
  EXPECT_EQ(GetWalkerState(walker), kWalkerWait);
  EXPECT_EQ(DamageAllPlayers(), 0);
  Frames(guard_left - 1);
  EXPECT_EQ(DamageAllPlayers(), 0);
  Frames(1);
  EXPECT_EQ(DamageAllPlayers(), 1);
  EXPECT_LT(FramesUntil([&] { return walker->weapons[1].lives != 2; }), 120);
  EXPECT_EQ(walker->weapons[1].lives, 1);

  // After a continue the guard is 600.
  GetPlayerRecord(1)->flags = 0;
  RestorePlayer(0);
  EXPECT_EQ(walker->weapons[0].damage_guard, kContinueGuardFrames);
  Frames(kContinueGuardFrames - 1);
  EXPECT_EQ(DamageAllPlayers(), 0);

  struct Case {
    const char* name;
    int32_t lives[2];
    bool playing[2];
    uint8_t state;
    uint8_t debug_no_loss;
  };
  const Case cases[] = {
      {"one player, last life", {1, 3}, {true, false}, kWalkerDown, 0},
      {"two players, both fall together", {1, 1}, {true, true}, kWalkerDown, 0},
      {"two players, one falls", {1, 2}, {true, true}, kWalkerWait, 0},
      {"no life lost under the debug switch", {1, 1}, {true, true}, kWalkerWait, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    walker->task.group_byte1 = 0;
    SetWalkerState(walker, kWalkerWait);
    if (c.debug_no_loss) BitSetOn(DebugSwitches, 5);
    for (int p = 0; p < 2; ++p) {
      GetPlayerRecord(p)->flags = c.playing[p] ? kPlayerPlaying : 0;
      walker->weapons[p].lives = c.lives[p];
      walker->weapons[p].dead = 0;
      walker->weapons[p].damage_guard = 0;
      walker->weapons[p].hit = 0;
      ClearPlayerDamageFlag(walker, p);
    }
    EXPECT_EQ(DamageAllPlayers(), 1);
    Frames(1);
    FramesUntil([&] { return GetWalkerState(walker) != kWalkerDamage; });
    EXPECT_EQ(GetWalkerState(walker), c.state);
    EXPECT_EQ(WalkerBusy(), c.state == kWalkerDown ? 1 : 0);
    EXPECT_EQ(IsPlayerAlive(0), c.debug_no_loss || c.lives[0] > 1 ? 1 : 0);
    BitSetOff(DebugSwitches, 5);
  }
  // While halted nobody can be hit.
  EXPECT_EQ(DamageAllPlayers(), 0);
}

TEST_F(WalkerTest, AMissingWalkerAnswersForItself) {
  gGameWork.play.objects.walker = nullptr;
  EXPECT_EQ(WalkerBusy(), 1);
  EXPECT_EQ(IsPlayerAlive(0), 0);
  EXPECT_EQ(DamageAllPlayers(), 0);
  EXPECT_EQ(GetPlayerWeapons(0), nullptr);
  WalkerStop();
  WalkerHold(1);
  EXPECT_EQ(GetTouchMode(), kTouchIdle);
}

}  // namespace
