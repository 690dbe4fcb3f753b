/*
 * Drives scene cameras from Lua: once an update the script's demo_camera_script runs, and a small
 * state machine carries out what it asked for over the following frames. The script's functions
 * take no camera argument; they find it in the one shared g_script, which CallScript fills just
 * before entering Lua. A free camera runs script, state step, turn and view in that order, while a
 * model camera poses its model first and takes position and direction from a node.
 * CameraScriptStart needs the name fields filled beforehand, since it loads the script, model and
 * motion from them. Both kinds end in UpdateScriptCameraView, which writes the record used for
 * drawing.
 */
#include "render/camera_script.h"

#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "cabinet/gun_input.h"
#include "effect/script_sprite.h"
#include "framework/bitset.h"
#include "framework/fade.h"
#include "framework/game_work.h"
#include "framework/lua_runner.h"
#include "framework/param_reader.h"
#include "framework/player_record.h"
#include "render/angle.h"
#include "framework/player_walker.h"
#include "render/camera_links.h"
#include "render/draw2d.h"
#include "render/model_draw.h"
#include "render/model_manager.h"
#include "renderlib/scene/zv_hierarchy.h"
#include "renderlib/scene/zv_math.h"
#include "renderlib/scene/zv_nodename.h"

namespace {

constexpr int32_t kSpriteOverlayKind = 24;
constexpr float kNoChange = 1000.0f;

typedef void (*FadeCallback)(CameraObject*);

struct CameraScriptGlobals {
  CameraObject* running;
  FadeCallback pending;
  int last_line;
};
CameraScriptGlobals g_script;

uint8_t State(const CameraObject* c) { return c->task.group_byte2; }

// Runs after StepMotion in the same update, so it sees the new frame number. A last frame of 120
// ends the motion at 119; clearing playing then stops StepMotion from the next update on.
void CheckCameraMotionEnd(CameraObject* c) {
  if (c->task.model.frame >= static_cast<float>(GetMotionLastFrame(&c->task.model) - 1)) {
    c->script.model.playing = 0;
    c->script.model.finished = 1;
  }
}

// Turns move_step from a target into a step per frame. A target 10 units away along x with
// move_frames 5 gives speed 2 and step (2, 0, 0).
void StartCameraMove(CameraObject* c) {
  CameraScriptWork& s = c->script;
  s.move_counter = 0;
  if (s.move_frames < 1) {
    // Nothing to spread over: arrive at once.
    c->script_position = s.move_step;
    // The state's frame function still runs once after this and adds move_step, so a target left
    // here would be added on top of the arrival.
    s.move_step = {0, 0, 0};
    s.move_speed = 0.0f;
    return;
  }
  zvVec d;
  zvVecSub(&d, &s.move_step, &c->script_position);
  s.move_speed = zvVecLength(&d) / static_cast<float>(s.move_frames);
  zvVecNormalize(&d, &d);
  zvVecScale(&s.move_step, &d, s.move_speed);
}

void SwapBackState(CameraObject* c);

// Adds one step a frame, with an optional bob on y. With bob_step 0.25 and bob_height 0.5 the
// offset goes 0.25, 0.5, 0.75, turns, and falls to -0.25 before turning again: each end is passed
// by one step.
void StepCameraMove(CameraObject* c) {
  CameraScriptWork& s = c->script;
  zvVecAdd(&c->script_position, &c->script_position, &s.move_step);
  if (s.bob_flag) {
    c->script_position.y += s.bob_step;
    s.bob_offset += s.bob_step;
    if ((s.bob_step > 0.0f && s.bob_offset > s.bob_height) || (s.bob_step < 0.0f && s.bob_offset < 0.0f))
      s.bob_step = -s.bob_step;
  }
  s.move_counter += 1;
  if (s.move_counter < s.move_frames) return;
  if (gGameWork.current_phase == kPhasePlayDemo) CameraWalker()->route_shown = 0;
  SwapBackState(c);
}

void StartCameraFadeOut(CameraObject* c) {
  FadeOut(c->script.fade.frames, 0);
  FadeOut(c->script.fade.frames, 1);
}

// The fade has two stages in one state: pending is first CameraFadeOutWait, then CameraFadeInWait,
// which clears it and leaves the state.
void StepCameraFade(CameraObject* c) {
  if (g_script.pending) g_script.pending(c);
}

void CameraFadeInWait(CameraObject* c) {
  if (FadeIsBusy(0) || FadeIsBusy(1)) return;
  g_script.pending = nullptr;
  SwapBackState(c);
}

void CameraFadeOutWait(CameraObject* c) {
  if (FadeIsBusy(0) || FadeIsBusy(1)) return;
  const CameraFadeWork& f = c->script.fade;
  // The position is taken before the look-at point because the turn is measured from
  // script_position. When only the position changes, the eased turn in RunCameraScript brings the
  // view round to the old look-at point.
  if (f.pending_position.y < kNoChange) c->script_position = f.pending_position;
  if (f.pending_look_at.y < kNoChange) {
    c->look_at = f.pending_look_at;
    TurnCameraToLookAt(c, 0);
  }
  FadeIn(f.frames, 0);
  FadeIn(f.frames, 1);
  g_script.pending = CameraFadeInWait;
}

struct CameraScriptStateRow {
  void (*enter)(CameraObject*);
  void (*frame)(CameraObject*);
};
// Indexed by the task's group_byte2, so the rows must keep the order of CameraScriptState. A null
// entry means nothing to do.
const CameraScriptStateRow kCameraScriptStateTable[kScriptStateCount] = {
    {nullptr, nullptr},                   // 0 idle
    {nullptr, nullptr},                   // 1 idle
    {nullptr, CheckCameraMotionEnd},      // 2 model motion
    {StartCameraMove, StepCameraMove},    // 3 moving
    {StartCameraFadeOut, StepCameraFade}, // 4 fading
};

void EnterState(CameraObject* c) {
  const uint8_t s = State(c);
  if (s < kScriptStateCount && kCameraScriptStateTable[s].enter) kCameraScriptStateTable[s].enter(c);
}

// Exchanges the current and the previous state, then runs the enter function of the one that
// returns. A move started from idle ends with idle current and moving remembered.
void SwapBackState(CameraObject* c) {
  const uint8_t s = State(c);
  c->task.group_byte2 = c->previous_mode;
  c->previous_mode = s;
  EnterState(c);
}

void StepState(CameraObject* c) {
  const uint8_t s = State(c);
  if (s < kScriptStateCount && kCameraScriptStateTable[s].frame) kCameraScriptStateTable[s].frame(c);
}

void LineHook(lua_State* L, lua_Debug* ar) {
  if (ar->event == LUA_HOOKLINE) g_script.last_line = ar->currentline;
  (void)L;
}

// One protected call of demo_camera_script; an error is recorded with the
// path and the last line run.
void CallScript(CameraObject* c, const char* path) {
  lua_State* L = c->lua;
  // A camera without a Lua state skips the script, but its update still steps the state and the
  // view.
  if (L == nullptr) return;
  lua_sethook(L, LineHook, LUA_MASKLINE, 0);
  // Has to be set before the call, as each script function that touches the camera reads it from
  // here.
  g_script.running = c;
  LuaRawGetGlobal(L, "demo_camera_script");
  char message[256];
  bool closed = false;
  const int code = LuaCallProtected(L, message, sizeof message, &closed);
  if (code != 0) {
    char text[kCameraNameBytes + 32];
    snprintf(text, sizeof text, "%s : %d line", path, g_script.last_line);
    printf("RunCameraScript: %s (%s)\n", text, message[0] != '\0' ? message : "no message");
    ScriptErrorRecord(kScriptErrorRun, text);
  }
  // A state that ran out of memory gives it all back.
  if (code == LUA_ERRMEM && !closed && c->lua == L) LuaStateClose(&c->lua);
}

// Reads one row of three numbers of start_camera_param.
bool ReadStartRow(lua_State* L, int row, zvVec* out) {
  // Expects the parameter table on top of the stack and leaves it there. The output is written
  // only when all three values are numbers, so a row such as {1, 2} changes nothing.
  lua_rawgeti(L, -1, row);
  bool ok = lua_istable(L, -1);
  float v[3] = {0, 0, 0};
  for (int i = 0; ok && i < 3; ++i) {
    lua_rawgeti(L, -1, i + 1);
    ok = lua_isnumber(L, -1) != 0;
    v[i] = static_cast<float>(lua_tonumber(L, -1));
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  if (ok) *out = {v[0], v[1], v[2]};
  return ok;
}

void ReadStartCameraParam(CameraObject* c) {
  lua_State* L = c->lua;
  LuaRawGetGlobal(L, "start_camera_param");
  if (lua_istable(L, -1)) {
    // A bad first row also skips the second, so the look-at point then keeps its earlier value.
    if (!ReadStartRow(L, 1, &c->script_position) || !ReadStartRow(L, 2, &c->look_at))
      printf("CameraScriptRegister: start_camera_param of %s lacks a row of three numbers\n", c->name[0]);
  }
  lua_pop(L, 1);
  // Turned at once, not eased, so the first frame already faces the look-at point.
  TurnCameraToLookAt(c, 0);
}

int Register(lua_State* L, const CameraScriptFunction* fns, int count) {
  for (int i = 0; i < count; ++i) {
    lua_pushcfunction(L, fns[i].fn);
    // The script has run: a __newindex it set on its globals is not asked.
    LuaRawSetGlobal(L, fns[i].name);
  }
  return count;
}

void MakeCurrent(CameraObject* c) { SetCamera(&c->record); }

// Degrees to turn this frame, from the last rate r and the remaining angle d. With d at 8 the
// result is 0.8; with d at 30 and r at 1.0 it is 1.1, growing by 0.1 a frame up to 4. Negative
// angles mirror this.
float TurnRate(float r, float d) {
  if (d > 0.0f && d <= 10.0f) return 0.1f * d;
  if (d > 10.0f) return fminf(r + 0.1f, 4.0f);
  if (d < 0.0f && d >= -10.0f) return 0.1f * d;
  if (d < -10.0f) return fmaxf(r - 0.1f, -4.0f);
  return r;
}

}  // namespace

int32_t TruncToInt(double v) {
  // The comparisons are negated so that NaN, which fails them all, lands here instead of in the
  // cast. Casting a NaN or an out-of-range double to an integer is undefined in C++.
  if (!(v > -2147483648.0)) return v != v ? 0 : INT32_MIN;
  if (!(v < 2147483647.0)) return INT32_MAX;
  return static_cast<int32_t>(v);
}

int CameraScriptLastLine() { return g_script.last_line; }
CameraObject* CameraScriptRunning() { return g_script.running; }

int CameraSetName(CameraObject* c, int slot, const char* format, ...) {
  if (slot < 0 || slot > 2) return 0;
  char* field = c->name[slot];
  va_list args;
  va_start(args, format);
  const int n = vsnprintf(field, kCameraNameBytes, format, args);
  va_end(args);
  // vsnprintf returns the length the whole text needs without its terminator, so 255 characters
  // fit and 256 do not.
  if (n >= 0 && n < kCameraNameBytes) return 1;
  printf("CameraSetName: name of %d characters does not fit %d: %.64s...\n", n, kCameraNameBytes - 1, field);
  // An empty field makes CameraScriptRegister refuse the path, where a cut-off one might name
  // another file.
  field[0] = '\0';
  return 0;
}

void InitSceneCamera(CameraObject* c) {
  const PlayerWalker* w = CameraWalker();
  c->script_position = {0, 0, 0};
  c->task.position = {0, 0, 0};
  c->look_direction = {0, 0, 1};
  c->look_at = {0, 0, 1};
  c->scene_up = {0, 1, 0};
  SetCameraRecordDefaults(c, CameraFovOf(w->view[kWalkerViewAngle]));
  c->view_angle = w->view[kWalkerViewAngle];
  c->task.draw_layer = 7;
  c->task.visible = 0;
  c->free_look = 1;
  // The record gets the same pose as the fields above, because a start in another mode makes it
  // current without computing a view.
  zvCameraData& d = c->record.data;
  d.eye[0] = d.eye[1] = d.eye[2] = 0.0f;
  d.look.target[0] = 0.0f, d.look.target[1] = 0.0f, d.look.target[2] = 1.0f;
  d.look.up[0] = 0.0f, d.look.up[1] = 1.0f, d.look.up[2] = 0.0f;
  c->task.update = nullptr;
  c->task.draw = nullptr;
}

void CameraScriptStart(CameraObject* c, uint8_t mode, uint8_t state) {
  // Set before registration, which picks the start parameters and the function tables by it.
  c->script_mode = mode;
  if (mode == kCameraScriptFree) {
    CameraScriptWork& s = c->script;
    s.move_step = {0, 0, 0};
    s.move_counter = s.move_frames = 0;
    s.move_speed = 0.0f;
    s.wait = 0;
    s.bob_offset = s.bob_height = s.bob_step = 0.0f;
    s.bob_flag = 0;
    s.end_flag = 0;
    s.blur_flag = 0;
    g_script.pending = nullptr;
    CameraScriptRegister(c, c->name[kCameraNameScript]);
    SetTaskUpdate(&c->task, RunCameraScript);
    SetTaskDraw(&c->task, nullptr);
  } else if (mode == kCameraScriptModel) {
    c->script.model = CameraModelWork{0, 0, 0, 0};
    CameraScriptRegister(c, c->name[kCameraNameModelScript]);
    SetModel(&c->task.model, c->name[kCameraNameModel]);
    SetMotion(&c->task.model, c->name[kCameraNameMotion]);
    SetTaskUpdate(&c->task, UpdateModelCameraScript);
    SetTaskDraw(&c->task, nullptr);
    SetCameraScriptState(c, state);
    // One update runs here so that the view is computed before the camera becomes current.
    UpdateModelCameraScript(&c->task);
    c->task.link = CreateTask(kGroupSceneTasks, kSpriteOverlayKind);
    ClearScriptSprites();
  }
  MakeCurrent(c);
}

int CameraScriptRegister(CameraObject* c, const char* path) {
  if (path == nullptr || path[0] == '\0') {
    printf("CameraScriptRegister: no script path\n");
    ScriptErrorRecord(kScriptErrorFile, "(camera script path)");
    return -1;
  }
  // A camera started again drops the state of its last script.
  LuaStateClose(&c->lua);
  // The file's top level runs before the functions are registered, so only later calls, such as
  // demo_camera_script, can use them. A script global of the same name is replaced.
  if (LuaRunFile(&c->lua, path) != 0) return -1;
  lua_State* L = c->lua;
  if (c->script_mode == kCameraScriptFree) ReadStartCameraParam(c);
  int n = Register(L, kCameraScriptCommon, kCameraScriptCommonCount);
  if (c->script_mode == kCameraScriptFree) n += Register(L, kCameraScriptFreeApi, kCameraScriptFreeApiCount);
  else if (c->script_mode == kCameraScriptModel) n += Register(L, kCameraScriptModelApi, kCameraScriptModelApiCount);
  return n;
}

// The script comes first so that a move it starts takes its first step in the same frame; the turn
// then works from the new position. Blur is requested before the script, so start_blur shows from
// the next update.
void RunCameraScript(TaskObject* o) {
  CameraObject* c = AsCamera(o);
  if (c->script.blur_flag) BitSetOn(gGameWork.SettingsBits, kSettingBlurRequest);
  CallScript(c, c->name[kCameraNameScript]);
  StepState(c);
  TurnCameraToLookAt(c, 1);
  UpdateScriptCameraView(c);
  o->position = c->script_position;
}

void UpdateModelCameraScript(TaskObject* o) {
  CameraObject* c = AsCamera(o);
  CameraModelWork& m = c->script.model;
  if (m.blur) BitSetOn(gGameWork.SettingsBits, kSettingBlurRequest);
  if (m.shadow) BitSetOn(gGameWork.SettingsBits, kSettingShadowRequest);
  ModelInstance* i = &o->model;
  if (m.playing) StepMotion(i);
  StepState(c);
  UpdateModelPose(i);
  ModelEntry* e = GetInstanceModel(i);
  InstanceWork* w = GetInstanceWork(i);
  const bool posed = e != nullptr && w != nullptr && (i->flags & kInstanceMotionSet) != 0;
  if (posed) {
    zvMatrix identity;
    // The identity root places the model at the origin, so node matrices can be read directly as
    // stage positions.
    zvMatIdentity(&identity);
    zvCalcNodeMatricesPose(w->nodeMatrices, e->object, w->currentPose, &identity);
  }
  CallScript(c, c->name[kCameraNameModelScript]);
  // Without a pose, node names or a matching node, the last position and direction stay.
  const int32_t cam = posed && e->nodeNames != nullptr ? zvFindNodeByName(e->nodeNames, "cam") : -1;
  if (cam >= 0 && cam < e->object->nodeCount) {
    const float* n = w->nodeMatrices[cam].m;
    // Elements 12 to 14 are the node's translation and 8 to 10 its z axis. The camera looks along
    // negative z: an unrotated node gives (0, 0, -1).
    c->script_position = {n[12], n[13], n[14]};
    c->look_direction = {-n[8], -n[9], -n[10]};
  }
  UpdateScriptCameraView(c);
}

void CameraScriptClose(CameraObject* c) { LuaStateClose(&c->lua); }

void StartCameraScriptMotion(CameraObject* c) { c->script.model.playing = 1; }

void SetGunPosFromScript(CameraObject* c) {
  for (int p = 0; p < 2; ++p) {
    const PlayerRecord* r = GetPlayerRecord(p);
    // Guns of players who are not playing keep their input.
    if (r == nullptr || (r->flags & kPlayerPlaying) == 0) continue;
    // The play demo aims the guns itself: the input block is written here.
    GunInput* g = const_cast<GunInput*>(GetGunInput(p));
    g->screen_x = static_cast<uint16_t>(TruncToInt(c->script.aim_x[p]));
    g->screen_y = static_cast<uint16_t>(TruncToInt(c->script.aim_y[p]));
  }
}

// Compares elevation and yaw of the wanted direction with the task's z axis. Pitch turns about the
// local x axis and yaw about the world y axis, which keeps roll out of the view. Only the smooth
// form reads or changes the stored rates.
void TurnCameraToLookAt(CameraObject* c, int smooth) {
  zvVec wv, zv;
  zvVecSub(&wv, &c->look_at, &c->script_position);
  float z[3];
  ObjGetAxisZ(&c->task, z);
  zv = {z[0], z[1], z[2]};
  const float w[3] = {wv.x, wv.y, wv.z}, zz[3] = {zv.x, zv.y, zv.z};
  float d = AngleDiffDeg(VecElevationDeg(w), VecElevationDeg(zz));
  if (smooth) {
    c->pitch_rate = TurnRate(c->pitch_rate, d);
    d = c->pitch_rate;
  }
  ObjRotateLocalX(&c->task, d);
  d = AngleDiffDeg(VecYawDeg(w), VecYawDeg(zz));
  if (smooth) {
    c->yaw_rate = TurnRate(c->yaw_rate, d);
    d = c->yaw_rate;
  }
  ObjRotateWorldY(&c->task, d);
  ObjGetAxisZ(&c->task, z);
  c->look_direction = {z[0], z[1], z[2]};
}

// Only the target is shaken, so the eye stays put and the view swings. With a unit look direction,
// a shake of 0.1 across it turns the view by about 5.7 degrees.
void UpdateScriptCameraView(CameraObject* c) {
  StepCameraShake(c);
  zvCameraData& d = c->record.data;
  const zvVec& p = c->script_position;
  d.eye[0] = p.x, d.eye[1] = p.y, d.eye[2] = p.z;
  zvVec look;
  zvVecAdd(&look, &p, &c->look_direction);
  d.look.target[0] = look.x + c->smoothed_shake.x;
  d.look.target[1] = look.y + c->smoothed_shake.y;
  d.look.target[2] = look.z + c->smoothed_shake.z;
  CameraUpVector(c, d.look.up);
  c->view_copy = d;
  c->view_copy.look.target[0] = look.x, c->view_copy.look.target[1] = look.y, c->view_copy.look.target[2] = look.z;
}

// Only one earlier state is remembered. Starting a move while another runs makes moving the state
// to return to, so scripts should wait for check_script_move first.
void SetCameraScriptState(CameraObject* c, uint8_t state) {
  if (state >= kScriptStateCount) return;
  c->previous_mode = State(c);
  c->task.group_byte2 = state;
  EnterState(c);
}

void CameraScriptFadeInOut(CameraObject* c) {
  // Must be in place before the state's first step, which comes later in the same update.
  g_script.pending = CameraFadeOutWait;
  SetCameraScriptState(c, kScriptStateFading);
}

// Needs move_step to hold the target still, so it must run before the moving state is entered. The
// walker gets a route whose point 1 is the target, with stage z becoming map y.
void CameraScriptSteerWalker(CameraObject* c) {
  PlayerWalker* w = CameraWalker();
  const zvVec& t = c->script.move_step;
  w->route.count = 2;
  w->route.index = 1;
  w->route.points[1].mapX = static_cast<int16_t>(TruncToInt(StageToMapX(t.x)));
  w->route.points[1].mapY = static_cast<int16_t>(TruncToInt(StageToMapY(t.z)));
  w->route_shown = 1;
  zvVecSub(&w->direction, &t, &w->task.position);
}
