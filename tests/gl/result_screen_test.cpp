// The result screens drawn through the scene render on the result art and
// read back: the stage result's tally and its grades with the chart, the
// bonus result, the game end and the name entry. RESULT_SHOT_DIR, when set,
// receives the pictures as PNG files.
#include "tests/gl/window_pixels.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "effect/overlay_links.h"
#include "framework/data_root.h"
#include "framework/game_param.h"
#include "framework/game_work.h"
#include "framework/player_record.h"
#include "framework/stage_progress.h"
#include "framework/stage_table.h"
#include "framework/task.h"
#include "render/scene_render.h"
#include "render/text_buffer.h"
#include "render/text_overlay.h"
#include "render/texture_list.h"
#include "screen/bonus_result.h"
#include "screen/game_end.h"
#include "screen/name_entry.h"
#include "screen/result_items.h"
#include "screen/stage_result.h"
#include "tests/gl/gl_context.h"
#include "tests/gl/render_fixture.h"

namespace {

constexpr int kMain = 640;  // monitor 0 is the window's right half

void Save(const Pixels& p, const char* name) { SaveWindowShot(p, "RESULT_SHOT_DIR", name); }

// Pixels of the chart's green in the region.
int ChartPixels(const Pixels& p, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint8_t* c = p.At(x, y);
      n += c[1] > 150 && c[0] < 160 && c[2] < 100;
    }
  return n;
}

KillLogEntry Kill(uint8_t species, float kg, uint8_t vital, float metres, uint8_t rare) {
  KillLogEntry e = {};
  e.species = species, e.weight = kg, e.vital = vital, e.distance = metres, e.rare = rare;
  return e;
}

class ResultScreenTest : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    if (IsSkipped()) return;
    RenderInitOnDemoData();
    DataRootSet(DINO_DEMO_ROOT);
    StageDataInit();
    ResetTaskSystem();
    OverlayLinksClear();
    ClearTextBuffers();
    StageContextBind(StageProgressCurrentStage, nullptr);
    gGameWork.stage_progress.current_stage = 10;
    gGameWork.stage_progress.stages_played = 1;
    SetScreenFadeColor(0, 0);
    SetScreenFadeColor(0, 1);
    *GetDistanceScoreRate() = {1.5f, 500, 1000, 20000};
    for (int p = 0; p < 2; ++p) {
      gGameWork.play.head.stage_counted[p] = 1;
      gGameWork.player_stats[p].total_score = 12000.0f * (p + 1);
      PlayerPlayLog& log = gGameWork.player[p].play_log;
      log.main_target_log[0] = Kill(static_cast<uint8_t>(p + 1), 900.0f, 1, 20.0f, 0);
      log.main_target_count = 1;
      for (int i = 0; i < 7; ++i) log.other_log[i] = Kill(static_cast<uint8_t>(i), 50.0f + 30 * i, i % 3 == 0, 10, i == 4);
      log.other_count = 7;
      log.shots = 40 + 10 * p, log.hits = 25, log.kills = 8, log.vital_kills = 3 + p, log.clear_time = 2400;
      log.hit_distance_sum = 400.0f;
    }
    KillOrderList* order = GetKillOrderList(0);
    order->player[0] = 0, order->player[1] = 1;
    order->count = 2;
    GetStageTotals()->enemy_count = 12;
  }
  void TearDown() override {
    if (!IsSkipped()) {
      StageContextBind(nullptr, nullptr);
      ResetTaskSystem();
      DataRootSet(kDefaultDataRoot);
    }
    GlTest::TearDown();
  }
  static Pixels Render() {
    SceneRender();
    DrawTextBuffer(0);
    Pixels p = ReadWindow();
    ClearTextBuffers();
    return p;
  }
};

TEST_F(ResultScreenTest, StageResultTallyThenGradesAndCharts) {
  LoadTextureList("lua/texture/texture_list_result.lua");
  CreateResultSpriteItems();
  TaskObject* t = CreateStageResultScreen();
  t->update(t);
  StageResultWork* w = GetStageResultWork(t);
  while (w->state < kResultOtherTally) StageResultStep(t, false);
  for (int i = 0; i < 200; ++i) StageResultStep(t, false);
  for (int i = 0; i < 3; ++i) UpdateTaskGroup(kGroupSceneTasks);
  Pixels tally = Render();
  Save(tally, "stage_result_tally.png");
  EXPECT_GT(tally.Count(kMain + 20, 335, kMain + 300, 400), 2000) << "player 1's score panel";
  EXPECT_GT(tally.Count(kMain + 16, 104, kMain + 300, 220), 500) << "the other-kill icons";
  while (w->state < kResultTotals) StageResultStep(t, false);
  for (int i = 0; i < 130; ++i) StageResultStep(t, false);
  Pixels grades = Render();
  Save(grades, "stage_result_grades.png");
  EXPECT_GT(ChartPixels(grades, 39, 114, 300, 400), 1500) << "player 1's chart";
  EXPECT_GT(ChartPixels(grades, 341, 114, 600, 400), 1500) << "player 2's chart";
  EXPECT_GT(grades.Count(kMain + 134, 206, kMain + 230, 300), 1500) << "player 1's grade";
}

TEST_F(ResultScreenTest, BonusResultCountsIntoTheTotal) {
  gGameWork.stage_progress.current_stage = 100;
  gGameWork.play.head.end_result = kStageEndCleared;
  LoadTextureList("lua/texture/texture_list_result.lua");
  CreateResultSpriteItems();
  TaskObject* t = CreateBonusResultScreen();
  t->update(t);
  BonusResultWork* w = GetBonusResultWork(t);
  for (int i = 0; i < 5000 && w->state < kBonusAward; ++i) BonusResultStep(t, false);
  Pixels p = Render();
  Save(p, "bonus_result.png");
  EXPECT_GT(p.Count(kMain + 20, 335, kMain + 300, 400), 2000) << "player 1's total panel";
  EXPECT_GT(p.Count(kMain + 1, 93, kMain + 300, 160), 300) << "the kill icons";
}

TEST_F(ResultScreenTest, GameEndShowsChartsTotalsAndTitles) {
  gGameWork.player[0].ranking = {1, 1, {0, 0}, {0, 0}, {0, 0}, 1, 2};
  gGameWork.player[1].ranking = {1, 1, {1, 1}, {0, 0}, {0, 0}, 7, 8};
  for (int p = 0; p < 2; ++p)
    for (int i = 0; i < 5; ++i) gGameWork.player_stats[p].rating_sums[i] = 6.0f + 2 * i * p;
  LoadTextureList("lua/texture/texture_list_game_end.lua");
  CreateResultSpriteItems();
  TaskObject* t = CreateGameEndScreen();
  t->update(t);
  for (int i = 0; i < 200; ++i) {
    UpdateTaskGroup(kGroupSceneTasks);
    GameEndDrawTick(t);
  }
  Pixels p = Render();
  Save(p, "game_end.png");
  EXPECT_GT(ChartPixels(p, 39, 114, 300, 400), 800) << "player 1's average chart";
  EXPECT_GT(p.Count(kMain + 98, 204, kMain + 542, 276), 8000) << "the heading";
  EXPECT_GT(p.Count(36, 330, 284, 352), 200) << "player 1's title";
}

TEST_F(ResultScreenTest, NameEntryGridAndName) {
  gGameWork.play.head.name_entry_candidate[0] = 1;
  LoadTextureList("lua/texture/texture_list_name_entry.lua");
  TaskObject* t = CreateNameEntryScreen();
  t->update(t);
  NameEntryPressCell(t, 26);  // A
  NameEntryPressCell(t, 43);  // B
  for (int i = 0; i < 3; ++i) UpdateTaskGroup(kGroupSceneTasks);
  Pixels p = Render();
  Save(p, "name_entry.png");
  EXPECT_GT(p.Count(kMain + 36, 256, kMain + 604, 396), 15000) << "the grid";
  EXPECT_GT(p.Count(kMain + 248, 160, kMain + 344, 200), 100) << "the letters typed";
}

}  // namespace
