#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cabinet/servicelib/tq_credit.h"
#include "cabinet/test_menu.h"
#include "tests/cabinet/cabinet_io_fixture.h"

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

int ErrorMarks() {
  int n = 0;
  for (uint32_t m : gArcade.errors.marks) n += m == 1;
  return n;
}

// A reply this late misses the next tick's 15 ms wait and comes before the
// 100 ms give-up. The tests run on the step clock, so these times are the
// clock's, not the machine's.
const uint32_t kLateReply = 90000;

void Delay(uint32_t us) {
  SimJvsFault f = {};
  f.delay_us = us;
  SimJvsSetFault(0, f);
}

TEST_F(CabinetIoTest, EachTickAsksForTheBoardsInputsAndSendsTheOutputByte) {
  UseStepClock();
  ASSERT_EQ(Init(), 0);
  Ticks(1);
  uint8_t packet[64];
  size_t n = SimJvsLastPacket(packet, sizeof packet);
  // Switches (2 players, 2 bytes), coins (2 slots), analog (4 channels),
  // then the output byte with the coin acceptor on.
  std::vector<uint8_t> expected = {0xE0, 0x01, 0x0B, 0x20, 0x02, 0x02, 0x21, 0x02, 0x22, 0x04, 0x32, 0x01, 0x20};
  uint8_t sum = 0;
  for (size_t i = 1; i < expected.size(); ++i) sum = static_cast<uint8_t>(sum + expected[i]);
  expected.push_back(sum);
  EXPECT_EQ(std::vector<uint8_t>(packet, packet + n), expected);
}

TEST_F(CabinetIoTest, ALateReplyTimesOutOnceAndIsDecodedAtTheFollowingTick) {
  UseStepClock();
  ASSERT_EQ(Init(), 0);
  SimInputSetAnalog(1, 0x1234);
  // Too late for the next tick's 15 ms of waiting, and well before the
  // transfer would count as failed.
  Delay(kLateReply);
  Ticks(1);  // sent
  Delay(0);
  std::string out = Ticks(1);  // 15 ms of waiting, not enough
  EXPECT_TRUE(Has(out, "JvsReceive: time out (")) << out;
  EXPECT_TRUE(Has(out, "JvsSend: already requested.(node1 skipped)\n")) << out;
  EXPECT_NE(gArcade.node[0].analog[1].current, 0x1234);
  AdvanceClock(kLateReply);
  out = Ticks(1);
  EXPECT_FALSE(Has(out, "time out")) << out;
  EXPECT_EQ(gArcade.node[0].analog[1].current, 0x1234) << "big-endian channel value";
  EXPECT_EQ(ErrorMarks(), 0) << "a time-out is no error";
  EXPECT_EQ(GetBoardHealth(), 0);
}

TEST_F(CabinetIoTest, AReplyThatNeverComesIsAFailedTransferEveryTick) {
  UseStepClock();
  ASSERT_EQ(Init(), 0);
  Ticks(2);
  Delay(60u * 1000000u);
  Ticks(1);  // sent; its reply is a minute away
  AdvanceClock(kJvsReplyGiveUpMicros + 5000);
  std::string out = Ticks(1);
  EXPECT_TRUE(Has(out, "JvsReceive: no reply (node1)\n")) << out;
  EXPECT_EQ(ErrorMarks(), 1);
  Ticks(8);
  EXPECT_EQ(GetBoardHealth(), 0);
  Ticks(1);  // the tenth failed tick in a row
  EXPECT_EQ(GetBoardHealth(), 11);
}

TEST_F(CabinetIoTest, AReplyArrivingAfterTheTransferFailedIsDroppedAndPollingGoesOn) {
  UseStepClock();
  ASSERT_EQ(Init(), 0);
  Ticks(2);
  Delay(kJvsReplyGiveUpMicros + 250000);
  SimInputSetAnalog(0, 0x4400);
  Ticks(1);
  Delay(0);
  SimInputSetAnalog(0, 0x5500);
  AdvanceClock(kJvsReplyGiveUpMicros + 5000);
  Ticks(1);  // failed
  EXPECT_EQ(ErrorMarks(), 1);
  AdvanceClock(250000);
  Ticks(1);  // the late reply: dropped; a new request goes out
  EXPECT_NE(gArcade.node[0].analog[0].current, 0x4400);
  Ticks(1);
  EXPECT_EQ(gArcade.node[0].analog[0].current, 0x5500);
  EXPECT_EQ(gArcade.errors.in_a_row, 0);
  EXPECT_EQ(ErrorMarks(), 1);
}

TEST_F(CabinetIoTest, ACoinDecrementIsConsumedOnlyOnceItsRequestWasSent) {
  UseStepClock();
  ASSERT_EQ(Init(), 0);
  Ticks(2);
  uint32_t meters[16];
  ReadCoinMeters(meters);
  const uint32_t base = meters[0];
  Delay(kLateReply);
  Ticks(1);  // the node now waits for its reply
  Delay(0);
  SimInputInsertCoin(0, 3);
  // The reply is read against the request that asked for it, so a pending
  // node keeps that request as it was sent, and the decrement waits.
  const JvsNodeRecord& rec = gArcade.node[0];
  ASSERT_NE(rec.request_pending, kJvsIdle);
  const std::vector<uint8_t> sent(rec.request.packet, rec.request.packet + rec.request.length);
  ASSERT_EQ(tqCreditSetEvent(TQ_CREDIT_EVENT_COIN_DECREMENT, 1, 1, 1), 0);
  std::string out = Ticks(1);  // the node is skipped: nothing goes out
  EXPECT_TRUE(Has(out, "Credit Event - CoinDecrement [1][1][1]\n")) << out;
  EXPECT_TRUE(Has(out, "JvsSend: already requested.(node1 skipped)\n")) << out;
  EXPECT_EQ(JvsHeldCreditEvent(), 1u) << "held until it is really sent";
  EXPECT_EQ(std::vector<uint8_t>(rec.request.packet, rec.request.packet + rec.request.length), sent)
      << "the pending request is neither rebuilt nor given the decrement";
  EXPECT_EQ(SimJvsCoinCounter(0, 0), 3);
  AdvanceClock(kLateReply);
  Ticks(1);  // reply in, decrement sent
  EXPECT_EQ(JvsHeldCreditEvent(), 0u);
  EXPECT_EQ(SimJvsCoinCounter(0, 0), 2);
  // The 2 left are booked and taken off by the library's own decrement; the
  // one above sent twice would have left 1 to book.
  Ticks(10);
  EXPECT_EQ(SimJvsCoinCounter(0, 0), 0);
  ReadCoinMeters(meters);
  EXPECT_EQ(meters[0] - base, 2u) << "sent once";
}

TEST_F(CabinetIoTest, ADecrementForAMissingNodeIsHeldAndRetriedEveryTick) {
  UseStepClock();
  ASSERT_EQ(Init(), 0);
  ASSERT_EQ(tqCreditSetEvent(TQ_CREDIT_EVENT_COIN_DECREMENT, 2, 1, 1), 0);
  ASSERT_EQ(tqCreditSetEvent(TQ_CREDIT_EVENT_COIN_COUNTER, 0x5, 0, 0), 0);
  std::string out = Ticks(3);
  size_t first = out.find("Err: JVS node was not found\n");
  ASSERT_NE(first, std::string::npos) << out;
  EXPECT_NE(out.find("Err: JVS node was not found\n", first + 1), std::string::npos) << out;
  EXPECT_FALSE(Has(out, "CoinCounter")) << "the next event waits behind the held one";
  EXPECT_EQ(JvsHeldCreditEvent(), 1u);
}

TEST_F(CabinetIoTest, CreditEventsOfOtherKindsArePrintedAndConsumed) {
  UseStepClock();
  ASSERT_EQ(Init(), 0);
  ASSERT_EQ(tqCreditSetEvent(TQ_CREDIT_EVENT_COIN_COUNTER, 0x5, 0, 0), 0);
  ASSERT_EQ(tqCreditSetEvent(9, 0, 0, 0), 0);
  std::string out = Ticks(2);
  EXPECT_TRUE(Has(out, "Credit Event - CoinCounter [1010]\n")) << out;
  EXPECT_TRUE(Has(out, "Credit Event - Unknown [9]\n")) << out;
  EXPECT_EQ(JvsHeldCreditEvent(), 0u);
}

TEST_F(CabinetIoTest, ServiceButtonsOfTheCoinNodeGiveServiceCredits) {
  UseStepClock();
  ASSERT_EQ(Init(), 0);
  Ticks(2);
  SimInputSetSwitch(0, kSimSwService, true);
  Ticks(4);
  EXPECT_EQ(gArcade.sys_backup[12], 0) << "a short press gives nothing";
  Ticks(8);  // held long enough
  SimInputSetSwitch(0, kSimSwService, false);
  Ticks(3);
  EXPECT_EQ(gArcade.sys_backup[12], 1) << "one service credit";
}

}  // namespace
