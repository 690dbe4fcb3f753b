// What the game sound hears through its default view: the caution, look-at
// flag, drawn byte and range of each enemy, its head node, whether the
// camera sees one of its _Cdisp nodes, and the walker, weapons and play logs
// of the players.
#include <cmath>

#include "framework/game_work.h"
#include "framework/player_record.h"
#include "framework/player_walker.h"
#include "framework/weapon.h"
#include "render/model_manager.h"
#include "render/scene_render.h"
#include "sound/game_sound_view.h"
#include "sound/sound_voices.h"
#include "tests/enemy/enemy_fixture.h"
#include "tests/test_walker.h"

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

// The navigator says where a main target is while it stands within its
// kind's range: the attack range of its kind, scaled by its own size.
TEST_F(GameSoundViewTest, EachKindIsHeardWithItsOwnScaledAttackRange) {
  root_.Write("lua/kind_param/Triceratops.lua", "parameter = { 0.1, 0.2, 0.3, 1000.0, 30.0, 2.0, 12.0, 60.0, 10.0 }\n");
  Row big = Plain(1, 0.0f, -10.0f), small = Plain(2, 5.0f, -10.0f), tricera = Plain(3, -5.0f, -10.0f);
  big.scale = 2.0f;
  small.scale = 0.5f;
  tricera.kind = kEnemyTricera;
  Stage({big, small, tricera});
  struct Case {
    const char* name;
    uint32_t row;
    float range;
  };
  const Case cases[] = {{"a Stegosaurus twice its size", 0, 6.0f},
                        {"a Stegosaurus of half its size", 1, 1.5f},
                        {"a Triceratops of its own range", 2, 12.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EnemyWork* e = Spawn(c.row);
    ASSERT_NE(e, nullptr);
    GameSoundEnemy seen;
    ASSERT_TRUE(GameSoundEnemyOf(e, &seen));
    EXPECT_FLOAT_EQ(seen.range, c.range);
  }
}

// The navigator's view of the players: the walker's state, busy byte and
// touch flag, each player's life, his gun's rounds and the current weapon,
// and his play log.
TEST_F(GameSoundViewTest, ThePlayersAreHeardFromTheWalkerTheirWeaponsAndTheirLogs) {
  const GameSoundSource* src = GameSoundGetSource();
  GameSoundFlow flow;
  GameSoundPlayer pl;
  gGameWork.player[0].flags |= kPlayerPlaying;
  gGameWork.play.objects.walker = nullptr;
  src->flow(&flow);
  EXPECT_TRUE(flow.walker_busy) << "no walker counts as busy";
  EXPECT_EQ(flow.walker_state, kWalkerWait);
  src->player(0, &pl);
  EXPECT_TRUE(pl.playing);
  EXPECT_FALSE(pl.alive);
  EXPECT_EQ(pl.ammo_total, 0);

  ClearTestWalker();
  PlayerWalker* w = TestWalker();
  w->task.group_byte2 = kWalkerWalk;
  w->touch_used = 1;
  PlayerWeapons* pw = &w->weapons[0];
  WeaponSlot& gun = pw->slots[kSlotGun];
  gun.weapon = kWeaponRifle;
  gun.magazine = gun.magazine_size = 5;
  gun.rounds_ready = gun.rounds_per_pump = 1;
  gun.reserve = 25;
  pw->slots[kSlotLauncher].weapon = kWeaponLauncher;
  pw->slots[kSlotLauncher].magazine = 1;
  FireWeapon(pw, 0);
  PlayerPlayLog& log = gGameWork.player[0].play_log;
  log.shots = 7;
  log.hits = 0;
  log.kills = 3;
  log.main_target_count = 2;
  log.other_count = 1;
  src->flow(&flow);
  EXPECT_FALSE(flow.walker_busy);
  EXPECT_EQ(flow.walker_state, kWalkerWalk);
  EXPECT_EQ(flow.walker_flag, 1);
  src->player(0, &pl);
  EXPECT_TRUE(pl.alive);
  EXPECT_EQ(pl.weapon, kWeaponRifle);
  EXPECT_EQ(pl.magazine, 4) << "the shot left four";
  EXPECT_EQ(pl.reserve, 25);
  EXPECT_EQ(pl.magazine_size, 5);
  EXPECT_EQ(pl.ammo_total, 29);
  EXPECT_EQ(pl.shots, 7);
  EXPECT_EQ(pl.kills, 3);
  EXPECT_EQ(pl.logged_kills, 3);
  EXPECT_EQ(pl.main_kills, 2);
  EXPECT_EQ(pl.other_kills, 1);
  EXPECT_EQ(pl.fourth, 0);
  // With the launcher current the gun's rounds still count.
  SelectWeapon(w, 0, kSlotLauncher);
  pw->dead = 1;
  src->player(0, &pl);
  EXPECT_EQ(pl.weapon, kWeaponLauncher);
  EXPECT_EQ(pl.ammo_total, 29);
  EXPECT_FALSE(pl.alive) << "his lives ran out";
  src->player(1, &pl);
  EXPECT_FALSE(pl.playing);
}

}  // namespace
}  // namespace enemy_test
