// The game end (game phase 16): each player's final total, grade, title and
// average rating chart on a 421-frame time line, then the hand-over to the
// still image or the ranking; and the session statistics the stage result
// adds to.
#pragma once
#include <cstdint>

struct SequenceSlot;
struct TaskObject;

enum {
  kGameEndFrames = 421,
  kGameEndGradeFrame = 80,
  kGameEndVersusFrame = 140,
  kGameEndLastSkip = 420,
  kGameEndCountFrom = 20,
  kGameEndTitleDelay = 30,
  kGameEndTitleReveal = 60,
  kGameEndTieFadeFrom = 340,
  kTitleCount = 9,  // 9: no title
};

struct GameEndTitle {
  uint32_t active;
  uint32_t index;
  int32_t countdown;  // 60 .. 0: the title's alpha is 1 - countdown / 60
};

struct GameEndWork {
  uint32_t title_started[2];
  int32_t title_delay;
  GameEndTitle title[2];
  uint8_t winner[2];
  float total[2];
  int32_t tie_countdown;
  int32_t tie;  // -1, or 1 on a tie
  int32_t frame;  // 0 .. 421
  uint32_t done;
};

// Session statistics.
void ResetPlayerStageStats();
void CountStageForStats(int player);
void AddStageRatings(const float ratings[5], int player);
// 12 when the course finished after the 12th stage, else 13.
uint32_t FullGameStageCount();

// The title a player's ranking entry names, or -1 for none or a value out
// of range (nothing is drawn then).
int32_t GameEndTitleIndex(int player);
bool GameEndTookPart(int player);

TaskObject* CreateGameEndScreen();
void GameEndScreenInit(TaskObject* task);
void GameEndScreenUpdate(TaskObject* task);
// One update with the skip input given.
void GameEndStep(TaskObject* task, bool skip_pressed);
// What the draw changes: the title-started flags on the first draw after
// frame 80 (the draw calls it; tests call it in its place).
void GameEndDrawTick(TaskObject* task);
void GameEndScreenDraw(TaskObject* task);
GameEndWork* GetGameEndWork(TaskObject* task);

void GameEndPhase(SequenceSlot* slot);
