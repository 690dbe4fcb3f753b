/*
 * Checks how a shot is resolved against enemies: which part it hits, how much life it takes, and
 * which player gets the credit. Most tests build a scene with Reset, place enemies through
 * models_, then call Shoot and read the enemy's life and hit slots; others call the projection,
 * pellet or reaction functions directly. Tasks, player records, settings and the rand() state are
 * shared, so scenes are rebuilt for each case and the seed is set just before the call that uses
 * it.
 */
#include "framework/shot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "render/scene_render.h"
#include "tests/hit_model_fixture.h"
#include "framework/player_services.h"
#include "tests/player/player_fixture.h"

namespace {

// Bench for player 1's gun. Enemies are placed after Reset, since Reset empties the pools they
// live in.
class ShotTest : public PlayerBench {
 protected:
  void SetUp() override {
    PlayerBench::SetUp();
    Reset(kWeaponShotGun);
  }
  // Empty pools and a fresh walker with player 1 alone (no two-player rate)
  // carrying the gun.
  void Reset(uint8_t gun) {
    ResetTaskSystem();
    models_.Clear();
    Bind();
    PlayerRecord* r = GetPlayerRecord(0);
    r->flags = kPlayerPlaying;
    r->lives = 3;
    r->status = gun;
    walker_.direction = {0.0f, 0.0f, 1.0f};
    // The gun reaches this call only through the record's status, so that must be written first.
    SetupPlayerWeapons(&walker_, CurrentStageWalkParams(), 0);
  }
  void TearDown() override {
    ResetTaskSystem();
    models_.Clear();
    PlayerBench::TearDown();
  }
  // Fires player 1's current weapon at screen (x, y) and resolves the shot.
  void Shoot(float x, float y) {
    GunInput* g = Gun(0);
    // The cast drops any fraction, so shots land on whole pixels; coordinates must not be
    // negative.
    g->screen_x = static_cast<uint16_t>(x);
    g->screen_y = static_cast<uint16_t>(y);
    walker_.weapons[0].flags |= kWeaponFired;
    PlayerShotProcess(0);
    // Clears the whole flag word, so a later PlayerShotProcess call sees no shot. The tie test
    // relies on this for its frame without a shot.
    walker_.weapons[0].flags = 0;
  }
  // Projects with the game camera's current field of view, so expected points match what the hit
  // test computes.
  static void ScreenOf(float out[2], float x, float y, float z) {
    zvVec v = {x, y, z};
    ShotProject(out, &v, GetCameraFov(GameCameraRecord()));
  }
  // An enemy pointer taken from here is good only until the next Reset or TearDown.
  HitModels models_;
};

TEST_F(ShotTest, ProjectedPartsAreHitOnlyInsideTheirCircleAndInFront) {
  const zvAngle fov = GetCameraFov(GameCameraRecord());
  float s[2];
  ScreenOf(s, 1.0f, 0.5f, -10.0f);
  const float R = ShotProjectRadius(0.5f * 1.1f, -10.0f, fov);  // a plain part: 1.1 times its radius
  const float Rv = ShotProjectRadius(0.5f * 2.0f, -10.0f, fov);  // a vital part at radius rate 2
  struct Case {
    const char* name;
    uint32_t bits;
    float dx, dy;  // from the part's screen point, in pixels
    float best;    // the best depth before the test
    // Index of the part expected to be hit, or -1 for a miss.
    int32_t part;
  };
  // The circle case moves 0.75 R on both axes: each offset is inside the square, but the distance
  // is about 1.06 R. In the depth case the part at -10 lies beyond the best depth of -5, so it is
  // refused even on the sight line.
  const Case cases[] = {
      {"on the sight line", kHitColl, 0, 0, kShotNoDepth, 0},
      {"just inside the radius", kHitColl, R * 0.98f, 0, kShotNoDepth, 0},
      {"just outside the radius", kHitColl, R * 1.02f, 0, kShotNoDepth, -1},
      {"in the square, out of the circle", kHitColl, R * 0.75f, R * 0.75f, kShotNoDepth, -1},
      {"behind something nearer", kHitColl, 0, 0, -5.0f, -1},
      {"a vital part takes the radius rate", kHitColl | kHitVital, Rv * 0.98f, 0, kShotNoDepth, 0},
      {"a plain part does not", kHitColl, Rv * 0.98f, 0, kShotNoDepth, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset(kWeaponRifle);
    EnemyWork* e = models_.Enemy({{1.0f, 0.5f, -10.0f, 0.5f, c.bits}}, 100);
    ASSERT_NE(e, nullptr);
    // Goes in as the nearest depth found so far and comes out as the hit's depth.
    float best = c.best;
    zvVec world = {0, 0, 0};
    EXPECT_EQ(EnemyHitPartTest(&e->task.model, s[0] + c.dx, s[1] + c.dy, 2.0f, &best, &world), c.part);
    if (c.part >= 0) {
      EXPECT_FLOAT_EQ(best, -10.0f);
      EXPECT_FLOAT_EQ(world.x, 1.0f);
    } else {
      // A miss must leave the depth alone, or a part that was not hit would hide the enemies
      // tested after it.
      EXPECT_FLOAT_EQ(best, c.best);
    }
  }
  // A part behind the camera is never hit.
  models_.Clear();
  // Radius 5 on the view axis, so only the depth's sign can rule this part out.
  EnemyWork* behind = models_.Enemy({{0.0f, 0.0f, 10.0f, 5.0f, kHitColl}}, 100);
  float best = kShotNoDepth;
  zvVec world;
  EXPECT_EQ(EnemyHitPartTest(&behind->task.model, 320, 240, 1.1f, &best, &world), -1);
  // An unbound instance has no parts.
  ModelInstance none;
  memset(&none, 0, sizeof none);
  // best needs no new start value, because the miss above left it at kShotNoDepth.
  EXPECT_EQ(EnemyHitPartTest(&none, 320, 240, 1.1f, &best, &world), -1);
}

TEST_F(ShotTest, TheNearestEnemyTakesTheShotAndATieKeepsTheEarlierOne) {
  struct Case {
    const char* name;
    float z[3];
    int hit;  // the enemy damaged
  };
  const Case cases[] = {
      {"the nearest wins", {-10.0f, -6.0f, -8.0f}, 1},
      {"nearest last in the pool", {-10.0f, -8.0f, -6.0f}, 2},
      {"a tie keeps the earlier slot", {-6.0f, -6.0f, -9.0f}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset(kWeaponRifle);
    EnemyWork* e[3];
    // Creation order is pool order, which is what the tie case depends on.
    for (int k = 0; k < 3; ++k) e[k] = models_.Enemy({{0.0f, 0.0f, c.z[k], 0.5f, kHitColl}}, 1000);
    Shoot(320, 240);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(e[k]->life, k == c.hit ? 1000 - 120 : 1000) << k;
      EXPECT_EQ(e[k]->hit[0].part, k == c.hit ? 0 : -1) << k;
    }
  }
  // The next frame without a shot clears the player's hit slots.
  PlayerShotProcess(0);
  // The pointers of the loop are out of scope, so the last case's enemies are fetched from the
  // pool again.
  for (uint32_t k = 0; k < 3; ++k) EXPECT_EQ(AsEnemy(TaskGroupObject(kGroupEnemies, k))->hit[0].part, -1);
}

TEST_F(ShotTest, ShotGunPelletsFallOnePerSectorAndRepeatWithTheSeed) {
  float a[kPellets][2], b[kPellets][2];
  srand(11);
  ShotGunPellets(a, 320, 240, 40.0f);
  srand(11);
  ShotGunPellets(b, 320, 240, 40.0f);
  EXPECT_EQ(memcmp(a, b, sizeof a), 0) << "the same seed gives the same pellets";
  EXPECT_EQ(a[0][0], 320.0f);
  EXPECT_EQ(a[0][1], 240.0f);
  // Pellet 0 is exactly the aim point; pellets 1 to 5 each own a 72 degree sector starting at 72
  // k.
  for (int k = 1; k < kPellets; ++k) {
    SCOPED_TRACE(k);
    float dx = a[k][0] - 320.0f, dy = a[k][1] - 240.0f;
    float r = sqrtf(dx * dx + dy * dy);
    EXPECT_LT(r, 40.0f);
    // A pellet on the aim point has no direction, so its sector cannot be checked.
    if (r < 1e-3f) continue;
    // atan2f gives -180 to 180, so whole turns are added until the angle reaches the sector's
    // start. For pellet 4, -30 becomes 330, inside 288 to 360; for pellet 1, a stray 60 would
    // become 420 and fail the limit of 144.
    float deg = atan2f(dy, dx) * 180.0f / static_cast<float>(M_PI);
    while (deg < 72.0f * k - 1e-3f) deg += 360.0f;
    EXPECT_LT(deg, 72.0f * (k + 1) + 1e-3f) << "pellet " << k << " leaves its sector";
  }
  // Spread 1: rand() % 1 is 0, every pellet on the aim point.
  ShotGunPellets(a, 100, 50, 1.0f);
  for (int k = 0; k < kPellets; ++k) EXPECT_TRUE(a[k][0] == 100.0f && a[k][1] == 50.0f) << k;
}

TEST_F(ShotTest, OnlyTheCentrePelletMakesAVitalHit) {
  struct Case {
    const char* name;
    bool small_in_front;  // a plain part of a second enemy covers only the aim point
    uint8_t vital;
    int32_t life;  // of the vital enemy: 600 less 10 a pellet; a vital hit takes it all
  };
  const Case cases[] = {
      {"all six on the vital part", false, 1, 0},
      {"pellet 0 stopped in front: five plain hits", true, 0, 550},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset(kWeaponShotGun);
    // Pellets 1 to 5 land more than 10 pixels from the aim point, off the
    // small part, on the big one.
    walker_.weapons[0].slots[kSlotGun].spread = 40.0f;
    // Drops the enemy logged by an earlier case, so a null below means this shot wrote nothing.
    memset(GetShotLog(0), 0, sizeof(ShotLog));
    EnemyWork* big = models_.Enemy({{0.0f, 0.0f, -10.0f, 2.0f, kHitColl | kHitVital}}, 600);
    EnemyWork* small = c.small_in_front ? models_.Enemy({{0.0f, 0.0f, -5.0f, 0.05f, kHitColl}}, 600) : nullptr;
    srand(3);
    Shoot(320, 240);
    const EnemyHitSlot* s = &big->hit[0];
    EXPECT_EQ(s->vital, c.vital);
    EXPECT_EQ(s->part, 0);
    EXPECT_EQ(big->life, c.life);
    EXPECT_EQ(GetShotLog(0)->enemy, c.vital ? big : nullptr);
    if (small != nullptr) {
      // Only pellet 0 meets the small part: 600 - 10.
      EXPECT_EQ(small->life, 590);
    }
    // The same seed gives the same hits.
    int32_t life = big->life;
    // Only the big enemy's life is restored. The small one loses another 10, which nothing checks,
    // and still stops pellet 0.
    big->life = 600;
    srand(3);
    Shoot(320, 240);
    EXPECT_EQ(big->life, life);
  }
}

TEST_F(ShotTest, DamageTakesTheDifficultyRateAndTheTwoPlayerRate) {
  // Rifle: attack 120, two-player rate 80. Shot gun: attack 60, rate 80, a
  // sixth of the power a pellet, all six on one big plain part.
  struct Case {
    const char* name;
    uint8_t weapon;
    uint8_t difficulty;  // DIFFICULTY setting
    int32_t rate;        // first value of that difficulty row
    bool two_players;
    int32_t loss;        // life taken from the enemy
  };
  // Rates are percentages and multiply: 120 at 150 is 180, and 80 percent of that is 144. A shot
  // gun pellet carries 60 / 6 = 10, so two players make it 8 and rate 50 makes it 5. Difficulty 4
  // has no row and leaves the full 120.
  const Case cases[] = {
      {"rifle at rate 100", kWeaponRifle, 0, 100, false, 120},
      {"rifle at rate 50", kWeaponRifle, 1, 50, false, 60},
      {"rifle at rate 150 with two players", kWeaponRifle, 2, 150, true, 144},
      {"no row past difficulty 3", kWeaponRifle, 4, 0, false, 120},
      {"six pellets at rate 100", kWeaponShotGun, 0, 100, false, 6 * 10},
      {"six pellets with two players", kWeaponShotGun, 0, 100, true, 6 * 8},
      {"six pellets at rate 50", kWeaponShotGun, 3, 50, false, 6 * 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset(c.weapon);
    if (c.two_players) GetPlayerRecord(1)->flags = kPlayerPlaying;
    GetGameSettings()[kSettingDifficulty] = c.difficulty;
    // The guard keeps the write inside the table, whose rows end at difficulty 3.
    if (c.difficulty < 4) GetWeaponParams()->difficulty[c.difficulty][0] = c.rate;
    walker_.weapons[0].slots[kSlotGun].spread = 40.0f;
    EnemyWork* e = models_.Enemy({{0.0f, 0.0f, -10.0f, 2.0f, kHitColl}}, 1000);
    ASSERT_NE(e, nullptr);
    srand(3);
    Shoot(320, 240);
    EXPECT_EQ(1000 - e->life, c.loss);
  }
  // The setting outlives the loop, so it is put back for the tests that follow.
  GetGameSettings()[kSettingDifficulty] = 0;
}

TEST_F(ShotTest, ADyingEnemyTakesTheDamageButNoVitalMark) {
  struct Case {
    const char* name;
    bool dying;
    uint8_t vital;
    int32_t life;  // a vital hit takes it all
  };
  const Case cases[] = {{"alive", false, 1, 0}, {"dying (action 7)", true, 0, 1000 - 120}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset(kWeaponRifle);
    memset(GetShotLog(0), 0, sizeof(ShotLog));
    EnemyWork* e = models_.Enemy({{0.0f, 0.0f, -10.0f, 0.5f, kHitColl | kHitVital}}, 1000);
    ASSERT_NE(e, nullptr);
    // Set after creation and before the shot; it is the sole difference between the two cases. The
    // part is still hit, but the loss is the plain 120 and not the whole life.
    if (c.dying) e->task.group_byte2 = kActDie;
    Shoot(320, 240);
    EXPECT_EQ(e->hit[0].part, 0);
    EXPECT_EQ(e->hit[0].vital, c.vital);
    EXPECT_EQ(e->life, c.life);
    EXPECT_EQ(GetShotLog(0)->enemy, c.vital ? e : nullptr) << "only a vital hit writes the shot log";
  }
}

TEST_F(ShotTest, HitReactionsCreditTheVitalKillerOrAPlayerAtRandom) {
  struct Slot {
    int32_t part;  // -1 no hit this frame
    uint8_t vital;
  };
  // Marks an expectation that depends on the random pick; it lies outside the real counts of 0 and
  // 1.
  constexpr uint32_t kEither = 9;
  struct Case {
    const char* name;
    int32_t life;
    Slot slot[2];
    // Otherwise the player's index, or -1 for nobody.
    int32_t credited;     // -2: either player, at random
    uint32_t vital_kill[2];  // credited hits counted; kEither: one for the credited player
  };
  const Case cases[] = {
      {"nobody hit it", 100, {{-1, 0}, {-1, 0}}, -1, {0, 0}},
      {"player 1 alone hit it", 100, {{0, 0}, {-1, 0}}, 0, {0, 0}},
      {"player 2 alone hit it", 100, {{-1, 0}, {0, 0}}, 1, {0, 0}},
      {"player 1's vital kill over player 2's plain kill", 0, {{0, 1}, {0, 0}}, 0, {1, 0}},
      {"player 2's vital kill over player 1's plain kill", 0, {{0, 0}, {0, 1}}, 1, {0, 1}},
      {"a plain kill counts no vital kill", 0, {{0, 0}, {-1, 0}}, 0, {0, 0}},
      {"both hit it", 100, {{0, 0}, {0, 0}}, -2, {0, 0}},
      {"both killed it without a vital mark", 0, {{0, 0}, {0, 0}}, -2, {0, 0}},
      {"both vital killers", 0, {{0, 1}, {0, 1}}, -2, {kEither, kEither}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool seen[2] = {false, false};
    // Repeats each case over many seeds so that a random pick has the chance to fall on both
    // players; fixed cases must give the same answer for every seed.
    for (unsigned seed = 1; seed <= 24; ++seed) {
      // credited_hits is compared with an exact 0 or 1, so a count carried over from the previous
      // seed would fail.
      Reset(kWeaponRifle);
      GetPlayerRecord(1)->flags = kPlayerPlaying;
      EnemyWork* e = models_.Enemy({{0.0f, 0.0f, -10.0f, 0.5f, kHitColl | kHitVital}}, 100);
      ASSERT_NE(e, nullptr);
      e->life = c.life;
      // Writes both hit slots by hand instead of firing, which allows pairs such as a vital kill
      // beside a plain one. Life 0 set above stands for a kill.
      for (int p = 0; p < 2; ++p) e->hit[p] = EnemyHitSlot{0, c.slot[p].vital, kWeaponRifle, c.slot[p].part};
      srand(seed);
      EnemyHitReactions();
      if (c.credited == -2) {
        // Must be an ASSERT: the value indexes seen on the next line, and -1 would read outside
        // it.
        ASSERT_TRUE(e->hitting_player == 0 || e->hitting_player == 1) << e->hitting_player;
        seen[e->hitting_player] = true;
      } else {
        EXPECT_EQ(e->hitting_player, c.credited);
      }
      for (int p = 0; p < 2; ++p) {
        // With kEither and player 1 (index) credited, index 0 wants 0 and index 1 wants 1, so a
        // double vital kill is counted once.
        const uint32_t want = c.vital_kill[p] != kEither ? c.vital_kill[p] : (p == e->hitting_player ? 1u : 0u);
        EXPECT_EQ(GetPlayerPlayLog(p)->credited_hits, want) << "player " << p;
      }
    }
    if (c.credited == -2) {
      EXPECT_TRUE(seen[0] && seen[1]) << "the pick is random";
    }
  }
}

}  // namespace
