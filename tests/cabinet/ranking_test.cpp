/*
 * Runs the two score tables, 0 for today and 1 for all time, through start-up, inserts, submitted
 * results, the daily reset and the repair of stored rows. StartBackup fills or reloads the tables,
 * so a test calls it before it touches them. Row stamps come from the fixture's settable clock,
 * and tests move that clock when a result must be told from another player's or another day's. The
 * grade and title tests pass play statistics and limits straight to RankingGradeTitle.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "cabinet/backup.h"
#include "framework/game_param.h"
#include "tests/cabinet/bookkeeping_fixture.h"
#include "tools/lib/ranking_art.h"

namespace {

using RankingTest = BookkeepBoardTest;

TEST_F(RankingTest, DefaultRowsFromTheDataFileStampedNow) {
  StartBackup(0);
  for (int t = 0; t < 2; ++t) {
    const RankingRow* rows = RankingTable(t);
    EXPECT_STREQ(rows[0].name, "DIN");
    EXPECT_EQ(rows[0].score, 200000u);
    EXPECT_EQ(rows[19].grade, 12u);
    EXPECT_EQ(rows[19].title, 4u);
    EXPECT_EQ(rows[5].used, 0);
    EXPECT_EQ(rows[5].stamp_sec, static_cast<uint32_t>(bookkeep_test::kNoon));
  }
}

TEST_F(RankingTest, InsertPutsEqualScoresBelowAndLosesTheLastRow) {
  StartBackup(0);
  struct Case {
    const char* name;
    uint32_t score;
    int32_t row;
  };
  // Each case runs on the tables the one before left. 155000 ties with default row 5 and goes in
  // below it, at 6. The first 300000 beats the top default of 200000; the second ties with the
  // first and lands at 1.
  const Case cases[] = {
      {"equal to row 5", 155000, 6},
      {"above all", 300000, 0},
      {"equal to row 0 (now the new row)", 300000, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bookkeep_test::g_wall.tv_usec += 1;
    // A copy, because the insert shifts the live table: the old row 18 must become row 19 byte for
    // byte, and the old row 19 drops out.
    RankingRow before19 = RankingTable(1)[18];
    int32_t out[2];
    RankingInsert(out, "NEW", c.score, 3, 2);
    EXPECT_EQ(out[0], c.row);
    EXPECT_EQ(out[1], c.row);
    for (int t = 0; t < 2; ++t) {
      const RankingRow& r = RankingTable(t)[c.row];
      EXPECT_EQ(r.score, c.score);
      EXPECT_EQ(r.used, 1);
      EXPECT_EQ(r.stamp_usec, static_cast<uint32_t>(bookkeep_test::g_wall.tv_usec));
    }
    EXPECT_EQ(memcmp(&RankingTable(1)[19], &before19, sizeof before19), 0);
  }
  int32_t out[2];
  // Ties go below, so one point more than the last row is the least that gets in, at 19. A score
  // of 10 gets no row, which is -1 for both tables.
  RankingInsert(out, "END", RankingTable(0)[19].score + 1, 0, 0);
  EXPECT_EQ(out[0], 19);
  EXPECT_STREQ(RankingTable(0)[19].name, "END");
  RankingInsert(out, "LOW", 10, 0, 0);
  EXPECT_EQ(out[0], -1);
  EXPECT_EQ(out[1], -1);
}

TEST_F(RankingTest, NamesAreAtMostThreeCharactersAndTerminated) {
  StartBackup(0);
  PlayerRankingEntry* e = &gGameWork.player[0].ranking;
  bookkeep_test::g_wall.tv_sec += 60;  // results come after the start-up stamp
  ASSERT_EQ(RankingSubmitResult(0, 250000.0f), 1);
  ASSERT_EQ(e->made_today, 1);
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"ABCDEFGH", "ABC"}, {"XY", "XY"}, {"", ""}, {nullptr, ""}};
  // Each name overwrites the one before in both of the player's rows, so XY after ABC also shows
  // that no third letter stays behind. Null counts as an empty name.
  for (const auto& c : cases) {
    RankingSetName(c.in, 0);
    for (int t = 0; t < 2; ++t) {
      const RankingRow& r = RankingTable(t)[e->row[t]];
      EXPECT_STREQ(r.name, c.out);
      EXPECT_EQ(r.name[3], '\0');
    }
  }
  int32_t out[2];
  RankingInsert(out, "LONGNAME", 260000, 0, 0);
  EXPECT_STREQ(RankingTable(0)[out[0]].name, "LON");
}

// Grade thresholds and title rows as the demo file has them, in arrays of
// exactly their size so that a read past them is caught.
struct Table {
  std::vector<TitleRow> titles;
  std::vector<int32_t> ranks;
  // Points into the two vectors, so it is valid only while they live; a copied Table's d would
  // still point at the original's storage. The cases hold pointers to tables instead.
  DefaultRanking d;
  Table(std::vector<TitleRow> t, std::vector<int32_t> r) : titles(std::move(t)), ranks(std::move(r)) {
    // An empty table is passed as null with count 0, so the count has to be looked at before any
    // entry.
    d.title_rows = titles.empty() ? nullptr : titles.data();
    d.title_count = static_cast<uint32_t>(titles.size());
    d.rank_table = ranks.empty() ? nullptr : ranks.data();
    d.rank_count = static_cast<uint32_t>(ranks.size());
  }
};

TEST(RankingGradeTitle, FromATableOfPlayStatistics) {
  // Row 0: clear time per stage at most 30 s; row 1: at least 80 kills;
  // row 2: at least 50 vital kills; row 3: a hit ratio of at least 20 %.
  Table demo({{{1, 1800, 0}}, {{2, 80, 1}}, {{3, 50, 1}}, {{4, 20, 1}}},
             {95, 90, 85, 80, 75, 70, 60, 50, 40, 30, 20, 10});
  // Limits loose enough for more than four rows to match, which gives title 8 in place of the
  // first matching row's. The single threshold also shows that a result below every threshold gets
  // grade 12, not the table's length of 1.
  Table all_rows({{{1, 1800, 0}}, {{2, 0, 1}}, {{3, 0, 1}}, {{4, 0, 1}}, {{5, 0, 1}},
                  {{6, 100, 0}}, {{7, 0, 1}}, {{8, 0, 1}}, {{9, 0, 1}}},
                 {50});
  Table empty({}, {});
  struct Case {
    const char* name;
    const Table* table;
    RankingStats s;
    uint32_t n;
    uint32_t grade, title;
  };
  // The grade is the index of the first threshold reached by the mean of the five values in
  // braces, as a percentage of n. The title is the first matching row's, or 9 for none, and the
  // clear-time row counts only when all n stages were played. Its limit is inclusive: 13 x 1800
  // over 13 stages is exactly 1800. In the first-match case four rows match, which is not yet more
  // than four, so title 1 stands.
  const Case cases[] = {
      // 20 / 5 / 13 x 100 = 30.8: grade 9 (threshold 30).
      {"no stage counted", &demo, {0, {4, 4, 4, 4, 4}, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 13, 9, 9},
      // 5 x 5.2 / 5 / 13 x 100 = 40: grade 8; 10 kills, 0 of 0 hits.
      {"never fired", &demo, {13, {5.2f, 5.2f, 5.2f, 5.2f, 5.2f}, 0, 0, 0, 13 * 4000, 10, 5, 3, 0, 1}, 13, 8, 9},
      {"never fired, all stages quick", &demo, {13, {0, 0, 0, 0, 0}, 0, 0, 0, 13 * 1800, 0, 0, 0, 0, 0}, 13, 12, 1},
      {"no enemies in the stages", &demo, {3, {3, 3, 3, 3, 3}, 10, 5, 0, 100, 0, 0, 0, 0, 0}, 13, 10, 4},
      {"first matching row wins", &demo, {12, {12, 12, 12, 12, 12}, 100, 90, 60, 12 * 1000, 90, 0, 0, 0, 0}, 12, 0, 1},
      {"not all stages: no clear-time title", &demo, {5, {1, 1, 1, 1, 1}, 100, 30, 60, 5 * 1000, 90, 0, 0, 0, 0}, 13, 12, 2},
      {"more than four rows match", &all_rows, {13, {5, 5, 5, 5, 5}, 0, 0, 0, 13 * 100, 0, 0, 0, 0, 0}, 13, 12, 8},
      {"no table rows at all", &empty, {13, {5, 5, 5, 5, 5}, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 13, 12, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // 99 is no grade or title expected below, so an output left unwritten fails.
    uint32_t grade = 99, title = 99;
    RankingGradeTitle(&c.s, c.n, &c.table->d, &grade, &title);
    EXPECT_EQ(grade, c.grade);
    EXPECT_EQ(title, c.title);
  }
}

TEST_F(RankingTest, SubmitStoresTheEntryForEachTableThatTookTheRow) {
  ASSERT_EQ(DefaultRankingLoad(), 0);
  StartBackup(0);
  PlayerRankingEntry* e = &gGameWork.player[1].ranking;
  bookkeep_test::g_wall.tv_sec += 60;
  // The fraction is dropped: 150000.9 is stored as 150000. The test sets no play statistics and no
  // name, hence grade 12, title 9 and the name TRV.
  ASSERT_EQ(RankingSubmitResult(1, 150000.9f), 1);
  EXPECT_EQ(e->made_today, 1);
  EXPECT_EQ(e->made_all_time, 1);
  EXPECT_EQ(e->row[0], 6u);  // below 155000, above 146000
  EXPECT_EQ(e->grade, 12u);
  EXPECT_EQ(e->title, 9u);
  const RankingRow& r = RankingTable(0)[6];
  EXPECT_STREQ(r.name, "TRV");
  EXPECT_EQ(r.score, 150000u);
  EXPECT_EQ(e->stamp_sec[0], r.stamp_sec);
  // A result too low for either table leaves the bytes alone.
  EXPECT_EQ(RankingSubmitResult(1, -5.0f), 0);
  EXPECT_EQ(e->row[0], 6u);
  EXPECT_EQ(e->made_today, 1);
}

TEST_F(RankingTest, FindPlayerRowsAndBestPosition) {
  StartBackup(0);
  PlayerRankingEntry* e = &gGameWork.player[0].ranking;
  int32_t row, table;
  RankingBestPosition(0, &row, &table);
  EXPECT_EQ(row, -1);
  EXPECT_EQ(table, 0);
  bookkeep_test::g_wall.tv_sec += 60;
  ASSERT_EQ(RankingSubmitResult(0, 170000.0f), 1);  // row 4 in both
  RankingBestPosition(0, &row, &table);
  EXPECT_EQ(row, 4);
  EXPECT_EQ(table, 1);  // equal rows: the all-time table
  // Today's table fills with better results of another day's players only
  // in table 0: the player keeps table 1.
  RankingRow* today = RankingTable(0);
  // Only the stamps change and no row moves. The player's row in today's table no longer carries
  // the entry's stamp, so the lookup finds the player in table 1 alone.
  for (int i = 0; i < 20; ++i) today[i].stamp_sec = 1;
  RankingFindPlayerRows();
  EXPECT_EQ(e->made_today, 0);
  EXPECT_EQ(e->made_all_time, 1);
  // Two better results push the row down in table 1.
  int32_t out[2];
  // A later second keeps the stamps of the two new rows apart from the player's, so the lookup
  // follows the old row from 4 down to 6.
  bookkeep_test::g_wall.tv_sec += 5;
  RankingInsert(out, "AAA", 900000, 0, 0);
  RankingInsert(out, "BBB", 800000, 0, 0);
  RankingFindPlayerRows();
  EXPECT_EQ(e->row[1], 6u);
  RankingBestPosition(0, &row, &table);
  EXPECT_EQ(row, 6);
  EXPECT_EQ(table, 1);
}

TEST_F(RankingTest, DailyResetReplacesYesterdaysRowsByTheNextDefaults) {
  StartBackup(0);
  RankingRow* today = RankingTable(0);
  int32_t out[2];
  // Three results yesterday, two today.
  bookkeep_test::g_wall.tv_sec = bookkeep_test::kNoon - 86400;
  RankingInsert(out, "Y1", 500000, 0, 0);
  RankingInsert(out, "Y2", 400000, 0, 0);
  RankingInsert(out, "Y3", 190000, 0, 0);
  bookkeep_test::g_wall.tv_sec = bookkeep_test::kNoon;
  RankingInsert(out, "T1", 450000, 0, 0);
  RankingInsert(out, "T2", 100000, 0, 0);
  RankingRow all_time[20];
  memcpy(all_time, RankingTable(1), sizeof all_time);
  RankingDailyReset();
  // The five inserts left 15 of the 20 defaults in the table. The reset takes out Y1, Y2 and Y3
  // and brings in the next three defaults, BOW, GUN and RIF; T1 and T2 keep their places by score.
  const char* expect[20] = {"T1",  "DIN", "REX", "TRI", "STG", "OVI", "VEL", "PAC", "ANK", "APA",
                            "PAR", "PTR", "KNG", "T2",  "JUN", "MEA", "RUI", "BOW", "GUN", "RIF"};
  for (int r = 0; r < 20; ++r) EXPECT_STREQ(today[r].name, expect[r]) << "row " << r;
  EXPECT_EQ(memcmp(all_time, RankingTable(1), sizeof all_time), 0);
  // Run again the same day: nothing moves.
  RankingRow again[20];
  memcpy(again, today, sizeof again);
  RankingDailyReset();
  EXPECT_EQ(memcmp(again, today, sizeof again), 0);
}

TEST_F(RankingTest, StoredRowsOutOfRangeAreRepairedWithALogLine) {
  StartBackup(0);
  RankingRow* rows = RankingTable(1);
  memcpy(rows[2].name, "ABCD", 4);
  // One past the highest grade. The repair sets a bad grade to 12 and a bad title to 9, which is
  // no title.
  rows[3].grade = 13;
  rows[4].title = 77;
  BackupRecordWrite();
  Restart();
  testing::internal::CaptureStdout();
  StartBackup(0);
  std::string log = testing::internal::GetCapturedStdout();
  rows = RankingTable(1);
  EXPECT_STREQ(rows[2].name, "ABC");
  EXPECT_EQ(rows[2].score, 182000u);
  EXPECT_EQ(rows[3].grade, 12u);
  EXPECT_EQ(rows[4].title, 9u);
  EXPECT_STREQ(rows[5].name, "VEL");
  // The log counts rows across both tables: 20 rows of table 0 plus row 2 of table 1 make 22.
  EXPECT_NE(log.find("bookkeeping row 22 out of range"), std::string::npos) << log;
}

TEST_F(RankingTest, BrokenOrMissingDefaultFile) {
  std::string root = NewScratchSubfolder("rank_root");
  ASSERT_FALSE(root.empty());
  mkdir((root + "/lua").c_str(), 0755);
  mkdir((root + "/lua/common_lua").c_str(), 0755);
  std::string file = root + "/lua/common_lua/default_ranking.lua";
  FILE* f = fopen(file.c_str(), "w");
  ASSERT_NE(f, nullptr);
  // A name that is too long, a grade of 40 and a title of 11 are each brought into range on their
  // own, and the load still succeeds.
  fputs("ranking_param = { { \"LONGER\", 10, 40, 3 }, { \"OK\", 5, 2, 11 } }\n", f);
  fclose(f);
  ASSERT_TRUE(DataRootSet(root.c_str()));
  EXPECT_EQ(RankingLoadDefaults(), 0);
  const RankingRow* d = RankingDefaultTable();
  EXPECT_STREQ(d[0].name, "LON");
  EXPECT_EQ(d[0].grade, 12u);
  EXPECT_EQ(d[1].title, 9u);
  EXPECT_EQ(d[2].score, 0u);  // missing rows stay zero
  remove(file.c_str());
  EXPECT_EQ(RankingLoadDefaults(), 1);
  EXPECT_STREQ(RankingDefaultTable()[0].name, "");
  EXPECT_EQ(RankingDefaultTable()[0].score, 0u);
  rmdir((root + "/lua/common_lua").c_str());
  rmdir((root + "/lua").c_str());
  rmdir(root.c_str());
}

// The demo titles: a game that ended early can still earn one, and the
// ranking sheet's cell for the title the program chose names what the
// player did.
TEST_F(RankingTest, TheDemoTitleOfAResultNamesWhatThePlayerDid) {
  ASSERT_EQ(DefaultRankingLoad(), 0);
  struct Case {
    const char* name;
    RankingStats s;
    uint32_t n;
    const char* title;  // null: none
  };
  // The second and third cases differ in one number, 12 or 2 of 20 enemies, which decides between
  // a title and none. 13 x 1500 over 13 stages is 1500 frames, or 25 s at 60 a second.
  const Case cases[] = {
      {"one stage, 15 of 50 shots hit", {1, {1, 1, 1, 1, 1}, 50, 15, 2, 2000, 8, 8, 10, 20, 500}, 13, "SHARPSHOOTER"},
      {"one stage, poor aim, 12 of 20 enemies seen", {1, {1, 1, 1, 1, 1}, 50, 5, 1, 2000, 4, 4, 12, 20, 500}, 13,
       "TRACKER"},
      {"one stage, nothing met", {1, {1, 1, 1, 1, 1}, 50, 5, 1, 2000, 4, 4, 2, 20, 500}, 13, nullptr},
      {"whole course, 25 s a stage", {13, {5, 5, 5, 5, 5}, 2000, 200, 5, 13 * 1500, 50, 90, 5, 200, 500}, 13,
       "SWIFT HUNTER"},
      {"whole course, 90 kills", {13, {5, 5, 5, 5, 5}, 2000, 200, 5, 13 * 4000, 90, 90, 5, 200, 500}, 13,
       "BIG GAME HUNTER"},
      {"whole course, few brought down", {13, {5, 5, 5, 5, 5}, 2000, 200, 5, 13 * 4000, 10, 30, 5, 200, 500}, 13,
       "PEACEKEEPER"},
      {"whole course, everything", {13, {5, 5, 5, 5, 5}, 500, 400, 50, 13 * 1500, 90, 30, 200, 200, 5000}, 13,
       "DINO MASTER"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint32_t grade = 99, title = 99;
    RankingGradeTitle(&c.s, c.n, GetDefaultRanking(), &grade, &title);
    if (c.title == nullptr) {
      EXPECT_EQ(title, kTitleNone);
      continue;
    }
    // The title is used as an index into the names, so its range is checked first.
    ASSERT_LT(title, kTitleNone);
    EXPECT_STREQ(kRankingTitleNames[title], c.title);
  }
}

}  // namespace
