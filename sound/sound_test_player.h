// The sound-test player: any cue sheet, its cues by row, one cue played on
// a player of its own outside the 32 voices, and each of the cue's controls
// moved between 0 and 1. A sheet the game has not loaded goes into a slot
// of the test's own.
#pragma once
#include <cstdint>

enum { kSoundTestControls = 16 };

void SoundTestReset();
// parameter: the sheet's own for a sheet id >= 0, else the one given.
bool SoundTestLoadSheet(int32_t sheet, const char* file, int32_t parameter);
// Stops the player (waiting, bounded, for it to end) and unloads the test slot.
void SoundTestRelease();
int32_t SoundTestCueCount();
const char* SoundTestCueName(int32_t row);
int32_t SoundTestListControls(int32_t row);
const char* SoundTestControlName(int32_t n);
float SoundTestControlValue(int32_t n);
void SoundTestSetControl(int32_t n, float value);
void SoundTestPlay(int32_t row);
void SoundTestStop();
bool SoundTestIsPlaying();
