// Stand-ins for what the arcade start-up state and the player records hold,
// until those land: the start-up results of the backup library and the
// EEPROM, the STATIC system-data image, and the player-record fields the
// bookkeeping reads and writes.
#pragma once
#include <cstdint>

struct PlayerRecord;

// tqBackupInit and tqEepromInit results of the arcade start-up (negative:
// failed) and its 32-byte STATIC image.
int ArcadeBackupInitResult();
int ArcadeEepromInitResult();
uint8_t* ArcadeSysDataStatic();

// The result of the player's last ranked game.
struct PlayerRankingEntry {
  uint8_t made_today;
  uint8_t made_all_time;
  uint32_t row[2];        // row in ranking table 0 and 1
  uint32_t stamp_sec[2];  // time stamp of those rows
  uint32_t stamp_usec[2];
  uint32_t grade;
  uint32_t title;
};

PlayerRankingEntry* PlayerRecordRanking(PlayerRecord* record);
uint32_t* PlayerRecordPlayStart(PlayerRecord* record);     // GetTimeMicros value
uint32_t* PlayerRecordPlayDuration(PlayerRecord* record);  // microseconds

struct RankingStats;
// The sums of the player's PlayerStageStats the grade and title use.
void PlayerRankingStats(int player, RankingStats* out);
// The course-finished byte of GameWork (0, 1 or 2).
uint8_t CourseFinishedByte();
