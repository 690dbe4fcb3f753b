// What the game sound reads of the rest of the game: the enemies of the
// pool, the play flow and the players, and the camera it hears from. The
// answers come through one table of functions, so the music and voice rules
// can be tested on a fake game; the default table reads what the game has
// (enemy fields the pool does not carry yet read as quiet: caution 0).
#pragma once
#include <cstdint>

struct EnemyWork;
struct SoundListener;

struct GameSoundEnemy {
  bool active, dead, visible, drawn, appeared;
  int32_t id;  // the source id of its sounds
  int32_t kind, sub_kind, spawn_type, target_no;
  int32_t caution;  // 0 unaware .. 5
  bool look_at;
  float range;            // the distance its kind says its direction within
  float player_distance;  // from the walker
  float position[3];
};

struct GameSoundFlow {
  int32_t stage_id;
  int32_t stage_kind;
  int32_t time_limit;  // seconds
  int32_t difficulty;
  int32_t countdown;  // frames left
  bool countdown_running;
  int32_t end_result;  // 0 none
  bool stage_end;
  bool banner_done;
  bool walker_busy;  // WalkerBusy: also without a walker
  float walker[3];
  int32_t walker_target;
  uint8_t walker_state;  // WalkerState
  uint8_t walker_flag;   // the players have steered by touch in this stage
  int32_t cleared_stages;  // of this game
  int32_t targets_left;
};

struct GameSoundPlayer {
  bool playing, alive;
  int32_t weapon;  // of the current slot, 0-3
  int32_t magazine, reserve, magazine_size, ammo_total;  // of the gun
  // The play log: shots, every logged kill (twice), main-target and other
  // kills, and its fourth word (hits).
  int32_t shots, kills, logged_kills, main_kills, other_kills, fourth;
};

struct GameSoundSource {
  int32_t (*enemy_count)();  // pool slots to look at
  bool (*enemy_at)(int32_t slot, GameSoundEnemy* out);
  // The pool slot of an enemy object (-1 when it is none).
  int32_t (*enemy_slot)(const EnemyWork* enemy);
  // World position of its head node; false leaves out alone.
  bool (*enemy_head)(const EnemyWork* enemy, float out[3]);
  // Could the camera see the enemy within *limit (lowered to its depth)?
  bool (*enemy_in_view)(int32_t slot, float* limit);
  void (*flow)(GameSoundFlow* out);
  void (*player)(int32_t p, GameSoundPlayer* out);
  bool (*listener)(SoundListener* out);
};

// Null: the default table.
void GameSoundSetSource(const GameSoundSource* source);
const GameSoundSource* GameSoundGetSource();

// Shorthands over the current table.
bool GameSoundEnemyOf(const EnemyWork* enemy, GameSoundEnemy* out);
bool GameSoundEnemyHead(const EnemyWork* enemy, float out[3]);
bool GameSoundListener(SoundListener* out);
