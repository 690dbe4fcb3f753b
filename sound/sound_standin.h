// Test access to the silent stand-in sound manager's call log.
#pragma once
#include <cstdint>

enum SoundCall : uint8_t { kSoundCallInit, kSoundCallShutdown, kSoundCallPlay, kSoundCallStop, kSoundCallStopAll };

struct SoundLogEntry {
  SoundCall call;
  int32_t cue;
  int32_t voice;
};

enum { kSoundLogSize = 256 };

// Calls since the last clear (the oldest kept when the log is full).
uint32_t SoundLogCount();
SoundLogEntry SoundLogAt(uint32_t index);
void SoundLogClear();
