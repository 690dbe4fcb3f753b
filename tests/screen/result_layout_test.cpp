// Where the stage result's notices settle, read from the cells and places
// their animators chose: the next-stage heading, its "choose one" line, one
// or two stage plates and the versus winner's sign and tag keep clear of
// each other, of the stage title and of the raised totals panels; the
// heading and its lines keep clear of the other-kill lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "screen/result_art_cells.h"
#include "tests/screen/result_fixture.h"
#include "tools/lib/result_art.h"

namespace {

using ResultLayoutTest = ResultTest;

struct Box {
  std::string name;
  float x0, y0, x1, y1;
};
bool Overlap(const Box& a, const Box& b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }

// An item drawn by the common rule, moved by (dx, dy).
Box ItemBox(const char* name, int item, const UVRect* cells, float dx = 0, float dy = 0) {
  const SpriteAnimator* a = ResultItemAnimator(item);
  if (a == nullptr) return {name, 0, 0, 0, 0};
  const UVRect& r = cells[a->cell];
  const float x = a->x + dx, y = a->y + dy;
  return {name, x, y, x + r.w * a->width, y + r.h * a->height};
}

// A plate: its picture from (x + 4 sx, y), its text cell at y + 126 sy.
Box PlateBox(float px, float py) {
  const SpriteAnimator* a = ResultItemAnimator(kItemPlate);
  if (a == nullptr) return {"plate", 0, 0, 0, 0};
  const float x = px + a->x, y = py + a->y;
  const UVRect& pic = ResultPictureCell(0);
  const UVRect& text = kResultCellsPlates[kCellPlateText];
  return {"plate", x, y, x + (4 + pic.w) * a->width, y + 126 * a->height + text.h * a->height};
}

// While the versus state counts the stage sums (the sum still to add shows
// 20 pixels above each stage panel), the winner's sign and tag stand clear
// of both panels and their sums.
TEST_F(ResultLayoutTest, TheVersusWinnerLeavesTheStagePanelsAndTheirSumsInSight) {
  const UVRect& stage = kResultCellsPanels[kCellStagePanel];
  const float kStagePanelY = 335, kSumAbove = 20;
  const Box panels[2] = {{"player 1 stage panel", 20, kStagePanelY - kSumAbove, 20 + stage.w, kStagePanelY + stage.h},
                         {"player 2 stage panel", 332, kStagePanelY - kSumAbove, 332 + stage.w, kStagePanelY + stage.h}};
  for (int winner = 0; winner < 2; ++winner) {
    SCOPED_TRACE(winner == 0 ? "player 1 wins" : "player 2 wins");
    TaskObject* t = CreateResultSpriteItems();
    ASSERT_NE(t, nullptr);
    ResultItemsStartWinner(winner);
    for (int f = 0; f < 55; ++f) {
      t->update(t);
      if (f < 14) continue;  // the pop
      const Box signs[2] = {ItemBox("winner sign", kItemWinnerFirst, kResultCellsMain),
                            ItemBox("winner tag", kItemWinnerFirst + 1, kResultCellsMain)};
      for (const Box& s : signs)
        for (const Box& p : panels)
          EXPECT_FALSE(Overlap(s, p)) << "frame " << f << ": " << s.name << " " << s.y0 << ".." << s.y1 << " covers "
                                      << p.name << " " << p.y0 << ".." << p.y1;
    }
  }
}

TEST_F(ResultLayoutTest, NextStageNoticeAndWinnerSettleClearOfThePanels) {
  struct Case {
    const char* name;
    int players;
    uint32_t plates;
    int winner;  // -1 none
  };
  const Case cases[] = {
      {"one player, one plate", 1, 1, -1},
      {"one player, two plates", 1, 2, -1},
      {"two players, player 1 wins", 2, 1, 0},
      {"two players, player 2 wins, two plates", 2, 2, 1},
  };
  const float kPlatePos[2][2][2] = {{{192, 212}}, {{36, 212}, {340, 212}}};
  const UVRect& total = kResultCellsPanels[kCellTotalPanel];
  const float kRaisedTotalY = 335 - 77;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TaskObject* t = CreateResultSpriteItems();
    ASSERT_NE(t, nullptr);
    if (c.winner >= 0) {
      ResultItemsStartWinner(c.winner);
      // The versus state runs 60 frames on from the winner's start, the
      // totals panel rises over the next 15.
      for (int f = 0; f < 80; ++f) t->update(t);
    }
    ResultItemsStartNotice(1);
    ResultItemsWork* w = GetResultItemsWork();
    w->offered_count = c.plates;
    for (uint32_t i = 0; i < c.plates; ++i) w->offered[i] = static_cast<int32_t>(i);
    for (int f = 0; f < 60; ++f) t->update(t);

    std::vector<Box> boxes = {
        {"stage title", 25, 43, 190, 77},
        ItemBox("next-stage heading", kItemNextFrame, kResultCellsMain),
        ItemBox("choose one", kItemNext7, kResultCellsMain, 154, 108),
    };
    for (uint32_t i = 0; i < c.plates; ++i) boxes.push_back(PlateBox(kPlatePos[c.plates - 1][i][0], kPlatePos[c.plates - 1][i][1]));
    if (c.players == 1) {
      const float x = 320 - total.w / 2.0f;
      boxes.push_back({"totals panel", x, kRaisedTotalY, x + total.w, kRaisedTotalY + total.h});
    } else {
      boxes.push_back({"player 1 totals panel", 20, kRaisedTotalY, 20.0f + total.w, kRaisedTotalY + total.h});
      boxes.push_back({"player 2 totals panel", 332, kRaisedTotalY, 332.0f + total.w, kRaisedTotalY + total.h});
    }
    if (c.winner >= 0) {
      boxes.push_back(ItemBox("winner sign", kItemWinnerFirst, kResultCellsMain));
      boxes.push_back(ItemBox("winner tag", kItemWinnerFirst + 1, kResultCellsMain));
      const Box& sign = boxes[boxes.size() - 2];
      const float half = c.winner == 0 ? 0.0f : 320.0f;
      EXPECT_GE(sign.x0, half);
      EXPECT_LE(sign.x1, half + 320) << "the sign stands in the winner's half";
    }
    for (size_t i = 0; i < boxes.size(); ++i) {
      ASSERT_LT(boxes[i].x0, boxes[i].x1) << boxes[i].name << " is drawn";
      for (size_t j = i + 1; j < boxes.size(); ++j)
        EXPECT_FALSE(Overlap(boxes[i], boxes[j]))
            << boxes[i].name << " " << boxes[i].x0 << ".." << boxes[i].x1 << " x " << boxes[i].y0 << ".."
            << boxes[i].y1 << " covers " << boxes[j].name << " " << boxes[j].x0 << ".." << boxes[j].x1 << " x "
            << boxes[j].y0 << ".." << boxes[j].y1;
    }
  }
}

// The painted part of a cell of the atlas centred on (cx, cy), unscaled.
Box PaintedAround(const DdsImage& atlas, const char* name, const UVRect& c, float cx, float cy) {
  int x0 = c.w, y0 = c.h, x1 = -1, y1 = -1;
  for (int v = 0; v < c.h; ++v)
    for (int u = 0; u < c.w; ++u)
      if (atlas.At(static_cast<uint32_t>(c.x + u), static_cast<uint32_t>(c.y + v))[3] > 40)
        x0 = std::min(x0, u), y0 = std::min(y0, v), x1 = std::max(x1, u + 1), y1 = std::max(y1, v + 1);
  const float x = cx - c.w / 2.0f, y = cy - c.h / 2.0f;
  return {name, x + x0, y + y0, x + x1, y + y1};
}

// The other-kill lists stay on the screen under the next-stage notice: two
// rows of icons (48 x 38, five a row from y 104, 60 apart; from x 16 and
// 332, 56 apart, in two-player play, from x 136, 66 apart, with one), each
// with a vital mark (burst, sign and glow at the icon's (20, 20)) and a rare
// one (at (40, 60)). The heading and its lines pop in and then stand clear
// of them, and of each other while they show.
TEST_F(ResultLayoutTest, TheNoticeHeadingAndItsLinesStandClearOfTheKillLists) {
  const DdsImage tie = ResultAtlasImage(kAtlasTie);
  ASSERT_GT(tie.width, 0u);
  struct Case {
    const char* name;
    int players;
    uint32_t stages_played;
  };
  const Case cases[] = {
      {"one player", 1, 2},
      {"two players", 2, 2},
      {"two players, the ninth stage done", 2, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Box> lists;
    for (int p = 0; p < c.players; ++p)
      for (int i = 0; i < 10; ++i) {
        const float x = c.players == 2 ? (p == 0 ? 16.0f : 332.0f) + (i % 5) * 56.0f : 136.0f + (i % 5) * 66.0f;
        const float y = 104.0f + (i / 5) * 60.0f;
        lists.push_back({"kill icon", x, y, x + 48, y + 38});
        for (uint32_t cell : {kCellMarkBurst, kCellMarkVital, kCellMarkGlow})
          lists.push_back(PaintedAround(tie, "vital mark", kResultCellsTie[cell], x + 20, y + 20));
        for (uint32_t cell : {kCellMarkBurst, kCellMarkRare, kCellMarkGlow})
          lists.push_back(PaintedAround(tie, "rare mark", kResultCellsTie[cell], x + 40, y + 60));
      }
    const uint32_t saved = gGameWork.stage_progress.stages_played;
    gGameWork.stage_progress.stages_played = c.stages_played;
    TaskObject* t = CreateResultSpriteItems();
    ASSERT_NE(t, nullptr);
    ResultItemsStartNotice(1);
    gGameWork.stage_progress.stages_played = saved;
    struct Line {
      const char* name;
      int item;
      float dx, dy;
    };
    const Line lines[] = {{"next-stage heading", kItemNextFrame, 0, 0},
                          {"choose one", kItemNext7, 154, 108},
                          {"final stage", kItemFinal23, 154, 108},
                          {"choose one after the final stage", kItemFinal24, 154, 108}};
    int drawn = 0, clashes = 0;
    for (int f = 0; f < 120 && clashes < 3; ++f) {
      t->update(t);
      if (f < 14) continue;  // the pop
      std::vector<Box> showing;
      for (const Line& l : lines) {
        const Box b = ItemBox(l.name, l.item, kResultCellsMain, l.dx, l.dy);
        if (b.x1 <= b.x0) continue;
        drawn += f == 14;
        for (const Box& k : lists) {
          if (!Overlap(b, k) || clashes++ >= 3) continue;
          ADD_FAILURE() << "frame " << f << ": the " << b.name << " " << b.x0 << ".." << b.x1 << " x " << b.y0 << ".."
                        << b.y1 << " covers a " << k.name << " " << k.x0 << ".." << k.x1 << " x " << k.y0 << ".."
                        << k.y1;
        }
        if (ResultItemAnimator(l.item)->alpha >= 0.5f) showing.push_back(b);
      }
      for (size_t i = 0; i < showing.size(); ++i)
        for (size_t j = i + 1; j < showing.size(); ++j) {
          if (!Overlap(showing[i], showing[j]) || clashes++ >= 3) continue;
          ADD_FAILURE() << "frame " << f << ": the " << showing[i].name << " shows over the " << showing[j].name;
        }
    }
    EXPECT_GE(drawn, 2) << "the heading and its line";
  }
}

}  // namespace
