// The game-play step: the frame's fixed call order, the stage-end table of
// every stage kind, the end sub-states' bounded waits, an ended stage's
// presentation before the continue or game over, and the clean-up.
#include "framework/game_play.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cabinet/ranking.h"
#include "cabinet/settings.h"
#include "effect/continue_overlay.h"
#include "effect/cut_in.h"
#include "effect/entry_links.h"
#include "enemy/egg.h"
#include "framework/bitset.h"
#include "framework/enemy_param.h"
#include "framework/fade.h"
#include "framework/game_work.h"
#include "framework/lua_runner.h"
#include "framework/player_entry.h"
#include "framework/player_record.h"
#include "framework/player_walker.h"
#include "framework/sequence.h"
#include "framework/stage_end.h"
#include "framework/stage_progress.h"
#include "framework/stage_table.h"
#include "framework/task.h"
#include "render/camera_object.h"
#include "render/scene_render.h"
#include "render/world_props.h"
#include "sound/game_sound.h"
#include "tests/data/data_test_util.h"

namespace {

// These ids must match the stage_list that SetUp writes; the four stages have stage_kind 0, 1, 2
// and 3 in this order.
constexpr int32_t kNormal = 10, kEgg = 100, kHunt = 101, kBridge = 102;
// Goes into the hunt stage's script and into the judge cases, so the limit and the kills tested
// against it move together.
constexpr int32_t kHuntKills = 3;

std::vector<std::string> g_steps;
// Sets the count of kill list 1 alone and leaves the list's entries as they are. UseStage puts the
// count back to 0.
void Kills(uint32_t n) { GetKillOrderList(1)->count = n; }
void Record(const char* step) { g_steps.push_back(step); }

// Gives each test a temporary data root with one small stage for each of four stage kinds. The
// walker is a plain member and not a task object, so tests set its fields directly and have to
// mark it active by hand. Most of what the tests touch lives in gGameWork, which outlasts the
// fixture; SetUp and UseStage therefore put the parts they need back to a known state.
class GamePlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_.Write("lua/common_lua/common_def.lua", "END_OF_LIST = -1\n");
    root_.Write("lua/stage/stage_list.lua",
                "stage_list = { { 10, \"normal\" }, { 100, \"egg\" }, { 101, \"hunt\" }, { 102, \"bridge\" },"
                " { -1, \"\" } }\n");
    root_.Write("lua/stage/normal/stage_param.lua", "stage_kind = 0\nstage_time_limit = 90\n");
    root_.Write("lua/stage/egg/stage_param.lua", "stage_kind = 1\nstage_time_limit = 60\n");
    root_.Write("lua/stage/hunt/stage_param.lua",
                "stage_kind = 2\nstage_time_limit = 60\nstage_tree_hunting_clear_kill_num = " +
                    std::to_string(kHuntKills) + "\n");
    root_.Write("lua/stage/bridge/stage_param.lua", "stage_kind = 3\nstage_time_limit = 60\n");
    // Twenty egg records: more than the prop group's sixteen slots.
    std::string objects = "stage_obj_param = {\n";
    for (int i = 0; i < 20; ++i) objects += "  { 0, " + std::to_string(i) + ", 0.0, 0.0, 0.0, 1.0 },\n";
    root_.Write("lua/stage/egg/stage_obj_param.lua", objects + "  { -1 },\n}\n");
    root_.Write("lua/stage/hunt/enemy_param.lua",
                "enemy_param = {\n  { 1, 0, 5, 0, 0.0, 0.0, 0.0, 0.0, \"none\" },\n  { -1 },\n}\n");
    StageDataInit();
    ResetTaskSystem();
    // UseStage only writes current_stage; the stage lookups follow it through the function bound
    // here. TearDown unbinds it before the stage data is released.
    StageContextBind(StageProgressCurrentStage, nullptr);
    UseStage(kNormal);
    GamePlayResetSubstate();
    StageEndReset();
    memset(&walker_, 0, sizeof walker_);
    walker_.task.active = 1;
    gGameWork.play.objects.walker = &walker_;
    g_steps.clear();
  }
  void TearDown() override {
    // The hook would otherwise go on adding to g_steps from the frames of later tests.
    SetGameFrameTrace(nullptr);
    StageContextBind(nullptr, nullptr);
    StageDataRelease();
    ResetTaskSystem();
  }

  // Switches the stage and zeroes the whole head, so time_left, main_targets_left and end_result
  // start at 0. A test that wants a normal stage to go on must set both the time and the targets
  // afterwards: with 0 targets left the stage counts as cleared.
  static void UseStage(int32_t id) {
    gGameWork.stage_progress.current_stage = id;
    memset(&gGameWork.play.head, 0, sizeof gGameWork.play.head);
    StageEndReset();
    for (int list = 0; list < 2; ++list) GetKillOrderList(list)->count = 0;
  }
  static GamePlayStateHead& Head() { return gGameWork.play.head; }

  TempDataRoot root_;
  PlayerWalker walker_;
};

TEST_F(GamePlayTest, TheFrameRunsItsStepsInTheirFixedOrderAndAllDownFreezesAllButSceneTasksAndSound) {
  SetGameFrameTrace(Record);
  GameFrameUpdate();
  const std::vector<std::string> play = {
      "time",   "shots",       "prop hits", "rocket hits", "enemy hits", "weapons",          "cameras", "stage parts",
      "banner", "player",      "projectiles", "enemies",   "enemy collisions", "props",      "effects", "scene tasks",
      "sound"};
  // Comparing the whole list catches a step that is missing, added or swapped, not just one that
  // is out of place.
  EXPECT_EQ(g_steps, play);
  EXPECT_EQ(Head().frames, 1u);

  g_steps.clear();
  // A stored result is enough to freeze the world: no walker has to be down, since the judge keeps
  // a result it finds.
  Head().end_result = kEndAllDown;
  GameFrameUpdate();
  EXPECT_EQ(g_steps, (std::vector<std::string>{"scene tasks", "sound"}));
  EXPECT_EQ(Head().frames, 1u) << "the world stands still";
}

struct BannerCase {
  const char* name;
  int32_t stage;
  uint32_t played;  // stages played before this one
  int32_t phase;
  bool no_time_limit;  // DebugSwitches bit 14
  // The cut-in key the banner must use. A bonus stage gives 8 even with 3 stages played, and a
  // normal stage with 12 played gives 9.
  int32_t key;         // -1: no banner
};
const BannerCase kBannerCases[] = {
    {"a game's first stage", kNormal, 0, kPhaseGamePlay, false, 0},
    {"the 13th stage", kNormal, 12, kPhaseGamePlay, false, 9},
    {"a bonus stage", kEgg, 3, kPhaseGamePlay, false, 8},
    {"the time limit held back", kNormal, 1, kPhaseGamePlay, true, 0},
    {"the play demo shows none", kNormal, 0, kPhasePlayDemo, false, -1},
};

TEST_F(GamePlayTest, TheBannerPicksItsCutInByStageHoldsTheWalkerAndThenStartsTheTime) {
  for (const BannerCase& c : kBannerCases) {
    SCOPED_TRACE(c.name);
    ResetTaskSystem();
    UseStage(c.stage);
    GamePlayStageReset();
    gGameWork.current_phase = c.phase;
    gGameWork.stage_progress.stages_played = c.played;
    if (c.no_time_limit) BitSetOn(DebugSwitches, 14);
    // The case before leaves its hold and position state in the walker; a fresh one makes the hold
    // checked below come from this case's banner.
    memset(&walker_, 0, sizeof walker_);
    walker_.task.active = 1;
    gGameWork.play.objects.walker = &walker_;
    TaskObject* cut_in = CreateTask(kGroupSceneTasks, 15);
    ASSERT_NE(cut_in, nullptr);
    // The banner finds its cut-in through this pointer, and the task reset above has made the one
    // from the last case stale.
    gGameWork.play.objects.cut_in = cut_in;
    UpdateTaskGroup(kGroupSceneTasks);  // its set-up, as during the stage start

    GameFrameUpdate();
    if (c.key >= 0) {
      EXPECT_TRUE(CutInIsActive(cut_in));
      EXPECT_EQ(GetCutInWork(cut_in)->key, static_cast<uint32_t>(c.key));
      EXPECT_EQ(Head().players_active, 1);
      EXPECT_EQ(walker_.hold, 1) << "the walker waits for the banner";
      EXPECT_EQ(Head().banner_done, 0);
    } else {
      EXPECT_FALSE(CutInIsActive(cut_in));
      EXPECT_EQ(Head().players_active, 0);
    }
    // The bound turns a banner that does not end into a failed check below instead of a test that
    // hangs. The loop also stops on the very frame the banner ends, which is why banner_end_frame
    // can be compared with frames afterwards.
    for (int f = 0; f < kBannerFrames + 10 && !Head().banner_done; ++f) GameFrameUpdate();
    EXPECT_EQ(Head().banner_done, 1);
    EXPECT_EQ(walker_.hold, 0);
    // With the time limit held back the banner still finishes and frees the walker; the clock
    // alone stays stopped.
    EXPECT_EQ(Head().time_running, c.no_time_limit ? 0 : 1);
    EXPECT_EQ(Head().banner_end_frame, Head().frames);
    // The switch is a global that no reset in this loop is relied on to clear. Left on, it would
    // stop the time in the play demo case that follows, which expects it to run.
    BitSetOff(DebugSwitches, 14);
  }
}

struct JudgeCase {
  const char* name;
  int32_t stage;
  // A plain function pointer, so the lambdas in the table cannot capture anything; they reach the
  // world through the walker argument and gGameWork.
  void (*arrange)(PlayerWalker* walker);
  uint8_t result;
};

void TimeUp(PlayerWalker*) { gGameWork.play.head.time_left = 0; }
void TimeLeft(PlayerWalker*) { gGameWork.play.head.time_left = 600; }
// The ASSERT leaves only this helper, so on failure the case still runs on to its judge call with
// the test already marked as failed.
void EnemyPresent() { ASSERT_NE(CreateTask(kGroupEnemies, 5), nullptr); }

// Cases where two ends hold at once pin the order of the tests. On a normal stage a player down
// with 0 targets left is all down, 0 targets with 0 time is cleared, and no rounds with 0 time and
// 1 target is out of rounds; time over comes last. On the hunt stage 3 kills at time up clear and
// 2 fail, while an empty enemy group clears without a kill.
const JudgeCase kJudgeCases[] = {
    {"normal: playing on", kNormal, [](PlayerWalker* w) { TimeLeft(w); gGameWork.play.head.main_targets_left = 2; }, 0},
    {"normal: every player down beats a clear", kNormal,
     [](PlayerWalker* w) { TimeLeft(w); w->task.group_byte1 = 1; }, kEndAllDown},
    {"normal: no walker", kNormal, [](PlayerWalker*) { gGameWork.play.objects.walker = nullptr; }, kEndAllDown},
    {"normal: the last main target and the time in one frame", kNormal, TimeUp, kEndCleared},
    {"normal: out of rounds before time over", kNormal,
     [](PlayerWalker* w) { TimeUp(w); gGameWork.play.head.main_targets_left = 1; w->out_of_rounds = 1; },
     kEndOutOfRounds},
    {"normal: time over", kNormal, [](PlayerWalker* w) { TimeUp(w); gGameWork.play.head.main_targets_left = 1; },
     kEndTimeOver},
    {"egg: not clearable plays on even with 30 kills", kEgg, [](PlayerWalker* w) { TimeLeft(w); Kills(30); }, 0},
    {"egg: 30 kills clear", kEgg,
     [](PlayerWalker* w) { TimeLeft(w); Kills(30); GetBonusJudgeFlags()->clearable = 1; }, kEndCleared},
    {"egg: time up clears while clearable", kEgg, [](PlayerWalker* w) { TimeUp(w); GetBonusJudgeFlags()->clearable = 1; },
     kEndCleared},
    {"hunt: emptied of enemies clears at once", kHunt, TimeLeft, kEndCleared},
    {"hunt: enemies and time left play on", kHunt, [](PlayerWalker* w) { TimeLeft(w); EnemyPresent(); }, 0},
    {"hunt: time up with enough kills clears", kHunt,
     [](PlayerWalker* w) { TimeUp(w); EnemyPresent(); Kills(kHuntKills); }, kEndCleared},
    {"hunt: time up with too few kills fails", kHunt,
     [](PlayerWalker* w) { TimeUp(w); EnemyPresent(); Kills(kHuntKills - 1); }, kEndBonusFailed},
    {"hunt: out of rounds with too few kills fails", kHunt,
     [](PlayerWalker* w) { TimeLeft(w); EnemyPresent(); w->out_of_rounds = 1; }, kEndBonusFailed},
    {"bridge: no bridge is neither", kBridge, TimeUp, 0},
    {"bridge: ropes left and time up fail", kBridge, [](PlayerWalker* w) { TimeUp(w); CreateRopeBridge(); },
     kEndBonusFailed},
    {"bridge: a raptor on the bridge fails", kBridge,
     [](PlayerWalker* w) { TimeLeft(w); CreateRopeBridge(); GetBonusJudgeFlags()->bridge_reached = 1; },
     kEndBonusFailed},
    {"bridge: the end part done clears first", kBridge,
     [](PlayerWalker* w) {
       // Ropes are still there and the time is up, which alone would fail the stage; the finished
       // end part has to win over that.
       TimeUp(w);
       CreateRopeBridge();
       CreateBridgeEnd();
       // If the part was not created, done is not set and the result check fails, rather than the
       // test crashing on a null pointer.
       if (PropObject* end = GetBridgePart(kBridgeEnd)) end->done = 1;
     },
     kEndCleared},
};

TEST_F(GamePlayTest, StageEndTableGivesEachStageKindsResultInItsOrder) {
  for (const JudgeCase& c : kJudgeCases) {
    SCOPED_TRACE(c.name);
    // An enemy left from the case before would change the next one: the emptied hunt stage clears
    // just because its enemy group is empty.
    ResetTaskSystem();
    ResetRopeBridge();
    UseStage(c.stage);
    memset(&walker_, 0, sizeof walker_);
    walker_.task.active = 1;
    // Set again for every case, since the case without a walker nulls the pointer.
    gGameWork.play.objects.walker = &walker_;
    // Both players alive: a walker without the dead bytes.
    for (int p = 0; p < 2; ++p) gGameWork.player[p].flags = kPlayerPlaying;
    // Comes after UseStage and the walker reset, because both would wipe what the case sets up.
    c.arrange(&walker_);
    EXPECT_EQ(StageEndJudge(), c.result);
  }
  // A stored result stays, whatever the stage does.
  UseStage(kNormal);
  // With time and a target left a fresh judgement would be 0, so the time over checked below can
  // come from the stored result alone.
  Head().time_left = 600;
  Head().main_targets_left = 1;
  Head().end_result = kEndTimeOver;
  EXPECT_EQ(StageEndJudge(), kEndTimeOver);
}

TEST_F(GamePlayTest, EggStageFailsPastSixtyCarriedFramesInTotalAndWalksOnlyThePropPool) {
  UseStage(kEgg);
  ASSERT_EQ(StageObjCount(), 20u) << "more records than prop slots";
  Head().time_left = 600;
  GetBonusJudgeFlags()->clearable = 1;
  // With clearable set, 30 kills clear the egg stage on each judge call unless it has failed
  // first. Cleared below therefore reads as not failed yet.
  Kills(30);
  // Every prop slot holds an egg; the last one is carried.
  for (uint32_t i = 0; i < kPropPoolSize; ++i) {
    TaskObject* o = CreateTask(kGroupProps, 0);
    ASSERT_NE(o, nullptr);
    reinterpret_cast<EggWork*>(o)->type = 0;
  }
  // The last slot, so a walk that stops one short of the pool would miss the carried egg.
  TaskObject* carried = TaskGroupObject(kGroupProps, kPropPoolSize - 1);
  carried->group_byte2 = kEggCarried;
  // Two carries of 30 frames, then one more frame.
  for (int f = 0; f < 30; ++f) EXPECT_EQ(StageEndJudge(), kEndCleared) << "not failed yet, then cleared";
  // A call with the egg at rest neither adds to its count nor clears it, so the second carry goes
  // on from 30.
  carried->group_byte2 = kEggResting;
  EXPECT_EQ(StageEndJudge(), kEndCleared);
  carried->group_byte2 = kEggCarried;
  for (int f = 0; f < 30; ++f) StageEndJudge();
  // 30 + 30 = 60 is still allowed; the next call makes it 61 and fails the stage.
  EXPECT_EQ(EggCarriedFrames(kPropPoolSize - 1), 60u);
  EXPECT_EQ(StageEndJudge(), kEndBonusFailed) << "the failed test comes before the clear";
  // The index just past the pool gives 0, although with 20 stage records 16 is still a valid
  // record number.
  EXPECT_EQ(EggCarriedFrames(kPropPoolSize), 0u);
}

TEST_F(GamePlayTest, EndWaitsOnAMissingCutInAreBoundedAndHandOnToTheContinueFlow) {
  // No playing player holds a round (result 4) and there is no cut-in
  // player: the presentation never reaches its frame, so only the bound
  // ends the wait.
  Head().time_left = 0;
  // One target keeps the stage from being cleared. Out of rounds and time over both hold then, and
  // out of rounds is the one tested first.
  Head().main_targets_left = 1;
  StartSequenceSlot(GamePlayStep, 0);
  ActivateSlot(0);
  testing::internal::CaptureStdout();
  int frames = 0;
  // The step itself has to give up slot 0. The 50 extra frames leave room for the states around
  // the wait, and the bound keeps a lost hand-over from looping for ever.
  while (IsSlotActive(0) && frames < kEndPresentationWaitLimit + 50) {
    GamePlayStep(GetSequenceSlot(0));
    ++frames;
  }
  // No ASSERT stands between the capture and this line, as an early return would leave stdout
  // captured for the tests that follow.
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_FALSE(IsSlotActive(0)) << "slot 0 waits for the continue flow";
  EXPECT_EQ(GamePlaySubstate(), kSubstateEndStart);
  // Shows that the wait ran its full length and was not skipped for want of a cut-in.
  EXPECT_GT(frames, kEndPresentationWaitLimit);
  EXPECT_NE(log.find("gave up waiting"), std::string::npos) << log;
  EXPECT_EQ(Head().end_result, kEndOutOfRounds);
  EXPECT_EQ(Head().time_running, 0) << "the stop ends the time";

  // Sub-state 5 from the continue flow: the fade, then (fades bounded too)
  // the stage exit.
  GamePlayEnterSubstate5();
  EXPECT_EQ(GamePlaySubstate5Flag(), 1);
  GamePlayStep(GetSequenceSlot(0));
  EXPECT_EQ(GamePlaySubstate(), kSubstateLeave);
  EXPECT_EQ(Head().game_finished, 1);
  // The next game starts with the flag clear: its own game over is entered.
  GamePlayNewGame();
  EXPECT_EQ(GamePlaySubstate(), kSubstateEndStart);
  EXPECT_EQ(GamePlaySubstate5Flag(), 0);
}

// Lets an enemy stay in its group, where the judge sees it, without moving or acting.
void NoUpdate(TaskObject*) {}

struct FailedEndCase {
  const char* name;
  int32_t stage;
  void (*arrange)(PlayerWalker* walker);
  uint8_t result;
};
// Each arrangement leaves one way to fail. The loop below loads the gun with 6 rounds and leaves 1
// target, so TimeUp alone gives time over, and emptying the magazine with time left gives out of
// rounds. The hunt case has 0 kills against the 3 it needs.
const FailedEndCase kFailedEnds[] = {
    {"every player down", kNormal, [](PlayerWalker* w) { TimeLeft(w); w->task.group_byte1 = 1; }, kEndAllDown},
    {"a bonus stage failed", kHunt,
     [](PlayerWalker* w) {
       TimeUp(w);
       // An enemy that stands still: the stage is judged, not played.
       TaskObject* e = CreateTask(kGroupEnemies, 5);
       ASSERT_NE(e, nullptr);
       SetTaskUpdate(e, NoUpdate);
     },
     kEndBonusFailed},
    {"time over", kNormal, TimeUp, kEndTimeOver},
    {"out of rounds", kNormal, [](PlayerWalker* w) { TimeLeft(w); w->weapons[0].slots[kSlotGun].magazine = 0; },
     kEndOutOfRounds},
};

// Moves on by one character after a match, so overlapping matches count too: "aa" is found twice
// in "aaa".
size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// One player's stage ends in failure. Frame by frame, as the frame loop runs
// them, the game play (slot 0) and the player entry (slot 2): the player
// stays in play with no continue and no game-over fade until the
// presentation has run (the jingle over and, with a result cut-in, its
// frame 120 reached); then the continue, or with CONTINUE off the game-over
// fade, starts once.
TEST_F(GamePlayTest, AFailedStageShowsItsPresentationBeforeTheContinueOrGameOverStarts) {
  for (const FailedEndCase& c : kFailedEnds) {
    for (const bool continue_on : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (continue_on ? ", CONTINUE on" : ", CONTINUE off"));
      ResetTaskSystem();
      ClearSequenceSlots();
      GameSoundReset();
      UseStage(c.stage);
      ScriptErrorClearForTest();  // the fixture's stages lack files the slot's step would stop on
      // Clears the sub-state 5 flag that a round with CONTINUE off leaves set; the loop below
      // would take that flag for an early end.
      GamePlayNewGame();
      gGameWork.current_phase = kPhaseGamePlay;
      GetGameSettings()[kSettingContinue] = continue_on ? 1 : 0;
      RankingFillDefaults(RankingTable(0), 0, 0);
      RankingFillDefaults(RankingTable(1), 0, 0);
      memset(&walker_, 0, sizeof walker_);
      walker_.task.active = 1;
      // An empty gun would end the stage as out of rounds before the time over case could show its
      // own result.
      walker_.weapons[0].slots[kSlotGun].magazine = 6;
      gGameWork.play.objects.walker = &walker_;
      gGameWork.player[0].entry_state = kEntryPlaying;
      gGameWork.player[0].flags = kPlayerPlaying;
      gGameWork.player[1].player_number = 1;
      Head().banner_done = 1;
      Head().main_targets_left = 1;
      TaskObject* cut_in = CreateTask(kGroupSceneTasks, 15);
      ASSERT_NE(cut_in, nullptr);
      gGameWork.play.objects.cut_in = cut_in;
      UpdateTaskGroup(kGroupSceneTasks);  // its set-up
      EntryOverlaysStart();
      UpdateTaskGroup(kGroupOverlays);  // theirs
      // Has to follow UseStage and the values set above, since it changes some of them, such as
      // the magazine.
      c.arrange(&walker_);
      StartSequenceSlot(GamePlayStep, 0);
      StartSequenceSlot(FadeTaskStart, 1);
      StartSequenceSlot(PlayerEntryUpdate, 2);

      const PlayerRecord& player = gGameWork.player[0];
      testing::internal::CaptureStdout();
      int started = -1;
      bool presented = false;  // the jingle over and the cut-in shown when it began
      std::string broke;       // what left the play early, on which frame
      for (int f = 0; f < kEndPresentationWaitLimit && started < 0 && broke.empty(); ++f) {
        RunSequenceSlots();
        // Tested before the early-end conditions: on the frame the game end is counted, the entry
        // state or the continue may change as well, and that is the right moment for it.
        if (player.game_end_count != 0) {
          started = f;
          // An all-down end has no result cut-in to wait for, so there the jingle alone decides.
          presented = JingleIsIdle() && (c.result == kEndAllDown || CutInFrameReached(cut_in, kEndCutInFrame));
        } else if (player.entry_state != kEntryPlaying || ContinueIsRunning(0) != 0 || GamePlaySubstate5Flag() != 0 ||
                   GamePlaySubstate() == kSubstateGameOverFade) {
          broke = "left the play without a game end on frame " + std::to_string(f);
        }
      }
      // A while longer (within the game-over fade's 25 frames): nothing
      // starts again.
      for (int f = 0; f < 20 && started >= 0; ++f) RunSequenceSlots();
      const std::string log = testing::internal::GetCapturedStdout();
      EXPECT_EQ(broke, "") << log;
      ASSERT_GE(started, 0) << "no continue or game over\n" << log;
      EXPECT_TRUE(presented) << "started on frame " << started;
      EXPECT_EQ(Head().end_result, c.result);
      // The presentation must finish by itself; a wait that ran into its bound would also reach
      // the continue, but too late and with this line in the log.
      EXPECT_EQ(Count(log, "gave up waiting"), 0u) << log;
      // Still 1 after the 20 further frames, so the game end is not booked a second time.
      EXPECT_EQ(player.game_end_count, 1u);
      if (continue_on) {
        EXPECT_EQ(player.entry_state, kEntryCountdown);
        EXPECT_EQ(ContinueIsRunning(0), 1);
        EXPECT_EQ(Count(log, "end sub-state 5 "), 0u) << log;
      } else {
        EXPECT_EQ(ContinueIsRunning(0), 0);
        EXPECT_EQ(Count(log, "end sub-state 5 "), 1u) << "the game-over fade, once\n" << log;
        EXPECT_EQ(Head().game_finished, 1);
      }
    }
  }
}

TEST_F(GamePlayTest, CleanupNullsEveryObjectPointerOfTheGamePlayBlock) {
  GamePlayObjects& o = gGameWork.play.objects;
  // Real task objects stand behind these pointers, not the fixture's walker, so the clean-up can
  // take them down as it would in play.
  o.walker = reinterpret_cast<PlayerWalker*>(CreateTask(kGroupPlayer, 0));
  o.game_camera = CreateTask(kGroupCameras, 3);
  // The scene's current camera points inside the camera object, so nulling game_camera is not
  // enough; the clean-up has to drop this pointer too.
  SetCamera(&reinterpret_cast<CameraObject*>(o.game_camera)->record);
  o.hud = CreateTask(kGroupSceneTasks, 0);
  o.cut_in = CreateTask(kGroupSceneTasks, 1);
  o.shot_impact = CreateTask(kGroupEffects, 3);
  ASSERT_NE(o.walker, nullptr);
  ASSERT_NE(o.cut_in, nullptr);
  GameEndCleanupAll();
  EXPECT_EQ(o.walker, nullptr);
  EXPECT_EQ(o.game_camera, nullptr);
  EXPECT_EQ(o.hud, nullptr);
  EXPECT_EQ(o.cut_in, nullptr);
  EXPECT_EQ(o.shot_impact, nullptr);
  EXPECT_EQ(GetPlayerWalker(), nullptr);
  EXPECT_EQ(GetGameCamera(), nullptr);
  EXPECT_EQ(GetCurrentCamera(), nullptr) << "the scene render keeps no view from a cleared camera";
}

TEST_F(GamePlayTest, TheClearBonusIsTheFramesSinceTheBannerForPlayersInTheStage) {
  struct Case {
    const char* name;
    int32_t stage;
    uint32_t entry[2];
    uint8_t counted[2];
    uint32_t bonus[2];
  };
  const Case cases[] = {
      {"playing and in the continue countdown", kNormal, {kEntryPlaying, kEntryCountdown}, {1, 1}, {600, 600}},
      {"a player whose stage is not counted", kNormal, {kEntryPlaying, kEntryPlaying}, {1, 0}, {600, 0}},
      {"a player not in the game", kNormal, {kEntryPlaying, 0}, {1, 1}, {600, 0}},
      {"no bonus on a bonus stage", kEgg, {kEntryPlaying, kEntryPlaying}, {1, 1}, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseStage(c.stage);
    // Zeroed for each case, or the 600 booked by one case could pass for the next one's result.
    memset(gGameWork.player, 0, sizeof gGameWork.player);
    memset(gGameWork.player_stats, 0, sizeof gGameWork.player_stats);
    // 1000 - 400 = 600 frames since the banner, the bonus a player gets who is in the game and
    // whose stage is counted.
    Head().frames = 1000;
    Head().banner_end_frame = 400;
    for (int p = 0; p < 2; ++p) {
      gGameWork.player[p].entry_state = c.entry[p];
      Head().stage_counted[p] = c.counted[p];
    }
    AddClearBonus();
    for (int p = 0; p < 2; ++p) {
      // The bonus is booked in two places, the play log and the stage stats, and both must agree.
      EXPECT_EQ(GetPlayerPlayLog(p)->bonus, c.bonus[p]) << "player " << p;
      EXPECT_EQ(GetPlayerStageStats(p)->bonus, c.bonus[p]) << "player " << p;
    }
  }
}

TEST_F(GamePlayTest, StageEndStopHaltsTheWalkAndBooksTheRouteWalked) {
  struct Case {
    const char* name;
    uint8_t touch_mode;
    uint8_t after;  // touch mode after the stop
  };
  const Case cases[] = {{"a walking touch mode ends", 2, kTouchWalkEnded},
                        {"the ring mode of stage kind 2 stays", kTouchRing, kTouchRing}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseStage(kNormal);
    // Without this the 12 booked in the first case could hide a second stop that books nothing.
    memset(gGameWork.player_stats, 0, sizeof gGameWork.player_stats);
    Head().time_running = 1;
    walker_.touch_mode = c.touch_mode;
    walker_.route.count = 5;
    // Booked as 12: the fraction is cut off, not rounded to 13.
    walker_.route.length = 12.7f;
    walker_.route_shown = 1;
    walker_.touch_lock_id = 4;
    StageEndStop();
    EXPECT_EQ(Head().time_running, 0);
    // The touch mode is the one thing the two cases differ in; the route, the lock and the walker
    // state are cleared in the ring mode as well.
    EXPECT_EQ(walker_.touch_mode, c.after);
    EXPECT_EQ(walker_.route.count, 0u);
    EXPECT_EQ(walker_.route_shown, 0);
    EXPECT_EQ(walker_.touch_lock_id, -1);
    EXPECT_EQ(GetWalkerState(&walker_), kWalkerWait);
    for (int p = 0; p < 2; ++p) EXPECT_EQ(GetPlayerStageStats(p)->walk_distance, 12u) << "truncated, for both";
  }
}

}  // namespace
