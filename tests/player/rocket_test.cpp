#include "framework/rocket.h"

#include <gtest/gtest.h>

#include <vector>

#include "effect/effect_group.h"
#include "enemy/enemy_work.h"
#include "framework/enemy_param.h"
#include "framework/shot.h"
#include "render/camera_object.h"
#include "tests/hit_model_fixture.h"
#include "tests/player/player_fixture.h"
#include "tests/world/stage_collision_fixture.h"

namespace {

constexpr uint32_t kPlainWall = 0x002;
constexpr uint32_t kWaterWall = 0x020;  // bit 32: the water smoke

class RocketTest : public PlayerBench {
 protected:
  void TearDown() override {
    ClearStageCollision();
    PlayerBench::TearDown();
  }
  // A wall facing the walker across z = 10.
  static void Wall(uint32_t surface) {
    InstallStageCollision({MakeCollisionTriangle({-50, -50, 10}, {0, 50, 10}, {50, -50, 10}, surface)}, {});
  }
  // A rocket flying along +z from (0, 1, 0) at 1 unit a frame.
  static RocketWork* Rocket(int32_t life) {
    RocketWork* r = reinterpret_cast<RocketWork*>(CreateTask(kGroupProjectiles, 0));
    UpdateTaskGroup(kGroupProjectiles);  // the set-up
    r->task.position = {0.0f, 1.0f, 0.0f};
    r->velocity = {0.0f, 0.0f, 1.0f};
    r->life = life;
    r->straight_frames = 1000;
    r->trail_limit = life - 60;
    r->flight_voice = -1;
    return r;
  }
  // Explosion objects of the effect group.
  static int Explosions() {
    int n = 0;
    for (uint32_t i = 0; i < 256; ++i) {
      const TaskObject* o = TaskGroupObject(kGroupEffects, i);
      n += o != nullptr && o->active && o->kind == kEffectModel;
    }
    return n;
  }
  static int Fly(RocketWork* r, int frames) {
    int n = 0;
    for (; n < frames && r->task.active != 0; ++n) UpdateTaskGroup(kGroupProjectiles);
    return n;
  }
};

TEST_F(RocketTest, AWallExplodesTheRocketByItsSurfaceAndOnlyNearbyExplosionsShake) {
  struct Case {
    const char* name;
    uint32_t surface;
    float walker_z;
    int32_t variant;
    uint32_t shakes;
  };
  const Case cases[] = {
      {"a plain wall: the rocket blast", kPlainWall, 0.0f, 0, 1},
      {"water: the smoke", kWaterWall, 0.0f, 1, 1},
      {"far from the walker: no shake", kPlainWall, -300.0f, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearTaskGroup(kGroupEffects);
    CameraObject* camera = CreateGameCamera();
    ASSERT_NE(camera, nullptr);
    StopCameraShake(camera);
    Wall(c.surface);
    walker_.task.position = {0.0f, 0.0f, c.walker_z};
    RocketWork* r = Rocket(100);
    EXPECT_EQ(Fly(r, 20), 10);  // the tenth step crosses z = 10
    EXPECT_EQ(r->task.active, 0);
    EXPECT_EQ(Explosions(), 1);
    EXPECT_EQ(camera->shake_strength > 0.0f, c.shakes != 0);
  }
  struct Shake {
    float distance, strength;
  };
  const Shake shakes[] = {{0.0f, 0.6f}, {129.7995f, 0.3f}, {259.599f, 0.0f}, {400.0f, 0.0f}};
  for (const Shake& s : shakes) EXPECT_NEAR(RocketShakeStrength(s.distance), s.strength, 1e-5f) << s.distance;
}

TEST_F(RocketTest, ARocketExpiresAtLifeZeroOrBelow) {
  struct Case {
    const char* name;
    int32_t life;
    int frames;  // updates until it is gone
  };
  const Case cases[] = {{"life 3", 3, 4}, {"life 0", 0, 1}, {"a negative life", -5, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearTaskGroup(kGroupEffects);
    RocketWork* r = Rocket(c.life);
    EXPECT_EQ(Fly(r, 50), c.frames);
    EXPECT_EQ(r->task.active, 0);
    EXPECT_EQ(Explosions(), 0);
  }
}

TEST_F(RocketTest, TheLastRoundSwitchesBackToTheGun) {
  SetupPlayerWeapons(&walker_, CurrentStageWalkParams(), 0);
  walker_.direction = {0.0f, 0.0f, 1.0f};
  PlayerWeapons& w = walker_.weapons[0];
  SelectWeapon(&walker_, 0, kSlotLauncher);
  w.slots[kSlotLauncher].magazine = 0;
  w.slots[kSlotLauncher].reserve = 0;
  RocketFire(0, nullptr, 0);
  EXPECT_EQ(w.current_slot, kSlotGun);
  EXPECT_EQ(walker_.weapon_latch[0], 1);
  RocketWork* r = reinterpret_cast<RocketWork*>(TaskGroupObject(kGroupProjectiles, 0));
  ASSERT_EQ(r->task.active, 1);
  // Fired at nothing it flies along the gun ray for its life (180) and ends.
  EXPECT_GT(r->direction.z, 0.5f);
  EXPECT_EQ(Fly(r, 400), 182);
}

// Enemies with hand-made collision parts in front of the walker: the
// stage counts `enemies` placements, player 1 carries the launcher of the
// weapon rows (attack power 500), and the score, hit counts and shot logs
// start from zero.
class RocketHitBench : public RocketTest {
 protected:
  void SetUp() override {
    RocketTest::SetUp();
    Fresh(4);
  }
  void TearDown() override {
    ResetTaskSystem();
    models_.Clear();
    RocketTest::TearDown();
  }
  void Fresh(uint32_t enemies) {
    for (uint32_t g : {kGroupProjectiles, kGroupEnemies, kGroupEffects}) ClearTaskGroup(g);
    models_.Clear();
    Bind();
    walker_.direction = {0.0f, 0.0f, 1.0f};
    for (int p = 0; p < 2; ++p) {
      SetupPlayerWeapons(&walker_, CurrentStageWalkParams(), p);
      memset(GetShotLog(p), 0, sizeof(ShotLog));
      GetPlayerPlayLog(p)->score = 0.0f;
      GetPlayerPlayLog(p)->hits = 0;
      GetPlayerStageStats(p)->hits = 0;
    }
    StageEnemyList()->count = enemies;
  }
  // An enemy standing 10 units ahead of the walker whose parts are the
  // given ones.
  EnemyWork* Enemy(const std::vector<HitPart>& parts, int32_t life, float scale = 1.0f) {
    EnemyWork* e = models_.Enemy(parts, life, scale);
    if (e != nullptr) e->task.position = {0.0f, 0.0f, 10.0f};
    return e;
  }
  // A rocket of the player at a point, flying on along +z. (Its set-up
  // pass moves the rockets made before it.)
  static RocketWork* RocketAt(int player, float x, float y, float z) {
    RocketWork* r = Rocket(100);
    Place(r, player, x, y, z);
    return r;
  }
  static void Place(RocketWork* r, int player, float x, float y, float z) {
    r->player = static_cast<uint8_t>(player);
    r->task.position = {x, y, z};
  }
  HitModels models_;
};

// A rocket touches a part when it is nearer than the part's radius at the
// instance's scale times 1.1, plus 0.3; only _Coll and _Vital parts of
// active, visible, hittable enemies within the stage's enemy count count.
TEST_F(RocketHitBench, ARocketTouchesAPartWithinItsGrownRadius) {
  struct Case {
    const char* name;
    float radius, scale;
    uint32_t bits;
    float gap;  // rocket to the part's centre, along z
    bool visible, drawn, counted;
    bool hit;
  };
  const Case cases[] = {
      // Radius 1 at scale 1: contact below 1.4.
      {"1.39 from a radius-1 part", 1.0f, 1.0f, kHitColl, 1.39f, true, true, true, true},
      {"1.41 from a radius-1 part", 1.0f, 1.0f, kHitColl, 1.41f, true, true, true, false},
      // At scale 2 the reach is 2 x 1.1 + 0.3 = 2.5.
      {"2.45 from it at scale 2", 1.0f, 2.0f, kHitColl, 2.45f, true, true, true, true},
      {"2.55 from it at scale 2", 1.0f, 2.0f, kHitColl, 2.55f, true, true, true, false},
      // A point part still has the margin of 0.3.
      {"0.29 from a part of radius 0", 0.0f, 1.0f, kHitColl, 0.29f, true, true, true, true},
      {"a vital part alone (and it kills)", 1.0f, 1.0f, kHitVital, 0.0f, true, true, true, true},
      {"a part neither _Coll nor _Vital", 1.0f, 1.0f, kHitCdisp, 0.0f, true, true, true, false},
      {"a hidden enemy", 1.0f, 1.0f, kHitColl, 0.0f, false, true, true, false},
      {"an enemy not drawn last frame", 1.0f, 1.0f, kHitColl, 0.0f, true, false, true, false},
      {"beyond the stage's enemy count", 1.0f, 1.0f, kHitColl, 0.0f, true, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh(c.counted ? 1 : 0);
    EnemyWork* e = Enemy({{0.0f, 1.0f, 10.0f, c.radius, c.bits}}, 1000, c.scale);
    ASSERT_NE(e, nullptr);
    e->task.visible = c.visible ? 1 : 0;
    if (!c.drawn) e->flags &= ~kEnemyFlagDrawn;
    RocketWork* r = RocketAt(0, 0.0f, 1.0f, 10.0f - c.gap);
    EXPECT_EQ(RocketHitTest(r), c.hit ? e : nullptr);
    EXPECT_EQ(e->life, !c.hit ? 1000 : (c.bits & kHitVital) ? 0 : 500);
    EXPECT_EQ(e->hit[0].part, c.hit ? 0 : -1);
  }
}

// The launcher's attack power comes off the life as it is; a vital part or
// a life used up kills (the rocket-kill word set); a dying enemy gives no
// score and no hit.
TEST_F(RocketHitBench, TheLauncherPowerComesOffAndADyingEnemyScoresNothing) {
  struct Case {
    const char* name;
    uint32_t bits;
    int32_t life;
    bool dying;
    int32_t life_after;
    int32_t rocket_kill;
    uint8_t vital;
    float score;    // the enemy's distance from the walker, once
    uint32_t hits;
  };
  const Case cases[] = {
      {"a plain hit", kHitColl, 1000, false, 500, 0, 0, 10.0f, 1},
      {"the power exactly", kHitColl, 500, false, 0, 1, 0, 10.0f, 1},
      {"less life than the power", kHitColl, 400, false, 0, 1, 0, 10.0f, 1},
      {"a vital part kills at any life", kHitColl | kHitVital, 5000, false, 0, 1, 1, 10.0f, 1},
      {"already dying at life 0", kHitColl, 0, true, 0, 1, 0, 0.0f, 0},
      {"dying with life left", kHitColl, 1000, true, 500, 0, 0, 0.0f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh(1);
    EnemyWork* e = Enemy({{0.0f, 1.0f, 10.0f, 1.0f, c.bits}}, c.life);
    ASSERT_NE(e, nullptr);
    if (c.dying) e->task.group_byte2 = kActDie;
    RocketWork* r = RocketAt(0, 0.0f, 1.0f, 10.0f);
    EXPECT_EQ(RocketHitTest(r), e);
    EXPECT_EQ(e->life, c.life_after);
    EXPECT_EQ(e->rocket_kill, c.rocket_kill);
    EXPECT_EQ(e->hit[0].vital, c.vital);
    EXPECT_EQ(e->hit[0].part, c.dying ? -1 : 0);
    if (!c.dying) {
      EXPECT_EQ(e->hit[0].weapon, kWeaponLauncher);
    }
    EXPECT_FLOAT_EQ(GetPlayerPlayLog(0)->score, c.score);
    EXPECT_EQ(GetPlayerPlayLog(0)->hits, c.hits);
    EXPECT_EQ(GetPlayerStageStats(0)->hits, c.hits);
    // Nothing of it goes to the other player.
    EXPECT_EQ(GetPlayerPlayLog(1)->hits, 0u);
    EXPECT_EQ(e->hit[1].part, -1);
  }
}

// The first contact wins: enemies in slot order, then parts in node order,
// whichever is nearer.
TEST_F(RocketHitBench, TheFirstEnemyAndPartInOrderTakeTheRocket) {
  struct Case {
    const char* name;
    float first_z, second_z;  // each enemy's one part, the rocket at z = 10
    int taken;                // enemy that takes the hit, -1 none
  };
  const Case cases[] = {
      {"both touch: the earlier slot", 11.3f, 10.0f, 0},
      {"only the later one touches", 12.0f, 10.5f, 1},
      {"neither touches", 12.0f, 8.0f, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh(2);
    EnemyWork* e[2] = {Enemy({{0.0f, 1.0f, c.first_z, 1.0f, kHitColl}}, 1000),
                       Enemy({{0.0f, 1.0f, c.second_z, 1.0f, kHitColl}}, 1000)};
    ASSERT_NE(e[1], nullptr);
    RocketWork* r = RocketAt(0, 0.0f, 1.0f, 10.0f);
    EXPECT_EQ(RocketHitTest(r), c.taken < 0 ? nullptr : e[c.taken]);
    for (int k = 0; k < 2; ++k) EXPECT_EQ(e[k]->life, k == c.taken ? 500 : 1000) << k;
  }
  // Parts 1 and 2 touch, part 0 does not, part 2 is the nearest: part 1.
  Fresh(1);
  EnemyWork* many = Enemy({{0.0f, 1.0f, 14.0f, 1.0f, kHitColl},
                           {0.0f, 1.0f, 11.2f, 1.0f, kHitColl},
                           {0.0f, 1.0f, 10.0f, 1.0f, kHitColl | kHitVital}},
                          1000);
  EXPECT_EQ(RocketHitTest(RocketAt(0, 0.0f, 1.0f, 10.0f)), many);
  EXPECT_EQ(many->hit[0].part, 1);
  EXPECT_EQ(many->hit[0].vital, 0) << "the plain part 1, not the vital part 2";
  EXPECT_EQ(many->life, 500);
}

// The game frame's rocket step: every rocket touching an enemy explodes
// and goes; a vital kill marks the shooter's shot log; the others fly on.
TEST_F(RocketHitBench, TouchingRocketsExplodeAndGoTheOthersFlyOn) {
  struct Case {
    const char* name;
    int player;
    uint32_t bits;
    float rocket_z;
    bool hit;
  };
  const Case cases[] = {
      {"player 1 on a plain part", 0, kHitColl, 10.0f, true},
      {"player 2 on a vital part", 1, kHitColl | kHitVital, 10.0f, true},
      {"a rocket short of it", 0, kHitColl, 8.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh(1);
    EnemyWork* e = Enemy({{0.0f, 1.0f, 10.0f, 1.0f, c.bits}}, 1000);
    ASSERT_NE(e, nullptr);
    RocketWork* r = Rocket(100);
    // A second rocket far off is untouched either way.
    RocketWork* other = Rocket(100);
    Place(r, c.player, 0.0f, 1.0f, c.rocket_z);
    Place(other, 1 - c.player, 0.0f, 1.0f, -20.0f);
    RocketHitsUpdate();
    EXPECT_EQ(r->task.active, c.hit ? 0 : 1);
    EXPECT_EQ(other->task.active, 1);
    EXPECT_EQ(Explosions(), c.hit ? 1 : 0);
    EXPECT_EQ(e->life, c.hit ? (c.bits & kHitVital ? 0 : 500) : 1000);
    EXPECT_EQ(e->hit[c.player].part, c.hit ? 0 : -1);
    EXPECT_EQ(GetShotLog(c.player)->extra_impact_suppressed, (c.bits & kHitVital) ? 1 : 0);
    EXPECT_EQ(GetShotLog(1 - c.player)->extra_impact_suppressed, 0);
    EXPECT_FLOAT_EQ(GetPlayerPlayLog(c.player)->score, c.hit ? 10.0f : 0.0f);
  }
}

}  // namespace
