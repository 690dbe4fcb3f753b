// Player entry: the per-player entry state that sequence slot 2 drives every
// frame from the end of loading on (attract starts, the start at weapon
// select, joining a running game, the game-over timer), the play-flow
// services the continue and name-entry overlays call, the new-game reset
// and the small input tests the screens use.
#pragma once
#include <cstdint>

struct PlayerRecord;
struct SequenceSlot;

// PlayerEntryState values.
enum PlayerEntryStateId : uint32_t {
  kEntryIdle = 0,
  kEntryJoined = 1,    // started during attract, before the game
  kEntryJoining = 2,   // paid to join during play: the join-in choice runs
  kEntryPlaying = 3,
  kEntryCountdown = 4,  // the continue countdown runs
  kEntryNameEntry = 5,  // the in-game name entry runs
  kEntryGameOver = 6,   // the game-over timer runs
  kEntryFinished = 7,   // the last stage of the game was cleared
};
// States the entry tables have a handler column for (0 to 6).
enum { kEntryTableStates = 7 };

// Slot-2 steps: the start clears the first record, empties the overlay
// group, makes the four player overlays and installs the update; the update
// runs the overlays and, for players 0 and 1, the entry handler of the
// current phase, then starts the game-over fade once in play when nobody is
// left in the game.
void PlayerEntryStart(SequenceSlot* slot);
void PlayerEntryUpdate(SequenceSlot* slot);

void SetPlayerFlags(int player, uint8_t bits);
void ClearPlayerFlags(int player, uint8_t bits);
void SetPlayerEntryState(int player, uint32_t state);
// Players in state 3 (playing) or 4 (continue countdown).
int PlayersInGame();

// The continue's start: blinks the continue lamp; 1 when the start button
// was newly pressed and a continue credit was paid (play time booked and a
// new play timer started), else 0.
int TryCreditStart(PlayerRecord* record);
// Into play: the playing bit, chances and lives from the settings, state 3,
// the four item records cleared.
void StartPlayer(int player);
// State 6: the player leaves play and the game-over timer starts.
void PlayerGameOverStart(PlayerRecord* record);
// Out of play (a player in state 0 is left as it is): the playing bit, the
// play time booked, state 0, no chances, the second life counter 0 and the
// status cleared.
void ResetPlayerEntry(int player);
// At weapon select: players not in state 3 lose the playing bit; joined
// players (state 1) are then started.
void StartJoinedPlayers();
void ClearPlayerItemsOf(int player);
void ClearPlayerItems();

// A new game: the game-play block, the appearance level, the players'
// status and result words, the stage counters, the three first offers and
// the stage sets, then the offer of the first stages and the players'
// stage statistics. An offer that finds no stage (fewer than three stages
// in the stage table) is stored as -1.
void GameSessionReset();
// GameSessionReset, then weapon select (phase 9) on the running slot
// without fades.
void GoWeaponSelect();

// The player's result into the rankings (stage score plus total score);
// on success the player becomes a name-entry candidate. Answers what the
// ranking did.
int SubmitPlayerRanking(int player);

// Input tests (a touch counts only with the TOUCH PANEL setting on).
bool IsTouchPressed();
// The touch when allowed, or a playing player's newly pressed start or trigger.
bool AnyTriggerPressed(bool allow_touch);
bool AnyStartPressed();
// The touch, or a player counted in this stage with start or trigger newly pressed.
bool AnyJoinedTriggerPressed();
