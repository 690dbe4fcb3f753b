// The name entry (game phase 14): each ranked player in turn enters up to
// three characters on a two-page grid of 52 cells, by touch, gun or start;
// the name is filtered, defaulted and written into the player's ranking rows.
#pragma once
#include <cstdint>

struct SequenceSlot;
struct TaskObject;

enum {
  kNameGridCells = 52,
  kNameCellDel = 12,
  kNameCellPage = 49,
  kNameCellEnd = 50,
  kNameCellSpace = 51,
  kNameTimerFrames = 1200,
  kNamePromptHold = 360,
  kNameBetweenPlayers = 160,
  kNamePressFlash = 60,
  kNameColourTracks = 16,
  kNameAnimators = 16,
};

struct NameGridCell {
  int32_t x, y, w, h;
  char page[2];  // the character on page 0 and 1; 0 none
};

// The grid; cell i, or null out of range.
const NameGridCell* NameGridCellAt(int cell);
// The first cell holding the point (edges included), or -1.
int NameGridCellUnder(int x, int y);

struct NameEntryScreenWork {
  uint8_t player;
  uint8_t ranked_count;
  uint8_t turn;
  char name[4];
  int32_t cursor;
  int32_t last_pressed;
  int32_t letters;  // 0..2: where the next character goes
  int32_t flash;
  uint32_t done;
  uint8_t page;
  int32_t track_slot[kNameColourTracks];
  int32_t timer;
  uint8_t finished;
  uint8_t started;
  int32_t prompt_hold;
  int32_t between;
  uint8_t sub_state;  // 0 input, 1 between players
  uint8_t ranked[2];
};

TaskObject* CreateNameEntryScreen();
void NameEntryScreenInit(TaskObject* task);
void NameEntryScreenUpdate(TaskObject* task);
void NameEntryScreenDraw(TaskObject* task);
NameEntryScreenWork* GetNameEntryScreenWork(TaskObject* task);
bool NameEntryScreenDone(TaskObject* task);

// One press of a grid cell (what a touch, trigger or start leads to).
void NameEntryPressCell(TaskObject* task, int cell);
// Filter, default and store the current player's name.
void NameEntryFinishName(TaskObject* task);

void NameEntryPhase(SequenceSlot* slot);
