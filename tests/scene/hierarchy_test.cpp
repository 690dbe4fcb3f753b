// Node hierarchy matrices: the rest-path node flags, skin matrices, the
// posed walk against the flat pose loop, the constraint handlers on the demo
// rig under its motion, the walk's culling radius, and the reader keeping
// broken hierarchies away from the loops.
#include <gtest/gtest.h>

#include "renderlib/scene/zv_cull.h"
#include "tests/scene/hierarchy_test_util.h"
#include "tools/lib/demo_models.h"
#include "tools/lib/object_writer.h"

namespace {

using namespace hier;

const zvAngle kAx = 0x900, kAy = -0x500, kAz = 0x1300;

std::function<void(zvMatrix*)> T(float x, float y, float z) {
  return [=](zvMatrix* m) { zvMatTrans(m, x, y, z); };
}
std::function<void(zvMatrix*)> S(float x, float y, float z) {
  return [=](zvMatrix* m) { zvMatScale(m, x, y, z); };
}
std::function<void(zvMatrix*)> M(const zvMatrix& src) {
  return [=](zvMatrix* m) { *m = src; };
}
std::function<void(zvMatrix*)> Rxyz() {
  return [](zvMatrix* m) { zvMatRotXYZ(m, kAx, kAy, kAz); };
}

zvNode Child(uint16_t parent, uint32_t flags) {
  zvNode n = Node(parent, 1, 2, 3, kAx, kAy, kAz, flags);
  n.scale[0] = 2;
  n.scale[2] = 0.5f;
  return n;
}

TEST(NodeMatrices, RestPathFlags) {
  const zvMatrix B = ModelBase();
  // Parents: translated and turned 90 degrees about z; turned about y;
  // scaled by 2.
  const zvNode moved = Node(kZvNoNode, 5, 0, 0, 0, 0, 0x4000);
  const zvNode turned = Node(kZvNoNode, 0, 1, 0, 0, 0x4000, 0);
  zvNode doubled = Node(kZvNoNode, 0, 0, 0, 0, 0, 0);
  doubled.scale[0] = doubled.scale[1] = doubled.scale[2] = 2;
  const zvMatrix movedW = Mat({M(B), T(5, 0, 0), [](zvMatrix* m) { zvMatRotZ(m, 0x4000); }});
  const zvMatrix turnedW = Mat({M(B), T(0, 1, 0), [](zvMatrix* m) { zvMatRotY(m, 0x4000); }});
  const zvMatrix doubledW = Mat({M(B), S(2, 2, 2)});

  zvMatrix absolute = Mat({M(movedW)});  // position B t, orientation the parent's
  const zvVec t = {1, 2, 3};
  zvVec bt;
  zvVecTransformPoint(&bt, &B, &t);
  absolute.m[12] = bt.x;
  absolute.m[13] = bt.y;
  absolute.m[14] = bt.z;
  zvMatrix baseAxes = Mat({M(turnedW), T(1, 2, 3)});  // the base's 3x3 part
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) baseAxes.m[c * 4 + r] = B.m[c * 4 + r];
  zvMatrix unitX = Mat({M(doubledW), T(1, 2, 3)});  // column 0 of length 1
  const float lx = std::sqrt(unitX.m[0] * unitX.m[0] + unitX.m[1] * unitX.m[1] + unitX.m[2] * unitX.m[2]);
  for (int r = 0; r < 3; ++r) unitX.m[r] /= lx;

  struct Case {
    const char* name;
    std::vector<zvNode> nodes;
    zvMatrix want;
  } cases[] = {
      {"single node: base T R S", {Child(kZvNoNode, 0)}, Mat({M(B), T(1, 2, 3), Rxyz(), S(2, 1, 0.5f)})},
      {"flag 1: no translation", {Child(kZvNoNode, 0x1)}, Mat({M(B), Rxyz(), S(2, 1, 0.5f)})},
      {"flag 2: no rotation", {Child(kZvNoNode, 0x2)}, Mat({M(B), T(1, 2, 3), S(2, 1, 0.5f)})},
      {"flag 4: no scale", {Child(kZvNoNode, 0x4)}, Mat({M(B), T(1, 2, 3), Rxyz()})},
      {"order XZY: Ry Rz Rx",
       {Child(kZvNoNode, 0x100)},
       Mat({M(B), T(1, 2, 3), [](zvMatrix* m) { zvMatRotXZY(m, kAx, kAy, kAz); }, S(2, 1, 0.5f)})},
      {"order ZXY: Ry Rx Rz",
       {Child(kZvNoNode, 0x400)},
       Mat({M(B), T(1, 2, 3), [](zvMatrix* m) { zvMatRotZXY(m, kAx, kAy, kAz); }, S(2, 1, 0.5f)})},
      {"order 0x200 counts as XYZ", {Child(kZvNoNode, 0x200)}, Mat({M(B), T(1, 2, 3), Rxyz(), S(2, 1, 0.5f)})},
      {"0x2000 under a translated parent: position B t", {moved, Child(0, 0x2000)},
       Mat({M(absolute), Rxyz(), S(2, 1, 0.5f)})},
      {"0x1000 under a turned parent: the base's axes", {turned, Child(0, 0x1000)},
       Mat({M(baseAxes), Rxyz(), S(2, 1, 0.5f)})},
      {"0x40000 under a parent scaled by 2: unit x axis", {doubled, Child(0, 0x40000)},
       Mat({M(unitX), Rxyz(), S(2, 1, 0.5f)})},
      {"aim node: all three rest angles", {moved, Child(0, kZvNodeAim)},
       Mat({M(movedW), T(1, 2, 3), Rxyz(), S(2, 1, 0.5f)})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Obj o(c.nodes);
    std::vector<zvMatrix> dst(o.nodes.size());
    zvCalcNodeMatrices(dst.data(), &o.obj, &B);
    EXPECT_TRUE(MatNear(dst.back(), c.want, 2e-5f));
  }
  // A null base is the identity.
  Obj one({Child(kZvNoNode, 0)});
  zvMatrix dst;
  zvCalcNodeMatrices(&dst, &one.obj, nullptr);
  EXPECT_TRUE(MatNear(dst, Mat({T(1, 2, 3), Rxyz(), S(2, 1, 0.5f)}), 1e-6f));
}

TEST(NodeMatrices, SkinMatricesByPaletteIndex) {
  Obj o(FiveNodes());
  const zvMatrix B = ModelBase();
  std::vector<zvMatrix> nm(5);
  zvCalcNodeMatrices(nm.data(), &o.obj, nullptr);
  zvMatrix sentinel;
  memset(&sentinel, 0x7F, sizeof sentinel);
  for (const zvMatrix* base : {static_cast<const zvMatrix*>(nullptr), &B}) {
    SCOPED_TRACE(base ? "with a base" : "without a base");
    std::vector<zvMatrix> pal(5, sentinel);
    zvCalcSkinMatrices(pal.data(), &o.obj, nm.data(), base);
    for (int i = 0; i < 4; ++i) {
      zvMatrix want = base ? Mat({M(B), M(nm[i])}) : nm[i];
      if (!(o.nodes[i].flags & 0x8)) zvMatMultiply(&want, &want, &o.nodes[i].offset);
      EXPECT_TRUE(MatNear(pal[o.nodes[i].paletteIndex], want, 1e-6f)) << "node " << i;
    }
    EXPECT_EQ(memcmp(&pal[4], &sentinel, sizeof sentinel), 0) << "a node without a palette index wrote";
  }
}

// World matrices of a pose built step by step from the builders: parent x
// T, then the base's axes (0x1000) or unit columns (0x40000 ...), x R(q) x S.
std::vector<zvMatrix> ReferencePose(const Obj& o, const zvPoseNode* pose, const zvMatrix& B) {
  std::vector<zvMatrix> w(o.nodes.size());
  for (size_t i = 0; i < o.nodes.size(); ++i) {
    const zvNode& n = o.nodes[i];
    const zvPoseNode& p = pose[i];
    zvMatrix m = Mat({M(n.parent == kZvNoNode ? B : w[n.parent]), T(p.translation.x, p.translation.y, p.translation.z)});
    for (int c = 0; c < 3; ++c) {
      float l = 0;
      for (int r = 0; r < 3; ++r) l += m.m[c * 4 + r] * m.m[c * 4 + r];
      for (int r = 0; r < 3; ++r) {
        if (n.flags & 0x1000)
          m.m[c * 4 + r] = B.m[c * 4 + r];
        else if (n.flags & (0x40000u << c))
          m.m[c * 4 + r] /= std::sqrt(l);
      }
    }
    zvMatrix r;
    zvMatFromQuat(&r, &p.rotation);
    w[i] = Mat({M(m), M(r), S(p.scale.x, p.scale.y, p.scale.z)});
  }
  return w;
}

// For a model without constraints the walk's palette is the flat pose
// loop's skin matrices.
TEST(PoseWalk, EqualsTheFlatPoseLoop) {
  Obj o(FiveNodes());
  const zvMatrix B = ModelBase();
  std::vector<std::vector<zvPoseNode>> poses = {RandomPose(5, 1), RandomPose(5, 2), RandomPose(5, 3)};
  poses.emplace_back(5);
  zvGetRestPose(poses.back().data(), &o.obj);
  for (size_t k = 0; k < poses.size(); ++k)
    for (const zvMatrix* base : {static_cast<const zvMatrix*>(nullptr), &B}) {
      SCOPED_TRACE(::testing::Message() << "pose " << k << (base ? ", base" : ", no base"));
      const zvPoseNode* pose = poses[k].data();
      std::vector<zvMatrix> nm(5), flat(4), walk(4);
      zvCalcNodeMatricesPose(nm.data(), &o.obj, pose, base);
      zvCalcSkinMatrices(flat.data(), &o.obj, nm.data(), nullptr);
      Stack st;
      std::vector<uint32_t> flags(5, 0);
      zvCalcPoseSkinMatrices(walk.data(), flags.data(), &o.obj, pose, base, &st.st, 0);
      for (int p = 0; p < 4; ++p) EXPECT_TRUE(MatNear(walk[p], flat[p], 1e-5f)) << "palette " << p;
      EXPECT_EQ(flags, std::vector<uint32_t>(5, 0));
      EXPECT_EQ(st.st.depth, 0u);
      const std::vector<zvMatrix> want = ReferencePose(o, pose, base ? B : Mat({}));
      for (int i = 0; i < 5; ++i) EXPECT_TRUE(MatNear(nm[i], want[i], 2e-5f)) << "node " << i;
    }
}

// The rig posed by its motion: the head aims at its target and carries the
// target node on its axis at the bone length; the leg end reaches its
// target; the walk gives the flat loop's palette.
TEST(PoseWalk, ConstraintsPlaceTheDemoRig) {
  Demo rig(kDemoRigModelPath, kDemoRigMotionPath);
  ASSERT_TRUE(rig.ok());
  zvObject* obj = rig.obj.get();
  ASSERT_EQ(obj->nodeCount, 8);
  const zvMatrix B = ModelBase(1.5f);
  std::vector<zvPoseNode> pose(8);
  for (float frame = 0; frame < 120; frame += 6.5f) {
    SCOPED_TRACE(::testing::Message() << "frame " << frame);
    zvCalcMotionPose(pose.data(), obj, rig.motion.get(), frame);
    std::vector<zvMatrix> nm(8);
    zvCalcNodeMatricesPose(nm.data(), obj, pose.data(), &B);
    for (const zvMatrix& m : nm)
      for (float f : m.m) ASSERT_TRUE(std::isfinite(f));
    auto world = [&](int node) {
      const zvVec t = {pose[node].translation.x, pose[node].translation.y, pose[node].translation.z};
      zvVec w;
      zvVecTransformPoint(&w, &B, &t);
      return w;
    };
    // Head: x axis toward the target; the target node on that axis at 0.5
    // (times the base's scale), not at the target.
    const zvVec head = Trans(nm[6]), goal = world(7);
    zvVec toGoal, axis = {nm[6].m[0], nm[6].m[1], nm[6].m[2]};
    zvVecSub(&toGoal, &goal, &head);
    zvVecNormalize(&toGoal, &toGoal);
    zvVecNormalize(&axis, &axis);
    EXPECT_NEAR(zvVecDot(&toGoal, &axis), 1, 1e-5);
    zvVec placed;
    zvVecAddScaled(&placed, &head, &axis, 0.5f * 1.5f);
    const zvVec target = Trans(nm[7]);
    EXPECT_NEAR(zvVecDistance(&placed, &target), 0, 1e-5);
    // Leg: the end on its target, both bones at their lengths.
    const zvVec hip = Trans(nm[2]), knee = Trans(nm[3]), foot = Trans(nm[4]), footGoal = world(4);
    EXPECT_NEAR(zvVecDistance(&foot, &footGoal), 0, 2e-5);
    EXPECT_NEAR(zvVecDistance(&hip, &knee), 1.5f, 1e-5);
    EXPECT_NEAR(zvVecDistance(&knee, &foot), 1.5f, 2e-5);
    // The lower leg's x axis runs from the knee to the foot.
    zvVec shin, kneeX = {nm[3].m[0], nm[3].m[1], nm[3].m[2]};
    zvVecSub(&shin, &foot, &knee);
    zvVecNormalize(&shin, &shin);
    zvVecNormalize(&kneeX, &kneeX);
    EXPECT_NEAR(zvVecDot(&shin, &kneeX), 1, 1e-5);

    // Bent to the other side: the knee moves, the foot stays on its target.
    obj->nodes[3].flags |= kZvNodeBendOther;
    std::vector<zvMatrix> other(8);
    zvCalcNodeMatricesPose(other.data(), obj, pose.data(), &B);
    obj->nodes[3].flags &= ~kZvNodeBendOther;
    const zvVec otherKnee = Trans(other[3]), otherFoot = Trans(other[4]);
    EXPECT_GT(zvVecDistance(&otherKnee, &knee), 0.1f);
    EXPECT_NEAR(zvVecDistance(&otherFoot, &footGoal), 0, 2e-5);
    EXPECT_NEAR(zvVecDistance(&hip, &otherKnee), 1.5f, 1e-5);

    std::vector<zvMatrix> flat(3), walk(3);
    zvCalcSkinMatrices(flat.data(), obj, nm.data(), nullptr);
    Stack st;
    zvCalcPoseSkinMatrices(walk.data(), nullptr, obj, pose.data(), &B, &st.st, 0);
    for (int p = 0; p < 3; ++p) EXPECT_TRUE(MatNear(walk[p], flat[p], 1e-5f)) << "palette " << p;
  }
}

// The walk tests nodes with the radius scale of node 0's matrix and marks
// those the frustum test puts outside.
std::vector<float> g_radii;
uint32_t RecordSphere(const float*, float r, const zvMatrix*) {
  g_radii.push_back(r);
  return g_radii.size() == 2 ? uint32_t(kZvClipOutside) : 0u;
}

TEST(PoseWalk, CullsWithTheRadiusScaleOfNodeZero) {
  Demo rig(kDemoRigModelPath, kDemoRigMotionPath);
  ASSERT_TRUE(rig.ok());
  zvObject* obj = rig.obj.get();
  std::vector<zvPoseNode> pose(8);
  zvCalcMotionPose(pose.data(), obj, rig.motion.get(), 10);
  zvNodeClip.sphere = RecordSphere;
  g_radii.clear();
  const zvMatrix B = ModelBase(3);
  std::vector<zvMatrix> pal(3);
  std::vector<uint32_t> flags(8, 0);
  Stack st;
  zvCalcPoseSkinMatrices(pal.data(), flags.data(), obj, pose.data(), &B, &st.st, 0x1);
  zvNodeClipUseDefaults();
  // Skinned nodes in walk order: leg_upper, leg_lower, head_aim.
  const int tested[3] = {2, 3, 6};
  ASSERT_EQ(g_radii.size(), 3u);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(g_radii[k], obj->nodes[tested[k]].boundRadius * 3, 1e-4) << k;
  for (int i = 0; i < 8; ++i) EXPECT_EQ(flags[i], i == 3 ? uint32_t(kZvClipOutside | kZvNodeCulled) : 0u) << "node " << i;
}

// Broken hierarchies never reach the loops: the reader refuses them.
TEST(NodeMatrices, ReaderRefusesHierarchiesTheLoopsCannotWalk) {
  auto chain = [] {
    return std::vector<zvNode>{NodeDesc(kZvNoNode, 1, kZvNoNode, 0, 0, 0), NodeDesc(0, 2, kZvNoNode, 1, 0, 0),
                               NodeDesc(1, 3, kZvNoNode, 1, 0, 0), NodeDesc(2, kZvNoNode, kZvNoNode, 1, 0, 0)};
  };
  struct Case {
    const char* name;
    std::function<void(std::vector<zvNode>&)> edit;
    int want;
  } cases[] = {
      {"a valid chain loads", [](std::vector<zvNode>&) {}, 0},
      {"a valid two-bone chain loads", [](std::vector<zvNode>& n) { n[1].flags = kZvNodeTwoBone; }, 0},
      {"a second root", [](std::vector<zvNode>& n) { n[3].parent = kZvNoNode; }, 1},
      {"an aim node without its child",
       [](std::vector<zvNode>& n) {
         n[3].flags = kZvNodeAim;
       },
       1},
      {"a two-bone node without a grandchild", [](std::vector<zvNode>& n) { n[2].flags = kZvNodeTwoBone; }, 1},
      {"a sibling cycle",
       [](std::vector<zvNode>& n) {
         n[3].parent = 1;
         n[2].nextSibling = 3;
         n[2].firstChild = kZvNoNode;
         n[3].nextSibling = 2;
       },
       1},
      {"a child link back up the chain", [](std::vector<zvNode>& n) { n[3].firstChild = 1; }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ObjectDesc d;
    d.nodes = chain();
    c.edit(d.nodes);
    std::vector<uint8_t> file = ModelFileBytes(d);
    zvObject* obj = nullptr;
    EXPECT_EQ(LocateObjectChunks(&obj, nullptr, file.data(), file.size(), "hierarchy.bin"), c.want);
    EXPECT_EQ(obj != nullptr, c.want == 0);
    free(obj);
  }
}

}  // namespace
