/*
 * Keeps two score tables, today's and the all-time one, inside the bookkeeping image. A player's
 * statistics become a grade and a title, the result goes into both tables under a placeholder
 * name, and the player's entry remembers its row numbers and time stamps. Later calls find the row
 * by its stamp, because other inserts and the daily reset shift rows. RankingLoadDefaults has to
 * run before a table is filled or topped up from the default rows, which are zeros until then.
 */
#include "cabinet/ranking.h"

#include <sys/time.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "framework/game_param.h"
#include "framework/game_work.h"
#include "framework/lua_runner.h"
#include "framework/param_reader.h"
#include "framework/player_record.h"

namespace {
RankingRow g_defaults[kRankingRows];

void SystemTime(struct timeval* now) { gettimeofday(now, nullptr); }
ClockSource g_clock = SystemTime;

// Copies at most 3 characters and always terminates.
void CopyName(char* out, const char* name) {
  memset(out, 0, kRankingNameSize);
  if (name == nullptr) return;
  for (int i = 0; i < kRankingNameSize - 1 && name[i] != '\0'; ++i) out[i] = name[i];
}

// Compares local calendar days, not a span of 24 hours: 23:59 and 00:01 two minutes later are
// different days.
bool SameDay(time_t a, time_t b) {
  struct tm ta, tb;
  localtime_r(&a, &ta);
  localtime_r(&b, &tb);
  return ta.tm_mday == tb.tm_mday && ta.tm_mon == tb.tm_mon && ta.tm_year == tb.tm_year;
}

// Percentage of a over b, truncated; 0 when b is 0.
uint32_t Percent(uint32_t a, uint32_t b) {
  if (b == 0) return 0;
  return static_cast<uint32_t>(static_cast<float>(a) / static_cast<float>(b) * 100.0f);
}

// The stamp serves as a row's identity, as names and scores can repeat; of rows sharing one stamp
// the last is taken.
int LastRowWithStamp(const RankingRow* table, uint32_t sec, uint32_t usec) {
  int found = -1;
  for (int r = 0; r < kRankingRows; ++r) {
    if (table[r].stamp_sec == sec && table[r].stamp_usec == usec) found = r;
  }
  return found;
}
}  // namespace

void RankingSetClock(ClockSource source) { g_clock = source ? source : SystemTime; }
void RankingNow(struct timeval* now) { g_clock(now); }

int RankingLoadDefaults() {
  memset(g_defaults, 0, sizeof g_defaults);
  lua_State* L = nullptr;
  if (LuaRunDataFile(&L, 0, "lua/common_lua/default_ranking.lua") != 0) {
    printf("Ranking: default_ranking.lua did not run, default rows empty\n");
    return 1;
  }
  for (int r = 0; r < kRankingRows; ++r) {
    char name[64] = {};
    uint32_t score = 0, grade = 0, title = 0;
    const LuaFieldSlot slots[] = {
        {name, kParamString, sizeof name},
        {&score, kParamWord, 4},
        {&grade, kParamWord, 4},
        {&title, kParamWord, 4},
    };
    LuaReadRow(L, "ranking_param", r, 4, slots);
    name[sizeof name - 1] = '\0';
    if (strlen(name) > 3) printf("Ranking: default row %d name '%s' cut to 3 characters\n", r, name);
    CopyName(g_defaults[r].name, name);
    g_defaults[r].score = score;
    g_defaults[r].grade = grade;
    g_defaults[r].title = title;
  }
  LuaStateClose(&L);
  RankingRepairRows(g_defaults, kRankingRows, "default");
  return 0;
}

const RankingRow* RankingDefaultTable() { return g_defaults; }

void RankingFillDefaults(RankingRow* table, uint32_t sec, uint32_t usec) {
  for (int r = 0; r < kRankingRows; ++r) {
    table[r] = g_defaults[r];
    table[r].stamp_sec = sec;
    table[r].stamp_usec = usec;
  }
}

int RankingRepairRows(RankingRow* rows, int count, const char* what) {
  int repaired = 0;
  for (int r = 0; r < count; ++r) {
    RankingRow& row = rows[r];
    bool bad = false;
    if (memchr(row.name, '\0', kRankingNameSize) == nullptr) {
      row.name[kRankingNameSize - 1] = '\0';
      bad = true;
    }
    if (row.grade > kGradeNone) {
      row.grade = kGradeNone;
      bad = true;
    }
    if (row.title > kTitleNone) {
      row.title = kTitleNone;
      bad = true;
    }
    if (row.used > 1) {
      row.used = 1;
      bad = true;
    }
    if (!bad) continue;
    printf("Ranking: %s row %d out of range, repaired\n", what, r);
    ++repaired;
  }
  return repaired;
}

RankingRow* RankingTable(int t) { return BookkeepingImage()->table[t ? 1 : 0]; }

void RankingInsert(int32_t out[2], const char* name, uint32_t score, uint32_t grade, uint32_t title) {
  struct timeval now;
  // One reading serves both tables, so the result has the same stamp in each.
  RankingNow(&now);
  for (int t = 0; t < kRankingTables; ++t) {
    RankingRow* table = RankingTable(t);
    // Rows run from the highest score down. A tie goes below the rows already there: 700 into 900,
    // 700, 500 takes row 2.
    int r = 0;
    while (r < kRankingRows && table[r].score >= score) ++r;
    if (r == kRankingRows) {
      out[t] = -1;
      continue;
    }
    memmove(&table[r + 1], &table[r], sizeof(RankingRow) * static_cast<size_t>(kRankingRows - 1 - r));
    RankingRow& row = table[r];
    memset(&row, 0, sizeof row);
    CopyName(row.name, name);
    row.score = score;
    row.grade = grade;
    row.title = title;
    // Marks a player's row; the default rows keep 0, which is how the daily reset tells them
    // apart.
    row.used = 1;
    row.stamp_sec = static_cast<uint32_t>(now.tv_sec);
    row.stamp_usec = static_cast<uint32_t>(now.tv_usec);
    out[t] = r;
  }
}

void RankingGradeTitle(const RankingStats* s, uint32_t n, const DefaultRanking* table, uint32_t* grade,
                       uint32_t* title) {
  *grade = kGradeNone;
  *title = kTitleNone;
  if (n == 0) n = 13;
  float sum = 0.0f;
  for (float v : s->rating_sums) sum += v;
  // The mean of five ratings over n stages, in percent: sums totalling 32.5 over 13 stages give
  // 32.5 / 5 / 13 * 100 = 50.
  double value = static_cast<double>(sum) / 5.0 / static_cast<double>(n) * 100.0;
  // Casting a NaN, an infinity or a value beyond the int64_t range is undefined, so the first two
  // become 0 and the rest is clamped.
  int64_t g = std::isfinite(value) ? static_cast<int64_t>(fmax(fmin(value, 1e15), -1e15)) : 0;
  uint32_t ranks = table ? table->rank_count : 0;
  if (ranks > kGradeNone) ranks = kGradeNone;
  // The first threshold reached wins, so the table has to run from the highest down: with 90, 70,
  // 50 a value of 75 gets grade 1.
  for (uint32_t i = 0; i < ranks && table->rank_table; ++i) {
    if (table->rank_table[i] <= g) {
      *grade = i;
      break;
    }
  }
  if (s->stages_counted == 0) return;
  bool full = s->stages_counted == n;
  // One value per title row, in row order. An unfinished run puts 10000000 in three of them, so an
  // at-most row with a lower threshold does not match.
  uint32_t c[kTitleCriteria] = {
      full ? s->clear_time / n : kTitleNotFinished,
      s->kills,
      s->vital_kills,
      Percent(s->hits, s->shots),
      Percent(s->enemies_sighted, s->enemy_counts),
      full ? s->enemies_defeated : kTitleNotFinished,
      full ? s->shots : kTitleNotFinished,
      s->walker_count,
  };
  uint32_t rows = table && table->title_rows ? table->title_count : 0;
  if (rows > kTitleCriteria) rows = kTitleCriteria;
  int matches = 0;
  for (uint32_t k = 0; k < rows; ++k) {
    const TitleRow& row = table->title_rows[k];
    int64_t threshold = row.value[1];
    // value[2] picks the test, non-zero for at least and zero for at most: a row of 3, 50, 1 gives
    // title 3 from 50 upwards.
    bool match = row.value[2] != 0 ? c[k] >= threshold : c[k] <= threshold;
    if (!match) continue;
    // The first matching row names the title; a fifth match replaces it with kTitleMany.
    if (matches == 0) *title = static_cast<uint32_t>(row.value[0]);
    ++matches;
  }
  if (matches > 4) *title = kTitleMany;
}

namespace {
// The sums of the player's stage statistics the grade and title use.
void PlayerRankingStats(int player, RankingStats* out) {
  const PlayerStageStats* s = GetPlayerStageStats(player);
  out->stages_counted = s->stages_counted;
  for (int i = 0; i < 5; ++i) out->rating_sums[i] = s->rating_sums[i];
  out->shots = s->shots;
  out->hits = s->hits;
  out->vital_kills = s->vital_kills;
  out->clear_time = s->clear_time;
  out->kills = s->kills;
  out->enemies_defeated = s->enemies_defeated;
  out->enemies_sighted = s->enemies_sighted;
  out->enemy_counts = s->enemy_counts;
  out->walker_count = s->walker_count;
}
}  // namespace

int RankingSubmitResult(int player, float score) {
  player = player ? 1 : 0;
  RankingStats stats;
  PlayerRankingStats(player, &stats);
  uint32_t n = gGameWork.stage_progress.game_complete == 1 ? 12 : 13;
  uint32_t grade, title;
  RankingGradeTitle(&stats, n, GetDefaultRanking(), &grade, &title);
  PlayerRankingEntry* entry = &gGameWork.player[player].ranking;
  entry->grade = grade;
  entry->title = title;
  uint32_t points = 0;
  // The float constant rounds to 2^32, the first value a uint32_t cannot hold, so smaller positive
  // scores convert; negative scores and NaN fall through to 0.
  if (score >= 4294967295.0f) points = 0xFFFFFFFFu;
  else if (score > 0.0f) points = static_cast<uint32_t>(score);
  int32_t rows[2];
  RankingInsert(rows, "TRV", points, grade, title);
  printf("RankingSubmitResult: player %d score %u grade %u title %u rows %d %d\n", player, points, grade, title,
         static_cast<int>(rows[0]), static_cast<int>(rows[1]));
  int took = 0;
  for (int t = 0; t < kRankingTables; ++t) {
    if (rows[t] < 0) continue;
    took = 1;
    const RankingRow& row = RankingTable(t)[rows[t]];
    if (t == 0) entry->made_today = 1;
    else entry->made_all_time = 1;
    entry->row[t] = static_cast<uint32_t>(rows[t]);
    entry->stamp_sec[t] = row.stamp_sec;
    entry->stamp_usec[t] = row.stamp_usec;
  }
  return took;
}

void RankingBestPosition(int player, int32_t* row, int32_t* table) {
  const PlayerRankingEntry* e = &gGameWork.player[player ? 1 : 0].ranking;
  *row = -1;
  *table = 0;
  if (e->made_today) *row = static_cast<int32_t>(e->row[0]);
  // The lower row number is the better place, and on a tie the all-time table wins: row 4 in both
  // reports table 1.
  if (e->made_all_time && (*row < 0 || static_cast<int32_t>(e->row[1]) <= *row)) {
    *row = static_cast<int32_t>(e->row[1]);
    *table = 1;
  }
}

void RankingSetName(const char* name, int player) {
  const PlayerRankingEntry* e = &gGameWork.player[player ? 1 : 0].ranking;
  for (int t = 0; t < kRankingTables; ++t) {
    if (!(t == 0 ? e->made_today : e->made_all_time)) continue;
    // The stored row number may be stale once another result has been inserted above, so the stamp
    // decides; a row that has dropped out is skipped.
    int r = LastRowWithStamp(RankingTable(t), e->stamp_sec[t], e->stamp_usec[t]);
    if (r >= 0) CopyName(RankingTable(t)[r].name, name);
  }
}

void RankingFindPlayerRows() {
  for (int p = 0; p < 2; ++p) {
    PlayerRankingEntry* e = &gGameWork.player[p].ranking;
    for (int t = 0; t < kRankingTables; ++t) {
      uint8_t& made = t == 0 ? e->made_today : e->made_all_time;
      if (!made) continue;
      int r = LastRowWithStamp(RankingTable(t), e->stamp_sec[t], e->stamp_usec[t]);
      // The result is no longer in the table, so RankingBestPosition must stop reporting it.
      if (r < 0) made = 0;
      else e->row[t] = static_cast<uint32_t>(r);
    }
  }
}

void RankingDailyReset() {
  struct timeval now;
  RankingNow(&now);
  RankingRow* table = RankingTable(0);
  // Counts the rows that are not players'. In a table filled from falling defaults, results push
  // off the last defaults first, so with 17 left the next to put back is g_defaults[17].
  int next = 0;
  for (int r = 0; r < kRankingRows; ++r) {
    if (table[r].used == 0) ++next;
  }
  int r = 0;
  while (r < kRankingRows) {
    const RankingRow& row = table[r];
    if (row.used != 1 || SameDay(static_cast<time_t>(row.stamp_sec), now.tv_sec)) {
      ++r;
      continue;
    }
    // r stays, because the next row has moved into its place. The row put in at the bottom has
    // used 0, so the walk passes over it.
    memmove(&table[r], &table[r + 1], sizeof(RankingRow) * static_cast<size_t>(kRankingRows - 1 - r));
    if (next < kRankingRows) table[kRankingRows - 1] = g_defaults[next++];
    else memset(&table[kRankingRows - 1], 0, sizeof(RankingRow));
  }
}
