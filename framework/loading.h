// Start-up settings bits and the loading chain on sequence slot 0.
#pragma once

#include "framework/sequence.h"

// Set by main when the window did not come out 1280 wide.
extern bool gScreensSwappedAtStart;

void StartupSettings();

// The chain, one piece per game update; the first step is started by the
// game initialisation and the last hands over to the logo.
void LoadingFirstStep(SequenceSlot* slot);
void LoadingInitStep(SequenceSlot* slot);
void LoadingModelStep(SequenceSlot* slot);
void LoadingMotionStep(SequenceSlot* slot);
void LoadingShaderSetupStep(SequenceSlot* slot);
void LoadingModelShaderStep(SequenceSlot* slot);
void LoadingSceneShaderStep(SequenceSlot* slot);
void LoadingHandOverStep(SequenceSlot* slot);
// The step slot 0 takes when loading ends, in place of the logo phase (null:
// the logo, the default).
void SetLoadingHandOver(SequenceStep step);
