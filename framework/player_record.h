// Player records, play logs and per-session stage statistics kept in
// GameWork, with the operations that read and change them.
//
// One layout serves the play flow, the bookkeeping and the result screens;
// where they name one slot differently both names are given (anonymous
// unions of one word each, so the layout stays plain data).
#pragma once
#include <cstdint>

#include "renderlib/scene/zv_types.h"

struct EnemyWork;
struct ModelInstance;
struct TaskObject;

enum { kKillLogSize = 64, kKillOrderSize = 64, kRopeLogSize = 4, kBonusLogSize = 64 };
enum { kSpeciesKingTRex = 10 };
enum PlayerFlag : uint8_t { kPlayerPlaying = 1 };
enum { kEntryContinue = 4 };  // PlayerEntryState of the continue countdown

struct KillLogEntry {
  uint8_t species;  // EnemyKind 0 to 9, 10 the king Tyrannosaurus
  float weight;     // kilograms
  uint32_t hit_part;
  uint8_t vital;  // the killing hit was vital
  float distance;  // metres from the player
  uint8_t rare;    // spawn types 5 to 8
};

struct PlayerPlayLog {
  uint32_t word0;  // set only by setters nothing calls
  uint32_t word1;
  uint32_t shots;  // normal stages
  uint32_t hits;   // normal stages
  union {
    uint32_t credited_hits;  // CountPlayerCreditedHit: the enemy reactions' vital kills
    uint32_t vital_kills;
  };
  union {
    uint32_t bonus;       // AddPlayerBonus: frames from the banner's end to the clear
    uint32_t clear_time;  // SetPlayerClearTime
  };
  union {
    float score;              // AddPlayerScore: the distances of the scored hits
    float hit_distance_sum;   // metres
  };
  uint32_t kills;             // every logged kill, stored or not
  uint32_t main_target_count;  // entries stored in main_target_log
  uint32_t other_count;        // entries stored in other_log
  KillLogEntry main_target_log[kKillLogSize];
  KillLogEntry other_log[kKillLogSize];
  union {
    float killed_weight;  // kilograms of this player's kills
    float weight_sum;
  };
  float stage_weight;  // the stage's target weight when the log was reset
};

// The result of the player's last ranked game (bookkeeping); the nine words
// that ClearPlayerExtra zeroes.
struct PlayerRankingEntry {
  uint8_t made_today;
  uint8_t made_all_time;
  uint32_t row[2];        // row in ranking table 0 and 1
  uint32_t stamp_sec[2];  // time stamp of those rows
  uint32_t stamp_usec[2];
  uint32_t grade;
  uint32_t title;
};
static_assert(sizeof(PlayerRankingEntry) == 36, "nine words");

struct PlayerItemRecord {
  uint32_t owned;
  uint32_t kind;
  int32_t value[2];  // the item_table row
};

struct PlayerRecord {
  uint32_t player_number;
  int32_t chances;  // continues left
  int32_t lives;
  int32_t start_lives;
  PlayerItemRecord items[4];
  uint8_t status_changed;
  uint8_t previous_status;
  uint8_t status;  // weapon kind
  uint8_t flags;   // PlayerFlag
  uint32_t entry_state;  // PlayerEntryState, 0 idle
  uint32_t game_over;
  uint32_t game_end_count;  // +1 at every game end of the player
  uint32_t play_start;      // GetTimeMicros at the start of the play
  uint32_t play_duration;   // microseconds
  PlayerPlayLog play_log;
  PlayerRankingEntry ranking;  // the extra block
};

// 17 words per player, cleared at a new session.
struct PlayerStageStats {
  float stage_score;  // kill points of the current stage
  float total_score;
  uint32_t stages_counted;
  float rating_sums[5];  // hit, kill, time, range and vital ratios
  uint32_t shots;
  uint32_t hits;
  union {
    uint32_t credited_hits;
    uint32_t vital_kills;
  };
  union {
    uint32_t bonus;
    uint32_t clear_time;  // frames
  };
  uint32_t kills;
  uint32_t enemies_defeated;
  uint32_t enemies_sighted;  // kept by the player walker
  union {
    uint32_t targets_present;  // sum of the stages' target counts
    uint32_t enemy_counts;
  };
  union {
    uint32_t walk_distance;
    uint32_t walker_count;
  };
};
static_assert(sizeof(PlayerStageStats) == 17 * 4, "17 words");

// The game play's kill order: the killing player of each of this stage's
// kills, main-target kills in list 0, all others in list 1.
struct KillOrderList {
  uint32_t count;  // entries stored, at most kKillOrderSize
  uint8_t player[kKillOrderSize];
};

// Per-stage figures the stage-log reset finds.
struct StageTotals {
  uint32_t first_word;
  float enemy_weight;    // weight of the stage's target enemies
  uint32_t enemy_count;  // targets present in this stage (30 on stage kind 1)
  int32_t kill_target;   // main-target kills still asked for
};

struct RopeLogEntry {
  uint32_t hit_word;  // first word of the player's hit slot on the rope
  uint8_t player;
  uint8_t rope;  // the rope's letter, 'A' to 'D'
};

struct RopeLog {
  RopeLogEntry entry[kRopeLogSize];
  uint32_t count;
};

struct BonusKillLog {
  KillLogEntry entry[kBonusLogSize];
  uint32_t count;
};

// Record access.
PlayerRecord* GetPlayerRecord(int player);
PlayerPlayLog* GetPlayerPlayLog(int player);
PlayerStageStats* GetPlayerStageStats(int player);
KillOrderList* GetKillOrderList(int list);
StageTotals* GetStageTotals();

void SetPlayerLives(int player, int32_t n);
// Lives and start lives from the NUMBER OF LIVES setting.
void ResetPlayerLives(int player);
void SetPlayerChances(int player, int32_t n);
void ResetPlayerChances(int player);
// Chances while the player plays, else 0.
int32_t GetPlayingChances(int player);
void SetPlayerStatus(int player, uint8_t status);
void PushPlayerStatus(PlayerRecord* record, uint8_t status);
void RestorePlayerStatus(PlayerRecord* record);
uint8_t GetPlayerStatus(int player);
void ClearPlayerStatus(int player);
void ClearPlayerExtra(int player);
void SetInGame(uint8_t value);
uint8_t GetInGame();
void ResetBothPlayerEntries();
int CountPlayingPlayers();
uint32_t GetStageNumber();

// Counters: nothing on bonus stages (stage_kind not 0) unless noted.
void AddPlayerShots(int player, uint32_t n);
void CountPlayerHit(int player);
void CountPlayerCreditedHit(int player);
void AddPlayerBonus(int player, uint32_t n);
// The same slot under the result screens' name.
void SetPlayerClearTime(int player, uint32_t frames);
// Every stage kind.
void AddPlayerScore(int player, float x);
void CountEnemyDefeated(EnemyWork* enemy);
void AddWalkDistance(uint32_t n);
// Logs a kill on every stage kind; the counters only on normal stages.
// Logs and kill order lists store at most 64 entries; later kills still
// count and score.
void LogPlayerKill(int player, EnemyWork* enemy);
// Bounded appends to the rope log (4) and the bonus kill log (64).
void LogPropHit(RopeLog* list, uint32_t hit_word, uint8_t player, uint8_t rope);
void LogBonusKill(BonusKillLog* list, EnemyWork* enemy);

// Resets.
void ClearPlayerPlayLog(int player);
void ClearBothPlayLogs();
void ClearPlayerStageStats(int player);
void ResetStageLogs();
void ResetPlayerStageLog(int player);

// Titles.
uint32_t GetCompletionTitle();
// Index of the first default_ranking rank entry not above
// trunc(average / divisor x 100); 12 when all are above or divisor is 0.
uint32_t RankFromAverage(const float values[5], int32_t divisor);

// Player object.
void PlayerSnapToGround(TaskObject* walker);
void GetPartWorldPosition(const ModelInstance* instance, zvVec* out, int32_t part);
