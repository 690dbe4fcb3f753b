// Stage progress kept in GameWork: the current stage, the counters, the
// cleared, selectable and offered stage sets, the stage order and the stage
// time limit.
#pragma once
#include <cstdint>

enum { kStageIdCount = 1024, kStageSetWords = kStageIdCount / 32 };
enum { kStageOrderCount = 13, kFinalStageId = 22, kBonusStageCount = 3 };

struct StageProgress {
  int32_t current_stage;
  int32_t last_stage;          // -1 at a new game
  uint32_t appearance_level;   // stages whose appearance point is not above it are offered
  uint32_t stages_played;
  uint8_t debug_start;
  uint8_t play_demo;  // which of the two play demos runs next
  uint32_t cleared[kStageSetWords];
  uint32_t selectable[kStageSetWords];
  uint32_t offered[kStageSetWords];
  uint32_t bonus_stage_count;
  uint32_t bonus_played[kBonusStageCount];  // stages 100, 101, 102
  int32_t recent_offers[3];
  uint8_t game_complete;  // 2 once the 12th stage is done
};

// The normal stages in order (22 the final stage) and the bonus stages.
extern const int32_t kStageOrder[kStageOrderCount];
extern const int32_t kBonusStages[kBonusStageCount];

// The current stage id (what the current-stage accessors use).
int32_t StageProgressCurrentStage();

// Ids outside 0 to 1023 are in no set and never change one.
uint32_t IsStageCleared(int32_t id);
uint32_t IsStageSelectable(int32_t id);
uint32_t IsStageOffered(int32_t id);
void MarkCurrentStageCleared();
int IsStageFresh(int32_t id);
uint32_t CountOfferedStages();
uint32_t CountSelectableStages();
int AnySelectableStage();
void ClearSelectableStages();
void OfferNextStages();
int CheckAllStagesDone();
int IsBonusStageDue();
int IsNinthStageDone();
void BonusStageChoice();
int CheckFinalStageEnd();

// Time limit (in the game play block).
void StartTimeLimit();
void SetGamePlayFlag(uint8_t running);
void TimeLimitCountdown();
int IsTimeLeft();
int IsStageClearResult();

struct TouchRect {
  int32_t x, y, w, h;
};
// Edges included.
int PointInRectArgs(uint16_t x, uint16_t y, int32_t rx, int32_t ry, int32_t w, int32_t h);
int PointInRect(uint16_t x, uint16_t y, const TouchRect* rect);
