// The continue countdown (overlay kind 0) and the join-in choice (kind 1):
// what happens when a player's game ends in play, the 20-second countdown
// in which a continue can be paid, the dimming it asks of the cut-ins, and
// the weapon choice of a player who joins a running game.
#pragma once
#include <cstdint>

#include "effect/sprite_anim.h"

struct TaskObject;

enum {
  kContinueLeadIn = 1212,  // 1212 down to 1201: the lead-in
  kContinueFrames = 1200,  // 20 seconds
  kContinueSkipBelow = 1020,
  kContinueAnimators = 32,
  kContinueDigitSlots = 16,
  kContinueFadeFrames = 12,
  kJoinInFrames = 600,
};

struct ContinueBlock {
  int32_t count;    // 0 none; 1201 to 1212 lead-in; 1 to 1200 frames left
  int32_t running;  // from the start of a countdown until it ends
  int32_t shown;    // set once the count is at or below 1200; never cleared
  int32_t digit_slot[kContinueDigitSlots];  // animator started from descriptor n, -1 none
};

struct ContinueWork {
  ContinueBlock block[2];
  int32_t coin_event;       // this frame's HUD coin event: 1 coin, 2 credit
  uint32_t fade_counter;    // 12 down to 0
  uint32_t players_in_game;  // players in state 3 or 4 at the end of the last update
  uint8_t fade_direction;   // 0 none, 1 big panel fading out, 2 fading in
};

struct JoinInBlock {
  int32_t timer;   // 600 at the start
  int32_t cursor;  // weapon kind 0 to 2
  uint8_t started;
  uint8_t decided;
};
struct JoinInWork {
  JoinInBlock block[2];
};

// Null when the overlay group is full (every call below then does nothing
// or answers its no-task value).
TaskObject* CreateContinueTask();
void ContinueInit(TaskObject* task);
// A player's game has ended in play or the bonus stage. With CONTINUE on
// the countdown starts; with it off (or without the countdown task) the
// player goes to the name entry, to game over, or the game ends.
void EnterContinueOrGameOver(int player);
// -1 without the task, else the player's running word.
int32_t ContinueIsRunning(int player);
// What the cut-ins multiply their banner alpha by: 1.0 unless the big
// countdown panel is up (0.0), rising to it over a fade-in.
float ContinueDimLevel();
void ContinueUpdate(TaskObject* task);
void ContinueDraw(TaskObject* task);
// Null without the task.
ContinueWork* GetContinueWork();
const SpriteAnimator* ContinueAnimator(int index);

TaskObject* CreateJoinInTask();
void JoinInInit(TaskObject* task);
void StartJoinInChoice(int player);
// -1 without the task or while undecided, else the weapon kind chosen.
int32_t JoinInChoiceResult(int player);
void JoinInUpdate(TaskObject* task);
void JoinInDraw(TaskObject* task);
JoinInWork* GetJoinInWork();
