// The ranking screen and the staff roll drawn through the scene render on
// the demo art, read back as pixels: the heading and the two players'
// marker bands on their monitors, the roll's rows on monitor 0 mirrored to
// monitor 1, and the closing picture. RANKING_SHOT_DIR, when set, receives
// the pictures as PNG files.
#include "tests/gl/window_pixels.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cabinet/ranking.h"
#include "framework/data_root.h"
#include "framework/game_work.h"
#include "framework/screenshot.h"
#include "framework/task.h"
#include "render/credit_queue.h"
#include "render/dds_texture.h"
#include "render/scene_render.h"
#include "render/text_buffer.h"
#include "render/texture_list.h"
#include "screen/ranking.h"
#include "screen/staff_roll.h"
#include "tests/gl/gl_context.h"
#include "tests/gl/render_fixture.h"

namespace {

Pixels Render() {
  SceneRender();
  return ReadWindow();
}

constexpr int kGame = 640;  // monitor 0 is the window's right half

class RankingScreenGlTest : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    if (IsSkipped()) return;
    RenderInitOnDemoData();
    DataRootSet(DINO_DEMO_ROOT);
    ResetTaskSystem();
    // Only the ranking's own sheets: one of an earlier screen's lists holds
    // a sheet under the same number.
    FreeSceneTextures();
    ClearTextBuffers();
    ClearCreditQueue();
    SetScreenFadeColor(0, 0);
    SetScreenFadeColor(0, 1);
  }
  void TearDown() override {
    if (!IsSkipped()) {
      StaffRollFree();
      ResetTaskSystem();
      FreeSceneTextures();
      DataRootSet(kDefaultDataRoot);
    }
    GlTest::TearDown();
  }
  static void Updates(int n) {
    for (int i = 0; i < n; ++i) UpdateTaskGroup(kGroupSceneTasks);
  }
};

TEST_F(RankingScreenGlTest, TodayAndAllTimeTablesWithThePlayersBandsOnTheirMonitors) {
  LoadTextureList("lua/texture/texture_list_ranking.lua");
  for (int t = 0; t < 2; ++t)
    for (int r = 0; r < 20; ++r) {
      RankingRow& row = RankingTable(t)[r];
      memset(&row, 0, sizeof row);
      snprintf(row.name, sizeof row.name, "%c%c%c", 'A' + r, t ? 'X' : 'T', 'A' + r % 5);
      row.score = 900000u - 40000u * static_cast<uint32_t>(r) - 7u * static_cast<uint32_t>(t);
      row.grade = static_cast<uint32_t>(r % 13);
      row.title = static_cast<uint32_t>(r % 10);
      row.used = 1;
    }
  gGameWork.player[0].ranking.made_today = 1;
  gGameWork.player[0].ranking.row[0] = 2;   // monitor 0, third row
  gGameWork.player[1].ranking.made_today = 1;
  gGameWork.player[1].ranking.row[0] = 12;  // monitor 1, third row
  ASSERT_NE(CreateRankingScreen(1), nullptr);
  Updates(22 + 40);  // at rest, the flash over
  Pixels today = Render();
  SaveWindowShot(today, "RANKING_SHOT_DIR", "ranking_today.png");
  // The heading at (42, 34) on both monitors.
  EXPECT_GT(today.Bright(kGame + 60, 36, kGame + 580, 80), 500);
  EXPECT_GT(today.Bright(60, 36, 580, 80), 500);
  // Row 3 (y 73 + 32 + 64) carries player 1's red band on monitor 0 and
  // player 2's blue band on monitor 1; row 4 has none.
  const int y0 = 73 + 32 + 64, y1 = y0 + 32;
  // Between the title and the score no text covers the band.
  const int bx0 = 20 + 400, bx1 = 20 + 440;
  float r0 = today.Mean(0, kGame + bx0, y0 + 2, kGame + bx1, y1 - 2);
  float b0 = today.Mean(2, kGame + bx0, y0 + 2, kGame + bx1, y1 - 2);
  float r1 = today.Mean(0, bx0, y0 + 2, bx1, y1 - 2), b1 = today.Mean(2, bx0, y0 + 2, bx1, y1 - 2);
  EXPECT_GT(r0, b0 + 20) << r0 << " " << b0;
  EXPECT_GT(b1, r1 + 20) << r1 << " " << b1;
  float plain = today.Mean(0, kGame + bx0, y1 + 2, kGame + bx1, y1 + 30);
  EXPECT_LT(plain, r0 - 20);
  // Names, grades and scores are drawn on every row of both monitors.
  EXPECT_GT(today.Bright(kGame + 20 + 70, 105, kGame + 20 + 130, 425), 1000);
  EXPECT_GT(today.Bright(20 + 400, 105, 20 + 564, 425), 1000);

  // On to the all-time table by touch-free time: no band there.
  for (int i = 0; i < 400 && CurrentRankingScreen()->state != kRankingAllTimeShown; ++i) Updates(1);
  Updates(25);
  Pixels all_time = Render();
  SaveWindowShot(all_time, "RANKING_SHOT_DIR", "ranking_all_time.png");
  EXPECT_EQ(CurrentRankingScreen()->table, 1);
  // The moving menu background shows through the rows: the band is told by
  // its red over blue, not by its brightness.
  float r2 = all_time.Mean(0, kGame + bx0, y0 + 2, kGame + bx1, y1 - 2);
  float b2 = all_time.Mean(2, kGame + bx0, y0 + 2, kGame + bx1, y1 - 2);
  EXPECT_LT(r2, b2 + 20) << r2 << " " << b2;
  memset(&gGameWork.player[0].ranking, 0, sizeof gGameWork.player[0].ranking);
  memset(&gGameWork.player[1].ranking, 0, sizeof gGameWork.player[1].ranking);
}

TEST_F(RankingScreenGlTest, TheStaffRollScrollsOnMonitorZeroMirroredAndClosesOnThePicture) {
  LoadTextureList("lua/texture/texture_list_staff_roll.lua");
  TaskObject* task = CreateStaffRollScreen();
  ASSERT_NE(task, nullptr);
  ASSERT_GT(StaffRollLoad(task), 10);
  gGameWork.SettingsBits[0] |= 1u << kSettingMirrorMonitor;
  StaffRollStart();
  Updates(900);
  Pixels rolling = Render();
  SaveWindowShot(rolling, "RANKING_SHOT_DIR", "staff_roll.png");
  EXPECT_GT(rolling.Bright(kGame + 120, 0, kGame + 520, 480), 800);
  EXPECT_GT(rolling.Bright(120, 0, 520, 480), 800) << "monitor 1 mirrors monitor 0";
  const StaffRollScreen* w = CurrentStaffRoll();
  for (int i = 0; i < 5000 && !w->rolled_out; ++i) Updates(1);
  ASSERT_TRUE(w->rolled_out);
  Pixels closing;
  for (int i = 0; i < 150; ++i) closing = Render();
  EXPECT_TRUE(w->picture_shown);
  SaveWindowShot(closing, "RANKING_SHOT_DIR", "staff_roll_picture.png");
  EXPECT_GT(closing.Mean(0, kGame + 100, 100, kGame + 540, 380), 150.0f);
  gGameWork.SettingsBits[0] &= ~(1u << kSettingMirrorMonitor);
}

}  // namespace
