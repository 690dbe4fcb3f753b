// The staff roll: rows read and mended from small roll files, the speed
// that makes the whole roll pass in scroll_frame frames, the closing, an
// empty roll closing at once, and the phase's exit restoring the game state
// and submitting the results once.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cabinet/ranking.h"
#include "cabinet/settings.h"
#include "cabinet/touch_panel.h"
#include "framework/data_root.h"
#include "framework/fade.h"
#include "framework/game_work.h"
#include "framework/lua_runner.h"
#include "framework/sequence.h"
#include "framework/task.h"
#include "screen/phases.h"
#include "screen/staff_roll.h"
#include "tests/hostile_globals.h"
#include "tests/scratch_folder.h"

namespace {

void Touch(uint32_t pressed) { const_cast<TouchInput*>(GetTouchInput())->pressed = pressed; }

class StaffRollTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = NewScratchSubfolder("staff_roll");
    ASSERT_FALSE(root_.empty());
    DataRootSet(root_.c_str());
    ResetTaskSystem();
    Touch(0);
  }
  void TearDown() override {
    StaffRollFree();
    ResetTaskSystem();
    Touch(0);
    ScriptErrorClearForTest();
    std::string cmd = "rm -rf '" + root_ + "'";
    ASSERT_EQ(system(cmd.c_str()), 0);
    DataRootSet(kDefaultDataRoot);
  }
  // The roll phase's set-up as a game after its last stage leaves it:
  // player 1 in the game with a result to submit, a stale walker.
  void PreparePhase(const char* roll) const {
    Roll(roll);
    // The stage's camera script starts the roll on its first frame.
    File("lua/stage/staff_roll_01/demo_camera_scr.lua", "function demo_camera_script() start_staff_roll() end\n");
    mkdir((root_ + "/lua/texture").c_str(), 0755);
    for (const char* list : {"texture_list_game_common.lua", "texture_list_staff_roll.lua"})
      File(std::string("lua/texture/") + list, "texture_list = { { \"end\" } }\n");
    RankingFillDefaults(RankingTable(0), 0, 0);
    RankingFillDefaults(RankingTable(1), 0, 0);
    gGameWork.play.head.stage_counted[0] = 1;
    gGameWork.play.head.frames = 4321;
    gGameWork.play.objects.walker = reinterpret_cast<PlayerWalker*>(&gGameWork);  // stale after the roll
    gGameWork.player[0].entry_state = 3;
    gGameWork.player[0].flags = kPlayerPlaying;
    gGameWork.player_stats[0].total_score = 987654.0f;
  }
  // Writes lua/stage/staff_roll_01/staff_roll.lua below the test root.
  void Roll(const std::string& body) const {
    std::string dir = root_ + "/lua";
    mkdir(dir.c_str(), 0755);
    mkdir((dir += "/stage").c_str(), 0755);
    mkdir((dir += "/staff_roll_01").c_str(), 0755);
    FILE* f = fopen((dir + "/staff_roll.lua").c_str(), "w");
    ASSERT_NE(f, nullptr);
    fputs(body.c_str(), f);
    fclose(f);
  }
  void File(const std::string& relative, const std::string& body) const {
    FILE* f = fopen((root_ + "/" + relative).c_str(), "w");
    ASSERT_NE(f, nullptr) << relative;
    fputs(body.c_str(), f);
    fclose(f);
  }
  static TaskObject* Load() {
    TaskObject* t = CreateStaffRollScreen();
    EXPECT_NE(t, nullptr);
    StaffRollLoad(t);
    return t;
  }
  std::string root_;
};

const char kRoll[] =
    "staff_tbl = {\n"
    "  { -2, 'BIG', 1, 0xFFFFFF },\n"      // height 32
    "  { -2, 'small', 0, 0x80FF10 },\n"    // height 16
    "  { 3, '', 2, 0xFFFFFF },\n"          // sprite 3 x 2: 56
    "  { 0, '', 3, 0xFFFFFF },\n"          // empty: sprite 0 x 3: 84
    "  { -1, '', 0, 0 },\n"
    "  { -2, 'after the end', 1, 0 },\n"
    "}\n"
    "scroll_frame = 600\n"
    "scroll_pos = 7\n";

TEST_F(StaffRollTest, RowsColoursAndTheSpeedOfTheWholeRoll) {
  Roll(kRoll);
  Load();
  const StaffRollScreen* w = CurrentStaffRoll();
  ASSERT_EQ(w->row_count, 4);
  const StaffRollRow* rows = StaffRollRows();
  EXPECT_EQ(rows[0].kind, kStaffRollText);
  EXPECT_STREQ(rows[1].text, "small");
  EXPECT_EQ(rows[0].colour, 0xFFFFFFFFu);
  EXPECT_EQ(rows[1].colour, 0x80FF10FFu);
  EXPECT_EQ(rows[2].scale, 2);
  EXPECT_EQ(w->scroll_pos, 7);
  EXPECT_FLOAT_EQ(w->speed, (480.0f + 32 + 16 + 56 + 84) / 600.0f);
}

TEST_F(StaffRollTest, BadRowsAreMendedWithALogLine) {
  std::string long_text(100, 'X');
  Roll("staff_tbl = {\n  { -2, '" + long_text + "', 1, 0xFFFFFF },\n  { -2, 'font', 5, 0xFFFFFF },\n"
       "  { 99, '', 1, 0xFFFFFF },\n  { -7, '', 1, 0xFFFFFF },\n  { -1 },\n}\nscroll_frame = 0\n");
  testing::internal::CaptureStdout();
  Load();
  std::string log = testing::internal::GetCapturedStdout();
  const StaffRollRow* rows = StaffRollRows();
  ASSERT_EQ(CurrentStaffRoll()->row_count, 4);
  EXPECT_EQ(strlen(rows[0].text), 63u);
  EXPECT_EQ(rows[1].font, 0);
  EXPECT_EQ(rows[2].kind, kStaffRollEmpty);
  EXPECT_EQ(rows[3].kind, kStaffRollEmpty);
  for (const char* what : {"text cut to 63", "font 5", "sprite 99", "sprite -7", "scroll_frame 0 counts as 1"})
    EXPECT_NE(log.find(what), std::string::npos) << what << "\n" << log;
  // scroll_frame 0 counts as 1: the speed is the whole length.
  EXPECT_FLOAT_EQ(CurrentStaffRoll()->speed, 480.0f + 32 + 16 + 28 + 28);
}

TEST_F(StaffRollTest, AnEmptyOrBrokenRollClosesAtOnce) {
  const char* bodies[] = {"staff_tbl = { { -1, '', 0, 0 } }\nscroll_frame = 60\n", "staff_tbl = {}\n",
                          "scroll_frame = 60\n", "this is not lua"};
  for (const char* body : bodies) {
    SCOPED_TRACE(body);
    ResetTaskSystem();
    Roll(body);
    testing::internal::CaptureStdout();
    Load();
    EXPECT_NE(testing::internal::GetCapturedStdout().find("has no rows"), std::string::npos);
    EXPECT_EQ(CurrentStaffRoll()->row_count, 0);
    EXPECT_TRUE(StaffRollFinished());
    StaffRollStart();
    UpdateTaskGroup(kGroupSceneTasks);
    for (int i = 0; i < kStaffRollSlots; ++i) EXPECT_FALSE(StaffRollSlotAt(i)->active);
    ScriptErrorClearForTest();
  }
}

// A roll whose script set a metatable on its globals or its rows: the roll
// is read as stored, and a roll it does not hold closes at once.
TEST_F(StaffRollTest, ARollIsReadAsStoredWhateverMetatableItsScriptSet) {
  const std::string rows =
      "  { -2, 'BIG', 1, 0xFFFFFF },\n"
      "  setmetatable({ 3 }, { __index = function() while true do end end }),\n"
      "  { -1, '', 0, 0 },\n}\nscroll_frame = 600\n";
  for (const HostileGlobals& h : kHostileGlobals) {
    SCOPED_TRACE(h.what);
    for (const char* table : {"staff_tbl", "staff_rows"}) {
      SCOPED_TRACE(table);
      ResetTaskSystem();
      Roll(std::string(table) + " = {\n" + rows + h.chunk);
      testing::internal::CaptureStdout();
      Load();
      const std::string log = testing::internal::GetCapturedStdout();
      const bool held = strcmp(table, "staff_tbl") == 0;
      EXPECT_EQ(log.find("has no rows") != std::string::npos, !held) << log;
      ASSERT_EQ(CurrentStaffRoll()->row_count, held ? 2 : 0);
      EXPECT_EQ(ScriptErrorText(), nullptr);
      if (!held) continue;
      const StaffRollRow* r = StaffRollRows();
      EXPECT_STREQ(r[0].text, "BIG");
      EXPECT_EQ(r[1].kind, 3);
      EXPECT_STREQ(r[1].text, "");
      EXPECT_EQ(CurrentStaffRoll()->scroll_pos, 0);
    }
  }
}

TEST_F(StaffRollTest, TheRollWaitsForItsStartAndPassesInScrollFrameFrames) {
  Roll(kRoll);
  Load();
  for (int i = 0; i < 50; ++i) UpdateTaskGroup(kGroupSceneTasks);
  for (int i = 0; i < kStaffRollSlots; ++i) EXPECT_FALSE(StaffRollSlotAt(i)->active);
  StaffRollStart();
  StaffRollStart();  // a second call starts nothing more
  int active = 0;
  for (int i = 0; i < kStaffRollSlots; ++i) active += StaffRollSlotAt(i)->active;
  EXPECT_EQ(active, 1);
  const StaffRollScreen* w = CurrentStaffRoll();
  int frames = 0;
  while (!w->rolled_out && frames < 2000) {
    UpdateTaskGroup(kGroupSceneTasks);
    ++frames;
  }
  // Each row starts on the first frame its predecessor is fully in view,
  // so the roll may run up to one frame a row over scroll_frame.
  EXPECT_GE(frames, 600);
  EXPECT_LE(frames, 600 + 4);
  EXPECT_TRUE(w->closing_started);
  // A centred text row: 3 glyphs of 16 around x 320.
  EXPECT_FLOAT_EQ(StaffRollSlotAt(0)->x, 320.0f - 24.0f);
  // The closing: 60 frames of white, then the picture until 180 frames.
  StaffRollScreen* c = const_cast<StaffRollScreen*>(w);
  int closing = 0;
  while (!c->finished && closing < 1000) {
    StaffRollAdvanceClosing(c);
    ++closing;
    if (closing == 30) {
      EXPECT_FLOAT_EQ(c->white_alpha, 1.0f);
    }
    if (closing == 60) {
      EXPECT_FALSE(c->picture_shown);
    }
  }
  EXPECT_EQ(closing, 60 + 181);
  EXPECT_FLOAT_EQ(c->picture_alpha, 1.0f);
  EXPECT_TRUE(StaffRollFinished());
}

// With the TOUCH PANEL setting off a touch does not end the roll.
TEST_F(StaffRollTest, WithTheTouchPanelOffATouchLeavesTheRollRunning) {
  PreparePhase(kRoll);
  uint8_t* settings = GetGameSettings();
  const uint8_t saved_touch_panel = settings[kSettingTouchPanel];
  settings[kSettingTouchPanel] = 0;
  ClearSequenceSlots();
  StartSequenceSlot(FadeTaskStart, 1);
  StartSequenceSlot(StaffRollPhase, 0);
  // The frames in which the same touch with the setting on reaches the
  // name entry.
  for (int f = 0; f < 400; ++f) {
    ++gGameWork.FrameCounter;
    Touch(f == 100 ? 1 : 0);
    RunSequenceSlots();
  }
  EXPECT_NE(gGameWork.current_phase, kPhaseNameEntry);
  EXPECT_FALSE(StaffRollFinished());
  ClearSequenceSlots();
  memset(&gGameWork, 0, sizeof gGameWork);
  settings[kSettingTouchPanel] = saved_touch_panel;
}

TEST_F(StaffRollTest, ThePhaseRestoresTheGameStateAndSubmitsTheResultOnce) {
  PreparePhase(kRoll);
  uint8_t* settings = GetGameSettings();
  const uint8_t saved_touch_panel = settings[kSettingTouchPanel];
  settings[kSettingTouchPanel] = 1;
  ClearSequenceSlots();
  StartSequenceSlot(FadeTaskStart, 1);
  StartSequenceSlot(StaffRollPhase, 0);
  bool phase_state_cleared = false;
  for (int f = 0; f < 400; ++f) {
    ++gGameWork.FrameCounter;
    Touch(f == 100 ? 1 : 0);  // a touch ends the roll early
    RunSequenceSlots();
    // The roll's own stage counts its frames in a cleared state, locked
    // against joining.
    if (f == 5)
      phase_state_cleared = gGameWork.play.head.stage_counted[0] == 0 && gGameWork.play.head.frames < 10 &&
                            gGameWork.play.join_lock == 1;
    if (gGameWork.current_phase == kPhaseNameEntry) break;
  }
  EXPECT_TRUE(phase_state_cleared);
  EXPECT_EQ(gGameWork.play.head.frames, 4321u);
  EXPECT_EQ(gGameWork.play.join_lock, 0) << "the restored state has no lock";
  EXPECT_EQ(gGameWork.play.objects.walker, nullptr);
  EXPECT_EQ(gGameWork.play.objects.game_camera, nullptr);
  EXPECT_EQ(gGameWork.player[0].entry_state, 5u);
  EXPECT_EQ(gGameWork.play.head.name_entry_candidate[0], 1);
  EXPECT_EQ(gGameWork.current_phase, kPhaseNameEntry);
  EXPECT_EQ(gGameWork.SettingsBits[0] & (1u << kSettingMirrorMonitor), 0u);
  int rows = 0;
  for (int t = 0; t < 2; ++t)
    for (int r = 0; r < 20; ++r) rows += RankingTable(t)[r].score == 987654u;
  EXPECT_EQ(rows, 2) << "one row in each table";
  ClearSequenceSlots();
  memset(&gGameWork, 0, sizeof gGameWork);
  settings[kSettingTouchPanel] = saved_touch_panel;
}

}  // namespace
