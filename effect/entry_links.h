// Where the continue, join-in, name-entry and game-over overlays meet the
// player entry and the game play: the play-flow services the overlays call,
// the entry-state steps the player entry runs for states 5, 6 and 7, and the
// two calls that put the overlays into the player entry's slot.
//
// Stand-in: the play-flow services below (credit start, player start,
// game-over start) live here
// until the player entry and the game play carry them; each keeps the name
// and the contract the overlays rely on.
#pragma once
#include <cstdint>

// The game-play sub-states and the game-end test the overlays call.
#include "framework/game_play.h"

struct PlayerRecord;
struct TaskObject;

// PlayerEntryState values.
enum PlayerEntryStateId : uint32_t {
  kEntryIdle = 0,
  kEntryJoining = 2,   // paid to join during play: the join-in choice runs
  kEntryPlaying = 3,
  kEntryCountdown = 4,  // the continue countdown runs
  kEntryNameEntry = 5,  // the in-game name entry runs
  kEntryGameOver = 6,   // the game-over timer runs
  kEntryFinished = 7,   // the last stage of the game was cleared
};

void SetPlayerEntryState(int player, uint32_t state);
// Players in state 3 (playing) or 4 (continue countdown).
int PlayersInGame();

// 1 when the player's newly pressed start paid a continue (the start lamp
// blinks while a continue can be paid), else 0.
int TryCreditStart(PlayerRecord* record);
// The player plays again: state 3, the playing flag, the game-over flag off.
void StartPlayer(int player);
// Lives back to the NUMBER OF LIVES setting (the player's weapons).
void RestorePlayer(int player);
// State 6 and the game-over timer; the player leaves play.
void PlayerGameOverStart(PlayerRecord* record);
// The walker's own stop.
void WalkerStop();

// The player's result into the rankings (stage score plus total score);
// on success the player's ranked flag is set. Answers what the ranking did.
int SubmitPlayerRanking(int player);


// Entry-state steps of the player entry, once a frame for a player in that
// state. State 5 waits for the name-entry overlay (which moves on to 6
// itself); state 6 returns the player to idle once the game-over timer has
// expired; state 7 waits for the end of the game.
void EntryNameEntryStep(int player);
void EntryGameOverStep(int player);
void EntryFinishedStep(int player);

// A new overlay of the kind with its work (bytes after the header) zeroed;
// null, with a line naming the creator, when the overlay group is full.
TaskObject* CreateOverlayTask(int32_t kind, uint32_t work_bytes, const char* creator);
// The object when it still is a live overlay of the kind, else null.
TaskObject* LiveOverlay(TaskObject* task, uint32_t kind);

// The four overlays of the overlay group, made once when the player entry
// starts (a second call keeps the ones that live).
void EntryOverlaysStart();
// Once a frame from the player entry's slot: the overlay group's update,
// the game-end test in play, then the entry-state steps.
void EntryOverlaysFrame();

struct GunInput;
// A choosing player's request to move the cursor: with reload type 1 a
// pump, else a pump or a trigger pulled off the screen.
bool OverlayMoveRequest(const GunInput* gun);
