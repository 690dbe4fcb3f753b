// The sound manager: 32 voices playing cues of the sound banks.
#pragma once
#include <cstdint>

enum { kSoundVoices = 32 };

int SoundInit();
void SoundShutdown();
// Plays on a pool voice; the voice index or -1.
int32_t SoundPlay(int32_t cue, float volume);
int32_t SoundPlayOnVoice(int32_t voice, int32_t cue, float volume);
void SoundStopVoice(uint32_t voice);
// Stops every voice except those playing a kept cue (1280, 1841, 1025, 1537).
void SoundStopAll();
bool SoundIsVoicePlaying(uint32_t voice);
int32_t SoundGetVoiceCue(uint32_t voice);
// Once a frame.
void GameSoundUpdate();
