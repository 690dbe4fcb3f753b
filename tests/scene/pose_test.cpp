// Poses: rest pose rules, node track evaluation, whole-object sampling
// against per-node sampling, the outside-the-motion rest pose, blending with
// aliasing, layered sampling, and the demo chain's motion.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "render/chunk_file.h"
#include "renderlib/scene/zv_pose.h"
#include "renderlib/scene/zv_quat.h"
#include "tests/scene/motion_test_util.h"
#include "tools/lib/demo_models.h"

namespace {

// The zeroed struct leaves each field not set below at 0. The scale is 1, 2, 3 for each node, so a
// pose that swaps axes or skips the scale gives a visible difference. The links are set to
// kZvNoNode because a plain 0 would name node 0.
zvNode Node(float tx, float ty, float tz, zvAngle ax, zvAngle ay, zvAngle az, uint32_t flags = 0) {
  zvNode n;
  memset(&n, 0, sizeof n);
  n.flags = flags;
  n.translation[0] = tx;
  n.translation[1] = ty;
  n.translation[2] = tz;
  n.rotation[0] = ax;
  n.rotation[1] = ay;
  n.rotation[2] = az;
  n.scale[0] = 1;
  n.scale[1] = 2;
  n.scale[2] = 3;
  n.paletteIndex = -1;
  n.parent = n.firstChild = n.nextSibling = kZvNoNode;
  return n;
}

// An object of the given nodes (only the node table is read here).
struct Obj {
  std::vector<zvNode> nodes;
  zvObject obj;
  // obj.nodes points into the vector this struct holds, so the vector must not grow afterwards,
  // and a copied Obj would still point at the nodes of the one it came from.
  explicit Obj(std::vector<zvNode> n) : nodes(std::move(n)) {
    memset(&obj, 0, sizeof obj);
    obj.nodeCount = static_cast<int32_t>(nodes.size());
    obj.nodes = nodes.data();
  }
};

// Wraps the out-parameter builders so that expected values can stand in initialiser lists.
// Expected rotations come from the same builders as the pose code's conventions, which is what
// makes comparing them bit for bit possible.
zvQuat Q(void (*build)(zvQuat*, zvAngle, zvAngle, zvAngle), zvAngle x, zvAngle y, zvAngle z) {
  zvQuat q;
  build(&q, x, y, z);
  return q;
}

// Stricter than ==: 0 and -0 differ here, and two NaNs with the same bits are equal.
bool SameBits(const void* a, const void* b, size_t n) { return memcmp(a, b, n) == 0; }

// Translation, rotation and scale equal bit for bit (the fourth words aside).
bool SamePose(const zvPoseNode& x, const zvPoseNode& y) {
  // 12 bytes cover x, y and z. The fourth word may still hold the fill of Filled, so it has to
  // stay out of the comparison.
  return SameBits(&x.translation, &y.translation, 12) && SameBits(&x.scale, &y.scale, 12) &&
         SameBits(&x.rotation, &y.rotation, 16);
}

// Compares component by component, so q and -q count as different although they turn a vector the
// same way. A wrong sign choice fails.
void ExpectQuatNear(const zvQuat& want, const zvQuat& got, float tol, const char* what) {
  EXPECT_NEAR(want.x, got.x, tol) << what;
  EXPECT_NEAR(want.y, got.y, tol) << what;
  EXPECT_NEAR(want.z, got.z, tol) << what;
  EXPECT_NEAR(want.w, got.w, tol) << what;
}

// Every byte is 0x5A, so a word that a call leaves alone reads 0x5A5A5A5A. Zeros would not show
// the difference from a written 0.
std::vector<zvPoseNode> Filled(size_t n) {
  std::vector<zvPoseNode> p(n);
  memset(p.data(), 0x5A, sizeof(zvPoseNode) * n);
  return p;
}

TEST(Pose, RestPoseByNodeFlags) {
  // All six nodes have the same angles, so only the flags choose the result: none gives XYZ order,
  // 2 the identity, kZvNodeAim and 0x10000 the x angle alone, 0x100 XZY order and 0x400 ZXY order.
  Obj o({Node(1, 2, 3, 0x1000, 0x2000, 0x3000), Node(0, 0, 0, 0x1000, 0x2000, 0x3000, 2),
         Node(0, 0, 0, 0x1000, 0x2000, 0x3000, kZvNodeAim), Node(0, 0, 0, 0x1000, 0x2000, 0x3000, 0x10000),
         Node(0, 0, 0, 0x1000, 0x2000, 0x3000, 0x100), Node(0, 0, 0, 0x1000, 0x2000, 0x3000, 0x400)});
  const zvQuat want[] = {
      Q(zvQuatRotXYZ, 0x1000, 0x2000, 0x3000), {0, 0, 0, 1},
      Q(zvQuatRotXYZ, 0x1000, 0, 0),           Q(zvQuatRotXYZ, 0x1000, 0, 0),
      Q(zvQuatRotXZY, 0x1000, 0x2000, 0x3000), Q(zvQuatRotZXY, 0x1000, 0x2000, 0x3000),
  };
  std::vector<zvPoseNode> p = Filled(o.nodes.size());
  zvGetRestPose(p.data(), &o.obj);
  for (size_t i = 0; i < o.nodes.size(); i++) {
    EXPECT_TRUE(SameBits(&p[i].rotation, &want[i], sizeof(zvQuat))) << "node " << i;
    EXPECT_TRUE(SameBits(&p[i].translation, o.nodes[i].translation, 12)) << "node " << i;
    EXPECT_TRUE(SameBits(&p[i].scale, o.nodes[i].scale, 12)) << "node " << i;
    // The fourth words are not written.
    uint32_t w4;
    memcpy(&w4, &p[i].translation.w, 4);
    EXPECT_EQ(w4, 0x5A5A5A5Au);
    memcpy(&w4, &p[i].scale.w, 4);
    EXPECT_EQ(w4, 0x5A5A5A5Au);
  }
  zvPoseNode one = p[0];
  memset(&one, 0, sizeof one);
  // Node 4 has flag 0x100, so the per-node call must also honour the XZY order. The struct was
  // cleared first, so the rotation can't be left over from p[0].
  zvGetRestPoseNode(&one, &o.obj, 4);
  EXPECT_TRUE(SameBits(&one.rotation, &want[4], sizeof(zvQuat)));
}

TEST(Pose, NodeTracksOverwriteRestValuesChannelByChannel) {
  zvKeyScalar ay[1];
  ay[0].frame = 0;
  // Angle keys go in the integer member of the value. FloatKeys, used for the translation and
  // scale tracks, is for float channels.
  ay[0].value.i = 0x0800;
  const std::vector<zvKeyQuat> qk = {{0, {0, 0.6f, 0, 0.8f}}};
  // The tracks are in ascending node order, and so are the cases below, since each evaluation call
  // continues from what the one before returned.
  std::vector<MotionTrackDesc> t = {
      KeyedTrack(kZvChanRotY, kZvKeyStep, 1, std::vector<zvKeyScalar>(ay, ay + 1)),
      KeyedTrack(kZvChanTransZ, kZvKeyStep, 1, FloatKeys({{0, 9}})),
      KeyedTrack(kZvChanRotQuat, kZvKeyStep, 2, qk),
      KeyedTrack(kZvChanRotY, kZvKeyStep, 2, std::vector<zvKeyScalar>(ay, ay + 1)),
      KeyedTrack(kZvChanScaleX, kZvKeyStep, 3, FloatKeys({{0, 4}})),
  };
  MotionPtr m = LoadMotion(MotionOf(t));
  Obj o({Node(1, 1, 1, 0x100, 0x200, 0x300), Node(1, 1, 1, 0x100, 0x200, 0x300),
         Node(1, 1, 1, 0x100, 0x200, 0x300), Node(1, 1, 1, 0x100, 0x200, 0x300, 2)});
  // The expected result codes are 0 where a channel has no track or the track is ignored, and 1
  // where one applies. For rotation, 1 is an angle track and 3 a quaternion track together with an
  // angle track. Node 3 has flag 2, so its angle track gives 0 and the rotation stays the
  // identity.
  struct {
    int32_t node;
    int32_t tRes, rRes, sRes;
    float t[3];
    zvQuat q;
    float s[3];
  } cases[] = {
      // No tracks: the rest values.
      {0, 0, 0, 0, {1, 1, 1}, Q(zvQuatRotXYZ, 0x100, 0x200, 0x300), {1, 2, 3}},
      // An angle track about y keeps the rest angles about x and z.
      {1, 1, 1, 0, {1, 1, 9}, Q(zvQuatRotXYZ, 0x100, 0x800, 0x300), {1, 2, 3}},
      // A quaternion track and an angle track: the quaternion's rotation.
      {2, 0, 3, 0, {1, 1, 1}, {0, 0.6f, 0, 0.8f}, {1, 2, 3}},
      {3, 0, 0, 1, {1, 1, 1}, {0, 0, 0, 1}, {4, 2, 3}},
  };
  int32_t r = 0;
  for (const auto& c : cases) {
    // Starting at -1 tells a result that was written as 0 from one that was not written.
    int32_t tRes = -1, rRes = -1, sRes = -1;
    float tt[3], ss[3];
    zvQuat q, inv;
    // r is both the start passed in and the value returned, beginning at 0. Skipping a node or
    // running the cases in another order would pass on a position that doesn't belong to the next
    // node.
    r = zvEvalNodeTracks(&tRes, &rRes, &sRes, tt, ss, &q, &inv, &o.nodes[c.node], c.node, m.get(), r, 1);
    EXPECT_EQ(tRes, c.tRes) << "node " << c.node;
    EXPECT_EQ(rRes, c.rRes) << "node " << c.node;
    EXPECT_EQ(sRes, c.sRes) << "node " << c.node;
    EXPECT_TRUE(SameBits(tt, c.t, 12)) << "node " << c.node;
    EXPECT_TRUE(SameBits(ss, c.s, 12)) << "node " << c.node;
    EXPECT_TRUE(SameBits(&q, &c.q, 16)) << "node " << c.node;
    // The inverse of the rest rotation.
    zvPoseNode p;
    zvGetRestPoseNode(&p, &o.obj, c.node);
    zvQuat prod;
    // Nodes 1 and 2 have a track rotation that differs from their rest rotation, so the inverse of
    // q would fail here. The tolerance covers the rounding of the product.
    zvQuatMultiply(&prod, &p.rotation, &inv);
    ExpectQuatNear(zvQuat{0, 0, 0, 1}, prod, 1e-6f, "rest x inverse");
  }
}

TEST(Pose, OutsideAOnceMotionThePoseIsExactlyTheRestPose) {
  std::vector<MotionTrackDesc> t;
  for (int n = 0; n < 3; n++) {
    // Each track has a single key away from the rest values, translation 5, 5, 5 and a half turn
    // about y, so any leak of the motion outside its range shows.
    t.push_back(KeyedTrack(kZvChanTransXYZ, kZvKeyLinear, n, std::vector<zvKeyVector>{{0, {{5}, {5}, {5}}}}, 0, 10));
    t.push_back(KeyedTrack(kZvChanRotQuat, kZvKeyStep, n, std::vector<zvKeyQuat>{{0, {0, 1, 0, 0}}}, 0, 10));
  }
  MotionDesc d = MotionOf(t, kZvPlayOnce, 0, 10);
  MotionPtr m = LoadMotion(d);
  Obj o({Node(1, 2, 3, 0x100, 0x200, 0x300), Node(0, 0, 1, 0x100, 0, 0, 2), Node(4, 0, 0, 0x1000, 0x2000, 0, 0x4000)});
  std::vector<zvPoseNode> rest = Filled(3);
  // Both this buffer and the sampled ones start from the same fill, so whole structs can be
  // compared although the fourth words are not written.
  zvGetRestPose(rest.data(), &o.obj);
  // The end frame is exclusive: 10.0 already gives the rest pose, while 9.99 below still gives the
  // keys.
  for (float frame : {10.0f, -0.5f, 1000.0f}) {
    std::vector<zvPoseNode> p = Filled(3);
    zvCalcMotionPose(p.data(), &o.obj, m.get(), frame);
    EXPECT_TRUE(SameBits(p.data(), rest.data(), sizeof(zvPoseNode) * 3)) << "frame " << frame;
    // Taken from p[1] to carry the same fourth words into the whole-struct comparison.
    zvPoseNode one = p[1];
    zvCalcMotionPoseNode(&one, &o.obj, 1, m.get(), frame);
    EXPECT_TRUE(SameBits(&one, &rest[1], sizeof one));
    EXPECT_EQ(p[1].rotation.w, 1.0f);  // flag 2: identity
  }
  std::vector<zvPoseNode> p = Filled(3);
  zvCalcMotionPose(p.data(), &o.obj, m.get(), 9.99f);
  EXPECT_EQ(p[0].translation.x, 5);
  EXPECT_EQ(p[2].rotation.y, 1);
  // The pose calls remember the object they were last given, and this reads it back.
  EXPECT_EQ(zvGetPoseObject(), &o.obj);

  // A motion that is not a node motion leaves the pose untouched.
  m->flags = kZvMotionMaterial | kZvPlayLoop;
  // Frame 5 lies inside the range, so it is the changed motion type and not the frame that stops
  // the write. This comes last because the loaded motion is altered in place.
  std::vector<zvPoseNode> before = Filled(3), after = Filled(3);
  zvCalcMotionPose(after.data(), &o.obj, m.get(), 5);
  EXPECT_TRUE(SameBits(before.data(), after.data(), sizeof(zvPoseNode) * 3));
}

// The demo chain and its motion, both read back from their file bytes.
struct Chain {
  // Allocated by LocateObjectChunks and released with free in the destructor. It stays in use
  // after the constructor's file bytes are gone.
  zvObject* obj = nullptr;
  MotionPtr motion;
  Chain() {
    std::vector<uint8_t> file = ModelFileBytes(DemoChainObject());
    // EXPECT and not ASSERT, because the fatal form returns from the function and can't be used in
    // a constructor. The test checks obj itself before using it.
    EXPECT_EQ(LocateObjectChunks(&obj, nullptr, file.data(), file.size(), "chain_model.bin"), 0);
    motion = LoadMotion(DemoChainMotion(), "chain_motion.bin");
  }
  ~Chain() { free(obj); }
};

TEST(Pose, WholeObjectSamplingMatchesPerNodeSamplingOnTheDemoChain) {
  Chain c;
  ASSERT_NE(c.obj, nullptr);
  ASSERT_EQ(c.obj->nodeCount, 3);
  // The list covers keys, points between them, the last stretch before the loop at 60, and frames
  // beyond either end, which have to wrap: 75 and -10.
  for (float frame : {0.0f, 7.5f, 15.0f, 20.0f, 30.0f, 44.0f, 59.9f, 60.0f, 75.0f, -10.0f}) {
    std::vector<zvPoseNode> all = Filled(3);
    zvCalcMotionPose(all.data(), c.obj, c.motion.get(), frame);
    for (int32_t n = 0; n < 3; n++) {
      zvPoseNode one = all[n];
      // Puts the fill back so that the per-node call has to write each value itself, while the
      // unwritten fourth words still match those of all[n].
      memset(&one, 0x5A, sizeof one);
      zvCalcMotionPoseNode(&one, c.obj, n, c.motion.get(), frame);
      EXPECT_TRUE(SameBits(&one, &all[n], sizeof one)) << "frame " << frame << " node " << n;
    }
  }
  // Known values: at 30 the root is up 0.25, the arm turned 0x1000 about z
  // (the compact y sway crosses 0), at 20 the hand sits on its second key.
  std::vector<zvPoseNode> p(3);
  zvCalcMotionPose(p.data(), c.obj, c.motion.get(), 30);
  EXPECT_FLOAT_EQ(p[0].translation.y, 0.25f);
  ExpectQuatNear(Q(zvQuatRotXYZ, 0, 0, 0x1000), p[1].rotation, 1e-6f, "arm at 30");
  zvCalcMotionPose(p.data(), c.obj, c.motion.get(), 20);
  // 65536 units make a full turn, so 0x1555 (5461) is just under 30 degrees and the 0x1000 above
  // is 22.5.
  ExpectQuatNear(Q(zvQuatRotXYZ, 0, 0, 0x1555), p[2].rotation, 1e-6f, "hand at 20");
  EXPECT_EQ(p[2].translation.x, 1);  // rest translation kept
  // The loop: 60 is 0 again.
  std::vector<zvPoseNode> a(3), b(3);
  zvCalcMotionPose(a.data(), c.obj, c.motion.get(), 0);
  zvCalcMotionPose(b.data(), c.obj, c.motion.get(), 60);
  EXPECT_TRUE(SameBits(a.data(), b.data(), sizeof(zvPoseNode) * 3));
}

// Squad keys far from unit length: the control points (taken at load) and
// the blends are defined and finite, and a key's own frame gives the key.
TEST(Pose, SquadKeysFarFromUnitLength) {
  // The lengths run from 1e-19 to 3e37. The square of 3e37 overflows a float, and the squares of
  // 6e-20 and 8e-20 fall below the normal float range, so a plain squared length fails at both
  // ends.
  const std::vector<zvKeyQuat> keys = {{0, {0, 0, 0, 1}},        {10, {1e6f, 0, 0, 0.05f}},
                                       {20, {0, 0, 0, 0.1f}},    {30, {0, 3e37f, 0, -0.05f}},
                                       {40, {0, 2e4f, 0, 0.5f}}, {50, {0, 0, 6e-20f, 8e-20f}},
                                       {60, {0, 0, 0, 1}}};
  MotionPtr m = LoadMotion(MotionOf({KeyedTrack(kZvChanRotQuat, kZvKeySquad, 0, keys)}));
  ASSERT_TRUE(m);
  Obj o({Node(0, 0, 0, 0, 0, 0)});
  // Steps of 0.25 are exact in binary, so the loop lands on each key frame without drift. It also
  // samples before the first key and after the last.
  for (float f = -5; f < 70; f += 0.25f) {
    zvPoseNode p;
    zvCalcMotionPose(&p, &o.obj, m.get(), f);
    const zvQuat& q = p.rotation;
    EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w))
        << "frame " << f << ": " << q.x << " " << q.y << " " << q.z << " " << q.w;
  }
  for (const zvKeyQuat& k : keys) {
    zvPoseNode p;
    // The result must be the key as stored, not normalised: frame 10 gives x = 1e6. The comparison
    // uses ==, so -0 passes for 0.
    zvCalcMotionPose(&p, &o.obj, m.get(), k.frame);
    const zvQuat& q = p.rotation;
    EXPECT_TRUE(q.x == k.q.x && q.y == k.q.y && q.z == k.q.z && q.w == k.q.w)
        << "frame " << k.frame << ": " << q.x << " " << q.y << " " << q.z << " " << q.w;
  }
}

TEST(Pose, BlendEndsMidpointAndAliasing) {
  std::vector<zvPoseNode> a(2), b(2);
  a[0] = {{1, 2, 3, 0}, Q(zvQuatRotXYZ, 0x1000, 0, 0), {1, 1, 1, 0}};
  // Against a[0], y goes from 2 to 0.1. In float, 2 + (0.1 - 2) * 1 does not return exactly 0.1f,
  // so the bit comparison at w = 1 needs more than that plain formula.
  b[0] = {{-7, 0.1f, 1e6f, 0}, Q(zvQuatRotXYZ, 0, 0x2000, 0x100), {0.3f, 2, 5, 0}};
  a[1] = {{0.7f, -0.3f, 11, 0}, {0, 0, 0, 1}, {2, 2, 2, 0}};
  b[1] = {{0.1f, 0.2f, 0.3f, 0}, Q(zvQuatRotXYZ, 0, 0, 0x4000), {1, 3, 0.5f, 0}};
  auto same = SamePose;
  for (float w : {0.0f, 1.0f, 0.25f}) {
    std::vector<zvPoseNode> d = Filled(2);
    zvBlendPoses(d.data(), a.data(), b.data(), 2, w);
    if (w == 0) {
      EXPECT_TRUE(same(d[0], a[0]) && same(d[1], a[1]));
    }
    if (w == 1) {
      for (int i = 0; i < 2; i++) {
        EXPECT_TRUE(SameBits(&d[i].translation, &b[i].translation, 12)) << i;
        EXPECT_TRUE(SameBits(&d[i].scale, &b[i].scale, 12)) << i;
        // Only near, not bit for bit. The sign matches because both pairs have a positive dot
        // product, so the slerp does not negate b.
        ExpectQuatNear(b[i].rotation, d[i].rotation, 1e-6f, "w = 1");
      }
    }
    if (w == 0.25f) {
      // Linear from a to b, here 11 towards 0.3 by a quarter. The scale below is 2 + (3 - 2) *
      // 0.25 = 2.25.
      EXPECT_FLOAT_EQ(d[1].translation.z, 11 + (0.3f - 11) * 0.25f);
      EXPECT_FLOAT_EQ(d[1].scale.y, 2.25f);
      zvQuat want;
      zvQuatSlerp(&want, &a[1].rotation, &b[1].rotation, 0.25f);
      EXPECT_TRUE(SameBits(&want, &d[1].rotation, 16));
    }
    // dst may be either input.
    std::vector<zvPoseNode> da = a, db = b;
    // Works on copies, so a and b are intact for the next weight. In place, a node's inputs must
    // be read before its output overwrites them, or the result would differ from d.
    zvBlendPoses(da.data(), da.data(), b.data(), 2, w);
    zvBlendPoses(db.data(), a.data(), db.data(), 2, w);
    for (int i = 0; i < 2; i++) {
      EXPECT_TRUE(same(da[i], d[i])) << "dst = a, w " << w;
      EXPECT_TRUE(same(db[i], d[i])) << "dst = b, w " << w;
    }
  }
}

TEST(Pose, LayeredSamplingModes) {
  // Node 0 animated to its own rest values; node 1 gets a translation only;
  // node 2 has no tracks.
  std::vector<MotionTrackDesc> t = {
      KeyedTrack(kZvChanTransXYZ, kZvKeyStep, 0, std::vector<zvKeyVector>{{0, {{1}, {2}, {3}}}}),
      KeyedTrack(kZvChanRotQuat, kZvKeyStep, 0, std::vector<zvKeyQuat>{{0, Q(zvQuatRotXYZ, 0x100, 0x200, 0x300)}}),
      KeyedTrack(kZvChanScaleXYZ, kZvKeyStep, 0, std::vector<zvKeyVector>{{0, {{1}, {2}, {3}}}}),
      KeyedTrack(kZvChanTransY, kZvKeyStep, 1, FloatKeys({{0, 10}})),
  };
  MotionPtr m = LoadMotion(MotionOf(t, kZvPlayOnce, 0, 10));
  Obj o({Node(1, 2, 3, 0x100, 0x200, 0x300), Node(1, 2, 3, 0, 0, 0), Node(0, 0, 0, 0, 0, 0)});
  std::vector<zvPoseNode> base(3);
  // Each node gets its own x and its own turn about z, so a result built from the wrong base node
  // is noticed.
  for (int i = 0; i < 3; i++)
    base[i] = {{5.0f + i, 6, 7, 0}, Q(zvQuatRotXYZ, 0x2000, 0, 0x400 * i), {2, 2, 2, 0}};

  std::vector<zvPoseNode> d = Filled(3);
  // Mode 2 lays the motion's change from the rest pose over the base. Node 1 is checked apart
  // below: base y 6, track 10, rest 2, so 6 + 10 - 2 = 14.
  zvCalcMotionPoseLayered(d.data(), base.data(), &o.obj, m.get(), 5, 2);
  for (int i = 0; i < 3; i++) {
    if (i == 1) continue;
    // A track that reproduces the rest pose gives the base back.
    EXPECT_NEAR(d[i].translation.x, base[i].translation.x, 1e-6f) << i;
    EXPECT_NEAR(d[i].scale.z, base[i].scale.z, 1e-6f) << i;
    ExpectQuatNear(base[i].rotation, d[i].rotation, 1e-6f, "mode 2");
  }
  EXPECT_FLOAT_EQ(d[1].translation.y, 6 + 10 - 2);
  // Without a rotation track the base rotation passes through untouched, not multiplied by an
  // identity that could round it.
  EXPECT_TRUE(SameBits(&d[1].rotation, &base[1].rotation, 16));

  d = Filled(3);
  // Mode 0 replaces. A node with any track takes the motion's values, with rest values for the
  // channels that have none, and a node without tracks keeps the base.
  zvCalcMotionPoseLayered(d.data(), base.data(), &o.obj, m.get(), 5, 0);
  EXPECT_EQ(d[1].translation.y, 10);  // the motion's values
  EXPECT_EQ(d[1].translation.x, 1);   // rest, since the node was animated
  EXPECT_TRUE(SamePose(d[2], base[2]));  // not animated: base
  d = Filled(3);
  zvCalcMotionPoseLayered(d.data(), base.data(), &o.obj, m.get(), 5, 1);
  // x has no track, so its motion value is the rest value 1 and the difference is 0. That leaves
  // the base x of node 1, 5 + 1 = 6.
  EXPECT_EQ(d[1].translation.x, 5 + 1 + 1 - 1);
  EXPECT_EQ(d[1].translation.y, 10 + 6 - 2);

  // Other modes write nothing; outside the motion dst = base.
  std::vector<zvPoseNode> untouched = Filled(3);
  d = Filled(3);
  zvCalcMotionPoseLayered(d.data(), base.data(), &o.obj, m.get(), 5, 3);
  EXPECT_TRUE(SameBits(d.data(), untouched.data(), sizeof(zvPoseNode) * 3));
  // Frame 50 is past the end at 10. Starting from base makes the fourth words agree in the
  // whole-struct comparison.
  d = base;
  zvCalcMotionPoseLayered(d.data(), base.data(), &o.obj, m.get(), 50, 2);
  EXPECT_TRUE(SameBits(d.data(), base.data(), sizeof(zvPoseNode) * 3));
  zvPoseNode one;
  memset(&one, 0, sizeof one);
  // Takes the base of this one node, not the start of the array. The result is again 6 + 10 - 2 =
  // 14.
  zvCalcMotionPoseNodeLayered(&one, &base[1], &o.obj, 1, m.get(), 5, 1);
  EXPECT_EQ(one.translation.y, 14);
}

}  // namespace
