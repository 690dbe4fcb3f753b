// A stage of our own for the enemy tests and the enemy benchmark: one
// normal stage (id 10) whose placements the caller writes, kind parameters
// for every kind, a small skinned dinosaur (the demo rig under a dinosaur's
// node names) bound under the kinds' model names with the common motions,
// and a flat floor. GL buffers go to an in-memory fake.
#pragma once
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "enemy/enemy_frame.h"
#include "enemy/enemy_kind_assets.h"
#include "enemy/enemy_work.h"
#include "framework/enemy_param.h"
#include "framework/game_work.h"
#include "framework/lua_runner.h"
#include "framework/stage_progress.h"
#include "framework/stage_table.h"
#include "framework/task.h"
#include "render/model_manager.h"
#include "render/scene_list.h"
#include "renderlib/scene/zv_gl.h"
#include "renderlib/scene/zv_math.h"
#include "tests/data/data_test_util.h"
#include "tests/world/stage_collision_fixture.h"
#include "tools/lib/demo_models.h"
#include "tests/test_walker.h"
#include "tests/model_teardown.h"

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
// zones, a hard leg, a vital neck and the egg holder (or, without it, the
// node the camera's view test looks for).
inline NodeNameListDesc DinoNames(bool egg_node) {
  NodeNameListDesc l;
  l.order = 1;
  l.entries = {{0, "west_root"},          {1, "hip_Coll_West"},          {2, "leg_upper_Coll_Lleg"},
               {3, "leg_lower_Coll_Rleg_Hard"}, {4, "leg_end"},         {5, "neck_Coll_Neck_Vital"},
               {6, "head_aim_Coll_Head"}, {7, egg_node ? "_Egg_con" : "head_target_Coll_Cdisp"}};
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

// Every motion of the kinds' motion-name tables at the length the demo data
// makes it, one motion file per length: the list rows, the files written.
inline std::string KindMotionRows(TempDataRoot& root) {
  std::string rows;
  for (int32_t kind = 0; kind < kEnemyKinds; ++kind) {
    const DinoKindAssets& a = kDinoKindAssets[kind];
    for (uint32_t i = 0; i < a.motion_rows; ++i) {
      const std::string file = "motion/frames_" + std::to_string(a.motions[i].frames) + ".bin";
      root.Write(file, Bytes(MotionFileBytes(Motion(static_cast<float>(a.motions[i].frames)))));
      rows += std::string("  { \"") + a.motions[i].name + "\", \"" + file + "\" },\n";
    }
  }
  return rows;
}

constexpr int32_t kStageId = 10;
// Kind parameters of every kind: body length 2 and attack range 3 before scaling.
constexpr float kBodyLength = 2.0f, kAttackRange = 3.0f;

inline float MotionEnd(const std::string& m) {
  return m == "idle" ? 30.0f : m == "walk" ? 40.0f : m == "damage" ? 10.0f : 20.0f;
}

// Writes the data root's files, loads the models and motions, binds stage 10
// and lays a floor of every surface from -100 to 100.
inline void DinoStageSetUp(TempDataRoot& root) {
  FakeBuffers();
  ScriptErrorClearForTest();
  root.Write("lua/common_lua/common_def.lua", "END_OF_LIST = -1\n");
  root.Write("lua/stage/stage_list.lua", "stage_list = { { 10, \"field\" }, { -1, \"\" } }\n");
  root.Write("lua/stage/field/stage_param.lua", "stage_kind = 0\nstage_time_limit = 90\n");
  for (const char* f : {"common_lua/game_param", "common_lua/common_player_param", "common_lua/common_stage_param",
                        "common_lua/default_ranking", "common_lua/item_param", "stage/field/player_param",
                        "stage/field/auto_walk_param", "stage/field/stage_obj_param",
                        "stage/field/shoot_point_param"})
    root.Write(std::string("lua/") + f + ".lua", "\n");
  root.Write("lua/common_lua/common_stage_param.lua",
              "disp_stage_x = 100\ndisp_stage_y = 40\ndisp_stage_width = 440\ndisp_stage_height = 330\n"
              "stage_map_width = 240\nstage_map_height = 180\n");
  const char* kinds[] = {"Tyrannosaurus", "Stegosaurus",        "Triceratops",  "Pteranodon",  "Oviraptor",
                         "Velociraptor",  "Pachycephalosaurus", "Ankylosaurus", "Apatosaurus", "Parasaurolophus"};
  for (const char* k : kinds)
    root.Write(std::string("lua/kind_param/") + k + ".lua",
                "parameter = { 0.1, 0.2, 0.3, 1000.0, 30.0, 2.0, 3.0, 60.0, 10.0 }\n");
  root.Write("lua/enemy_AI/idle.lua", "function think() end\n");

  root.Write("model/dino.bin", Bytes(ModelFileBytes(DemoRigObject())));
  root.Write("model/dino_nn.bin", Bytes(NodeNameFileBytes(DinoNames(true))));
  root.Write("model/plain_nn.bin", Bytes(NodeNameFileBytes(DinoNames(false))));
  root.Write("model/egg.bin", Bytes(ModelFileBytes(DemoChainObject())));
  root.Write("model/egg_nn.bin", Bytes(NodeNameFileBytes(DemoChainNames())));
  for (const char* m : {"idle", "walk", "damage", "die"})
    root.Write(std::string("motion/") + m + ".bin", Bytes(MotionFileBytes(Motion(MotionEnd(m)))));
  std::string models = "model_list = {\n";
  for (const char* name : {"STEGO", "STEGO_RARE", "T_REX_SUB", "OVI", "PTERA", "VELOCI"})
    models += std::string("  { \"") + name + "\", \"model/dino.bin\", \"model/dino_nn.bin\" },\n";
  models += "  { \"TRICERA\", \"model/dino.bin\", \"model/plain_nn.bin\" },\n";
  models += "  { \"EGG\", \"model/egg.bin\", \"model/egg_nn.bin\" },\n  { \"MDL_END\" },\n}\n";
  root.Write("lua/scene/static_model_list.lua", models);
  root.Write("lua/scene/static_motion_list.lua", "motion_list = { \"lua/scene/static_motions.lua\", \"dummy\" }\n");
  root.Write("lua/scene/static_motions.lua",
              "motion_list = {\n  { \"DINO_IDLE\", \"motion/idle.bin\" },\n  { \"DINO_WALK\", \"motion/walk.bin\" },\n"
              "  { \"DINO_DAMAGE\", \"motion/damage.bin\" },\n  { \"DINO_DIE\", \"motion/die.bin\" },\n" +
                  KindMotionRows(root) + "  { \"MOT_END\" },\n}\n");
  root.Write("lua/scene/scene_list.lua", "scene_list = { \"scene_end\" }\n");
  LoadSceneList();
  for (uint32_t n = 0; n < CountStaticModels(); n++) LoadStaticModel(n);
  ResetModelsToStatic();
  for (uint32_t n = 0; n < CountStaticMotions(); n++) LoadStaticMotion(n);
  ResetMotionsToStatic();
  zvMatIdentity(&GetModelManager()->view);

  ResetTaskSystem();
  StageContextBind(StageProgressCurrentStage, nullptr);
  gGameWork.stage_progress.current_stage = kStageId;
  ClearTestWalker();
  std::vector<CollisionTriangle> floor;
  AddFloor(&floor, -100, -100, 100, 100, 0.0f, 0xfff);
  InstallStageCollision(floor, {});
}

inline void DinoStageTearDown() {
  SetEnemyStepHook(nullptr);
  ResetTaskSystem();
  StageContextBind(nullptr, nullptr);
  StageDataRelease();
  EnemyScriptRelease();
  ClearStageCollision();
  ReleaseScene();
  FreeLoadedModels();
  zvGLUseDefaults();
}

// The demo dinosaur script of the demo data set, copied under the same name.
constexpr char kDemoScript[] = "demo_wander";
inline bool CopyDemoScript(TempDataRoot& root, const std::string& demo_root) {
  const std::string path = demo_root + "lua/enemy_AI/" + kDemoScript + ".lua";
  FILE* fp = fopen(path.c_str(), "rb");
  if (fp == nullptr) return false;
  std::string text;
  char chunk[4096];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, fp)) > 0) text.append(chunk, n);
  fclose(fp);
  root.Write(std::string("lua/enemy_AI/") + kDemoScript + ".lua", text);
  return true;
}

inline void WriteScript(TempDataRoot& root, const std::string& name, const std::string& text) {
  root.Write("lua/enemy_AI/" + name + ".lua", text);
}

// Writes the placements, reads the stage and its scripts.
inline void WriteStage(TempDataRoot& root, const std::vector<Row>& rows) {
  std::string text = "enemy_param = {\n";
  for (const Row& r : rows) text += RowText(r);
  text += "}\n";
  root.Write("lua/stage/field/enemy_param.lua", text);
  StageDataInit();
  EnemyScriptLoad("field");
}

}  // namespace enemy_test
