// Front-end, attract and result phases: slot-0 step functions installed
// with PhaseChange, and the hooks run when a player starts in attract.
#pragma once
#include <cstdint>

struct SequenceSlot;

void LogoPhase(SequenceSlot* slot);
void OpeningDemoPhase(SequenceSlot* slot);
void TitlePhase(SequenceSlot* slot);
void StillImagePhase(SequenceSlot* slot);
void PlayDemoPhase(SequenceSlot* slot);
void RankingPhase(SequenceSlot* slot);
void WeaponSelectPhase(SequenceSlot* slot);
void StageSelectPhase(SequenceSlot* slot);
void TipsPhase(SequenceSlot* slot);
void StageStartPhase(SequenceSlot* slot);  // screen/stage_start.h
void StageResultPhase(SequenceSlot* slot);
void NameEntryPhase(SequenceSlot* slot);
void GameEndPhase(SequenceSlot* slot);
void BonusTitlePhase(SequenceSlot* slot);
void BonusStageStartPhase(SequenceSlot* slot);  // screen/bonus_stage_start.h
void BonusResultPhase(SequenceSlot* slot);
void StaffRollPhase(SequenceSlot* slot);

// Hand-over to weapon select after a start during the still image.
void StillImagePhaseStart(SequenceSlot* slot);

void LogoPlayerStart();
void OpeningDemoPlayerStart();
void TitlePlayerStart();
void PlayDemoPlayerStart();
void RankingPlayerStart();

// Frames every placeholder phase stays on screen.
enum { kPlaceholderPhaseFrames = 60 };

// One update of a placeholder phase: shows its name on both monitors and
// returns true once its time is up. With coin_to_title a coin event cuts to
// the title at once (and false is returned).
bool PlaceholderPhase(SequenceSlot* slot, const char* name, bool coin_to_title);
