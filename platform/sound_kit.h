// Our own sound middleware kit: cue sheets loaded from .csf files, sound
// objects, 33 players that play cues through pooled voices, and a software
// mixer at 48 kHz (volume, pan, control curves, pitch, loops and streamed
// waveforms). The mixer is stepped by sample count: the output thread of
// platform/sound_out drives it in real time, tests step it directly.
// Every call takes the kit lock; none blocks on output.
#pragma once
#include <cstddef>
#include <cstdint>

#include "sound/cue_sheet.h"

enum {
  kKitRate = 48000,    // mixing rate, frames per second
  kKitPeriod = 128,    // frames of one render request
  kKitPlayers = 33,
  kKitVoices = 64,     // voices shared by every player
  kKitPlayerVoices = 8,  // voices of one player's cue (children)
  kKitControls = 16,     // named control values of a player
  kKitSheetsPerObject = 24,
};

// The sound memory the kit has for one cue sheet, and for the bytes of one
// streamed waveform file: a larger file is refused before anything is
// allocated for it.
constexpr uint64_t kKitSheetMaxBytes = 32u * 1024 * 1024;
constexpr uint64_t kKitStreamMaxBytes = 32u * 1024 * 1024;

enum KitLoadStatus : int32_t { kKitIdle = 0, kKitLoading = 1, kKitLoaded = 2, kKitFailed = 3 };

enum KitPlayerStatus : int32_t {
  kKitStopped = 0,
  kKitPreparing = 1,
  kKitPlaying = 2,
  kKitEnded = 3,
};

enum KitStopMode : int32_t { kKitStopNow = 0, kKitStopRelease = 1 };

struct KitCueSheet;
struct KitSoundObject;
struct KitPlayer;

// The kit's state, all players and voices; for tests, between runs.
void KitReset();

KitCueSheet* KitCueSheet_Create();
void KitCueSheet_Destroy(KitCueSheet* sheet);
// Reads and opens the file; the status is then 2 or 3 (also for a file that
// is no regular file or is larger than kKitSheetMaxBytes, with its line).
void KitCueSheet_LoadFile(KitCueSheet* sheet, const char* path);
bool KitCueSheet_SetMemory(KitCueSheet* sheet, const void* data, size_t size);
int32_t KitCueSheet_GetStatus(const KitCueSheet* sheet);
// Directory of the streamed waveforms (null: none); false when too long.
bool KitCueSheet_SetStreamDir(KitCueSheet* sheet, const char* dir);
void KitCueSheet_Unload(KitCueSheet* sheet);
int32_t KitCueSheet_GetNumCues(const KitCueSheet* sheet);
const char* KitCueSheet_GetCueName(const KitCueSheet* sheet, int32_t row);
int32_t KitCueSheet_GetControlNames(const KitCueSheet* sheet, int32_t row, char (*names)[kCueNameSize],
                                    int32_t capacity);
const CueSheet* KitCueSheet_Tables(const KitCueSheet* sheet);
// The row of the cue with that id, or -1.
int32_t KitCueSheet_RowOfId(const KitCueSheet* sheet, uint32_t id);

KitSoundObject* KitSoundObject_Create(const char* name);
void KitSoundObject_Destroy(KitSoundObject* object);
bool KitSoundObject_Attach(KitSoundObject* object, KitCueSheet* sheet);
void KitSoundObject_Detach(KitSoundObject* object, KitCueSheet* sheet);
void KitSoundObject_Pause(KitSoundObject* object, int32_t pause);

// Null when all 33 players are in use.
KitPlayer* KitPlayer_Create(KitSoundObject* object);
void KitPlayer_Destroy(KitPlayer* player);
int32_t KitPlayer_GetStatus(const KitPlayer* player);
// The cue by its id within an attached sheet, or by row; false when absent.
bool KitPlayer_SetCueById(KitPlayer* player, KitCueSheet* sheet, uint32_t id);
bool KitPlayer_SetCueByRow(KitPlayer* player, KitCueSheet* sheet, int32_t row);
void KitPlayer_ReleaseCue(KitPlayer* player);
void KitPlayer_Start(KitPlayer* player);
void KitPlayer_Stop(KitPlayer* player, int32_t mode);
bool KitPlayer_IsPaused(const KitPlayer* player);
// Parameters below take effect at the next KitPlayer_Update or start.
void KitPlayer_SetVolume(KitPlayer* player, float volume);
void KitPlayer_SetPan(KitPlayer* player, float pan);          // -1 left .. 1 right
void KitPlayer_SetPitch(KitPlayer* player, float semitones);  // added to the cue's
void KitPlayer_SetSendLevels(KitPlayer* player, const float levels[8]);
void KitPlayer_SetLevelTriple(KitPlayer* player, float a, float b, float c);
void KitPlayer_SetOutputLevels(KitPlayer* player, float left, float right);
// The level of one output (0, the only one: both sides), as a gain.
void KitPlayer_SetOutputLevel(KitPlayer* player, int32_t output, float level);
void KitPlayer_SetControl(KitPlayer* player, const char* name, float value);
// The volume last set.
float KitPlayer_GetVolume(const KitPlayer* player);
// Forgets every control value (the cue's curves then take no control).
void KitPlayer_ClearControls(KitPlayer* player);
// The value last set for the control, -1 when none was.
float KitPlayer_GetControl(const KitPlayer* player, const char* name);
void KitPlayer_SetUserValue(KitPlayer* player, int32_t value);
void KitPlayer_Update(KitPlayer* player);

// Mixes the next frames of every playing voice into interleaved stereo
// 16-bit samples, and advances player status by as many frames. The sum
// passes a peak limiter: no sample goes past -1 dBFS (29204).
void KitMix(int16_t* stereo, uint32_t frames);
// Frames mixed since KitReset.
uint64_t KitMixedFrames();
