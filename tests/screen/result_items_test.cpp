// The result sprite items: grades and their signs, out-of-range grades,
// the bonus notice's delayed item, the next-stage notice without stages,
// a full pool, and no task at all.
#include <gtest/gtest.h>

#include <cstring>

#include "framework/stage_progress.h"
#include "tests/screen/result_fixture.h"

namespace {

using ResultItemsTest = ResultTest;

TEST_F(ResultItemsTest, GradeLettersAndSigns) {
  struct Case {
    uint32_t grade;
    bool valid;
    int letter, sign;
  };
  const Case cases[] = {{0, true, 0, 0},  {1, true, 0, -1}, {2, true, 0, 1},   {3, true, 1, 0},
                        {11, true, 3, 1}, {12, true, 4, -1}, {13, false, 0, 0}, {200, false, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.grade);
    int letter = -9, sign = -9;
    EXPECT_EQ(ResultGradeCells(c.grade, &letter, &sign), c.valid);
    if (!c.valid) continue;
    EXPECT_EQ(letter, c.letter);
    EXPECT_EQ(sign, c.sign);
  }
  CreateResultSpriteItems();
  ResultItemsStartGrade(134, 206, 1, 0);
  EXPECT_NE(ResultItemAnimator(kItemGradeLetter0), nullptr);
  EXPECT_EQ(ResultItemAnimator(kItemGradeLetter0 + 1), nullptr) << "A has no sign";
  ResultItemsStartGrade(440, 206, 13, 1);
  EXPECT_EQ(ResultItemAnimator(kItemGradeLetter0 + 2), nullptr) << "a grade out of range starts nothing";
}

TEST_F(ResultItemsTest, BonusNoticeSecondPartThirtyFramesAfterItsFirst) {
  TaskObject* t = CreateResultSpriteItems();
  ResultItemsStartNotice(0);
  int started_at = -1;
  for (int frame = 1; frame <= 40 && started_at < 0; ++frame) {
    t->update(t);
    if (ResultItemAnimator(kItemBonus3) != nullptr) started_at = frame;
  }
  EXPECT_EQ(started_at, 31) << "the update that counts 30 starts it";
}

TEST_F(ResultItemsTest, NextStageNoticeWithoutStagesHasNoPlates) {
  CreateResultSpriteItems();
  ResultItemsStartNotice(1);
  EXPECT_EQ(GetResultItemsWork()->offered_count, 0u);
  EXPECT_NE(ResultItemAnimator(kItemNextFrame), nullptr);
  for (int32_t o : GetResultItemsWork()->offered) EXPECT_EQ(o, -1);
}

TEST_F(ResultItemsTest, FullPoolStartsNothingAndNoTaskIsHarmless) {
  CreateResultSpriteItems();
  for (int i = 0; i < kResultItemPool / 2 + 2; ++i) ResultItemsStartGrade(0, 0, 0, i % 2);
  int running = 0;
  for (int i = 0; i < kResultItemPool; ++i) running += GetResultItemsPool()[i].active != 0;
  EXPECT_EQ(running, kResultItemPool);
  ResultItemsStartShine();  // the pool is full: the items stay as they were
  EXPECT_EQ(ResultItemAnimator(kItemShineFirst), nullptr);
  // A cleared group leaves no task behind, even when another kind takes
  // the slot: the starters leave that task's work alone.
  ClearTaskGroup(kGroupSceneTasks);
  EXPECT_EQ(GetResultSpriteItems(), nullptr);
  TaskObject* other = CreateTask(kGroupSceneTasks, 7);
  ASSERT_NE(other, nullptr);
  uint8_t* work = SceneTaskWork<uint8_t>(other);
  memset(work, 0x5A, 256);
  ResultItemsStartShine();
  ResultItemsStartGrade(10, 10, 3, 0);
  ResultItemsStartNotice(1);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(work[i], 0x5A) << "byte " << i;
  EXPECT_EQ(ResultItemAnimator(kItemShineFirst), nullptr);
}

}  // namespace
