// Where the continue, join-in, name-entry and game-over overlays meet the
// player entry and the game play: the game-play sub-state calls the
// overlays make, the overlays' shared creation and liveness checks, and the
// two calls that put the overlays into the player entry's slot.
//
#pragma once
#include <cstdint>

// The game-play sub-states the overlays call.
#include "framework/game_play.h"
#include "framework/player_entry.h"

struct GunInput;
struct TaskObject;

// The walker's own stop.
void WalkerStop();
// Lives back to the NUMBER OF LIVES setting (the player's weapons).
void RestorePlayer(int player);

// A new overlay of the kind with its work (bytes after the header) zeroed;
// null, with a line naming the creator, when the overlay group is full.
TaskObject* CreateOverlayTask(int32_t kind, uint32_t work_bytes, const char* creator);
// The object when it still is a live overlay of the kind, else null.
TaskObject* LiveOverlay(TaskObject* task, uint32_t kind);

// The four overlays of the overlay group, made once when the player entry
// starts (a second call keeps the ones that live).
void EntryOverlaysStart();
// Once a frame from the player entry's slot: the overlay group's update.
// It leaves the game-over word alone: the game play starts a player's
// continue or game over, after an ended stage's presentation.
void EntryOverlaysFrame();

// A choosing player's request to move the cursor: with reload type 1 a
// pump, else a pump or a trigger pulled off the screen.
bool OverlayMoveRequest(const GunInput* gun);
