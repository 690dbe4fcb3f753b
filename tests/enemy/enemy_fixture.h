// A stage of our own for the enemy tests: one normal stage (id 10) whose
// placements each test writes, kind parameters for every kind, AI scripts,
// a small skinned dinosaur bound under the kinds' model names with the
// common motions, and a flat floor. GL buffers go to an in-memory fake.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "enemy/enemy_frame.h"
#include "enemy/enemy_spawn.h"
#include "enemy/enemy_standins.h"
#include "enemy/enemy_work.h"
#include "framework/enemy_param.h"
#include "framework/game_work.h"
#include "framework/lua_runner.h"
#include "framework/player_standins.h"
#include "framework/stage_progress.h"
#include "framework/stage_table.h"
#include "framework/task.h"
#include "render/model_draw.h"
#include "render/model_manager.h"
#include "render/placement.h"
#include "render/angle.h"
#include "render/draw2d.h"
#include "render/scene_list.h"
#include "renderlib/scene/zv_gl.h"
#include "renderlib/scene/zv_math.h"
#include "tests/data/data_test_util.h"
#include "tests/world/stage_collision_fixture.h"
#include "tools/lib/demo_models.h"

namespace enemy_test {

inline std::map<GLuint, std::vector<uint8_t>>& Store() {
  static std::map<GLuint, std::vector<uint8_t>> s;
  return s;
}
inline GLuint& Bound() {
  static GLuint b = 0;
  return b;
}

inline void FakeBuffers() {
  static GLuint next = 1;
  zvGL.genBuffers = [](GLsizei, GLuint* n) { *n = next++; };
  zvGL.bindBuffer = [](GLenum, GLuint n) { Bound() = n; };
  zvGL.bufferData = [](GLenum, GLsizeiptr size, const void*, GLenum) { Store()[Bound()].assign(size, 0); };
  zvGL.mapBuffer = [](GLenum, GLenum) -> void* { return Store()[Bound()].data(); };
  zvGL.unmapBuffer = [](GLenum) -> GLboolean { return GL_TRUE; };
  zvGL.deleteBuffers = [](GLsizei, const GLuint* n) { Store().erase(*n); };
  zvGL.getError = []() -> GLenum { return GL_NO_ERROR; };
}

// The rig of the demo models under a dinosaur's node names: the waist,
// zones, a hard leg, a vital neck and the egg holder.
inline NodeNameListDesc DinoNames(bool egg_node) {
  NodeNameListDesc l;
  l.order = 1;
  l.entries = {{0, "west_root"},          {1, "hip_Coll_West"},          {2, "leg_upper_Coll_Lleg"},
               {3, "leg_lower_Coll_Rleg_Hard"}, {4, "leg_end"},         {5, "neck_Coll_Neck_Vital"},
               {6, "head_aim_Coll_Head"}, {7, egg_node ? "_Egg_con" : "head_target"}};
  std::sort(l.entries.begin(), l.entries.end(),
            [](const auto& a, const auto& b) { return strcmp(a.second.c_str(), b.second.c_str()) < 0; });
  return l;
}
// Node indices of the rig.
enum DinoNode : int32_t { kNodeWaist = 0, kNodeHip = 1, kNodeLegL = 2, kNodeLegHard = 3, kNodeNeckVital = 5,
                          kNodeHead = 6, kNodeEgg = 7 };

inline MotionDesc Motion(float end) {
  MotionDesc m;
  m.start = 0;
  m.end = end;
  m.frameRate = 60;
  return m;
}

inline std::string Bytes(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }

// One enemy_param row: the columns that matter here, the rest plain.
struct Row {
  int32_t id, spawn_type, kind;
  float x, z;
  const char* script;
  int32_t target_no;
  int32_t appear_mode;
  int32_t life;
  float scale;
  int32_t group_no;
};

inline std::string RowText(const Row& r) {
  char line[512];
  // id, type, kind, sub, x, y, z, heading, script, group, member, target,
  // life, scale, weight, view angle, view range, spare, draw distance,
  // caution near, caution factor, spare, caution far, look-ahead, radius,
  // spare, appear mode
  snprintf(line, sizeof line,
           "  { %d, %d, %d, 0, %g, 0, %g, 0, \"%s\", %d, %d, %d, %d, %g, 1000, 90, 50, 0, 100, 5, 1, 0, 30, 3, 2, "
           "0, %d },\n",
           r.id, r.spawn_type, r.kind, r.x, r.z, r.script, r.group_no, r.id, r.target_no, r.life, r.scale,
           r.appear_mode);
  return line;
}

constexpr int32_t kStageId = 10;
// Kind parameters of every kind: body length 2 and attack range 3 before scaling.
constexpr float kBodyLength = 2.0f, kAttackRange = 3.0f;

class EnemyTest : public testing::Test {
 protected:
  void SetUp() override {
    FakeBuffers();
    ScriptErrorClearForTest();
    EnemyServiceLogClear();
    root_.Write("lua/common_lua/common_def.lua", "END_OF_LIST = -1\n");
    root_.Write("lua/stage/stage_list.lua", "stage_list = { { 10, \"field\" }, { -1, \"\" } }\n");
    root_.Write("lua/stage/field/stage_param.lua", "stage_kind = 0\nstage_time_limit = 90\n");
    for (const char* f : {"common_lua/game_param", "common_lua/common_player_param", "common_lua/common_stage_param",
                          "common_lua/default_ranking", "common_lua/item_param", "stage/field/player_param",
                          "stage/field/auto_walk_param", "stage/field/stage_obj_param",
                          "stage/field/shoot_point_param"})
      root_.Write(std::string("lua/") + f + ".lua", "\n");
    root_.Write("lua/common_lua/common_stage_param.lua",
                "disp_stage_x = 100\ndisp_stage_y = 40\ndisp_stage_width = 440\ndisp_stage_height = 330\n"
                "stage_map_width = 240\nstage_map_height = 180\n");
    const char* kinds[] = {"Tyrannosaurus", "Stegosaurus",        "Triceratops",  "Pteranodon",  "Oviraptor",
                           "Velociraptor",  "Pachycephalosaurus", "Ankylosaurus", "Apatosaurus", "Parasaurolophus"};
    for (const char* k : kinds)
      root_.Write(std::string("lua/kind_param/") + k + ".lua",
                  "parameter = { 0.1, 0.2, 0.3, 1000.0, 30.0, 2.0, 3.0, 60.0, 10.0 }\n");
    Script("idle", "function think() end\n");

    root_.Write("model/dino.bin", Bytes(ModelFileBytes(DemoRigObject())));
    root_.Write("model/dino_nn.bin", Bytes(NodeNameFileBytes(DinoNames(true))));
    root_.Write("model/plain_nn.bin", Bytes(NodeNameFileBytes(DinoNames(false))));
    root_.Write("model/egg.bin", Bytes(ModelFileBytes(DemoChainObject())));
    root_.Write("model/egg_nn.bin", Bytes(NodeNameFileBytes(DemoChainNames())));
    for (const char* m : {"idle", "walk", "damage", "die"})
      root_.Write(std::string("motion/") + m + ".bin", Bytes(MotionFileBytes(Motion(MotionEnd(m)))));
    std::string models = "model_list = {\n";
    for (const char* name : {"STEGO", "STEGO_RARE", "T_REX_SUB", "OVI", "PTERA"})
      models += std::string("  { \"") + name + "\", \"model/dino.bin\", \"model/dino_nn.bin\" },\n";
    models += "  { \"TRICERA\", \"model/dino.bin\", \"model/plain_nn.bin\" },\n";
    models += "  { \"EGG\", \"model/egg.bin\", \"model/egg_nn.bin\" },\n  { \"MDL_END\" },\n}\n";
    root_.Write("lua/scene/static_model_list.lua", models);
    root_.Write("lua/scene/static_motion_list.lua", "motion_list = { \"lua/scene/static_motions.lua\", \"dummy\" }\n");
    root_.Write("lua/scene/static_motions.lua",
                "motion_list = {\n  { \"DINO_IDLE\", \"motion/idle.bin\" },\n  { \"DINO_WALK\", \"motion/walk.bin\" },\n"
                "  { \"DINO_DAMAGE\", \"motion/damage.bin\" },\n  { \"DINO_DIE\", \"motion/die.bin\" },\n"
                "  { \"MOT_END\" },\n}\n");
    root_.Write("lua/scene/scene_list.lua", "scene_list = { \"scene_end\" }\n");
    LoadSceneList();
    for (uint32_t n = 0; n < CountStaticModels(); n++) LoadStaticModel(n);
    ResetModelsToStatic();
    for (uint32_t n = 0; n < CountStaticMotions(); n++) LoadStaticMotion(n);
    ResetMotionsToStatic();
    zvMatIdentity(&GetModelManager()->view);

    ResetTaskSystem();
    StageContextBind(StageProgressCurrentStage, nullptr);
    gGameWork.stage_progress.current_stage = kStageId;
    memset(GetWalkerStandin(), 0, sizeof(WalkerStandin));
    std::vector<CollisionTriangle> floor;
    AddFloor(&floor, -100, -100, 100, 100, 0.0f, 0xfff);
    InstallStageCollision(floor, {});
  }

  void TearDown() override {
    SetEnemyStepHook(nullptr);
    ResetTaskSystem();
    StageContextBind(nullptr, nullptr);
    StageDataRelease();
    EnemyScriptRelease();
    ClearStageCollision();
    ReleaseScene();
    ModelManager* m = GetModelManager();
    for (uint32_t i = 0; i < kMaxModels; i++) ReleaseModel(&m->models[i]);
    for (MotionEntry& e : m->motions) free(e.motion);
    ClearModelManager();
    FreeSceneLists();
    zvGLUseDefaults();
  }

  static float MotionEnd(const std::string& m) {
    return m == "idle" ? 30.0f : m == "walk" ? 40.0f : m == "damage" ? 10.0f : 20.0f;
  }

  void Script(const std::string& name, const std::string& text) {
    root_.Write("lua/enemy_AI/" + name + ".lua", text);
  }

  // Writes the placements, reads the stage and its scripts.
  void Stage(const std::vector<Row>& rows) {
    std::string text = "enemy_param = {\n";
    for (const Row& r : rows) text += RowText(r);
    text += "}\n";
    root_.Write("lua/stage/field/enemy_param.lua", text);
    StageDataInit();
    EnemyScriptLoad("field");
  }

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
