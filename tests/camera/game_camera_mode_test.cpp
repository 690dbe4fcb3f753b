// The game camera's choice of mode each frame and the upkeep of its lock-on
// target: a dying final target first, then the walker's drag and ring view,
// a live lock-on target, the shoot point, free look or follow; look-at
// enemies outside the walker's look-at range lose their flags.
#include <cmath>
#include <cstring>
#include <vector>

#include "enemy/enemy_query.h"
#include "framework/bitset.h"
#include "framework/player_walker.h"
#include "render/angle.h"
#include "tests/camera/camera_fixture.h"

namespace {

constexpr float kRange = 30.0f;  // the walker's look-at range here

struct Dino {
  float dx, dz;  // from the walker
  uint8_t look_at;
  int32_t touch_lock;
  uint8_t final_target;
};

class GameCameraModeTest : public CameraTest {
 protected:
  void SetUp() override {
    CameraTest::SetUp();
    walker_ = CameraWalker();
    // The enemy queries and the camera read the same walker.
    gGameWork.play.objects.walker = walker_;
    walker_->view[kWalkerLookatRange] = kRange;
    walker_->camera_offset[0] = walker_->camera_offset[2] = 0.0f;
    walker_->camera_offset[1] = 1.5f;
    walker_->direction = {1.0f, 0.0f, 0.0f};
    ASSERT_GE(CameraEnemyWalkCount(), 3u) << "the stage places enough enemies for the upkeep to walk";
  }
  void TearDown() override {
    gGameWork.play.objects.walker = nullptr;
    ClearTaskGroup(kGroupEnemies);
    CameraTest::TearDown();
  }
  // Enemies in slots 0, 1, ... with ids 100, 101, ...
  std::vector<EnemyWork*> Place(const std::vector<Dino>& dinos) {
    std::vector<EnemyWork*> out;
    for (size_t i = 0; i < dinos.size(); ++i) {
      EnemyWork* e = reinterpret_cast<EnemyWork*>(CreateTask(kGroupEnemies, 0));
      EXPECT_NE(e, nullptr);
      if (e == nullptr) break;
      e->id = 100 + static_cast<int32_t>(i);
      e->task.position = {walker_->task.position.x + dinos[i].dx, walker_->task.position.y,
                          walker_->task.position.z + dinos[i].dz};
      e->look_at = dinos[i].look_at;
      e->touch_lock = dinos[i].touch_lock;
      e->final_target = dinos[i].final_target;
      out.push_back(e);
    }
    return out;
  }
  PlayerWalker* walker_ = nullptr;
};

TEST_F(GameCameraModeTest, OneFrameChoosesTheModeByTheStepsInOrder) {
  struct Case {
    const char* name;
    std::vector<Dino> dinos;
    int32_t lock_on;  // before the frame
    uint8_t touch_mode, face_shoot_point, free_look;
    bool debug_follow;
    uint8_t mode;       // after the frame
    int32_t lock_after;
    int target;         // index of the dino looked at, -1 none
  };
  const Case cases[] = {
      {"no target, free look: the mode stays", {}, -1, 0, 0, 1, false, kCameraModeIdle, -1, -1},
      {"no target, free look off: follow", {}, -1, 0, 0, 0, false, kCameraModeFollow, -1, -1},
      {"no target, facing a shoot point", {}, -1, 0, 1, 0, false, kCameraModeShootPoint, -1, -1},
      {"a look-at dino in range is locked on", {{10, 0, 1, 0, 0}}, -1, 0, 0, 0, false, kCameraModeLockOn, 100, 0},
      {"the nearer of two look-at dinos", {{20, 0, 1, 0, 0}, {0, 8, 1, 0, 0}}, -1, 0, 0, 0, false,
       kCameraModeLockOn, 101, 1},
      {"a touch-locked dino keeps the lock", {{10, 0, 0, 1, 0}, {0, 5, 1, 0, 0}}, 100, 0, 0, 0, false,
       kCameraModeLockOn, 100, 0},
      {"the locked dino lost both flags: the other look-at dino", {{10, 0, 0, 0, 0}, {0, 12, 1, 0, 0}}, 100, 0, 0,
       0, false, kCameraModeLockOn, 101, 1},
      {"the lock beats the shoot point", {{10, 0, 1, 0, 0}}, -1, 0, 1, 0, false, kCameraModeLockOn, 100, 0},
      {"dragging the view drops the lock", {{10, 0, 1, 0, 0}}, 100, kTouchViewDrag, 0, 0, false,
       kCameraModeViewDrag, -1, -1},
      {"the ring view", {{10, 0, 1, 0, 0}}, -1, kTouchRing, 0, 0, false, kCameraModeRingView, 100, -1},
      {"a dying final target wins over the drag", {{5, 5, 0, 0, 1}}, -1, kTouchViewDrag, 0, 0, false,
       kCameraModeLockOn, -1, 0},
      {"the debug switch follows whatever there is", {{10, 0, 1, 0, 0}}, -1, 0, 0, 0, true, kCameraModeFollow,
       -1, -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ClearTaskGroup(kGroupCameras);
    ClearTaskGroup(kGroupEnemies);
    memset(DebugSwitches, 0, sizeof DebugSwitches);
    if (k.debug_follow) BitSetOn(DebugSwitches, 10);  // the switch that keeps the camera following
    walker_->touch_mode = k.touch_mode;
    walker_->face_shoot_point = k.face_shoot_point;
    CameraObject* c = CreateGameCamera();
    ASSERT_NE(c, nullptr);
    const std::vector<EnemyWork*> dinos = Place(k.dinos);
    c->lock_on_id = k.lock_on;
    c->free_look = k.free_look;
    c->yaw_rate = c->pitch_rate = 1.5f;
    const zvVec old_look = c->look_at;
    UpdateGameCamera(&c->task);
    EXPECT_EQ(c->task.group_byte2, k.mode);
    EXPECT_EQ(c->lock_on_id, k.lock_after);
    if (k.target >= 0) {
      const zvVec& t = dinos[static_cast<size_t>(k.target)]->task.position;
      EXPECT_FLOAT_EQ(c->look_at.x, t.x);
      EXPECT_FLOAT_EQ(c->look_at.z, t.z);
      EXPECT_FLOAT_EQ(c->previous_look_at.x, old_look.x);
      EXPECT_FLOAT_EQ(c->previous_look_at.z, old_look.z);
    }
    if (k.mode == kCameraModeViewDrag) {
      EXPECT_EQ(c->free_look, 1);
      for (const EnemyWork* e : dinos) EXPECT_EQ(e->look_at, 0);
    }
    if (k.mode == kCameraModeIdle) {
      EXPECT_EQ(c->yaw_rate, 0.0f) << "looking straight ahead";
    }
  }
}

// Lock-on point first, then the turn of the frame: a fresh lock starts from
// rates of 0, a lock already held keeps turning at its rate.
TEST_F(GameCameraModeTest, ANewLockStartsTheTurnFromRestAndAHeldOneKeepsItsRate) {
  CameraObject* c = CreateGameCamera();
  ASSERT_NE(c, nullptr);
  float z[3];
  ObjGetAxisZ(&c->task, z);
  const float flat = std::sqrt(z[0] * z[0] + z[2] * z[2]);
  Place({{-20.0f * z[2] / flat, 20.0f * z[0] / flat, 1, 0, 0}});  // 90 degrees off the camera's heading
  c->free_look = 0;
  c->yaw_rate = 3.0f;
  UpdateGameCamera(&c->task);
  ASSERT_EQ(c->task.group_byte2, kCameraModeLockOn);
  EXPECT_NEAR(std::fabs(c->yaw_rate), 0.1f, 1e-5f) << "from 0 by one step of 0.1";
  for (int f = 2; f <= 5; ++f) {
    UpdateGameCamera(&c->task);
    EXPECT_NEAR(std::fabs(c->yaw_rate), 0.1f * f, 1e-5f) << "frame " << f;
  }
}

// The upkeep walks the stage's enemies: a flagged one beyond the look-at
// range loses both flags and the lock, and the camera falls back the same
// frame; one within the range keeps them.
TEST_F(GameCameraModeTest, ALookAtDinoOutOfRangeLosesItsFlagsAndTheLock) {
  struct Case {
    const char* name;
    float dx;
    bool kept;
  };
  const Case cases[] = {{"within the range", kRange - 1.0f, true}, {"beyond the range", kRange + 1.0f, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ClearTaskGroup(kGroupCameras);
    ClearTaskGroup(kGroupEnemies);
    const std::vector<EnemyWork*> dinos = Place({{k.dx, 0, 1, 1, 0}});
    CameraObject* c = CreateGameCamera();
    ASSERT_NE(c, nullptr);
    c->free_look = 0;
    c->lock_on_id = 100;
    UpdateGameCamera(&c->task);
    EXPECT_EQ(dinos[0]->look_at, k.kept ? 1 : 0);
    EXPECT_EQ(dinos[0]->touch_lock, k.kept ? 1 : 0);
    EXPECT_EQ(c->lock_on_id, k.kept ? 100 : -1);
    EXPECT_EQ(c->task.group_byte2, k.kept ? kCameraModeLockOn : kCameraModeFollow);
  }
}

}  // namespace
