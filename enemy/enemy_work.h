// The enemy object of task group 3 and the types every enemy file shares:
// kinds, spawn types, appear modes, hit slots, actions, motion requests,
// motion events and damage rows.
#pragma once
#include <cstdint>

#include <lua.hpp>

#include "framework/task.h"
#include "renderlib/scene/zv_types.h"

enum EnemyKind : int32_t {
  kEnemyTRex = 0,
  kEnemyStego = 1,
  kEnemyTricera = 2,
  kEnemyPtera = 3,
  kEnemyOvi = 4,
  kEnemyVeloci = 5,
  kEnemyPachyce = 6,
  kEnemyAnkylo = 7,
  kEnemyApato = 8,
  kEnemyParasauro = 9,
  kEnemyKinds = 10,
};

enum EnemySpawnType : int32_t {
  kSpawnNormal = 0,     // the only type in main-target numbering and touch lock-on
  kSpawnDeathScene = 1,  // thinks through think_die_script
  kSpawnSpecial = 2,     // never the main target
  kSpawnBriefing = 3,
  kSpawnWithStage = 4,
  kSpawnRareFirst = 5,  // 5 to 8: one row of the type, drawn at random
  kSpawnRareLast = 8,
};

// Placement row element 27.
enum EnemyAppearMode : int32_t {
  kAppearHiddenThinking = -1,  // hidden, but the update runs
  kAppearHidden = 0,           // hidden and still until made to appear
  // 1 or more: shown at creation; below -1: neither, create runs again
};

// Actions 0 to 12 mean the same in every kind; 13 and up are the kind's.
enum EnemyActionNo : uint8_t {
  kActIdle = 0,
  kActFidget = 1,
  kActWalk = 2,
  kActRun = 3,
  kActFullRun = 4,
  kActRotate = 5,
  kActAttack = 6,
  kActDie = 7,
  kActDamage = 8,
  kActEscape = 9,
  kActNotice = 10,
  kActLookBack = 11,
  kActMotionLoop = 12,
  kActCommonCount = 13,
};

// The flag word.
enum EnemyFlagBit : uint32_t {
  kEnemyFlagDrawn = 1,  // drawn in the last frame: shots test it
};

// Die flags.
enum EnemyDieFlag : uint32_t {
  kDieHeldCorpse = 1,   // prey a predator holds: no kill marker, no corpse time of its own
  kDieCorpseTimed = 2,  // the held corpse's time has been started
};

// Written by the shot code, one per player.
struct EnemyHitSlot {
  uint8_t flags;
  uint8_t vital;   // the part was _Vital and the shot counted as a vital hit
  uint8_t weapon;  // 0 shot gun, 1 rifle, 2 bow gun, 3 rocket launcher
  int32_t part;    // collision part of the last hit, -1 none
};

enum { kWeaponRocket = 3 };

struct EnemyWork;
typedef void (*EnemyFunc)(EnemyWork* enemy);

struct EnemyActionRow {
  EnemyFunc enter;  // once, when the action is entered
  EnemyFunc exec;   // every frame while it is current
};
struct EnemyActionTable {
  const EnemyActionRow* rows;
  uint32_t count;
};

// What action code hands the shared action functions.
struct MotionRequest {
  int32_t next_phase;  // -1 keeps the phase
  int32_t motion;      // -1 keeps the motion
  float blend;
};

enum MotionEventType : int32_t {
  kEventSound = 0,
  kEventFootFall = 1,
  kEventBodyFall = 2,
  kEventTailStrike = 3,
};
struct MotionEvent {
  int32_t frame;
  int32_t cue;  // sheet x 256 + cue
  float volume;
  int32_t bone;  // into the kind's bone-name table, -1 none
  int32_t type;  // MotionEventType
};
struct MotionEventList {
  const MotionEvent* events;
  uint32_t count;
};

// 16 bytes; a list ends with its default row, whose mask is 0.
struct EnemyDamageRow {
  uint32_t zones;  // HitZoneBits
  int32_t next_phase;
  int32_t motion;
  float blend;
};
static_assert(sizeof(EnemyDamageRow) == 16, "damage row is 16 bytes");

constexpr int kEnemyReferenceSlots = 5;
constexpr int kEnemyScriptNameBytes = 128;

struct EnemyWork {
  // group_byte1 is the dead byte, group_byte2 the action byte; the link is
  // an Oviraptor's carried egg.
  TaskObject task;
  zvVec next_position;
  zvVec saved_position;
  int32_t id;
  int32_t spawn_type;
  int32_t kind;
  int32_t sub_kind;
  int32_t group_no;
  int32_t member_no;
  char script_name[kEnemyScriptNameBytes];
  float scale;
  float draw_distance;
  int32_t life;  // never below 0
  int32_t max_life;
  int32_t damage_gate;  // < 0 never flinches, > 0 hits to go, 0 the next hit flinches
  int32_t caution_type;
  float avoid_look_ahead;
  float avoid_radius;
  float caution_near_distance;
  float caution_shot_factor;
  float caution_far_distance;
  zvVec default_position;
  int32_t target_no;
  int32_t main_target;
  float weight;  // kilograms
  float view_angle;
  float view_range;
  int32_t appeared;
  int32_t appear_mode;
  int32_t defeat_counted;
  int32_t touch_lock;
  lua_State* lua;  // the enemy's own AI state, closed by DeleteTask
  uint32_t collision;  // EnemyCollisionBit
  int32_t no_cull;
  int32_t think_counter;
  uint32_t front_zones;
  int32_t front_damage;
  uint32_t back_zones;
  int32_t back_damage;
  int32_t body_damage;
  int32_t reference[kEnemyReferenceSlots];
  float walk_speed;
  float run_speed;
  float full_run_speed;
  float reference_weight;
  float shake_radius_factor;
  float body_length;
  float attack_range;
  float attack_angle;
  float approach_factor;
  uint32_t flags;  // EnemyFlagBit
  int32_t hitting_player;  // the player whose hit the next update applies, -1 none
  EnemyHitSlot hit[2];
  int32_t phase;
  int32_t previous_phase;
  int32_t action_option;
  zvVec move_target;
  float arrive_distance;
  float target_angle;
  float turn_step;
  int32_t wait_counter;
  int32_t idle_timer;
  float player_distance;
  float speed;
  float target_speed;
  float turn_rate_limit;
  int32_t keep_flying;
  int32_t attack_kind;
  int32_t attack_target_id;
  uint32_t hit_zones;
  int32_t motion_no;
  uint32_t die_flags;
  int32_t rocket_kill;
  int32_t move_counter;  // also the corpse counter
  int32_t move_counter_limit;  // also the corpse time
  uint8_t move_substate;
  int32_t stop_attack_move;
  float offset_angle;
  float offset_distance;
  const char* const* motion_names;
  const EnemyActionTable* actions;
  uint8_t marker;
  uint8_t final_target;
  uint8_t look_at;
  uint8_t look_at_taken;
  int32_t previous_action;
  int32_t killer;  // written by LogPlayerKill
  // Set once the scale has gone into the body length and attack range: a
  // create function that runs again (appear mode below -1) scales once.
  uint8_t lengths_scaled;
  // The motion frame of the event that fired last, so that a frame standing
  // still (a dead enemy's motion stops) fires it once.
  float event_frame;
  uint8_t seen_counted;  // taken once into the players' seen-enemy count
  // A kind's own fields overlay it: aligned for the floats and words they hold.
  alignas(8) uint8_t kind_work[256];
  // The requests of the kind functions that several kinds share: a hunter's
  // prey (dead included) and a Triceratops fight's other side are not owned,
  // the egg is a number, the jump's vertical speed a distance a frame.
  EnemyWork* prey;
  EnemyWork* fight_partner;
  int32_t fight_role;  // 0 none, 1 the one that asked, 2 the one asked
  int32_t target_egg;
  float jump_speed;
  // The egg bonus stage's walk point of the wave the enemy was created in.
  float bonus_walk_x, bonus_walk_z;
};

inline EnemyWork* AsEnemy(TaskObject* o) { return reinterpret_cast<EnemyWork*>(o); }
inline uint8_t EnemyAction(const EnemyWork* e) { return e->task.group_byte2; }
inline bool EnemyDead(const EnemyWork* e) { return e->task.group_byte1 != 0; }
