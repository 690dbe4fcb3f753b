// Matrix-path motion application: the flat loop and the tree walk agree
// with the pose path on the demo chain and rig under their motions, the
// rest walk with the rest loop, the cases where the two paths part, switch
// flags, and the blend walk against blended poses.
#include <gtest/gtest.h>

#include "renderlib/scene/zv_matrix_path.h"
#include "tests/scene/hierarchy_test_util.h"
#include "tests/scene/motion_test_util.h"
#include "tools/lib/demo_models.h"

namespace {

using namespace hier;

// Frames before, through and past a loop over 0..end.
std::vector<float> Frames(float end) {
  std::vector<float> f;
  for (float x = -0.3f * end; x < 1.4f * end; x += end / 17.0f) f.push_back(x);
  f.push_back(end);
  return f;
}

// Angle tracks meet as Euler matrices on the matrix path and as quaternions
// of halved binary angles on the pose path: the two agree to about one
// angle unit (1e-4) there, and to float precision for quaternion and
// translation tracks.
const float kEulerTolerance = 3e-4f;

TEST(MatrixPath, AgreesWithThePosePathOnTheDemoModels) {
  const struct {
    const char* model;
    const char* motion;
    int skinned;
    float tolerance;
  } demos[] = {{kDemoChainModelPath, kDemoChainMotionPath, 2, kEulerTolerance},
               {kDemoRigModelPath, kDemoRigMotionPath, 3, 2e-5f}};
  const zvMatrix B = ModelBase();
  for (const auto& d : demos) {
    SCOPED_TRACE(d.model);
    Demo demo(d.model, d.motion);
    ASSERT_TRUE(demo.ok());
    zvObject* obj = demo.obj.get();
    zvMotion* motion = demo.motion.get();
    const int n = obj->nodeCount;
    for (float frame : Frames(motion->end)) {
      SCOPED_TRACE(::testing::Message() << "frame " << frame);
      std::vector<zvPoseNode> pose(n);
      zvCalcMotionPose(pose.data(), obj, motion, frame);
      std::vector<zvMatrix> viaPose(n), viaTracks(n);
      zvCalcNodeMatricesPose(viaPose.data(), obj, pose.data(), &B);
      zvCalcNodeMatricesMotionWrapped(viaTracks.data(), obj, motion, frame, &B);
      for (int i = 0; i < n; ++i) EXPECT_TRUE(MatNear(viaTracks[i], viaPose[i], d.tolerance)) << "node " << i;

      std::vector<zvMatrix> walkPose(d.skinned), walkTracks(d.skinned);
      std::vector<uint32_t> flags(n, 0);
      Stack a, b;
      zvCalcPoseSkinMatrices(walkPose.data(), nullptr, obj, pose.data(), &B, &a.st, 0);
      zvApplyMotionTree(walkTracks.data(), flags.data(), obj, motion, frame, &B, &b.st, 0);
      for (int p = 0; p < d.skinned; ++p)
        EXPECT_TRUE(MatNear(walkTracks[p], walkPose[p], d.tolerance)) << "palette " << p;
      EXPECT_EQ(flags, std::vector<uint32_t>(n, 0));
      EXPECT_EQ(b.st.depth, 0u);
    }
  }
}

// The rest walk is the rest loop's skin matrices (every rest flag), and a
// frame outside a once-mode motion gives it.
TEST(MatrixPath, RestWalkOutsideTheMotion) {
  std::vector<zvNode> nodes = FiveNodes();
  nodes[2].flags |= 0x2000 | 0x1;  // (0x1 wins: no translation at all)
  nodes[3].flags |= 0x2000;
  nodes[4].flags |= 0x2 | 0x4;
  Obj o(nodes);
  const zvMatrix B = ModelBase();
  std::vector<zvMatrix> nm(5), loop(4), walk(4), tree(4);
  zvCalcNodeMatrices(nm.data(), &o.obj, &B);
  zvCalcSkinMatrices(loop.data(), &o.obj, nm.data(), nullptr);
  Stack st;
  zvCalcNodeMatricesTree(walk.data(), nullptr, &o.obj, &B, &st.st, 0);
  MotionDesc once = MotionOf({KeyedTrack(kZvChanTransY, kZvKeyLinear, 1, FloatKeys({{0, 0}, {10, 5}}))}, kZvPlayOnce,
                             0, 10);
  MotionPtr m = LoadMotion(once);
  zvApplyMotionTree(tree.data(), nullptr, &o.obj, m.get(), 10, &B, &st.st, 0);
  std::vector<zvMatrix> flat(5);
  zvCalcNodeMatricesMotionWrapped(flat.data(), &o.obj, m.get(), 10, &B);
  for (int p = 0; p < 4; ++p) {
    EXPECT_TRUE(MatNear(walk[p], loop[p], 1e-5f)) << "palette " << p;
    EXPECT_TRUE(MatNear(tree[p], loop[p], 1e-5f)) << "palette " << p;
  }
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(MatNear(flat[i], nm[i], 0)) << "node " << i;
}

// Where the paths part: the rest flags still act on the matrix path, and a
// clamp-mode motion evaluates a track at its last active frame in clamp
// mode.
TEST(MatrixPath, WhereThePathsPart) {
  const zvMatrix B = ModelBase();
  struct Case {
    const char* name;
    uint32_t nodeFlags;
    MotionDesc motion;
    float frame;
    float poseY, trackY;  // node 1's translation y on each path
  } cases[] = {
      {"no tracks: both take the rest translation", 0, MotionOf({}, kZvPlayLoop, 0, 10), 3, 2, 2},
      {"flag 1 keeps the rest translation off the matrix path", 0x1, MotionOf({}, kZvPlayLoop, 0, 10), 3, 2, 0},
      {"flag 1 with a translation track: both animate", 0x1,
       MotionOf({KeyedTrack(kZvChanTransY, kZvKeyLinear, 1, FloatKeys({{0, 0}, {10, 5}}), 0, 10)}, kZvPlayLoop, 0, 10),
       4, 2, 2},
      {"clamp motion, once track at its last active frame", 0,
       [] {
         MotionTrackDesc t = KeyedTrack(kZvChanTransY, kZvKeyLinear, 1, FloatKeys({{0, 0}, {10, 5}}), 0, 10);
         t.word1 = kZvKeyLinear | kZvPlayOnce;
         return MotionOf({t}, kZvPlayClamp, 0, 20);
       }(),
       10, 2, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Obj o({Node(kZvNoNode, 0, 0, 0, 0, 0, 0), Node(0, 1, 2, 3, 0, 0, 0, c.nodeFlags, 0)});
    MotionPtr m = LoadMotion(c.motion);
    std::vector<zvPoseNode> pose(2);
    zvCalcMotionPose(pose.data(), &o.obj, m.get(), c.frame);
    std::vector<zvMatrix> viaPose(2), viaTracks(2);
    zvCalcNodeMatricesPose(viaPose.data(), &o.obj, pose.data(), nullptr);
    zvCalcNodeMatricesMotionWrapped(viaTracks.data(), &o.obj, m.get(), c.frame, nullptr);
    EXPECT_NEAR(viaPose[1].m[13], c.poseY, 1e-6);
    EXPECT_NEAR(viaTracks[1].m[13], c.trackY, 1e-6);
    // The walk and the flat loop of the matrix path agree.
    zvMatrix pal;
    Stack st;
    zvApplyMotionTree(&pal, nullptr, &o.obj, m.get(), c.frame, &B, &st.st, 0);
    zvCalcNodeMatricesMotionWrapped(viaTracks.data(), &o.obj, m.get(), c.frame, &B);
    EXPECT_TRUE(MatNear(pal, viaTracks[1], 1e-6f));
  }
}

TEST(MatrixPath, SwitchTracksSetBitZero) {
  Obj o({Node(kZvNoNode, 0, 0, 0, 0, 0, 0, 0, 0), Node(0, 1, 0, 0, 0, 0, 0, 0, 1), Node(1, 1, 0, 0, 0, 0, 0, 0, 2)});
  MotionDesc d = MotionOf({KeyedTrack(kZvChanSwitch, kZvKeyStep, 1, WordKeys({{0, 0}, {10, 1}}), 0, 30),
                           KeyedTrack(kZvChanSwitch, kZvKeyLinear, 2, WordKeys({{0, 1}, {10, 1}}), 0, 30)},
                          kZvPlayLoop, 0, 30);
  MotionPtr m = LoadMotion(d);
  const struct {
    float frame;
    uint32_t node1;
  } cases[] = {{0, 0}, {9.99f, 0}, {10, 1}, {10.5f, 1}, {29, 1}, {30, 0}, {40, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "frame " << c.frame);
    std::vector<uint32_t> direct(3, 0), walked(3, 0);
    zvCalcMotionSwitchFlags(direct.data(), m.get(), c.frame);
    std::vector<zvMatrix> pal(3);
    Stack st;
    zvApplyMotionTree(pal.data(), walked.data(), &o.obj, m.get(), c.frame, nullptr, &st.st, 0);
    // Only step switch tracks count (node 2's linear one never does).
    EXPECT_EQ(direct, (std::vector<uint32_t>{0, c.node1, 0}));
    EXPECT_EQ(walked, direct);
  }
  // The bit is never cleared here: a later frame with the switch off keeps it.
  std::vector<uint32_t> flags(3, 0);
  zvCalcMotionSwitchFlags(flags.data(), m.get(), 12);
  zvCalcMotionSwitchFlags(flags.data(), m.get(), 3);
  EXPECT_EQ(flags[1], 1u);
}

// The blend walk mixes two motions as blended poses do: weight 0 is motion a
// (a channel only b animates shows a's value), 1 is motion b.
TEST(MatrixPath, BlendWalkMatchesBlendedPoses) {
  Demo chain(kDemoChainModelPath, kDemoChainMotionPath);
  ASSERT_TRUE(chain.ok());
  zvObject* obj = chain.obj.get();
  // Motion b moves the hand along z and scales the arm; a animates neither.
  MotionPtr b = LoadMotion(MotionOf(
      {KeyedTrack(kZvChanScaleX, kZvKeyLinear, 1, FloatKeys({{0, 1}, {40, 2}}), 0, 40),
       KeyedTrack(kZvChanTransZ, kZvKeyLinear, 2, FloatKeys({{0, 0}, {40, 1}}), 0, 40),
       KeyedTrack(kZvChanRotX, kZvKeyLinear, 0, WordKeys({{0, 0}, {40, 0x2000}}), 0, 40)},
      kZvPlayLoop, 0, 40));
  zvMotion* a = chain.motion.get();
  const zvMatrix B = ModelBase();
  for (float w : {0.0f, 0.3f, 0.75f, 1.0f})
    for (float frame : {5.0f, 22.5f, 47.0f}) {
      SCOPED_TRACE(::testing::Message() << "weight " << w << " frame " << frame);
      const float frameB = frame * 0.5f;
      std::vector<zvPoseNode> pa(3), pb(3), mixed(3);
      zvCalcMotionPose(pa.data(), obj, a, frame);
      zvCalcMotionPose(pb.data(), obj, b.get(), frameB);
      zvBlendPoses(mixed.data(), pa.data(), pb.data(), 3, w);
      std::vector<zvMatrix> want(2), got(2);
      Stack s1, s2;
      zvCalcPoseSkinMatrices(want.data(), nullptr, obj, mixed.data(), &B, &s1.st, 0);
      zvApplyMotionBlend(got.data(), nullptr, obj, a, frame, b.get(), frameB, w, &B, &s2.st, 0);
      for (int p = 0; p < 2; ++p) EXPECT_TRUE(MatNear(got[p], want[p], 2e-5f)) << "palette " << p;
      if (w == 0.0f) {
        std::vector<zvMatrix> onlyA(2);
        zvApplyMotionTree(onlyA.data(), nullptr, obj, a, frame, &B, &s1.st, 0);
        for (int p = 0; p < 2; ++p) EXPECT_TRUE(MatNear(got[p], onlyA[p], kEulerTolerance)) << "palette " << p;
      }
    }
  // Motion a outside its range (once mode): motion b alone.
  MotionPtr onceA = LoadMotion(MotionOf({}, kZvPlayOnce, 0, 10));
  std::vector<zvMatrix> got(2), onlyB(2);
  Stack st;
  zvApplyMotionBlend(got.data(), nullptr, obj, onceA.get(), 12, b.get(), 7, 0.25f, &B, &st.st, 0);
  zvApplyMotionTree(onlyB.data(), nullptr, obj, b.get(), 7, &B, &st.st, 0);
  for (int p = 0; p < 2; ++p) EXPECT_TRUE(MatNear(got[p], onlyB[p], 0)) << "palette " << p;
}

// A node flagged both aim and two-bone is solved as two-bone by the motion
// walk, as by the flat loop; aim alone gives another palette.
TEST(MatrixPath, AimAndTwoBoneTogetherTakeTheTwoBoneStep) {
  Demo rig(kDemoRigModelPath, kDemoRigMotionPath);
  ASSERT_TRUE(rig.ok());
  zvObject* obj = rig.obj.get();
  zvNode& leg = obj->nodes[2];
  ASSERT_EQ(leg.flags & (kZvNodeAim | kZvNodeTwoBone), uint32_t(kZvNodeTwoBone));
  const zvMatrix B = ModelBase();
  const uint32_t twoBone = leg.flags;
  auto walk = [&](uint32_t flags, float frame) {
    leg.flags = flags;
    std::vector<zvMatrix> pal(3);
    Stack st;
    zvApplyMotionTree(pal.data(), nullptr, obj, rig.motion.get(), frame, &B, &st.st, 0);
    EXPECT_EQ(st.st.depth, 0u);
    return pal;
  };
  auto flat = [&](uint32_t flags, float frame) {
    leg.flags = flags;
    std::vector<zvMatrix> nm(obj->nodeCount);
    zvCalcNodeMatricesMotionWrapped(nm.data(), obj, rig.motion.get(), frame, &B);
    return nm;
  };
  for (float frame : {3.0f, 17.5f}) {
    SCOPED_TRACE(::testing::Message() << "frame " << frame);
    const std::vector<zvMatrix> want = walk(twoBone, frame), both = walk(twoBone | kZvNodeAim, frame);
    const std::vector<zvMatrix> aim = walk((twoBone & ~uint32_t(kZvNodeTwoBone)) | kZvNodeAim, frame);
    for (int p = 0; p < 3; ++p) EXPECT_TRUE(MatNear(both[p], want[p], 0)) << "palette " << p;
    EXPECT_FALSE(MatNear(aim[1], want[1], 1e-3f)) << "the aim step places the lower leg elsewhere";
    const std::vector<zvMatrix> flatWant = flat(twoBone, frame), flatBoth = flat(twoBone | kZvNodeAim, frame);
    for (int i = 0; i < obj->nodeCount; ++i) EXPECT_TRUE(MatNear(flatBoth[i], flatWant[i], 0)) << "node " << i;
  }
  leg.flags = twoBone;
}

// Event records from the matrix path name the object of the last tree walk.
zvObject* g_eventObject = nullptr;
void RecordEvent(zvMotionEvent* e) { g_eventObject = e->object; }

TEST(MatrixPath, EventsReportTheWalkedObject) {
  Obj o({Node(kZvNoNode, 0, 0, 0, 0, 0, 0, 0, 0)});
  MotionPtr m = LoadMotion(MotionOf({KeyedTrack(kZvChanEventInt, kZvKeyStep, 0, WordKeys({{0, 7}}), 0, 10)},
                                    kZvPlayLoop, 0, 10));
  zvSetMotionEventHandler(RecordEvent);
  g_eventObject = nullptr;
  zvMatrix pal;
  Stack st;
  zvApplyMotionTree(&pal, nullptr, &o.obj, m.get(), 2, nullptr, &st.st, 0);
  zvSetMotionEventHandler(nullptr);
  EXPECT_EQ(g_eventObject, &o.obj);
}

}  // namespace
