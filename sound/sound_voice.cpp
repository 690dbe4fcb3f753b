// Voices: the cue types and priorities, the allocator with its steal rules,
// the effective level (master volume, attract muting, the operator's
// volumes), voice and master fades, and the 3D controls.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "cabinet/settings.h"
#include "framework/game_work.h"
#include "platform/sound_kit.h"
#include "render/angle.h"
#include "sound/sound_area.h"
#include "sound/sound_internal.h"
#include "sound/sound_log.h"

namespace {
// These cues escape both the master volume and the attract muting.
const int32_t kKeepCues[] = {1280, 1841, 1025, 1537};
// Indexed by cue type; the higher number wins a voice. Type 2 ranks highest with 14, type 8 lowest
// with 1.
const int32_t kPriorityOfType[] = {4, 10, 14, 12, 11, 8, 6, 2, 1};
enum { kTypeSourceVoice = 6 };  // dinosaur voices: one voice per source

// Cue types of sheets 5-20 by cue byte, as runs {last byte, type}.
struct TypeRun {
  // The run's last byte, itself included. Runs must ascend, since the search stops at the first
  // one that reaches the byte.
  uint8_t last;
  uint8_t type;
};
// Byte 0 is type 2 and bytes 1 to 8 are type 1. Cue 1283 is sheet 5, byte 3, so it has type 1 and
// priority 10.
const TypeRun kCom[] = {{0, 2}, {8, 1}};
const TypeRun kAtr[] = {{1, 2}, {23, 0}};
const TypeRun kStc[] = {{6, 1}, {7, 0}, {42, 5}, {48, 1}, {49, 2}, {50, 1}, {55, 0}};
const TypeRun kStg[] = {{5, 8},  {8, 0},  {13, 7}, {16, 0}, {18, 1}, {19, 0}, {24, 7}, {27, 0}, {31, 1}, {33, 0},
                        {34, 1}, {39, 7}, {42, 0}, {46, 1}, {48, 0}, {49, 1}, {50, 0}, {60, 1}, {61, 6}, {63, 0}};
const TypeRun kEnd[] = {{11, 1}, {12, 0}, {14, 1}, {15, 0}};
const TypeRun kTyl[] = {{10, 6}, {15, 0}};
const TypeRun kSte[] = {{9, 6}, {15, 0}};
const TypeRun kPtl[] = {{8, 6}, {11, 0}, {12, 1}, {15, 0}};
const TypeRun kSmall[] = {{8, 6}, {15, 0}};
const TypeRun kApt[] = {{8, 6}, {10, 1}, {15, 0}};
struct TypeTable {
  const TypeRun* runs;
  int count;
};
#define RUNS(a) {a, int(sizeof a / sizeof a[0])}
// Indexed by sheet - 5. Sheets with the same layout share a run list.
const TypeTable kTypeTables[16] = {
    RUNS(kCom), RUNS(kAtr), RUNS(kStc), RUNS(kStg), RUNS(kEnd), RUNS(kTyl), RUNS(kSte), RUNS(kTyl),
    RUNS(kPtl), RUNS(kSmall), RUNS(kSmall), RUNS(kSmall), RUNS(kSmall), RUNS(kApt), RUNS(kSte), RUNS(kTyl),
};
#undef RUNS

// Goes by type, not by sheet, so cue 2109 (sheet 8, byte 61) counts as well.
bool IsSourceCue(int32_t cue) {
  int32_t sheet = cue >> 8;
  return sheet >= 5 && sheet <= 20 && SoundCueType(cue) == kTypeSourceVoice;
}

float Clamp01(float v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }

// The voice enters the table only once it has a player, so the other functions use v->player of a
// non-null entry without checking it.
SoundVoice* NewVoice(int32_t index, KitSoundObject* owner) {
  SoundVoice* v = new SoundVoice();
  v->cue = -1;
  v->source = -1;
  v->owner = owner;
  v->player = KitPlayer_Create(owner);
  if (!v->player) {
    fprintf(stderr, "SoundAllocVoice: no kit player for voice %d\n", index);
    delete v;
    return nullptr;
  }
  gSound.voices[index] = v;
  return v;
}

// A voice of a sheet: kept and reset when it belongs to the sheet's sound
// object, made anew otherwise.
SoundVoice* Reuse(int32_t index, const SoundSheetSlot* slot) {
  SoundVoice* v = gSound.voices[index];
  if (v && v->owner == slot->object) {
    SoundStopPlayer(v);
    SoundClearVoice(v);
    return v;
  }
  // A player stays bound to the object it was created on, so another object needs a new one. If
  // that fails, the place stays null.
  SoundDestroyVoice(index);
  return NewVoice(index, slot->object);
}

// Preparing counts as busy; otherwise a voice just started could be taken for a free one.
bool Busy(const SoundVoice* v) {
  int32_t status = KitPlayer_GetStatus(v->player);
  return status == kKitPreparing || status == kKitPlaying;
}

bool InAttractPhase() {
  switch (gGameWork.current_phase) {
    case kPhaseLogo: case kPhaseOpeningDemo: case kPhaseTitle: case kPhaseDemoCapture:
    case kPhasePlayDemo: case kPhaseStillImage: case kPhaseRanking:
      return true;
    default:
      return false;
  }
}
}  // namespace

// Sheets 0 to 4 have one type for the whole sheet, 5 to 20 look up the low byte, and other sheets
// give type 0. Cue 2109 is sheet 8, byte 61: the run ending at 60 falls short, the next one gives
// type 6.
int32_t SoundCueType(int32_t cue) {
  int32_t sheet = cue >> 8;
  if (sheet >= 0 && sheet <= 2) return 3;
  if (sheet == 3 || sheet == 4) return 4;
  if (sheet < 5 || sheet > 20) return 0;
  const TypeTable& t = kTypeTables[sheet - 5];
  int32_t byte = cue & 255;
  for (int i = 0; i < t.count; ++i) {
    if (byte <= t.runs[i].last) return t.runs[i].type;
  }
  return 0;  // past the table's end
}

int32_t SoundCuePriority(int32_t cue) { return kPriorityOfType[SoundCueType(cue)]; }

bool SoundIsKeepCue(int32_t cue) {
  for (int32_t k : kKeepCues) {
    if (k == cue) return true;
  }
  return false;
}

void SoundStopPlayer(SoundVoice* v) {
  if (Busy(v)) KitPlayer_Stop(v->player, kKitStopRelease);
  KitPlayer_SetUserValue(v->player, 0);
}

// Leaves volume, level, player and owner as they were; a new sound on the voice needs its volume
// set again.
void SoundClearVoice(SoundVoice* v) {
  v->fade_active = 0;
  v->cue = -1;
  v->source = -1;
  v->priority = 0;
  v->ratio = 0.0f;
}

void SoundDestroyVoice(int32_t index) {
  SoundVoice* v = gSound.voices[index];
  if (!v) return;
  KitPlayer_Destroy(v->player);
  delete v;
  gSound.voices[index] = nullptr;
}

// Picks a voice in three ways: the one asked for, the one its source already speaks on, or a pool
// voice that is free or may be stolen. It only books the voice and starts nothing. On failure it
// returns null and leaves *voice unchanged; on success *voice holds the index. It takes no lock
// itself.
SoundVoice* SoundAllocVoice(SoundSheetSlot* slot, int32_t* voice, int32_t cue, int32_t source, float ratio) {
  SoundVoice* got = nullptr;
  int32_t index = *voice;
  // A voice asked for by number is taken over whatever it plays, with no look at priority.
  if (index >= 0) {
    if (index >= kSoundVoices) return nullptr;
    got = Reuse(index, slot);
  }
  // A new cry of the same source cuts off its old one, again without comparing priorities, so one
  // source does not fill the pool.
  if (!got && index < 0 && source >= 0 && IsSourceCue(cue)) {
    for (int32_t i = kSoundFirstPoolVoice; i < kSoundVoices; ++i) {
      SoundVoice* v = gSound.voices[i];
      if (v && v->source == source && IsSourceCue(v->cue)) {
        SoundStopPlayer(v);
        SoundClearVoice(v);
        got = v;
        index = i;
        break;
      }
    }
  }
  if (!got && index < 0) {
    int32_t candidate = -1;
    // Above every priority, so the first busy voice always becomes the candidate.
    int32_t lowest = 65535;
    float candidate_ratio = 2.0f;
    for (int32_t i = kSoundFirstPoolVoice; i < kSoundVoices && !got; ++i) {
      SoundVoice* v = gSound.voices[i];
      // The first empty or idle place ends the search, so stealing is considered only when the
      // whole pool is busy.
      if (!v || !Busy(v)) {
        if (v && v->owner == slot->object) {
          KitPlayer_SetUserValue(v->player, 0);
          KitPlayer_ReleaseCue(v->player);
          SoundClearVoice(v);
          got = v;
        } else {
          got = Reuse(i, slot);
        }
        if (!got) return nullptr;
        index = i;
      } else if (v->priority < lowest || (v->priority == lowest && v->ratio > candidate_ratio)) {
        candidate = i;
        lowest = v->priority;
        candidate_ratio = v->ratio;
      }
    }
    if (!got) {
      // Against a candidate of priority 4 and ratio 0.8, a new cue of priority 4 gets the voice at
      // ratio 0.5 and is refused at 0.9.
      int32_t p = SoundCuePriority(cue);
      // Equal priority: the farther sound gives way; a sound without a
      // position (ratio 0) always takes the voice.
      if (candidate < 0 || p < lowest || (p == lowest && candidate_ratio < ratio)) return nullptr;
      got = gSound.voices[candidate];
      SoundStopPlayer(got);
      SoundClearVoice(got);
      index = candidate;
    }
  }
  if (!got) return nullptr;
  got->cue = cue;
  got->source = source;
  got->priority = SoundCuePriority(cue);
  got->ratio = ratio;
  *voice = index;
  return got;
}

// Sends the voice's own volume times the master to the player. Sheet 0 follows the master only
// while music_master is set. Volume 0.8 under master 0.5 gives 0.4, but stays 0.8 for a sheet 0
// cue with music_master clear. The product goes to v->level, so v->volume is never scaled twice.
void SoundApplyLevel(SoundVoice* v) {
  v->volume = Clamp01(v->volume);
  float level = v->volume;
  if (!SoundIsKeepCue(v->cue) && (gSound.music_master || (v->cue >> 8) != 0)) level *= gSound.master;
  v->level = level;
  SoundApplyVoiceVolume(v->player, v->cue, level);
}

// The level passed in is the sound's own; the operator's volumes go separately to the output and
// send levels. Settings count in fifteenths, so 12 gives 0.8. Sheet 3 takes the gun volume for its
// output, other cues the main volume.
void SoundApplyVoiceVolume(KitPlayer* player, int32_t cue, float level) {
  const uint8_t* settings = GetGameSettings();
  if (settings[kSettingAdvertiseSound] == 0 && InAttractPhase() && !SoundIsKeepCue(cue)) level = 0.0f;
  KitPlayer_SetVolume(player, level);
  float main = settings[kSettingMainVolume] / 15.0f;
  float gun = settings[kSettingGunVolume] / 15.0f;
  KitPlayer_SetOutputLevel(player, 0, cue >= 0 && (cue >> 8) == 3 ? gun : main);
  const float sends[8] = {main, main, gun, gun, main, main, main, main};  // 2 and 3: the gun speakers
  KitPlayer_SetSendLevels(player, sends);
  KitPlayer_SetLevelTriple(player, 0.0f, 0.0f, main);
}

// Call once per step. The end is judged before the counter moves, so a fade of length 4 from 1 to
// 0 takes five calls: 1, 0.75, 0.5, 0.25, 0.
void SoundVoiceFadeStep(int32_t index) {
  SoundVoice* v = gSound.voices[index];
  if (!v || !v->fade_active) return;
  bool ended = v->fade_counter >= v->fade_length;
  v->volume = v->fade_start + (v->fade_target - v->fade_start) * float(v->fade_counter) / float(v->fade_length);
  if (ended) v->volume = v->fade_target;
  v->fade_counter += 1;
  if (ended) v->fade_active = 0;
  SoundApplyLevel(v);
  // Must follow SoundApplyLevel, which still needs the cue that SoundClearVoice wipes.
  if (ended && v->stop_at_end) {
    SoundStopPlayer(v);
    SoundClearVoice(v);
  }
}

// Moves only gSound.master; voices hear it when SoundApplyLevel next runs for them. The step that
// ends the fade still returns true, so the final value can be passed on too.
bool SoundMasterFadeStep() {
  SoundMasterFade& f = gSound.master_fade;
  if (!f.active) return false;
  bool ended = f.counter >= f.length;
  gSound.master = ended ? f.target : f.start + (f.target - f.start) * float(f.counter) / float(f.length);
  f.counter += 1;
  if (ended) f.active = 0;
  return true;
}

// Replaces a fade already running. The volume itself does not move until the first
// SoundVoiceFadeStep. A negative voice number turns into a large unsigned one and is ignored.
void SoundFadeVoiceFrom(uint32_t voice, float start, float target, int32_t frames, bool stop_at_end) {
  if (voice >= kSoundVoices) return;
  SoundLock lock;
  SoundVoice* v = gSound.voices[voice];
  if (!v) return;
  v->fade_start = start;
  v->fade_target = target;
  v->fade_counter = 0;
  v->fade_length = frames < 1 ? 1 : frames;  // 0 frames would divide by zero
  v->stop_at_end = stop_at_end;
  v->fade_active = 1;
}

void SoundFadeVoice(uint32_t voice, float target, int32_t frames, bool stop_at_end) {
  float start = 0.0f;
  {
    // Held only to read the volume, because SoundFadeVoiceFrom takes the lock itself.
    SoundLock lock;
    SoundVoice* v = voice < kSoundVoices ? gSound.voices[voice] : nullptr;
    if (!v) return;
    start = v->volume;
  }
  SoundFadeVoiceFrom(voice, start, target, frames, stop_at_end);
}

// Does not end a running fade, whose next step overwrites this volume. SoundApplyLevel clamps the
// value to 0 to 1.
void SoundSetVoiceVolume(uint32_t voice, float volume) {
  SoundLock lock;
  SoundVoice* v = voice < kSoundVoices ? gSound.voices[voice] : nullptr;
  if (!v) return;
  v->volume = volume;
  SoundApplyLevel(v);
}

float SoundGetVoiceVolume(uint32_t voice) {
  SoundLock lock;
  SoundVoice* v = voice < kSoundVoices ? gSound.voices[voice] : nullptr;
  return v ? v->volume : 0.0f;
}

// Also brings sheet 0 under the master. A master fade still running goes on and overwrites the
// value at its next step.
void SoundSetMasterVolume(float volume) {
  SoundLock lock;
  gSound.master = volume;
  gSound.music_master = 1;
  for (SoundVoice* v : gSound.voices) {
    if (v) SoundApplyLevel(v);
  }
}

// The master keeps its old value until the first step, whereas music_too counts from the next
// SoundApplyLevel.
void SoundMasterFadeFrom(float start, float target, int32_t frames, bool music_too) {
  SoundLock lock;
  SoundMasterFade& f = gSound.master_fade;
  f.start = start;
  f.target = target;
  f.counter = 0;
  f.length = frames < 1 ? 1 : frames;
  f.active = 1;
  gSound.music_master = music_too;
}

void SoundMasterFadeTo(float target, int32_t frames, bool music_too) {
  float start;
  {
    SoundLock lock;
    start = gSound.master;
  }
  SoundMasterFadeFrom(start, target, frames, music_too);
}

float SoundGetMasterVolume() {
  SoundLock lock;
  return gSound.master;
}

bool SoundIsMasterFading() {
  SoundLock lock;
  return gSound.master_fade.active != 0;
}

const SoundCueControls* SoundControlsOf(const SoundSheetSlot* slot, int32_t cue) {
  if (!slot || !slot->controls) return nullptr;
  // The row of the cue's id: rows and ids differ in a sheet with gaps.
  int32_t row = KitCueSheet_RowOfId(slot->sheet, uint32_t(cue & 255));
  return row >= 0 && row < slot->cue_count ? &slot->controls[row] : nullptr;
}

// Reads v->cue, so the voice must be booked first. Without a listener or known controls nothing
// changes, and a cue gets only those controls it has.
void SoundApplyVoice3D(SoundSheetSlot* slot, SoundVoice* v, float x, float y, float z, float range) {
  const SoundCueControls* c = SoundControlsOf(slot, v->cue);
  SoundListener ear;
  if (!c || !SoundGetListener(&ear)) return;
  const float* e = ear.eye;
  if (c->names[kControlPan]) {
    float pan = 0.5f;
    // A sound straight above or below the ear has no direction to the side and stays in the
    // middle.
    if (x != e[0] || z != e[2]) {
      const float to[3] = {x - e[0], y - e[1], z - e[2]};
      const float ahead[3] = {ear.target[0] - e[0], ear.target[1] - e[1], ear.target[2] - e[2]};
      float a = AngleDiffDeg(VecYawDeg(to), VecYawDeg(ahead));
      // Folds sounds behind the listener to the front on the same side: 120 degrees becomes 60,
      // -120 becomes -60.
      if (a > 90.0f) a = 180.0f - a;
      if (a < -90.0f) a = -180.0f - a;
      // The horizontal view in degrees, from a field of view in 16-bit angle units. 8192 units are
      // 45 degrees; with aspect 4/3, h is 60. A sound at 15 degrees then pans to (15 + 30) / 60 =
      // 0.75, and from 30 degrees on to 1.
      float h = 0.0054931640625f * float(ear.fov) * ear.aspect;
      pan = h > 0.0f ? Clamp01((a + h / 2) / h) : 0.5f;
    }
    KitPlayer_SetControl(v->player, c->names[kControlPan], pan);
  }
  if (c->names[kControlVolume]) {
    float dx = x - e[0], dy = y - e[1], dz = z - e[2];
    // Grows with distance: 40 away with a range of 80 sends 0.5, and anything at or past the range
    // sends 1.
    KitPlayer_SetControl(v->player, c->names[kControlVolume], Clamp01(std::sqrt(dx * dx + dy * dy + dz * dz) / range));
  }
  if (c->names[kControlFilter]) KitPlayer_SetControl(v->player, c->names[kControlFilter], SoundOcclusionFactor(x, y, z, range));
}
