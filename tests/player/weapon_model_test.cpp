/*
 * Checks the life of the weapon models that hang in the props task group: when one exists, when
 * its motion ends it and where it sits before the camera. Each test starts a model through the
 * reload or change path, looks it up again by player with WeaponModelOf, and steps it with
 * UpdateTaskGroup or WeaponsFrameUpdate. The tests that need exact frames bind a small test model,
 * then point the instance at one shared motion table row that they fill themselves. A null lookup
 * is how they see that a model has ended.
 */
#include "framework/weapon_model.h"

#include <gtest/gtest.h>

#include "render/camera_object.h"
#include "render/scene_render.h"
#include "framework/player_services.h"
#include "renderlib/scene/zv_math.h"
#include "renderlib/scene/zv_motion.h"
#include "tests/hit_model_fixture.h"
#include "tests/player/player_fixture.h"

namespace {

class WeaponModelTest : public PlayerBench {
 protected:
  void SetUp() override {
    PlayerBench::SetUp();
    WeaponModelTableReset();
    SetupPlayerWeapons(&walker_, CurrentStageWalkParams(), 0);
  }
  void TearDown() override {
    // Tasks go first, while the model data that models_ bound to their instances is still there.
    ResetTaskSystem();
    models_.Clear();
    // Row 900 belongs to the global model manager, so it would outlive the test and hand its
    // motion and name to the next one.
    memset(&GetModelManager()->motions[kMotionRow], 0, sizeof(MotionEntry));
    PlayerBench::TearDown();
  }
  static constexpr uint32_t kMotionRow = 900;
  HitModels models_;
};

TEST_F(WeaponModelTest, AClearedGroupLeavesNoStaleEntry) {
  StartReloadMotion(kWeaponShotGun, 0);
  ASSERT_NE(WeaponModelOf(0), nullptr);
  EXPECT_EQ(IsReloadMotionRunning(0), 1);
  ClearTaskGroup(kGroupProps);
  EXPECT_EQ(IsReloadMotionRunning(0), 0) << "a cleared slot is not running";
  // The slot is taken again by an egg, then by player 2's weapon model.
  TaskObject* egg = CreateTask(kGroupProps, 0);
  ASSERT_NE(egg, nullptr);
  // The egg sits in the same group under no player, so the lookup must tell a weapon model from
  // another task, not just find the slot in use.
  EXPECT_EQ(WeaponModelOf(0), nullptr);
  DeleteTask(egg);
  StartReloadMotion(kWeaponRifle, 1);
  EXPECT_EQ(WeaponModelOf(0), nullptr) << "player 1's entry must not see player 2's model";
  EXPECT_NE(WeaponModelOf(1), nullptr);
  WeaponModelTableReset();
  EXPECT_EQ(WeaponModelOf(1), nullptr);
}

TEST_F(WeaponModelTest, WithTheGroupFullAChangeRunsItsFiveStatesInFiveFrames) {
  for (int k = 0; k < 16; ++k) ASSERT_NE(CreateTask(kGroupProps, 0), nullptr);
  // Poses as a reload in progress with the trigger held, so the change has both to clear up even
  // though no model can be made.
  walker_.weapons[0].reload_motion = 1;
  walker_.weapons[0].trigger_enabled = 0;
  StartReloadMotion(kWeaponShotGun, 0);  // nothing free: no model
  SelectWeapon(&walker_, 0, kSlotLauncher);
  walker_.weapon_latch[0] = 1;
  // State after each update: the change steps through 1 to 4 and is back at 0 on the fifth, the
  // one frame where the trigger returns. Without a model to wait for, no state may last longer
  // than a frame.
  const uint8_t states[5] = {1, 2, 3, 4, 0};
  for (int f = 0; f < 5; ++f) {
    SCOPED_TRACE(f);
    WeaponsFrameUpdate();
    EXPECT_EQ(walker_.weapons[0].change_state, states[f]);
    EXPECT_EQ(walker_.weapons[0].trigger_enabled, f == 4 ? 1 : 0);
  }
  EXPECT_EQ(walker_.weapon_latch[0], 0);
}

TEST_F(WeaponModelTest, AMotionThatWrapsPastItsEndEndsTheModel) {
  // 25 motion frames an update over a 40-frame loop: from 24 it wraps to the
  // start, never meeting the reload model's end at frame 29.
  static zvMotion motion = {kZvMotionNode | kZvPlayLoop, 0.0f, 40.0f, 0, nullptr, 1500.0f};
  MotionEntry& entry = GetModelManager()->motions[kMotionRow];
  entry.motion = &motion;
  strcpy(entry.name, "wrapping");
  StartReloadMotion(kWeaponShotGun, 0);
  WeaponModelObject* m = WeaponModelOf(0);
  ASSERT_NE(m, nullptr);
  models_.Bind(&m->task.model, {{0.0f, 0.0f, 0.0f, 0.1f, 0}}, 1.0f);
  m->task.model.motion = kMotionRow;
  m->task.model.flags |= kInstanceMotionSet;
  // Starting at -1 makes the first step land on 24, five frames short of the end at 29, so the
  // next step jumps over it.
  m->task.model.frame = -1.0f;
  int updates = 0;
  // The limit of 20 turns a model that never ends into a failed count instead of a hang.
  while (WeaponModelOf(0) != nullptr && updates < 20) {
    UpdateTaskGroup(kGroupProps);
    ++updates;
  }
  EXPECT_EQ(updates, 4) << "set-up, 24, 49 wrapped to 0, then the end";
  EXPECT_EQ(IsReloadMotionRunning(0), 0);
}

TEST_F(WeaponModelTest, EachPlayersModelSitsOnItsSideOfThePictureInFrontOfTheCamera) {
  // The offsets are in the camera's own axes, whose X points to the left of
  // the picture: player 1's model shows left of the centre, player 2's right.
  static zvMotion motion = {kZvMotionNode, 0.0f, 40.0f, 0, nullptr, 60.0f};
  MotionEntry& entry = GetModelManager()->motions[kMotionRow];
  entry.motion = &motion;
  strcpy(entry.name, "held");
  walker_.task.position = {3.0f, 0.0f, -2.0f};
  // With the camera moved and turned, an offset added along the world axes would miss the expected
  // values; at the origin with no turn it could pass by luck.
  walker_.view[kWalkerFirstAngle] = 30.0f;  // a camera turned off the world axes
  ASSERT_NE(CreateGameCamera(), nullptr);
  struct Case {
    const char* name;
    uint8_t player;
    bool arms;
    // Negative z is in front of the camera. The arms' depth, for instance, is -(0.5 - 0.27) =
    // -0.23.
    float view[3];  // expected view-space position
  };
  const Case cases[] = {
      {"player 1 reload", 0, false, {-0.4f, -0.3f, -0.65f}},
      {"player 2 reload", 1, false, {0.4f, -0.3f, -0.65f}},
      {"arms of player 1's side", 0, true, {-0.5f, -0.17f, -(0.5f - 0.27f)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts without the last one's model, so the lookup below can only return the one
    // just made.
    ClearTaskGroup(kGroupProps);
    WeaponModelTableReset();
    TaskObject* o = nullptr;
    if (c.arms) {
      CreateArmModel();
      o = GetArmModel() != nullptr ? &GetArmModel()->task : nullptr;
    } else {
      StartReloadMotion(kWeaponRifle, c.player);
      o = WeaponModelOf(c.player) != nullptr ? &WeaponModelOf(c.player)->task : nullptr;
    }
    ASSERT_NE(o, nullptr);
    models_.Bind(&o->model, {{0.0f, 0.0f, 0.0f, 0.1f, 0}}, 1.0f);
    o->model.motion = kMotionRow;
    o->model.flags |= kInstanceMotionSet;
    o->model.frame = 0.0f;
    UpdateTaskGroup(kGroupProps);  // set-up
    UpdateTaskGroup(kGroupProps);  // placed in front of the camera
    ASSERT_TRUE(o->active);
    zvAngle fov = 0;
    float aspect = 0.0f;
    zvMatrix view;
    ASSERT_NE(GetCameraView(&fov, &aspect, &view, GameCameraRecord()), 0);
    zvVec v;
    // Takes the model's world position back into view space, which makes the expected numbers
    // independent of where the walker stands.
    zvVecTransformPoint(&v, &view, &o->position);
    EXPECT_NEAR(v.x, c.view[0], 1e-4f);
    EXPECT_NEAR(v.y, c.view[1], 1e-4f);
    EXPECT_NEAR(v.z, c.view[2], 1e-4f);
  }
}

TEST_F(WeaponModelTest, AReloadModelEndsElevenFramesBeforeItsMotionsEndAChangeModelOneFrameBefore) {
  // A 40-frame motion stepped one frame an update: GetMotionLastFrame 40.
  static zvMotion motion = {kZvMotionNode | kZvPlayClamp, 0.0f, 40.0f, 0, nullptr, 60.0f};
  MotionEntry& entry = GetModelManager()->motions[kMotionRow];
  entry.motion = &motion;
  strcpy(entry.name, "forty");
  struct Case {
    const char* name;
    uint8_t change_state;  // 0xFF: a reload; else the change step that makes the model
    uint8_t kind;
    float last_frame;  // the motion frame at which the model ends
  };
  const Case cases[] = {
      {"reload", 0xFF, kWeaponModelReload, 40.0f - 1.0f - 10.0f},
      {"change out", 0, kWeaponModelChangeOut, 40.0f - 1.0f},
      {"change in", 2, kWeaponModelChangeIn, 40.0f - 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearTaskGroup(kGroupProps);
    WeaponModelTableReset();
    if (c.change_state == 0xFF) {
      StartReloadMotion(kWeaponShotGun, 0);
    } else {
      // The latch lets the step run for a change of weapon. From state 0 one step makes the
      // outgoing model, from state 2 the incoming one; the latch is then dropped again so it
      // doesn't carry over to the next case.
      walker_.weapon_latch[0] = 1;
      walker_.weapons[0].change_state = c.change_state;
      WeaponModelFrameStep(0);
      walker_.weapon_latch[0] = 0;
    }
    WeaponModelObject* m = WeaponModelOf(0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->model_kind, c.kind);
    models_.Bind(&m->task.model, {{0.0f, 0.0f, 0.0f, 0.1f, 0}}, 1.0f);
    m->task.model.motion = kMotionRow;
    m->task.model.flags |= kInstanceMotionSet;
    m->task.model.frame = 0.0f;
    float before = -1.0f;
    for (int updates = 0; WeaponModelOf(0) != nullptr && updates < 100; ++updates) {
      // Read before the update, so after the loop it holds the frame on which the model was ended:
      // 29 for a reload (40 - 1 - 10), 39 for either change model. The loop tests the lookup
      // first, so the frame is read only while the model lives.
      before = m->task.model.frame;
      UpdateTaskGroup(kGroupProps);
    }
    EXPECT_EQ(WeaponModelOf(0), nullptr);
    EXPECT_FLOAT_EQ(before, c.last_frame);
  }
}

}  // namespace
