// Node-name lookups, the fill, the node visibility test with a scripted
// frustum, the culling walk, the radius bound and the normal matrix.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <future>
#include <string>
#include <vector>

#include "render/chunk_file.h"
#include "renderlib/scene/zv_cull.h"
#include "renderlib/scene/zv_math.h"
#include "renderlib/scene/zv_nodename.h"
#include "tools/lib/demo_models.h"
#include "tools/lib/object_writer.h"

namespace {

// The list only borrows the vector's storage, so the vector must outlive it and must not grow
// while it is in use. Order 1 goes with entries sorted by name and order 0 with entries sorted by
// node index. The tables below expect any lookup with order 2 to find nothing.
zvNodeNameList List(uint32_t order, std::vector<zvNodeNameEntry>& e) {
  return zvNodeNameList{order, static_cast<int32_t>(e.size()), e.data()};
}

TEST(NodeNames, LookupsByNameAndIndex) {
  std::vector<zvNodeNameEntry> sorted = {{4, "Alpha"}, {9, "Gamma"}};
  // "arm" stands at nodes 3 and 7. The lookup must give 3, so in index order the earliest entry
  // wins.
  std::vector<zvNodeNameEntry> dup = {{3, "arm"}, {5, "leg"}, {7, "arm"}};
  // The gaps between the node numbers keep an entry's position from passing for its node: node 6
  // is entry 2, and 5 falls between two entries.
  std::vector<zvNodeNameEntry> byIndex = {{1, "a"}, {4, "b"}, {6, "c"}, {10, "d"}};
  struct {
    const char* name;
    zvNodeNameList list;
    const char* lookup;
    int32_t want;
  } byName[] = {
      {"sorted: Alpha", List(1, sorted), "Alpha", 4},
      {"sorted: Gamma", List(1, sorted), "Gamma", 9},
      {"sorted: Beta between", List(1, sorted), "Beta", -1},
      {"sorted: Omega after", List(1, sorted), "Omega", -1},
      {"sorted: before all", List(1, sorted), "Aardvark", -1},
      {"index order: first duplicate", List(0, dup), "arm", 3},
      {"index order: absent", List(0, dup), "tail", -1},
      {"order 2", List(2, sorted), "Alpha", -1},
      {"empty", zvNodeNameList{1, 0, nullptr}, "Alpha", -1},
  };
  for (auto& c : byName) {
    SCOPED_TRACE(c.name);
    // The halving search must end on absent names.
    auto f = std::async(std::launch::async, [&] { return zvFindNodeByName(&c.list, c.lookup); });
    ASSERT_EQ(f.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(f.get(), c.want);
  }
  struct {
    const char* name;
    zvNodeNameList list;
    int32_t node;
    const char* want;
  } byNode[] = {
      {"index order: 1", List(0, byIndex), 1, "a"},
      {"index order: 10", List(0, byIndex), 10, "d"},
      {"index order: 6", List(0, byIndex), 6, "c"},
      {"index order: absent 5", List(0, byIndex), 5, nullptr},
      {"index order: absent 11", List(0, byIndex), 11, nullptr},
      {"index order: absent 0", List(0, byIndex), 0, nullptr},
      {"name order: scan", List(1, sorted), 9, "Gamma"},
      {"name order: absent", List(1, sorted), 5, nullptr},
      {"order 2", List(2, byIndex), 1, nullptr},
  };
  for (auto& c : byNode) {
    SCOPED_TRACE(c.name);
    auto f = std::async(std::launch::async, [&] { return zvGetNodeName(&c.list, c.node); });
    ASSERT_EQ(f.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    const char* got = f.get();
    // A null want means the node has no entry, and the lookup must then return null, not an empty
    // string.
    if (c.want)
      EXPECT_STREQ(got, c.want);
    else
      EXPECT_EQ(got, nullptr);
  }
}

TEST(NodeNames, DemoRigNamesResolveEveryNode) {
  std::vector<uint8_t> file = NodeNameFileBytes(DemoRigNames());
  zvNodeNameList* list = nullptr;
  ASSERT_EQ(LocateNodeNameChunk(&list, file.data(), file.size(), "rig"), 0);
  ASSERT_EQ(list->order, 1u);
  // Going both ways for each entry also requires the rig's names to be unique, since a repeated
  // name could give back only one of its nodes.
  for (int32_t i = 0; i < list->count; ++i) {
    EXPECT_EQ(zvFindNodeByName(list, list->entries[i].name), list->entries[i].node);
    EXPECT_STREQ(zvGetNodeName(list, list->entries[i].node), list->entries[i].name);
  }
  EXPECT_EQ(zvFindNodeByName(list, "head_aim"), -1);  // a prefix is not the name
  // The located list is a block that the caller owns and releases with free.
  free(list);
}

// A count of zero or below must write nothing. The later fill of three words starts at w[1], so
// w[0] and w[4] act as guards at both ends and must keep 1 and 5.
TEST(NodeNames, Fill32) {
  uint32_t w[5] = {1, 2, 3, 4, 5};
  zvFill32(w, 0, 9);
  zvFill32(w, -3, 9);
  EXPECT_EQ(w[0], 1u);
  zvFill32(w + 1, 3, 0xABCD);
  const uint32_t want[5] = {1, 0xABCD, 0xABCD, 0xABCD, 5};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(w[i], want[i]) << i;
}

// ---------------------------------------------------------------------------
// A scripted frustum: the sphere test reports a code chosen by the tested
// matrix's x translation, and records its calls.

struct ClipCall {
  float centre[3];
  // The sphere's radius or, for a box, only its first half extent.
  float r;
  // A copy, so a test can still compare the matrix after the culling call has returned.
  zvMatrix m;
  bool box;
};
std::vector<ClipCall> gCalls;
// Both limits are strict. The tests use x translations of 200, 60 and 0, which give 16 (outside),
// 4 (crossing) and 2 (inside).
uint32_t CodeFor(const zvMatrix* m) { return m->m[12] > 100 ? 16 : m->m[12] > 50 ? 4 : 2; }
uint32_t Sphere(const float c[3], float r, const zvMatrix* m) {
  gCalls.push_back({{c[0], c[1], c[2]}, r, *m, false});
  return CodeFor(m);
}
uint32_t Box(const float c[3], float hx, float, float, const zvMatrix* m) {
  gCalls.push_back({{c[0], c[1], c[2]}, hx, *m, true});
  return CodeFor(m);
}

class CullTest : public testing::Test {
 protected:
  void SetUp() override {
    gCalls.clear();
    zvNodeClip = {Sphere, Box};
  }
  // The clip functions are global state. Without this reset, later tests would go on calling the
  // scripted ones.
  void TearDown() override { zvNodeClipUseDefaults(); }
};

// 0 root (palette -1) -> 1 (palette 0) -> 2 (palette -1) -> 3 (palette 1);
// 1's sibling 4 (palette 2).
std::vector<zvNode> Tree() {
  std::vector<zvNode> n = {NodeDesc(kZvNoNode, 1, kZvNoNode, 0, 0, 0), NodeDesc(0, 2, 4, 0, 0, 0, 0),
                           NodeDesc(1, 3, kZvNoNode, 0, 0, 0), NodeDesc(2, kZvNoNode, kZvNoNode, 0, 0, 0, 1),
                           NodeDesc(0, kZvNoNode, kZvNoNode, 0, 0, 0, 2)};
  // With radius 1, the radius recorded by the sphere test equals the scale that was applied. A
  // radius of 0 would skip the test altogether.
  for (auto& x : n) x.boundRadius = 1;
  return n;
}

zvObject ObjectOf(std::vector<zvNode>& nodes) {
  zvObject o{};
  o.nodeCount = static_cast<int32_t>(nodes.size());
  o.nodes = nodes.data();
  return o;
}

// Each case runs on node 1, whose subtree is nodes 2 and 3. Node 4 is its sibling and must stay 0
// even when a mark spreads down the subtree.
TEST_F(CullTest, NodeVisibilityMarks) {
  zvMatrix in, out, cross;
  zvMatTrans(&in, 0, 0, 0);
  zvMatTrans(&out, 200, 0, 0);
  zvMatTrans(&cross, 60, 0, 0);
  struct Case {
    const char* name;
    uint32_t nodeFlags;
    uint32_t preset;
    const zvMatrix* m;
    uint32_t options;
    // The clip code is combined with the cull mark: outside gives 0x10, plus 1 makes 0x11, while
    // option 2 adds 0x400 instead and makes 0x410. A hidden node that tests as inside gets 1 + 2 =
    // 3.
    uint32_t want[5];
  } cases[] = {
      {"inside", 0, 0, &in, 1, {0, 2, 0, 0, 0}},
      {"crossing near", 0, 0, &cross, 1, {0, 4, 0, 0, 0}},
      {"outside: culled", 0, 0, &out, 1, {0, 0x11, 0, 0, 0}},
      {"outside, alternative mark", 0, 0, &out, 2, {0, 0x410, 0, 0, 0}},
      {"outside, subtree", 0, 0, &out, 8, {0, 0x11, 0x11, 0x11, 0}},
      {"already culled: nothing", 0, 0x400, &out, 0, {0, 0x400, 0, 0, 0}},
      {"already culled with options", 0, 1, &in, 1, {0, 1, 0, 0, 0}},
      {"hidden node, options 0", 0x10, 0, &in, 0, {0, 1, 0, 0, 0}},
      {"hidden node is still tested", 0x10, 0, &in, 1, {0, 3, 0, 0, 0}},
      {"hidden subtree, options 0", 0x20, 0, &in, 0, {0, 1, 1, 1, 0}},
      {"options 0 tests nothing", 0, 0, &out, 0, {0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<zvNode> nodes = Tree();
    nodes[1].flags = c.nodeFlags;
    uint32_t flags[5] = {0, c.preset, 0, 0, 0};
    zvCheckNodeVisible(flags, nodes.data(), 1, c.m, 1.0f, c.options);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(flags[i], c.want[i]) << "node " << i;
  }
}

TEST_F(CullTest, RadiusScaleBoxesAndNodesWithoutPalette) {
  std::vector<zvNode> nodes = Tree();
  zvMatrix m;
  // The matrix scales by 3 and the scale passed in is 0.5, so the recorded radius tells which of
  // them was used. Option 0x10 selects the matrix's scale.
  zvMatScale(&m, 3, 3, 3);
  uint32_t flags[5] = {};
  zvCheckNodeVisible(flags, nodes.data(), 1, &m, 0.5f, 1);
  ASSERT_EQ(gCalls.size(), 1u);
  EXPECT_FLOAT_EQ(gCalls[0].r, 0.5f);  // the given scale
  zvCheckNodeVisible(flags, nodes.data(), 4, &m, 0.5f, 0x10);
  EXPECT_FLOAT_EQ(gCalls[1].r, 3.0f);  // the matrix's own
  // No palette index: tested only with option 8.
  zvCheckNodeVisible(flags, nodes.data(), 2, &m, 1, 1);
  EXPECT_EQ(gCalls.size(), 2u);
  zvCheckNodeVisible(flags, nodes.data(), 2, &m, 1, 8);
  // Exactly one more call: node 2 tests as inside, and its child 3 is not tested along with it.
  EXPECT_EQ(gCalls.size(), 3u);
  // Boxes unless disabled by the node or the options; radius 0 is crossing.
  nodes[3].flags = 0x200000;
  // 7 differs from the bound radius of 1, so the recorded size also shows which bound was used.
  nodes[3].boundHalf[0] = 7;
  zvCheckNodeVisible(flags, nodes.data(), 3, &m, 1, 1);
  EXPECT_TRUE(gCalls.back().box);
  EXPECT_FLOAT_EQ(gCalls.back().r, 7);
  // Clears the mark left by the box test, so the next call starts from an unmarked node.
  flags[3] = 0;
  zvCheckNodeVisible(flags, nodes.data(), 3, &m, 1, 0x21);
  EXPECT_FALSE(gCalls.back().box);
  nodes[3].flags = 0x600000;
  zvCheckNodeVisible(flags, nodes.data(), 3, &m, 1, 1);
  EXPECT_FALSE(gCalls.back().box);
  const size_t before = gCalls.size();
  nodes[4].boundRadius = 0;
  // Node 4 was marked by the earlier call with option 0x10. Starting again from 0 shows that a
  // zero radius makes no clip call and sets no flag.
  flags[4] = 0;
  zvCheckNodeVisible(flags, nodes.data(), 4, &m, 1, 1);
  EXPECT_EQ(gCalls.size(), before);
  EXPECT_EQ(flags[4], 0u);
}

TEST_F(CullTest, WalkUsesSkinTimesInverseOffset) {
  std::vector<zvNode> nodes = Tree();
  zvObject obj = ObjectOf(nodes);
  zvMatrix palette[3];
  // Palette entries 0, 1 and 2 belong to nodes 1, 3 and 4, the order in which the walk is expected
  // to record its calls.
  zvMatTrans(&palette[0], 1, 2, 3);
  zvMatTrans(&palette[1], 4, 0, 0);
  zvMatRotZ(&palette[2], 0x2000);
  // Node 1: no offset matrix (flag 8). Node 3: a general offset. Node 4: a
  // rigid one (flag 0x80), inverted by transposition.
  nodes[1].flags = 0x8;
  zvMatScale(&nodes[3].offset, 2, 2, 2);
  nodes[3].offset.m[12] = 1;
  nodes[4].flags = 0x80;
  zvMatRotX(&nodes[4].offset, 0x1000);
  // The translation makes the rigid inverse do more than transpose the rotation: it must also
  // carry the offset back.
  nodes[4].offset.m[13] = 5;
  uint32_t flags[5] = {};
  zvCullNodes(flags, palette, &obj, 1);
  ASSERT_EQ(gCalls.size(), 3u) << "nodes 0 and 2 have no palette index";
  zvMatrix want[3], inv;
  want[0] = palette[0];
  zvMatInverse(&inv, &nodes[3].offset);
  zvMatMultiply(&want[1], &palette[1], &inv);
  zvMatInverseRigid(&inv, &nodes[4].offset);
  zvMatMultiply(&want[2], &palette[2], &inv);
  for (int k = 0; k < 3; ++k)
    for (int e = 0; e < 16; ++e) EXPECT_NEAR(gCalls[k].m.m[e], want[k].m[e], 1e-6) << k << "," << e;
  // All the x translations stay far below 50, so each tested node is marked inside.
  for (int i : {1, 3, 4}) EXPECT_EQ(flags[i], 2u) << i;
  EXPECT_EQ(flags[0], 0u);
  EXPECT_EQ(flags[2], 0u);
}

// ---------------------------------------------------------------------------

TEST(CullMath, MatrixMaxScale) {
  zvMatrix m;
  zvMatIdentity(&m);
  EXPECT_EQ(zvGetMatrixMaxScale(&m), 1.0f);
  zvMatScale(&m, 3, 3, 3);
  EXPECT_EQ(zvGetMatrixMaxScale(&m), 3.0f);
  zvMatScale(&m, 1, 4, 2);
  EXPECT_EQ(zvGetMatrixMaxScale(&m), 4.0f);
  zvMatIdentity(&m);
  // This shear stretches some directions by about 1.618, more than its longest axis at 1.414. A
  // radius scaled by the axis length alone would be too small, so the result must be a bound above
  // it.
  m.m[4] = 1;  // y axis (1, 1, 0): length sqrt 2, x.y = 1
  EXPECT_FLOAT_EQ(zvGetMatrixMaxScale(&m), 2.0f);
  EXPECT_GT(zvGetMatrixMaxScale(&m), std::sqrt(2.0f));
}

TEST(CullMath, NormalMatrix) {
  float out[16];
  // The filler shows which elements are written: only the upper 3x3 changes, and the fourth
  // element of each row and the whole last row keep 42.
  for (float& f : out) f = 42;
  zvMatrix m;
  zvMatScale(&m, 2, 2, 2);
  // A translation must not affect the result.
  m.m[12] = 9;
  zvCalcNormalMatrix(out, &m);
  const float diag[16] = {0.5f, 0, 0, 42, 0, 0.5f, 0, 42, 0, 0, 0.5f, 42, 42, 42, 42, 42};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(out[i], diag[i]) << i;
  // A flat axis makes the determinant zero. The nine elements must then come out as zero, not as
  // infinities or NaNs.
  zvMatScale(&m, 1, 0, 1);
  zvCalcNormalMatrix(out, &m);
  for (int i : {0, 1, 2, 4, 5, 6, 8, 9, 10}) EXPECT_EQ(out[i], 0.0f) << i;
  // A general matrix: N^T A = I.
  zvMatRotXYZ(&m, 0x1234, 0x2345, 0x3456);
  zvMatMulScale(&m, &m, 1, 2, 0.5f);
  // Unequal scales and a shear make the inverse transpose differ from the matrix itself, which a
  // pure rotation would not show.
  m.m[4] += 0.3f;
  zvCalcNormalMatrix(out, &m);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      float s = 0;
      // Dot product of row r of the result with row c of the matrix: 1 where they match, 0
      // elsewhere.
      for (int k = 0; k < 3; ++k) s += out[r * 4 + k] * m.m[c * 4 + k];
      EXPECT_NEAR(s, r == c ? 1 : 0, 1e-5) << r << "," << c;
    }
  float cof[16];
  zvCalcCofactorMatrix(cof, &m);
  EXPECT_NEAR(cof[5] / out[5], cof[0] / out[0], 1e-4);  // one factor: the determinant
}

}  // namespace
