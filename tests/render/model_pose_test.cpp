// Model instances between motions and at a distance: the pose blend from the
// held motion toward a new one, and the node cull distance of unposed
// instances. GL buffers go to an in-memory fake; nothing here draws.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "render/model_draw.h"
#include "render/model_instance.h"
#include "render/model_manager.h"
#include "renderlib/scene/zv_gl.h"
#include "renderlib/scene/zv_math.h"
#include "tests/data/data_test_util.h"
#include "tests/render/fake_buffers.h"
#include "tests/model_teardown.h"
#include "tools/lib/demo_models.h"
#include "tools/lib/motion_writer.h"
#include "tools/lib/object_writer.h"

namespace {

std::string Bytes(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }

// 60 frames holding the root node at x on every frame.
MotionDesc HoldRootAtX(float x) {
  MotionDesc m;
  m.flags = kZvMotionNode | kZvPlayLoop;
  m.start = 0;
  m.end = 60;
  m.frameRate = 60;
  MotionTrackDesc t = TrackDesc(kZvChanTransX, kZvKeyLinear, 0, 0, 60);
  zvKeyScalar keys[2] = {{0, {0}}, {60, {0}}};
  keys[0].value.f = keys[1].value.f = x;
  SetKeys(t, std::vector<zvKeyScalar>(keys, keys + 2));
  m.tracks.push_back(t);
  return m;
}

// The demo chain with its hand moved 2 units down -z from the arm: nodes 0
// and 1 at the instance's position, node 2 two units farther from a camera
// that looks down -z.
ObjectDesc DeepChain() {
  ObjectDesc o = DemoChainObject();
  o.nodes[2].translation[0] = 0.0f;
  o.nodes[2].translation[2] = -2.0f;
  o.nodes[2].offset.m[12] = 0.0f;
  o.nodes[2].offset.m[14] = 2.0f;
  return o;
}

class ModelPoseTest : public testing::Test {
 protected:
  void SetUp() override {
    FakeBuffers();
    root_.Write("model/chain.bin", Bytes(ModelFileBytes(DeepChain())));
    root_.Write("motion/at0.bin", Bytes(MotionFileBytes(HoldRootAtX(0.0f))));
    root_.Write("motion/at10.bin", Bytes(MotionFileBytes(HoldRootAtX(10.0f))));
    ModelManager* m = GetModelManager();
    LoadModel(&m->models[0], "model/chain.bin", nullptr, "chain");
    m->modelCount = 1;
    LoadMotionEntry(&m->motions[0], "motion/at0.bin", "held", false);
    LoadMotionEntry(&m->motions[1], "motion/at10.bin", "new", false);
    m->motionCount = 2;
    zvMatIdentity(&m->view);  // camera at the origin looking down -z
    SetModel(&inst_, "chain");
  }
  void TearDown() override {
    ClearModelInstance(&inst_);
    FreeLoadedModels();
    zvGLUseDefaults();
  }
  float RootX() const { return GetInstanceWork(&inst_)->currentPose[0].translation.x; }
  TempDataRoot root_;
  ModelInstance inst_ = {};
};

// t = 1 / (1 + blend frames left): the held pose moves that share of the way
// toward the new one, so from x 0 toward x 10 every frame adds an even step.
TEST_F(ModelPoseTest, TheHeldPoseBlendsTowardTheNewByOneOverOnePlusTheFramesLeft) {
  struct Case {
    const char* name;
    float blend;
    std::vector<float> x;        // root x after each update
    std::vector<float> left;     // blend frames after each update
  };
  const Case cases[] = {
      {"four frames: t 0.2, 0.25, 0.333, 0.5", 4.0f, {2, 4, 6, 8, 10, 10}, {3, 2, 1, 0, 0, 0}},
      {"one frame: the average once", 1.0f, {5, 10, 10}, {0, 0, 0}},
      {"no blend: the new pose at once", 0.0f, {10, 10}, {0, 0}},
  };
  ASSERT_NE(GetInstanceWork(&inst_), nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetModel(&inst_, "chain");
    SetMotion(&inst_, "held");
    ASSERT_EQ(inst_.frame, -1.0f);
    UpdateModelPose(&inst_);
    EXPECT_EQ(inst_.frame, 0.0f) << "the -1 left by a motion change is evaluated at 0";
    ASSERT_FLOAT_EQ(RootX(), 0.0f);
    SetMotionBlend(&inst_, "new", c.blend);
    ASSERT_EQ(inst_.blend_frames, c.blend);
    for (size_t n = 0; n < c.x.size(); ++n) {
      SCOPED_TRACE(n);
      UpdateModelPose(&inst_);
      EXPECT_NEAR(RootX(), c.x[n], 1e-4f);
      EXPECT_EQ(inst_.blend_frames, c.left[n]);
      EXPECT_EQ(GetInstanceWork(&inst_)->poseCopy[0].translation.x, RootX());
    }
  }
}

// Without a motion, a node whose view-space z is below minus the cull
// distance gets node flag 1; nodes at or nearer than the distance keep 0.
TEST_F(ModelPoseTest, UnposedNodesFartherThanTheCullDistanceAreFlaggedNotDrawn) {
  struct Case {
    const char* name;
    float distance;
    float z;  // the instance's position down -z
    bool posed;
    uint32_t flags[3];
  };
  const Case cases[] = {
      {"all within 100", 100.0f, -50.0f, false, {0, 0, 0}},
      {"only the hand beyond 100", 100.0f, -99.0f, false, {0, 0, 1}},
      {"at exactly 100 the arm stays", 100.0f, -100.0f, false, {0, 0, 1}},
      {"all beyond 100", 100.0f, -150.0f, false, {1, 1, 1}},
      {"no cull distance", 0.0f, -150.0f, false, {0, 0, 0}},
      {"a posed instance is not distance-culled", 100.0f, -150.0f, true, {0, 0, 0}},
  };
  zvMatrix identity;
  zvMatIdentity(&identity);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetModel(&inst_, "chain");
    if (c.posed) {
      SetMotion(&inst_, "held");
      UpdateModelPose(&inst_);
    }
    inst_.node_cull_distance = c.distance;
    const float p[3] = {0.0f, 0.0f, c.z};
    ASSERT_EQ(UpdateModelMatricesNoCull(&inst_, &identity, p), 1);
    const InstanceWork* w = GetInstanceWork(&inst_);
    for (int n = 0; n < 3; ++n) EXPECT_EQ(w->nodeFlags[n] & 1u, c.flags[n]) << "node " << n;
  }
}

// The palette that skins the meshes is in view space whether or not the
// instance is posed: node matrix x offset, the view applied once. With the
// view 10 units back, the arm (offset identity) and the hand (2 units down
// -z, offset +2) both land at the instance's z - 10.
TEST_F(ModelPoseTest, ThePaletteTakesTheViewOncePosedOrNot) {
  struct Case {
    const char* name;
    bool posed;
  };
  const Case cases[] = {{"unposed", false}, {"posed at the rest values", true}};
  zvMatrix identity;
  zvMatIdentity(&identity);
  zvMatIdentity(&GetModelManager()->view);
  GetModelManager()->view.m[14] = -10.0f;
  const float p[3] = {1.0f, 0.0f, -5.0f};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetModel(&inst_, "chain");
    if (c.posed) {
      SetMotion(&inst_, "held");
      UpdateModelPose(&inst_);
    }
    ASSERT_EQ(UpdateModelMatricesNoCull(&inst_, &identity, p), 1);
    const InstanceWork* w = GetInstanceWork(&inst_);
    EXPECT_FLOAT_EQ(w->nodeMatrices[2].m[14], -17.0f);
    for (int k = 0; k < 2; ++k) {
      SCOPED_TRACE(k);
      EXPECT_FLOAT_EQ(w->palette[k].m[12], 1.0f);
      EXPECT_FLOAT_EQ(w->palette[k].m[13], 0.0f);
      EXPECT_FLOAT_EQ(w->palette[k].m[14], -15.0f);
    }
  }
}

}  // namespace
