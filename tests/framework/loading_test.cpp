#include "framework/loading.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/bitset.h"
#include "framework/game_work.h"
#include "framework/sequence.h"
#include "framework/task.h"
#include "render/loader_standins.h"
#include "render/text_overlay.h"
#include "screen/phases.h"

namespace {

// The texts of screen 0's buffer, in order.
std::vector<std::string> QueuedTexts() {
  std::vector<std::string> out;
  const TextBuffer* b = GetTextBuffer(0);
  uint32_t offset = 0;
  while (offset < b->used) {
    const char* text = reinterpret_cast<const char*>(b->data + offset + 32);
    out.emplace_back(text);
    offset += TextEntrySize(static_cast<uint32_t>(strlen(text)));
  }
  return out;
}

bool Queued(const std::vector<std::string>& texts, const std::string& t) {
  for (const std::string& s : texts) {
    if (s == t) return true;
  }
  return false;
}

class LoadingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetTaskSystem();
    ClearSequenceSlots();
    ClearTextBuffers();
  }
  void TearDown() override {
    StandinSetListCounts(0, 0, 0);
    ClearSequenceSlots();
    ClearTextBuffers();
  }
  // One update with fresh text buffers; returns what it printed.
  std::vector<std::string> Update() {
    ClearTextBuffers();
    RunSequenceSlots();
    return QueuedTexts();
  }
  void RunUntil(SequenceStep step) {
    for (int i = 0; i < 100 && GetSequenceSlot(0)->step != step; ++i) Update();
    ASSERT_EQ(GetSequenceSlot(0)->step, step);
  }
};

TEST_F(LoadingTest, MotionsLoadThirtyPerUpdateWithDotsByThirties) {
  struct Case {
    uint32_t motions;
    std::vector<uint32_t> loaded_after;  // cumulative, per update
    uint32_t updates_to_finish;
  };
  const Case cases[] = {{65, {30, 60, 65}, 3}, {60, {30, 60, 60}, 3}, {0, {0}, 1}, {29, {29}, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.motions);
    ClearSequenceSlots();
    StandinSetListCounts(0, c.motions, 0);
    StartSequenceSlot(LoadingFirstStep, 0);
    RunUntil(LoadingMotionStep);
    const char* dots[3] = {"LOADING .", "LOADING ..", "LOADING ..."};
    for (uint32_t u = 0; u < c.updates_to_finish; ++u) {
      SCOPED_TRACE(u);
      std::vector<std::string> texts = Update();
      EXPECT_EQ(StandinLoadedMotions(), c.loaded_after[u]);
      bool loaded_some = StandinLoadedMotions() > (u == 0 ? 0 : c.loaded_after[u - 1]);
      EXPECT_EQ(Queued(texts, dots[u % 3]), loaded_some);
      bool last = u + 1 == c.updates_to_finish;
      EXPECT_EQ(GetSequenceSlot(0)->step == LoadingShaderSetupStep, last);
      EXPECT_EQ(Queued(texts, "Static MotionData              OK"), last);
    }
  }
}

TEST_F(LoadingTest, ModelsLoadOnePerUpdateAndNoModelsPassAtOnce) {
  StandinSetListCounts(3, 0, 0);
  StartSequenceSlot(LoadingFirstStep, 0);
  RunUntil(LoadingModelStep);
  std::vector<std::string> texts;
  for (int i = 0; i < 3; ++i) texts = Update();
  EXPECT_EQ(StandinLoadedModels(), 3u);
  EXPECT_TRUE(Queued(texts, "LOADING ..."));
  EXPECT_EQ(GetSequenceSlot(0)->step, LoadingModelStep);
  Update();
  EXPECT_EQ(GetSequenceSlot(0)->step, LoadingMotionStep);

  ClearSequenceSlots();
  StandinSetListCounts(0, 0, 0);
  StartSequenceSlot(LoadingModelStep, 0);
  texts = Update();
  EXPECT_EQ(GetSequenceSlot(0)->step, LoadingMotionStep);
  EXPECT_TRUE(Queued(texts, "Initializing                   OK"));
  EXPECT_TRUE(Queued(texts, "Static ModelData               OK"));
  EXPECT_TRUE(Queued(texts, "Static MotionData"));
}

TEST_F(LoadingTest, LastShaderSetSetsThirtyFpsAndTheLogoStartsAtTheNextUpdate) {
  StandinSetListCounts(2, 5, 2);
  StartSequenceSlot(LoadingFirstStep, 0);
  RunUntil(LoadingSceneShaderStep);
  Update();
  Update();
  EXPECT_FALSE(BitSetTest(gGameWork.SettingsBits, kSetting30Fps));
  std::vector<std::string> texts = Update();  // finds the scenes done
  EXPECT_TRUE(BitSetTest(gGameWork.SettingsBits, kSetting30Fps));
  EXPECT_EQ(GetSequenceSlot(0)->step, LoadingHandOverStep);
  Update();
  EXPECT_EQ(GetSequenceSlot(0)->step, LogoPhase);
  EXPECT_EQ(gGameWork.current_phase, kPhaseLogo);
  EXPECT_TRUE(IsSlotActive(1));
  EXPECT_TRUE(IsSlotActive(2));
  texts = Update();
  EXPECT_TRUE(Queued(texts, "LOGO"));
}

}  // namespace
