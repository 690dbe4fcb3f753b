// The rope bridge on the demo data's bridge stage: the fall repeats, rope
// cuts and the rope count, the bridge camera before the last rope's fall
// ends, the cue at a rope's collision point, and the other stages.
#include <cstdio>

#include "render/model_draw.h"
#include "render/world_props.h"
#include "tests/camera/camera_fixture.h"

namespace {

constexpr int32_t kBridgeStage = 102;

class BridgeTest : public CameraTest {
 protected:
  void SetUp() override {
    CameraTest::SetUp();
    CameraTestStageId() = kBridgeStage;
    LoadScene(CurrentStageParams()->stage_scene);
    zvMatIdentity(&GetModelManager()->view);
    CameraWalkerReset();
    CreateRopeBridge();
  }
  void TearDown() override {
    ResetRopeBridge();
    CameraTest::TearDown();
  }
  // One bridge frame: every part updates, then its matrices as its draw
  // makes them.
  static void Frame() {
    for (int part = kBridgeBase; part <= kBridgeEnd; ++part) {
      PropObject* p = GetBridgePart(part);
      if (p == nullptr) continue;
      UpdateBridgePart(&p->task);
      const float at[3] = {p->task.position.x, p->task.position.y, p->task.position.z};
      UpdateModelMatricesNoCull(&p->task.model, &p->task.orientation_matrix, at);
    }
  }
};

TEST_F(BridgeTest, TheBaseAndFourAttachedRopesStandOnTheBridgeStage) {
  ASSERT_NE(GetBridgePart(kBridgeBase), nullptr);
  for (int i = 0; i < kBridgeRopes; ++i) {
    SCOPED_TRACE(i);
    PropObject* r = GetBridgeRope(i);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(GetBridgePartNumber(r), kBridgeRopeA + i);
    EXPECT_EQ(IsBridgeRopeAttached(r), 1);
    EXPECT_NE(GetInstanceModel(&r->task.model), nullptr) << "its model is in the stage's scene";
    EXPECT_EQ(r->task.visible, 1);
  }
  EXPECT_EQ(GetBridgeRope(4), nullptr);
  EXPECT_EQ(CountBridgeRopesLeft(), 4);
  EXPECT_EQ(AllBridgeRopesDone(), 0);
}

TEST_F(BridgeTest, TheBaseDropsThreeTimesBeforeItIsDone) {
  PropObject* base = GetBridgePart(kBridgeBase);
  ASSERT_NE(base, nullptr);
  DropBridgeBase(3);
  EXPECT_EQ(IsBridgeBaseFalling(), 1);
  int plays = 1, updates = 0;
  float last = base->task.model.frame;
  while (!IsBridgeBaseDone() && updates < 1000) {
    Frame();
    ++updates;
    if (base->task.model.frame < last) ++plays;
    last = base->task.model.frame;
  }
  EXPECT_EQ(plays, 3);
  EXPECT_EQ(IsBridgeBaseFalling(), 0);
  const int32_t length = GetMotionLastFrame(&base->task.model);
  EXPECT_EQ(updates, 3 * length) << "from frame -1, then twice from the start, to the last frame";
}

TEST_F(BridgeTest, ACutRopeCountsAsGoneFromItsNextUpdate) {
  PropObject* rope = GetBridgeRope(1);
  CutBridgeRope(rope);
  EXPECT_EQ(CountBridgeRopesLeft(), 4);
  EXPECT_EQ(IsBridgeRopeAttached(rope), 1);
  Frame();
  EXPECT_EQ(CountBridgeRopesLeft(), 3);
  EXPECT_EQ(IsBridgeRopeAttached(rope), 0);
  // Cut again while it falls: it goes on from where it is.
  const float at = rope->task.model.frame;
  CutBridgeRope(rope);
  EXPECT_EQ(rope->falling, 1);
  EXPECT_FLOAT_EQ(rope->task.model.frame, at);
}

TEST_F(BridgeTest, TheBridgeCameraStarts30FramesBeforeTheLastRopeFallEnds) {
  CameraObject* camera = CreateGameCamera();
  ASSERT_NE(camera, nullptr);
  for (int i = 0; i < kBridgeRopes - 1; ++i) CutBridgeRope(GetBridgeRope(i));
  for (int f = 0; f < 100; ++f) Frame();
  EXPECT_NE(camera->task.group_byte2, kCameraModeBridge) << "three ropes down, one attached";
  PropObject* last = GetBridgeRope(kBridgeRopes - 1);
  CutBridgeRope(last);
  const int32_t end = GetMotionLastFrame(&last->task.model) - 1;
  int32_t switched_at = -1;
  while (!last->done) {
    const float frame = last->task.model.frame;
    Frame();
    if (switched_at < 0 && camera->task.group_byte2 == kCameraModeBridge) switched_at = static_cast<int32_t>(frame);
  }
  EXPECT_EQ(switched_at, end - 30);
  EXPECT_EQ(last->camera_switched, 1u);
  EXPECT_EQ(AllBridgeRopesDone(), 1);
  EXPECT_FLOAT_EQ(camera->task.position.z, CurrentStageWalkParams()->bridge_camera_pos[2]);
}

TEST_F(BridgeTest, TheCutCueSoundsAtTheRopesCollisionPoint) {
  Frame();
  PropObject* rope = GetBridgeRope(0);
  float coll[3];
  ASSERT_EQ(GetNodePosByFlag(&rope->task.model, coll, kHitColl), 1);
  char expected[96];
  snprintf(expected, sizeof expected, "SoundPlay3D: cue 2102 at (%.3f, %.3f, %.3f) range 160", coll[0], coll[1],
           coll[2]);
  testing::internal::CaptureStdout();
  CutBridgeRope(rope);
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_NE(log.find(expected), std::string::npos) << log;
  EXPECT_NE(log.find("(-9.000, 12.000, 17.500)"), std::string::npos) << "rope A's top: " << log;
}

TEST_F(BridgeTest, TheEndPartTakesOverAndFinishes) {
  HideBridge();
  for (int part = kBridgeBase; part <= kBridgeRopeD; ++part) EXPECT_EQ(GetBridgePart(part)->task.visible, 0);
  ASSERT_NE(GetBridgePart(kBridgeEnd), nullptr);
  EXPECT_EQ(IsBridgeEndFalling(), 1);
  int updates = 0;
  while (!IsBridgeEndDone() && updates < 1000) {
    Frame();
    ++updates;
  }
  EXPECT_EQ(IsBridgeEndDone(), 1);
  EXPECT_LT(updates, 1000);
}

TEST_F(CameraTest, OffTheBridgeStageThereIsNoBridgeAndTheCentreNeedsNoRope) {
  CameraTestStageId() = 10;
  CreateRopeBridge();
  EXPECT_EQ(GetBridgePart(kBridgeBase), nullptr);
  EXPECT_EQ(GetBridgeRope(0), nullptr);
  EXPECT_EQ(CountBridgeRopesLeft(), 0);
  EXPECT_EQ(IsBridgeBaseFalling(), 0);
  EXPECT_EQ(IsBridgeEndDone(), 0);
  EXPECT_EQ(AllBridgeRopesDone(), 0);
  EXPECT_FALSE(TaskGroupObject(kGroupProps, 0)->active);
  testing::internal::CaptureStdout();
  PlayBridgeSound(kCueBridgeBase, 0);
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_NE(log.find("SoundPlay3D: cue 2104 at ("), std::string::npos) << log;
  EXPECT_EQ(log.find("nan"), std::string::npos) << log;
}

}  // namespace
