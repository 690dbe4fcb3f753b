/*
 * Checks the slots that run the game's step functions, and the bit set helpers. RunSequenceSlots
 * is one update: it calls the step of each active slot in rising slot order, and a step may start,
 * stop or replace steps, its own included. The test steps leave their names in g_trace or count in
 * the slot's work area, which shows what ran and when.
 */
#include "framework/sequence.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/bitset.h"
#include "framework/game_work.h"
#include "framework/task.h"

namespace {

// Steps are plain functions with no place for a test's own data, so they report through this
// global; SetUp empties it.
std::vector<std::string> g_trace;

class SequenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetTaskSystem();
    ClearSequenceSlots();
    g_trace.clear();
  }
  void TearDown() override { ClearSequenceSlots(); }
};

void HighStep(SequenceSlot*) { g_trace.push_back("high"); }
void LowStep(SequenceSlot*) { g_trace.push_back("low"); }
void StartsHigher(SequenceSlot*) {
  g_trace.push_back("starter1");
  StartSequenceSlot(HighStep, 3);
  // The step stops its own slot; otherwise it would run again at the next update.
  StopSequenceSlot(1);
}
void StartsLower(SequenceSlot*) {
  g_trace.push_back("starter3");
  StartSequenceSlot(LowStep, 0);
  StopSequenceSlot(3);
}

// Slot 3 comes after slot 1 in the same pass, so its new step still runs. Slot 0 is already past
// when slot 3 starts it, so "low" waits for the second update.
TEST_F(SequenceTest, StepStartedOnAHigherSlotRunsInTheSameUpdateALowerOneNext) {
  StartSequenceSlot(StartsHigher, 1);
  RunSequenceSlots();
  EXPECT_EQ(g_trace, (std::vector<std::string>{"starter1", "high"}));

  ClearSequenceSlots();
  g_trace.clear();
  StartSequenceSlot(StartsLower, 3);
  RunSequenceSlots();
  EXPECT_EQ(g_trace, (std::vector<std::string>{"starter3"}));
  RunSequenceSlots();
  EXPECT_EQ(g_trace, (std::vector<std::string>{"starter3", "low"}));
}

void SecondPhase(SequenceSlot*) { g_trace.push_back("second"); }
void FirstPhase(SequenceSlot*) { g_trace.push_back("first"); }
void TwoChanges(SequenceSlot*) {
  PhaseChange(FirstPhase, kPhaseLogo);
  PhaseChange(SecondPhase, kPhaseTitle);
}

// The phases go from ranking to logo to title, and each change moves the current phase to
// previous, so logo remains there although its step never ran. The trace is empty because the new
// step waits for the next update.
TEST_F(SequenceTest, TwoPhaseChangesInOneStepKeepTheSecondStepAndTheFirstPhaseAsPrevious) {
  gGameWork.current_phase = kPhaseRanking;
  StartSequenceSlot(TwoChanges, 0);
  RunSequenceSlots();
  EXPECT_EQ(gGameWork.current_phase, kPhaseTitle);
  EXPECT_EQ(gGameWork.previous_phase, kPhaseLogo);
  EXPECT_TRUE(g_trace.empty());
  RunSequenceSlots();
  EXPECT_EQ(g_trace, (std::vector<std::string>{"second"}));
}

void Counter(SequenceSlot* s) { ++s->work[0]; }
void OtherCounter(SequenceSlot* s) { s->work[0] += 10; }

TEST_F(SequenceTest, StartClearsTheWorkAreaSetSlotStepKeepsIt) {
  SequenceSlot* s = StartSequenceSlot(Counter, 2);
  RunSequenceSlots();
  RunSequenceSlots();
  EXPECT_EQ(s->work[0], 2);
  SetSlotStep(OtherCounter, 2);
  RunSequenceSlots();
  // 2 from the first step plus 10 from the second: the work area passed from one to the other.
  EXPECT_EQ(s->work[0], 12);
  StartSequenceSlot(Counter, 2);
  EXPECT_EQ(s->work[0], 0);
  EXPECT_EQ(s->active, 1);
}

// Deactivating only pauses a slot, while StopSequenceSlot also drops its step.
TEST_F(SequenceTest, InactiveSlotKeepsItsStepAndResumes) {
  SequenceSlot* s = StartSequenceSlot(Counter, 4);
  DeactivateSlot(4);
  RunSequenceSlots();
  EXPECT_EQ(s->work[0], 0);
  EXPECT_EQ(s->step, Counter);
  EXPECT_EQ(IsSlotActive(4), 0);
  ActivateSlot(4);
  RunSequenceSlots();
  EXPECT_EQ(s->work[0], 1);
  StopSequenceSlot(4);
  EXPECT_EQ(s->step, nullptr);
  EXPECT_EQ(IsSlotActive(4), 0);
}

// Called from outside any step, so the slot is named by the last argument; the new phase is
// returned.
TEST_F(SequenceTest, PhaseChangeSlotReplacesAnotherSlotsStep) {
  StartSequenceSlot(Counter, 0);
  gGameWork.current_phase = kPhaseStillImage;
  EXPECT_EQ(PhaseChangeSlot(FirstPhase, kPhaseTransition, 0), kPhaseTransition);
  EXPECT_EQ(GetSequenceSlot(0)->step, FirstPhase);
  EXPECT_EQ(gGameWork.previous_phase, kPhaseStillImage);
  EXPECT_EQ(gGameWork.current_phase, kPhaseTransition);
}

TEST(BitSet, TestReturnsTheMaskedWord) {
  struct Case {
    uint32_t bit;
    uint32_t word;
    uint32_t mask;
  };
  // The word is bit / 32 and the mask 1 shifted by bit % 32: bit 95 is word 2, place 31.
  const Case cases[] = {{0, 0, 1u}, {1, 0, 2u}, {31, 0, 0x80000000u}, {32, 1, 1u}, {33, 1, 2u}, {95, 2, 0x80000000u}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bit);
    uint32_t set[3] = {0, 0, 0};
    EXPECT_EQ(BitSetTest(set, c.bit), 0u);
    BitSetOn(set, c.bit);
    EXPECT_EQ(set[c.word], c.mask);
    EXPECT_EQ(BitSetTest(set, c.bit), c.mask);
    // 0x10 is place 4, which none of the cases uses, so it must also outlive BitSetOff.
    set[c.word] |= 0x10;  // other bits of the word do not show
    EXPECT_EQ(BitSetTest(set, c.bit), c.mask);
    BitSetOff(set, c.bit);
    EXPECT_EQ(BitSetTest(set, c.bit), 0u);
    EXPECT_EQ(set[c.word], 0x10u);
  }
}

}  // namespace
