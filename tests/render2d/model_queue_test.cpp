/*
 * Fills the model queues past their limits and checks order, drop counts and clearing. The queues
 * are shared state holding pointers to the caller's instances, so the test empties them before it
 * starts and again before it checks the cleared counts.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "render/model_draw.h"

namespace {

TEST(TranslucentList, SortedFarthestFirstArrivalOrderForTiesAndAHardLimit) {
  EmptyModelQueues();
  InstanceQueue* far = GetTranslucentList(kTranslucentFar);
  const float depths[] = {-30, -50, -30, -10, -60};
  ModelInstance items[5];
  memset(items, 0, sizeof items);
  for (int n = 0; n < 5; ++n) {
    items[n].view_depth = depths[n];
    EXPECT_EQ(InsertTranslucent(far, &items[n]), 1);
  }
  // The most negative depth is the farthest, giving -60, -50, -30, -30, -10; items 0 and 2 tie at
  // -30 and keep their insertion order.
  const ModelInstance* want[] = {&items[4], &items[1], &items[0], &items[2], &items[3]};
  ASSERT_EQ(far->count, 5u);
  for (int n = 0; n < 5; ++n) EXPECT_EQ(far->items[n], want[n]) << n;

  std::vector<ModelInstance> many(kTranslucentCapacity + 3);
  memset(many.data(), 0, sizeof(ModelInstance) * many.size());
  InstanceQueue* overlay = GetTranslucentList(kTranslucentOverlay);
  int kept = 0;
  for (ModelInstance& i : many) kept += InsertTranslucent(overlay, &i);
  EXPECT_EQ(kept, static_cast<int>(kTranslucentCapacity));
  EXPECT_EQ(overlay->count, kTranslucentCapacity);
  // Three instances more than the capacity were offered; a refused insert returns 0 and adds to
  // this count.
  EXPECT_EQ(overlay->dropped, 3u);

  std::vector<ModelInstance> second(kSecondPassCapacity + 1);
  kept = 0;
  for (ModelInstance& i : second) kept += AppendSecondPass(&i);
  EXPECT_EQ(kept, static_cast<int>(kSecondPassCapacity));
  EmptyModelQueues();
  EXPECT_EQ(overlay->count, 0u);
  EXPECT_EQ(overlay->dropped, 0u);
  EXPECT_EQ(GetSecondPassList()->count, 0u);
  EXPECT_EQ(GetTranslucentList(3), nullptr);
}

}  // namespace
