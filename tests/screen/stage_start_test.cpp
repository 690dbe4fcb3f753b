// The stage start without a display: the target briefing's time-line,
// count-up and icons with their guards, the stage start's decision and exit
// into play, and the bonus stage start's end by its script, by a start and
// with a script path that does not fit.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "cabinet/settings.h"
#include "effect/target_marker.h"
#include "framework/fade.h"
#include "framework/bonus_stage.h"
#include "framework/game_play.h"
#include "framework/game_param.h"
#include "framework/game_work.h"
#include "framework/lua_runner.h"
#include "framework/sequence.h"
#include "framework/stage_progress.h"
#include "framework/stage_table.h"
#include "framework/task.h"
#include "render/camera_object.h"
#include "screen/bonus_stage_start.h"
#include "screen/phases.h"
#include "screen/stage_start.h"
#include "screen/target_briefing.h"
#include "sound/sound_log.h"
#include "tests/data/data_test_util.h"
#include "tests/test_walker.h"

namespace {

constexpr int32_t kNormalStage = 10, kBonusStage = 100;

// Ends at once: the bonus start's way out by its script.
const char* const kEndingScript =
    "start_camera_param = { { 0, 10, 0 }, { 0, 0, 0 } }\n"
    "function demo_camera_script() set_end_camera_script() end\n";
// Never ends.
const char* const kEndlessScript =
    "start_camera_param = { { 0, 10, 0 }, { 0, 0, 0 } }\nfunction demo_camera_script() end\n";

class StageStartTest : public testing::Test {
 protected:
  void SetUp() override {
    WriteNormalAndBonusStages(root_);
    root_.Write("lua/stage/normal/st_start_script.lua", kEndlessScript);
    root_.Write("lua/stage/bonus/st_start_script.lua", kEndingScript);
    for (int kind = 0; kind < kBriefingKindCount; ++kind)
      root_.Write(BriefingTextureList(kind), "texture_list = { { \"end\" } }\n");
    StageDataInit();
    ResetTaskSystem();
    TestWalker();
    ClearTargetMarkers();
    ScriptErrorClearForTest();
    SoundLogClear();
    ClearSequenceSlots();
    StageContextBind(StageProgressCurrentStage, nullptr);
    gGameWork.stage_progress.current_stage = kNormalStage;
    GetGameSettings()[kSettingTouchPanel] = 0;
    memset(GetWeaponParams(), 0, sizeof(WeaponParams));
  }
  void TearDown() override {
    ClearSequenceSlots();
    StageContextBind(nullptr, nullptr);
    StageDataRelease();
    ResetTaskSystem();
    ScriptErrorClearForTest();
  }
  // The pools and the game work cleared again, on the normal stage.
  static void Reset() {
    ResetTaskSystem();
    TestWalker();
    ClearTargetMarkers();
    SoundLogClear();
    gGameWork.stage_progress.current_stage = kNormalStage;
  }
  // Player p in the game with a weapon whose reserve is given.
  static void Join(int p, int32_t reserve, uint32_t weapon_kind = 0) {
    WeaponParams* params = GetWeaponParams();
    params->count = 2;
    params->rows[p].weapon_no = weapon_kind;
    params->rows[p].base_reserve = reserve;
    gGameWork.player[p].entry_state = 3;
    gGameWork.player[p].status = static_cast<uint8_t>(p);
  }
  static TaskObject* Briefing() {
    TaskObject* o = CreateTask(kGroupSceneTasks, kSceneTaskTargetBriefing);
    TargetBriefingScreenInit(o);
    return o;
  }
  // Updates up to and including update frame `frame`.
  static void RunTo(TaskObject* o, uint32_t frame) {
    while (TargetBriefingWork(o)->frame < frame) TargetBriefingUpdate(o);
  }
  static int Plays(int32_t cue) {
    int n = 0;
    for (uint32_t i = 0; i < SoundLogCount(); ++i) {
      SoundLogEntry e = SoundLogAt(i);
      n += e.call == kSoundCallPlay && e.cue == cue;
    }
    return n;
  }
  TempDataRoot root_;
};

TEST_F(StageStartTest, BriefingTimeLineSetsItsFlagsOnItsFrames) {
  Join(0, 9);
  StageParams* stage = CurrentStageParams();
  ASSERT_NE(stage, nullptr);
  stage->main_target_species = 2;
  TaskObject* o = Briefing();
  const TargetBriefingScreen* w = TargetBriefingWork(o);
  struct Step {
    uint32_t frame, flags;
    float panel_alpha, slide;
  };
  const Step steps[] = {
      {1, kBriefingBackground, 0, 320},
      {29, kBriefingBackground, 0, 320},
      {30, kBriefingBackground | kBriefingPanels, 1 / 30.0f, 320},
      {59, kBriefingBackground | kBriefingPanels, 1, 320},
      {60, kBriefingBackground | kBriefingPanels, 1, 288},
      {69, kBriefingBackground | kBriefingPanels, 1, 0},
      {180, kBriefingBackground | kBriefingPanels | kBriefingMarkers, 1, 0},
      {320, kBriefingBackground | kBriefingPanels | kBriefingMarkers | kBriefingIcons, 1, 0},
      {399, kBriefingBackground | kBriefingPanels | kBriefingMarkers | kBriefingIcons, 1, 0},
      {400, kBriefingBackground | kBriefingPanels | kBriefingMarkers | kBriefingIcons | kBriefingDone, 1, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.frame);
    RunTo(o, s.frame);
    EXPECT_EQ(w->flags, s.flags);
    EXPECT_NEAR(w->panel_alpha, s.panel_alpha, 1e-4);
    EXPECT_FLOAT_EQ(w->slide, s.slide);
    EXPECT_FLOAT_EQ(w->shade_alpha, 1.0f);
    EXPECT_EQ(TargetBriefingDone(o), s.frame >= 400);
    // The markers go on kind 2's two points once, with their cue.
    const TargetMarker* m = GetTargetMarker(1);
    EXPECT_EQ(m->used && m->kind == kBriefingKind, s.frame >= 180);
    EXPECT_EQ(Plays(kCueBriefingMarkers), s.frame >= 180 ? 1 : 0);
  }
  EXPECT_FLOAT_EQ(GetTargetMarker(0)->x, 130.0f);
  EXPECT_FLOAT_EQ(GetTargetMarker(1)->y, 249.0f);
  EXPECT_FALSE(GetTargetMarker(2)->used);
}

TEST_F(StageStartTest, CountUpFollowsTheLargestReserve) {
  struct Case {
    const char* name;
    int32_t reserve[2];  // -1: not in the game
    int32_t period;
    uint32_t last_step;  // update frame of the last increase (0: none)
    int32_t shown[2];
  };
  const Case cases[] = {
      {"one player with 9", {9, -1}, 10, 189, {9, 0}},
      {"two players, the larger leads", {9, 30}, 3, 189, {9, 30}},
      {"the second player alone", {-1, 45}, 2, 189, {0, 45}},
      {"a reserve of 0 counts nothing", {0, -1}, 0, 0, {0, 0}},
      {"nobody in the game", {-1, -1}, 0, 0, {0, 0}},
      {"the largest reserve steps every frame", {60, 2}, 1, 159, {60, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    for (int p = 0; p < 2; ++p)
      if (c.reserve[p] >= 0) Join(p, c.reserve[p]);
    TaskObject* o = Briefing();
    const TargetBriefingScreen* w = TargetBriefingWork(o);
    EXPECT_EQ(w->period, c.period);
    RunTo(o, 99);
    EXPECT_EQ(w->shown[0] + w->shown[1], 0) << "the count-up starts at update frame 100";
    if (c.last_step > 0) {
      RunTo(o, c.last_step - 1);
      EXPECT_LT(w->shown[0] + w->shown[1], c.shown[0] + c.shown[1]);
    }
    RunTo(o, 400);
    EXPECT_EQ(w->shown[0], c.shown[0]);
    EXPECT_EQ(w->shown[1], c.shown[1]);
    EXPECT_EQ(Plays(kCueBriefingCount), c.shown[0] + c.shown[1]) << "one cue an increase";
  }
  // Reserves past 90 (unlimited ones) still count, every frame.
  EXPECT_EQ(BriefingPeriod(99), 1);
  EXPECT_EQ(BriefingPeriod(-3), 0);
}

TEST_F(StageStartTest, IconsPopInTurnAndOutOfRangeStagesAreHeldToTheTables) {
  EXPECT_FLOAT_EQ(BriefingIconX(3, 0), 280.0f);
  EXPECT_FLOAT_EQ(BriefingIconX(3, 1), 320.0f);
  EXPECT_FLOAT_EQ(BriefingIconX(3, 2), 360.0f);
  EXPECT_FLOAT_EQ(BriefingIconX(7, 6), 440.0f);
  struct Case {
    const char* name;
    int32_t species, kill_num;
    int32_t kind, icons;
  };
  const Case cases[] = {
      {"three icons", 5, 3, 5, 3},        {"the king", 10, 1, 10, 1},
      {"no icon", 0, 0, 0, 0},            {"more kills than icons", 1, 9, 1, 7},
      {"a negative kill count", 1, -2, 1, 0}, {"species past the table", 11, 2, 0, 2},
      {"a negative species", -1, 2, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    StageParams* stage = CurrentStageParams();
    stage->main_target_species = c.species;
    stage->stage_clear_main_target_kill_num = c.kill_num;
    TaskObject* o = Briefing();
    const TargetBriefingScreen* w = TargetBriefingWork(o);
    EXPECT_EQ(w->kind, c.kind);
    EXPECT_EQ(w->icon_count, c.icons);
    EXPECT_EQ(w->icon_count_odd, c.icons % 2);
    // Each icon pops from 2.0 to 1.0 in 10 frames (from frame 320 on), then
    // the next one.
    for (int j = 0; j < c.icons; ++j) {
      RunTo(o, 320 + 10 * j + 8);
      EXPECT_GT(w->icon_scale[j], 1.0f) << j;
      RunTo(o, 320 + 10 * j + 9);
      EXPECT_FLOAT_EQ(w->icon_scale[j], 1.0f) << j;
    }
    RunTo(o, 400);
    EXPECT_EQ(Plays(kCueBriefingIcon), c.icons);
    EXPECT_EQ(w->current_icon, c.icons > 0 ? c.icons - 1 : 0);
    EXPECT_EQ(BriefingPointCount(w->kind), 2);
  }
  EXPECT_EQ(BriefingPoints(11), nullptr);
  EXPECT_EQ(BriefingPointCount(-1), 0);
  EXPECT_EQ(BriefingTextureList(11), nullptr);
}

TEST_F(StageStartTest, BriefingFadeOutReachesBlackInItsFrames) {
  TaskObject* o = Briefing();
  RunTo(o, 10);
  TargetBriefingFadeOut(o, 30);
  for (int i = 0; i < 29; ++i) TargetBriefingUpdate(o);
  EXPECT_FALSE(TargetBriefingFadedOut(o));
  TargetBriefingUpdate(o);
  EXPECT_TRUE(TargetBriefingFadedOut(o));
}

// The stage start on sequence slot 0 with the fades on slot 1.
class StageStartPhaseTest : public StageStartTest {
 protected:
  void Start(SequenceStep phase) {
    StartSequenceSlot(phase, 0);
    StartSequenceSlot(FadeTask, 1);
  }
  // Frames until slot 0 runs `until` (at most limit); -1 if it never does.
  static int FramesUntil(SequenceStep until, int limit) {
    for (int f = 1; f <= limit; ++f) {
      RunSequenceSlots();
      if (GetSequenceSlot(0)->step == until) return f;
    }
    return -1;
  }
};

TEST_F(StageStartPhaseTest, FirstStageRunsTheWholeBriefingThenFadesIntoPlay) {
  Join(0, 6);
  gGameWork.play.head.frames = 77;
  Start(StageStartPhase);
  // The init, 400 briefing frames, the frame that sees the briefing done
  // and starts the fades, 30 frames of fade-out and the exit's frame.
  EXPECT_EQ(FramesUntil(GamePlayStep, 500), 433);
  EXPECT_EQ(gGameWork.current_phase, kPhaseGamePlay);
  EXPECT_EQ(GetStageStartState()->briefing, nullptr);
  EXPECT_EQ(GetStageStartState()->camera, nullptr);
  EXPECT_FALSE(StageStartCameraInUse());
  // The stage's frame count runs on through the stage start's scene updates.
  EXPECT_EQ(gGameWork.play.head.play_start_frame, 77u + 432u);
  EXPECT_EQ(gGameWork.play.head.banner_end_frame, 77u + 432u);
  for (uint32_t i = 0; i < GetTaskGroup(kGroupSceneTasks)->count; ++i)
    EXPECT_FALSE(TaskGroupObject(kGroupSceneTasks, i)->active);
  for (uint32_t i = 0; i < GetTaskGroup(kGroupCameras)->count; ++i) {
    const TaskObject* c = TaskGroupObject(kGroupCameras, i);
    EXPECT_FALSE(c->active && c->kind == kCameraScene);
  }
  EXPECT_EQ(FadeGetState(0), static_cast<uint32_t>(kFadeIn));
  EXPECT_EQ(FadeGetState(1), static_cast<uint32_t>(kFadeIn));
}

TEST_F(StageStartPhaseTest, AFullSceneGroupSkipsTheBriefingAndStillHandsOnToPlay) {
  // Filled with tasks of a kind that has no set-up and does nothing.
  while (CreateTask(kGroupSceneTasks, 6) != nullptr) {
  }
  Start(StageStartPhase);
  // The init, the frame that finds nothing to wait for and starts the
  // fades, 30 frames of monitor 1's fade and the exit's frame.
  EXPECT_EQ(FramesUntil(GamePlayStep, 100), 33);
  EXPECT_EQ(gGameWork.current_phase, kPhaseGamePlay);
}

TEST_F(StageStartPhaseTest, OnlyALaterStageCanBeSkipped) {
  struct Case {
    const char* name;
    uint32_t stages_played;
    bool pressed;
    StageStartDecision decision;
  };
  const Case cases[] = {
      {"first stage, start pressed", 0, true, kStageStartRunning},
      {"later stage, nothing pressed", 1, false, kStageStartRunning},
      {"later stage, start pressed", 2, true, kStageStartFadeRequested},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearSequenceSlots();
    Reset();
    gGameWork.stage_progress.stages_played = c.stages_played;
    Start(StageStartPhase);
    RunSequenceSlots();  // the init
    RunSequenceSlots();
    EXPECT_EQ(StageStartDecide(c.pressed), c.decision);
  }
  // Skipped on a later stage: 30 frames of fade-out, then play.
  EXPECT_EQ(FramesUntil(GamePlayStep, 100), 32);
}

TEST_F(StageStartPhaseTest, BonusStartEndsWithItsScriptOrAtOnceWithoutOne) {
  struct Case {
    const char* name;
    std::string stage_name;
    const char* script;
    int frames;  // until the bonus play step: the init, the decision, 30 of fade, the exit
  };
  const std::string long_name(300, 'b');
  const Case cases[] = {
      {"the script ends it", "bonus", kEndingScript, 33},
      {"a path that does not fit ends it", long_name, kEndlessScript, 33},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearSequenceSlots();
    StageDataRelease();
    root_.Write("lua/stage/stage_list.lua", "stage_list = { { 100, \"" + c.stage_name + "\" }, { -1, \"\" } }\n");
    StageDataInit();
    Reset();
    ScriptErrorClearForTest();
    gGameWork.stage_progress.current_stage = kBonusStage;
    Start(BonusStageStartPhase);
    EXPECT_EQ(FramesUntil(BonusStageStart, 200), c.frames);
    EXPECT_EQ(gGameWork.current_phase, kPhaseBonusStage);
    EXPECT_EQ(ScriptErrorText(), nullptr);
    EXPECT_EQ(GetBonusStageStartState()->overlay, nullptr);
  }
}

TEST_F(StageStartPhaseTest, BonusStartEndsOnAStartWhileItsScriptRuns) {
  root_.Write("lua/stage/bonus/st_start_script.lua", kEndlessScript);
  gGameWork.stage_progress.current_stage = kBonusStage;
  Start(BonusStageStartPhase);
  for (int i = 0; i < 50; ++i) RunSequenceSlots();
  EXPECT_FALSE(GetBonusStageStartState()->decided);
  EXPECT_TRUE(BonusStageStartDecide(true));
  EXPECT_EQ(FramesUntil(BonusStageStart, 100), 32);
}

TEST_F(StageStartTest, FadeOverlayRunsOnlyOnceStarted) {
  TaskObject* o = CreateTask(kGroupSceneTasks, kSceneTaskFadeOverlay);
  FadeOverlayScreen(o);
  EXPECT_EQ(o->visible, 1);
  for (int i = 0; i < 40; ++i) FadeOverlayUpdate(o);
  EXPECT_FALSE(FadeOverlayDone(o));
  FadeOverlayStart(o, 30);
  for (int i = 0; i < 29; ++i) FadeOverlayUpdate(o);
  EXPECT_FALSE(FadeOverlayDone(o));
  FadeOverlayUpdate(o);
  EXPECT_TRUE(FadeOverlayDone(o));
}

}  // namespace
