// The ranking screen (scene task 7) and its phase (15): today's table, then
// the all-time table, 300 frames each, sliding in over the menu background;
// rows 1-10 on monitor 0 and 11-20 on monitor 1; after a game the players'
// new rows carry their marker bands and flash once a table first comes to rest.
#pragma once
#include <cstdint>

#include "effect/sprite_anim.h"

struct SequenceSlot;
struct TaskObject;

enum {
  kSceneTaskRanking = 7,
  kRankingTableFrames = 300,
  kRankingSlideFrames = 20,
  kRankingFlashFrames = 30,
  kRankingRowsPerMonitor = 10,
  kRankingTouchCue = 1284,
  kRankingFadeFrames = 10,
};

// Texture number of the ranking sheet in "lua/texture/texture_list_ranking.lua".
enum { kRankingSheet = 0 };

enum RankingScreenState : uint32_t {
  kRankingTodayArrives = 0,
  kRankingTodayShown = 1,
  kRankingAllTimeArrives = 2,
  kRankingAllTimeShown = 3,
  kRankingDone = 4,
};

// Animator slots of the screen's pool: the heading, then the player markers.
enum { kRankingAnimators = 3 };

struct RankingScreen {
  uint32_t after_game;
  uint32_t display_timer;
  uint8_t slide_step;
  uint8_t sliding_in;
  uint8_t sliding_out;
  uint8_t table;  // 0 today, 1 all-time
  uint8_t done;
  uint8_t all_time_first;
  uint8_t today_first;
  int32_t heading;    // animator slot, -1 none
  int32_t marker[2];  // per player, -1 none
  uint32_t state;     // RankingScreenState
  uint32_t flash_timer;
};

// Scene task 7 with its work cleared and the flag stored, set up at once;
// null (logged) when the scene-task group is full.
TaskObject* CreateRankingScreen(uint32_t after_game);
void RankingScreenInit(TaskObject* task);
void RankingScreenUpdate(TaskObject* task);
void RankingScreenDraw(TaskObject* task);
// The done byte of the current screen; false while there is none.
bool RankingScreenDone();
// The current screen's work, null without one.
const RankingScreen* CurrentRankingScreen();
const SpriteAnimator* RankingAnimator(int slot);

// Pixel rectangle of sheet cell n (0 to 39); cell 0 for any other n.
struct RankingCell {
  int32_t x, y, w, h;
};
RankingCell RankingSheetCell(int n);
const char* RankingGradeText(uint32_t grade);
// Where table t stands on monitor m at slide progress f (0 at the slide
// start, 20 at rest).
void RankingTablePosition(int table, int monitor, int f, float* x, float* y);
// Alpha (0-255) of the white flash over a marked band with c frames left.
uint32_t RankingFlashAlpha(uint32_t c);
// The fading frame's strength (0 to 1) with c frames left.
float RankingFrameGlow(uint32_t c);

// The phase's steps: init, the fade-in on an odd frame, the wait and the exit.
void RankingPhaseFirst(SequenceSlot* slot);
void RankingPhaseWait(SequenceSlot* slot);
void RankingPhaseExit(SequenceSlot* slot);
// -1 running, 0 ended (the logo follows), 1 a coin (the title follows).
int32_t RankingPhaseDecision(const SequenceSlot* slot);
