// The enemy tests' fixture on the stage of enemy_stage.h.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "enemy/enemy_frame.h"
#include "enemy/enemy_spawn.h"
#include "enemy/enemy_standins.h"
#include "render/angle.h"
#include "render/draw2d.h"
#include "render/model_draw.h"
#include "render/placement.h"
#include "tests/enemy/enemy_stage.h"

namespace enemy_test {

class EnemyTest : public testing::Test {
 protected:
  void SetUp() override { DinoStageSetUp(root_); }
  void TearDown() override { DinoStageTearDown(); }

  void Script(const std::string& name, const std::string& text) { WriteScript(root_, name, text); }

  void Stage(const std::vector<Row>& rows) { WriteStage(root_, rows); }

  static Row Plain(int32_t id, float x = 0.0f, float z = 0.0f) {
    return Row{id, 0, kEnemyStego, x, z, "idle", 1, 1, 100, 1.0f, 0};
  }

  // The enemy of placement row `row`, created and run through n updates.
  EnemyWork* Spawn(uint32_t row, int updates = 1) {
    EnemyWork* e = EnemyCreate(StageEnemyRow(row));
    for (int i = 0; e != nullptr && i < updates; ++i) Update(e);
    return e;
  }
  static void Update(EnemyWork* e) {
    if (e->task.active && e->task.update != nullptr) e->task.update(&e->task);
  }
  static void UpdatePool(int frames) {
    for (int i = 0; i < frames; ++i) UpdateTaskGroup(kGroupEnemies);
  }
  // Node matrices as the scene render leaves them after drawing.
  static void Pose(TaskObject* o) {
    const float at[3] = {o->position.x, o->position.y, o->position.z};
    UpdateModelMatricesNoCull(&o->model, &o->orientation_matrix, at);
  }
  static uint32_t Calls(EnemyServiceCall call) {
    uint32_t n = 0;
    for (uint32_t i = 0; i < EnemyServiceLogCount(); ++i) n += EnemyServiceLogAt(i).call == call;
    return n;
  }

  TempDataRoot root_;
};

}  // namespace enemy_test
