// Test seams of the sound manager: its call log, the camera it hears from
// and a look at a voice's record.
#pragma once
#include <cstdint>

enum SoundCall : uint8_t { kSoundCallInit, kSoundCallShutdown, kSoundCallPlay, kSoundCallStop, kSoundCallStopAll };

// A play is logged with the cue asked for and the voice it got (-1 none).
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
// The last logged play of the cue since the last clear: its voice, or -2
// when it was not played.
int32_t SoundLogLastPlay(int32_t cue);

// Where the 3D controls hear from: eye, a point ahead, the vertical field
// of view (16-bit angle) and the aspect; false without a camera.
struct SoundListener {
  float eye[3];
  float target[3];
  int32_t fov;
  float aspect;
};
typedef bool (*SoundListenerFunc)(SoundListener* out);
// Null: the current camera record of the scene render.
void SoundSetListenerFunc(SoundListenerFunc func);
bool SoundGetListener(SoundListener* out);

// A copy of a voice's record; false when it has none.
struct SoundVoiceView {
  int32_t cue;
  int32_t source;
  int32_t priority;
  float ratio;
  float volume;
  float level;  // after the master volume
  float kit_volume;  // what the kit plays it at (attract muting included)
  bool fade_active;
  int32_t status;  // the player's
};
bool SoundVoiceInfo(uint32_t voice, SoundVoiceView* out);
// The last control value the manager set on a voice's player (-1 none).
float SoundVoiceControl(uint32_t voice, const char* name);
