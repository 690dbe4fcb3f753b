// What the game sound hears of the dinosaurs through its default view: the
// caution, look-at flag and drawn byte of each enemy, its head node, and
// whether the camera sees one of its _Cdisp nodes.
#include <cmath>

#include "render/model_manager.h"
#include "render/scene_render.h"
#include "sound/game_sound_view.h"
#include "sound/sound_voices.h"
#include "tests/enemy/enemy_fixture.h"

namespace enemy_test {
namespace {

class GameSoundViewTest : public EnemyTest {
 protected:
  void SetUp() override {
    EnemyTest::SetUp();
    GameSoundSetSource(nullptr);
  }
  void TearDown() override {
    SetCamera(nullptr);
    EnemyTest::TearDown();
  }
  // A Triceratops (its rig carries a _Cdisp node) at z, posed through the
  // identity view, so view space is world space.
  EnemyWork* Dino(float z) {
    Row r = Plain(1, 0.0f, z);
    r.kind = kEnemyTricera;
    Stage({r});
    EnemyWork* e = Spawn(0);
    Pose(&e->task);
    return e;
  }
  // The current camera: 60 degrees, its eye over the floor at the origin.
  void Camera() {
    memset(&camera_, 0, sizeof camera_);
    camera_.data.fov = 10922;
    camera_.data.aspect = 4.0f / 3.0f;
    camera_.data.eye[1] = 0.5f;
    SetCamera(&camera_);
  }
  CameraRecord camera_;
};

TEST_F(GameSoundViewTest, AnEnemyIsHeardWithItsIdCautionLookAtAndDrawnByte) {
  EnemyWork* e = Dino(-10.0f);
  e->caution_type = 3;
  e->look_at = 1;
  e->task.model.drawn = 1;
  GameSoundEnemy seen;
  ASSERT_TRUE(GameSoundEnemyOf(e, &seen));
  EXPECT_EQ(seen.id, 1) << "its sounds' source is its placement id, not its pool slot";
  EXPECT_EQ(seen.caution, 3);
  EXPECT_TRUE(seen.look_at);
  EXPECT_TRUE(seen.drawn);
  e->task.model.drawn = 0;  // culled in the last frame, though still visible
  e->caution_type = 0;
  ASSERT_TRUE(GameSoundEnemyOf(e, &seen));
  EXPECT_FALSE(seen.drawn);
  EXPECT_TRUE(seen.visible);
  EXPECT_EQ(seen.caution, 0);
}

TEST_F(GameSoundViewTest, ADinosaurVoiceSoundsAtItsHeadNode) {
  EnemyWork* e = Dino(-10.0f);
  float head[3], want[3];
  ASSERT_TRUE(GameSoundEnemyHead(e, head));
  ASSERT_EQ(GetNodePosByName(&e->task.model, want, "head_aim_Coll_Head"), 1);
  for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(head[k], want[k]);
  EXPECT_GT(fabsf(head[1] - e->task.position.y), 0.01f) << "the head, not the body";
  float untouched[3] = {7, 7, 7};
  EXPECT_FALSE(GameSoundEnemyHead(nullptr, untouched));
  EXPECT_EQ(untouched[0], 7.0f);
}

TEST_F(GameSoundViewTest, TheCameraSeesACdispNodeInFrontOnScreenAndUnhidden) {
  Camera();
  struct Case {
    const char* name;
    float z;
    float limit;
    bool wall;
    bool seen;
  };
  const Case cases[] = {
      {"ahead", -10.0f, 30.0f, false, true},
      {"beyond the limit", -10.0f, 5.0f, false, false},
      {"behind the camera", 10.0f, 30.0f, false, false},
      {"behind a wall", -10.0f, 30.0f, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<CollisionTriangle> tris;
    AddFloor(&tris, -100, -100, 100, 100, 0.0f, 0xfff);
    if (c.wall) {
      // A wall across the view at z = -5, facing both ways.
      const zvVec a = {-20, -1, -5}, b = {20, -1, -5}, d = {-20, 20, -5}, f = {20, 20, -5};
      for (const auto& t : {MakeCollisionTriangle(a, b, d, 0xfff), MakeCollisionTriangle(b, f, d, 0xfff),
                            MakeCollisionTriangle(a, d, b, 0xfff), MakeCollisionTriangle(b, d, f, 0xfff)})
        tris.push_back(t);
    }
    InstallStageCollision(tris, {});
    EnemyWork* e = Dino(c.z);
    float node[3];
    ASSERT_EQ(GetNodePosByName(&e->task.model, node, "head_target_Coll_Cdisp"), 1);
    float limit = c.limit;
    const int32_t slot = GameSoundGetSource()->enemy_slot(e);
    EXPECT_EQ(GameSoundGetSource()->enemy_in_view(slot, &limit), c.seen);
    EXPECT_FLOAT_EQ(limit, c.seen ? -node[2] : c.limit) << "a sighting lowers the limit to its depth";
  }
  EXPECT_FALSE(SoundObjectInView(nullptr, nullptr));
}

}  // namespace
}  // namespace enemy_test
