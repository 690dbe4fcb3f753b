// The daily and all-time rankings: default rows, insertion of a result with
// its grade and title, the name, and the daily reset of today's table.
#pragma once
#include <cstdint>

#include "cabinet/bookkeeping.h"
#include "framework/clock.h"

struct DefaultRanking;

enum { kGradeNone = 12, kTitleNone = 9, kTitleMany = 8, kTitleCriteria = 8 };
enum : uint32_t { kTitleNotFinished = 10000000 };

// The sums of the player's stage statistics the grade and title use.
struct RankingStats {
  uint32_t stages_counted;
  float rating_sums[5];  // hit, kill, time, range and vital ratios
  uint32_t shots;
  uint32_t hits;
  uint32_t vital_kills;
  uint32_t clear_time;  // frames
  uint32_t kills;
  uint32_t enemies_defeated;
  uint32_t enemies_sighted;
  uint32_t enemy_counts;  // sum of the stages' enemy counts
  uint32_t walker_count;
};

// Reads the 20 default rows (ranking_param of "lua/common_lua/
// default_ranking.lua"); zeros when the file does not run. 0 ok, 1 failed.
int RankingLoadDefaults();
const RankingRow* RankingDefaultTable();
// table := the default rows, each stamped with the given time.
void RankingFillDefaults(RankingRow* table, uint32_t sec, uint32_t usec);
// Rows of both tables with a field out of range get it repaired (name cut
// to 3 characters, grade 12, title 9, used 1), with a log line; returns the
// number of rows repaired.
int RankingRepairRows(RankingRow* rows, int count, const char* what);

// t non-zero: the all-time table, else today's.
RankingRow* RankingTable(int t);
// out[0], out[1]: the row the result took in table 0 / 1, or -1.
void RankingInsert(int32_t out[2], const char* name, uint32_t score, uint32_t grade, uint32_t title);
// Grade and title of the statistics over n stages (12 or 13) against the
// grade thresholds and title rows; a null table gives no grade and no title.
void RankingGradeTitle(const RankingStats* stats, uint32_t n, const DefaultRanking* table,
                       uint32_t* grade, uint32_t* title);
// 1 when either table took the player's result.
int RankingSubmitResult(int player, float score);
void RankingBestPosition(int player, int32_t* row, int32_t* table);
void RankingSetName(const char* name, int player);
void RankingFindPlayerRows();
void RankingDailyReset();

// The wall clock of the time stamps and the daily reset (tests only; null
// restores gettimeofday).
void RankingSetClock(ClockSource source);
void RankingNow(struct timeval* now);
