// The sound manager's shared state, for its own files (sound_manager.cpp:
// slots, play and the thread; sound_voice.cpp: the allocator, levels,
// fades and 3D controls; sound_test_player.cpp).
#pragma once
#include <pthread.h>

#include <cstdint>

#include "sound/sound_manager.h"
#include "sound/sound_slot.h"

struct KitPlayer;
struct KitSoundObject;

struct SoundVoice {
  KitSoundObject* owner;
  KitPlayer* player;
  uint8_t fade_active;
  float volume;  // before the master volume
  float fade_start, fade_target;
  int32_t fade_counter, fade_length;
  uint8_t stop_at_end;
  int32_t cue;     // -1 idle
  int32_t source;  // -1 none
  int32_t priority;
  float ratio;  // distance / range at the start of a 3D sound, else 0
  float level;  // last level given to the kit
};

struct SoundMasterFade {
  uint8_t active;
  float start, target;
  int32_t counter, length;
};

struct SoundManagerState {
  SoundSheetSlot slots[kSoundSheetSlots];
  SoundSheetSlot test_slot;
  SoundVoice* voices[kSoundVoices];
  float master;
  SoundMasterFade master_fade;
  uint8_t music_master;
  KitSoundObject* plain;     // "sound_manager"
  KitSoundObject* streamed;  // "ssound_manager"
};

extern SoundManagerState gSound;
extern pthread_mutex_t gSoundLock;

struct SoundLock {
  SoundLock() { pthread_mutex_lock(&gSoundLock); }
  ~SoundLock() { pthread_mutex_unlock(&gSoundLock); }
  SoundLock(const SoundLock&) = delete;
  SoundLock& operator=(const SoundLock&) = delete;
};

// Under the lock, all of them.
SoundSheetSlot* SoundFindSlot(int32_t cue);
// The voice record for a play (in/out voice: requested or -1), or null.
SoundVoice* SoundAllocVoice(SoundSheetSlot* slot, int32_t* voice, int32_t cue, int32_t source, float ratio);
// Stop mode 1 when preparing or playing, user value 0.
void SoundStopPlayer(SoundVoice* v);
void SoundClearVoice(SoundVoice* v);
void SoundDestroyVoice(int32_t index);
void SoundApplyLevel(SoundVoice* v);
void SoundApplyVoiceVolume(KitPlayer* player, int32_t cue, float level);
void SoundApplyVoice3D(SoundSheetSlot* slot, SoundVoice* v, float x, float y, float z, float range);
void SoundVoiceFadeStep(int32_t index);
bool SoundMasterFadeStep();
// The known controls of a cue of the slot, or null.
const SoundCueControls* SoundControlsOf(const SoundSheetSlot* slot, int32_t cue);
void SoundLogCall(uint8_t call, int32_t cue, int32_t voice);
// Stops the player and waits a bounded while for it to end; a player that
// has not ended by then is stopped at once. Answers whether it stopped.
bool SoundStopAndWait(KitPlayer* player);
void SoundTestPlayerShutdown();
