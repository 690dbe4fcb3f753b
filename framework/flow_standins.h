// Play-flow steps that the phase chain hands over to: player entry, weapon
// select entry, stage play and the bonus stage.
#pragma once

#include <cstdint>

struct SequenceSlot;

// Slot-2 player entry.
void PlayerEntryStart(SequenceSlot* slot);
void PlayerEntryUpdate(SequenceSlot* slot);
// Resets the game and installs weapon select (phase 9) on the running slot.
void GoWeaponSelect();
// Stand-ins of the player entry's record operations until it lands:
// clear bits of the player's flag byte; clear the four weapon item records of
// both players.
void ClearPlayerFlags(int player, uint8_t bits);
void ClearPlayerItems();
// Bonus stage (phase 19).
void BonusStageBegin(SequenceSlot* slot);
void BonusStageStart(SequenceSlot* slot);
void BonusStageStep(SequenceSlot* slot);
