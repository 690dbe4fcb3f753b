// The developer's start menu: a game on any stage with chosen players,
// weapons and time limit, begun through the game's own start. Pages in text
// on monitor 0 (8-pixel cells) with a summary beside them, driven by the
// debug pad (z select, x back, up/down). No menu enters it; a developer
// installs DebugStartMenuStart on slot 0.
#pragma once
#include <cstdint>

#include "cabinet/debug_sound_test.h"

struct SequenceSlot;

enum DebugStartPage : int32_t {
  kStartPagePlayers = 0,
  kStartPageStage = 1,
  kStartPageWeapon1 = 2,
  kStartPageWeapon2 = 3,
  kStartPageTimeLimit = 4,
  kStartPageCount = 5,
};
// Page 0's rows.
enum DebugStartPlayers : int16_t { kStartPlayer1Only = 0, kStartPlayer2Only = 1, kStartTwoPlayers = 2 };
// Page 4's rows.
enum DebugStartTimeLimit : int16_t { kStartTimeLimitOff = 0, kStartTimeLimitOn = 1 };
enum { kStartMaxWeapons = 8, kStartStageRows = 10 };

struct DebugStartMenu {
  DebugMenu pages[kStartPageCount];
  int32_t page;                     // DebugStartPage; -1 once the menu is left or the game started
  uint8_t weapons[kStartMaxWeapons];  // weapon numbers of the usable weapon rows
  char stage_name[64];
  int32_t bonus_kind;  // 0 to 2 for the bonus stage kinds 1 to 3, else -1
  uint32_t hold_ud, hold_lr;
};

// Set-up: screen colours and fades reset, the in-game byte, every page
// cleared and counted, page 0, then the summary step on the running slot.
void DebugStartMenuStart(SequenceSlot* slot);
const DebugStartMenu* GetDebugStartMenu();
// The page select goes on to from page (or back to, with back): the player
// weapon pages of a player who does not play are passed over; -1 before
// the first and after the last.
int32_t DebugStartNextPage(int32_t page, int16_t players, bool back);
