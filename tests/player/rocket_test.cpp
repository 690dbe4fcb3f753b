#include "framework/rocket.h"

#include <gtest/gtest.h>

#include <vector>

#include "effect/effect_group.h"
#include "render/camera_object.h"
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

}  // namespace
