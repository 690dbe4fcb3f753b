// The bonus result (game phase 20): counts each player's bonus-stage kills
// into pounds, in the bridge stage marks the ropes by who shot them and
// shares the fallen dinosaurs among the rope shooters, compares the players,
// may award a weapon item and returns to stage select.
#pragma once
#include <cstdint>

struct BonusKillLog;
struct SequenceSlot;
struct TaskObject;

enum {
  kBonusEntryFrames = 30,
  kBonusRopeCount = 4,
  kBonusRopeFrames = 30,
  kBonusTieFrames = 120,
  kBonusAwardAnimators = 16,
  kBonusStageKindBridge = 3,
  kStageEndCleared = 5,
};

enum BonusResultState : int32_t {
  kBonusSetUp = 0, kBonusKills = 1, kBonusRopes = 2, kBonusFallenSetUp = 3, kBonusFallen = 4,
  kBonusVersus = 5, kBonusWinner = 6, kBonusTie = 7, kBonusTotalsSetUp = 8, kBonusTotals = 9,
  kBonusAward = 10, kBonusAwardShow = 11, kBonusAwardEnd = 12, kBonusNotice = 13, kBonusNoticeShow = 14,
  kBonusDone = 15,
};

struct BonusResultPlayer {
  uint8_t took_part;
  int64_t running_total;
  int64_t bonus_sum;   // pounds
  int64_t shown_total;
  int64_t shown_sum;
  int64_t step;
  float kills_shown;
  uint32_t entries_counted;
  uint32_t kills_counted;  // entries of the kill list counted
  uint32_t index;
  int32_t countdown, length;
  uint32_t ropes_shot;
  uint32_t fallen_index;
  uint32_t fallen_due;
  uint32_t won;
};

struct BonusResultWork {
  BonusResultPlayer player[2];
  int32_t players_counted;
  int32_t state_countdown;
  int32_t tie_countdown;
  int32_t speed;
  int32_t state;
  uint8_t skip;
  uint8_t done;
  int32_t rope_index;
  uint8_t item_kind;
  uint8_t ninth_stage;
  int32_t stage_kind;
  uint8_t skip_ended;  // the skip finished the state; it ends next frame
  uint8_t awarded;     // the item goes to the first winner at the end
};

// The bridge stage's fallen dinosaurs (weights in kg), filled by its play.
BonusKillLog* GetBridgeFallenLog();

// trunc(ropes x 0.25 x fallen): the fallen entries a rope shooter counts.
uint32_t BonusFallenShare(uint32_t ropes_shot, uint32_t fallen_count);

TaskObject* CreateBonusResultScreen();
void BonusResultScreenInit(TaskObject* task);
void BonusResultScreenUpdate(TaskObject* task);
void BonusResultStep(TaskObject* task, bool skip_pressed);
void BonusResultScreenDraw(TaskObject* task);
BonusResultWork* GetBonusResultWork(TaskObject* task);
bool BonusResultScreenDone(TaskObject* task);

void BonusResultPhase(SequenceSlot* slot);
