// The enemy tests' fixture on the stage of enemy_stage.h.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "effect/particles.h"
#include "enemy/enemy_frame.h"
#include "enemy/enemy_spawn.h"
#include "render/angle.h"
#include "render/camera_object.h"
#include "render/draw2d.h"
#include "render/model_draw.h"
#include "render/placement.h"
#include "sound/sound_log.h"
#include "tests/enemy/enemy_stage.h"

namespace enemy_test {

class EnemyTest : public testing::Test {
 protected:
  void SetUp() override { DinoStageSetUp(root_); }
  void TearDown() override {
    SoundSetListenerFunc(nullptr);
    DinoStageTearDown();
  }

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
  // The shared kinds' foot-fall and body-fall cues.
  static constexpr int32_t kFootfallCue = 2068, kBodyFallCue = 10 * 256 + 2;
  static void ClearDust() { memset(DustPool(), 0, sizeof(DustParticle) * kDustPoolSize); }
  // Puffs started since the last ClearDust.
  static uint32_t DustSpawns() {
    uint32_t n = 0;
    for (int i = 0; i < kDustPoolSize; ++i) n += DustPool()[i].in_use != 0;
    return n / kDustPerSpawn;
  }
  // The sound manager hears from the origin (no camera needed).
  static void HearFromOrigin() {
    SoundSetListenerFunc([](SoundListener* out) {
      *out = SoundListener{{0, 0, 0}, {0, 0, -1}, 10923, 1.0f};
      return true;
    });
  }
  static uint32_t SoundPlays(int32_t cue) {
    uint32_t n = 0;
    for (uint32_t i = 0; i < SoundLogCount(); ++i)
      n += SoundLogAt(i).call == kSoundCallPlay && SoundLogAt(i).cue == cue;
    return n;
  }

  TempDataRoot root_;
};

}  // namespace enemy_test
