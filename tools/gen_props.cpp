// Writes the world props and the camera scripts of the demo data set into
// the data root given as argv[1]: the rope bridge on the stage of kind 3,
// the opening demo's camera rig, and for every stage of the stage list its
// start camera ("st_start_script.lua": in over the stage, down to the start
// place) and its demo camera ("demo_camera_scr.lua": a slow round of the
// stage); the opening demo's model camera script goes with the rig. Also
// the egg, listed on the egg stages, and the bonus title's rope bridge.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <lua.hpp>

#include "tools/lib/chunk_writer.h"
#include "tools/lib/prop_models.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr int kStageKindEgg = 1;
constexpr int kStageKindBridge = 3;

struct StageInfo {
  std::string name;
  std::string scene;
  int kind = 0;
  float start[3] = {0, 0, 0};
  float angle = 0;
  float eye = 1.6f;
};

// Runs the files in one state; false when one does not run.
bool RunAll(lua_State* L, const std::vector<std::string>& files) {
  for (const std::string& f : files) {
    if (luaL_dofile(L, f.c_str()) != 0) {
      fprintf(stderr, "gen_props: %s\n", lua_tostring(L, -1));
      return false;
    }
  }
  return true;
}

float Field(lua_State* L, int index) {
  lua_rawgeti(L, -1, index);
  float v = static_cast<float>(lua_tonumber(L, -1));
  lua_pop(L, 1);
  return v;
}

bool ReadStages(const std::string& r, std::vector<StageInfo>* out) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  bool ok = RunAll(L, {r + "lua/stage/stage_list.lua"});
  std::vector<std::string> names;
  if (ok) {
    lua_getglobal(L, "stage_list");
    for (int i = 1; lua_istable(L, -1); i++) {
      lua_rawgeti(L, -1, i);
      if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        break;
      }
      lua_rawgeti(L, -1, 1);
      int id = static_cast<int>(lua_tointeger(L, -1));
      lua_rawgeti(L, -2, 2);
      const char* name = lua_tostring(L, -1);
      if (id >= 0 && name != nullptr) names.push_back(name);
      lua_pop(L, 3);
      if (id < 0) break;
    }
  }
  lua_close(L);
  for (const std::string& n : names) {
    StageInfo s;
    s.name = n;
    L = luaL_newstate();
    luaL_openlibs(L);
    std::string dir = r + "lua/stage/" + n + "/";
    if (!RunAll(L, {r + "lua/common_lua/common_def.lua", r + "lua/common_lua/common_player_param.lua",
                    dir + "stage_param.lua", dir + "player_param.lua"})) {
      lua_close(L);
      return false;
    }
    lua_getglobal(L, "stage_scene");
    s.scene = lua_isstring(L, -1) ? lua_tostring(L, -1) : n;
    lua_getglobal(L, "stage_kind");
    s.kind = static_cast<int>(lua_tointeger(L, -1));
    lua_getglobal(L, "camera_pos");
    if (lua_istable(L, -1)) s.eye = Field(L, 2);
    lua_getglobal(L, "position_list");
    if (lua_istable(L, -1)) {
      lua_rawgeti(L, -1, 1);
      if (lua_istable(L, -1)) {
        for (int k = 0; k < 3; k++) s.start[k] = Field(L, k + 2);
        s.angle = Field(L, 5);
      }
    }
    lua_close(L);
    out->push_back(s);
  }
  return true;
}

std::string Num(float v) {
  char buf[32];
  snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}
std::string Vec(float x, float y, float z) { return Num(x) + ", " + Num(y) + ", " + Num(z); }

bool WriteText(const std::string& path, const std::string& text) {
  return WriteFileBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// In high behind the stage, over its middle, then down to the players'
// start looking the way they will walk.
std::string StartScript(const StageInfo& s) {
  const float* p = s.start;
  const float a = s.angle * kPi / 180.0f;
  const float lx = p[0] + 20.0f * sinf(a), lz = p[2] + 20.0f * cosf(a);
  return "-- Stage start of " + s.name +
         ": the camera comes in high over the stage and settles at the\n-- players' start place.\n\n"
         "start_camera_param = {\n  { " + Vec(p[0] + 50.0f, 40.0f, p[2] + 130.0f) + " },\n  { 0.00, 0.00, 0.00 },\n}\n\n"
         "local step = 0\n\n"
         "function demo_camera_script()\n"
         "  if step == 0 then\n"
         "    move_target_pos(" + Vec(p[0] - 40.0f, 18.0f, p[2] + 50.0f) + ", 100)\n"
         "    step = 1\n"
         "  elseif step == 1 and check_script_move() then\n"
         "    move_target_pos(" + Vec(p[0], p[1] + s.eye, p[2]) + ", 80)\n"
         "    move_target_lookat_pos(" + Vec(lx, p[1] + s.eye, lz) + ")\n"
         "    step = 2\n"
         "  elseif step == 2 and check_script_move() then\n"
         "    set_wait(20)\n"
         "    step = 3\n"
         "  elseif step == 3 and check_script_move() then\n"
         "    set_end_camera_script()\n"
         "    step = 4\n"
         "  end\n"
         "end\n";
}

// A slow round of the stage at eye height above the ground, looking at its
// middle; the staff roll starts with it.
std::string DemoScript(const StageInfo& s) {
  std::string moves;
  const int kLegs = 8;
  for (int i = 1; i <= kLegs; i++) {
    float a = 2.0f * kPi * static_cast<float>(i) / kLegs;
    moves += "  { " + Vec(70.0f * sinf(a), 12.0f, 70.0f * cosf(a)) + " },\n";
  }
  return "-- Demo camera of " + s.name + ": one slow round of the stage looking at its middle.\n\n"
         "start_camera_param = {\n  { " + Vec(0.0f, 12.0f, 70.0f) + " },\n  { 0.00, 2.00, 0.00 },\n}\n\n"
         "local points = {\n" + moves + "}\nlocal leg = 0\n\n"
         "function demo_camera_script()\n"
         "  if leg == 0 then\n"
         "    start_staff_roll()\n"
         "  end\n"
         "  if check_script_move() then\n"
         "    leg = leg + 1\n"
         "    local p = points[leg]\n"
         "    if p == nil then\n"
         "      set_end_camera_script()\n"
         "      return\n"
         "    end\n"
         "    move_target_pos(p[1], p[2], p[3], 90)\n"
         "    update_camera_pos_height()\n"
         "  end\n"
         "end\n";
}



}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: gen_props DATA_ROOT\n");
    return 2;
  }
  std::string r = argv[1];
  if (!r.empty() && r.back() != '/') r += '/';
  std::vector<StageInfo> stages;
  if (!ReadStages(r, &stages)) {
    fprintf(stderr, "gen_props: cannot read the stages below %s\n", r.c_str());
    return 1;
  }
  bool ok = true;
  for (const StageInfo& s : stages) {
    std::string dir = r + "lua/stage/" + s.name + "/";
    ok = ok && WriteText(dir + "st_start_script.lua", StartScript(s)) &&
         WriteText(dir + "demo_camera_scr.lua", DemoScript(s));
    if (ok && s.kind == kStageKindEgg)
      ok = AddListRows(r, "lua/scene/" + s.scene + "/model_list.lua", "lua/scene/" + s.scene + "/motion_file.lua",
                       StillModelRow(EggModel()), "");
    if (ok && s.kind == kStageKindBridge)
      ok = WriteProps(r, BridgeProps(), "lua/scene/" + s.scene + "/model_list.lua",
                      "lua/scene/" + s.scene + "/motion_file.lua");
  }
  // The bonus set models: the bonus title's scene set lists them.
  ok = ok && WriteStillModel(r, EggModel()) && WriteStillModel(r, BridgeObjectModel());
  ok = ok && WriteProps(r, {OpeningCameraProp()}, "lua/scene/static_model_list.lua", "lua/scene/static_motion_file.lua");
  // The opening demo's script goes with its stage once the stage data has one.
  if (FILE* f = fopen((r + "lua/stage/opening_01/stage_param.lua").c_str(), "rb")) {
    fclose(f);
    ok = ok && WriteText(r + "lua/stage/opening_01/model_camera_scr.lua", OpeningCameraScript());
  }
  if (!ok) {
    fprintf(stderr, "gen_props: cannot write the props below %s\n", r.c_str());
    return 1;
  }
  return 0;
}
