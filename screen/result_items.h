// The animated notices of the stage result, bonus result and game end
// screens: one scene task (kind 23 of group 6) whose 64 item slots each name
// an animator of its 64-animator pool. The owning screen starts notices and
// calls the matching draw inside its own draw; the task draws nothing itself.
#pragma once
#include <cstdint>

#include "effect/sprite_anim.h"

struct TaskObject;

enum {
  kResultItemSlots = 64,
  kResultItemPool = 64,
  kResultGradeCount = 13,  // A+ .. D-, then F (12)
  kResultOfferedMax = 4,
  kResultCycleFrames = 240,
  kResultItem3Delay = 30,  // frames after item 1 that item 3 starts
};

// Item slots.
enum ResultItem : int32_t {
  kItemBonus0 = 0, kItemBonus1 = 1, kItemBonus2 = 2, kItemBonus3 = 3,
  kItemNextFrame = 4, kItemPlate = 5, kItemPlateTag = 6, kItemNext7 = 7, kItemNext8 = 8,
  kItemGradeLetter0 = 9,  // 9 + 2p letter, 10 + 2p sign
  kItemWinnerFirst = 13,  // 13 .. 17
  kItemWinnerTint = 15,
  kItemShineFirst = 18,   // 18 .. 20
  kItemCompleteFirst = 21,  // 21, 22
  kItemFinal23 = 23, kItemFinal24 = 24,
};

struct ResultItemsWork {
  float grade_x[2], grade_y[2];
  uint8_t grade[2];
  int32_t offered[kResultOfferedMax];  // positions in the 13-stage order, -1 none
  uint32_t offered_count;
  int32_t cycle;         // 239 .. 0, wraps to 240
  int32_t item3_delay;
  int32_t slot[kResultItemSlots];  // animator number, -1 none
};

// The current task (null when none): starters and draws do nothing then.
TaskObject* GetResultSpriteItems();
ResultItemsWork* GetResultItemsWork();
const SpriteAnimator* GetResultItemsPool();

// Replaces the current task with a new one in group 6; null when the group
// is full (logged).
TaskObject* CreateResultSpriteItems();
void ResultSpriteItemsInit(TaskObject* task);
void ResultItemsUpdate(TaskObject* task);

void ResultItemsStartShine();
// kind 0 the bonus-stage notice, 1 the next-stage notice with its plates.
void ResultItemsStartNotice(int kind);
// Grade 0..12 at (x, y); a grade out of range starts nothing.
void ResultItemsStartGrade(float x, float y, uint32_t grade, int player);
void ResultItemsStartWinner(int player);
// kind 0 after the 12th stage, 1 after the 13th.
void ResultItemsStartComplete(int kind);
// Item 15's animator while it runs, else null.
const SpriteAnimator* ResultItemsWinnerAnimator();
// The animator an item plays, or null.
const SpriteAnimator* ResultItemAnimator(int item);

// Width of the grade letter cell (the screens centre one player's grade).
float ResultGradeCellWidth();
// The grade's letter cell (0 A .. 4 F) and sign (0 "+", 1 "-", -1 none);
// false for a grade out of range.
bool ResultGradeCells(uint32_t grade, int* letter, int* sign);

void ResultItemsDrawShine();
void ResultItemsDrawGrade(int player);
void ResultItemsDrawWinner();
void ResultItemsDrawComplete();
// 0 the bonus-stage notice, 1 the next-stage notice.
void ResultItemsDraw(int notice);

