// The stage-end judgement: after every frame of play one result code says
// whether the stage goes on, and the three operations the end sub-states
// run once it has ended (the stop, the clear bonus, the presentation).
#pragma once
#include <cstdint>

enum StageEndResult : uint8_t {
  kEndPlayOn = 0,
  kEndAllDown = 1,       // every player down: the world stands still
  kEndBonusFailed = 2,
  kEndTimeOver = 3,
  kEndOutOfRounds = 4,   // every playing player is out of gun rounds
  kEndCleared = 5,
};

enum StageKind : int32_t {
  kStageNormal = 0,
  kStageEggBonus = 1,
  kStageHuntBonus = 2,
  kStageBridgeBonus = 3,
};

enum {
  kEggCarryLimitFrames = 60,  // more carried frames in total fail the egg stage
  kEggStageClearKills = 30,
};

// What the bonus stage keeps for the judgement: the egg stage stays
// clearable until an enemy picks an egg up; a Velociraptor that reached the
// players on the bridge fails the bridge stage.
struct BonusJudgeFlags {
  uint8_t clearable;
  uint8_t bridge_reached;
};
BonusJudgeFlags* GetBonusJudgeFlags();

// The stored result when there is one; else the check of the current
// stage_kind (0 for a kind not in the table). The result is not stored here:
// the caller keeps it in the game-play block.
uint8_t StageEndJudge();
// Clears the per-stage judgement state (the eggs' carried-frame counters and
// the bonus flags): at every stage set-up.
void StageEndReset();
// Carried frames counted so far for the prop slot (0 to 15), 0 outside.
uint32_t EggCarriedFrames(uint32_t slot);
// The kills of the stage: both kill order lists together.
uint32_t StageKills();

// The walk ends: time stops, the free look comes on (touch mode 5) unless
// the ring view runs, the route and the touch lock go, the walker waits and
// the route's length is booked as walked.
void StageEndStop();
// Normal stages: every counted player in the game (entry state 3 or 4) gets
// the frames from the banner's end to the clear as bonus.
void AddClearBonus();
// The cut-in (or on result 1 the HUD fade and the announcer) of the result,
// then the stage-clear jingle.
void StageEndPresentation(uint8_t result);
// The hooks of results 2, 3 and 4; they do nothing.
void StageEndHookBonusFailed();
void StageEndHookTimeOver();
void StageEndHookOutOfRounds();
