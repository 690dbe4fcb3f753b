// The AI tests' fixture: an enemy of a given kind on the stage of
// enemy_stage.h, Lua expressions evaluated in its own state with it
// current, frames that commit the next position, and a game camera.
#pragma once
#include <cmath>
#include <string>

#include "enemy/enemy_kind_desc.h"
#include "enemy/enemy_player_link.h"
#include "tests/test_walker.h"
#include "enemy/enemy_script.h"
#include "render/placement.h"
#include "render/scene_render.h"
#include "tests/enemy/enemy_fixture.h"

namespace enemy_test {

class AiTest : public EnemyTest {
 protected:
  void SetUp() override {
    EnemyTest::SetUp();
    gGameWork.play.head.end_result = 0;
    EnemyKindDescReset();
    Script("s", "function think() end\n");
  }
  void TearDown() override {
    GetModelManager()->camera = nullptr;
    gGameWork.play.head.end_result = 0;
    EnemyKindDescReset();
    EnemyTest::TearDown();
  }

  static Row Kind(int32_t id, int32_t kind, float x = 0.0f, float z = 0.0f) {
    Row r = Plain(id, x, z);
    r.kind = kind;
    r.script = "s";
    return r;
  }

  // A Lua chunk run in the enemy's state with the enemy current; false and
  // the message on an error.
  static bool Do(EnemyWork* e, const std::string& chunk, std::string* error = nullptr) {
    EnemyScriptSetCurrent(e);
    lua_State* L = e->lua;
    if (luaL_loadstring(L, chunk.c_str()) != 0 || lua_pcall(L, 0, 0, 0) != 0) {
      if (error) *error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
      lua_pop(L, 1);
      return false;
    }
    return true;
  }
  // The Lua type name and number of `expr`.
  static std::string TypeOf(EnemyWork* e, const std::string& expr) {
    std::string err;
    if (!Do(e, "result = " + expr, &err)) return "error: " + err;
    lua_getglobal(e->lua, "result");
    const std::string t = lua_typename(e->lua, lua_type(e->lua, -1));
    lua_pop(e->lua, 1);
    return t;
  }
  static double Num(EnemyWork* e, const std::string& expr) {
    if (!Do(e, "result = " + expr)) return NAN;
    lua_getglobal(e->lua, "result");
    const double v = lua_tonumber(e->lua, -1);
    lua_pop(e->lua, 1);
    return v;
  }
  static bool Truth(EnemyWork* e, const std::string& expr) {
    if (!Do(e, "result = " + expr)) return false;
    lua_getglobal(e->lua, "result");
    const bool v = lua_toboolean(e->lua, -1) != 0;
    lua_pop(e->lua, 1);
    return v;
  }

  // One frame of the pool: every enemy's update, then the collision
  // resolution that commits the next positions.
  static void Frame(int n = 1) {
    for (int i = 0; i < n; ++i) {
      UpdateTaskGroup(kGroupEnemies);
      ResolveEnemyCollisions();
    }
  }

  // A camera at eye looking at target with a vertical field of view: the
  // current camera, and unless `game` is false the game camera's record too,
  // with the view angle (4/3 of the field of view) that makes its cone
  // (created when there is none; no frame here runs its update). Without a
  // game camera (deleted when `game` is false) nothing is pushed off its eye.
  void Camera(const zvVec& eye, const zvVec& target, float fov_degrees = 80.0f, bool game = true) {
    camera_ = CameraRecord{};
    camera_.type = 383;
    camera_.data.fov = static_cast<zvAngle>(fov_degrees * 182.04443f);
    camera_.data.aspect = 4.0f / 3.0f;
    camera_.data.near = 0.1f;
    camera_.data.far = 1000.0f;
    camera_.data.eye[0] = eye.x, camera_.data.eye[1] = eye.y, camera_.data.eye[2] = eye.z;
    camera_.data.look.target[0] = target.x, camera_.data.look.target[1] = target.y;
    camera_.data.look.target[2] = target.z;
    camera_.data.look.up[1] = 1.0f;
    GetModelManager()->camera = &camera_;
    CameraObject* object = GetGameCamera();
    if (!game) {
      if (object != nullptr) DeleteTask(&object->task);
      return;
    }
    if (object == nullptr) object = CreateGameCamera();
    ASSERT_NE(object, nullptr);
    object->record = camera_;
    object->view_angle = fov_degrees * 1.3333334f;  // as the walker's view angle gives the field of view
  }
  static void Player(float x, float y, float z) { SetTestWalkerPosition(zvVec{x, y, z}); }
  // Turns the enemy to face the heading (degrees, atan2(z, x)).
  static void Face(EnemyWork* e, float heading) { ObjRotateLocalY(&e->task, heading - ObjYawDeg(&e->task)); }

  CameraRecord camera_;
};

}  // namespace enemy_test
