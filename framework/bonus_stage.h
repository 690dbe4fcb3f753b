// The bonus stage (phases 18 and 19): its set-up with the bonus weapon, the
// wave timetable of the stage kind's bonus enemy parameters, the spawn order
// drawn from the special placements, the egg stage's waves, the rope
// bridge's fall, the five end sub-states and the exit to the bonus result.
#pragma once
#include <cstdint>

#include "framework/player_record.h"

struct SequenceSlot;

enum {
  kBonusOrderSize = 64,    // spawn order entries
  kBonusOrderFilled = 30,  // entries filled: enemies a bonus stage creates at most
  kBonusKillsToClear = 30,  // the egg stage's kills: also its live-enemy bound
  kBonusReachFrames = 60,   // a Velociraptor at the players until the bridge stage fails
  kBonusEndWaitBound = 600,  // frames an end sub-state waits on a jingle, a cut-in or a fade
};

// One row of bonus_stage_enemy_num_list.
struct BonusTimetableRow {
  int32_t frame;        // play frames since the play start frame
  int32_t enemy_count;  // the stage's active placement count from then on
  float x, z;           // stage kind 1: the walk point of enemies created afterwards
};

struct BonusStageState {
  uint8_t end_substate;  // 0 to 4
  uint32_t pool_size;    // placement rows of spawn type 2 in the pool
  uint8_t next_order;    // next spawn order entry to create
  uint32_t timetable_length;
  uint32_t timetable_index;    // next row
  BonusTimetableRow* timetable;  // MemAlloc'd at the start, freed at the exit
  uint32_t clearable;  // 1 until an enemy picks up an egg
  int8_t spawn_order[kBonusOrderSize];  // placement row indices, -1 empty
  uint32_t order_filled;  // entries filled at the start
  uint8_t bridge_reached;
  uint8_t bridge_down;
  uint8_t rope_icons_placed;
  int32_t reach_timer;
  uint32_t end_wait_frames;  // frames the current end sub-state has waited
};

const BonusStageState* GetBonusStageState();
// Empties the state (clearable 1, the spawn order all -1); frees a timetable.
void BonusStateClear();

// Slot-0 steps. Begin sets the stage up with every playing player on the
// bonus weapon and waits 10 frames (BonusStartWait) before the bonus stage
// start (phase 18) fades in; Start spawns the first wave and installs Step;
// Step judges, runs the end sub-states, feeds the egg waves, drops the
// bridge and runs the game frame; Exit restores the weapons and goes to the
// bonus result (phase 20).
void BonusStageBegin(SequenceSlot* slot);
void BonusStartWait(SequenceSlot* slot);
void BonusStageStart(SequenceSlot* slot);
void BonusStageStep(SequenceSlot* slot);
void BonusStageExit(SequenceSlot* slot);

// Reads the timetable of the current stage kind (a missing file leaves it
// empty), fills the spawn order (at most order_size entries, 64 at most)
// and creates the stage's enemy count of enemies from it.
void BonusStageEnemies(uint32_t order_size);
// Its first step alone: the timetable of a bonus stage kind, read from
// "lua/stage/bonus_<kind>/enemy_param.lua" (BonusStateClear frees it).
void BonusLoadTimetable(int32_t kind);
// The enemy of the next spawn order entry; null when the order is used up
// (its first -1 or its filled length) or the enemy pool is full.
struct EnemyWork* BonusCreateNextEnemy();
// The egg stage's frame: an egg carried stops the players for good;
// otherwise the timetable row of this play frame sets the active count, and
// enemies are created up to the smaller of it and 30 minus the kills.
void BonusEggWaves();
// The rope-bridge stage's frame: rope icons, the bridge fall once every
// rope is done, the shake while its base falls and the reach timer.
void BonusBridgeStep();
// The letter a shot rope enters in the rope log ('A' to 'D' for the ropes
// A to D, what the bonus result matches its rope rows by); 0 for another
// bridge part or none.
struct PropObject;
uint8_t BridgeRopeKind(const PropObject* part);

// One frame of the end sub-state of a stage with a result: 0 stops the
// stage and presents the result, 1 counts the all-down wait, 2 and 3 wait
// for the jingle (and the cut-in's end) and fade out, 4 waits for the fades
// and installs the exit. Each wait gives up, with a log line, after
// kBonusEndWaitBound frames.
void BonusEndStep();

// Trigger off for every playing player.
void DisablePlayerTriggers();
// What the stage end judgement reads: the egg stage can still be cleared;
// a Velociraptor has reached the players on the bridge stage.
uint32_t BonusStageClearable();
uint8_t BonusBridgeReached();
