// The demo stages' collision files, read back as the scene loader reads them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <vector>

#include "framework/data_root.h"
#include "framework/lua_runner.h"
#include "framework/stage_table.h"
#include "render/chunk_file.h"
#include "render/scene_list.h"
#include "renderlib/scene/zv_gl.h"
#include "render/stage_hit.h"
#include "tests/world/stage_collision_fixture.h"
#include "tools/lib/stage_writer.h"

namespace {

bool LoadMesh(const std::string& path, uint32_t kind, CollisionMesh* mesh) {
  std::ifstream in(std::string(DINO_DEMO_ROOT) + path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.empty()) return false;
  zvObject* object = nullptr;
  LocateObjectChunks(&object, nullptr, bytes.data(), bytes.size(), path.c_str());
  if (object == nullptr) return false;
  mesh->kind = kind;
  if (kind == kCollisionTriangles)
    BuildCollisionTriangles(mesh, object);
  else
    BuildWallSegments(mesh, object);
  free(object);
  return true;
}

class DemoStageTest : public testing::Test {
 protected:
  void TearDown() override { ClearStageCollision(); }
};

TEST_F(DemoStageTest, EveryStageHasGroundWallsAndItsSurfaces) {
  std::set<uint32_t> scenesWithFlag[0x1000];
  for (int i = 0; i < kDemoStageLayoutCount; i++) {
    const StageLayout& l = kDemoStageLayouts[i];
    SCOPED_TRACE(l.scene);
    ClearStageCollision();
    ModelManager* m = GetModelManager();
    ASSERT_TRUE(LoadMesh(StageGroundPath(l), kCollisionTriangles, &m->collision[0]));
    ASSERT_TRUE(LoadMesh(StageWallPath(l), kCollisionWalls, &m->collision[1]));
    m->collisionCount = 2;
    ASSERT_EQ(BuildCollisionGrid(), 1);
    ASSERT_GT(m->collision[0].elementCount, 500u);
    ASSERT_GE(m->collision[1].elementCount, 16u);

    std::set<uint32_t> flags;
    const CollisionTriangle* t = static_cast<const CollisionTriangle*>(m->collision[0].elements);
    for (uint32_t k = 0; k < m->collision[0].elementCount; k++) {
      flags.insert(t[k].surface);
      EXPECT_GT(t[k].n.y, 0.0f) << "triangle " << k << " faces down";
    }
    EXPECT_TRUE(flags.count(0x020)) << "no water";
    if (l.stageId == 101) {
      EXPECT_TRUE(flags.count(0x080));
      EXPECT_FALSE(flags.count(0x400));
    } else {
      EXPECT_TRUE(flags.count(0x400) || flags.count(0x800));
    }
    const WallSegment* w = static_cast<const WallSegment*>(m->collision[1].elements);
    EXPECT_EQ(w[0].surface, 0x004u);

    // Ground everywhere a walker may stand, walls all round, seen from the middle.
    for (int a = 0; a < 16; a++) {
      float ang = 6.2831853f * static_cast<float>(a) / 16.0f;
      for (float r : {0.0f, 40.0f, 95.0f}) {
        float h;
        EXPECT_EQ(StageGroundHeightAny(r * cosf(ang), r * sinf(ang), &h, nullptr), kStageHitFound) << a << " " << r;
      }
      // Towards the middle of a side (a line through a corner only touches the walls).
      float mid = ang + 3.14159265f / 16.0f;
      zvVec from = {0, 0, 0}, to = {200 * cosf(mid), 0, 200 * sinf(mid)};
      EXPECT_EQ(StageWallCrossed(&from, &to, 4), 1) << a;
      // Pushed back into the ring from just inside a wall.
      float in = l.wallRadius * cosf(3.14159265f / 16.0f) - 0.2f;
      zvVec out;
      StageWallPushOut(&out, in * cosf(mid), in * sinf(mid), 0.5f, 4);
      EXPECT_LT(std::hypot(out.x, out.z), in - 0.25f) << a;
    }
  }
}

const StageLayout* LayoutOf(const char* scene) {
  for (int i = 0; i < kDemoStageLayoutCount; i++)
    if (strcmp(kDemoStageLayouts[i].scene, scene) == 0) return &kDemoStageLayouts[i];
  return nullptr;
}

// What the stage files place (start positions, shoot points, waypoints)
// stands on each stage's own ground inside its walls, the route graph goes
// round the walls, and no two stages look alike.
TEST_F(DemoStageTest, EveryStageOfTheListPlacesItsPointsOnItsGroundAndRoutesRoundItsWalls) {
  ScriptErrorClearForTest();
  ASSERT_TRUE(DataRootSet(DINO_DEMO_ROOT));
  StageDataInit();
  // The game's 16 stages come first; the demos' stages after them borrow
  // the game stages' scenes.
  const uint32_t kGameStages = 16;
  ASSERT_GT(StageCount(), kGameStages);
  EXPECT_GE(StageRecordAt(kGameStages)->id, 200);
  std::set<std::string> scenes;
  std::set<std::vector<float>> looks;
  int bridgeStages = 0;
  for (uint32_t n = 0; n < kGameStages; n++) {
    const StageRecord* stage = StageRecordAt(n);
    SCOPED_TRACE(stage->name);
    const StageLayout* l = LayoutOf(stage->params.stage_scene);
    ASSERT_NE(l, nullptr) << stage->params.stage_scene;
    EXPECT_EQ(l->stageId, stage->id);
    scenes.insert(stage->params.stage_scene);
    looks.insert({l->pond[0], l->pond[1], l->rock[0], l->rock[1], l->groundColour[0], l->pathColour[0]});
    if (stage->params.stage_kind == 3) bridgeStages++;
    ClearStageCollision();
    ModelManager* m = GetModelManager();
    ASSERT_TRUE(LoadMesh(StageGroundPath(*l), kCollisionTriangles, &m->collision[0]));
    ASSERT_TRUE(LoadMesh(StageWallPath(*l), kCollisionWalls, &m->collision[1]));
    m->collisionCount = 2;
    ASSERT_EQ(BuildCollisionGrid(), 1);

    // On the bridge stage the Velociraptors placed up on the deck stand on
    // bridge ground (surface 0x100) at their own height, which the bridge's
    // fall looks for under them; those placed on the ground do not.
    int onDeck = 0;
    for (uint32_t k = 0; stage->params.stage_kind == 3 && k < stage->enemies.count; k++) {
      const EnemyPlacement& e = stage->enemies.rows[k];
      SCOPED_TRACE(testing::Message() << "placement " << e.id);
      float h = -100.0f;
      const int found = StageGroundHeight(e.pos[0], e.pos[2], &h, nullptr, 0x100);
      if (e.pos[1] > 0.0f) {
        onDeck++;
        EXPECT_EQ(found, kStageHitFound);
        EXPECT_FLOAT_EQ(h, e.pos[1]);
      } else {
        EXPECT_EQ(found, kStageHitNone);
      }
    }
    if (stage->params.stage_kind == 3) {
      EXPECT_GE(onDeck, 1);
    }

    std::vector<std::array<float, 2>> points;
    for (uint32_t k = 0; k < stage->walk.position_count; k++)
      points.push_back({stage->walk.position_list[k].value[0], stage->walk.position_list[k].value[2]});
    for (uint32_t k = 0; k < stage->shoot_points.count; k++) {
      const float* v = stage->shoot_points.rows[k].value;
      points.push_back({v[0], v[2]});  // where the walker stands
      points.push_back({v[3], v[5]});  // where it looks
    }
    for (uint32_t k = 0; k < stage->auto_walk.count; k++)
      points.push_back({stage->auto_walk.rows[k].x, stage->auto_walk.rows[k].z});
    ASSERT_GE(stage->walk.position_count, 1u);
    ASSERT_GE(stage->shoot_points.count, 1u);
    ASSERT_GE(stage->auto_walk.count, 3u);
    const float ring = l->wallRadius * cosf(3.14159265f / 16.0f) - (l->innerWallColour[0] + l->innerWallColour[1] +
                                                                        l->innerWallColour[2] > 0 ? 6.0f : 0.0f);
    for (const std::array<float, 2>& p : points) {
      SCOPED_TRACE(testing::Message() << p[0] << ", " << p[1]);
      EXPECT_LT(std::fabs(p[0]), 128.0f);
      EXPECT_LT(std::fabs(p[1]), 128.0f);
      EXPECT_LT(std::hypot(p[0], p[1]), ring - 2.0f) << "outside the walls";
      float h;
      EXPECT_EQ(StageGroundHeightAny(p[0], p[1], &h, nullptr), kStageHitFound);
    }
    // Every link of the graph stays clear of every wall, although the
    // straight way between two waypoints does not.
    int blocked = 0;
    for (uint32_t k = 0; k < stage->auto_walk.count; k++) {
      const AutoWalkParam& a = stage->auto_walk.rows[k];
      for (uint32_t j = 0; j < a.link_count; j++) {
        const AutoWalkParam* b = nullptr;
        for (uint32_t i = 0; i < stage->auto_walk.count; i++)
          if (stage->auto_walk.rows[i].id == a.links[j]) b = &stage->auto_walk.rows[i];
        ASSERT_NE(b, nullptr) << a.id << " links " << a.links[j];
        zvVec from = {a.x, 0, a.z}, to = {b->x, 0, b->z};
        EXPECT_EQ(StageWallCrossed(&from, &to, 0xfff), 0) << a.id << " to " << b->id;
      }
      for (uint32_t j = 0; j < stage->auto_walk.count; j++) {
        const AutoWalkParam& b = stage->auto_walk.rows[j];
        zvVec from = {a.x, 0, a.z}, to = {b.x, 0, b.z};
        blocked += StageWallCrossed(&from, &to, 0xfff);
      }
    }
    EXPECT_GT(blocked, 0) << "no wall stands between two waypoints";
  }
  EXPECT_EQ(scenes.size(), kGameStages) << "two stages share a scene";
  EXPECT_EQ(looks.size(), kGameStages) << "two stages share a layout";
  EXPECT_EQ(bridgeStages, 1);
  StageDataRelease();
  DataRootSet(kDefaultDataRoot);
  ScriptErrorClearForTest();
}

// Through the scene loader itself, on the demo data set: each stage scene
// comes up with its two collision meshes and says nothing about them.
TEST_F(DemoStageTest, EveryStageSceneLoadsItsCollision) {
  static std::vector<uint8_t> store;
  zvGLTable saved = zvGL;
  zvGL.genBuffers = [](GLsizei, GLuint* n) { *n = 1; };
  zvGL.bindBuffer = [](GLenum, GLuint) {};
  zvGL.bufferData = [](GLenum, GLsizeiptr size, const void*, GLenum) { store.assign(size, 0); };
  zvGL.mapBuffer = [](GLenum, GLenum) -> void* { return store.data(); };
  zvGL.unmapBuffer = [](GLenum) -> GLboolean { return GL_TRUE; };
  zvGL.deleteBuffers = [](GLsizei, const GLuint*) {};
  zvGL.getError = []() -> GLenum { return GL_NO_ERROR; };
  DataRootSet(DINO_DEMO_ROOT);
  LoadSceneList();
  for (int i = 0; i < kDemoStageLayoutCount; i++) {
    const StageLayout& l = kDemoStageLayouts[i];
    SCOPED_TRACE(l.scene);
    testing::internal::CaptureStdout();
    LoadScene(l.scene);
    std::string captured = testing::internal::GetCapturedStdout(), log;
    // Without a GL context here textures cannot upload; the GL tests draw them.
    std::istringstream lines(captured);
    for (std::string line; std::getline(lines, line);)
      if (line.find("does not upload") == std::string::npos) log += line + "\n";
    const ModelManager* m = GetModelManager();
    ASSERT_EQ(m->collisionCount, 2u);
    EXPECT_EQ(m->collision[0].kind, kCollisionTriangles);
    EXPECT_GT(m->collision[0].elementCount, 500u);
    EXPECT_EQ(m->collision[1].kind, kCollisionWalls);
    EXPECT_GE(m->collision[1].elementCount, 16u);
    EXPECT_EQ(std::string(m->collision[0].name), std::string(l.scene) + "_ground");
    float h;
    EXPECT_EQ(StageGroundHeightAny(0, -70, &h, nullptr), kStageHitFound);  // the start position
    EXPECT_EQ(log.find("colision"), std::string::npos) << log;
    EXPECT_EQ(log.find("_col.bin"), std::string::npos) << log;
    EXPECT_EQ(log.find("model/stage/"), std::string::npos) << log;
    for (const char* part : {"STAGE_BASE", "STAGE_SOBJ", "STAGE_DISTANT", "STAGE_SKY", "STAGE_EFFECT"}) {
      bool loaded = false;
      for (uint32_t k = 0; k < m->modelCount; k++)
        loaded = loaded || (strcmp(m->models[k].name, part) == 0 && m->models[k].object != nullptr);
      EXPECT_TRUE(loaded) << part;
    }
    ReleaseScene();
  }
  FreeSceneLists();
  DataRootSet(kDefaultDataRoot);
  zvGL = saved;
}

}  // namespace
