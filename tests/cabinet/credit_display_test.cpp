/*
 * Checks what the credit display, payment and coin latches do for a given credit record, game
 * phase and frame counter. A test loads the credit library through Credits, sets the phase and
 * frame, and calls the display functions, which append entries to a queue that Queued decodes for
 * comparison. Entries pile up until NextFrame empties the queue, so it has to run between rounds.
 * LampRequest and the sound log also keep their contents and are cleared by hand where a check
 * depends on them.
 */
#include "cabinet/credit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "cabinet/servicelib/tq_credit.h"
#include "framework/bitset.h"
#include "framework/frame_tick.h"
#include "render/text_overlay.h"
#include "sound/sound_log.h"
#include "tests/cabinet/cabinet_io_fixture.h"

namespace {

// {kind, parameter, mask, text} of every queued entry.
typedef std::tuple<int, int, int, std::string> Entry;
std::vector<Entry> Queued() {
  std::vector<Entry> out;
  const CreditDisplayQueue* q = GetCreditDisplayQueue();
  uint32_t at = 0;
  while (at < q->used) {
    const uint8_t* r = q->data + at;
    // An entry is three header bytes followed by text with a terminator. The length of the text
    // gives the step to the next entry, so the text has to be read before moving on.
    std::string text(reinterpret_cast<const char*>(r + 3));
    out.emplace_back(r[0], r[1], r[2], text);
    at += CreditQueueEntrySize(static_cast<uint32_t>(text.size()));
  }
  return out;
}

// Asked of the sound manager since the last StopSounds.
bool CuePlaying(int32_t cue) { return SoundLogLastPlay(cue) != -2; }

void StopSounds() { SoundLogClear(); }

class CreditTest : public CabinetIoTest {
 protected:
  void SetUp() override {
    CabinetIoTest::SetUp();
    // The start-up comes before the setting bit and the sound reset, so that neither its settings
    // nor its sounds leak into the test.
    ASSERT_EQ(Init(), 0);
    BitSetOn(gGameWork.SettingsBits, kSettingCreditLibrary);
    StopSounds();
    NextFrame();
  }
  void TearDown() override {
    StopSounds();
    ClearTextBuffers();
    CabinetIoTest::TearDown();
  }
  // The credit library with record 0 as given.
  void Credits(uint8_t credits, uint8_t coins = 0, uint8_t coins_per_credit = 1, uint8_t free_play = 0) {
    TQ_CREDIT_CONFIG config;
    // Starts from the configuration in force and changes just two fields, so the rest stays as the
    // start-up set it.
    ASSERT_EQ(tqCreditGetConfig(&config), 0);
    config.coins_per_credit = coins_per_credit;
    config.free_play = free_play;
    // The other records and the meters start at zero, which leaves record 0 as the one source of
    // credits.
    TQ_CREDIT_RECORD records[TQ_CREDIT_MAX_RECORDS] = {};
    records[0] = {credits, coins, coins_per_credit, 0, 0};
    uint32_t meters[TQ_CREDIT_METERS] = {};
    tqCreditInit(&config, records, meters);
  }
  uint8_t CreditsLeft() {
    TQ_CREDIT_RECORD records[TQ_CREDIT_MAX_RECORDS];
    tqCreditGetRecords(records);
    return records[0].credits;
  }
  // A new frame: the frame body has emptied the queue.
  void NextFrame() {
    FrameTickAdvance();
    ClearCreditQueue();
  }
};

TEST_F(CreditTest, BlinkIsLitWhenTheFrameCounterModHundredIsFiftyOneOrMore) {
  Credits(1);
  const struct {
    uint64_t frame;
    // The remainder of 100 decides: 151 and 1051 both leave 51 and are lit, while 150 leaves 50
    // and is dark.
    bool lit;
  } cases[] = {{0, false}, {50, false}, {51, true}, {99, true}, {100, false}, {150, false}, {151, true}, {1051, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frame);
    gGameWork.FrameCounter = c.frame;
    NextFrame();
    // Cleared in each round, so that a dark frame must leave it at 0.
    LampRequest = 0;
    EXPECT_EQ(CreditBlinkOn(), c.lit);
    BlinkStartLamp(kCreditStart, 0);
    BlinkStartLamp(kCreditContinue, 1);
    EXPECT_EQ(LampRequest, c.lit ? 0x90 : 0x00);
    ShowCreditPrompt(0);
    ShowCreditStatusBoth();
    std::vector<Entry> q = Queued();
    std::vector<Entry> expected;
    // The prompt and the banner are queued only while lit. The credit text follows in dark frames
    // too, so the count stays readable.
    if (c.lit) expected = {Entry(1, 0, 3, ""), Entry(5, 0, 3, "")};
    expected.emplace_back(0, 1, 3, tqCreditGetText(0));
    EXPECT_EQ(q, expected);
  }
}

TEST_F(CreditTest, StatusPicksThePromptLineTheBannerAndTheLamp) {
  // Frame 60 is in the lit part, so the blinking entries are present.
  gGameWork.FrameCounter = 60;
  struct Case {
    uint8_t credits, coins, per_credit;
    int status;
    int line;
  };
  const Case cases[] = {
      {0, 0, 1, 0, 1},
      {0, 1, 2, 1, 2},  // a coin towards the next credit
      {1, 0, 1, 2, 0},
      {3, 1, 2, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    Credits(c.credits, c.coins, c.per_credit);
    NextFrame();
    LampRequest = 0;
    EXPECT_EQ(GetCreditStatus(), c.status);
    ShowCreditPromptScreen0(1);
    ShowCreditStatus();
    BlinkStartLamp(kCreditStart, 1);
    std::vector<Entry> q = Queued();
    ASSERT_EQ(q.size(), 3u);
    EXPECT_EQ(q[0], Entry(2, c.line, 1, ""));
    EXPECT_EQ(q[1], Entry(5, c.line, 1, ""));
    EXPECT_EQ(LampRequest, c.status == 2 ? 0x10 : 0);
  }
}

TEST_F(CreditTest, PayingTakesCreditsAndRefusesWithoutThem) {
  Credits(2);
  gGameWork.current_phase = kPhaseLogo;
  EXPECT_EQ(UseCreditStart(), 1);
  EXPECT_TRUE(CuePlaying(1841));
  EXPECT_EQ(CreditsLeft(), 1);
  // Forgets the first payment's cue; otherwise the check on the title would still find it.
  StopSounds();
  gGameWork.current_phase = kPhaseTitle;
  EXPECT_EQ(UseCreditContinue(), 1);
  EXPECT_FALSE(CuePlaying(1841)) << "no payment cue on the title";
  EXPECT_EQ(CreditsLeft(), 0);
  gGameWork.current_phase = kPhaseLogo;
  // With no credit left the payment returns 0, stays silent and does not take the count below
  // zero.
  EXPECT_EQ(UseCreditStart(), 0);
  EXPECT_FALSE(CuePlaying(1841));
  EXPECT_EQ(CreditsLeft(), 0);
}

TEST_F(CreditTest, FreePlayAndNoCreditLibraryMakeEveryGameFree) {
  gGameWork.FrameCounter = 60;
  for (bool library : {true, false}) {
    SCOPED_TRACE(library);
    // The first round is free through the free-play setting, the second through the library being
    // switched off. Both report status 2 and accept a payment although the record holds no credit.
    Credits(0, 0, 1, library ? 1 : 0);
    if (!library) BitSetOff(gGameWork.SettingsBits, kSettingCreditLibrary);
    NextFrame();
    EXPECT_EQ(GetCreditStatus(), 2);
    EXPECT_EQ(UseCreditStart(), 1);
    EXPECT_EQ(CreditsLeft(), 0);
    ShowCreditText(1);
    EXPECT_EQ(Queued(), std::vector<Entry>{Entry(0, 0, 1, "")}) << "an empty text entry";
  }
}

TEST_F(CreditTest, StatusBannerGoesOnBothScreensOnTheTitleAndRankingOnly) {
  gGameWork.FrameCounter = 60;
  Credits(1);
  const struct {
    // Mask 3 puts an entry on both screens and mask 1 on the first alone; banner and text must
    // agree.
    int32_t phase;
    int mask;
  } cases[] = {{kPhaseTitle, 3}, {kPhaseRanking, 3}, {kPhaseLogo, 1}, {kPhaseGamePlay, 1}};
  for (const auto& c : cases) {
    gGameWork.current_phase = c.phase;
    NextFrame();
    ShowCreditStatusOrText(0);
    std::vector<Entry> q = Queued();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(std::get<2>(q[0]), c.mask) << c.phase;
    EXPECT_EQ(std::get<2>(q[1]), c.mask) << c.phase;
  }
  NextFrame();
  ShowCreditStatusOrText(1);  // the text alone, on both screens
  EXPECT_EQ(Queued(), std::vector<Entry>{Entry(0, 1, 3, tqCreditGetText(0))});
  NextFrame();
  // The last argument is nonzero in both calls, which suppresses the prompt even though frame 60
  // is lit.
  ShowIdleCreditPrompt(0, 1);
  ShowIdleCreditPromptScreen0(1, 1);
  CreditDisplayStub();
  EXPECT_TRUE(Queued().empty()) << "players in play get no prompt";
  // Frame 10 is in the dark part, where a blinking prompt would queue nothing.
  gGameWork.FrameCounter = 10;
  ShowCreditPromptSteady(0);
  EXPECT_EQ(Queued(), std::vector<Entry>{Entry(1, 0, 1, "")}) << "the steady prompt does not blink";
}

TEST_F(CreditTest, CoinLatchesHoldTheLastEventUntilTaken) {
  Ticks(2);
  SimInputInsertCoin(0, 1);
  // The ticks carry the coin from the simulated input to both latches.
  Ticks(4);
  EXPECT_EQ(TakeCoinEventHud(), 2u);
  EXPECT_EQ(TakeCoinEventHud(), 0u);
  EXPECT_EQ(TakeCoinEvent(), 2u) << "the latches are independent";
  EXPECT_EQ(TakeCoinEvent(), 0u);
  SimInputInsertCoin(1, 1);
  Ticks(4);
  ClearCoinEvent();
  EXPECT_EQ(TakeCoinEvent(), 0u);
  // ClearCoinEvent drops one latch only, so the HUD still gets the second coin.
  EXPECT_EQ(TakeCoinEventHud(), 2u);
}

TEST_F(CreditTest, PlayerMessageTextIsShownAsItIsCentredOnThePlayersHalf) {
  ClearTextBuffers();
  // The percent signs would be altered or read missing arguments if the message were used as a
  // format string.
  const char* texts[] = {"100% %s %n", "GO"};
  ShowPlayerMessage(0, 0, texts[0]);
  ShowPlayerMessage(1, 1, texts[1]);
  const TextBuffer* b = GetTextBuffer(1);
  uint32_t at = 0;
  const struct {
    float x;
    uint8_t mask;
  } expected[] = {{140.0f - 4 * 10, 1}, {500.0f - 4 * 2, 2}};
  for (int i = 0; i < 2; ++i) {
    ASSERT_LT(at, b->used);
    TextEntry e;
    // Copied out because entries vary in length and may start at an address that does not suit
    // TextEntry.
    memcpy(&e, b->data + at, sizeof e);
    const char* text = reinterpret_cast<const char*>(b->data + at + 32);
    EXPECT_STREQ(text, texts[i]);
    EXPECT_EQ(e.x, expected[i].x);
    EXPECT_EQ(e.y, 14.0f);
    EXPECT_EQ(e.size_class, 2);
    EXPECT_EQ(e.screen_mask, expected[i].mask);
    at += TextEntrySize(static_cast<uint32_t>(strlen(text)));
  }
}

}  // namespace
