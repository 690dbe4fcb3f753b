// Sphere and box clip codes, object visibility and the node marks on the
// real frustum.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "renderlib/gl/zv_frustum.h"
#include "renderlib/scene/zv_hierarchy.h"
#include "tests/gl/view_fixture.h"
#include "tools/lib/motion_writer.h"

namespace {

// Each sphere or box test pairs a position with the clip code it must give. The tests set a square
// 480x480 screen and a projection, run the clip call, then put back 1280x480, the shared window's
// size, because the view state outlives a single test. Sphere tables pass through RunSpheres,
// while objects come from OneNode and node hierarchies from Tree.
struct Sphere {
  const char* name;
  float x, y, z, r;
  uint32_t want;
};

// Clips under an identity matrix, so the table's centres are already view coordinates, with the
// camera looking along -z. The trace puts the row's name into a failure message.
void RunSpheres(const Sphere* cases, size_t n) {
  zvMatrix id;
  zvMatIdentity(&id);
  for (size_t i = 0; i < n; ++i) {
    const Sphere& c = cases[i];
    SCOPED_TRACE(c.name);
    const float centre[3] = {c.x, c.y, c.z};
    EXPECT_EQ(zvClipSphere(centre, c.r, &id), c.want);
  }
}

}  // namespace

// Near 1 and far 10000 from the start-up, whatever the projection's own.
TEST_F(ViewTest, SphereCodesUnderPerspective) {
  // At 90 degrees and aspect 1 the side planes are |x| = -z and |y| = -z. A centre at x 7, z -5 is
  // (7 - 5) / sqrt(2) = 1.41 beyond the right plane, more than its radius of 0.5, so it is
  // outside; at x 5 it lies on the plane and crosses. The near-and-far row expects no
  // kZvClipSides, although the side planes are only about 3536 from its centre and the radius is
  // 6000.
  Screen(480, 480);
  Perspective(90, 1.0f);
  const Sphere cases[] = {
      {"in front of the near plane", 0, 0, 0.5f, 1, kZvClipOutside},
      {"crossing the near plane", 0, 0, -0.5f, 1, kZvClipNear},
      {"small, straight ahead", 0, 0, -5, 0.1f, kZvClipInside},
      {"crossing the right plane only", 5, 0, -5, 0.5f, kZvClipSides},
      {"wholly right", 7, 0, -5, 0.5f, kZvClipOutside},
      {"wholly left", -7, 0, -5, 0.5f, kZvClipOutside},
      {"wholly above", 0, 7, -5, 0.5f, kZvClipOutside},
      {"crossing the bottom plane", 0, -5, -5, 0.5f, kZvClipSides},
      {"beyond the far plane", 0, 0, -10002, 1, kZvClipOutside},
      {"crossing the far plane", 0, 0, -9999.5f, 1, kZvClipFar},
      {"crossing near and far", 0, 0, -5000, 6000, kZvClipNear | kZvClipFar},
  };
  RunSpheres(cases, sizeof(cases) / sizeof(cases[0]));
  Screen(1280, 480);
}

TEST_F(ViewTest, SphereCodesUnderOrthographic) {
  Screen(480, 480);
  // The sides are now upright planes at x and y of -10 and 10, so depth plays no part in the side
  // test: x 9.5 with radius 1 spans 8.5 to 10.5 and crosses, while x 12 starts at 11 and is
  // outside.
  Ortho(-10, 10, -10, 10);
  const Sphere cases[] = {
      {"centre", 0, 0, -5, 1, kZvClipInside},
      {"crossing the right side", 9.5f, 0, -5, 1, kZvClipSides},
      {"wholly right", 12, 0, -5, 1, kZvClipOutside},
      {"wholly left", -12, 0, -5, 1, kZvClipOutside},
      {"crossing the left side", -9.5f, 0, -5, 1, kZvClipSides},
      {"wholly above", 0, 12, -5, 1, kZvClipOutside},
      {"wholly below", 0, -12, -5, 1, kZvClipOutside},
      {"crossing the near plane", 0, 0, -1, 0.5f, kZvClipNear},
  };
  RunSpheres(cases, sizeof(cases) / sizeof(cases[0]));
  Screen(1280, 480);
}

// The half extents must be carried through the matrix axes, not applied along view x, y and z. One
// long box therefore meets the side planes when it faces ahead and the near plane when it is
// turned.
TEST_F(ViewTest, BoxExtentFollowsItsAxes) {
  Screen(480, 480);
  Perspective(90, 1.0f);
  const float centre[3] = {0, 0, 0};
  zvMatrix ahead, turned;
  zvMatTrans(&ahead, 0, 0, -5);
  zvMatRotY(&turned, 0x4000);  // local x along view -z
  // Elements 12 to 14 hold the translation. Written after the rotation, it leaves the box turning
  // about its own centre, 5 ahead of the camera. A half extent of 10 along local x then covers
  // view z from 5 to -15, which crosses the near plane at -1 and stays far short of the far plane.
  turned.m[14] = -5;
  struct Case {
    const char* name;
    const zvMatrix* m;
    float hx, hy, hz;
    uint32_t want;
  } const cases[] = {
      {"unit box ahead", &ahead, 1, 1, 1, kZvClipInside},
      {"long in x: both sides", &ahead, 10, 0.1f, 0.1f, kZvClipSides},
      {"long in x, turned along z: near and far tests", &turned, 10, 0.1f, 0.1f, kZvClipNear},
      {"thin slab, turned: inside", &turned, 0.1f, 1, 1, kZvClipInside},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(zvClipBox(centre, c.hx, c.hy, c.hz, c.m), c.want);
  }
  // The node form reads the node's centre and half extents.
  zvNode node{};
  memcpy(node.boundCenter, centre, sizeof(centre));
  // The same numbers as the third table row, so the node form has to return the same code.
  node.boundHalf[0] = 10, node.boundHalf[1] = 0.1f, node.boundHalf[2] = 0.1f;
  EXPECT_EQ(zvClipNodeBox(&node, &turned), kZvClipNear);
  Screen(1280, 480);
}

TEST_F(ViewTest, ScaledSpheres) {
  Screen(480, 480);
  Perspective(90, 1.0f);
  zvMatrix m;
  zvMatScale(&m, 3, 3, 3);
  // With a scale of 3 the sphere spans z 0 to -6 and crosses the near plane. If only the centre is
  // scaled, it spans -2 to -4 and lies inside.
  const float centre[3] = {0, 0, -1};  // view z -3
  EXPECT_EQ(zvClipSphereScaled(centre, 1, &m), kZvClipNear);  // radius 3 reaches the near plane
  // This form takes the radius factor from its last argument and not from the matrix: 1 keeps the
  // radius at 1 although the matrix scales by 3, and 3 gives the same code as zvClipSphereScaled.
  EXPECT_EQ(zvClipSphereByScale(centre, 1, &m, 1), kZvClipInside);
  EXPECT_EQ(zvClipSphereByScale(centre, 1, &m, 3), kZvClipNear);
  // A zero radius returns 0 from both forms, whatever the scale.
  EXPECT_EQ(zvClipSphereScaled(centre, 0, &m), 0u);
  EXPECT_EQ(zvClipSphereByScale(centre, 0, &m, 3), 0u);
  Screen(1280, 480);
}

namespace {

// One root node (identity offset) and a unit sphere about the origin.
struct OneNode {
  // The object points at the root inside the same struct, so a copied OneNode would still refer to
  // the original's node. Build a new one for each case instead of copying.
  zvNode root{};
  zvObject obj{};
  OneNode() {
    zvMatIdentity(&root.offset);
    root.scale[0] = root.scale[1] = root.scale[2] = 1;
    root.paletteIndex = -1;
    // The links need kZvNoNode explicitly: the zeros left by the initialiser would name node 0,
    // the root itself, as its own parent, child and sibling.
    root.parent = root.firstChild = root.nextSibling = kZvNoNode;
    obj.radius = 1;
    obj.nodeCount = 1;
    obj.nodes = &root;
  }
};

}  // namespace

// The sphere's centre goes through the root's rotation, translation and offset before the
// model-view matrix is applied, and each flag must drop just its own step. With the camera 20
// away, the side planes are at x -20 and 20 at the object's depth, so a shift of 100 puts a unit
// sphere well outside and a shift of 20 puts it on a plane.
TEST_F(ViewTest, ObjectVisibilityFromTheRootNode) {
  Screen(480, 480);
  Perspective(90, 1.0f);
  zvMatrix mv;
  zvMatTrans(&mv, 0, 0, -20);
  struct Case {
    const char* name;
    uint32_t flags;
    float tx;
    zvAngle ry;
    float cx, radius;
    int32_t want;
  } const cases[] = {
      {"ahead", 0, 0, 0, 0, 1, kZvObjectInside},
      {"moved aside by the root", 0, 100, 0, 0, 1, kZvObjectOutside},
      {"root translation switched off", kZvNodeNoTrans, 100, 0, 0, 1, kZvObjectInside},
      {"turned about its own centre", 0, 0, 0x4000, 0, 1, kZvObjectInside},
      {"centre off to the side, turned in front", 0, 0, 0x4000, 100, 1, kZvObjectInside},
      {"centre off to the side, rotation switched off", kZvNodeNoRot, 0, 0x4000, 100, 1, kZvObjectOutside},
      {"crossing a side", 0, 20, 0, 0, 1, kZvObjectCrossing},
      {"zero radius is always drawn", 0, 100, 0, 0, 0, kZvObjectCrossing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh object for every row keeps one case's flags and transform out of the next.
    OneNode o;
    o.root.flags = c.flags;
    o.root.translation[0] = c.tx;
    // A quarter turn about y carries local +x to view -z. A centre at x 100 therefore lands at z
    // -20 - 100 = -120, straight ahead; with kZvNodeNoRot it stays at x 100 and is outside.
    o.root.rotation[1] = c.ry;
    o.obj.center[0] = c.cx;
    o.obj.radius = c.radius;
    EXPECT_EQ(zvCheckObjectVisible(&o.obj, &mv), c.want);
  }
  // The offset matrix counts, the root's scale does not.
  OneNode o;
  // Had the scale counted, the radius would be 100 and the sphere would reach past the camera, so
  // the result could not be inside.
  o.root.scale[0] = o.root.scale[1] = o.root.scale[2] = 100;
  EXPECT_EQ(zvCheckObjectVisible(&o.obj, &mv), kZvObjectInside);
  o.root.offset.m[12] = 100;
  EXPECT_EQ(zvCheckObjectVisible(&o.obj, &mv), kZvObjectOutside);
  // The matrix still holds the shift of 100; the flag alone makes the check ignore it.
  o.root.flags = kZvNodeNoOffset;
  EXPECT_EQ(zvCheckObjectVisible(&o.obj, &mv), kZvObjectInside);
  Screen(1280, 480);
}

TEST_F(ViewTest, ObjectVisibilityUnderANodeMotion) {
  Screen(480, 480);
  Perspective(90, 1.0f);
  // The root slides 200 to the right over 60 frames.
  MotionDesc d;
  d.flags = kZvMotionNode | kZvPlayLoop;
  d.end = 60;
  MotionTrackDesc slide = TrackDesc(kZvChanTransX, kZvKeyLinear, 0, 0, 60);
  // Two linear keys give x = 200 * frame / 60, so frame 0 is straight ahead and frame 45 is at x
  // 150, far beyond the side plane at 20.
  SetKeys(slide, std::vector<zvKeyScalar>{{0, {0.0f}}, {60, {200.0f}}});
  d.tracks.push_back(slide);
  std::vector<uint8_t> file = MotionFileBytes(d);
  zvMotion* motion = nullptr;
  // Fatal checks, because the code below dereferences motion.
  ASSERT_EQ(LocateMotionChunk(&motion, file.data(), file.size(), "slide.bin"), 0);
  ASSERT_NE(motion, nullptr);

  OneNode o;
  zvMatrix mv;
  zvMatTrans(&mv, 0, 0, -20);
  EXPECT_EQ(zvCheckObjectVisibleMotion(&o.obj, motion, 0, &mv), kZvObjectInside);
  EXPECT_EQ(zvCheckObjectVisibleMotion(&o.obj, motion, 45, &mv), kZvObjectOutside);
  // Without a motion the node's own translation of 0 is used, so the frame number has no effect.
  EXPECT_EQ(zvCheckObjectVisibleMotion(&o.obj, nullptr, 45, &mv), kZvObjectInside);
  // Frame 0 was inside a moment ago, so the different result comes from the missing flag and not
  // from the position.
  motion->flags &= ~kZvMotionNode;
  EXPECT_EQ(zvCheckObjectVisibleMotion(&o.obj, motion, 0, &mv), kZvObjectNotNodeMotion);
  free(motion);
  Screen(1280, 480);
}

namespace {

// 0 -> 1 (hidden subtree) -> leaves 2 and 3; 1's sibling 4 with a leaf 5.
std::vector<zvNode> Tree() {
  std::vector<zvNode> n(6);
  // Each row is parent, first child, next sibling. Row 1, {0, 2, 4}, hangs under node 0, starts
  // its children at 2 and continues to its sibling 4.
  const uint16_t links[6][3] = {{kZvNoNode, 1, kZvNoNode}, {0, 2, 4},           {1, kZvNoNode, 3},
                                {1, kZvNoNode, kZvNoNode}, {0, 5, kZvNoNode}, {4, kZvNoNode, kZvNoNode}};
  for (int i = 0; i < 6; ++i) {
    n[i].parent = links[i][0];
    n[i].firstChild = links[i][1];
    n[i].nextSibling = links[i][2];
    // Palette index and node index are equal, so the tests can read a node's word at flags[i].
    n[i].paletteIndex = static_cast<int16_t>(i);
    n[i].boundRadius = 1;
    zvMatIdentity(&n[i].offset);
  }
  return n;
}

}  // namespace

// The arrays are exactly one word per node, so a write past the last node
// (a leaf's 0xFFFF child) shows up under the address sanitizer.
TEST_F(ViewTest, HiddenSubtreeMarksOnlyItsOwnNodes) {
  std::vector<zvNode> nodes = Tree();
  nodes[1].flags = 0x20;
  std::vector<uint32_t> flags(nodes.size(), 0);
  zvMatrix m;
  zvMatTrans(&m, 0, 0, -5);
  // The walk starts at node 1 and must mark its children 2 and 3 without following node 1's own
  // sibling link to 4.
  zvCheckNodeVisible(flags.data(), nodes.data(), 1, &m, 1, 0);
  const uint32_t want[6] = {0, 1, 1, 1, 0, 0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(flags[i], want[i]) << "node " << i;

  // From a leaf, and from no node at all: nothing beyond the leaf.
  std::fill(flags.begin(), flags.end(), 0);
  // No arrays are passed here: the call works on the ones given to zvCheckNodeVisible above. That
  // call has to come first, and both vectors must keep their storage, which is why the flags are
  // refilled in place.
  zvPropagateNodeFlags(3, 4);
  zvPropagateNodeFlags(kZvNoNode, 4);
  zvPropagateNodeFlags(-1, 4);
  const uint32_t leaf[6] = {0, 0, 0, 4, 0, 0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(flags[i], leaf[i]) << "node " << i;
}

// The node walks' test runs on the real frustum by default.
TEST_F(ViewTest, NodeTestCullsOnTheFrustum) {
  Screen(480, 480);
  Perspective(90, 1.0f);
  // zvNodeClip is a shared table of function pointers. Checking it first shows that the codes
  // below come from the real clip functions; a test that replaces an entry has to put it back.
  EXPECT_EQ(zvNodeClip.sphere, &zvClipSphere);
  EXPECT_EQ(zvNodeClip.box, &zvClipBox);
  std::vector<zvNode> nodes = Tree();
  std::vector<uint32_t> flags(nodes.size(), 0);
  zvMatrix ahead, aside;
  zvMatTrans(&ahead, 0, 0, -5);
  zvMatTrans(&aside, 100, 0, -5);
  zvCheckNodeVisible(flags.data(), nodes.data(), 2, &ahead, 1, 1);
  // Node 4 at x 100, z -5 is far outside, and its child 5 must receive the same culled word. Node
  // 3 stays 0 because the walk from leaf 2 does not go on to its sibling.
  zvCheckNodeVisible(flags.data(), nodes.data(), 4, &aside, 1, 8);
  const uint32_t want[6] = {0, 0, kZvClipInside, 0, kZvClipOutside | kZvNodeCulled, kZvClipOutside | kZvNodeCulled};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(flags[i], want[i]) << "node " << i;
  Screen(1280, 480);
}
