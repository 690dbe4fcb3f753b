/*
 * Holds the bookkeeping record in memory and counts plays, play times, occupancy and running time
 * in it; storing it is left to the callers. A play goes through PlayTimerStart, PlayTimerStop and
 * then one of the PlayTimeStats calls, which use the duration and occupancy time the stop left
 * behind.
 */
#include "cabinet/bookkeeping.h"

#include <cstring>

#include "cabinet/ranking.h"
#include "framework/clock.h"
#include "framework/game_work.h"

// Two copies side by side: 0xC000 plus the record size 0x1000 is 0xD000.
const TQ_BACKUP_RECORD kBookkeepingRecordPair[2] = {
    {&tqBackupDeviceTable[TQ_BACKUP_DEVICE_SRAM_256K], 0xC000, kBookkeepingRecordSize, 1, 1, "T_ROVA"},
    {&tqBackupDeviceTable[TQ_BACKUP_DEVICE_SRAM_256K], 0xD000, kBookkeepingRecordSize, 1, 1, "T_ROVA"},
};

namespace {
constexpr uint32_t kOverflow = 0xFFFFFFFFu;

BookkeepingRecord g_image;

// Running time and occupancy (RAM only).
uint32_t g_run_base;
uint32_t g_run_start;
uint8_t g_playing[2];
uint32_t g_occupancy_start;
uint32_t g_occupancy_elapsed;

int Index(const PlayerRecord* record) { return record == &gGameWork.player[1] ? 1 : 0; }

// word += n, staying at the overflow mark.
void AddSaturating(uint32_t& word, uint32_t n) {
  if (word == kOverflow) return;
  // Summed in 64 bits: 0xFFFFFFFE + 5 would wrap to 3 in 32 bits, but here it gives the mark.
  uint64_t sum = uint64_t{word} + n;
  word = sum >= kOverflow ? kOverflow : static_cast<uint32_t>(sum);
}

void AddPlay(PlayerRecord* record, bool end) {
  uint32_t* w = g_image.stats.word;
  uint32_t s = record->play_duration / 1000000u;
  AddSaturating(w[kStatGames], 1);
  // The game is counted first, so the average includes it: plays of 100 and 51 s give 151 / 2 =
  // 75.
  if (w[kStatPlayTimeSum] != kOverflow && uint64_t{w[kStatPlayTimeSum]} + s < kOverflow) {
    w[kStatPlayTimeSum] += s;
    w[kStatAveragePlay] = w[kStatPlayTimeSum] / w[kStatGames];
  } else {
    w[kStatPlayTimeSum] = kOverflow;
    w[kStatAveragePlay] = kOverflow;
  }
  if (s > w[kStatLongestPlay]) w[kStatLongestPlay] = s;
  if (w[kStatShortestPlay] == 0 || w[kStatShortestPlay] > s) w[kStatShortestPlay] = s;
  AddSaturating(w[kStatHistogram + PlayTimeBin(s)], 1);
  if (end) g_playing[Index(record)] = 0;
  // The interval restarts once counted, so a player still playing does not add the same seconds
  // again. Less than a second is left uncounted.
  if (g_occupancy_elapsed >= 1000000u) {
    AddSaturating(w[kStatOccupancy], g_occupancy_elapsed / 1000000u);
    g_occupancy_elapsed = 0;
    g_occupancy_start = GetTimeMicros();
  }
}
}  // namespace

BookkeepingRecord* BookkeepingImage() { return &g_image; }

PlayStats* GetPlayStats() { return &g_image.stats; }

void BookkeepingClearImage(uint32_t sec, uint32_t usec) {
  memset(&g_image, 0, sizeof g_image);
  g_image.version = kBookkeepingVersion;
  RankingFillDefaults(g_image.table[0], sec, usec);
  RankingFillDefaults(g_image.table[1], sec, usec);
}

// Call it after the image is loaded, since the base is taken from it.
void RunningTimeStart() {
  g_run_start = GetTimeMicros();
  g_run_base = g_image.stats.word[kStatTotalTime];
}

void UpdateTotalTime() {
  uint32_t now = GetTimeMicros();
  uint32_t elapsed = TimeDiffMicros(now, g_run_start);
  uint32_t& total = g_image.stats.word[kStatTotalTime];
  if (g_run_base < kOverflow) {
    uint64_t sum = uint64_t{g_run_base} + elapsed / 1000000u;
    if (sum > kOverflow) {
      total = kOverflow;
      g_run_base = kOverflow;
    } else {
      total = static_cast<uint32_t>(sum);
    }
  }
  // Moving the base each minute keeps the difference far below the 71 minutes or so at which
  // 32-bit microseconds wrap.
  if (elapsed > 60000000u) {
    g_run_base = total;
    g_run_start = now;
  }
}

void PlayTimerStart(PlayerRecord* record) {
  uint32_t now = GetTimeMicros();
  record->play_duration = 0;
  record->play_start = now;
  // A player who joins a game in progress leaves the running occupancy interval alone.
  if (!g_playing[0] && !g_playing[1]) {
    g_occupancy_elapsed = 0;
    g_occupancy_start = now;
  }
  g_playing[Index(record)] = 1;
}

void PlayTimerStop(PlayerRecord* record) {
  uint32_t now = GetTimeMicros();
  record->play_duration = TimeDiffMicros(now, record->play_start);
  if (g_playing[0] || g_playing[1]) g_occupancy_elapsed = TimeDiffMicros(now, g_occupancy_start);
}

void PlayTimeStats(PlayerRecord* record) { AddPlay(record, false); }

void PlayTimeStatsEnd(PlayerRecord* record) { AddPlay(record, true); }

// 89 s falls in bin 2 and 299 s in bin 9; 300 s and longer share bin 10.
uint32_t PlayTimeBin(uint32_t s) {
  if (s < 270) return s / 30;
  return s < 300 ? 9 : 10;
}

// 93784 s gives 1 day, 2 hours, 3 minutes and 4 seconds.
Dhms SecondsToDhms(uint32_t s) {
  return {s / 86400, (s % 86400) / 3600, (s % 3600) / 60, s % 60};
}
