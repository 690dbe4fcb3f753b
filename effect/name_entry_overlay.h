// The in-game name entry (overlay kind 2) of a ranked player who leaves the
// game while the other plays on, and the game-over timer (kind 3) with its
// blinking label.
#pragma once
#include <cstdint>

struct TaskObject;

enum {
  kNameEntryFrames = 1800,  // 30 seconds
  kNameEntryHold = 360,
  kNameEntryCells = 88,  // 0-85 characters, 86 delete, 87 end
  kNameCellDelete = 86,
  kNameCellEnd = 87,
  kGameOverFrames = 360,
};

struct NameEntryRecord {
  int32_t timer;   // 1800 at the start; 0 once the name is stored
  int32_t cursor;  // cell under the cursor
  int32_t letters;
  char name[4];
  int32_t hold;  // 360 after the name is stored
  uint8_t done;
  uint8_t started;  // from the start until the hold has run out
  uint8_t full;     // three characters: the cursor visits delete and end only
};
struct NameEntryWork {
  NameEntryRecord record[2];
};

struct GameOverRecord {
  uint32_t running;
  uint32_t expired;  // once the count has run out, until the next start
  uint32_t frames;
};
struct GameOverWork {
  GameOverRecord record[2];
};

// The one-character text of a cell (0x1A delete, 0x1B end); "" out of range.
const char* NameEntryCellText(int cell);

TaskObject* CreateNameEntryTask();
void NameEntryOverlayInit(TaskObject* task);
void StartNameEntryOverlay(int player);
bool NameEntryIsRunning(int player);
// True for the 360 frames after the name is stored.
bool NameEntryIsDone(int player);
void NameEntryOverlayUpdate(TaskObject* task);
void NameEntryOverlayDraw(TaskObject* task);
NameEntryWork* GetNameEntryWork();
// Prints "<rank> <name>" a character at a time in size class 8 at y, from x
// moved left by half the rank text (written back); answers the characters
// printed. The rank is the player's best ranking row, "21st" without one.
int32_t FormatRankLine(const NameEntryRecord* record, int32_t* x, int32_t y, int player);

TaskObject* CreateGameOverTimerTask();
void GameOverTimerInit(TaskObject* task);
void StartGameOverTimer(int player);
// -1 without the task, else the expired word.
int32_t GameOverTimerExpired(int player);
void HideGameOverTimer();
void GameOverTimerUpdate(TaskObject* task);
void GameOverTimerDraw(TaskObject* task);
GameOverWork* GetGameOverWork();
