// Shared set-up of the camera tests: GL buffers in memory, the demo data's
// stages with a current stage of the test's choosing, a clean camera and
// prop group, and the helpers that run script cameras.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "enemy/enemy_work.h"
#include "framework/data_root.h"
#include "framework/enemy_param.h"
#include "framework/game_work.h"
#include "framework/lua_runner.h"
#include "framework/stage_table.h"
#include "framework/task.h"
#include "render/camera_links.h"
#include "render/camera_object.h"
#include "render/camera_script.h"
#include "render/model_manager.h"
#include "render/scene_list.h"
#include "renderlib/scene/zv_gl.h"
#include "renderlib/scene/zv_math.h"
#include "tests/scratch_folder.h"

// The GL entry points are replaced by lambdas over one map of byte vectors, and the current stage
// by a settable id that the stage context reads through CameraTestStage. SetUpTestSuite puts the
// buffers and the stage context in place before it loads any data. SetUp then returns the task
// groups, walker, debug switches, phase and script error record to a known start before each test,
// so a test picks another stage after SetUp has run.
inline std::map<GLuint, std::vector<uint8_t>>& FakeBufferStore() {
  static std::map<GLuint, std::vector<uint8_t>> store;
  return store;
}
// There is one bound name for all targets: binding an index buffer replaces a bound vertex buffer.
inline GLuint& FakeBound() {
  static GLuint bound = 0;
  return bound;
}

// Every SetUp calls this again, but the static counter goes on, so names stay unique in the
// process. One name is written or erased per call, whatever count is passed.
inline void UseFakeBuffers() {
  static GLuint next = 1;
  zvGL.genBuffers = [](GLsizei, GLuint* n) { *n = next++; };
  zvGL.bindBuffer = [](GLenum, GLuint n) { FakeBound() = n; };
  // The caller's data is dropped and the buffer filled with zeros; only writes through mapBuffer
  // leave content.
  zvGL.bufferData = [](GLenum, GLsizeiptr size, const void*, GLenum) {
    FakeBufferStore()[FakeBound()].assign(static_cast<size_t>(size), 0);
  };
  zvGL.mapBuffer = [](GLenum, GLenum) -> void* { return FakeBufferStore()[FakeBound()].data(); };
  zvGL.unmapBuffer = [](GLenum) -> GLboolean { return GL_TRUE; };
  zvGL.deleteBuffers = [](GLsizei, const GLuint* n) { FakeBufferStore().erase(*n); };
  zvGL.getError = []() -> GLenum { return GL_NO_ERROR; };
}

inline int32_t& CameraTestStageId() {
  static int32_t id = -1;
  return id;
}
inline int32_t CameraTestStage() { return CameraTestStageId(); }
inline int32_t CameraTestPhase() { return gGameWork.current_phase; }

// The demo stages once per test binary; each test picks its stage.
class CameraTest : public testing::Test {
 protected:
  // The loads come after the data root and the stage context, and the teardown unbinds the context
  // only after the stage data is released.
  static void SetUpTestSuite() {
    UseFakeBuffers();
    ScriptErrorClearForTest();
    DataRootSet(DINO_DEMO_ROOT);
    StageContextBind(CameraTestStage, CameraTestPhase);
    StageDataInit();
    LoadSceneList();
    LoadStaticModels();
    LoadStaticMotions();
  }
  static void TearDownTestSuite() {
    ReleaseScene();
    FreeSceneLists();
    EnemyScriptRelease();
    StageDataRelease();
    StageContextBind(nullptr, nullptr);
    DataRootSet(kDefaultDataRoot);
    ScriptErrorClearForTest();
  }
  void SetUp() override {
    UseFakeBuffers();
    DataRootSet(DINO_DEMO_ROOT);
    CameraTestStageId() = 10;
    ClearTaskGroup(kGroupCameras);
    ClearTaskGroup(kGroupProps);
    ClearTaskGroup(kGroupEnemies);
    CameraWalkerReset();
    memset(DebugSwitches, 0, sizeof DebugSwitches);
    gGameWork.current_phase = kPhaseStageStart;
    ResetCameraWobble();
    ScriptErrorClearForTest();
  }
  void TearDown() override {
    ClearTaskGroup(kGroupCameras);
    ClearTaskGroup(kGroupProps);
    SetCamera(nullptr);
    ScriptErrorClearForTest();
  }

  // A script file of this test process alone (tests run side by side).
  static std::string TempScript(const char* name, const std::string& text) {
    const std::string path = TestScratchDir() + "camera_" + name;
    FILE* f = fopen(path.c_str(), "wb");
    // A failed open is recorded as a test failure, yet the path is still returned and the caller
    // goes on.
    EXPECT_NE(f, nullptr);
    if (f == nullptr) return path;
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
    return path;
  }
  // A scene camera running the script text in mode 1.
  CameraObject* ScriptCamera(const std::string& text) {
    script_path_ = TempScript("script.lua", text);
    CameraObject* c = AsCamera(CreateTask(kGroupCameras, kCameraScene));
    InitSceneCamera(c);
    EXPECT_EQ(CameraSetName(c, kCameraNameScript, "%s", script_path_.c_str()), 1);
    CameraScriptStart(c, kCameraScriptFree, kScriptStateIdle);
    return c;
  }
  // An entry that was never set is nil and reads as false, so only a true answer proves that the
  // script reached it. The two pops remove the value and its table.
  static bool GlobalBool(CameraObject* c, const char* table, int index) {
    lua_getglobal(c->lua, table);
    lua_rawgeti(c->lua, -1, index);
    bool v = lua_toboolean(c->lua, -1) != 0;
    lua_pop(c->lua, 2);
    return v;
  }
  std::string script_path_;
};
