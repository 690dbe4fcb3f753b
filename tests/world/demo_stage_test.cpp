// The demo stages' collision files, read back as the scene loader reads them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>

#include "framework/data_root.h"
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
    std::string log = testing::internal::GetCapturedStdout();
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
