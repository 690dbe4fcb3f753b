// The result screens drawn through the scene render on the result art and
// read back: the stage result's tally and its grades with the chart, the
// bonus result, the game end and the name entry. RESULT_SHOT_DIR, when set,
// receives the pictures as PNG files.
#include "tests/gl/window_pixels.h"

#include <cstdlib>
#include <tuple>
#include <vector>
#include <cstring>
#include <string>

#include "effect/overlay_links.h"
#include "framework/data_root.h"
#include "framework/game_param.h"
#include "framework/game_work.h"
#include "framework/player_entry.h"
#include "framework/player_record.h"
#include "framework/shot.h"
#include "framework/stage_progress.h"
#include "framework/stage_table.h"
#include "framework/task.h"
#include "render/credit_queue.h"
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
#include "tools/lib/demo_art.h"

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

// Pixels of the region within tolerance (summed over the channels) of the
// colour 0xRRGGBB.
int Near(const Pixels& p, int x0, int y0, int x1, int y1, uint32_t rgb, int tolerance = 60) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint8_t* c = p.At(x, y);
      n += abs(c[0] - static_cast<int>(rgb >> 16 & 0xFF)) + abs(c[1] - static_cast<int>(rgb >> 8 & 0xFF)) +
               abs(c[2] - static_cast<int>(rgb & 0xFF)) <=
           tolerance;
    }
  return n;
}

// The gold of the titles, digits and labels.
int Gold(const Pixels& p, int x0, int y0, int x1, int y1) { return Near(p, x0, y0, x1, y1, 0xF0C030u, 80); }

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

// The stage title closes with its plate after the number, and the king's
// kill puts the king's title in place of the number; each kill's rows stand
// under its species' name plate, one row place above the first row.
TEST_F(ResultScreenTest, StageResultTitlePlatesAndSpeciesNamePlates) {
  gGameWork.player[1].play_log.main_target_log[0] = Kill(kSpeciesKingTRex, 6000.0f, 1, 20.0f, 0);
  LoadTextureList("lua/texture/texture_list_result.lua");
  CreateResultSpriteItems();
  TaskObject* t = CreateStageResultScreen();
  t->update(t);
  StageResultWork* w = GetStageResultWork(t);
  ASSERT_EQ(w->stage_number, 2u);
  // Player 1's kill at rest in its step: weight, distance and vital points
  // make three rows (252, 280, 308), the plate at 216.
  while (w->state < kResultMainTally || w->step_countdown > 40) StageResultStep(t, false);
  ASSERT_EQ(w->kill_index, 0u);
  Pixels first = Render();
  Save(first, "stage_result_title_plate.png");
  EXPECT_GT(Gold(first, kMain + 145, 43, kMain + 185, 77), 300) << "the closing plate after one digit";
  const uint32_t kFrameColour = 0xC8D8E8u;  // the plates' border
  EXPECT_GT(Near(first, kMain + 27, 216, kMain + 275, 218, kFrameColour), 300) << "player 1's name plate";
  EXPECT_LT(Near(first, kMain + 338, 216, kMain + 586, 218, kFrameColour), 50) << "player 2 has no kill yet";
  // Player 2's king.
  while (w->kill_index < 1 || w->step_countdown > 40) StageResultStep(t, false);
  ASSERT_EQ(w->species, kSpeciesKingTRex);
  Pixels king = Render();
  Save(king, "stage_result_king_title.png");
  EXPECT_GT(Gold(king, kMain + 276, 43, kMain + 316, 77), 300) << "the closing plate after the king's title";
  EXPECT_GT(Near(king, kMain + 127, 46, kMain + 274, 76, 0x802020u, 60), 600) << "the king's title";
  EXPECT_GT(Near(king, kMain + 338, 216, kMain + 586, 218, kFrameColour), 300) << "the king's name plate";
}

// Each main-target step shows the rows of its own kill only: with the kill
// order {0, 1} the first step has player 1's rows on the left, the second
// player 2's on the right and nothing left of player 1's kill, from the
// step's fade-in to its closing frames. Both kills make three rows, their
// name plates at y 216.
TEST_F(ResultScreenTest, StageResultShowsOnlyTheCurrentKillsRows) {
  LoadTextureList("lua/texture/texture_list_result.lua");
  CreateResultSpriteItems();
  TaskObject* t = CreateStageResultScreen();
  t->update(t);
  StageResultWork* w = GetStageResultWork(t);
  struct Case {
    const char* name;
    uint32_t kill;
    int32_t countdown;
    int side;  // the side with rows
  };
  const Case cases[] = {
      {"first kill at rest", 0, 40, 0},
      {"second kill fading in", 1, 60, 1},
      {"second kill at rest", 1, 40, 1},
      {"second kill closing", 1, 12, 1},
  };
  const uint32_t kFrameColour = 0xC8D8E8u;  // the plates' border
  const int kPlateX[2] = {27, 338};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int i = 0; i < 500 && (w->state < kResultMainTally || w->kill_index < c.kill ||
                                w->step_countdown > c.countdown);
         ++i)
      StageResultStep(t, false);
    ASSERT_EQ(w->state, kResultMainTally);
    ASSERT_EQ(w->kill_index, c.kill);
    Pixels p = Render();
    if (c.kill == 1 && c.countdown == 40) Save(p, "stage_result_second_kill_rows.png");
    for (int side = 0; side < 2; ++side) {
      SCOPED_TRACE(side == 0 ? "left side" : "right side");
      const int plate = Near(p, kMain + kPlateX[side], 216, kMain + kPlateX[side] + 248, 218, kFrameColour);
      if (side == c.side) {
        EXPECT_GT(plate, 100) << "the current kill's name plate";
      } else {
        EXPECT_LT(plate, 50) << "no name plate of another kill";
      }
    }
  }
}

// The other-kill list: the entry just reached starts its pop transparent
// and stands plain ten frames later; the last entry's rows fade over its
// last 20 frames.
TEST_F(ResultScreenTest, StageResultOtherKillPopsInAndTheLastRowsFade) {
  PlayerPlayLog& log = gGameWork.player[0].play_log;
  for (int i = 0; i < 3; ++i) log.other_log[i] = Kill(3, 100.0f + 50 * i, 0, 12.0f, 0);
  log.other_count = 3;
  gGameWork.player[1].play_log.other_count = 0;
  LoadTextureList("lua/texture/texture_list_result.lua");
  CreateResultSpriteItems();
  TaskObject* t = CreateStageResultScreen();
  t->update(t);
  StageResultWork* w = GetStageResultWork(t);
  while (w->state < kResultOtherTally || w->player[0].other_index < 1) StageResultStep(t, false);
  const uint32_t kPurple = 0x8070C0u;  // species 3's icon
  // Entry 1 at (72, 104), 48 x 38 at rest.
  Pixels start = Render();
  Save(start, "stage_result_pop_start.png");
  EXPECT_GT(Near(start, kMain + 16, 104, kMain + 64, 142, kPurple), 400) << "entry 0 stands";
  EXPECT_LT(Near(start, kMain + 72, 104, kMain + 120, 142, kPurple), 100) << "entry 1's pop starts transparent";
  for (int i = 0; i < 10; ++i) StageResultStep(t, false);
  Pixels rest = Render();
  EXPECT_GT(Near(rest, kMain + 72, 104, kMain + 120, 142, kPurple), 400) << "entry 1 at rest";
  // The last entry: full at countdown 30, a quarter at 5.
  while (w->player[0].other_index < 2 || w->player[0].other_countdown > 30) StageResultStep(t, false);
  Pixels full = Render();
  while (w->player[0].other_countdown > 5) StageResultStep(t, false);
  ASSERT_EQ(w->state, kResultOtherTally);
  Pixels fading = Render();
  Save(fading, "stage_result_last_row_fading.png");
  // The plate at 240 and the weight and distance rows at 280 and 308, told
  // by their dark outlines.
  const int dark_full = Near(full, kMain + 27, 240, kMain + 270, 332, 0x000000u, 120);
  const int dark_fading = Near(fading, kMain + 27, 240, kMain + 270, 332, 0x000000u, 120);
  EXPECT_GT(dark_full, 2000);
  EXPECT_LT(dark_fading, dark_full / 4) << dark_fading << " of " << dark_full;
}

// The touch-panel monitor: each player's total panel under his summary
// with the running total, and the start prompt of a player who has not
// started with the credit text on both monitors.
TEST_F(ResultScreenTest, StageResultTouchPanelTotalsAndIdlePrompts) {
  gGameWork.player[0].entry_state = kEntryPlaying;
  gGameWork.player[1].entry_state = kEntryIdle;
  LoadTextureList("lua/texture/texture_list_result.lua");
  CreateResultSpriteItems();
  TaskObject* t = CreateStageResultScreen();
  t->update(t);
  StageResultWork* w = GetStageResultWork(t);
  while (w->state < kResultGrades) StageResultStep(t, false);
  gGameWork.FrameCounter = 60;  // the prompt's lit half
  ClearCreditQueue();
  Pixels p = Render();
  Save(p, "stage_result_touch_totals.png");
  // 12000 and 24000 in gold digits right-aligned at x + 239.
  EXPECT_GT(Gold(p, 16 + 239 - 5 * 24, 402, 16 + 239, 436), 800) << "player 1's total";
  EXPECT_GT(Gold(p, 336 + 239 - 5 * 24, 402, 336 + 239, 436), 800) << "player 2's total";
  std::vector<std::tuple<int, int>> queued;  // {kind, screen mask}
  const CreditDisplayQueue* q = GetCreditDisplayQueue();
  for (uint32_t at = 0; at < q->used;) {
    const uint8_t* r = q->data + at;
    queued.emplace_back(r[0], r[2]);
    at += CreditQueueEntrySize(static_cast<uint32_t>(strlen(reinterpret_cast<const char*>(r + 3))));
  }
  const std::vector<std::tuple<int, int>> want = {{kCreditKindTopRight, 3}, {kCreditKindLine, 3}};
  EXPECT_EQ(queued, want) << "player 2's prompt, then the credit text";
  for (int p2 = 0; p2 < 2; ++p2) gGameWork.player[p2].entry_state = 0;
}

TEST_F(ResultScreenTest, BonusResultCountsIntoTheTotal) {
  gGameWork.stage_progress.current_stage = 100;
  gGameWork.play.head.end_result = kStageEndCleared;
  LoadTextureList("lua/texture/texture_list_result.lua");
  CreateResultSpriteItems();
  TaskObject* t = CreateBonusResultScreen();
  t->update(t);
  BonusResultWork* w = GetBonusResultWork(t);
  // The kills told from the fallen by their species.
  PlayerPlayLog& log = gGameWork.player[0].play_log;
  for (uint32_t i = 0; i < log.other_count; ++i) log.other_log[i].species = 6;
  for (int i = 0; i < 5000 && w->state < kBonusAward; ++i) BonusResultStep(t, false);
  Pixels p = Render();
  Save(p, "bonus_result.png");
  EXPECT_GT(p.Count(kMain + 20, 335, kMain + 300, 400), 2000) << "player 1's total panel";
  EXPECT_GT(p.Count(kMain + 1, 93, kMain + 300, 160), 300) << "the kill icons";
}

// The bonus result of one player on the egg stage (or, with bridge, the
// bridge stage), its seven kills all of species 3, run to the first update
// in which `until` holds.
template <typename Until>
TaskObject* BonusResultUntil(bool bridge, Until until) {
  gGameWork.stage_progress.current_stage = 100;
  gGameWork.play.head.end_result = kStageEndCleared;
  gGameWork.play.head.stage_counted[1] = 0;
  CurrentStageParams()->stage_kind = bridge ? kBonusStageKindBridge : 1;
  PlayerPlayLog& log = gGameWork.player[0].play_log;
  for (uint32_t i = 0; i < log.other_count; ++i) log.other_log[i].species = 3;
  LoadTextureList("lua/texture/texture_list_result.lua");
  CreateResultSpriteItems();
  TaskObject* t = CreateBonusResultScreen();
  t->update(t);
  BonusResultWork* w = GetBonusResultWork(t);
  for (int i = 0; i < 5000 && !until(w); ++i) BonusResultStep(t, false);
  EXPECT_TRUE(until(w));
  return t;
}

// The bonus result frames the whole monitor: its rim runs along all four
// edges of both monitors, under the band and the panels, while the kills are
// counted and still after the totals.
TEST_F(ResultScreenTest, BonusResultFramesTheWholeScreen) {
  TaskObject* t = BonusResultUntil(false, [](const BonusResultWork* w) { return w->state == kBonusKills; });
  BonusResultWork* w = GetBonusResultWork(t);
  constexpr uint32_t kRim = 0xC8D8E8u;
  for (int frames : {0, 400}) {
    for (int i = 0; i < frames && w->state < kBonusAward; ++i) BonusResultStep(t, false);
    SCOPED_TRACE(w->state);
    Pixels p = Render();
    if (frames == 0) Save(p, "bonus_result_frame.png");
    for (int m = 0; m < 2; ++m) {
      SCOPED_TRACE(m);
      const int x0 = m == 0 ? kMain : 0;  // monitor 0 on the right half
      // 4 px strips 2 px inside each edge, clear of the corners, within
      // the 8 px rim.
      EXPECT_GT(Near(p, x0 + 2, 200, x0 + 6, 280, kRim), 300) << "left edge";
      EXPECT_GT(Near(p, x0 + 634, 200, x0 + 638, 280, kRim), 300) << "right edge";
      EXPECT_GT(Near(p, x0 + 300, 2, x0 + 600, 6, kRim), 900) << "top edge, clear of the shine";
      EXPECT_GT(Near(p, x0 + 100, 474, x0 + 300, 478, kRim), 750) << "bottom edge";
      EXPECT_LT(Near(p, x0 + 200, 200, x0 + 440, 204, kRim), 200) << "the middle stays clear";
    }
  }
}

constexpr uint32_t kSpecies3 = 0x8070C0u;  // species 3's icon disc

// Where entry i of one player's icon list stands: x = 135 + (i mod 6) x 58,
// y = 93 + (i div 6) x 34; the disc of the 40 x 32 icon lies within its
// middle 28 x 28 (about 330 of its pixels at rest).
int Species3At(const Pixels& p, int i) {
  const int x = kMain + 135 + (i % 6) * 58, y = 93 + (i / 6) * 34;
  return Near(p, x + 6, y + 2, x + 34, y + 30, kSpecies3);
}

// The entry being counted pops in through the pop animator: transparent as
// the pop starts, larger and raised while it runs (its disc reaches above
// the row), at rest in its place once the pop has played.
TEST_F(ResultScreenTest, BonusResultCurrentIconPopsIn) {
  TaskObject* t = BonusResultUntil(false, [](const BonusResultWork* w) {
    return w->state == kBonusKills && w->player[0].index == 1 && w->player[0].countdown == w->player[0].length;
  });
  BonusResultWork* w = GetBonusResultWork(t);
  BonusResultStep(t, false);  // entry 1 counted, the pop one frame in
  ASSERT_EQ(w->player[0].entries_counted, 2u);
  Pixels start = Render();
  Save(start, "bonus_result_pop_start.png");
  EXPECT_GT(Species3At(start, 0), 250) << "entry 0 stands";
  EXPECT_LT(Species3At(start, 1), 100) << "entry 1's pop starts transparent";
  // Five frames in: 1.25 times the size, 5 px up, half transparent; the
  // disc's top (7 px above the row) shows over the band.
  for (int i = 0; i < 4; ++i) BonusResultStep(t, false);
  Pixels mid = Render();
  Save(mid, "bonus_result_pop_mid.png");
  const int x1 = kMain + 135 + 58;
  for (int i = 0; i < 10; ++i) BonusResultStep(t, false);
  Pixels rest = Render();
  EXPECT_GT(Species3At(rest, 1), 250) << "entry 1 at rest";
  int moved = 0;
  for (int y = 86; y < 93; ++y)
    for (int x = x1 + 10; x < x1 + 30; ++x) {
      const uint8_t* a = mid.At(x, y);
      const uint8_t* b = rest.At(x, y);
      moved += abs(a[0] - b[0]) + abs(a[1] - b[1]) + abs(a[2] - b[2]) > 30;
    }
  EXPECT_GT(moved, 40) << "the growing disc above the row mid-pop";
}

// On the bridge stage, from the fallen count on, the fallen dinosaurs that
// a rope shooter counts follow his kills in the same rows: two ropes of
// four with ten fallen give trunc(2 x 0.25 x 10) = 5 entries, list places
// 7 to 11 after the seven kills.
TEST_F(ResultScreenTest, BonusResultBridgeShowsTheFallenAfterTheKills) {
  RopeLog* ropes = GetRopeLog();
  memset(ropes, 0, sizeof *ropes);
  ropes->entry[0] = {0, 0, 'A'};
  ropes->entry[1] = {0, 0, 'C'};
  ropes->count = 2;
  BonusKillLog* fallen = GetBridgeFallenLog();
  memset(fallen, 0, sizeof *fallen);
  for (int i = 0; i < 10; ++i) fallen->entry[i] = Kill(3, 400.0f, 0, 0, 0);
  fallen->count = 10;
  TaskObject* t = BonusResultUntil(true, [](const BonusResultWork* w) { return w->state == kBonusFallen; });
  BonusResultWork* w = GetBonusResultWork(t);
  // The kills told from the fallen by their species.
  PlayerPlayLog& log = gGameWork.player[0].play_log;
  for (uint32_t i = 0; i < log.other_count; ++i) log.other_log[i].species = 6;
  for (int i = 0; i < 500 && w->state == kBonusFallen; ++i) BonusResultStep(t, false);
  ASSERT_EQ(w->player[0].fallen_index, 5u);
  Pixels p = Render();
  Save(p, "bonus_result_bridge_fallen.png");
  for (int i = 7; i <= 11; ++i) {
    SCOPED_TRACE(i);
    EXPECT_GT(Species3At(p, i), 250) << "fallen entry " << i - 7;
  }
  EXPECT_LT(Species3At(p, 6), 50) << "place 6 holds the last kill";
  EXPECT_LT(Species3At(p, 12), 50) << "no sixth fallen entry";
  memset(ropes, 0, sizeof *ropes);
  memset(fallen, 0, sizeof *fallen);
  CurrentStageParams()->stage_kind = 1;
}

// In the totals count-up the score panel slides up into the total panel:
// the stage panel at 335 as it starts, the total panel 77 px up once the
// count runs (from countdown 105) with the total on it and the points left
// above, and it stays up after the count.
TEST_F(ResultScreenTest, BonusResultScorePanelSlidesIntoTheTotal) {
  TaskObject* t = BonusResultUntil(false, [](const BonusResultWork* w) { return w->state == kBonusTotals; });
  BonusResultWork* w = GetBonusResultWork(t);
  const int x = kMain + 320 - 144;
  // The panels' labels: "STAGE" or "TOTAL" in gold at (x + 8, y + 6).
  auto label_at = [&](const Pixels& p, int y) { return Gold(p, x + 8, y + 6, x + 60, y + 20); };
  Pixels start = Render();
  Save(start, "bonus_result_slide_start.png");
  EXPECT_GT(label_at(start, 335), 60) << "the stage panel in its place";
  EXPECT_LT(label_at(start, 258), 10);
  while (w->state == kBonusTotals && w->state_countdown > 105) BonusResultStep(t, false);
  ASSERT_EQ(w->state, kBonusTotals);
  Pixels up = Render();
  Save(up, "bonus_result_slide_up.png");
  EXPECT_GT(label_at(up, 258), 60) << "the total panel 77 px up";
  EXPECT_LT(label_at(up, 335), 10) << "nothing left at the stage panel's place";
  // 12000 and the shown part in font 1 right-aligned at (x + 239, 258 + 37).
  EXPECT_GT(Gold(up, x + 239 - 5 * 24, 295, x + 239, 329), 600) << "the total";
  EXPECT_GT(up.Count(x + 239 - 4 * 17, 238, x + 239, 258), 100) << "the points left";
  for (int i = 0; i < 200 && w->state == kBonusTotals; ++i) BonusResultStep(t, false);
  Pixels after = Render();
  EXPECT_GT(label_at(after, 258), 60) << "the total panel stays up";
}

// The bonus result and the name entry prompt a player who has not started,
// with the credit text on both monitors, as the stage result does.
TEST_F(ResultScreenTest, BonusResultAndNameEntryPromptTheIdlePlayer) {
  struct Case {
    const char* name;
    const char* textures;
    TaskObject* (*create)();
  };
  const Case cases[] = {
      {"bonus result", "lua/texture/texture_list_result.lua", CreateBonusResultScreen},
      {"name entry", "lua/texture/texture_list_name_entry.lua", CreateNameEntryScreen},
  };
  gGameWork.stage_progress.current_stage = 100;
  gGameWork.player[0].entry_state = kEntryIdle;
  gGameWork.player[1].entry_state = kEntryNameEntry;
  gGameWork.play.head.stage_counted[0] = 0;
  gGameWork.play.head.name_entry_candidate[1] = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearTaskGroup(kGroupSceneTasks);
    LoadTextureList(c.textures);
    CreateResultSpriteItems();
    TaskObject* t = c.create();
    t->update(t);
    gGameWork.FrameCounter = 60;  // the prompt's lit half
    ClearCreditQueue();
    Render();
    std::vector<std::tuple<int, int>> queued;  // {kind, screen mask}
    const CreditDisplayQueue* q = GetCreditDisplayQueue();
    for (uint32_t at = 0; at < q->used;) {
      const uint8_t* r = q->data + at;
      queued.emplace_back(r[0], r[2]);
      at += CreditQueueEntrySize(static_cast<uint32_t>(strlen(reinterpret_cast<const char*>(r + 3))));
    }
    const std::vector<std::tuple<int, int>> want = {{kCreditKindTopLeft, 3}, {kCreditKindLine, 3}};
    EXPECT_EQ(queued, want) << "player 1's prompt, then the credit text";
  }
  for (int p2 = 0; p2 < 2; ++p2) gGameWork.player[p2].entry_state = 0;
  gGameWork.play.head.name_entry_candidate[1] = 0;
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
  ClearCreditQueue();
  Pixels p = Render();
  Save(p, "game_end.png");
  // The credit text on the main monitor closes the draw.
  const CreditDisplayQueue* q = GetCreditDisplayQueue();
  ASSERT_GT(q->used, 0u) << "no credit text queued";
  EXPECT_EQ(q->data[0], kCreditKindLine);
  EXPECT_EQ(q->data[2], 1) << "the main monitor alone";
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

// The key under the gun is lit: its letter keeps a colour apart from its
// font's outline, so it does not fill in to a blot on the lit key.
TEST_F(ResultScreenTest, NameEntryLitKeyLetterStandsApartFromItsOutline) {
  gGameWork.play.head.name_entry_candidate[0] = 1;
  LoadTextureList("lua/texture/texture_list_name_entry.lua");
  TaskObject* t = CreateNameEntryScreen();
  t->update(t);
  const int kE = 15;  // page 1: E, at (124, 292)
  GetNameEntryScreenWork(t)->cursor = kE;
  SceneRender();
  const TextBuffer* b = GetTextBuffer(0);
  int found = 0;
  for (uint32_t offset = 0; offset + kTextEntryTextOffset < b->used;) {
    TextEntry e;
    memcpy(&e, b->data + offset, sizeof e);
    const char* text = reinterpret_cast<const char*>(b->data + offset + kTextEntryTextOffset);
    offset += TextEntrySize(static_cast<uint32_t>(strnlen(text, b->used - offset - kTextEntryTextOffset)));
    if (strcmp(text, "E") != 0 || e.y < 292 || e.y > 324 || e.x < 124 || e.x > 164) continue;
    ++found;
    const uint32_t outline = kFontSheets[e.size_class < 10 ? e.size_class : 0].outline;
    SCOPED_TRACE(e.size_class);
    ASSERT_NE(outline & 0xFF, 0u) << "a font with an outline";
    EXPECT_NE(e.top_colour >> 8, outline >> 8) << "the letter takes its outline's colour";
  }
  EXPECT_GT(found, 0) << "the lit key's letter is drawn";
  DrawTextBuffer(0);
  Save(ReadWindow(), "name_entry_lit_key.png");
  ClearTextBuffers();
}

}  // namespace
