// The functions camera scripts call. Each acts on the camera whose script
// is running; numbers are read from the stack (integers by truncation) and
// numbers used as indices (players, weapons, music tracks) outside their
// range are ignored.
#include <cstdio>

#include "effect/script_sprite.h"
#include "enemy/enemy_query.h"
#include "enemy/enemy_spawn.h"
#include "framework/fade.h"
#include "framework/game_work.h"
#include "render/angle.h"
#include "render/camera_links.h"
#include "render/camera_script.h"
#include "render/model_draw.h"
#include "render/model_manager.h"
#include "render/stage_hit.h"
#include "sound/sound_manager.h"

namespace {

constexpr float kEyeHeight = 1.5f;
constexpr int kBgmTracks = 3;
// Voice and cue of each track, read with the same index: track 1 plays cue 15 on voice 2.
const int32_t kBgmVoices[kBgmTracks] = {0, 2, 3};
const int32_t kBgmCues[kBgmTracks] = {14, 15, 16};

// CallScript stores the camera before entering Lua, so it is there for calls made from
// demo_camera_script.
CameraObject* Cam() { return CameraScriptRunning(); }
// lua_tonumber gives 0 for a missing or non-numeric argument, so left-out arguments read as 0 here
// and in Int.
float Num(lua_State* L, int i) { return static_cast<float>(lua_tonumber(L, i)); }
int32_t Int(lua_State* L, int i) { return TruncToInt(lua_tonumber(L, i)); }
bool ValidPlayer(int32_t p) { return p == 0 || p == 1; }

int GetMainGameNowFrame(lua_State* L) {
  lua_pushnumber(L, static_cast<lua_Number>(gGameWork.play.head.frames));
  return 1;
}

// The wait counts calls, not frames: after set_wait(2) two calls answer false and the third goes
// by the state. A script that asks once a frame therefore waits in frames. Moving, fading and
// model motion all answer false.
int CheckScriptMove(lua_State* L) {
  CameraObject* c = Cam();
  bool done = false;
  if (c->script.wait >= 1) {
    c->script.wait -= 1;
  } else {
    const uint8_t s = c->task.group_byte2;
    done = s == kScriptStateIdle || s == kScriptStateIdle1;
  }
  lua_pushboolean(L, done);
  return 1;
}

int AppearEnemy(lua_State* L) {
  if (EnemyWork* e = EnemyFindById(Int(L, 1))) EnemySetAppear(e, 1);
  return 0;
}
int EraseEnemy(lua_State* L) {
  if (EnemyWork* e = EnemyFindById(Int(L, 1))) EnemySetAppear(e, 0);
  return 0;
}

// Each mode's update reads its own flag. The model flag lies in a union with the fade fields, so a
// free camera must not write it.
void SetBlur(int32_t on) {
  CameraObject* c = Cam();
  if (c->script_mode == kCameraScriptModel) c->script.model.blur = on;
  else c->script.blur_flag = on;
}
int StartBlur(lua_State*) {
  SetBlur(1);
  return 0;
}
int EndBlur(lua_State*) {
  SetBlur(0);
  return 0;
}

int StartStaffRoll(lua_State*) {
  if (gGameWork.current_phase == kPhaseStaffRoll) CameraStaffRollStart();
  return 0;
}

// Shared start of plain and bobbing moves: arguments 1 to 3 are the target and 4 the frames, with
// 5 and 6 the bob's height and step.
void BeginMove(lua_State* L, int bob) {
  CameraObject* c = Cam();
  CameraScriptWork& s = c->script;
  s.move_step = {Num(L, 1), Num(L, 2), Num(L, 3)};
  s.move_frames = Int(L, 4);
  s.bob_flag = bob;
  if (bob) {
    s.bob_offset = 0.0f;
    s.bob_height = Num(L, 5);
    s.bob_step = Num(L, 6);
  } else if (gGameWork.current_phase == kPhasePlayDemo) {
    // Comes before the state change, because entering the moving state overwrites the target in
    // move_step with the step per frame. Bobbing moves leave the walker's route alone.
    CameraScriptSteerWalker(c);
  }
  SetCameraScriptState(c, kScriptStateMoving);
}
int MoveTargetPos(lua_State* L) {
  BeginMove(L, 0);
  return 0;
}
int ShakeMoveTargetPos(lua_State* L) {
  BeginMove(L, 1);
  return 0;
}

// Does not end a running move, whose remaining steps are then added from the new position.
int SetTargetPos(lua_State* L) {
  Cam()->script_position = {Num(L, 1), Num(L, 2), Num(L, 3)};
  return 0;
}

// The jump is immediate and no state is entered, so check_script_move does not wait for this fade.
int SetTargetPosAndCrossFade(lua_State* L) {
  Cam()->script_position = {Num(L, 1), Num(L, 2), Num(L, 3)};
  FadeInScreen0(Int(L, 4));
  return 0;
}

int SetTargetPosAndFadeInOut(lua_State* L) {
  CameraObject* c = Cam();
  CameraFadeWork& f = c->script.fade;
  f.pending_position = {Num(L, 1), Num(L, 2), Num(L, 3)};
  // y alone decides whether a point is kept, so a script passes (0, 1000, 0) to leave it as it is.
  if (f.pending_position.y >= 1000.0f) f.pending_position = {1000.0f, 1000.0f, 1000.0f};
  f.pending_look_at = {Num(L, 4), Num(L, 5), Num(L, 6)};
  if (f.pending_look_at.y >= 1000.0f) f.pending_look_at = {1000.0f, 1000.0f, 1000.0f};
  f.frames = Int(L, 7);
  CameraScriptFadeInOut(c);
  return 0;
}

// Only the goal changes; RunCameraScript eases the view toward it frame by frame.
int MoveTargetLookatPos(lua_State* L) {
  Cam()->look_at = {Num(L, 1), Num(L, 2), Num(L, 3)};
  return 0;
}

// Turns the view at once, unlike move_target_lookat_pos.
int SetTargetLookatPos(lua_State* L) {
  CameraObject* c = Cam();
  c->look_at = {Num(L, 1), Num(L, 2), Num(L, 3)};
  TurnCameraToLookAt(c, 0);
  return 0;
}

// Replaces any wait still running; zero or less means no wait.
int SetWait(lua_State* L) {
  Cam()->script.wait = Int(L, 1);
  return 0;
}

// Does nothing but stays registered, since calling a missing global is a Lua error that would end
// the script's run for that frame.
int DispMainTargetName(lua_State*) { return 0; }

// Only raises the flag: the script goes on being called while the camera keeps its update.
int SetEndCameraScript(lua_State*) {
  Cam()->script.end_flag = 1;
  return 0;
}

// The player must have been checked first, as p indexes arrays of two. The point stays in the
// camera until SetGunPosFromScript copies it to the gun input.
void Aim(int32_t p, float x, float y) {
  Cam()->script.aim_x[p] = x;
  Cam()->script.aim_y[p] = y;
}

int PlayerWeaponAttack(lua_State* L) {
  const int32_t p = Int(L, 1);
  if (!ValidPlayer(p)) return 0;
  Aim(p, Num(L, 2), Num(L, 3));
  CameraFireWeapon(p);
  return 0;
}

// Aims at the enemy's flagged node as it appears on screen, then fires. Without a live enemy, such
// a node or a usable projection, neither the aim nor the weapon is touched.
int PlayerWeaponAttackVitalHit(lua_State* L) {
  const int32_t p = Int(L, 1);
  EnemyWork* e = EnemyFindLiveById(Int(L, 2));
  if (!ValidPlayer(p) || e == nullptr) return 0;
  float world[3], screen[3], view_z = 0.0f;
  if (!GetNodePosByFlag(&reinterpret_cast<TaskObject*>(e)->model, world, kHitCdisp)) return 0;
  // Negative view z is in front of the camera. The negated test also rejects NaN, and a point
  // behind the camera gives no screen position to aim at.
  if (!ProjectToScreen(screen, &view_z, world, GetCurrentCamera()) || !(view_z < 0.0f)) return 0;
  Aim(p, screen[0], screen[1]);
  CameraFireWeapon(p);
  return 0;
}

int PlayerWeaponReload(lua_State* L) {
  const int32_t p = Int(L, 1);
  if (ValidPlayer(p)) CameraReloadWeapon(p);
  return 0;
}

int ChangeWeaponRocket(lua_State* L) {
  const int32_t p = Int(L, 1);
  if (ValidPlayer(p)) CameraSelectWeapon(p, 1);
  return 0;
}
int ChangeWeaponMain(lua_State* L) {
  const int32_t p = Int(L, 1);
  if (ValidPlayer(p)) CameraSelectWeapon(p, 0);
  return 0;
}

// False when there is no player hit mask or no ground is found below; callers use the height only
// on true.
bool GroundUnderCamera(float* height) {
  const zvVec& p = Cam()->script_position;
  const StageHitMask* mask = GetStageHitMask(kHitKindPlayer);
  return mask != nullptr && StageGroundHeight(p.x, p.z, height, nullptr, mask->ground) == kStageHitFound;
}

// Ground at 2.0 gives 3.5, the eye height above it. Where there is no ground the script gets nil
// and must test for it before calculating.
int GetCameraPosHeight(lua_State* L) {
  float h = 0.0f;
  if (GroundUnderCamera(&h)) lua_pushnumber(L, h + kEyeHeight);
  else lua_pushnil(L);
  return 1;
}

int SetCameraPosHeight(lua_State* L) {
  Cam()->script_position.y = Num(L, 1);
  return 0;
}

// Keeps the eye at its height above the ground as the camera moves; where none is found, y stays
// as it was.
int UpdateCameraPosHeight(lua_State*) {
  float h = 0.0f;
  if (GroundUnderCamera(&h)) Cam()->script_position.y = h + kEyeHeight;
  return 0;
}

int DrawTexSpriteFadeInOut(lua_State* L) {
  lua_pushnumber(L, ScriptDrawTexSprite(Num(L, 1), Num(L, 2), Num(L, 3), Num(L, 4), Int(L, 5), Int(L, 6), Num(L, 7)));
  return 1;
}

int DrawSpritePolyFadeInOut(lua_State* L) {
  // Read through Int, so a 24-bit colour such as 0xFF8000 passes unchanged, while numbers above
  // 0x7FFFFFFF are held at that value.
  const uint32_t rgb = static_cast<uint32_t>(Int(L, 5));
  lua_pushnumber(L, ScriptDrawPolySprite(Num(L, 1), Num(L, 2), Num(L, 3), Num(L, 4), rgb, Int(L, 6), Num(L, 7)));
  return 1;
}

int SetDrawSpriteDinoName(lua_State* L) {
  StartDinoNamePanel(Int(L, 1), static_cast<uint8_t>(Int(L, 2)), Int(L, 3));
  return 0;
}

int SetDrawSpriteMessage(lua_State* L) {
  lua_pushnumber(L, ScriptSpriteMessage(Int(L, 1), Int(L, 2), Num(L, 3)));
  return 1;
}

// Fades every playing music voice except that of track keep; -1 matches no track and so fades them
// all.
void FadeOutBgm(int keep, int32_t frames) {
  for (int t = 0; t < kBgmTracks; ++t) {
    const uint32_t v = static_cast<uint32_t>(kBgmVoices[t]);
    if (t != keep && SoundIsVoicePlaying(v)) SoundFadeVoice(v, 0.0f, frames, true);
  }
}

int ChangePlayBgm(lua_State* L) {
  const int32_t track = Int(L, 1);
  // Checked before any use, because the track indexes the voice and cue tables.
  if (track < 0 || track >= kBgmTracks) {
    printf("change_play_BGM: track %d, not 0 to %d\n", track, kBgmTracks - 1);
    return 0;
  }
  FadeOutBgm(track, Int(L, 2));
  // A track already playing goes on without a restart. With track 1 and 60 frames, voices 0 and 3
  // fade over 60 and cue 15 starts on voice 2 if that is silent.
  if (!SoundIsVoicePlaying(static_cast<uint32_t>(kBgmVoices[track])))
    SoundPlayOnVoice(kBgmVoices[track], kBgmCues[track], 1.0f);
  return 0;
}

int StopBgm(lua_State* L) {
  FadeOutBgm(-1, Int(L, 1));
  return 0;
}

int StartShadow(lua_State*) {
  // Writes the model part of the union, so this pair is registered for model cameras only.
  Cam()->script.model.shadow = 1;
  return 0;
}
int EndShadow(lua_State*) {
  Cam()->script.model.shadow = 0;
  return 0;
}

}  // namespace

// Scripts look these strings up exactly, so renaming one breaks the scripts that call it. The
// extern declarations in the header give the const tables external linkage; without them the
// registration code could not link to them.
const CameraScriptFunction kCameraScriptCommon[] = {
    {"get_main_game_now_frame", GetMainGameNowFrame},
    {"check_script_move", CheckScriptMove},
    {"appear_enemy", AppearEnemy},
    {"erase_enemy", EraseEnemy},
    {"start_blur", StartBlur},
    {"end_blur", EndBlur},
    {"start_staff_roll", StartStaffRoll},
};
const int kCameraScriptCommonCount = sizeof kCameraScriptCommon / sizeof kCameraScriptCommon[0];

// Only for free cameras: the fade function here fills the union part that a model camera uses for
// its own flags.
const CameraScriptFunction kCameraScriptFreeApi[] = {
    {"move_target_pos", MoveTargetPos},
    {"shake_move_target_pos", ShakeMoveTargetPos},
    {"set_target_pos", SetTargetPos},
    {"set_target_pos_and_cross_fade", SetTargetPosAndCrossFade},
    {"set_target_pos_and_fade_in_out", SetTargetPosAndFadeInOut},
    {"move_target_lookat_pos", MoveTargetLookatPos},
    {"set_target_lookat_pos", SetTargetLookatPos},
    {"set_wait", SetWait},
    {"disp_main_target_name", DispMainTargetName},
    {"set_end_camera_script", SetEndCameraScript},
    {"player_weapon_attack", PlayerWeaponAttack},
    {"player_weapon_attack_vital_hit", PlayerWeaponAttackVitalHit},
    {"player_weapon_reload", PlayerWeaponReload},
    {"change_weapon_rocket", ChangeWeaponRocket},
    {"change_weapon_main", ChangeWeaponMain},
    {"get_camera_pos_height", GetCameraPosHeight},
    {"set_camera_pos_height", SetCameraPosHeight},
    {"update_camera_pos_height", UpdateCameraPosHeight},
};
const int kCameraScriptFreeApiCount = sizeof kCameraScriptFreeApi / sizeof kCameraScriptFreeApi[0];

const CameraScriptFunction kCameraScriptModelApi[] = {
    {"draw_tex_sprite_fade_in_out", DrawTexSpriteFadeInOut},
    {"draw_sprite_poly_fade_in_out", DrawSpritePolyFadeInOut},
    {"set_draw_sprite_dino_name", SetDrawSpriteDinoName},
    {"set_draw_sprite_message", SetDrawSpriteMessage},
    {"change_play_BGM", ChangePlayBgm},
    {"stop_BGM", StopBgm},
    {"start_shadw", StartShadow},
    {"end_shadw", EndShadow},
};
const int kCameraScriptModelApiCount = sizeof kCameraScriptModelApi / sizeof kCameraScriptModelApi[0];
