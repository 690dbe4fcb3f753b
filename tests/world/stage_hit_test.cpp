// Stage collision queries over hand-made meshes.
#include <gtest/gtest.h>

#include <cmath>

#include "framework/game_work.h"
#include "render/stage_hit.h"
#include "renderlib/scene/zv_math.h"
#include "tests/world/stage_collision_fixture.h"

namespace {

// Checks the stage collision queries: rays, ground height, screen picking, wall push and crossing,
// surface masks per stage, and the closest point on a triangle. Most tests install triangles or
// walls through the fixture, which also builds the grid, and then run a table of cases against the
// grid queries; StageRayHitScan serves as the reference for the ray answers. The triangle tests
// need no installed mesh. The collision and the current stage are global, so TearDown puts both
// back.
class StageHitTest : public testing::Test {
 protected:
  void TearDown() override {
    ClearStageCollision();
    gGameWork.stage_progress.current_stage = 0;
  }
};

TEST_F(StageHitTest, SegmentAgainstOneTriangle) {
  // The floor triangle at y = 0 over x, z in [0, 4].
  CollisionTriangle t = MakeCollisionTriangle({0, 0, 0}, {0, 0, 4}, {4, 0, 0}, 1);
  struct Case {
    const char* name;
    zvVec from, to;
    int hit;
    float y;
  };
  // The triangle faces up and stops only segments that come from above. Both ends of the segment
  // count as touching, but one that runs within the plane does not hit. The point (3, 3) is
  // outside because x + z must not exceed 4.
  const Case cases[] = {
      {"down through", {1, 5, 1}, {1, -5, 1}, 1, 0.0f},
      {"starts on the plane (t = 0)", {1, 0, 1}, {1, -5, 1}, 1, 0.0f},
      {"ends on the plane (t = d)", {1, 5, 1}, {1, 0, 1}, 1, 0.0f},
      {"from below passes", {1, -5, 1}, {1, 5, 1}, 0, 0.0f},
      {"stops short", {1, 5, 1}, {1, 1, 1}, 0, 0.0f},
      {"beside the triangle", {3, 5, 3}, {3, -5, 3}, 0, 0.0f},
      {"along the plane", {-1, 0, 1}, {5, 0, 1}, 0, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zvVec out{};
    EXPECT_EQ(RayTriangleHit(&t, &c.from, &c.to, &out), c.hit);
    // Every case that hits does so at x = 1, z = 1, so only the height is in the table.
    if (c.hit) {
      EXPECT_FLOAT_EQ(out.x, 1.0f);
      EXPECT_FLOAT_EQ(out.y, c.y);
      EXPECT_FLOAT_EQ(out.z, 1.0f);
    }
  }
}

TEST_F(StageHitTest, NearestOfTwoWinsWhateverTheCellOrder) {
  // A far floor spanning many cells listed first, a near small one second;
  // the ray slants so it passes several cells.
  std::vector<CollisionTriangle> tris;
  AddFloor(&tris, -100, -100, 100, 100, 0.0f, 2);
  AddFloor(&tris, 14, 14, 16, 16, 5.0f, 4);
  InstallStageCollision(tris, {});
  // The ray falls 30 while moving 30 in x and z. It meets the near floor halfway, at (15, 5, 15),
  // and would meet the far one at two thirds, at (20, 0, 20).
  zvVec from = {0, 20, 0}, to = {30, -10, 30}, out;
  RayHit hit;
  ASSERT_EQ(StageRayHit(&out, &from, &to, &hit, 0xfff), kStageHitFound);
  EXPECT_FLOAT_EQ(out.y, 5.0f);
  EXPECT_EQ(hit.surface, 4u);
  // The full scan must agree with the grid query on the nearest hit.
  ASSERT_EQ(StageRayHitScan(&out, &from, &to, &hit, 0xfff), kStageHitFound);
  EXPECT_FLOAT_EQ(out.y, 5.0f);
  // Masked out, the near floor lets the ray through to the far one.
  ASSERT_EQ(StageRayHit(&out, &from, &to, &hit, 2), kStageHitFound);
  EXPECT_FLOAT_EQ(out.y, 0.0f);
  EXPECT_FLOAT_EQ(out.x, 20.0f);
}

TEST_F(StageHitTest, GroundHeightAndTheGridEdges) {
  std::vector<CollisionTriangle> tris;
  AddFloor(&tris, -140, -10, -120, 10, 2.0f, 1);  // reaches past the square's left edge
  AddFloor(&tris, 0, 0, 8, 8, 3.0f, 0x80);
  InstallStageCollision(tris, {});
  // Both triangles of the left floor are listed in the edge cell although the floor reaches past
  // the square.
  EXPECT_EQ(CollisionGridCount(0, 15), 2u);
  struct Case {
    const char* name;
    float x, z;
    uint32_t mask;
    int code;
    float height;
  };
  // The floor itself runs from -140 to -120, so the miss at -137 comes from the grid's limit and
  // not from a gap in the floor.
  const Case cases[] = {
      {"on the small floor", 4, 4, 0xffffffffu, 0, 3.0f},
      {"small floor masked out", 4, 4, 1, -1, 0.0f},
      {"over a hole", 50, 50, 0xffffffffu, -1, 0.0f},
      {"between -136 and -128: column 0", -130, 0, 0xffffffffu, 0, 2.0f},
      {"below -136: nothing", -137, 0, 0xffffffffu, -1, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    float h = -99.0f;
    EXPECT_EQ(StageGroundHeight(c.x, c.z, &h, nullptr, c.mask), c.code);
    if (c.code == 0) {
      EXPECT_FLOAT_EQ(h, c.height);
    }
  }
  zvVec from = {-200, 5, 0}, to = {-137, -5, 0};
  EXPECT_EQ(StageRayHitPoint(nullptr, &from, &to, 0xffffffffu), kStageHitNone);
  // A position gone bad meets no cell.
  zvVec bad = {NAN, 5, 0}, down = {4, -5, 4};
  EXPECT_EQ(StageGroundHeightAny(NAN, 4, nullptr, nullptr), kStageHitNone);
  EXPECT_EQ(StageRayHitPoint(nullptr, &bad, &down, 0xffffffffu), kStageHitNone);
  float h = 0;
  // The output for the hit details may be null here, and this query takes no mask.
  EXPECT_EQ(StageGroundHeightAny(-125, 5, &h, nullptr), kStageHitFound);
  EXPECT_FLOAT_EQ(h, 2.0f);
}

TEST_F(StageHitTest, ScreenRayMatchesTheFullScanAcrossTheStage) {
  std::vector<CollisionTriangle> tris;
  // Tiles of 30 cover -120 to 120 at uneven heights. The remainder keeps the sign of a negative
  // sum, so they range from -4 to 4 and some tiles hide others.
  for (int i = -4; i < 4; i++)
    for (int j = -4; j < 4; j++)
      AddFloor(&tris, i * 30.0f, j * 30.0f, i * 30.0f + 30, j * 30.0f + 30, static_cast<float>((i * 7 + j * 3) % 5), 1);
  InstallStageCollision(tris, {});
  zvCameraData data{};
  data.fov = 0x2000;  // 45 degrees
  data.aspect = 640.0f / 480.0f;
  data.eye[0] = -100;
  data.eye[1] = 30;
  data.eye[2] = -90;
  data.look.target[0] = 40;
  data.look.target[1] = 0;
  data.look.target[2] = 60;
  data.look.up[1] = 1;
  zvCamera camera = {383, &data};
  zvMatrix view, inverse;
  zvCalcViewMatrix(&view, &camera);
  zvMatInverse(&inverse, &view);
  int found = 0;
  for (float sx = 0; sx <= 640; sx += 80) {
    for (float sy = 0; sy <= 480; sy += 60) {
      SCOPED_TRACE(testing::Message() << sx << "," << sy);
      zvVec out{}, ref{};
      int code = ScreenPointRay(&out, sx, sy, &camera, nullptr, 0xfff);
      // Half the field of view, 0x1000 of 65536 steps, is 22.5 degrees.
      float t = tanf(0x1000 * 6.283185307f / 65536.0f);
      // The pixel is carried to a plane 10000 in front of the camera, which looks along -z. The
      // screen's centre gives x = y = 0, and the division by -480 turns screen y, which grows
      // downward, into y up.
      zvVec farCam = {t * 10000 * data.aspect * (2 * sx - 640) / 640, t * 10000 * (2 * sy - 480) / -480, -10000};
      zvVec farWorld, eye = {data.eye[0], data.eye[1], data.eye[2]};
      // The inverse view matrix takes the point from camera space to the world, giving the far end
      // of the reference ray.
      zvVecTransformPoint(&farWorld, &inverse, &farCam);
      ASSERT_EQ(code, StageRayHitScan(&ref, &eye, &farWorld, nullptr, 0xfff));
      if (code == 0) {
        found++;
        EXPECT_NEAR(out.x, ref.x, 1e-3f);
        EXPECT_NEAR(out.y, ref.y, 1e-3f);
        EXPECT_NEAR(out.z, ref.z, 1e-3f);
      }
    }
  }
  // Guards against a sweep that agrees only because everything missed: of the 81 screen points
  // more than 20 must hit.
  EXPECT_GT(found, 20);
  // A camera of another kind gives no hit, even with the same data.
  zvCamera unknown = {7, &data};
  EXPECT_EQ(ScreenPointRay(nullptr, 320, 240, &unknown, nullptr, 0xfff), kStageHitNone);
  // Floor that lies out of the grid's square (its triangles listed in the
  // edge cells) is seen where the other queries find it, also by a ray that
  // leaves the square through cells the floor is not listed in.
  tris.clear();
  AddFloor(&tris, 120, 100, 160, 160, -5.0f, 1);
  InstallStageCollision(tris, {});
  // The camera holds a pointer to data, so these changes move it without its being set up again.
  data.eye[0] = 126;
  data.eye[1] = 40;
  data.eye[2] = 30;
  data.look.target[0] = 130;
  data.look.target[1] = -5;
  data.look.target[2] = 150;
  // The point beyond lies twice as far from the eye as the target, so the ray crosses the floor at
  // its middle, at z = 150. The screen's centre looks straight at the target and must find the
  // same place.
  zvVec out{}, ref{}, eye = {126, 40, 30}, at = {130, -5, 150}, beyond = {134, -50, 270};
  ASSERT_EQ(StageRayHit(&ref, &eye, &beyond, nullptr, 0xfff), kStageHitFound);
  EXPECT_NEAR(ref.z, 150.0f, 1e-3f);
  ASSERT_EQ(ScreenPointRay(&out, 320, 240, &camera, nullptr, 0xfff), kStageHitFound);
  EXPECT_NEAR(out.x, at.x, 1e-2f);
  EXPECT_NEAR(out.y, at.y, 1e-2f);
  EXPECT_NEAR(out.z, at.z, 1e-2f);
}

TEST_F(StageHitTest, WallPushOut) {
  // A wall along x from 0 to 10 at z = 0, pushing towards +z.
  InstallStageCollision({}, {MakeWallSegment(0, 0, 10, 0, 0, 1, 4)});
  struct Case {
    const char* name;
    float x, z;
    uint32_t mask;
    float ox, oz;
  };
  // The radius is 0.5. At 0.3 on the wall's side the point moves 0.2 along the normal, and at -0.3
  // it moves the same 0.2 and so stays behind the wall. Past the end the push is away from the end
  // point and smaller: 0.3 * (0.5 - 0.3) / 0.5 = 0.12.
  const Case cases[] = {
      {"0.3 from the wall on its side", 5, 0.3f, 4, 5, 0.5f},
      {"0.3 behind the wall: along the normal too", 5, -0.3f, 4, 5, -0.1f},
      {"on the wall line", 5, 0, 4, 5, 0.5f},
      {"clear of the wall", 5, 0.6f, 4, 5, 0.6f},
      {"other surface", 5, 0.3f, 2, 5, 0.3f},
      {"0.3 past the start", -0.3f, 0, 4, -0.3f - 0.12f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zvVec out;
    StageWallPushOut(&out, c.x, c.z, 0.5f, c.mask);
    EXPECT_NEAR(out.x, c.ox, 1e-6f);
    EXPECT_EQ(out.y, 0.0f);
    EXPECT_NEAR(out.z, c.oz, 1e-6f);
  }
  // With no collision installed the position must come back unchanged.
  ClearStageCollision();
  zvVec out;
  StageWallPushOut(&out, 5, 0.3f, 0.5f, 4);
  EXPECT_EQ(out.z, 0.3f);
}

TEST_F(StageHitTest, WallCrossing) {
  InstallStageCollision({}, {MakeWallSegment(0, 0, 10, 0, 0, 1, 4)});
  struct Case {
    const char* name;
    zvVec from, to;
    uint32_t mask;
    int crossed;
  };
  // The wall faces +z, yet a move from behind it counts as a crossing. Stopping exactly on the
  // line does not, unlike a ray that ends on a triangle.
  const Case cases[] = {
      {"straight through", {5, 0, -1}, {5, 0, 1}, 4, 1},
      {"ends on the wall line", {5, 0, -1}, {5, 0, 0}, 4, 0},
      {"past the end", {11, 0, -1}, {11, 0, 1}, 4, 0},
      {"other surface", {5, 0, -1}, {5, 0, 1}, 8, 0},
      {"alongside", {1, 0, 1}, {9, 0, 1}, 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(StageWallCrossed(&c.from, &c.to, c.mask), c.crossed);
  }
}

TEST_F(StageHitTest, HitMaskTableRows) {
  struct Case {
    int32_t stage, kind;
    uint32_t wall, ground;
  };
  // The masks are sets of surface bits: 6 takes surfaces 2 and 4, 0xc takes 4 and 8. The choice
  // depends on stage and kind together, as in stage 17, where kinds 0 and 2 share a row but kind 1
  // does not.
  const Case cases[] = {
      {15, 8, 4, 0xfff},     {15, 101, 4, 0xfff}, {15, 100, 6, 0xfff}, {15, 5, 6, 0xfff},
      {17, 100, 0xc, 0xfff}, {17, 0, 6, 0xfff},   {17, 2, 6, 0xfff},   {17, 1, 4, 0xfff},
      {101, 100, 4, 0x80},   {101, 101, 4, 0xfff}, {501, 3, 4, 0xfff}, {0, 100, 4, 0xfff},
      {999, 100, 4, 0xfff},  // no row of its own: the default pair
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "stage " << c.stage << " kind " << c.kind);
    // GetStageHitMask takes only the kind and reads the stage from here, so this must be set
    // before the call.
    gGameWork.stage_progress.current_stage = c.stage;
    const StageHitMask* m = GetStageHitMask(c.kind);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->wall, c.wall);
    EXPECT_EQ(m->ground, c.ground);
  }
  // Kinds the table does not know give null and not the default pair, so a caller has to check.
  EXPECT_EQ(GetStageHitMask(10), nullptr);
  EXPECT_EQ(GetStageHitMask(-1), nullptr);
}

TEST_F(StageHitTest, ClosestPointRegions) {
  CollisionTriangle t = MakeCollisionTriangle({0, 0, 0}, {0, 0, 4}, {4, 0, 0}, 1);
  struct Case {
    const char* name;
    zvVec p, expect;
  };
  // The slanted edge is the line x + z = 4: (3, 0, 3) drops onto it at (2, 0, 2). Points beyond
  // two edges at once end on a corner.
  const Case cases[] = {
      {"face", {1, 3, 1}, {1, 0, 1}},     {"corner v0", {-1, 0, -1}, {0, 0, 0}},
      {"corner v2", {6, 0, -1}, {4, 0, 0}}, {"edge v0-v1", {-2, 1, 2}, {0, 0, 2}},
      {"edge v1-v2", {3, 0, 3}, {2, 0, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zvVec out;
    ClosestPointOnTriangle(&out, &c.p, &t);
    EXPECT_NEAR(out.x, c.expect.x, 1e-5f);
    EXPECT_NEAR(out.y, c.expect.y, 1e-5f);
    EXPECT_NEAR(out.z, c.expect.z, 1e-5f);
  }
}

}  // namespace
