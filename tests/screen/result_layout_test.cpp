// Where the stage result's notices settle, read from the cells and places
// their animators chose: the next-stage heading, its "choose one" line, one
// or two stage plates and the versus winner's sign and tag keep clear of
// each other, of the stage title and of the raised totals panels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/result_art_cells.h"
#include "tests/screen/result_fixture.h"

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

}  // namespace
