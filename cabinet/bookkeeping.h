// The bookkeeping record: both ranking tables and the play statistics, one
// 4096-byte record in the base board's SRAM held as a RAM image, written
// every frame. Play timers and the running-time count.
#pragma once
#include <cstdint>

#include "cabinet/servicelib/tq_backup.h"

struct PlayerRecord;

enum { kRankingRows = 20, kRankingTables = 2, kRankingNameSize = 4 };

struct RankingRow {
  char name[kRankingNameSize];  // up to 3 characters, NUL-terminated
  uint32_t score;
  uint32_t grade;  // 0..12
  uint32_t title;  // 0..8, 9 none
  uint16_t used;   // 1 a player's result, 0 a default row
  uint16_t zero;
  uint32_t stamp_sec;  // gettimeofday
  uint32_t stamp_usec;
};
static_assert(sizeof(RankingRow) == 28, "ranking row layout");

// Words of PlayStats; 0xFFFFFFFF means overflow and stays.
enum PlayStatWord {
  kStatGames = 0,
  kStatTotalTime = 1,    // running time, seconds
  kStatPlayTimeSum = 2,  // all players' play times, seconds
  kStatAveragePlay = 3,
  kStatLongestPlay = 4,
  kStatShortestPlay = 5,  // 0 none yet
  kStatOccupancy = 6,     // time with at least one player, seconds
  kStatHistogram = 8,     // 11 bins
  kHistogramBins = 11,
  kPlayStatWords = 19,
};
struct PlayStats {
  uint32_t word[kPlayStatWords];
};

enum { kBookkeepingRecordSize = 0x1000, kBookkeepingVersion = 1 };

struct BookkeepingRecord {
  uint32_t crc;
  char id[8];
  uint32_t version;
  RankingRow table[kRankingTables][kRankingRows];  // 0 today, 1 all time
  PlayStats stats;
  uint8_t zero[2884];
};
static_assert(sizeof(BookkeepingRecord) == kBookkeepingRecordSize, "bookkeeping record layout");

// Primary at 0xC000, mirror at 0xD000 of the SRAM's first 256 KB.
extern const TQ_BACKUP_RECORD kBookkeepingRecordPair[2];

BookkeepingRecord* BookkeepingImage();
PlayStats* GetPlayStats();
// The image := empty, version 1, both tables = the default rows stamped
// with the given time.
void BookkeepingClearImage(uint32_t sec, uint32_t usec);

// The running-time interval starts now from the stored total (start-up).
void RunningTimeStart();
// Every game frame: whole seconds since the interval start onto the total.
void UpdateTotalTime();

void PlayTimerStart(PlayerRecord* record);
void PlayTimerStop(PlayerRecord* record);
// Adds the finished play to the statistics, then the occupancy time; the
// End form clears the player's playing byte before the occupancy.
void PlayTimeStats(PlayerRecord* record);
void PlayTimeStatsEnd(PlayerRecord* record);
// Histogram bin of a play of s seconds.
uint32_t PlayTimeBin(uint32_t seconds);

struct Dhms {
  uint32_t days, hours, minutes, seconds;
};
Dhms SecondsToDhms(uint32_t s);
