// The rope bridge on the demo data's bridge stage: the fall repeats, rope
// cuts and the rope count, the bridge camera before the last rope's fall
// ends, the cue at a rope's collision point, and the other stages.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "effect/world_icon.h"
#include "framework/bonus_stage.h"
#include "framework/game_work.h"
#include "framework/stage_end.h"
#include "render/model_draw.h"
#include "render/world_props.h"
#include "sound/sound_log.h"
#include "tests/camera/camera_fixture.h"

namespace {

constexpr int32_t kBridgeStage = 102;
constexpr float kBridgeSoundRangeForTest = 160.0f;

// Where the sound manager hears from in these tests.
SoundListener& Ear() {
  static SoundListener ear;
  return ear;
}
bool TestEar(SoundListener* out) {
  *out = Ear();
  return true;
}

class BridgeTest : public CameraTest {
 protected:
  void SetUp() override {
    CameraTest::SetUp();
    SoundSetListenerFunc(TestEar);
    CameraTestStageId() = kBridgeStage;
    LoadScene(CurrentStageParams()->stage_scene);
    zvMatIdentity(&GetModelManager()->view);
    CameraWalkerReset();
    CreateRopeBridge();
  }
  void TearDown() override {
    SoundSetListenerFunc(nullptr);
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

// A cut rope enters the rope log by its letter, the name the bonus result
// reads; the other parts have none.
TEST_F(BridgeTest, EachRopeLogsByItsLetter) {
  const char letters[kBridgeRopes + 1] = "ABCD";
  for (int i = 0; i < kBridgeRopes; ++i) EXPECT_EQ(BridgeRopeKind(GetBridgeRope(i)), letters[i]) << i;
  EXPECT_EQ(BridgeRopeKind(GetBridgePart(kBridgeBase)), 0);
  EXPECT_EQ(BridgeRopeKind(nullptr), 0);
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

// The cut cue sounds at the rope's collision point: heard from just inside
// its range of 160 round that point, not from just outside.
TEST_F(BridgeTest, TheCutCueSoundsAtTheRopesCollisionPointAndHidesItsIcons) {
  Frame();
  PropObject* rope = GetBridgeRope(0);
  float coll[3];
  ASSERT_EQ(GetNodePosByFlag(&rope->task.model, coll, kHitColl), 1);
  EXPECT_FLOAT_EQ(coll[0], -9.0f);  // rope A's top
  EXPECT_FLOAT_EQ(coll[1], 12.0f);
  EXPECT_FLOAT_EQ(coll[2], 17.5f);
  struct Case {
    const char* name;
    float offset[3];
    bool heard;
  };
  const Case cases[] = {
      {"at the point", {0, 0, 0}, true},
      {"159 along x", {159, 0, 0}, true},
      {"159 below", {0, -159, 0}, true},
      {"161 along z", {0, 0, 161}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearWorldIcons();
    const float screen[2] = {100, 100};
    for (int slot : {0, 1, 4}) SetWorldIcon(slot, screen, 1.0f, 0, 0);
    rope->status |= 1;
    Ear() = SoundListener{{coll[0] + c.offset[0], coll[1] + c.offset[1], coll[2] + c.offset[2]}, {0, 0, 0}, 10923, 1.0f};
    SoundLogClear();
    CutBridgeRope(rope);
    EXPECT_EQ(SoundLogLastPlay(kCueRopeCut) != -2, c.heard);
    // Rope A's marker (slot 0) and its rope icon (slot 4) fade; rope B's stays.
    EXPECT_EQ(GetWorldIcon(0)->hiding, 1);
    EXPECT_EQ(GetWorldIcon(4)->hiding, 1);
    EXPECT_EQ(GetWorldIcon(1)->hiding, 0);
  }
  ClearWorldIcons();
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

// With the prop group too full for every rope, the ropes that were made are
// all there is to cut: once they are done the flow drops the bridge and the
// stage ends as with four; one of them still falling holds it.
TEST_F(BridgeTest, RopesThatCouldNotBeMadeAreNotWaitedFor) {
  struct Case {
    const char* name;
    int taken;  // prop slots other props hold when the bridge is made
    int ropes;
  };
  const Case cases[] = {
      {"all four ropes", 0, 4},
      {"twelve slots taken: three ropes", 12, 3},
      {"fifteen slots taken: the base only", 15, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetRopeBridge();
    ClearTaskGroup(kGroupProps);
    BonusStateClear();
    StageEndReset();
    gGameWork.play.head.end_result = kEndPlayOn;
    std::vector<TaskObject*> others;
    for (int i = 0; i < c.taken; ++i) others.push_back(CreateTask(kGroupProps, kPropBridgePart));
    CreateRopeBridge();
    std::vector<PropObject*> made;
    for (int i = 0; i < kBridgeRopes; ++i)
      if (PropObject* r = GetBridgeRope(i)) made.push_back(r);
    ASSERT_EQ(static_cast<int>(made.size()), c.ropes);
    ASSERT_NE(GetBridgePart(kBridgeBase), nullptr);
    // The other props go, so the end part finds room later.
    for (TaskObject* o : others) DeleteTask(o);

    for (PropObject* r : made) CutBridgeRope(r);
    for (int f = 0; f < 1000 && std::any_of(made.begin(), made.end(), [](PropObject* r) { return !r->done; }); ++f)
      Frame();
    EXPECT_EQ(CountBridgeRopesLeft(), 0);
    EXPECT_EQ(AllBridgeRopesDone(), 1);
    for (PropObject* r : made) {
      r->done = 0;
      EXPECT_EQ(AllBridgeRopesDone(), 0) << "rope " << static_cast<int>(r->part_number) << " still falling";
      r->done = 1;
    }
    EXPECT_EQ(StageEndJudge(), kEndPlayOn);

    BonusBridgeStep();
    EXPECT_EQ(GetBonusStageState()->bridge_down, 1);
    ASSERT_NE(GetBridgePart(kBridgeEnd), nullptr);
    for (int f = 0; f < 1000 && !IsBridgeEndDone(); ++f) Frame();
    EXPECT_EQ(StageEndJudge(), kEndCleared);
  }
  BonusStateClear();
  StageEndReset();
  gGameWork.play.head.end_result = kEndPlayOn;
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
  // Without ropes the cue sounds at the listener's eye, so it is heard.
  CameraRecord record{};
  record.data.eye[0] = 5.0f;
  SetCamera(&record);
  Ear() = SoundListener{{5.0f, 0, 0}, {0, 0, 0}, 10923, 1.0f};
  SoundSetListenerFunc(TestEar);
  SoundLogClear();
  PlayBridgeSound(kCueBridgeBase, 0);
  SoundSetListenerFunc(nullptr);
  EXPECT_NE(SoundLogLastPlay(kCueBridgeBase), -2);
  Ear().eye[0] = 5.0f + kBridgeSoundRangeForTest - 1.0f;  // 164 from the origin
  SoundSetListenerFunc(TestEar);
  SoundLogClear();
  PlayBridgeSound(kCueBridgeBase, 0);
  SoundSetListenerFunc(nullptr);
  EXPECT_NE(SoundLogLastPlay(kCueBridgeBase), -2) << "at the camera's eye, not the origin";
}

}  // namespace
