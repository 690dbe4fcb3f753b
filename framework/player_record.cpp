/*
 * Keeps the two players' tallies in gGameWork, and the kill order and stage totals in two statics
 * beside it. A counted event usually goes to two places: the play log, which starts anew with each
 * stage log, and the stage statistics, whose sums run on across stages. ResetStageLogs has to run
 * while the stage's enemies are in their task group, since it measures them and then calls
 * ResetPlayerStageLog, which copies those totals into each participant's log. LogPlayerKill then
 * fills the logs, the kill order and the score. The counters ignore a player number other than 0
 * or 1.
 */
#include "framework/player_record.h"

#include <cmath>
#include <cstring>

#include "cabinet/settings.h"
#include "effect/hud.h"
#include "effect/kill_marker.h"
#include "enemy/enemy_hit.h"
#include "enemy/enemy_query.h"
#include "enemy/enemy_spawn.h"
#include "enemy/enemy_work.h"
#include "framework/game_param.h"
#include "framework/game_work.h"
#include "framework/player_entry.h"
#include "framework/player_walker.h"
#include "framework/stage_table.h"
#include "render/model_draw.h"
#include "render/model_instance.h"
#include "render/stage_hit.h"
#include "renderlib/scene/zv_math.h"
#include "sound/sound_voices.h"

namespace {
constexpr double kPoundsPerKg = 2.2046226218487757;
constexpr double kFeetPerMetre = 3.2808398950131235;
constexpr uint32_t kNoRank = 12;
constexpr int kOrderMain = 0;
constexpr int kOrderOther = 1;

// Kept beside GamePlayState until the game-play block gets these fields.
KillOrderList g_kill_order[2];
StageTotals g_stage_totals;

bool ValidPlayer(int player) { return player == 0 || player == 1; }

// Missing stage parameters count as a normal stage, so the counters run then too; StageKind
// answers 0 in the same case.
bool NormalStage() {
  const StageParams* p = CurrentStageParams();
  return p == nullptr || p->stage_kind == 0;
}

int32_t StageKind() {
  const StageParams* p = CurrentStageParams();
  return p != nullptr ? p->stage_kind : 0;
}

// A full list drops the entry without raising the count, so count stays a valid length for the
// loops over player[].
void AppendOrder(KillOrderList* list, int player) {
  if (list->count < kKillOrderSize) list->player[list->count++] = static_cast<uint8_t>(player);
}

// The points of one kill: each term truncated toward zero; the distance
// product in extended precision as the result screens take it.
float KillPoints(const KillLogEntry& e) {
  const GameScoreParam* s = GetDistanceScoreRate();
  // Truncating term by term can give less than truncating the sum. A 100 kg kill gives 220 (from
  // 220.46); at 10 m and a rate of 2 the distance adds 65 (from 65.6), so 285 in all, where the
  // untruncated sum would give 286.
  int64_t points = static_cast<int64_t>(static_cast<double>(e.weight) * kPoundsPerKg);
  if (e.vital) points += s->vital_bonus_point;
  long double feet = static_cast<long double>(e.distance) * static_cast<long double>(kFeetPerMetre) *
                     static_cast<long double>(s->distance_score_rate);
  points += static_cast<int64_t>(feet);
  if (e.rare) points += s->rare_bonus_point;
  if (e.species == kSpeciesKingTRex) points += s->king_t_rex_bonus_point;
  return static_cast<float>(points);
}

}  // namespace

PlayerRecord* GetPlayerRecord(int player) { return ValidPlayer(player) ? &gGameWork.player[player] : nullptr; }

PlayerPlayLog* GetPlayerPlayLog(int player) {
  return ValidPlayer(player) ? &gGameWork.player[player].play_log : nullptr;
}

PlayerStageStats* GetPlayerStageStats(int player) {
  return ValidPlayer(player) ? &gGameWork.player_stats[player] : nullptr;
}

KillOrderList* GetKillOrderList(int list) { return (list == 0 || list == 1) ? &g_kill_order[list] : nullptr; }

StageTotals* GetStageTotals() { return &g_stage_totals; }

// Writes both words, so start_lives keeps the starting number when lives alone changes later.
void SetPlayerLives(int player, int32_t n) {
  PlayerRecord* r = GetPlayerRecord(player);
  if (r == nullptr) return;
  r->lives = n;
  r->start_lives = n;
}

void ResetPlayerLives(int player) { SetPlayerLives(player, GetGameSettings()[kSettingLives]); }

void SetPlayerChances(int player, int32_t n) {
  PlayerRecord* r = GetPlayerRecord(player);
  if (r != nullptr) r->chances = n;
}

void ResetPlayerChances(int player) { SetPlayerChances(player, static_cast<int32_t>(GetChanceNum())); }

int32_t GetPlayingChances(int player) {
  const PlayerRecord* r = GetPlayerRecord(player);
  return r != nullptr && (r->flags & kPlayerPlaying) ? r->chances : 0;
}

void SetPlayerStatus(int player, uint8_t status) {
  PlayerRecord* r = GetPlayerRecord(player);
  if (r == nullptr) return;
  r->status_changed = 1;
  r->status = status;
}

// Only one status is saved: after pushing 2 and then 3, a restore brings back 2, and what stood
// before the first push is lost. Unlike SetPlayerStatus, status_changed is left alone.
void PushPlayerStatus(PlayerRecord* record, uint8_t status) {
  record->previous_status = record->status;
  record->status = status;
}

void RestorePlayerStatus(PlayerRecord* record) { record->status = record->previous_status; }

uint8_t GetPlayerStatus(int player) {
  const PlayerRecord* r = GetPlayerRecord(player);
  return r != nullptr ? r->status : 0;
}

// previous_status survives, so a restore after this brings the pushed status back.
void ClearPlayerStatus(int player) {
  PlayerRecord* r = GetPlayerRecord(player);
  if (r == nullptr) return;
  r->status_changed = 0;
  r->status = 0;
}

void ClearPlayerExtra(int player) {
  PlayerRecord* r = GetPlayerRecord(player);
  if (r != nullptr) memset(&r->ranking, 0, sizeof r->ranking);
}

void SetInGame(uint8_t value) { gGameWork.in_game = value; }
uint8_t GetInGame() { return gGameWork.in_game; }

void ResetBothPlayerEntries() {
  ResetPlayerEntry(0);
  ResetPlayerEntry(1);
}

// Tests the playing bit rather than entry_state, so a player in the continue countdown counts only
// while that bit is still set.
int CountPlayingPlayers() {
  int n = 0;
  for (const PlayerRecord& r : gGameWork.player) n += (r.flags & kPlayerPlaying) ? 1 : 0;
  return n;
}

uint32_t GetStageNumber() { return gGameWork.stage_progress.stages_played + 1; }

void AddPlayerShots(int player, uint32_t n) {
  if (!ValidPlayer(player) || !NormalStage()) return;
  gGameWork.player[player].play_log.shots += n;
  gGameWork.player_stats[player].shots += n;
}

void CountPlayerHit(int player) {
  if (!ValidPlayer(player) || !NormalStage()) return;
  gGameWork.player[player].play_log.hits += 1;
  gGameWork.player_stats[player].hits += 1;
}

void CountPlayerCreditedHit(int player) {
  if (!ValidPlayer(player) || !NormalStage()) return;
  gGameWork.player[player].play_log.credited_hits += 1;
  gGameWork.player_stats[player].credited_hits += 1;
}

// The log takes the latest value while the statistics add up: calls with 300 and then 200 leave
// 200 in the log and 500 in the statistics.
void AddPlayerBonus(int player, uint32_t n) {
  if (!ValidPlayer(player) || !NormalStage()) return;
  gGameWork.player[player].play_log.bonus = n;
  gGameWork.player_stats[player].bonus += n;
}

void SetPlayerClearTime(int player, uint32_t frames) { AddPlayerBonus(player, frames); }

void AddPlayerScore(int player, float x) {
  if (ValidPlayer(player)) gGameWork.player[player].play_log.score += x;
}

// defeat_counted makes repeated calls for one enemy count once. Both players' statistics rise,
// whoever made the kill and whether or not both play. On a bonus stage the enemy is not even
// marked.
void CountEnemyDefeated(EnemyWork* enemy) {
  if (enemy == nullptr || enemy->defeat_counted || !NormalStage()) return;
  enemy->defeat_counted = 1;
  for (PlayerStageStats& s : gGameWork.player_stats) s.enemies_defeated += 1;
}

void AddWalkDistance(uint32_t n) {
  if (!NormalStage()) return;
  for (PlayerStageStats& s : gGameWork.player_stats) s.walk_distance += n;
}

void LogPlayerKill(int player, EnemyWork* enemy) {
  const EnemyWork* f = enemy;
  if (!ValidPlayer(player) || f == nullptr) return;
  PlayerPlayLog& log = gGameWork.player[player].play_log;
  bool main_target = f->target_no == WalkerTargetNumber();

  KillLogEntry e;
  // Zeroes the padding between the byte and word fields as well, so stored entries hold no stray
  // stack bytes.
  memset(&e, 0, sizeof e);
  e.species = static_cast<uint8_t>(EnemySpeciesIndex(f->kind, f->sub_kind));
  e.weight = f->weight;
  e.hit_part = static_cast<uint32_t>(EnemyGetHitPart(enemy, player));
  e.vital = EnemyIsVitalHit(enemy, player, EnemyGetHitPart(enemy, player)) ? 1 : 0;
  e.rare = f->spawn_type >= 5 && f->spawn_type <= 8 ? 1 : 0;
  e.distance = EnemyPlayerDistance(enemy);
  // A full log keeps its 64 entries; the kill still counts and scores.
  uint32_t& stored = main_target ? log.main_target_count : log.other_count;
  // The reference and the pointer must pick the same log, because stored is both the write index
  // and the length of the log it belongs to.
  KillLogEntry* entries = main_target ? log.main_target_log : log.other_log;
  if (stored < kKillLogSize) entries[stored++] = e;

  if (NormalStage()) {
    // Stops at 0, so main-target kills beyond the number asked for do not drive the counter
    // negative.
    int32_t& left = gGameWork.play.head.main_targets_left;
    if (main_target && left > 0) left -= 1;
    NavigatorHitVoice(player, enemy);
    gGameWork.player_stats[player].kills += 1;
  }
  // Runs on bonus stages too, as do the weight, the score and log.kills below; only the block
  // above is limited to normal stages.
  AppendOrder(&g_kill_order[main_target ? kOrderMain : kOrderOther], player);
  log.killed_weight += f->weight;
  enemy->killer = player;
  gGameWork.player_stats[player].stage_score += KillPoints(e);
  log.kills += 1;
}

// Once four entries are stored, further hits leave no trace, not even in count.
void LogPropHit(RopeLog* list, uint32_t hit_word, uint8_t player, uint8_t rope) {
  if (list == nullptr || list->count >= kRopeLogSize) return;
  list->entry[list->count++] = RopeLogEntry{hit_word, player, rope};
}

void LogBonusKill(BonusKillLog* list, EnemyWork* enemy) {
  const EnemyWork* f = enemy;
  if (list == nullptr || f == nullptr || list->count >= kBonusLogSize) return;
  // The slot may hold an older entry, so it is zeroed first; only species and weight are filled,
  // and the other fields stay 0.
  KillLogEntry& e = list->entry[list->count++];
  memset(&e, 0, sizeof e);
  e.species = static_cast<uint8_t>(EnemySpeciesIndex(f->kind, f->sub_kind));
  e.weight = f->weight;
}

void ClearPlayerPlayLog(int player) {
  PlayerPlayLog* log = GetPlayerPlayLog(player);
  if (log != nullptr) memset(log, 0, sizeof *log);
}

void ClearBothPlayLogs() {
  ClearPlayerPlayLog(0);
  ClearPlayerPlayLog(1);
}

void ClearPlayerStageStats(int player) {
  PlayerStageStats* s = GetPlayerStageStats(player);
  if (s != nullptr) memset(s, 0, sizeof *s);
}

// The order matters: the kill order and stage_counted are cleared and the totals measured before
// the players' logs are reset, because ResetPlayerStageLog reads the first and last of these and
// sets stage_counted again.
void ResetStageLogs() {
  memset(g_kill_order, 0, sizeof g_kill_order);
  GamePlayStateHead& head = gGameWork.play.head;
  memset(head.stage_counted, 0, sizeof head.stage_counted);
  memset(head.name_entry_candidate, 0, sizeof head.name_entry_candidate);

  float weight = 0.0f;
  uint32_t targets = 0;
  const TaskGroup* g = GetTaskGroup(kGroupEnemies);
  for (uint32_t i = 0; g != nullptr && i < g->count; ++i) {
    EnemyWork* enemy = reinterpret_cast<EnemyWork*>(TaskGroupObject(kGroupEnemies, i));
    // The stage's countable enemies: those that do not wait hidden (appear mode 0).
    if (!enemy->task.active || enemy->task.group_byte1 || enemy->appear_mode == 0) continue;
    weight += enemy->weight;
    targets += 1;
  }
  const StageParams* params = CurrentStageParams();
  g_stage_totals.enemy_weight = weight;
  g_stage_totals.kill_target = params != nullptr ? params->stage_clear_main_target_kill_num : 0;
  g_stage_totals.enemy_count = StageKind() == 1 ? 30 : targets;

  for (int p = 0; p < 2; ++p) {
    const PlayerRecord& r = gGameWork.player[p];
    // A player in the continue countdown also gets a fresh log, even without the playing bit.
    if ((r.flags & kPlayerPlaying) || r.entry_state == kEntryContinue) ResetPlayerStageLog(p);
  }
}

// Takes one player's main-target kills out of the shared order and lowers the kill target by as
// many. With order 0, 1, 0 and target 5, resetting player 0 leaves order 1 and target 3, so two
// kills are missing before and after. The target never falls below 1, which also lifts a stage
// target of 0 to 1.
void ResetPlayerStageLog(int player) {
  if (!ValidPlayer(player)) return;
  // Only the entries the list holds leave it, however many kills the log
  // counted.
  KillOrderList& order = g_kill_order[kOrderMain];
  uint32_t kept = 0;
  // Compacts in place, keeping the order of the other player's kills; kept never passes i, so no
  // unread entry is overwritten.
  for (uint32_t i = 0; i < order.count && i < kKillOrderSize; ++i) {
    if (order.player[i] != player) order.player[kept++] = order.player[i];
  }
  uint32_t removed = order.count - kept;
  memset(order.player + kept, 0, kKillOrderSize - kept);
  order.count = kept;
  int32_t target = g_stage_totals.kill_target - static_cast<int32_t>(removed);
  g_stage_totals.kill_target = target < 1 ? 1 : target;

  ClearPlayerPlayLog(player);
  ResetKillMarkerSlots(player);
  HudResetKillCounter(player);
  gGameWork.player[player].play_log.stage_weight = g_stage_totals.enemy_weight;
  PlayerStageStats& stats = gGameWork.player_stats[player];
  // Only the stage score starts over. The other statistics carry on, and targets_present grows by
  // the stage's count at each call on a normal stage.
  stats.stage_score = 0.0f;
  if (NormalStage()) stats.targets_present += g_stage_totals.enemy_count;
  gGameWork.play.head.stage_counted[player] = 1;
}

uint32_t GetCompletionTitle() { return 13; }

// Values 0.5, 0.75, 1, 0.75 and 0.75 with divisor 1 average to 75 percent; in a table of 90, 70,
// 50 the first entry not above 75 is 70, so the answer is 1. The scan stops at the first match, so
// the table has to fall for a higher percent to earn a lower index. A NaN fails each comparison
// and ends as 12.
uint32_t RankFromAverage(const float values[5], int32_t divisor) {
  if (divisor == 0) return kNoRank;
  float sum = values[0] + values[1] + values[2] + values[3] + values[4];
  // Compared without a conversion to an integer, which could overflow.
  double percent = std::trunc(static_cast<double>(sum) / 5.0 / divisor * 100.0);
  const DefaultRanking* ranking = GetDefaultRanking();
  if (ranking == nullptr || ranking->rank_table == nullptr) return kNoRank;
  for (uint32_t i = 0; i < ranking->rank_count; ++i) {
    if (static_cast<double>(ranking->rank_table[i]) <= percent) return i;
  }
  return kNoRank;
}

// Code 0 takes the ground height found, -1 undoes the whole move by going back to
// previous_position, and -2 puts the walker at height 0. With another code the position stays as
// it is.
void PlayerSnapToGround(TaskObject* walker) {
  PlayerWalker* w = reinterpret_cast<PlayerWalker*>(walker);
  float height = 0.0f;
  RayHit hit;
  int code = StageGroundHeightAny(w->task.position.x, w->task.position.z, &height, &hit);
  if (code == 0) {
    w->task.position.y = height;
  } else if (code == -1) {
    w->task.position = w->previous_position;
  } else if (code == -2) {
    w->task.position.y = 0.0f;
  }
}

void GetPartWorldPosition(const ModelInstance* instance, zvVec* out, int32_t part) {
  const zvMatrix* node = GetNodeViewMatrix(instance, part);
  zvVec centre = {0.0f, 0.0f, 0.0f};
  if (node != nullptr) {
    // Elements 12 to 14 are the node's translation in view space; the inverse of the instance's
    // view matrix carries that point back to the world. A missing node or a matrix without an
    // inverse gives the origin, which a caller cannot tell from a part really there.
    zvVec view_point = {node->m[12], node->m[13], node->m[14]};
    zvMatrix to_world;
    if (zvMatInverse(&to_world, &instance->view_matrix) != 0) zvVecTransformPoint(&centre, &to_world, &view_point);
  }
  *out = centre;
}
