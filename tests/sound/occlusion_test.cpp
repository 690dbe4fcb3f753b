// The occlusion factor that muffles 3D sounds behind stage geometry: the
// thickness between the first hit from the ear and the first hit from the
// sound, over the range; 1 at or beyond the range, 0 with nothing between.
#include <gtest/gtest.h>

#include <vector>

#include "framework/game_work.h"
#include "render/stage_hit.h"
#include "sound/sound_area.h"
#include "sound/sound_log.h"
#include "tests/world/stage_collision_fixture.h"

namespace {

// A square wall across x at the given x, from y and z -5 to 5, hit only by
// rays that run against its normal (+x or -x).
void AddWallAcrossX(std::vector<CollisionTriangle>* out, float x, float normal_x, uint32_t surface) {
  const zvVec a = {x, -5, -5}, b = {x, 5, -5}, c = {x, -5, 5}, d = {x, 5, 5};
  if (normal_x > 0) {
    out->push_back(MakeCollisionTriangle(a, b, c, surface));
    out->push_back(MakeCollisionTriangle(b, d, c, surface));
  } else {
    out->push_back(MakeCollisionTriangle(a, c, b, surface));
    out->push_back(MakeCollisionTriangle(b, c, d, surface));
  }
}

// A block from x0 to x1: a face toward a point of smaller x and one toward
// a point of larger x.
void AddSlab(std::vector<CollisionTriangle>* out, float x0, float x1, uint32_t surface) {
  AddWallAcrossX(out, x0, -1, surface);
  AddWallAcrossX(out, x1, +1, surface);
}

bool EarAtOrigin(SoundListener* out) {
  *out = SoundListener{{0, 0, 0}, {1, 0, 0}, 10923, 1.0f};
  return true;
}

class OcclusionTest : public testing::Test {
 protected:
  void SetUp() override {
    gGameWork.stage_progress.current_stage = 0;  // the default hit masks: ground 0xfff
    SoundSetListenerFunc(EarAtOrigin);
  }
  void TearDown() override {
    ClearStageCollision();
    SoundSetListenerFunc(nullptr);
  }
};

TEST_F(OcclusionTest, TheFactorIsTheThicknessBetweenTheFirstHitsOverTheRange) {
  struct Slab {
    float x0, x1;
    uint32_t surface;
  };
  struct Case {
    const char* name;
    std::vector<Slab> slabs;
    float wall_toward_ear;  // 0 none, else x of a lone face toward the ear
    zvVec point;
    float range;
    float factor;
  };
  const Case cases[] = {
      {"nothing between", {}, 0, {20, 0, 0}, 40, 0.0f},
      {"a block 4 thick, range 40", {{10, 14, 8}}, 0, {20, 0, 0}, 40, 0.1f},
      {"a block 4 thick, range 25", {{10, 14, 8}}, 0, {20, 0, 0}, 25, 0.16f},
      {"two blocks: first face to last face", {{10, 14, 8}, {16, 18, 8}}, 0, {20, 0, 0}, 40, 0.2f},
      {"a rising ray through the block", {{10, 14, 8}}, 0, {20, 3, 0}, 40, 0.10112f},
      {"a lone face toward the ear: one ray hits", {}, 10, {20, 0, 0}, 40, 0.0f},
      {"a block outside the ground mask", {{10, 14, 0x1000}}, 0, {20, 0, 0}, 40, 0.0f},
      {"100 away, range 80", {{10, 14, 8}}, 0, {100, 0, 0}, 80, 1.0f},
      {"exactly at the range", {{10, 14, 8}}, 0, {20, 0, 0}, 20, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<CollisionTriangle> tris;
    for (const Slab& s : c.slabs) AddSlab(&tris, s.x0, s.x1, s.surface);
    if (c.wall_toward_ear != 0) AddWallAcrossX(&tris, c.wall_toward_ear, -1, 8);
    InstallStageCollision(tris, {});
    EXPECT_NEAR(SoundOcclusionFactor(c.point.x, c.point.y, c.point.z, c.range), c.factor, 1e-4f);
  }
}

}  // namespace
