/*
 * Checks how plays and running time become bookkeeping counters, and how those counters survive
 * restarts, broken copies and power cuts. The play timers measure against a clock that moves only
 * by hand, PlayTimeStatsEnd books the result in the RAM image, and BackupRecordWrite stores that
 * image in the SRAM as a primary and a mirror. StartBackup reads it back and has to run before a
 * test touches the counters. Restart fills the RAM images with junk, so what a test finds after
 * the following StartBackup came from storage or from the defaults.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "cabinet/backup.h"
#include "framework/bitset.h"
#include "platform/sim_baseboard.h"
#include "tests/cabinet/bookkeeping_fixture.h"

namespace {

using BookkeepingTest = BookkeepBoardTest;
// A counter that reaches this value stays there and marks an overflow.
constexpr uint32_t kMax = 0xFFFFFFFFu;

PlayerRecord* P(int p) { return &gGameWork.player[p]; }

// One player's play of the given microseconds.
void Play(int p, uint64_t us) {
  PlayTimerStart(P(p));
  // The clock moves between start and stop only, so the play lasts exactly the given time.
  bookkeep_test::g_micros += us;
  PlayTimerStop(P(p));
  PlayTimeStatsEnd(P(p));
}

TEST_F(BookkeepingTest, PlayStatisticsAndHistogram) {
  StartBackup(0);
  const uint32_t* w = GetPlayStats()->word;
  struct Step {
    uint64_t us;
    uint32_t games, sum, average, longest, shortest, bin;
  };
  // Each play is cut to whole seconds before it is added: 299.999999 s adds 299, and 568 becomes
  // 867. The average is an integer division, 867 / 5 = 173. Histogram bins are 30 s wide, so 269 s
  // falls in bin 8, 270 s and 299 s in bin 9, and 300 s in bin 10.
  const Step steps[] = {
      {600000, 1, 0, 0, 0, 0, 0},       // 0.6 s: a game of 0 seconds
      {29000000, 2, 29, 14, 29, 29, 0},  // 0 meant "none yet"
      {269000000, 3, 298, 99, 269, 29, 8},
      {270000000, 4, 568, 142, 270, 29, 9},
      {299999999, 5, 867, 173, 299, 29, 9},
      {300000000, 6, 1167, 194, 300, 29, 10},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.us);
    // Several steps share a bin, such as 0 s and 29 s in bin 0, so the growth is checked and not
    // the total.
    uint32_t bin_before = w[kStatHistogram + s.bin];
    Play(0, s.us);
    EXPECT_EQ(w[kStatGames], s.games);
    EXPECT_EQ(w[kStatPlayTimeSum], s.sum);
    EXPECT_EQ(w[kStatAveragePlay], s.average);
    EXPECT_EQ(w[kStatLongestPlay], s.longest);
    EXPECT_EQ(w[kStatShortestPlay], s.shortest);
    EXPECT_EQ(w[kStatHistogram + s.bin], bin_before + 1);
  }
  // A first play of 45 s sets the shortest play.
  memset(GetPlayStats(), 0, sizeof(PlayStats));
  Play(1, 45000000);
  EXPECT_EQ(w[kStatShortestPlay], 45u);
  Play(1, 50000000);
  EXPECT_EQ(w[kStatShortestPlay], 45u);
  Play(1, 31000000);
  EXPECT_EQ(w[kStatShortestPlay], 31u);
  // The plays of 45, 50 and 31 s all belong to the bin from 30 to 59 s.
  EXPECT_EQ(w[kStatHistogram + 1], 3u);
}

TEST_F(BookkeepingTest, OverflowMarksStay) {
  StartBackup(0);
  uint32_t* w = GetPlayStats()->word;
  w[kStatGames] = kMax;
  // A play of 40 s passes the limit here and in the occupancy, where just 10 and 5 are left; both
  // must stop at kMax instead of wrapping to a small number.
  w[kStatPlayTimeSum] = kMax - 10;
  w[kStatHistogram + 1] = kMax;
  w[kStatOccupancy] = kMax - 5;
  Play(0, 40000000);
  EXPECT_EQ(w[kStatGames], kMax);
  EXPECT_EQ(w[kStatPlayTimeSum], kMax);
  // The overflow mark carries over: dividing kMax by kMax would give 1.
  EXPECT_EQ(w[kStatAveragePlay], kMax);
  EXPECT_EQ(w[kStatHistogram + 1], kMax);
  EXPECT_EQ(w[kStatOccupancy], kMax);
  // A play of 0 s adds nothing, yet the average must not be worked out anew from the marked sum.
  Play(0, 0);
  EXPECT_EQ(w[kStatPlayTimeSum], kMax);
  EXPECT_EQ(w[kStatAveragePlay], kMax);
}

TEST_F(BookkeepingTest, OccupancyCountsTimeWithAnyPlayerOnce) {
  StartBackup(0);
  const uint32_t* w = GetPlayStats()->word;
  PlayTimerStart(P(0));  // t = 0
  AdvanceMicros(10000000);
  PlayTimerStart(P(1));  // t = 10: someone plays already
  AdvanceMicros(30000000);
  PlayTimerStop(P(0));  // t = 40
  PlayTimeStatsEnd(P(0));
  // Booked up to t = 40 although the second player goes on; the remaining 30 s follow at that
  // player's end.
  EXPECT_EQ(w[kStatOccupancy], 40u);
  EXPECT_EQ(P(0)->play_duration, 40000000u);
  AdvanceMicros(30000000);
  PlayTimerStop(P(1));  // t = 70
  PlayTimeStatsEnd(P(1));
  EXPECT_EQ(w[kStatOccupancy], 70u);
  // The sum counts each player's time, 40 + 60 s, while occupancy counts the overlap from 10 to 40
  // once.
  EXPECT_EQ(w[kStatPlayTimeSum], 100u);
  // Alone again: the next play restarts the occupancy interval.
  AdvanceMicros(100000000);
  Play(0, 5000000);
  // The 100 s without players are left out: 70 + 5.
  EXPECT_EQ(w[kStatOccupancy], 75u);
}

TEST_F(BookkeepingTest, TotalRunningTime) {
  StartBackup(0);
  uint32_t* w = GetPlayStats()->word;
  const struct {
    uint64_t advance_us;
    // Fractions carry over between updates: 1.0 + 58.5 s gives 59, another 1.6 s makes 61.1, and
    // 0.5 and 0.6 more lead through 61.6 to 62.2.
    uint32_t total;
  } steps[] = {{999999, 0}, {1, 1}, {58500000, 59}, {1600000, 61}, {500000, 61}, {600000, 62}};
  for (const auto& s : steps) {
    AdvanceMicros(s.advance_us);
    UpdateTotalTime();
    EXPECT_EQ(w[kStatTotalTime], s.total) << s.advance_us;
  }
  // The stored total is the base of the next run; overflow stays.
  w[kStatTotalTime] = kMax - 1;
  RunningTimeStart();
  AdvanceMicros(3000000);
  UpdateTotalTime();
  EXPECT_EQ(w[kStatTotalTime], kMax);
  AdvanceMicros(3000000);
  UpdateTotalTime();
  EXPECT_EQ(w[kStatTotalTime], kMax);
}

TEST(SecondsToDhms, Table) {
  const struct {
    uint32_t s;
    Dhms d;
  } cases[] = {{0, {0, 0, 0, 0}}, {59, {0, 0, 0, 59}}, {3661, {0, 1, 1, 1}}, {86400, {1, 0, 0, 0}},
               {0xFFFFFFFFu, {49710, 6, 28, 15}}};
  for (const auto& c : cases) {
    Dhms d = SecondsToDhms(c.s);
    EXPECT_EQ(d.days, c.d.days);
    EXPECT_EQ(d.hours, c.d.hours);
    EXPECT_EQ(d.minutes, c.d.minutes);
    EXPECT_EQ(d.seconds, c.d.seconds);
  }
}

TEST_F(BookkeepingTest, CountsSurviveARestart) {
  StartBackup(0);
  Play(0, 61000000);
  Play(1, 12000000);
  int32_t rows[2];
  bookkeep_test::g_wall.tv_sec += 60;
  RankingInsert(rows, "KEP", 999999, 1, 2);
  BackupRecordWrite();
  // A copy, because Restart overwrites the image that GetPlayStats points into.
  PlayStats before = *GetPlayStats();
  Restart();
  StartBackup(0);
  EXPECT_EQ(memcmp(GetPlayStats(), &before, sizeof before), 0);
  EXPECT_STREQ(RankingTable(0)[0].name, "KEP");
  EXPECT_STREQ(RankingTable(1)[0].name, "KEP");
  // The SRAM holds the record at 0xC000 and its mirror at 0xD000.
  uint8_t primary[16], mirror[16];
  ASSERT_TRUE(SimSramPeek(0xC000, primary, sizeof primary));
  ASSERT_TRUE(SimSramPeek(0xD000, mirror, sizeof mirror));
  EXPECT_STREQ(reinterpret_cast<char*>(primary + 4), "T_ROVA");
  EXPECT_EQ(memcmp(primary, mirror, sizeof primary), 0);
}

TEST_F(BookkeepingTest, BrokenOrOldBookkeepingIsCleared) {
  struct Case {
    const char* name;
    uint32_t version;
    bool break_both;
    bool kept;
  };
  const Case cases[] = {{"version 1", 1, false, true},
                        {"version 0", 0, false, false},
                        {"version 2", 2, false, false},
                        {"both copies broken", 1, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartBackup(0);
    GetPlayStats()->word[kStatGames] = 42;
    // The record is stored normally apart from this number, so a rejection comes from the version
    // and not from damage.
    BookkeepingImage()->version = c.version;
    BackupRecordWrite();
    if (c.break_both) {
      uint8_t junk[4] = {1, 2, 3, 4};
      // Both copies have to be damaged, since one intact copy would be enough to recover the
      // count.
      SimSramPoke(0xC000 + 2000, junk, 4);
      SimSramPoke(0xD000 + 2000, junk, 4);
    }
    Restart();
    StartBackup(0);
    EXPECT_EQ(GetPlayStats()->word[kStatGames] == 42, c.kept);
    // Clearing also puts the current version back, so the record is accepted at the next start.
    EXPECT_EQ(BookkeepingImage()->version, 1u);
  }
}

// One refused SRAM transfer as the bookkeeping is read at start-up: the
// record comes from its mirror, and neither copy is cleared.
TEST_F(BookkeepingTest, ARefusedTransferAtStartUpReadsTheMirrorAndClearsNothing) {
  StartBackup(0);
  GetPlayStats()->word[kStatGames] = 42;
  BackupRecordWrite();
  uint8_t primary[64], mirror[64];
  ASSERT_TRUE(SimSramPeek(0xC000, primary, sizeof primary));
  ASSERT_TRUE(SimSramPeek(0xD000, mirror, sizeof mirror));
  Restart();
  // Set after Restart, so that the refusal meets the bookkeeping read and not the start of the
  // libraries.
  SimBaseboardFailSram(1);
  StartBackup(0);
  SimBaseboardFailSram(0);
  EXPECT_EQ(GetPlayStats()->word[kStatGames], 42u);
  uint8_t primary_after[64], mirror_after[64];
  ASSERT_TRUE(SimSramPeek(0xC000, primary_after, sizeof primary_after));
  ASSERT_TRUE(SimSramPeek(0xD000, mirror_after, sizeof mirror_after));
  // A record cleared and written again would differ here.
  EXPECT_EQ(memcmp(primary, primary_after, sizeof primary), 0);
  EXPECT_EQ(memcmp(mirror, mirror_after, sizeof mirror), 0);
}

// A power cut in the middle of the per-frame write: the child process dies
// inside the SRAM request; the next start finds the old or the new record.
TEST_F(BookkeepingTest, CrashDuringTheWriteLosesNoMoreThanThatWrite) {
  const struct {
    long crash_after;  // SRAM bytes stored before the cut
    // The primary is written first and takes 4096 bytes. A cut inside it leaves the old mirror, 5
    // games; a cut after it leaves a complete new primary, 6 games, with the mirror broken.
    uint32_t games;    // found at the next start
  } cases[] = {{100, 5}, {4095, 5}, {4096 + 100, 6}, {4096 + 4095, 6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.crash_after);
    StartBackup(0);
    GetPlayStats()->word[kStatGames] = 5;
    BackupRecordWrite();
    // Empties the output buffers before the fork, so that the child holds no copy of pending text
    // to print again.
    fflush(nullptr);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      GetPlayStats()->word[kStatGames] = 6;
      memset(RankingTable(1), 0x33, sizeof(RankingRow) * kRankingRows);
      SimBaseboardSetSramCrashAfter(c.crash_after);
      BackupRecordWrite();
      // Reached only if the cut did not happen; the parent then sees 0 instead of the 77 of the
      // simulated cut.
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 77);
    Restart();
    StartBackup(0);
    EXPECT_EQ(GetPlayStats()->word[kStatGames], c.games);
    // The ranking rows lie elsewhere in the same record, so they must be new exactly when the game
    // count is; a mixture would mean a torn record was accepted.
    EXPECT_EQ(RankingTable(1)[0].score == 0x33333333u, c.games == 6);
    BookkeepingRecord primary, mirror;
    // Each copy is read by itself: the start must have repaired the one that the cut damaged.
    ASSERT_EQ(tqBackupRecordRead(&kBookkeepingRecordPair[0], &primary), 0);
    ASSERT_EQ(tqBackupRecordRead(&kBookkeepingRecordPair[1], &mirror), 0);
  }
}

TEST_F(BookkeepingTest, DebugBitRestoresDefaultRankingsOnTheNextWrite) {
  StartBackup(0);
  int32_t rows[2];
  bookkeep_test::g_wall.tv_sec += 60;
  RankingInsert(rows, "OLD", 999999, 0, 0);
  BitSetOn(DebugSwitches, kDebugRestoreRankings);
  // The write stores the current image first, then restores the default rankings in RAM and clears
  // the bit. Storage follows at the next write.
  BackupRecordWrite();
  EXPECT_EQ(BitSetTest(DebugSwitches, kDebugRestoreRankings), 0u);
  EXPECT_STREQ(RankingTable(0)[0].name, "DIN");
  EXPECT_STREQ(RankingTable(1)[0].name, "DIN");
  EXPECT_EQ(RankingTable(1)[0].stamp_sec, static_cast<uint32_t>(bookkeep_test::g_wall.tv_sec));
  BookkeepingRecord stored;
  ASSERT_EQ(tqBackupRecordReadGame(kBookkeepingRecordPair, &stored), 0);
  EXPECT_STREQ(stored.table[0][0].name, "OLD");  // written before the change
  BackupRecordWrite();
  ASSERT_EQ(tqBackupRecordReadGame(kBookkeepingRecordPair, &stored), 0);
  EXPECT_STREQ(stored.table[0][0].name, "DIN");
}

TEST_F(BookkeepingTest, BackupDataClearWritesAtOnce) {
  StartBackup(0);
  GetPlayStats()->word[kStatGames] = 9;
  BackupRecordWrite();
  BookkeepingReset();
  // Read straight from storage with no BackupRecordWrite between, so the reset has to store its
  // result itself.
  BookkeepingRecord stored;
  ASSERT_EQ(tqBackupRecordReadGame(kBookkeepingRecordPair, &stored), 0);
  EXPECT_EQ(stored.stats.word[kStatGames], 0u);
  EXPECT_EQ(stored.version, 1u);
  // The last default row of the second table shows that the rankings were refilled as well as the
  // counters cleared.
  EXPECT_STREQ(stored.table[1][19].name, "ZZZ");
}

}  // namespace
