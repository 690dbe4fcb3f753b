// Where the continue, join-in, name-entry and game-over overlays meet the
// player entry and the game play: the game-play sub-state calls the
// overlays make, the play flow's game-end test, the overlays' shared
// creation and liveness checks, and the two calls that put the overlays
// into the player entry's slot.
//
// Stand-in: the game-play sub-state below lives here until the game-play
// step carries it; each call keeps the name and the contract the overlays
// rely on.
#pragma once
#include <cstdint>

#include "framework/player_entry.h"

struct GunInput;
struct TaskObject;

// The walker's own stop.
void WalkerStop();
// Lives back to the NUMBER OF LIVES setting (the player's weapons).
void RestorePlayer(int player);

// The game-play sub-state: back to 0 (play), or 5 (the game ends for
// everyone; its flag is set until play resumes).
void GamePlayResetSubstate();
void GamePlayEnterSubstate5();
bool GamePlaySubstate5Flag();

// The play flow's test at every game frame of play (phases 12 and 19): a
// player whose game-over flag is set and whose countdown is not running
// (or no countdown task at all) enters the continue countdown or game over.
void CheckPlayerGameEnds();

// A new overlay of the kind with its work (bytes after the header) zeroed;
// null, with a line naming the creator, when the overlay group is full.
TaskObject* CreateOverlayTask(int32_t kind, uint32_t work_bytes, const char* creator);
// The object when it still is a live overlay of the kind, else null.
TaskObject* LiveOverlay(TaskObject* task, uint32_t kind);

// The four overlays of the overlay group, made once when the player entry
// starts (a second call keeps the ones that live).
void EntryOverlaysStart();
// Once a frame from the player entry's slot: the overlay group's update,
// then the game-end test in play.
void EntryOverlaysFrame();

// A choosing player's request to move the cursor: with reload type 1 a
// pump, else a pump or a trigger pulled off the screen.
bool OverlayMoveRequest(const GunInput* gun);
