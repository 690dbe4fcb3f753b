// The stage result (game phase 13): the phase steps, the screen task (scene
// kind 6) that tallies each player's kills of the stage, grades and charts
// them, compares the players, counts the stage into the running total and
// decides where the game goes next; and the stage ratings.
#pragma once
#include <cstdint>

#include "effect/sprite_anim.h"
#include "render/camera_script.h"  // TruncToInt: NaN 0, the range clamped

struct KillLogEntry;
struct SequenceSlot;
struct TaskObject;

enum {
  kRatingCount = 5,  // hit, kill, time, range, vital
  kStageResultValueSlots = 30,
  kStageResultMarkAnimators = 256,
  kKillMarkRows = 64,
  kKillMarkLength = 120,
  kKillFlightPoints = 15,  // the flight tables of the kill models
  kMainStepLength = 70, kMainStepLead = 60,
  kFinalStepLength = 180, kFinalStepLead = 170,
  kOtherStepLength = 60,
  kTallyWait = 50,
  kTotalsFrames = 120, kTotalsCountFrames = 105,
};

enum StageResultState : int32_t {
  kResultSetUp = 0, kResultMainTally = 1, kResultOtherSetUp = 2, kResultOtherTally = 3, kResultGrades = 4,
  kResultVersusCheck = 5, kResultVersus = 6, kResultTotals = 7, kResultNextNotice = 8, kResultBonusNotice = 9,
  kResultDecision = 10, kResultPause = 11, kResultCompleteNotice = 12,
};

enum StageResultDecisionId : int32_t {
  kDecisionNone = -1, kDecisionStaffRoll = 0, kDecisionStageSelect = 1, kDecisionBonusTitle = 2,
};

// Five ratios of 0..1: hit, kill, time, range and vital.
struct StageRatings {
  float value[kRatingCount];
};

// What one kill is worth (all truncated toward zero).
struct KillValues {
  int32_t weight;  // pounds, or the king points for the king
  int32_t distance;
  int32_t vital;
  int32_t rare;
  int64_t Sum() const { return static_cast<int64_t>(weight) + distance + vital + rare; }
};

struct StageResultPlayer {
  uint8_t took_part;
  uint8_t grade;
  uint8_t winner;
  KillValues current;     // the kill being shown
  uint32_t current_species;  // of that kill
  int64_t shown_score;    // the totals count-up
  int64_t running_total;  // from the session total
  int64_t stage_sum;
  int64_t shown_sum;
  int64_t count_step;
  uint32_t main_index;    // in the player's main-target list
  uint32_t main_tallied;
  int64_t sum_before_other;
  int32_t other_countdown;
  int32_t other_length;
  uint32_t other_index;
};

struct StageResultWork {
  int32_t state;
  int32_t players_counted;
  int32_t wait;
  int32_t species;
  float weapon_angle;
  int32_t step_countdown, step_length, step_lead;
  uint32_t kill_index;
  int32_t state_countdown;
  int32_t speed;
  uint32_t stage_number;
  StageResultPlayer player[2];
  uint8_t skip;
  uint8_t tie;
  uint8_t white_fade;
  int32_t list_pop_slot;
  int32_t value_slot[kStageResultValueSlots];
  int32_t decision;
  uint32_t marks_made;  // kill marks made on this screen
};

struct KillMarkRow {
  uint32_t active;
  uint32_t kill_number;
  uint32_t entry_index;
  int32_t animator[4];
  uint32_t enable[4];
  uint32_t frame;
  uint32_t length;
  uint8_t player;
  uint8_t flags;  // 1 vital, 2 rare
};

// The player's ratings from the play log and the stage's enemy count and
// time limit; every value finite and within 0..1.
StageRatings StageRatingsCompute(int player);
// The same from the raw figures (the computation the screen uses).
StageRatings StageRatingsFrom(uint32_t shots, uint32_t hits, uint32_t kills, uint32_t vital_kills,
                              uint32_t enemy_count, int32_t time_limit_seconds, uint32_t clear_time,
                              float hit_distance_sum);

// The kill's values with the game's score parameters; for the king the
// entry's weight becomes the king points.
KillValues KillValuesOf(KillLogEntry* entry);

// One count-up frame of shown toward target (step := max(step, diff / 10));
// the skip jumps. Answers true when the step was not 0 (a tick sounds).
bool CountUpShown(int64_t* shown, int64_t target, int64_t* step, bool skip);

// The point of the kill models' flight tables a player's kill flies to.
int32_t KillFlightSlot(uint32_t kill_index);

// Screen task: created by the phase, updated through the task group.
TaskObject* CreateStageResultScreen();
void StageResultScreenInit(TaskObject* task);
void StageResultUpdate(TaskObject* task);
void StageResultDraw(TaskObject* task);
// One update with the skip input given (the update reads it from the
// cabinet).
void StageResultStep(TaskObject* task, bool skip_pressed);
StageResultWork* GetStageResultWork(TaskObject* task);
int32_t StageResultDecision(TaskObject* task);
bool StageResultWhiteFade(TaskObject* task);
const KillMarkRow* GetKillMarkRows();
// The screen's value and list pops (30) and mark sprites (256); null for a
// slot off the pool or not running.
const SpriteAnimator* StageResultValueAnimator(int32_t slot);
const SpriteAnimator* StageResultMarkAnimator(int32_t slot);
// The model camera of the kill tally, made current.
void StageResultUseCamera();

// Phase 13: the initialisation; the steps follow through the sequence.
void StageResultPhase(SequenceSlot* slot);
