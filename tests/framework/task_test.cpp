/*
 * Exercises the fixed-size task groups through creation, update passes and deletion. CreateTask
 * takes the first free slot and installs the set-up for the kind; UpdateTaskGroup visits the slots
 * in order and calls the update of each active object; DeleteTask frees the slot. The tests put
 * their own callbacks in place of the set-up and count the runs in globals.
 */
#include "framework/task.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include "enemy/enemy_work.h"
#include "framework/game_work.h"

namespace {

// The groups are global, so they are reset on both sides of a test to keep objects from leaking
// into the next.
class TaskTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetTaskSystem(); }
  void TearDown() override { ResetTaskSystem(); }
};

TEST_F(TaskTest, GroupsHaveTheirSizesAndDefaultLayers) {
  struct Row {
    uint32_t count;
    uint32_t layer;
  };
  // The row index is the group id.
  const Row rows[kTaskGroupCount] = {{8, 4}, {8, 3}, {32, 3}, {128, 3}, {256, 6},
                                     {8, 0}, {32, 8}, {16, 3}, {8, 8},  {16, 9}};
  for (uint32_t g = 0; g < kTaskGroupCount; ++g) {
    SCOPED_TRACE(g);
    const TaskGroup* group = GetTaskGroup(g);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->id, g);
    EXPECT_EQ(group->count, rows[g].count);
    EXPECT_EQ(group->default_layer, rows[g].layer);
    TaskObject* o = CreateTask(g, 0);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->draw_layer, rows[g].layer);
    EXPECT_EQ(o->group, g);
  }
  EXPECT_EQ(GetTaskGroup(kTaskGroupCount), nullptr);
}

TEST_F(TaskTest, FullGroupReturnsNullAndChangesNothing) {
  for (uint32_t g = 0; g < kTaskGroupCount; ++g) {
    SCOPED_TRACE(g);
    const uint32_t count = GetTaskGroup(g)->count;
    for (uint32_t i = 0; i < count; ++i) {
      TaskObject* o = CreateTask(g, 0);
      ASSERT_EQ(o, TaskGroupObject(g, i));
      // Marks each slot, so that a refused create that wrote to any of them would show.
      o->kind = 1000 + i;
    }
    EXPECT_EQ(CreateTask(g, 0), nullptr);
    for (uint32_t i = 0; i < count; ++i) EXPECT_EQ(TaskGroupObject(g, i)->kind, 1000 + i);
  }
}

TEST_F(TaskTest, FreedSlotIsReusedFirstAndComesBackCleared) {
  TaskObject* a = CreateTask(kGroupEffects, 3);
  TaskObject* b = CreateTask(kGroupEffects, 3);
  TaskObject* c = CreateTask(kGroupEffects, 3);
  ASSERT_TRUE(a && b && c);
  // Dirties the fields checked below; otherwise a slot that was never cleared could pass.
  b->visible = 1;
  b->position = zvVec{1, 2, 3};
  b->orientation = zvQuat{0.5f, 0.5f, 0.5f, 0.5f};
  b->orientation_matrix.m[0] = 7.0f;
  b->model.alpha = 0.5f;
  DeleteTask(b);
  EXPECT_EQ(b->active, 0);

  TaskObject* again = CreateTask(kGroupEffects, 4);
  // The freed middle slot is taken before the unused one after c.
  ASSERT_EQ(again, b);
  EXPECT_EQ(again->active, 1);
  EXPECT_EQ(again->visible, 0);
  EXPECT_EQ(again->kind, 4u);
  EXPECT_EQ(again->draw, nullptr);
  EXPECT_EQ(again->position.x, 0.0f);
  EXPECT_EQ(again->model.alpha, 0.0f);
  EXPECT_EQ(again->orientation.x, 0.0f);
  EXPECT_EQ(again->orientation.w, 1.0f);
  // Indices 0, 5, 10 and 15 are the diagonal, so the matrix comes back as identity, not zero.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(again->orientation_matrix.m[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
}

// Shared by several tests, so each one that counts sets what it uses to zero first.
int g_setup_runs;
int g_update_runs;
void CountingUpdate(TaskObject*) { ++g_update_runs; }
// Swaps itself for CountingUpdate, so it runs once and later passes run the update.
void CountingSetup(TaskObject* o) {
  ++g_setup_runs;
  o->visible = 1;
  SetTaskUpdate(o, CountingUpdate);
}

TEST_F(TaskTest, SetupRunsAtTheNextUpdateNotAtCreate) {
  g_setup_runs = g_update_runs = 0;
  // Kind 3 of the camera group is the empty set-up; install our own after.
  TaskObject* o = CreateTask(kGroupCameras, 3);
  ASSERT_NE(o, nullptr);
  o->update = CountingSetup;
  EXPECT_EQ(g_setup_runs, 0);
  EXPECT_EQ(o->visible, 0);
  UpdateTaskGroup(kGroupCameras);
  EXPECT_EQ(g_setup_runs, 1);
  // The pass that ran the set-up does not also run the update it installed.
  EXPECT_EQ(g_update_runs, 0);
  EXPECT_EQ(o->visible, 1);
  UpdateTaskGroup(kGroupCameras);
  EXPECT_EQ(g_setup_runs, 1);
  EXPECT_EQ(g_update_runs, 1);
}

// An unknown kind still gets an object, but its update is null; the known kinds listed here all
// use the shared empty set-up.
TEST_F(TaskTest, KindTableGivesTheSetupAndAnUnknownKindGetsNone) {
  struct Case {
    uint32_t group;
    int32_t kind;
    bool has_setup;
  };
  const Case cases[] = {
      {kGroupCameras, 3, true}, {kGroupProps, 4, true},   {kGroupSystem, 0, true},
      {kGroupCameras, 4, false}, {kGroupSystem, 3, false}, {kGroupSystem, -1, false},
      {kGroupEnemies, 10, false}, {kGroupSceneTasks, 27, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.group << "/" << c.kind);
    TaskObject* o = CreateTask(c.group, c.kind);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->update != nullptr, c.has_setup);
    EXPECT_EQ(o->update == TaskEmptySetup, c.has_setup);
  }
}

TaskObject* g_spawned;
void SpawnLater(TaskObject* o) {
  ++g_update_runs;
  // Replaced before spawning, so a second pass would count but not spawn again.
  o->update = CountingUpdate;
  g_spawned = CreateTask(kGroupSystem, 0);
  g_spawned->update = CountingUpdate;
}

TEST_F(TaskTest, ObjectCreatedInALaterSlotDuringAPassIsUpdatedInThatPass) {
  g_update_runs = 0;
  TaskObject* first = CreateTask(kGroupSystem, 0);
  first->update = SpawnLater;
  UpdateTaskGroup(kGroupSystem);
  ASSERT_EQ(g_spawned, TaskGroupObject(kGroupSystem, 1));
  // One run from SpawnLater in slot 0 and one from the new object in slot 1, which the same pass
  // reaches afterwards.
  EXPECT_EQ(g_update_runs, 2);
}

void DeleteSelf(TaskObject* o) {
  ++g_update_runs;
  DeleteTask(o);
}
// The slot after the running one (the overlay slots carry work after the
// header).
void DeleteNext(TaskObject*) {
  ++g_update_runs;
  DeleteTask(TaskGroupObject(kGroupOverlays, 2));
}

// In an empty group a, b and c get slots 0, 1 and 2, so DeleteNext hits c. The count of 2 is a and
// b; the pass must go on after a has cleared its own slot.
TEST_F(TaskTest, SelfDeleteInOwnUpdateIsSafeAndDeletedLaterObjectIsSkipped) {
  g_update_runs = 0;
  TaskObject* a = CreateTask(kGroupOverlays, 0);
  TaskObject* b = CreateTask(kGroupOverlays, 0);
  TaskObject* c = CreateTask(kGroupOverlays, 0);
  a->update = DeleteSelf;
  b->update = DeleteNext;  // deletes c before its turn
  c->update = CountingUpdate;
  UpdateTaskGroup(kGroupOverlays);
  EXPECT_EQ(g_update_runs, 2);
  EXPECT_EQ(a->active, 0);
  EXPECT_EQ(a->update, nullptr);
  EXPECT_EQ(b->active, 1);
  EXPECT_EQ(c->active, 0);
}

TEST_F(TaskTest, DeleteClosesTheEnemyScriptStateAndIgnoresFreeSlots) {
  // The cast relies on the task header being at the start of EnemyWork.
  EnemyWork* e = reinterpret_cast<EnemyWork*>(CreateTask(kGroupEnemies, 2));
  ASSERT_NE(e, nullptr);
  // The task owns this state from here on; DeleteTask closes it and nulls the pointer.
  e->lua = luaL_newstate();
  DeleteTask(&e->task);
  EXPECT_EQ(e->lua, nullptr);
  EXPECT_EQ(e->task.active, 0);

  // A free slot is left alone by DeleteTask but reset by ClearTaskGroup.
  TaskObject* free_slot = TaskGroupObject(kGroupEnemies, 5);
  free_slot->kind = 77;
  DeleteTask(free_slot);
  EXPECT_EQ(free_slot->kind, 77u);
  ClearTaskGroup(kGroupEnemies);
  EXPECT_EQ(free_slot->kind, 0u);
}

TEST_F(TaskTest, ResetZeroesGameWorkAndDebugSwitches) {
  gGameWork.FrameCounter = 5;
  gGameWork.current_phase = 3;
  DebugSwitches[0] = 4;
  CreateTask(kGroupPlayer, 1);
  ResetTaskSystem();
  EXPECT_EQ(gGameWork.FrameCounter, 0u);
  EXPECT_EQ(gGameWork.current_phase, 0);
  EXPECT_EQ(DebugSwitches[0], 0u);
  // The group was empty, so the object created above was in slot 0.
  EXPECT_EQ(TaskGroupObject(kGroupPlayer, 0)->active, 0);
}

}  // namespace
