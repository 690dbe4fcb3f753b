// Front-end, attract and result phases: slot-0 step functions installed
// with PhaseChange, and the hooks run when a player starts in attract.
#pragma once
#include <cstdint>

struct SequenceSlot;

void LogoPhase(SequenceSlot* slot);
void OpeningDemoPhase(SequenceSlot* slot);  // screen/opening_demo.h
void TitlePhase(SequenceSlot* slot);
void StillImagePhase(SequenceSlot* slot);
void PlayDemoPhase(SequenceSlot* slot);  // screen/play_demo.h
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
