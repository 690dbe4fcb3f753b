// Spawning from the placements: appear modes, rare rows drawn with the
// seeded generator, spawn lists, main-target numbering and the ground snap.
#include <cstdlib>

#include "effect/target_marker.h"
#include "enemy/enemy_kinds.h"
#include "enemy/enemy_query.h"
#include "enemy/enemy_script.h"
#include "tests/enemy/enemy_fixture.h"
#include "tests/test_walker.h"

namespace enemy_test {
namespace {

TEST_F(EnemyTest, AppearModesShowHideOrLeaveTheEnemyAndScaleItsLengthsOnce) {
  struct Case {
    const char* name;
    int32_t mode;
    bool visible, pushed, updated, create_again;
    int think_counter;  // after three updates of the pool
  };
  const Case cases[] = {
      {"mode 2 shows it", 2, true, true, true, false, 3},
      {"mode 1 shows it", 1, true, true, true, false, 3},
      {"mode 0 hides it and stops it", 0, false, false, false, false, 0},
      {"mode -1 hides it but it thinks", -1, false, false, true, false, 3},
      // the create steps set flag 8 for a model with _Coll parts; only erase clears it
      {"mode -2 neither: create runs at every update", -2, false, true, true, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearTaskGroup(kGroupEnemies);
    Row r = Plain(1, 5.0f, 5.0f);
    r.appear_mode = c.mode;
    r.scale = 2.0f;
    Stage({r});
    EnemyWork* e = EnemyCreate(StageEnemyRow(0));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->task.update, EnemyKindCreate);
    UpdatePool(3);
    EXPECT_EQ(e->task.visible != 0, c.visible);
    EXPECT_EQ(e->appeared != 0, c.visible);
    EXPECT_EQ(e->task.draw != nullptr, c.visible);
    EXPECT_EQ(e->task.update != nullptr, c.updated);
    EXPECT_EQ(e->task.update == EnemyKindCreate, c.create_again);
    EXPECT_EQ(e->think_counter, c.think_counter);
    EXPECT_FLOAT_EQ(e->body_length, kBodyLength * 2.0f);
    EXPECT_FLOAT_EQ(e->attack_range, kAttackRange * 2.0f);
    EXPECT_FLOAT_EQ(e->walk_speed, 0.2f);
    EXPECT_EQ((e->collision & kEnemyCollideEnemies) != 0, c.pushed);
    // Nothing drew it: the drawn bit follows the instance's drawn byte.
    EXPECT_EQ(e->flags & kEnemyFlagDrawn, 0u);
  }
}

TEST_F(EnemyTest, RareTypesSpawnOneSeededRowAndAListEndsAtNineEntries) {
  Row a = Plain(1), b = Plain(2), c = Plain(3), d = Plain(4), w = Plain(5);
  a.spawn_type = b.spawn_type = c.spawn_type = 5;
  d.spawn_type = 4;
  w.spawn_type = 0;
  Stage({a, b, c, d, w});
  struct Case {
    const char* name;
    int32_t types[10];
    unsigned seed;
  };
  const Case cases[] = {
      {"5 twice draws two rows", {5, 5, -1}, 7},
      {"another seed", {5, 5, -1}, 12345},
      {"a type without rows creates nothing", {6, 5, -1}, 3},
      {"nine entries without an end: the tenth is never read", {4, 7, 7, 7, 7, 7, 7, 7, 4, 0}, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ClearTaskGroup(kGroupEnemies);
    // The rows the generator picks, in the same order.
    srand(k.seed);
    std::vector<int32_t> want;
    for (int t = 0; t < kSpawnListMax && k.types[t] >= 0; ++t) {
      if (k.types[t] == 5) want.push_back(1 + rand() % 3);
      if (k.types[t] == 4) want.push_back(4);
      if (k.types[t] == 0) want.push_back(5);
    }
    srand(k.seed);
    EnemySpawnGroups(k.types);
    std::vector<int32_t> got;
    for (uint32_t i = 0; i < kEnemyPoolSize; ++i)
      if (EnemySlot(i)->task.active) got.push_back(EnemySlot(i)->id);
    EXPECT_EQ(got, want);
  }
}

TEST_F(EnemyTest, MainTargetIsTheHighestNormalTargetNumber) {
  Row n1 = Plain(1), n2 = Plain(2), other = Plain(3), special = Plain(4), low = Plain(5), rare = Plain(6);
  n1.target_no = n2.target_no = other.target_no = special.target_no = rare.target_no = 3;
  other.spawn_type = 4;
  special.spawn_type = 2;
  rare.spawn_type = 6;
  low.target_no = 1;
  Stage({n1, n2, other, special, low, rare});
  const int32_t list[] = {0, 4, 2, 6, -1};
  EnemySpawnGroups(list);
  UpdatePool(1);
  EXPECT_EQ(EnemyMainTargetNo(), 3);
  struct Case {
    int32_t id, flag;
  };
  const Case cases[] = {{1, 1}, {2, 1}, {3, 1}, {4, 0}, {5, 0}, {6, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    ASSERT_NE(EnemyFindById(c.id), nullptr);
    EXPECT_EQ(EnemyFindById(c.id)->main_target, c.flag);
  }
  // Equal numbers: the main target is the later slot; the nearest the earlier.
  EXPECT_EQ(EnemyGetMainTarget()->id, 2);
  EXPECT_EQ(EnemyFindNearest(zvVec{0, 0, 0})->id, 1);
  EXPECT_EQ(EnemyMaxTargetNoOfType(2), 3);
  EnemySetAppear(EnemyFindById(1), 0);
  EXPECT_EQ(EnemyFindById(1)->main_target, 0);
  // A dying enemy is still found until its death motion has ended.
  EnemyWork* n2e = EnemyFindById(2);
  EnemyChangeAction(n2e, kActDie);
  EXPECT_EQ(EnemyGetMainTarget(), n2e);
  n2e->task.group_byte1 = 1;
  EXPECT_EQ(EnemyGetMainTarget()->id, 1);
}

TEST_F(EnemyTest, CreationTurnsSnapsAndFillsFromTheRow) {
  Row r = Plain(9, 10.0f, -4.0f);
  Stage({r});
  StageEnemyRow(0)->heading = 90.0f;
  StageEnemyRow(0)->pos[1] = 7.0f;
  EnemyWork* e = EnemyCreate(StageEnemyRow(0));
  ASSERT_NE(e, nullptr);
  float z[3];
  ObjGetAxisZ(&e->task, z);
  EXPECT_NEAR(VecYawDeg(z), 180.0f, 0.05f);  // 90 degrees on the binary-angle grid
  EXPECT_FLOAT_EQ(e->task.position.y, 7.0f);
  EXPECT_EQ(e->hit[0].part, -1);
  EXPECT_EQ(e->hitting_player, -1);
  EXPECT_NE(e->lua, nullptr);
  Update(e);  // the create function snaps it onto the floor at 0
  EXPECT_FLOAT_EQ(e->task.position.y, 0.0f);
  EXPECT_FLOAT_EQ(e->default_position.y, 0.0f);
  EXPECT_FLOAT_EQ(e->next_position.x, 10.0f);
  EXPECT_EQ(e->collision, kEnemyCollideWalls | kEnemyCollideGround | kEnemyCollideCamera | kEnemyCollideEnemies);

  // Off the floor: the ground query finds nothing and the position stays.
  ClearTaskGroup(kGroupEnemies);
  StageEnemyRow(0)->pos[0] = 500.0f;
  e = Spawn(0);
  EXPECT_FLOAT_EQ(e->task.position.y, 7.0f);
  EXPECT_FLOAT_EQ(e->default_position.x, 500.0f);
}

// Every created enemy is handed to the screen markers with its spawn type.
TEST_F(EnemyTest, CreationGivesTheEnemyItsTargetMarker) {
  Row rare = Plain(2, 5.0f, 0.0f);
  rare.spawn_type = kSpawnRareFirst;
  Stage({Plain(1), rare});
  gGameWork.in_game = 1;
  ClearTargetMarkers();
  EnemyWork* normal = EnemyCreate(StageEnemyRow(0));
  EnemyWork* special = EnemyCreate(StageEnemyRow(1));
  gGameWork.in_game = 0;
  ASSERT_NE(special, nullptr);
  EXPECT_EQ(GetTargetMarker(0)->enemy, normal);
  EXPECT_EQ(GetTargetMarker(0)->kind, static_cast<uint32_t>(kSpawnNormal));
  EXPECT_EQ(GetTargetMarker(1)->enemy, special);
  EXPECT_EQ(GetTargetMarker(1)->kind, static_cast<uint32_t>(kSpawnRareFirst));
  ClearTargetMarkers();
}

TEST_F(EnemyTest, ScansStopAtThePoolWhateverTheFileCounts) {
  std::vector<Row> rows;
  for (int i = 0; i < 140; ++i) rows.push_back(Plain(i + 1));
  Stage(rows);
  const int32_t list[] = {0, -1};
  EnemySpawnGroups(list);  // the pool takes 128, the rest are dropped
  EXPECT_EQ(StageEnemyCount(), 140u);
  EXPECT_EQ(EnemyScanCount(), kEnemyPoolSize);
  EXPECT_EQ(EnemyCountActive(), kEnemyPoolSize);
  EXPECT_EQ(EnemyFindById(128)->id, 128);
  EXPECT_EQ(EnemyFindById(129), nullptr);
  ResolveEnemyCollisions();  // visits 128 slots, not 140
}

}  // namespace
}  // namespace enemy_test

namespace enemy_test {
namespace {

TEST_F(EnemyTest, AFullPoolRunsTheDemoScriptWithoutAnError) {
  ASSERT_TRUE(CopyDemoScript(root_, DINO_DEMO_ROOT));
  std::vector<Row> rows;
  for (int i = 0; i < static_cast<int>(kEnemyPoolSize); ++i) {
    Row r = Plain(i + 1, static_cast<float>(i % 16) * 10.0f - 80.0f, static_cast<float>(i / 16) * 10.0f - 40.0f);
    r.script = kDemoScript;
    rows.push_back(r);
  }
  Stage(rows);
  const int32_t list[] = {0, -1};
  EnemySpawnGroups(list);
  SetTestWalkerPosition(zvVec{0, 0, 0});
  for (int f = 0; f < 120; ++f) {
    gGameWork.play.head.frames += 1;
    UpdateTaskGroup(kGroupEnemies);
    ResolveEnemyCollisions();
  }
  EXPECT_EQ(ScriptErrorText(), nullptr) << ScriptErrorText();
  EXPECT_EQ(EnemyCountActive(), kEnemyPoolSize);
  uint32_t watching = 0;
  for (uint32_t i = 0; i < kEnemyPoolSize; ++i) {
    lua_State* L = EnemySlot(i)->lua;
    ASSERT_NE(L, nullptr);
    lua_getglobal(L, "state");
    lua_getfield(L, -1, "seen");
    watching += lua_tonumber(L, -1) > 0;
    lua_pop(L, 2);
  }
  // Those within the notice distance of the player watch him.
  EXPECT_GT(watching, 0u);
  EXPECT_LT(watching, kEnemyPoolSize);
  EXPECT_GT(ScriptBlackboard()[0], 0);
}

}  // namespace
}  // namespace enemy_test
