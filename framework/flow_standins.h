// Play-flow steps that the phase chain hands over to: player entry, weapon
// select entry, stage play and the bonus stage.
#pragma once

struct SequenceSlot;

// Slot-2 player entry.
void PlayerEntryStart(SequenceSlot* slot);
void PlayerEntryUpdate(SequenceSlot* slot);
// Resets the game and installs weapon select (phase 9) on the running slot.
void GoWeaponSelect();
// Stage play (phase 12).
void GamePlayStep(SequenceSlot* slot);
// Bonus stage (phase 19).
void BonusStageBegin(SequenceSlot* slot);
void BonusStageStart(SequenceSlot* slot);
void BonusStageStep(SequenceSlot* slot);
