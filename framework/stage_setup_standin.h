// Stand-in for the stage select until it lands: it takes a fixed stage.
#pragma once
#include <cstdint>

// The stage the stage select stand-in takes (--stage); -1 (the default):
// the first stage of the stage order that is not cleared yet.
void SetStageChoiceStandIn(int32_t stage);
// Makes the chosen stage the current one.
void ChooseStageStandIn();
