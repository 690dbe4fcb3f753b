// The cut-in player: every sequence runs to its length with its cues on
// their frames, the hold and near-end rules of flag 2, the touch banner's
// skip, the stage-number cells, and a full item pool.
#include <gtest/gtest.h>

#include <string>

#include "cabinet/touch_panel.h"
#include "effect/cut_in.h"
#include "tests/hud/hud_fixture.h"

namespace {

// Drives the cut-in task by hand: a test starts a sequence, then calls the task's update once per
// frame, with no scheduler or display. What happened is read back from the player's work (frame,
// active), its item pool, the HUD's fade state, and the sound log together with the one waiting
// voice line. The frame counter moves on inside the update, so a test that wants to know which
// frame caused something has to read it beforehand. The sound log, touch input and game work are
// shared, so tests clear or set them before measuring.
class CutInTest : public CutInOverlayTest {
 protected:
  // Clears the press before the shared clean-up, so a touch set by one test can't speed up a
  // banner in the next.
  void TearDown() override {
    const_cast<TouchInput*>(GetTouchInput())->pressed = 0;
    OverlayTest::TearDown();
  }
  void Update() { cut_in_->update(cut_in_); }
  // The cues asked for at each frame, "frame:cue " (voices that wait for the
  // announcer included).
  std::string RunRecordingCues(uint32_t frames) {
    std::string cues;
    // Only the cues listed here are seen; a new cue must be added, or a sequence playing it would
    // still match its expected string.
    static const int32_t kCues[] = {1121, 1122, 1123, 1124, 1133, 1134, 1147, 1148, 1052, 1054, 1055, 1057,
                                    1063, 1064, 1065, 1066, 1151, 1153, 1796, 1835};
    for (uint32_t f = 0; f < frames; ++f) {
      // Taken before the update, which advances the counter: a cue asked for by the first update
      // is recorded as frame 0, not 1.
      const uint32_t at = GetCutInWork(cut_in_)->frame;
      Update();
      GameSoundWork* sound = GetGameSoundWork();
      // Cues of the same frame come out in the order of this list, not in the order they were
      // asked for.
      for (int32_t c : kCues)
        for (int n = CuePlays(c) + (sound->pending_cue == c); n > 0; --n)
          cues += std::to_string(at) + ":" + std::to_string(c) + " ";
      // A waiting line left in place would be counted again on every following frame.
      sound->pending_cue = -1;
      SoundLogClear();
    }
    return cues;
  }
};

TEST_F(CutInTest, EverySequenceRunsToItsLengthWithItsCues) {
  struct Case {
    const char* name;
    int32_t key;
    uint32_t flags, length;
    int32_t stage_kind;
    const char* cues;
  };
  // Stage 1's announcements are 1121 and 1122.
  const Case cases[] = {
      {"stage intro", 0, 1, 210, 0, "0:1121 105:1122 "},
      {"stage intro, bonus kind", 0, 1, 210, 1, "0:1121 105:1063 "},
      {"stage cleared", 1, 2, 240, 0, "30:1835 60:1153 "},
      {"bonus failed", 2, 2, 240, 1, "0:1796 10:1065 "},
      {"all players down", 3, 2, 240, 0, "0:1796 45:1057 "},
      {"time over", 4, 2, 240, 0, "0:1796 45:1066 "},
      {"touch banner", 5, 0, 230, 0, "10:1151 "},
      {"unused banner", 6, 0, 230, 0, ""},
      {"bonus kind cleared", 7, 2, 240, 1, "30:1835 60:1064 "},
      {"bonus intro", 8, 1, 210, 0, "10:1052 105:1122 "},
      {"final intro", 9, 1, 210, 0, "0:1121 105:1122 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The kind only picks the current stage; with key 0 that alone turns the cue at frame 105 from
    // 1122 into 1063.
    gGameWork.stage_progress.current_stage = c.stage_kind == 0 ? kNormalStage : kBonusStage;
    CutInStartWithStage(nullptr, c.key, c.flags, c.length, 1);
    SoundLogClear();
    EXPECT_EQ(RunRecordingCues(c.length), c.cues);
    const CutInWork* w = GetCutInWork(cut_in_);
    // A held sequence stops counting at its length: 240 updates bring the frame to 240 and one
    // more leaves it there, until CutInStop ends it. Without the flag the last update clears both
    // active and frame.
    if (c.flags & kCutInHold) {
      EXPECT_EQ(w->active, 1u) << "held on its last picture";
      EXPECT_EQ(w->frame, c.length);
      Update();
      EXPECT_EQ(w->frame, c.length);
      CutInStop();
      EXPECT_EQ(CutInIsActive(nullptr), 0u);
    } else {
      EXPECT_EQ(w->active, 0u);
      EXPECT_EQ(w->frame, 0u);
    }
  }
}

TEST_F(CutInTest, TablesHoldTheirPlacementsOnLayersZeroToThree) {
  // Indexed by sequence key; the ten counts add up to the 138 checked at the end.
  const uint32_t counts[kCutInSequenceCount] = {20, 29, 1, 1, 1, 8, 10, 29, 20, 19};
  uint32_t total = 0;
  for (int k = 0; k < kCutInSequenceCount; ++k) {
    SCOPED_TRACE(k);
    const CutInSequence& s = kCutInSequences[k];
    EXPECT_EQ(s.key, k);
    EXPECT_EQ(s.placement_count, counts[k]);
    total += s.placement_count;
    for (uint32_t i = 0; i < s.placement_count; ++i) {
      const CutInPlacement& p = s.placements[i];
      EXPECT_LT(p.layer, 4u);
      // Keys chain: each starts where the one before it ended.
      for (uint32_t j = 1; j < p.key_count; ++j) {
        // A mismatch here would make a picture jump in place or brightness between two keys.
        EXPECT_EQ(p.keys[j].x_from, p.keys[j - 1].x_to);
        EXPECT_EQ(p.keys[j].alpha_from, p.keys[j - 1].alpha_to);
      }
    }
  }
  EXPECT_EQ(total, 138u);
  // The result banners: one placement at frame 45 on layer 1 of sheet 0.
  const int banners[3][3] = {{2, 2, 87}, {3, 0, 77}, {4, 1, 87}};
  // Each row is the sequence key, the cell and the starting x.
  for (const auto& b : banners) {
    const CutInPlacement& p = kCutInSequences[b[0]].placements[0];
    EXPECT_EQ(p.start_frame, 45.0f);
    EXPECT_EQ(p.layer, 1u);
    EXPECT_EQ(p.sheet, 0);
    EXPECT_EQ(p.cell, static_cast<uint32_t>(b[1]));
    EXPECT_EQ(p.keys[0].x_from, static_cast<float>(b[2]));
    // Starting at 45 and running 195 frames, a banner ends at 240, the length these sequences are
    // started with.
    EXPECT_EQ(p.keys[0].frames + p.keys[1].frames, 195.0f);
  }
}

TEST_F(CutInTest, ResultsFadeTheHudAndReportNearEnd) {
  CutInStart(nullptr, 4, kCutInHold, 240);
  Update();
  EXPECT_EQ(GetGameHud()->fade_state, kHudFadeOut) << "faded out from frame 0";
  uint32_t near_at = 0;
  // Starts at 1 because one update has already run. Zero in near_at means not raised yet, and the
  // loop stops at the first raise, so the frame kept is the earliest.
  for (uint32_t f = 1; f < 240 && near_at == 0; ++f) {
    Update();
    if (CutInNearEnd(nullptr)) near_at = GetCutInWork(cut_in_)->frame;
  }
  EXPECT_EQ(near_at, 176u) << "raised on the step of frame 175";
  EXPECT_TRUE(CutInFrameReached(nullptr, 175));
  // A plain intro never fades the HUD nor reports near end.
  GetGameHud()->fade_state = kHudFadeNone;
  CutInStart(nullptr, 0, kCutInPlain, 210);
  for (int f = 0; f < 210; ++f) Update();
  EXPECT_EQ(GetGameHud()->fade_state, kHudFadeNone);
  EXPECT_EQ(CutInNearEnd(nullptr), 0u);
}

TEST_F(CutInTest, TouchDuringTheBannerJumpsToItsClosingPart) {
  CutInStart(nullptr, 5, 0, 230);
  // Twenty updates handle frames 0 to 19 and leave the counter at 20, so the touch step below ends
  // at 20 + 128 = 148.
  for (int f = 0; f < 20; ++f) Update();
  ASSERT_EQ(GetCutInWork(cut_in_)->frame, 20u);
  SoundLogClear();
  const_cast<TouchInput*>(GetTouchInput())->pressed = 1;
  Update();
  EXPECT_EQ(GetCutInWork(cut_in_)->frame, 148u) << "128 steps in one frame";
  const_cast<TouchInput*>(GetTouchInput())->pressed = 0;
  // Adds plays and the waiting line, so the cue counts whether it was spoken or held back.
  EXPECT_EQ(CuePlays(1151) + (GetGameSoundWork()->pending_cue == 1151), 1) << "the cue of frame 10 on the way";
  Update();
  EXPECT_EQ(GetCutInWork(cut_in_)->frame, 149u) << "then one step a frame";
  int closing = 0;
  for (int i = 0; i < kCutInItems; ++i)
    closing += CutInItems()[i].active && CutInItems()[i].cell == 10002;
  EXPECT_EQ(closing, 1) << "the closing placement of frame 148";
}

TEST_F(CutInTest, StageNumberCellsShowOneOrTwoDigits) {
  struct Case {
    uint32_t stage;
    int digits;
  };
  for (const Case& c : {Case{7, 1}, Case{12, 2}}) {
    SCOPED_TRACE(c.stage);
    CutInStartWithStage(nullptr, 0, kCutInPlain, 210, c.stage);
    // Handles frames 0 to 21, by which time both number placements must be running.
    for (int f = 0; f < 22; ++f) Update();
    int number_items = 0;
    for (int i = 0; i < kCutInItems; ++i)
      number_items += CutInItems()[i].active && (CutInItems()[i].cell == 1000 || CutInItems()[i].cell == 1001);
    EXPECT_EQ(number_items, 2) << "both placements run; the ones cell draws only from 10 on";
    EXPECT_EQ(GetCutInWork(cut_in_)->stage_number, c.stage);
  }
}

// An intro's words read one after the other: its title with the stage
// number, then GET READY!, then the GO seal, each shown (half alpha or more)
// only once the one before has gone.
TEST_F(CutInTest, IntrosSayGetReadyAfterTheTitleAndGoLast) {
  struct Case {
    const char* name;
    int32_t key;
  };
  const Case cases[] = {{"stage intro", 0}, {"bonus intro", 8}, {"final intro", 9}};
  const char* const kWords[3] = {"the title", "GET READY!", "GO"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Stage 12 has two digits, so both number cells take part in the title.
    CutInStartWithStage(nullptr, c.key, kCutInPlain, 210, 12);
    int first[3] = {-1, -1, -1}, last[3] = {-1, -1, -1};
    for (int f = 0; f < 210; ++f) {
      const int frame = static_cast<int>(GetCutInWork(cut_in_)->frame);
      Update();
      for (int i = 0; i < kCutInItems; ++i) {
        const CutInItem& it = CutInItems()[i];
        // Faint items are ignored, so one word may fade out while the next fades in as long as
        // neither is at half alpha or more together.
        if (!it.active || it.alpha < 0.5f) continue;
        // Cells 0 to 2 and 1000 upwards (the stage number's among them) count as the title, 3 as
        // GET READY! and 43 as GO; other cells are skipped.
        const int word = it.cell <= 2 || it.cell >= 1000 ? 0 : it.cell == 3 ? 1 : it.cell == 43 ? 2 : -1;
        if (word < 0) continue;
        if (first[word] < 0) first[word] = frame;
        last[word] = frame;
      }
    }
    // Must come before the order check: a word never shown keeps -1, which would pass as earlier
    // than the next word.
    for (int w = 0; w < 3; ++w) ASSERT_GE(first[w], 0) << kWords[w] << " shows";
    for (int w = 1; w < 3; ++w)
      EXPECT_LT(last[w - 1], first[w]) << kWords[w - 1] << " shows at frames " << first[w - 1] << ".." << last[w - 1]
                                       << ", " << kWords[w] << " at " << first[w] << ".." << last[w];
  }
}

TEST_F(CutInTest, ANewStartDiscardsTheItemsOfTheLastOne) {
  CutInStart(nullptr, 1, kCutInHold, 240);
  for (int f = 0; f < 240; ++f) Update();
  int held = 0;
  for (int i = 0; i < kCutInItems; ++i) held += CutInItems()[i].active;
  // 29 is the placement count of sequence 1 in the tables.
  EXPECT_EQ(held, 29) << "the held picture keeps every placement";
  CutInStart(nullptr, 3, kCutInHold, 240);
  // No update runs between the start and this check, so it is the start itself that must empty the
  // pool.
  for (int i = 0; i < kCutInItems; ++i) EXPECT_EQ(CutInItems()[i].active, 0u);
  // Without a cut-in player the calls do nothing.
  DeleteTask(cut_in_);
  // The task is deleted by now, so Update() must not be called after this point; the checks use
  // only the free functions.
  CutInStart(nullptr, 0, kCutInPlain, 210);
  EXPECT_EQ(CutInIsActive(nullptr), 0u);
  EXPECT_FALSE(CutInFrameReached(nullptr, 0));
}

}  // namespace
