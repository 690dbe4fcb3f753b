// The developer viewer's lists and the developer start menu's pages, key by
// key on the debug pad over the demo scene and stage tables (the viewer's
// own view, which loads a scene, is drawn in the GL tests).
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cabinet/debug_start_menu.h"
#include "cabinet/debug_viewer.h"
#include "framework/bitset.h"
#include "framework/data_root.h"
#include "framework/debug_input.h"
#include "framework/fade.h"
#include "framework/game_param.h"
#include "framework/game_start.h"
#include "framework/game_work.h"
#include "framework/sequence.h"
#include "framework/stage_table.h"
#include "render/model_manager.h"
#include "render/scene_list.h"
#include "render/text_buffer.h"
#include "screen/phases.h"

namespace {
// The keys the tests press. In the cases below z chooses and x goes back.
enum Key { kZ, kX, kUp, kDown };

// Drives the tools as the game loop would: a key event, a pad update, then a run of the sequence
// slots. The demo tables are loaded once for the suite, while the game state, the slots and the
// model names are rebuilt for each test.
class DebugToolTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(DataRootSet(DINO_DEMO_ROOT));
    LoadSceneList();
    StageDataInit();
    ASSERT_EQ(WeaponParamLoad(), 0);
    // The tables are in memory by now, so the root goes back to the default and later suites do
    // not read the demo data by accident.
    DataRootSet(kDefaultDataRoot);
  }
  static void TearDownTestSuite() {
    StageDataRelease();
    FreeSceneLists();
  }
  void SetUp() override {
    memset(&gGameWork, 0, sizeof gGameWork);
    memset(DebugSwitches, 0, sizeof DebugSwitches);
    DebugInputInit();
    ClearSequenceSlots();
    ClearModelManager();
    // Three loaded models and two motions, as boot leaves them.
    ModelManager* m = GetModelManager();
    const char* models[] = {"demo_box", "demo_chain", "demo_rig"};
    // The count grows with each name, so the rows are 0 demo_box, 1 demo_chain and 2 demo_rig. The
    // cases below rely on this order.
    for (const char* name : models) snprintf(m->models[m->modelCount++].name, kNameBytes, "%s", name);
    const char* motions[] = {"chain_swing", "rig_step"};
    for (const char* name : motions) snprintf(m->motions[m->motionCount++].name, kNameBytes, "%s", name);
  }
  void TearDown() override {
    ClearSequenceSlots();
    ClearTextBuffers();
    ClearModelManager();
    memset(&gGameWork, 0, sizeof gGameWork);
  }
  // The text is cleared first, so At sees one frame's text, and the pad is updated before the
  // slots run, so the steps see the key in the same frame.
  static void Frame() {
    ClearTextBuffers();
    DebugPadUpdate();
    RunSequenceSlots();
  }
  // One frame with the key down and one with it up. The release frame is what lets a second press
  // of the same key count as a new press and not as a held key.
  static void Press(Key k) {
    if (k == kZ || k == kX) {
      DebugKeyDown(k == kZ ? 'z' : 'x');
    } else {
      DebugSpecialDown(k == kUp ? GLUT_KEY_UP : GLUT_KEY_DOWN);
    }
    Frame();
    if (k == kZ || k == kX) {
      DebugKeyUp(k == kZ ? 'z' : 'x');
    } else {
      DebugSpecialUp(k == kUp ? GLUT_KEY_UP : GLUT_KEY_DOWN);
    }
    Frame();
  }
  // The text queued at an 8-pixel cell of monitor 0 this frame, or "".
  static std::string At(int column, int row) {
    const TextBuffer* b = GetTextBuffer(0);
    // Entries lie one after another, a header followed by its zero-terminated text, so the step to
    // the next one depends on the text's length. The header is copied out because its place in the
    // bytes need not be aligned.
    for (uint32_t at = 0; at + kTextEntryTextOffset < b->used;) {
      TextEntry e;
      memcpy(&e, b->data + at, sizeof e);
      const char* text = reinterpret_cast<const char*>(b->data + at + kTextEntryTextOffset);
      if (e.x == 8.0f * column && e.y == 8.0f * row && e.glyph_w == 8.0f) return text;
      at += TextEntrySize(static_cast<uint32_t>(strlen(text)));
    }
    return "";
  }
};

// The row of a scene by name, or -1 when the list lacks it, so that the tests do not depend on the
// order of the demo list.
int32_t SceneRow(const char* name) {
  for (uint32_t i = 0; i < CountScenes(); ++i) {
    if (strcmp(GetSceneTable()[i].name, name) == 0) return static_cast<int32_t>(i);
  }
  return -1;
}

// With five rows, down from 4 gives 0 and up from 0 gives 4. With no rows there is no last row to
// wrap to, and the index must stay at 0 instead of becoming -1.
TEST(DebugViewerIndex, UpAndDownWrapAroundTheList) {
  struct Case {
    const char* name;
    int32_t index, rows;
    uint32_t pressed;
    int32_t want;
  };
  const Case cases[] = {
      {"down", 3, 5, kPadDown, 4},         {"down past the end to 0", 4, 5, kPadDown, 0},
      {"up below 0 to the last", 0, 5, kPadUp, 4}, {"nothing pressed", 2, 5, 0, 2},
      {"an empty list stays at 0", 0, 0, kPadUp, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DebugViewerMoveIndex(c.index, c.rows, c.pressed), c.want);
  }
}

// Each case starts the viewer again and replays its keys from the first scene, then checks the
// list it ends on, the row there and the three names chosen so far.
TEST_F(DebugToolTest, TheViewerListsChooseSceneModelAndMotionAndGoBackWhereTheyWere) {
  const int32_t jungle = SceneRow("jungle_a_01");
  ASSERT_GE(jungle, 0);
  const int32_t scenes = static_cast<int32_t>(CountScenes());
  struct Case {
    const char* name;
    std::vector<Key> keys;
    int32_t step, index;  // the list the viewer is on and its row
    const char* scene;
    const char* model;
    const char* motion;
  };
  // One press of down for each row above the scene, which brings the cursor from row 0 to it.
  std::vector<Key> to_jungle(static_cast<size_t>(jungle), kDown);
  // Puts the walk to the scene in front of a case's own keys. With demo_rig in row 2, for example,
  // the keys z, down, down, z choose the scene and then that model.
  auto then = [&](std::vector<Key> more) {
    std::vector<Key> k = to_jungle;
    k.insert(k.end(), more.begin(), more.end());
    return k;
  };
  const Case cases[] = {
      {"the scene list first", {}, kViewerScenes, 0, "", "", ""},
      {"up from the first scene wraps to the last", {kUp}, kViewerScenes, scenes - 1, "", "", ""},
      {"a scene chosen: the models from row 0", then({kZ}), kViewerModels, 0, "jungle_a_01", "", ""},
      {"back keeps the scene row", then({kZ, kX}), kViewerScenes, jungle, "jungle_a_01", "", ""},
      {"model rows and the extra row", then({kZ, kUp}), kViewerModels, 3, "jungle_a_01", "", ""},
      {"a model chosen: the motions", then({kZ, kDown, kDown, kZ}), kViewerMotions, 0, "jungle_a_01", "demo_rig",
       ""},
      {"back from the motions keeps the model row", then({kZ, kDown, kDown, kZ, kX}), kViewerModels, 2,
       "jungle_a_01", "demo_rig", ""},
      {"a motion chosen: the scene's material motions",
       then({kZ, kDown, kDown, kZ, kDown, kZ}), kViewerMaterialMotions, 0, "jungle_a_01", "demo_rig", "rig_step"},
      {"\"Don't use motion\" clears the motion", then({kZ, kDown, kDown, kZ, kUp, kZ}), kViewerMaterialMotions, 0,
       "jungle_a_01", "demo_rig", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Ends the viewer of the case before, so that two of them do not answer the same keys.
    ClearSequenceSlots();
    StartSequenceSlot(DebugViewerStart, 3);
    // Runs the start step before the first key, so that no press is lost to it.
    Frame();
    for (Key k : c.keys) Press(k);
    const DebugViewer* v = GetDebugViewer();
    EXPECT_EQ(v->step, c.step);
    // The viewer keeps one row for each list, counted from the scene list. That is how going back
    // can return to the row it left.
    EXPECT_EQ(v->index[c.step - kViewerScenes], c.index);
    EXPECT_STREQ(v->scene, c.scene);
    EXPECT_STREQ(v->model, c.model);
    EXPECT_STREQ(v->motion, c.motion);
  }
}

TEST_F(DebugToolTest, TheViewerListsShowSixteenRowsFromTheCurrentOne) {
  StartSequenceSlot(DebugViewerStart, 3);
  Frame();
  Frame();
  const int32_t scenes = static_cast<int32_t>(CountScenes());
  // The page runs from text row 3 to row 18, sixteen rows. With fewer scenes the check of NO.15
  // would read past the table.
  ASSERT_GE(scenes, kViewerListRows) << "the demo data fills a page";
  EXPECT_EQ(At(1, 1), "[scene_no] [0 - " + std::to_string(scenes - 1) + "]");
  EXPECT_EQ(At(1, 3), ">");
  EXPECT_EQ(At(3, 3), std::string("[NO.0][") + GetSceneTable()[0].name + "]");
  EXPECT_EQ(At(3, 18), std::string("[NO.15][") + GetSceneTable()[15].name + "]");
  EXPECT_EQ(At(3, 19), "");
  // From the last row the page ends with it.
  Press(kUp);
  Frame();
  // Up from row 0 wraps to the last scene. The page starts at the current row and does not go
  // round to the top of the list, so one row is all it shows.
  EXPECT_EQ(At(3, 3), "[NO." + std::to_string(scenes - 1) + "][" + GetSceneTable()[scenes - 1].name + "]");
  EXPECT_EQ(At(3, 4), "");
  // Wraps back to scene 0, so that the z below chooses the first scene.
  Press(kDown);
  // The model list ends with its extra row.
  Press(kZ);
  Frame();
  // Three models and the extra row make rows 0 to 3; the extra one stands at text row 3 + 3 = 6.
  // The two motions have an extra row as well, which gives 3.
  EXPECT_EQ(At(1, 1), "[model_no] [0 - 3]");
  EXPECT_EQ(At(3, 6), "[NO.3][Don't disp model]");
  EXPECT_EQ(DebugViewerListRows(kViewerModels), 4);
  EXPECT_EQ(DebugViewerListRows(kViewerMotions), 3);
}

// The row of a stage by its id, or -1. The menu is steered by rows while the game keeps ids, so
// the test needs both.
int32_t StageRow(int32_t id) {
  for (uint32_t i = 0; i < StageCount(); ++i) {
    if (StageRecordAt(i)->id == id) return static_cast<int32_t>(i);
  }
  return -1;
}

// The page order is tested without the menu running. Both ends of the list give -1, so the caller
// has to know from the direction whether that means start or leave.
TEST(DebugStartPages, SelectAndBackPassOverTheWeaponPageOfAPlayerWhoDoesNotPlay) {
  struct Case {
    const char* name;
    int32_t page;
    int16_t players;
    bool back;
    int32_t want;
  };
  const Case cases[] = {
      {"players to stage", kStartPagePlayers, kStartTwoPlayers, false, kStartPageStage},
      {"two players: both weapons", kStartPageWeapon1, kStartTwoPlayers, false, kStartPageWeapon2},
      {"player 2 only skips player 1's weapon", kStartPageStage, kStartPlayer2Only, false, kStartPageWeapon2},
      {"player 1 only skips player 2's weapon", kStartPageWeapon1, kStartPlayer1Only, false, kStartPageTimeLimit},
      {"back over player 2's weapon", kStartPageTimeLimit, kStartPlayer1Only, true, kStartPageWeapon1},
      {"back over player 1's weapon", kStartPageWeapon2, kStartPlayer2Only, true, kStartPageStage},
      {"past the last page: start", kStartPageTimeLimit, kStartTwoPlayers, false, -1},
      {"back from the first page: leave", kStartPagePlayers, kStartTwoPlayers, true, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DebugStartNextPage(c.page, c.players, c.back), c.want);
  }
}

// Walks through the pages as an operator would, then checks what the start left behind: the stage,
// the step in slot 0, the phase, the time limit switch and the two player records.
TEST_F(DebugToolTest, TheStartMenuEntersTheChosenPlayersAndStartsTheStageThroughTheGameStart) {
  const int32_t bonus = StageRow(100);
  const int32_t second = 1;
  ASSERT_GE(bonus, 0);
  // The cases go down to weapon row 2, so three weapons must be loaded.
  ASSERT_GE(GetWeaponParamCount(), 3u);
  struct Case {
    const char* name;
    int16_t players;
    int32_t stage_row;
    int16_t weapon1, weapon2, time_limit;
    SequenceStep step;  // slot 0's after the start
    int32_t phase;
    bool playing[2];
    uint8_t status[2];
  };
  const Case cases[] = {
      {"player 1 with the rifle, time limit on", kStartPlayer1Only, second, 1, 0, 1, GameStart, kPhaseTransition,
       {true, false}, {1, 0}},
      {"player 2 with the bow gun, time limit off", kStartPlayer2Only, second, 0, 2, 0, GameStart,
       kPhaseTransition, {false, true}, {0, 2}},
      {"two players on a bonus stage", kStartTwoPlayers, bonus, 2, 1, 0, BonusTitlePhase, kPhaseBonusTitle,
       {true, true}, {2, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case before has entered players and set a stage, which would otherwise still stand in
    // this one.
    memset(&gGameWork, 0, sizeof gGameWork);
    ClearSequenceSlots();
    // The menu runs in slot 0 because the start puts the game's own step into that same slot,
    // which is checked below.
    StartSequenceSlot(DebugStartMenuStart, 0);
    Frame();
    ASSERT_EQ(GetDebugStartMenu()->page, kStartPagePlayers);
    EXPECT_EQ(GetInGame(), 1);
    auto down = [](int n) {
      for (int i = 0; i < n; ++i) Press(kDown);
    };
    // The value for the players is also its row on the page, so that many presses reach it.
    down(c.players);
    Press(kZ);
    down(c.stage_row);
    Frame();
    // Read before z is pressed: the summary shows the stage under the cursor, not one already
    // chosen.
    EXPECT_EQ(At(44, 3), StageRecordAt(static_cast<uint32_t>(c.stage_row))->name) << "the summary follows";
    Press(kZ);
    // The weapon page of a player who does not play is passed over. Keys sent for it would land on
    // the page after it and change the wrong value.
    if (c.players != kStartPlayer2Only) {
      down(c.weapon1);
      Press(kZ);
    }
    if (c.players != kStartPlayer1Only) {
      down(c.weapon2);
      Press(kZ);
    }
    ASSERT_EQ(GetDebugStartMenu()->page, kStartPageTimeLimit);
    down(c.time_limit);
    // The start runs in this frame; the step it installs from the next.
    DebugKeyDown('z');
    // Written out in place of Press, whose second frame would already run the step just installed
    // in slot 0.
    ClearTextBuffers();
    DebugPadUpdate();
    RunSequenceSlots();
    // The pad learns of the release at its next update, in the first frame of the next case.
    DebugKeyUp('z');
    const StageRecord* stage = StageRecordAt(static_cast<uint32_t>(c.stage_row));
    EXPECT_EQ(GetDebugStartMenu()->page, -1);
    EXPECT_EQ(gGameWork.stage_progress.current_stage, stage->id);
    EXPECT_STREQ(GetDebugStartMenu()->stage_name, stage->name);
    // A stage kind of 0 is no bonus stage and gives -1; other kinds count from 1, so kind 1 gives
    // 0.
    EXPECT_EQ(GetDebugStartMenu()->bonus_kind, stage->params.stage_kind != 0 ? stage->params.stage_kind - 1 : -1);
    EXPECT_EQ(GetSequenceSlot(0)->step, c.step);
    EXPECT_EQ(gGameWork.current_phase, c.phase);
    EXPECT_EQ(BitSetTest(DebugSwitches, kDebugNoTimeLimit) != 0, c.time_limit == kStartTimeLimitOff)
        << "\"Off\" is the switch that keeps the stage time from starting";
    for (int p = 0; p < 2; ++p) {
      const PlayerRecord* r = GetPlayerRecord(p);
      EXPECT_EQ((r->flags & kPlayerPlaying) != 0, c.playing[p]) << "player " << p;
      // The entry fields are checked for a player who plays. The expected status equals the weapon
      // row picked for that player, as in rows 2 and 1 giving {2, 1}.
      if (c.playing[p]) {
        EXPECT_EQ(r->entry_state, 3u);
        EXPECT_EQ(r->status, c.status[p]);
        EXPECT_GT(r->lives, 0);
      }
    }
  }
}

// The first x goes back one page and the second leaves. The stage was zeroed in the setup, so a 0
// at the end shows that leaving did not start one.
TEST_F(DebugToolTest, BackOnTheFirstPageLeavesTheStartMenu) {
  StartSequenceSlot(DebugStartMenuStart, 0);
  Frame();
  Press(kZ);
  ASSERT_EQ(GetDebugStartMenu()->page, kStartPageStage);
  Press(kX);
  EXPECT_EQ(GetDebugStartMenu()->page, kStartPagePlayers);
  Press(kX);
  EXPECT_EQ(GetDebugStartMenu()->page, -1);
  EXPECT_EQ(GetSequenceSlot(0)->step, IdleStep);
  EXPECT_EQ(gGameWork.stage_progress.current_stage, 0) << "nothing started";
}
}  // namespace
