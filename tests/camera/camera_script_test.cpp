// Camera scripts through the Lua runner: moves, waits, bobs, the error
// record with the script's line, the functions each mode registers, refused
// indices and paths, and the model camera riding its "cam" node.
#include <cmath>
#include <string>

#include "effect/script_sprite.h"
#include "framework/lua_guard.h"
#include "platform/sound_kit.h"
#include "render/model_instance.h"
#include "sound/sound_manager.h"
#include "tools/lib/prop_models.h"
#include "framework/player_walker.h"
#include "framework/weapon.h"
#include "tests/test_walker.h"
#include "tests/camera/camera_fixture.h"
#include "tests/hostile_globals.h"

namespace {

// Short Lua texts are run on scene cameras, and what they leave in the camera, the walker, the
// sprites, the sound voices and the error record is compared with worked values. Most tests write
// the text to a scratch file, start a camera on it in mode 1 or mode 2, and step it by hand, one
// call a frame. Others call a registered function straight in the camera's Lua state. The text
// below opens most mode 1 scripts, puts the camera at (0, 2, 0), and must stay one line long,
// because the error test counts script lines from it.
const char kStart[] = "start_camera_param = { { 0, 2, 0 }, { 0, 2, 50 } }\n";

// The script starts one move in its first call and stores the answer of check_script_move in every
// call, so both the path and the frame of the answer can be checked.
TEST_F(CameraTest, AMoveSteps1Over30OfTheWayAFrameAndIsDoneTheFrameAfter) {
  CameraObject* c = ScriptCamera(std::string(kStart) +
                                 "n = 0\nmoves = {}\n"
                                 "function demo_camera_script()\n"
                                 "  n = n + 1\n"
                                 "  if n == 1 then move_target_pos(0, 2, 10, 30) end\n"
                                 "  moves[n] = check_script_move()\n"
                                 "end\n");
  ASSERT_NE(c->lua, nullptr);
  for (int frame = 1; frame <= 31; ++frame) {
    RunCameraScript(&c->task);
    SCOPED_TRACE(frame);
    // The way is 10 along z in 30 steps: frame 1 gives 0.333, frame 15 gives 5, frame 30 gives 10,
    // and frame 31 stays at 10.
    const float z = static_cast<float>(frame < 30 ? frame : 30) * 10.0f / 30.0f;
    EXPECT_NEAR(c->script_position.z, z, 1e-4f);
    EXPECT_FLOAT_EQ(c->script_position.y, 2.0f);
    // The target is reached in frame 30, but the script's question within that same call still
    // gets false; the first true comes in call 31.
    EXPECT_EQ(GlobalBool(c, "moves", frame), frame == 31);
  }
  EXPECT_EQ(c->task.group_byte2, kScriptStateIdle);
  EXPECT_FLOAT_EQ(c->task.position.z, c->script_position.z);
}

// A count of zero or less gives no share of the way per frame, so the whole move from (0, 2, 0) to
// (4, 2, 3) must be made within the first call.
TEST_F(CameraTest, MovesOfNoFramesArriveAtOnce) {
  for (int frames : {0, -5}) {
    SCOPED_TRACE(frames);
    ClearTaskGroup(kGroupCameras);
    CameraObject* c = ScriptCamera(std::string(kStart) + "n = 0\nfunction demo_camera_script()\n" +
                                   "  n = n + 1\n  if n == 1 then move_target_pos(4, 2, 3, " +
                                   std::to_string(frames) + ") end\nend\n");
    RunCameraScript(&c->task);
    EXPECT_FLOAT_EQ(c->script_position.x, 4.0f);
    EXPECT_FLOAT_EQ(c->script_position.z, 3.0f);
    EXPECT_EQ(c->task.group_byte2, kScriptStateIdle);
    // A second call checks that the camera stays at the target and does not step on past it.
    RunCameraScript(&c->task);
    EXPECT_FLOAT_EQ(c->script_position.x, 4.0f);
  }
}

// All four questions are asked within one run of the script, so the wait is used up by the checks
// and not by frames: false, false, false, true.
TEST_F(CameraTest, AWaitOfThreeAnswersFalseThreeTimesThenTrue) {
  CameraObject* c = ScriptCamera(std::string(kStart) +
                                 "r = {}\n"
                                 "function demo_camera_script()\n"
                                 "  set_wait(3)\n"
                                 "  for i = 1, 4 do r[i] = check_script_move() end\n"
                                 "end\n");
  RunCameraScript(&c->task);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(GlobalBool(c, "r", i), i == 4) << i;
}

// The y offset from the height of 2 is followed over the 40 frames of the move. Its extremes are
// one step of 0.125 beyond 0 and beyond 0.5, that is -0.125 and 0.625, which shows that reaching a
// limit exactly does not turn the bob.
TEST_F(CameraTest, ABobbingMoveReversesOnlyPastItsLimits) {
  CameraObject* c = ScriptCamera(std::string(kStart) +
                                 "n = 0\nfunction demo_camera_script()\n"
                                 "  n = n + 1\n"
                                 "  if n == 1 then shake_move_target_pos(0, 2, 10, 40, 0.5, 0.125) end\n"
                                 "end\n");
  float low = 0.0f, high = 0.0f;
  for (int frame = 0; frame < 40; ++frame) {
    RunCameraScript(&c->task);
    low = fminf(low, c->script_position.y - 2.0f);
    high = fmaxf(high, c->script_position.y - 2.0f);
  }
  EXPECT_FLOAT_EQ(low, -0.125f);
  EXPECT_FLOAT_EQ(high, 0.625f);
}

TEST_F(CameraTest, AnErrorOnLineFiveIsRecordedWithThePathAndTheLine) {
  struct Case {
    const char* what;
    const char* line5;
    bool state_kept;  // a state that ran out of memory is closed
  };
  // Each text fails on the script's fifth line when called. In the last one the table's length is
  // appended to each string, because Lua shares the storage of equal strings and the memory would
  // otherwise hardly grow.
  const Case cases[] = {
      {"a call of a missing function", "  no_such_function(a)\n", true},
      {"a loop that never ends", "  while a > 0 do a = a + 1 end\n", true},
      {"a loop past the memory bound", "  local t = {} while true do t[#t + 1] = string.rep('x', 1e6) .. #t end\n",
       false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ScriptErrorClearForTest();
    CameraObject* c = ScriptCamera(std::string(kStart) +            // line 1
                                   "function demo_camera_script()\n"  // 2
                                   "  local a = 1\n"                   // 3
                                   "  a = a + 1\n" +                   // 4
                                   k.line5 +                           // 5
                                   "end\n");
    // The faulty line is inside the function body, so loading the script and starting the camera
    // must not record anything.
    EXPECT_EQ(ScriptErrorText(), nullptr);
    testing::internal::CaptureStdout();
    RunCameraScript(&c->task);
    RunCameraScript(&c->task);
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_NE(ScriptErrorText(), nullptr);
    EXPECT_EQ(std::string(ScriptErrorText()), "AI Run Error : " + script_path_ + " : 5 line");
    EXPECT_EQ(ScriptErrorCodeGet(), kScriptErrorRun);
    EXPECT_NE(log.find("RunCameraScript: " + script_path_ + " : 5 line"), std::string::npos) << log;
    EXPECT_EQ(c->lua != nullptr, k.state_kept) << "the camera keeps running";
  }
}

// A camera script that set a metatable on its globals: the program's reads
// of start_camera_param and demo_camera_script and its registering of the
// camera functions run none of it, and the script's own read of a global it
// never set is stopped at its line within the call.
TEST_F(CameraTest, AScriptsMetatableOnItsGlobalsRunsOnlyInsideItsOwnCalls) {
  struct Case {
    const char* what;
    const char* body;
    int line;  // 0: no error; 1: its own read is stopped; -1: nothing to call
  };
  // With three kinds of script and every entry of kHostileGlobals, both the program's own reads of
  // the globals and the script's reads are covered.
  const Case cases[] = {
      {"a script with all it needs",
       "start_camera_param = { { 1, 2, 3 }, { 0, 2, 50 } }\nn = 0\n"
       "function demo_camera_script()\n  n = n + 1\n  set_wait(1)\nend\n",
       0},
      {"a script that reads a global it never set",
       "start_camera_param = { { 1, 2, 3 }, { 0, 2, 50 } }\n"
       "function demo_camera_script()\n  local a = never_set\nend\n",
       1},
      {"a script without start_camera_param or demo_camera_script", "n = 0\n", -1},
  };
  for (const HostileGlobals& h : kHostileGlobals) {
    for (const Case& k : cases) {
      SCOPED_TRACE(std::string(h.what) + ", " + k.what);
      ClearTaskGroup(kGroupCameras);
      ScriptErrorClearForTest();
      testing::internal::CaptureStdout();
      // The chunk goes after the body, so the script's own globals are assigned before the
      // metatable is there.
      CameraObject* c = ScriptCamera(std::string(k.body) + h.chunk);
      ASSERT_NE(c->lua, nullptr);
      // The raw read goes past any metatable on the globals. lua_getglobal would run its __index
      // here, in the test's own read. The same holds for the read of n below.
      lua_pushstring(c->lua, "set_wait");
      lua_rawget(c->lua, LUA_GLOBALSINDEX);
      EXPECT_TRUE(lua_isfunction(c->lua, -1)) << "the camera functions are registered";
      lua_pop(c->lua, 1);
      EXPECT_EQ(ScriptErrorText(), nullptr);
      // The script without start_camera_param gives no start position, so x is compared only in
      // the other two cases.
      if (k.line >= 0) {
        EXPECT_FLOAT_EQ(c->script_position.x, 1.0f);
      }
      RunCameraScript(&c->task);
      const std::string log = testing::internal::GetCapturedStdout();
      if (k.line == 0) {
        EXPECT_EQ(ScriptErrorText(), nullptr) << log;
        lua_pushstring(c->lua, "n");
        lua_rawget(c->lua, LUA_GLOBALSINDEX);
        // One run has been made, so the count is 1; the script got through its whole body despite
        // the metatable.
        EXPECT_EQ(lua_tonumber(c->lua, -1), 1);
        lua_pop(c->lua, 1);
        continue;
      }
      // A missing demo_camera_script is a call of nil, as without the metatable.
      ASSERT_NE(ScriptErrorText(), nullptr) << log;
      EXPECT_EQ(ScriptErrorCodeGet(), kScriptErrorRun);
      if (k.line > 0) {
        // Stopped in the __index it ran, at that line.
        EXPECT_EQ(std::string(ScriptErrorText()).rfind("AI Run Error : " + script_path_ + " : ", 0), 0u);
        // The message has to be the one that belongs to this metatable; the check of the error
        // text above compares only the beginning, since the line depends on the chunk.
        EXPECT_NE(log.find(h.says), std::string::npos) << log;
      } else {
        EXPECT_NE(log.find("attempt to call a nil value"), std::string::npos) << log;
      }
    }
  }
}

// The two modes share the common table and add one of their own. From 25, 15 and the sum of 33
// follow 7 common functions, 18 for mode 1 and 8 for mode 2.
TEST_F(CameraTest, EachModeRegistersItsOwnFunctions) {
  struct Case {
    uint8_t mode;
    int count;
    const char* present;
    const char* absent;
  };
  const Case cases[] = {{kCameraScriptFree, 25, "move_target_pos", "change_play_BGM"},
                        {kCameraScriptModel, 15, "start_shadw", "set_wait"}};
  const std::string path = TempScript("register.lua", kStart);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.mode);
    ClearTaskGroup(kGroupCameras);
    CameraObject* c = AsCamera(CreateTask(kGroupCameras, kCameraScene));
    InitSceneCamera(c);
    // The mode is set by hand because CameraScriptRegister is called directly here, without
    // CameraScriptStart, which takes the mode as an argument.
    c->script_mode = k.mode;
    EXPECT_EQ(CameraScriptRegister(c, path.c_str()), k.count);
    int functions = 0;
    // All three tables are searched in both modes, so a function registered from the other mode's
    // table would raise the count and fail the test.
    for (const CameraScriptFunction* table : {kCameraScriptCommon, kCameraScriptFreeApi, kCameraScriptModelApi}) {
      const int n = table == kCameraScriptCommon   ? kCameraScriptCommonCount
                    : table == kCameraScriptFreeApi ? kCameraScriptFreeApiCount
                                                    : kCameraScriptModelApiCount;
      for (int i = 0; i < n; ++i) {
        lua_getglobal(c->lua, table[i].name);
        functions += lua_isfunction(c->lua, -1);
        lua_pop(c->lua, 1);
      }
    }
    EXPECT_EQ(functions, k.count);
    lua_getglobal(c->lua, k.present);
    EXPECT_TRUE(lua_isfunction(c->lua, -1));
    lua_getglobal(c->lua, k.absent);
    EXPECT_TRUE(lua_isnil(c->lua, -1));
    // Both looked-up globals are still on the stack, the function and the nil, and go together.
    lua_pop(c->lua, 2);
  }
  EXPECT_EQ(kCameraScriptCommonCount + kCameraScriptFreeApiCount + kCameraScriptModelApiCount, 33);
}

// There are two players, 0 and 1. Indices 2, -1, 7 and 1e12 must change nothing and raise no
// script error, while the one valid shot in between must still arrive.
TEST_F(CameraTest, IndicesOutOfRangeAreIgnored) {
  CameraObject* c = ScriptCamera(std::string(kStart) +
                                 "function demo_camera_script()\n"
                                 "  player_weapon_attack(2, 11, 12)\n"
                                 "  player_weapon_attack(-1, 13, 14)\n"
                                 "  player_weapon_attack(1, 100, 200)\n"
                                 "  player_weapon_reload(7)\n"
                                 "  change_weapon_rocket(1e12)\n"
                                 "  change_weapon_main(0/0)\n"
                                 "end\n");
  testing::internal::CaptureStdout();
  RunCameraScript(&c->task);
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_EQ(ScriptErrorText(), nullptr) << log;
  // The aim of player 0 is still zero, so neither 11 nor 13 from the refused calls landed there;
  // player 1 has the 100 and 200 of the valid call.
  EXPECT_EQ(c->script.aim_x[0], 0.0f);
  EXPECT_EQ(c->script.aim_x[1], 100.0f);
  EXPECT_EQ(c->script.aim_y[1], 200.0f);
  EXPECT_EQ(CameraWalker()->weapon_latch[1], 0);
  EXPECT_EQ(CameraWalker()->weapon_latch[0], 1) << "NaN truncates to player 0";
}

// The play-demo scripts work the players' real weapons: a shot, a pump,
// the launcher and back, each on the walker's block of that player only.
TEST_F(CameraTest, TheWeaponFunctionsWorkTheWalkersWeapons) {
  // Both players get the same full magazines of 6, so that a change on the wrong player's block
  // would show.
  PlayerWalker* w = TestWalker();
  for (int p = 0; p < 2; ++p) {
    for (WeaponSlot& s : w->weapons[p].slots) {
      s = WeaponSlot{};
      s.magazine = s.magazine_size = 6;
      s.rounds_ready = s.rounds_per_pump = 1;
      s.reserve = 12;
    }
  }
  w->weapons[1].slots[kSlotLauncher].weapon = kWeaponLauncher;
  // Each call of the script does one thing, chosen by its count n, so that one RunCameraScript
  // matches one row of the table of steps.
  CameraObject* c = ScriptCamera(std::string(kStart) +
                                 "n = 0\n"
                                 "function demo_camera_script()\n"
                                 "  n = n + 1\n"
                                 "  if n == 1 then player_weapon_attack(1, 320, 240) end\n"
                                 "  if n == 2 then player_weapon_reload(1) end\n"
                                 "  if n == 3 then change_weapon_rocket(1) end\n"
                                 "  if n == 4 then player_weapon_attack(1, 10, 20) end\n"
                                 "  if n == 5 then change_weapon_main(1) end\n"
                                 "end\n");
  struct Step {
    const char* name;
    uint32_t flags;
    uint8_t slot;
    int32_t gun, launcher;  // rounds in each magazine afterwards
  };
  // The gun goes from 6 to 5 with the shot, and the pump leaves it at 5. After the change of slot
  // the rocket takes the launcher from 6 to 5, and changing back leaves both at 5.
  const Step steps[] = {{"a shot", kWeaponFired, kSlotGun, 5, 6},
                        {"a pump", kWeaponPumped, kSlotGun, 5, 6},
                        {"the launcher", 0, kSlotLauncher, 5, 6},
                        {"a rocket", kWeaponFired, kSlotLauncher, 5, 5},
                        {"the gun again", 0, kSlotGun, 5, 5}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    // The flags are cleared before every call, so each row sees only what its own step raised.
    w->weapons[1].flags = 0;
    RunCameraScript(&c->task);
    ASSERT_EQ(ScriptErrorText(), nullptr);
    const PlayerWeapons& pw = w->weapons[1];
    EXPECT_EQ(pw.flags, s.flags);
    EXPECT_EQ(pw.current_slot, s.slot);
    EXPECT_EQ(pw.slots[kSlotGun].magazine, s.gun);
    EXPECT_EQ(pw.slots[kSlotLauncher].magazine, s.launcher);
  }
  EXPECT_EQ(w->weapon_latch[1], 1) << "the change sequence runs";
  // The script names only index 1, so the block at index 0 must keep its cleared flags and full
  // magazine.
  EXPECT_EQ(w->weapons[0].flags, 0u);
  EXPECT_EQ(w->weapons[0].slots[kSlotGun].magazine, 6) << "player 1's gun untouched";
  gGameWork.play.objects.walker = nullptr;  // the other tests follow the idle walker
}

TEST_F(CameraTest, MusicTracksOutsideTheThreeAreRefusedWithALogLine) {
  struct Case {
    const char* track;
    bool refused;
  };
  // The tracks are 0 to 2, so 2 is the last one accepted and 3 the first one refused. The values
  // are pasted into the script as text, and 1e10 reaches the function as a number too large for 32
  // bits.
  const Case cases[] = {{"3", true}, {"-1", true}, {"1e10", true}, {"2", false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.track);
    const std::string path =
        TempScript("bgm.lua", std::string("function demo_camera_script()\n  change_play_BGM(") + k.track +
                                  ", 10)\nend\n");
    ClearTaskGroup(kGroupCameras);
    CameraObject* c = AsCamera(CreateTask(kGroupCameras, kCameraScene));
    InitSceneCamera(c);
    ASSERT_EQ(CameraSetName(c, kCameraNameModelScript, "%s", path.c_str()), 1);
    testing::internal::CaptureStdout();
    // Starting in mode 2 already runs the script once, so the log is captured round the start and
    // no RunCameraScript is needed.
    CameraScriptStart(c, kCameraScriptModel, kScriptStateModelMotion);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(log.find("change_play_BGM: track") != std::string::npos, k.refused) << log;
    // A refused track is only logged; it does not count as a script error and the script goes on.
    EXPECT_EQ(ScriptErrorText(), nullptr);
  }
}

// A model-camera script with the given body of demo_camera_script, started
// in mode 2 (which clears the sprites after its first run).
CameraObject* ModelScriptCamera(const std::string& path) {
  // The group is emptied first, so a camera pointer from an earlier call must not be used after
  // this one. The script file has to exist already, because the start loads and runs it.
  ClearTaskGroup(kGroupCameras);
  CameraObject* c = AsCamera(CreateTask(kGroupCameras, kCameraScene));
  InitSceneCamera(c);
  EXPECT_EQ(CameraSetName(c, kCameraNameModelScript, "%s", path.c_str()), 1);
  CameraScriptStart(c, kCameraScriptModel, kScriptStateModelMotion);
  return c;
}
// Runs a chunk at once in the camera's state and returns a global as a number. A global that was
// never set reads as 0, so callers that only want the effect can pass any name and ignore the
// result.
double RunLua(lua_State* L, const char* chunk, const char* result) {
  EXPECT_EQ(luaL_dostring(L, chunk), 0) << lua_tostring(L, -1);
  lua_getglobal(L, result);
  const double v = lua_tonumber(L, -1);
  lua_pop(L, 1);
  return v;
}

TEST_F(CameraTest, SpriteFunctionsFillTheScriptSpritesAndNamePanels) {
  CameraObject* c = ModelScriptCamera(TempScript("sprites.lua", "function demo_camera_script()\nend\n"));
  ASSERT_NE(c->lua, nullptr);
  // The slots are handed out from 0 upward once they are cleared, which is why the three sprite
  // calls below answer 0, 1 and 2.
  ClearScriptSprites();
  EXPECT_EQ(RunLua(c->lua, "a = draw_tex_sprite_fade_in_out(100, 50, 64, 32, 5002, 90, 15)", "a"), 0);
  EXPECT_EQ(RunLua(c->lua, "b = draw_sprite_poly_fade_in_out(320, 440, 640, 80, 0x102030, 540, 30)", "b"), 1);
  EXPECT_EQ(RunLua(c->lua, "m = set_draw_sprite_message(3, 60, 10)", "m"), 2);
  RunLua(c->lua, "set_draw_sprite_dino_name(4, 1, 20)", "m");
  struct Want {
    int32_t image;
    float x, y, w, h;
    uint32_t colour;
    int32_t frames;
    float fade;
  };
  // The colour moves up by 8 bits and leaves the low byte 0, so 0x102030 becomes 0x10203000. The
  // polygon has no image and holds -1, and the message is given only its number and times, and
  // fills 640 by 480 round the centre (320, 240).
  const Want want[] = {{1, 100, 50, 64, 32, 0xFFFFFF00u, 90, 15},
                       {-1, 320, 440, 640, 80, 0x10203000u, 540, 30},
                       {3, 320, 240, 640, 480, 0xFFFFFF00u, 60, 10}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const ScriptSprite* sp = GetScriptSprite(i);
    EXPECT_EQ(sp->used, 1u);
    EXPECT_EQ(sp->image, want[i].image);
    EXPECT_FLOAT_EQ(sp->x, want[i].x);
    EXPECT_FLOAT_EQ(sp->y, want[i].y);
    EXPECT_FLOAT_EQ(sp->w, want[i].w);
    EXPECT_FLOAT_EQ(sp->h, want[i].h);
    EXPECT_EQ(sp->colour, want[i].colour);
    EXPECT_EQ(sp->flags, static_cast<uint32_t>(kSpriteFadeInOut));
    EXPECT_EQ(sp->frames_left, want[i].frames);
    EXPECT_FLOAT_EQ(sp->fade, want[i].fade);
  }
  const DinoNamePanel* panel = GetNamePanel(4);
  EXPECT_EQ(panel->used, 1u);
  EXPECT_EQ(panel->position, 1);
  // The script asked for 20 frames, which is raised to the minimum.
  EXPECT_EQ(panel->duration, 40) << "at least 40 frames";
  // The sprites and panels are shared by the whole process, so they are emptied again for the
  // tests that follow.
  ClearScriptSprites();
}

// The music a script changes away from fades out over the script's frames
// and stops at the end (the demo bank's calm track stands for track 0).
TEST_F(CameraTest, ChangingTheMusicFadesTheOtherTrackOut) {
  // With the manual clock the sound advances only when the test calls SoundThreadTick, so the fade
  // does not depend on real time.
  SoundOutputConfig manual{};
  manual.clock = kSoundClockManual;
  SoundConfigure(&manual);
  KitReset();
  SoundInit();
  ASSERT_GE(SoundPlayOnVoice(0, 13, 1.0f), 0);
  ASSERT_TRUE(SoundIsVoicePlaying(0));
  CameraObject* c = ModelScriptCamera(TempScript("bgm_fade.lua", "function demo_camera_script()\nend\n"));
  RunLua(c->lua, "change_play_BGM(1, 10)", "m");
  // Right after the change the old track must still be heard: it is fading, not cut off.
  EXPECT_TRUE(SoundIsVoicePlaying(0));
  EXPECT_TRUE(SoundIsVoiceFading(0));
  // Twelve ticks take the fade of 10 frames past its end.
  for (int i = 0; i < 12; ++i) SoundThreadTick();
  EXPECT_FALSE(SoundIsVoicePlaying(0));
  SoundShutdown();
}

TEST_F(CameraTest, AnOverlongScriptPathIsRefused) {
  CameraObject* c = AsCamera(CreateTask(kGroupCameras, kCameraScene));
  InitSceneCamera(c);
  // The longest name that fits is one byte shorter than the field, which leaves room for the
  // terminating zero. The other name fills the field by itself, before the rest of the path is
  // added.
  const std::string fits(kCameraNameBytes - 1, 'a'), long_name(kCameraNameBytes, 'b');
  EXPECT_EQ(CameraSetName(c, kCameraNameScript, "%s", fits.c_str()), 1);
  EXPECT_EQ(std::string(c->name[kCameraNameScript]), fits);
  testing::internal::CaptureStdout();
  EXPECT_EQ(CameraSetName(c, kCameraNameScript, "%slua/stage/%s/st_start_script.lua", "/", long_name.c_str()), 0);
  const std::string log = testing::internal::GetCapturedStdout();
  // The field held the name that fitted until now. A refusal empties it, so neither the old name
  // nor a cut-off path is left to be loaded.
  EXPECT_EQ(c->name[kCameraNameScript][0], '\0');
  EXPECT_NE(log.find("CameraSetName:"), std::string::npos);
  EXPECT_EQ(c->name[kCameraNameMotion][0], '\0') << "the next field is untouched";
}

// The opening demo's rig from the demo data: the camera stands on the "cam"
// node and looks along its -Z, the motion's end raises the finished flag.
TEST_F(CameraTest, TheModelCameraRidesTheCamNodeOfItsMotion) {
  ModelManager* mm = GetModelManager();
  // Going back to the static models and motions takes away whatever scene an earlier test had
  // loaded, so the names below are looked up in the static set.
  ResetModelsToStatic();
  ResetMotionsToStatic();
  ASSERT_NE(FindModelByName("OP_A_MOD"), nullptr);
  const std::string path = TempScript("model_camera_scr.lua", OpeningCameraScript());
  CameraObject* c = AsCamera(CreateTask(kGroupCameras, kCameraScene));
  InitSceneCamera(c);
  CameraSetName(c, kCameraNameModel, "OP_A_MOD");
  CameraSetName(c, kCameraNameMotion, "OP_A_MOT");
  CameraSetName(c, kCameraNameModelScript, "%s", path.c_str());
  CameraScriptStart(c, kCameraScriptModel, kScriptStateModelMotion);
  EXPECT_EQ(ScriptErrorText(), nullptr);
  // The start alone already places the camera on the node's first pose, before any update of the
  // motion.
  EXPECT_NEAR(c->script_position.x, 0.0f, 1e-3f);
  EXPECT_NEAR(c->script_position.y, 30.0f, 1e-3f);
  EXPECT_NEAR(c->script_position.z, -100.0f, 1e-3f);
  EXPECT_EQ(c->script.model.shadow, 1) << "the script's start_shadw";
  // Heading 180 and 15 degrees down: -Z looks toward +z and down.
  EXPECT_GT(c->look_direction.z, 0.9f);
  // At 15 degrees down, y is -sin 15 = -0.259 and z is cos 15 = 0.966, so both bounds leave a
  // small margin.
  EXPECT_LT(c->look_direction.y, -0.2f);
  StartCameraScriptMotion(c);
  int frames = 0;
  // The bound of 1000 ends the loop if the finished flag never comes up; the frame count below
  // then fails.
  while (!c->script.model.finished && frames < 1000) {
    UpdateModelCameraScript(&c->task);
    ++frames;
    if (frames == 150) {
      EXPECT_NEAR(c->script_position.x, 60.0f, 0.01f);
      EXPECT_NEAR(c->script_position.z, -40.0f, 0.01f);
    }
  }
  // A motion of N frames needs N - 1 updates to get from its first frame to its last.
  EXPECT_EQ(frames, static_cast<int>(kOpeningCameraFrames) - 1);
  EXPECT_EQ(c->script.model.playing, 0);
  (void)mm;
}

TEST_F(CameraTest, AModelWithoutACamNodeLeavesTheCameraWhereItWas) {
  ResetModelsToStatic();
  ResetMotionsToStatic();
  const std::string path = TempScript("plain.lua", "function demo_camera_script() end\n");
  CameraObject* c = AsCamera(CreateTask(kGroupCameras, kCameraScene));
  InitSceneCamera(c);
  // Three different values are set before the start, so a reset to zero or a mix-up of the axes
  // would show.
  c->script_position = {1.0f, 2.0f, 3.0f};
  CameraSetName(c, kCameraNameModel, "demo_chain");
  CameraSetName(c, kCameraNameMotion, "chain_swing");
  CameraSetName(c, kCameraNameModelScript, "%s", path.c_str());
  CameraScriptStart(c, kCameraScriptModel, kScriptStateModelMotion);
  StartCameraScriptMotion(c);
  // Several updates are made with the motion running, so the position must hold on later frames
  // too and not just at the start.
  for (int i = 0; i < 5; ++i) UpdateModelCameraScript(&c->task);
  EXPECT_FLOAT_EQ(c->script_position.x, 1.0f);
  EXPECT_FLOAT_EQ(c->script_position.y, 2.0f);
  EXPECT_FLOAT_EQ(c->script_position.z, 3.0f);
}

// The Lua guard's count of open states shows whether a restart closes the old state. The guard is
// switched on for this test and its former setting put back at the end.
TEST_F(CameraTest, ACameraStartedAgainClosesTheStateOfItsLastScript) {
  const bool guard_was_on = LuaGuardEnabled();
  LuaGuardSetEnabled(true);
  ClearTaskGroup(kGroupCameras);
  // The count is taken after the cameras are cleared, so it leaves out states of cameras from
  // earlier tests.
  const size_t before = LuaGuardOpenStates();
  CameraObject* c = ScriptCamera(std::string(kStart) + "n = 0\nfunction demo_camera_script() n = n + 1 end\n");
  ASSERT_NE(c->lua, nullptr);
  EXPECT_EQ(LuaGuardOpenStates(), before + 1);
  struct Case {
    uint8_t mode;
    uint8_t state;
  } restarts[] = {{kCameraScriptFree, kScriptStateIdle}, {kCameraScriptFree, kScriptStateIdle1}};
  for (const Case& r : restarts) {
    // These two runs bring n to 2 in the first round and to 3 in the second, so the 1 read after
    // the restart can only come from a new state.
    RunCameraScript(&c->task);
    RunCameraScript(&c->task);
    CameraScriptStart(c, r.mode, r.state);
    ASSERT_NE(c->lua, nullptr);
    EXPECT_EQ(LuaGuardOpenStates(), before + 1) << "one state for the one camera";
    // The new state runs the script from its top: its count starts again.
    RunCameraScript(&c->task);
    lua_getglobal(c->lua, "n");
    EXPECT_EQ(lua_tonumber(c->lua, -1), 1);
    lua_pop(c->lua, 1);
  }
  // Clearing the group must close the last camera's state as well, which brings the count back to
  // where it began.
  ClearTaskGroup(kGroupCameras);
  EXPECT_EQ(LuaGuardOpenStates(), before);
  LuaGuardFlushFreed();
  LuaGuardSetEnabled(guard_was_on);
}

// One body calls functions that return values, one raises an error, and one is not callable. Each
// way out of the call must take its results or its error message off the stack.
TEST_F(CameraTest, TheScriptLeavesTheStackAsItFoundItFrameAfterFrame) {
  const char* const bodies[] = {
      "function demo_camera_script() local f = get_main_game_now_frame()\n local h = get_camera_pos_height() end\n",
      "function demo_camera_script() error('every frame') end\n",
      "demo_camera_script = 5\n",  // no function: each call fails
  };
  for (const char* body : bodies) {
    SCOPED_TRACE(body);
    ClearTaskGroup(kGroupCameras);
    ScriptErrorClearForTest();
    testing::internal::CaptureStdout();
    CameraObject* c = ScriptCamera(std::string(kStart) + body);
    ASSERT_NE(c->lua, nullptr);
    // Only one value left behind per frame would pile up over the 20 frames, so the height is
    // compared after every call and not just at the end.
    const int before = lua_gettop(c->lua);
    for (int frame = 0; frame < 20; ++frame) {
      RunCameraScript(&c->task);
      ASSERT_EQ(lua_gettop(c->lua), before) << "frame " << frame;
    }
    // The failing bodies log their errors; the captured text is dropped to keep it out of the
    // test's output.
    testing::internal::GetCapturedStdout();
  }
}

}  // namespace
