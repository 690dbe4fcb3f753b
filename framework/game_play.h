// The game-play step of phase 12: one frame of play in a fixed order, the
// stage-end judgement after it, and the eight end sub-states that take an
// ended stage to its result, the continue flow or the next phase; the stage
// frame without play; and the release of a finished stage.
#pragma once
#include <cstdint>

struct SequenceSlot;

enum GamePlaySubstate : uint8_t {
  kSubstateEndStart = 0,  // play runs while the end result is 0
  kSubstateEndWaitChoice = 1,
  kSubstateClearWait = 2,
  kSubstateWhiteFade = 3,  // never entered
  kSubstatePresentation = 4,
  kSubstateGameOverFade = 5,
  kSubstateNameEntryWait = 6,
  kSubstateLeave = 7,
  kSubstateCount = 8,
};

enum {
  kClearWaitFrames = 120,      // after a clear, before the presentation
  kEndCutInFrame = 120,        // the result cut-in has shown this far
  kEndFadeFrames = 25,
  kBannerFrames = 210,
  kBannerKeyThirteenth = 9,    // the 13th stage of a game
  kBannerKeyBonus = 8,
  // Bounds of the end sub-states' waits on the jingle, the cut-in and the
  // fades: past them the stage moves on with one log line.
  kEndPresentationWaitLimit = 900,
  kEndFadeWaitLimit = 240,
};

// Phase 12: GameFrameUpdate, then StageEndJudge; with a result the end
// sub-state's handler, without one the out-of-play test of two players and
// the continue or game over of players whose game-over word is set.
void GamePlayStep(SequenceSlot* slot);
// One frame of play. While the end result is 1 (every player down) only the
// scene tasks and the sound run; a recorded script error makes the running
// step ScriptErrorStep.
void GameFrameUpdate();
// One "Kill: frame F main target|other player P" line for each kill of the
// stage not logged yet (the kill log the whole-program tests compare).
void LogNewKills();
// A frame of the stage without play (stage start, demo screens).
void StageSceneUpdate();
// Frees the death-camera block and releases the stage; then the stage
// result (13) after a clear, else the name entry (14) or the game end (16).
void StageExit(SequenceSlot* slot);

void GamePlayResetSubstate();
// A new game: sub-state 0 and the sub-state-5 flag clear, so the game over
// of the last game does not keep this one's from being entered.
void GamePlayNewGame();
// Sub-state 5 and its flag: every player is finally out.
void GamePlayEnterSubstate5();
uint8_t GamePlaySubstate5Flag();
uint8_t GamePlaySubstate();
void SetPlayersActive();
void ClearPlayersActive();

// Releases a finished stage: the enemy scripts, every play group, the scene
// and its textures, the stage sound; the game-play block's object pointers
// are nulled, since the slots they point at are free now.
void GameEndCleanup();
// The same after the death-camera block is freed.
void GameEndCleanupAll();

// Test seam: called with each step's name as GameFrameUpdate runs it (null:
// none).
void SetGameFrameTrace(void (*trace)(const char* step));
// At every stage set-up: the banner has not started, and the stage's log
// lines (phase, kills, end) start again.
void GamePlayStageReset();
