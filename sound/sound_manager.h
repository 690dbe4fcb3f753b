// The sound manager: the game's only way to make a sound. It owns the kit's
// two sound objects and the output, 21 cue-sheet slots, 32 voices (0 music
// and jingles, 1 stage ambience, 2 second music track, 3 and 4 the players'
// gun speakers, 5 the announcer, 6-31 the pool) and the sound thread that
// runs fades and frees finished voices once a tick (a game frame).
// A cue id is sheet << 8 | the cue's id within the sheet.
// Every operation takes the sound lock; the I/O thread plays the coin cues.
#pragma once
#include <cstdint>

struct EnemyWork;
struct SoundSheetSlot;

enum {
  kSoundVoices = 32,
  kSoundFirstPoolVoice = 6,
  kSoundSheetSlots = 21,
  kSoundSheetIds = 22,  // load parameters of sheet ids 0-21
};

enum SoundVoiceRole : int32_t {
  kVoiceMusic = 0,
  kVoiceAmbience = 1,
  kVoiceMusic2 = 2,
  kVoicePlayer1 = 3,  // player 2 is kVoicePlayer1 + 1
  kVoiceAnnouncer = 5,
};

// How the mix leaves the program. Real: the output thread plays on ALSA's
// "default" device in real time, else the fallback; the sound thread ticks
// at 60 Hz. Frames: no device; every game frame mixes 1/60 s into the
// fallback on the game thread and lets the sound thread run one tick, so a
// recording lines up with the frames. Manual (unit tests): no output and no
// thread; SoundThreadTick and KitMix are called by hand.
enum SoundClockMode : uint8_t { kSoundClockReal, kSoundClockFrames, kSoundClockManual };

struct SoundOutputConfig {
  uint8_t clock;     // SoundClockMode
  uint8_t fallback;  // KitOutputFallback: where the mix goes without a device
  char wav_path[512];
};
// Taken by the next SoundInit; the default is real time with no fallback.
void SoundConfigure(const SoundOutputConfig* config);

// Start-up: the output, the two sound objects, sheets 0-5 and 7, the sound
// thread. Returns the thread-creation result (0 started).
int SoundInit();
void SoundShutdown();
// Game frames done since the last call (frames mode; nothing otherwise).
void SoundFrameAdvance(uint32_t frames);
// One tick of the sound thread's work, for the manual mode.
void SoundThreadTick();

// Loads a sheet file (below the data root) into the first free slot with the
// sheet's load parameter; nothing when the sheet is loaded or no slot is free.
void SoundLoadSheet(int32_t sheet, const char* file);
void SoundUnloadSheet(int32_t sheet);
bool SoundSheetLoaded(int32_t sheet);

// Plays: the voice index, or -1 (sheet not loaded, no voice to be had, out
// of range, or for 3D sounds no camera or the eye at the range or beyond).
int32_t SoundPlay(int32_t cue, float volume);
// Voices 0-31; 32 and up are refused.
int32_t SoundPlayOnVoice(int32_t voice, int32_t cue, float volume);
// Voice 3 + player with the cue's pan at the player's side.
int32_t SoundPlayForPlayer(int32_t cue, float volume, uint8_t player);
int32_t SoundPlay3DEx(int32_t cue, float volume, float x, float y, float z, float range, int32_t source);
int32_t SoundPlay3DNear(int32_t cue, float volume, float x, float y, float z);
int32_t SoundPlay3D(int32_t cue, float volume, float x, float y, float z, float range);
int32_t SoundPlay3DSource(int32_t cue, float volume, float x, float y, float z, float range, int32_t source);
// At an appeared enemy (range 80, its id as source); a dinosaur voice at its
// head node with range 160.
int32_t SoundPlayAtObject(int32_t cue, float volume, EnemyWork* enemy);

void SoundStopVoice(uint32_t voice);
// Stops every voice except those playing a kept cue (1280, 1841, 1025,
// 1537); the master fade ends and the master volume applies to music again.
void SoundStopAll();
bool SoundIsVoicePlaying(uint32_t voice);
// -1 unless the voice plays.
int32_t SoundGetVoiceCue(uint32_t voice);
int32_t SoundGetVoiceSource(uint32_t voice);
bool SoundIsVoiceFading(uint32_t voice);

// Volumes and fades, in sound-thread ticks (at least 1).
void SoundFadeVoice(uint32_t voice, float target, int32_t frames, bool stop_at_end);
void SoundFadeVoiceFrom(uint32_t voice, float start, float target, int32_t frames, bool stop_at_end);
void SoundSetVoiceVolume(uint32_t voice, float volume);
float SoundGetVoiceVolume(uint32_t voice);
void SoundSetMasterVolume(float volume);
void SoundMasterFadeTo(float target, int32_t frames, bool music_too);
void SoundMasterFadeFrom(float start, float target, int32_t frames, bool music_too);
float SoundGetMasterVolume();
bool SoundIsMasterFading();
void SoundPauseAll();
void SoundResumeAll();
// Moves a playing voice's 3D controls; its priority and ratio stay.
void SoundUpdateVoice3D(uint32_t voice, float x, float y, float z, float range);
void SoundUpdateVoice3DNear(uint32_t voice, float x, float y, float z);

// Cue types and their priorities (larger wins).
int32_t SoundCueType(int32_t cue);
int32_t SoundCuePriority(int32_t cue);
bool SoundIsKeepCue(int32_t cue);
