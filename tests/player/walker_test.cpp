#include "framework/player_walker.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/bitset.h"
#include "effect/damage_overlay.h"
#include "enemy/enemy_work.h"
#include "framework/enemy_param.h"
#include "framework/player_services.h"
#include "render/camera_object.h"
#include "render/model_manager.h"
#include "render/scene_render.h"
#include "tests/hit_model_fixture.h"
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

// The walker at the origin facing +z with enemies of hand-made parts; the
// eye (the walker's own, no game camera) at the walker plus its camera
// offset, at the default field of view.
class WalkerEnemyTest : public WalkerTest {
 protected:
  void SetUp() override {
    WalkerTest::SetUp();
    SetGameCameraFov(kDefaultCameraFov);
  }
  void TearDown() override {
    ClearTaskGroup(kGroupEnemies);
    models_.Clear();
    GetModelManager()->camera = nullptr;
    WalkerTest::TearDown();
  }
  void Fresh(uint32_t enemies, float eye_height) {
    ClearTaskGroup(kGroupEnemies);
    models_.Clear();
    Place(0.0f, 0.0f);
    walker->direction = {0.0f, 0.0f, 1.0f};
    walker->camera_offset[0] = walker->camera_offset[2] = 0.0f;
    walker->camera_offset[1] = eye_height;
    walker->task.group_byte1 = 0;
    walker->hold = 0;
    for (int p = 0; p < 2; ++p) {
      GetPlayerRecord(p)->flags = kPlayerPlaying;
      walker->weapons[p].hit = 0;
      walker->weapons[p].damage_guard = 0;
      walker->weapons[p].dead = 0;
      GetPlayerStageStats(p)->enemies_sighted = 0;
    }
    StageEnemyList()->count = enemies;
  }
  // World x of the point `depth` ahead of the eye that shows at screen x:
  // the screen's right is the world's -x when looking along +z.
  static float WorldXAt(float screen_x, float depth) {
    const CameraRecord* c = GameCameraRecord();
    const float t = tanf(static_cast<float>(GetCameraFov(c)) / 2.0f * 2.0f * static_cast<float>(M_PI) / 65536.0f);
    return -(screen_x - 320.0f) / 320.0f * t * depth * c->data.aspect;
  }
  // The enemy's facing (its orientation's Z axis) in the ground plane.
  static void Face(EnemyWork* e, float x, float z) {
    zvMatIdentity(&e->task.orientation_matrix);
    const float n = sqrtf(x * x + z * z);
    zvMatrix& m = e->task.orientation_matrix;
    m.m[0] = z / n, m.m[2] = -x / n;
    m.m[8] = x / n, m.m[10] = z / n;
  }
  HitModels models_;
};

// With two players an attack goes to one: an enemy whose _Cdisp part shows
// in the screen's outer thirds hits the player on its side of the camera's
// facing (the enemy's position decides); in the middle third the enemy's
// facing against its line to the camera decides, by the side mode.
TEST_F(WalkerEnemyTest, AnAttackPicksThePlayerByScreenThirdAndFacing) {
  struct Case {
    const char* name;
    float screen_x;  // of the _Cdisp part, 10 ahead
    float enemy_x;   // screen x of the enemy's position; the part's when 0
    float face_x, face_z;
    int side_mode;
    bool first_plays;
    int player;  // hit, -1 none
  };
  // Facing (-1, -1) turns the enemy 45 degrees off its line to the camera
  // one way, (1, -1) the other way.
  const Case cases[] = {
      {"far left: player 1 whatever the facing", 100, 0, -1, -1, 0, true, 0},
      {"at x 210: still the outer third", 210, 0, -1, -1, 0, true, 0},
      {"at x 217: the middle, facing one way", 217, 0, -1, -1, 0, true, 1},
      {"at x 217, side mode 1", 217, 0, -1, -1, 1, true, 0},
      {"at x 217, facing the other way", 217, 0, 1, -1, 0, true, 0},
      {"far right: player 2 whatever the facing", 540, 0, 1, -1, 0, true, 1},
      {"at x 430: still the outer third", 430, 0, 1, -1, 0, true, 1},
      {"at x 423: the middle", 423, 0, 1, -1, 0, true, 0},
      // Square to the camera the angle is 0: player 2 in both side modes.
      {"square to the camera, side mode 0", 320, 0, 0, -1, 0, true, 1},
      {"square to the camera, side mode 1", 320, 0, 0, -1, 1, true, 1},
      {"part on the left, the enemy right of the axis", 100, 330, -1, -1, 0, true, 1},
      {"player 2 alone takes it from the left", 100, 0, -1, -1, 0, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh(1, 0.0f);
    GetPlayerRecord(0)->flags = c.first_plays ? kPlayerPlaying : 0;
    const float part_x = WorldXAt(c.screen_x, 10.0f);
    EnemyWork* e = models_.Enemy({{part_x, 0.0f, 10.0f, 0.5f, kHitCdisp}}, 100);
    ASSERT_NE(e, nullptr);
    e->task.position = {c.enemy_x != 0.0f ? WorldXAt(c.enemy_x, 10.0f) : part_x, 0.0f, 10.0f};
    Face(e, c.face_x, c.face_z);
    EXPECT_EQ(DamagePlayerFromEnemy(e, c.side_mode, 2), c.player >= 0 ? 1 : 0);
    for (int p = 0; p < 2; ++p) EXPECT_EQ(walker->weapons[p].hit, p == c.player ? 1 : 0) << p;
  }
  // The picked player cannot be hit (its guard runs): nobody is, not the other.
  Fresh(1, 0.0f);
  walker->weapons[0].damage_guard = 10;
  EnemyWork* e = models_.Enemy({{WorldXAt(100, 10.0f), 0.0f, 10.0f, 0.5f, kHitCdisp}}, 100);
  e->task.position = {WorldXAt(100, 10.0f), 0.0f, 10.0f};
  EXPECT_EQ(DamagePlayerFromEnemy(e, 0, 2), 0);
  EXPECT_EQ(walker->weapons[0].hit, 0);
  EXPECT_EQ(walker->weapons[1].hit, 0);
}

// The walker is kept out of the enemies' bodies: with the eye at the
// walker's place, the first _Coll or _Vital part nearer to the eye than its
// radius at scale plus 0.5 puts the walker that much beyond it, along the
// part's line to the eye.
TEST_F(WalkerEnemyTest, TheFirstPartTheEyeIsInPushesTheWalkerOut) {
  struct Case {
    const char* name;
    std::vector<HitPart> parts;
    float scale;
    bool visible;
    float x, z;  // the walker after
  };
  const float kEye = 1.5f;
  const Case cases[] = {
      {"1 ahead of a radius-1 part: out to 1.5", {{0.0f, kEye, 1.0f, 1.0f, kHitColl}}, 1.0f, true, 0.0f, -0.5f},
      {"1.6 from it: outside", {{0.0f, kEye, 1.6f, 1.0f, kHitColl}}, 1.0f, true, 0.0f, 0.0f},
      {"a vital part", {{0.0f, kEye, 1.0f, 1.0f, kHitVital}}, 1.0f, true, 0.0f, -0.5f},
      {"scale 2: out to 2.5", {{0.0f, kEye, 2.0f, 1.0f, kHitColl}}, 2.0f, true, 0.0f, -0.5f},
      {"askew in the ground plane", {{0.6f, kEye, 0.8f, 1.0f, kHitColl}}, 1.0f, true, -0.3f, -0.4f},
      // The line to the eye is taken in 3D; its ground part is not made unit.
      {"below the eye", {{0.0f, kEye + 0.6f, 0.8f, 1.0f, kHitColl}}, 1.0f, true, 0.0f, -0.4f},
      // Measured from the eye, not from the walker's feet.
      {"at the feet, 1 ahead", {{0.0f, 0.0f, 1.0f, 1.0f, kHitColl}}, 1.0f, true, 0.0f, 0.0f},
      {"just inside: the push is at least 0.001", {{0.0f, kEye, 1.4995f, 1.0f, kHitColl}}, 1.0f, true, 0.0f, -0.001f},
      {"the first part in node order", {{0.0f, kEye, 1.2f, 1.0f, kHitColl}, {0.0f, kEye, 0.5f, 1.0f, kHitColl}},
       1.0f, true, 0.0f, -0.3f},
      {"a _Cdisp part", {{0.0f, kEye, 1.0f, 1.0f, kHitCdisp}}, 1.0f, true, 0.0f, 0.0f},
      {"a hidden enemy", {{0.0f, kEye, 1.0f, 1.0f, kHitColl}}, 1.0f, false, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh(1, kEye);
    EnemyWork* e = models_.Enemy(c.parts, 100, c.scale);
    ASSERT_NE(e, nullptr);
    e->task.visible = c.visible ? 1 : 0;
    WalkerPushFromEnemies();
    EXPECT_NEAR(walker->task.position.x, c.x, 1e-5f);
    EXPECT_NEAR(walker->task.position.z, c.z, 1e-5f);
  }
  // Beyond the stage's enemy count nothing pushes.
  Fresh(0, kEye);
  models_.Enemy({{0.0f, kEye, 1.0f, 1.0f, kHitColl}}, 100);
  WalkerPushFromEnemies();
  EXPECT_EQ(walker->task.position.z, 0.0f);
  // The walker's frame pushes, except on the bonus stage.
  for (int32_t phase : {kPhaseGamePlay, kPhaseBonusStage}) {
    SCOPED_TRACE(phase);
    Fresh(1, kEye);
    models_.Enemy({{0.0f, kEye, 1.0f, 1.0f, kHitColl}}, 100);
    gGameWork.current_phase = phase;
    Frames(1);
    EXPECT_NEAR(walker->task.position.z, phase == kPhaseBonusStage ? 0.0f : -0.5f, 1e-5f);
  }
  gGameWork.current_phase = 0;
}

// An enemy counts once as seen, for both players, when it is alive,
// visible, drawn this frame, nearer to the eye than its far-fade distance
// and its _Cdisp part shows on the screen within 1000 of the eye.
TEST_F(WalkerEnemyTest, AnEnemyInViewCountsOnceAsSeenForBothPlayers) {
  struct Case {
    const char* name;
    float distance;   // of the enemy from the eye
    float far_fade;
    float part_depth;  // of its _Cdisp part, in view space (negative ahead)
    uint32_t bits;
    bool dead, visible, drawn, counted;
    bool seen;
  };
  const Case cases[] = {
      {"in view", 10, 50, -10, kHitCdisp, false, true, true, true, true},
      {"at its far-fade distance", 10, 10, -10, kHitCdisp, false, true, true, true, false},
      {"just inside it", 9.9f, 10, -10, kHitCdisp, false, true, true, true, true},
      {"the part 1000 away", 10, 2000, -1000, kHitCdisp, false, true, true, true, false},
      {"the part 999 away", 10, 2000, -999, kHitCdisp, false, true, true, true, true},
      {"the part behind the eye", 10, 50, 5, kHitCdisp, false, true, true, true, false},
      {"no _Cdisp part", 10, 50, -10, kHitColl, false, true, true, true, false},
      {"dead", 10, 50, -10, kHitCdisp, true, true, true, true, false},
      {"hidden", 10, 50, -10, kHitCdisp, false, false, true, true, false},
      {"not drawn this frame", 10, 50, -10, kHitCdisp, false, true, false, true, false},
      {"beyond the stage's enemy count", 10, 50, -10, kHitCdisp, false, true, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh(c.counted ? 1 : 0, 1.5f);
    // The scene's camera is the walker's eye; the part's view-space point
    // is where the eye sees it, at the eye's height clear of the floor.
    GetModelManager()->camera = GameCameraRecord();
    EnemyWork* e = models_.Enemy({{0.0f, 1.5f, c.part_depth, 0.5f, c.bits}}, 100);
    ASSERT_NE(e, nullptr);
    e->task.position = {0.0f, 1.5f, c.distance};
    e->task.model.far_fade_distance = c.far_fade;
    e->task.model.drawn = c.drawn ? 1 : 0;
    e->task.visible = c.visible ? 1 : 0;
    e->task.group_byte1 = c.dead ? 1 : 0;
    CountSeenEnemies();
    CountSeenEnemies();
    for (int p = 0; p < 2; ++p) EXPECT_EQ(GetPlayerStageStats(p)->enemies_sighted, c.seen ? 1u : 0u) << p;
  }
}

// The wait state arms the auto walk once the stage banner is done: with
// the touch panel the walk waits 1200 frames, without it is due at once.
// Armed, a target in range puts it off: for the stage's walk time when it
// is farther than the time range, for good (the camera locked on it) when
// nearer.
TEST_F(WalkerEnemyTest, TheAutoWalkArmsAfterTheBannerAndWaitsOnTargetsInRange) {
  StageWalkParams* params = CurrentStageWalkParams();
  ASSERT_NE(params, nullptr);
  params->touch_off_auto_walk_range = 30.0f;
  params->touch_off_auto_time_range = 10.0f;
  params->touch_off_auto_walk_time = 3;
  CameraObject* camera = CreateGameCamera();
  ASSERT_NE(camera, nullptr);
  struct Case {
    const char* name;
    bool armed, banner_done, touch_panel;
    float enemy_z;  // 0: no enemy
    bool walker_visible;
    int32_t armed_after, wait_frames, due;
    bool locks_camera;
  };
  const Case cases[] = {
      {"before the banner's end", false, false, true, 0, true, 0, 0, 0, false},
      {"after it, with the touch panel", false, true, true, 0, true, 1, 1200, 1, false},
      {"after it, without", false, true, false, 0, true, 1, 0, 1, false},
      {"armed, no target", true, true, false, 0, true, 1, 0, 1, false},
      {"armed, a target 20 away", true, true, false, 20.0f, true, 1, 180, 0, false},
      {"armed, a target 5 away", true, true, false, 5.0f, true, 1, 0, 0, true},
      {"armed, a target out of range at 40", true, true, false, 40.0f, true, 1, 0, 1, false},
      // The walker's own visible byte stays 0 in play: no target is ever
      // in its range then.
      {"armed, a target 5 away of a walker not visible", true, true, false, 5.0f, false, 1, 0, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh(1, 0.0f);
    camera->lock_on_id = -1;
    GetGameSettings()[kSettingTouchPanel] = c.touch_panel ? 1 : 0;
    gGameWork.play.head.banner_done = c.banner_done ? 1 : 0;
    walker->auto_walk_armed = c.armed ? 1 : 0;
    walker->auto_walk_due = 1;
    walker->wait_frames = 77;
    walker->task.visible = c.walker_visible ? 1 : 0;
    walker->touch_used = 0;
    if (c.enemy_z != 0.0f) {
      EnemyWork* e = models_.Enemy({{0.0f, 0.0f, c.enemy_z, 0.5f, kHitColl}}, 100);
      ASSERT_NE(e, nullptr);
      e->id = 9;
      e->task.position = {0.0f, 0.0f, c.enemy_z};
      e->task.model.drawn = 1;
    }
    // The wait state's entry runs it while the touch panel is unused.
    SetWalkerState(walker, kWalkerWait);
    EXPECT_EQ(walker->auto_walk_armed, c.armed_after);
    EXPECT_EQ(walker->wait_frames, c.armed || c.banner_done ? c.wait_frames : 77);
    EXPECT_EQ(walker->auto_walk_due, c.due);
    EXPECT_EQ(camera->lock_on_id, c.locks_camera ? 9 : -1);
  }
  GetGameSettings()[kSettingTouchPanel] = 0;
}

}  // namespace
