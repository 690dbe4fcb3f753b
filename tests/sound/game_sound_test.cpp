// The stage's sound: music by caution, the stage-end jingle, the areas and
// the line sources, and the rationed announcer and gun-speaker lines.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <cstdlib>
#include <string>

#include "framework/bitset.h"
#include "framework/lua_runner.h"
#include "framework/stage_progress.h"
#include "framework/stage_table.h"
#include "sound/sound_area.h"
#include "sound/sound_voices.h"
#include "tests/hostile_globals.h"
#include "tests/sound/sound_fixture.h"

namespace {
GameSoundEnemy Dino(int32_t kind, int32_t caution) {
  GameSoundEnemy e{};
  e.active = e.visible = e.drawn = e.appeared = true;
  e.kind = kind;
  e.caution = caution;
  e.position[2] = -40.0f;
  e.target_no = -1;
  return e;
}

class GameSound : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    srand(7);
    Fake().flow.stage_id = 10;
    Fake().flow.banner_done = true;
    Fake().flow.stage_kind = 1;  // a bonus stage: no gun-speaker lines
  }
};

TEST_F(GameSound, CautionFromATyrannosaurusSwitchesCalmToTension) {
  Fake().enemies = {Dino(4, 0), Dino(0, 1)};
  GameSoundUpdate();
  EXPECT_EQ(GetGameSoundWork()->music_state, kMusicCalm);
  EXPECT_EQ(SoundGetVoiceCue(kVoiceMusic), 13);
  Fake().enemies[1].caution = 5;
  GameSoundUpdate();
  EXPECT_EQ(GetGameSoundWork()->music_state, kMusicTension);
  EXPECT_EQ(SoundGetVoiceCue(kVoiceMusic2), 1) << "level 5 from a Tyrannosaurus";
  EXPECT_TRUE(SoundIsVoiceFading(kVoiceMusic));
  // Levels above 1 in tension change nothing: the track plays on.
  Fake().enemies[0].caution = 3;
  Fake().enemies[1].caution = 2;
  GameSoundUpdate();
  EXPECT_EQ(SoundGetVoiceCue(kVoiceMusic2), 1);
  // The alert one dies, the other calms down: the calm track returns.
  Fake().enemies[1].dead = true;
  Fake().enemies[0].caution = 1;
  GameSoundUpdate();
  EXPECT_EQ(GetGameSoundWork()->music_state, kMusicCalm);
  EXPECT_EQ(SoundGetVoiceCue(kVoiceMusic), 13);
  EXPECT_TRUE(SoundIsVoiceFading(kVoiceMusic2));

  // Level 5 held by another kind plays tension cue 2.
  SoundStopVoice(kVoiceMusic2);
  GetGameSoundWork()->music_state = kMusicCalm;
  Fake().enemies = {Dino(4, 5)};
  GameSoundUpdate();
  EXPECT_EQ(SoundGetVoiceCue(kVoiceMusic2), 2);
}

TEST_F(GameSound, AStageClearPlaysItsJingleForTwoSecondsAfterTheWait) {
  struct Case {
    int32_t result;
    int32_t cue;
    int32_t frames;
  };
  for (const Case& c : {Case{5, 263, 120}, Case{2, 264, 180}}) {
    SCOPED_TRACE(c.result);
    GameSoundReset();
    Fake().flow.end_result = c.result;
    SoundPlayOnVoice(kVoiceMusic, 13, 1.0f);
    JingleRequest();
    EXPECT_FALSE(JingleIsIdle());
    int updates = 0;
    while (SoundGetVoiceCue(kVoiceMusic) != c.cue && updates < 200) {
      GameSoundUpdate();
      SoundThreadTick();
      ++updates;
    }
    EXPECT_EQ(updates, 62) << "one update to fade, 60 to wait, one to play";
    int playing = 0;
    while (!JingleIsIdle() && playing < 400) {
      GameSoundUpdate();
      ++playing;
    }
    EXPECT_EQ(playing, c.frames);
    EXPECT_EQ(GetGameSoundWork()->jingle_state, kJingleDone);
  }
}

// The stage-start jingle plays over the briefing while the stage ambience
// fades away under it; when the briefing ends the ambience comes back,
// whether the jingle still plays (it fades out and stops) or has ended. The
// demo jingle lasts the whole briefing with its fade (432 frames), so that
// no silence comes between them.
TEST_F(GameSound, TheStageStartJingleDucksTheAmbienceUntilTheBriefingEnds) {
  struct Case {
    const char* name;
    int32_t stage, jingle;
    int32_t briefing_frames;  // from the jingle's start to the briefing's end
    bool still_playing;
  };
  const Case cases[] = {{"a short briefing", 13, 258, 70, true},
                        {"the briefing with its fade", 10, 257, 432, true},
                        {"a briefing longer than the jingle", 10, 257, 480, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SoundStopAll();
    Fake().flow.stage_id = c.stage;
    PlayStageAmbience();
    ASSERT_TRUE(SoundIsVoicePlaying(kVoiceAmbience));
    PlayStageStartJingle();
    EXPECT_EQ(SoundGetVoiceCue(kVoiceMusic), c.jingle);
    for (int f = 0; f < c.briefing_frames; ++f) {
      Ticks(1);
      Mix(800);
    }
    EXPECT_EQ(Voice(kVoiceAmbience).volume, 0.0f);
    EXPECT_TRUE(SoundIsVoicePlaying(kVoiceAmbience)) << "ducked, not stopped";
    EXPECT_EQ(SoundIsVoicePlaying(kVoiceMusic), c.still_playing);
    EndStageStartJingle();
    Ticks(61);
    EXPECT_EQ(Voice(kVoiceAmbience).volume, 1.0f);
    EXPECT_FALSE(SoundIsVoicePlaying(kVoiceMusic));
  }
}

// A Lua state holding the three area lists.
lua_State* Areas(const char* text) {
  lua_State* L = luaL_newstate();
  EXPECT_EQ(luaL_dostring(L, text), 0);
  return L;
}

TEST_F(GameSound, AreasContainWhatLiesStrictlyInsideTheirShapes) {
  lua_State* L = Areas(
      "sound_area_param_list = { {1, 3, -1}, {2, 3, -1}, {3, 0, 2}, {4, 3, -1}, {-1, 0, 0} }\n"
      "circle_param_list = { {1, 100, 50, 10, 5, 90}, {9, 0, 0, 1, 1, 0}, {4, 0, 0, 10, 5, 0},\n"
      "  {-1, 0, 0, 0, 0, 0} }\n"
      "point_param_list = { {2, 0, 0, 10, 0, 10, 10}, {3, 0, 0, 4, 0, 4, 4, 0, 4}, {-1} }\n");
  SoundAreaRead(L);
  lua_close(L);
  SoundAreaTables* t = GetSoundAreas();
  ASSERT_EQ(t->area_count, 4u);
  EXPECT_EQ(t->ellipse_count, 3u) << "a row naming no area is read and kept";
  struct Case {
    const char* name;
    int area;
    float x, z;
    bool inside;
  };
  const Case cases[] = {
      {"ellipse turned 90: along its x radius is now z", 0, 100, 59, true},
      {"ellipse: not across", 0, 109, 50, false},
      {"ellipse: its rim is outside", 3, 10, 0, false},
      {"ellipse: its rim is outside along z", 3, 0, -5, false},
      {"ellipse: just inside its rim", 3, 9.99f, 0, true},
      {"ellipse: its centre", 0, 100, 50, true},
      {"triangle inside", 1, 6, 2, true},
      {"triangle outside", 1, 6, -2, false},
      {"triangle beyond the hypotenuse", 1, 4, 6, false},
      {"square inside", 2, 2, 2, true},
      {"square outside", 2, 5, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SoundAreaContains(&t->areas[c.area], c.x, 0, c.z), c.inside);
  }
  SoundArea none{4, 3, -1, kShapeEllipse, nullptr};
  EXPECT_FALSE(SoundAreaContains(&none, 0, 0, 0));
  SoundAreaFree();
}

TEST_F(GameSound, AreaListsEndAtTheirFirstMissingRow) {
  lua_State* L = Areas(
      "sound_area_param_list = { {1, 5, -1}, {2, 0, 1} }\n"
      "point_param_list = { {1, 0, 0, 5, 5, 7}, {2, 1, 1, 2, 2, 3, 1} }\n");
  SoundAreaRead(L);
  lua_close(L);
  SoundAreaTables* t = GetSoundAreas();
  EXPECT_EQ(t->area_count, 2u);
  EXPECT_EQ(t->ellipse_count, 0u);
  ASSERT_EQ(t->point_count, 2u);
  EXPECT_EQ(t->points[0].count, 2u) << "a trailing odd value is no point";
  EXPECT_EQ(t->areas[0].shape_kind, kShapeLine);
  EXPECT_EQ(t->lines[0].points, &t->points[0]);
  EXPECT_EQ(t->areas[1].shape_kind, kShapePolygon);
  SoundAreaFree();
}

// An area file whose script set a metatable on its globals: the lists it
// lacks read as empty and the point rows' own metatables are not asked.
TEST_F(GameSound, AreaListsAreReadAsStoredWhateverMetatableTheScriptSet) {
  const std::string areas =
      "sound_area_param_list = { {1, 0, -1}, {2, 5, -1}, {-1, 0, 0} }\n"
      "point_param_list = { setmetatable({1, 0, 0, 4, 0, 4, 4},\n"
      "  { __index = function() while true do end end, __len = function() return 1e9 end }), {-1} }\n";
  for (const HostileGlobals& h : kHostileGlobals) {
    SCOPED_TRACE(h.what);
    const std::string text = areas + h.chunk;
    lua_State* L = nullptr;
    LuaChunk chunk = {"sound_area_param", text.c_str(), static_cast<uint32_t>(text.size())};
    ASSERT_EQ(LuaRunBuffer(&L, &chunk), 0);
    SoundAreaRead(L);
    EXPECT_EQ(lua_gettop(L), 0);
    LuaStateClose(&L);
    SoundAreaTables* t = GetSoundAreas();
    ASSERT_EQ(t->area_count, 2u);
    EXPECT_EQ(t->ellipse_count, 0u) << "no circle list: none";
    ASSERT_EQ(t->point_count, 1u);
    EXPECT_EQ(t->points[0].count, 3u);
    EXPECT_EQ(t->areas[0].shape_kind, kShapePolygon);
    EXPECT_EQ(t->areas[1].shape, nullptr);
    SoundAreaFree();
  }
}

TEST_F(GameSound, ALineSourceFollowsTheCameraAndRestartsWhenItsVoiceIsTaken) {
  SoundLoadSheet(8, "sound/stg.csf");
  lua_State* L = Areas(
      "sound_area_param_list = { {1, 5, -1}, {-1, 0, 0} }\n"
      "point_param_list = { {1, -50, -20, 0, -20, 50, -20}, {-1} }\n");
  SoundAreaRead(L);
  lua_close(L);
  SoundLineSource& line = GetSoundAreas()->lines[0];
  PlayLineSource(kAreaLine5, 2097, 160.0f, 1.0f);
  ASSERT_GE(line.voice, 0);
  int32_t first = line.voice;
  EXPECT_EQ(SoundGetVoiceCue(uint32_t(first)), 2097);
  // Another play takes the voice; the river starts anew on another.
  SoundPlayOnVoice(first, 1808, 1.0f);
  PlayLineSource(kAreaLine5, 2097, 160.0f, 1.0f);
  ASSERT_GE(line.voice, 0);
  EXPECT_NE(line.voice, first);
  EXPECT_EQ(SoundGetVoiceCue(uint32_t(first)), 1808) << "the shot is left alone";
  EXPECT_EQ(SoundGetVoiceCue(uint32_t(line.voice)), 2097);
  // Out of range: the river stops; back in range it starts again.
  Fake().ear.eye[0] = 1000.0f;
  PlayLineSource(kAreaLine5, 2097, 160.0f, 1.0f);
  EXPECT_EQ(line.voice, -1);
  Fake().ear.eye[0] = 0.0f;
  PlayLineSource(kAreaLine5, 2097, 160.0f, 1.0f);
  EXPECT_GE(line.voice, 0);
  SoundAreaFree();
  EXPECT_EQ(SoundGetVoiceCue(uint32_t(first)), 1808);
}

TEST_F(GameSound, AnnouncerLinesWaitTheirTurnByClass) {
  int32_t& pending = GetGameSoundWork()->pending_cue;
  SoundPlayOnVoice(kVoiceAnnouncer, 1166, 1.0f);  // class 50
  PlayVoice(1135);                                 // class 50: waits
  EXPECT_EQ(pending, 1135);
  PlayVoice(1172);  // class 40: not above the waiting line
  EXPECT_EQ(pending, 1135);
  pending = -1;
  PlayVoice(1058);  // class 10 under a class-50 line: dropped
  PlayVoice(1172);  // class 40 under a class-50 line: dropped
  EXPECT_EQ(pending, -1);
  SoundStopVoice(kVoiceAnnouncer);
  PlayVoice(1172);  // an idle announcer: waits for the next update
  EXPECT_EQ(pending, 1172);
  PlayVoice(1173);  // another class 40 does not replace it
  EXPECT_EQ(pending, 1172);
  PlayVoice(1135);  // class 50 does
  EXPECT_EQ(pending, 1135);
  // The update says it.
  Fake().flow.banner_done = true;
  GameSoundUpdate();
  EXPECT_EQ(SoundGetVoiceCue(kVoiceAnnouncer), 1135);
  EXPECT_EQ(pending, -1);
  // Unrationed lines play at once on a pool voice.
  int32_t before = SoundLogCount();
  PlayVoice(1110);
  EXPECT_GE(SoundLogLastPlay(1110), kSoundFirstPoolVoice);
  EXPECT_EQ(int32_t(SoundLogCount()), before + 1);
  PlayVoice(1808);  // not an announcer line
  EXPECT_EQ(int32_t(SoundLogCount()), before + 1);
}

TEST_F(GameSound, GunSpeakerLinesQueueByClassAndAreSaidOncePerStage) {
  NavigatorRecord& r = GetGameSoundWork()->records[0];
  r.active = 1;
  EXPECT_TRUE(NavigatorVoice(0, 769, 0)) << "idle speaker: said now";
  EXPECT_EQ(SoundGetVoiceCue(kVoicePlayer1), 769);
  EXPECT_EQ(r.guard, 600);
  EXPECT_FALSE(NavigatorVoice(0, 769, 1)) << "said once";
  EXPECT_FALSE(NavigatorVoice(0, 770, 0)) << "busy, mode 0: nothing";
  EXPECT_FALSE(NavigatorUsed(0, 770));
  EXPECT_FALSE(NavigatorVoice(0, 3 << 8 | 19, 1)) << "class 10 is never queued";
  // Eight class-30 lines fill the queue; a class-50 line goes first, a
  // ninth class-30 line falls off the end but counts as said.
  for (int32_t b = 1; b <= 8; ++b) EXPECT_TRUE(NavigatorVoice(0, 3 << 8 | (73 + b), 1));
  EXPECT_EQ(r.queue_count, 8);
  EXPECT_TRUE(NavigatorVoice(0, 3 << 8 | 12, 1));
  EXPECT_EQ(r.queue[0], 3 << 8 | 12);
  EXPECT_EQ(r.queue[7], 3 << 8 | 80) << "the last class-30 line fell off";
  EXPECT_TRUE(NavigatorVoice(0, 3 << 8 | 90, 1));
  EXPECT_TRUE(NavigatorUsed(0, 3 << 8 | 90));
  EXPECT_EQ(r.queue_count, 8);
  EXPECT_FALSE(NavigatorVoice(1, 769, 1)) << "player 2 is not in play";
}

TEST_F(GameSound, HelpersPickTheirCues) {
  SoundLoadSheet(8, "sound/stg.csf");
  struct Case {
    const char* name;
    int32_t (*play)();
    int32_t cue;
  };
  const Case cases[] = {
      {"surface 0x600 is water", [] { return PlaySurfaceSound(0x600); }, 2053},
      {"surface 0x18 is earth", [] { return PlaySurfaceSound(0x18 | 0x40); }, 2048},
      {"surface 0x800", [] { return PlaySurfaceSound(0x800); }, 2052},
      {"shot, weapon 0, player 2", [] { return PlayShotSound(1); }, 1825},
      {"reload, weapon 3 reuses weapon 1's", [] {
         Fake().players[0].weapon = 3;
         return PlayReloadSound(0);
       }, 1805},
      {"indexed shot 4", [] { return PlayShotSoundIndexed(4); }, 1812},
      {"stage name of 102", [] { return PlayStageNameVoice(102); }, 1097},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t v = c.play();
    ASSERT_GE(v, 0);
    EXPECT_EQ(SoundLogLastPlay(c.cue), v);
  }
  EXPECT_EQ(PlaySurfaceSound(0x1), -1);
  EXPECT_EQ(PlayShotSoundIndexed(6), -1);
  EXPECT_EQ(PlayStageNameVoice(23), -1);
}
// The announcer's lines of the stage select (by the stages left to choose
// from, none when a bonus stage comes first) and of the tips (by picture).
TEST_F(GameSound, TheScreensAnnouncerLinesFollowTheirChoices) {
  StageDataInit();
  struct Case {
    const char* name;
    int32_t previous_phase;
    uint32_t played;
    std::vector<int32_t> selectable;
    int32_t cue;  // -1 none
  };
  const Case cases[] = {
      {"no stage left to choose", kPhaseWeaponSelect, 0, {}, 1026},
      {"one stage", kPhaseWeaponSelect, 0, {12}, 1027},
      {"several stages", kPhaseStageResult, 1, {11, 13}, 1028},
      {"after a result with the bonus stage due", kPhaseStageResult, 3, {14, 15}, -1},
      {"after the bonus result", kPhaseBonusResult, 3, {14, 15}, 1028},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SoundStopVoice(kVoiceAnnouncer);
    StageProgress& progress = gGameWork.stage_progress;
    memset(progress.selectable, 0, sizeof progress.selectable);
    for (int32_t id : c.selectable) BitSetOn(progress.selectable, static_cast<uint32_t>(id));
    progress.stages_played = c.played;
    gGameWork.previous_phase = c.previous_phase;
    PlayStageSelectVoice();
    EXPECT_EQ(SoundGetVoiceCue(kVoiceAnnouncer), c.cue);
  }
  gGameWork.stage_progress = StageProgress{};
  gGameWork.previous_phase = 0;
  StageDataRelease();
  const int32_t tips[] = {1154, 1157, 1156, 1158};
  for (int32_t picture = 0; picture < 4; ++picture) {
    SCOPED_TRACE(picture);
    PlayTipsVoice(picture);
    EXPECT_EQ(SoundGetVoiceCue(kVoiceAnnouncer), tips[picture]);
  }
  SoundStopVoice(kVoiceAnnouncer);
  PlayTipsVoice(4);
  EXPECT_EQ(SoundGetVoiceCue(kVoiceAnnouncer), -1);
}
}  // namespace

namespace {
// Every demo stage has its two area files with a river, a waterfall, a wind
// area and a warning area watching a zone.
TEST_F(GameSound, EveryDemoStageHasItsSoundAreas) {
  const char* stages[] = {"jungle_a_01", "jungle_a_02", "jungle_a_03", "jungle_b_01", "jungle_b_02", "jungle_b_03",
                          "meadow_01",   "meadow_02",   "meadow_03",   "ruins_01",    "ruins_02",    "ruins_03",
                          "final_01",    "bonus_01",    "bonus_02",    "bonus_03"};
  for (const char* stage : stages) {
    SCOPED_TRACE(stage);
    lua_State* L = nullptr;
    ASSERT_EQ(LuaRunDataFile(&L, 0, "lua/common_lua/common_sound_area_def.lua"), 0);
    ASSERT_EQ(LuaRunDataFile(&L, 1, "lua/stage/%s/sound_area_param.lua", stage), 0);
    SoundAreaRead(L);
    LuaStateClose(&L);
    SoundAreaTables* t = GetSoundAreas();
    ASSERT_EQ(t->area_count, 5u);
    ASSERT_NE(t->lines[0].points, nullptr);
    EXPECT_GE(t->lines[0].points->count, 2u);
    ASSERT_NE(t->lines[1].points, nullptr);
    EXPECT_EQ(t->areas[2].shape_kind, kShapeEllipse);
    ASSERT_NE(t->areas[2].shape, nullptr);
    EXPECT_EQ(t->areas[3].kind, kAreaWarnA);
    EXPECT_EQ(t->areas[4].shape_kind, kShapePolygon);
    EXPECT_TRUE(SoundAreaContains(&t->areas[4], 0, 0, -50)) << "the watched zone";
  }
  SoundAreaFree();
}
}  // namespace
