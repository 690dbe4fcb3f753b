// Sheets, the play family, stops and queries, the sound thread, start-up
// and shutdown.
#include "sound/sound_manager.h"

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "enemy/enemy_work.h"
#include "framework/clock.h"
#include "platform/sound_kit.h"
#include "platform/sound_out.h"
#include "sound/game_sound_view.h"
#include "sound/sound_internal.h"
#include "sound/sound_log.h"

// Turns cue ids into playing voices and runs the thread that moves their fades along. A play finds
// the loaded slot for the cue's sheet, gets a voice record from the allocator, sets up its player
// and starts it; later ticks step its fade and free the record once the player has stopped or
// ended. Callers and the tick share gSound under gSoundLock, while g_tick_lock guards the quit
// word and the tick counters. SoundInit has to run before plays, as it creates the sound objects
// and loads the first sheets; SoundShutdown joins the thread before it frees them.
SoundManagerState gSound;
pthread_mutex_t gSoundLock = PTHREAD_MUTEX_INITIALIZER;

namespace {
struct SheetFile {
  const char* file;
  int32_t parameter;
};
// Load parameters by sheet id; the sheets SoundInit loads carry a file.
const SheetFile kSheets[kSoundSheetIds] = {
    {"sound/bgm.csf", kSlotStreamed}, {"sound/jin.csf", kSlotStreamed}, {"sound/env.csf", kSlotStreamed},
    {"sound/mno.csf", kSlotStreamed}, {"sound/vce.csf", kSlotStreamed}, {"sound/com.csf", kSlotPlain},
    {nullptr, kSlotPlain},            {"sound/stc.csf", kSlotPlain},    {nullptr, kSlotPlain},
    {nullptr, kSlotPlain},            {nullptr, kSlotPlain},            {nullptr, kSlotPlain},
    {nullptr, kSlotPlain},            {nullptr, kSlotPlain},            {nullptr, kSlotPlain},
    {nullptr, kSlotPlain},            {nullptr, kSlotPlain},            {nullptr, kSlotPlain},
    {nullptr, kSlotPlain},            {nullptr, kSlotPlain},            {nullptr, kSlotPlain},
    {nullptr, kSlotStreamed},
};
// Each id here must have a file in kSheets, because SoundInit passes that file on without a null
// check.
const int32_t kInitSheets[] = {0, 1, 2, 3, 4, 5, 7};

const uint32_t kTickMicros = 16667;
// Whole division: a kit rate that is not a multiple of 60 would lose the remainder on every tick.
const uint32_t kFramesPerTick = kKitRate / 60;
const int kStopPolls = 64;  // about 16 ms for a releasing stop to end

SoundOutputConfig g_config;
KitSmpSoundOutput* g_output;
pthread_t g_thread;
bool g_thread_running;
bool g_started;

// The thread's quit word and, in frames mode, the ticks it may run.
pthread_mutex_t g_tick_lock = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t g_tick_cond = PTHREAD_COND_INITIALIZER;
bool g_quit;
// Running totals since SoundInit, not a remaining budget: the thread may run while done is below
// allowed.
uint64_t g_ticks_allowed;
uint64_t g_ticks_done;
// Ticks run to their end; on the frame clock each frame waits for its own,
// so the voices' fades and 3D levels follow the frames, not the threads.
uint64_t g_ticks_finished;
pthread_cond_t g_finished_cond = PTHREAD_COND_INITIALIZER;

SoundLogEntry g_log[kSoundLogSize];
uint32_t g_log_count;
SoundListenerFunc g_listener;

// Ids outside the table get the plain parameter instead of an out-of-bounds read.
int32_t SheetParameter(int32_t sheet) {
  return sheet >= 0 && sheet < kSoundSheetIds ? kSheets[sheet].parameter : kSlotPlain;
}

// The sheet pointer is tested first because an empty slot is zeroed, and its sheet_id of 0 would
// otherwise match sheet 0. The caller holds the sound lock.
SoundSheetSlot* SlotOfSheet(int32_t sheet) {
  for (SoundSheetSlot& s : gSound.slots) {
    if (s.sheet && s.sheet_id == sheet) return &s;
  }
  return nullptr;
}

// Stops the sheet's voices, waits for them (bounded) and frees them, then
// the sheet itself.
void SlotUnload(SoundSheetSlot* slot) {
  if (!slot->sheet) return;
  for (int32_t i = 0; i < kSoundVoices; ++i) {
    SoundVoice* v = gSound.voices[i];
    // Idle voices have cue -1 and are skipped; the rest match by the high bits, so cue 1281
    // belongs to sheet 5 (1281 >> 8).
    if (!v || v->cue < 0 || (v->cue >> 8) != slot->sheet_id) continue;
    SoundStopAndWait(v->player);
    SoundDestroyVoice(i);
  }
  // Comes last because Play handed this sheet to the players of the voices freed above.
  SoundSlotUnload(slot);
}

// Loading an id that is already loaded does nothing, so a sheet never takes two slots. The caller
// holds the sound lock.
void LoadIntoFreeSlot(int32_t sheet, const char* file) {
  if (SlotOfSheet(sheet)) return;
  for (SoundSheetSlot& s : gSound.slots) {
    if (s.sheet) continue;
    SoundSlotLoad(&s, sheet, file, SheetParameter(sheet));
    return;
  }
  fprintf(stderr, "SoundLoadSheet: no free slot for sheet %d\n", sheet);
}

// Common play: steps 2 to 7 under the lock; the voice or -1.
int32_t Play(int32_t voice, int32_t cue, float volume, int32_t source, float ratio, const float* position,
             float range, int player) {
  SoundLock lock;
  int32_t got = -1;
  SoundSheetSlot* slot = SoundFindSlot(cue);
  // voice goes in as the requested index or -1 for the allocator's choice, and comes back as the
  // index obtained. It reaches the caller through got only when a record was returned.
  SoundVoice* v = slot ? SoundAllocVoice(slot, &voice, cue, source, ratio) : nullptr;
  if (v) {
    // A reused player keeps the last cue's controls: none carry over.
    KitPlayer_ClearControls(v->player);
    // The low byte picks the cue within the sheet: 1841 is sheet 7, cue 49 (7 * 256 + 49).
    KitPlayer_SetCueById(v->player, slot->sheet, uint32_t(cue & 255));
    v->volume = volume < 0.0f ? 0.0f : volume > 1.0f ? 1.0f : volume;
    // Needs v->volume stored first. Level, 3D controls and pan are all set before the start, so
    // the sound does not begin with other values.
    SoundApplyLevel(v);
    if (position) SoundApplyVoice3D(slot, v, position[0], position[1], position[2], range);
    const SoundCueControls* c = player >= 0 ? SoundControlsOf(slot, cue) : nullptr;
    // Player 0 gets pan 0 and player 1 gets pan 1. Cues without known controls or without a pan
    // control play unpanned.
    if (c && c->names[kControlPan]) KitPlayer_SetControl(v->player, c->names[kControlPan], player == 0 ? 0.0f : 1.0f);
    KitPlayer_Start(v->player);
    got = voice;
  }
  // Failed plays are logged too, with voice -1.
  SoundLogCall(kSoundCallPlay, cue, got);
  return got;
}

bool DefaultListener(SoundListener* out) { return GameSoundListener(out); }

// The sound thread's clock, in microseconds; the difference wraps with it.
uint32_t SoundClockNow() { return GetTimeMicros(); }
uint32_t SoundClockDiff(uint32_t now, uint32_t then) { return TimeDiffMicros(now, then); }

void* SoundThread(void*) {
  for (;;) {
    // Taken before the tick's work, so the sleep below covers only what is left of the period.
    uint32_t t0 = SoundClockNow();
    pthread_mutex_lock(&g_tick_lock);
    if (g_config.clock == kSoundClockFrames) {
      while (!g_quit && g_ticks_done >= g_ticks_allowed) pthread_cond_wait(&g_tick_cond, &g_tick_lock);
    }
    bool quit = g_quit;
    // Counted before the work, while g_ticks_finished is counted after it; a frame that waited on
    // this one could go on with its tick still running.
    ++g_ticks_done;
    pthread_mutex_unlock(&g_tick_lock);
    if (quit) break;
    // Runs without g_tick_lock, so a shutdown can set the quit word while the tick waits for the
    // sound lock.
    SoundThreadTick();
    pthread_mutex_lock(&g_tick_lock);
    ++g_ticks_finished;
    pthread_cond_broadcast(&g_finished_cond);
    pthread_mutex_unlock(&g_tick_lock);
    if (g_config.clock == kSoundClockFrames) continue;
    uint32_t elapsed = SoundClockDiff(SoundClockNow(), t0);
    // A tick that took 3000 microseconds sleeps 13667; one that took the whole period or longer
    // goes straight on, and the lost time is not made up.
    if (elapsed < kTickMicros) usleep(kTickMicros - elapsed);
  }
  return nullptr;
}
}  // namespace

SoundSheetSlot* SoundFindSlot(int32_t cue) { return SlotOfSheet(cue >> 8); }

// True means the player ended by itself or was not playing; false means it had to be cut off.
// SlotUnload calls this with the sound lock held, so other sound calls wait as long as it polls:
// 64 sleeps of 250 microseconds, 16 ms or somewhat more.
bool SoundStopAndWait(KitPlayer* player) {
  if (!player) return true;
  int32_t status = KitPlayer_GetStatus(player);
  if (status != kKitPreparing && status != kKitPlaying) return true;
  KitPlayer_Stop(player, kKitStopRelease);
  // The releasing stop ends as the output mixes; an output that does not
  // run (or a kit that never answers) must not hold every thread here.
  for (int i = 0; i < kStopPolls; ++i) {
    status = KitPlayer_GetStatus(player);
    if (status != kKitPreparing && status != kKitPlaying) return true;
    usleep(250);
  }
  KitPlayer_Stop(player, kKitStopNow);
  return false;
}

// The caller holds the sound lock. Once 256 entries are stored, later calls are dropped until the
// log is cleared.
void SoundLogCall(uint8_t call, int32_t cue, int32_t voice) {
  if (g_log_count < kSoundLogSize) g_log[g_log_count++] = SoundLogEntry{SoundCall(call), cue, voice};
}

void SoundConfigure(const SoundOutputConfig* config) {
  if (config) g_config = *config;
}

int SoundInit() {
  // A second start shuts down first, because the memset below would lose the pointers to live
  // voices, sheets and objects.
  if (g_started) SoundShutdown();
  {
    SoundLock lock;
    memset(&gSound, 0, sizeof gSound);
    // The memset left the master at 0, which would silence the voices.
    gSound.master = 1.0f;
    gSound.music_master = 1;
    gSound.plain = KitSoundObject_Create("sound_manager");
    gSound.streamed = KitSoundObject_Create("ssound_manager");
    // The slots need the objects before the first sheet is loaded below.
    SoundSlotSetObjects(gSound.plain, gSound.streamed);
    SoundLogCall(kSoundCallInit, -1, -1);
  }
  if (g_config.clock != kSoundClockManual) {
    KitOutputOptions options{};
    options.fallback = g_config.fallback;
    options.try_device = g_config.clock == kSoundClockReal;
    options.frame_locked = g_config.clock == kSoundClockFrames;
    snprintf(options.wav_path, sizeof options.wav_path, "%s", g_config.wav_path);
    g_output = KitSmpSoundOutput_CreateThread(&options);
    KitSmpSoundOutput_SetCallback(g_output, KitOutputMixCallback, nullptr);
    KitSmpSoundOutput_Start(g_output);
  }
  for (int32_t sheet : kInitSheets) {
    // The lock is taken anew for each sheet, so other threads can get in between loads.
    SoundLock lock;
    LoadIntoFreeSlot(sheet, kSheets[sheet].file);
  }
  g_started = true;
  g_quit = false;
  // Written without g_tick_lock, which works because the sound thread does not exist yet.
  g_ticks_allowed = g_ticks_done = g_ticks_finished = 0;
  if (g_config.clock == kSoundClockManual) return 0;
  int rc = pthread_create(&g_thread, nullptr, SoundThread, nullptr);
  // When creation fails this stays false, so SoundFrameAdvance does not wait for ticks and
  // SoundShutdown does not join.
  g_thread_running = rc == 0;
  if (rc != 0) fprintf(stderr, "SoundInit: no sound thread (%d)\n", rc);
  return rc;
}

void SoundShutdown() {
  pthread_mutex_lock(&g_tick_lock);
  g_quit = true;
  pthread_cond_broadcast(&g_tick_cond);
  pthread_cond_broadcast(&g_finished_cond);
  pthread_mutex_unlock(&g_tick_lock);
  // Joined before the sound lock is taken: the tick needs that lock, and joining while holding it
  // would deadlock.
  if (g_thread_running) pthread_join(g_thread, nullptr);
  g_thread_running = false;
  {
    SoundLock lock;
    SoundTestPlayerShutdown();
    for (SoundSheetSlot& s : gSound.slots) SlotUnload(&s);
    // Frees the records SlotUnload passed over, such as idle ones with cue -1.
    for (int32_t i = 0; i < kSoundVoices; ++i) SoundDestroyVoice(i);
    SoundSlotSetObjects(nullptr, nullptr);
    KitSoundObject_Destroy(gSound.plain);
    KitSoundObject_Destroy(gSound.streamed);
    gSound.plain = gSound.streamed = nullptr;
    SoundLogCall(kSoundCallShutdown, -1, -1);
  }
  // The output goes last so that it can still mix while SlotUnload waits for releasing stops to
  // end.
  KitSmpSoundOutput_Destroy(g_output);
  g_output = nullptr;
  g_started = false;
}

void SoundFrameAdvance(uint32_t frames) {
  if (!g_started || g_config.clock != kSoundClockFrames || frames == 0) return;
  // The mix first: what this frame started is heard from its own frame on.
  KitSmpSoundOutput_Step(g_output, frames * kFramesPerTick);
  pthread_mutex_lock(&g_tick_lock);
  // With 10 ticks allowed and 2 frames, the total becomes 12 and the caller waits below until 12
  // have finished.
  g_ticks_allowed += frames;
  pthread_cond_broadcast(&g_tick_cond);
  // Without a thread, or once it has been told to quit, the finished count may never catch up, so
  // both end the wait.
  while (g_thread_running && !g_quit && g_ticks_finished < g_ticks_allowed)
    pthread_cond_wait(&g_finished_cond, &g_tick_lock);
  pthread_mutex_unlock(&g_tick_lock);
}

void SoundThreadTick() {
  SoundLock lock;
  // Levels are applied again only when the master fade moved, since each voice's level includes
  // the master volume.
  if (SoundMasterFadeStep()) {
    for (SoundVoice* v : gSound.voices) {
      if (v) SoundApplyLevel(v);
    }
  }
  for (int32_t i = 0; i < kSoundVoices; ++i) {
    SoundVoice* v = gSound.voices[i];
    if (!v) continue;
    int32_t status = KitPlayer_GetStatus(v->player);
    if (status == kKitStopped || status == kKitEnded) {
      // This is where voices that ended, or were stopped without waiting, give their records back.
      SoundDestroyVoice(i);
      continue;
    }
    // A paused voice's fade holds still and goes on from the same point after the resume.
    if (!KitPlayer_IsPaused(v->player)) SoundVoiceFadeStep(i);
    // Read again from the table, because the fade step works by index and may have freed the
    // record v points to.
    if (gSound.voices[i]) KitPlayer_Update(gSound.voices[i]->player);
  }
}

void SoundLoadSheet(int32_t sheet, const char* file) {
  if (!file) return;
  SoundLock lock;
  LoadIntoFreeSlot(sheet, file);
}

void SoundUnloadSheet(int32_t sheet) {
  SoundLock lock;
  SoundSheetSlot* slot = SlotOfSheet(sheet);
  if (slot) SlotUnload(slot);
}

bool SoundSheetLoaded(int32_t sheet) {
  SoundLock lock;
  return SlotOfSheet(sheet) != nullptr;
}

int32_t SoundPlay(int32_t cue, float volume) { return Play(-1, cue, volume, -1, 0.0f, nullptr, 0.0f, -1); }

int32_t SoundPlayOnVoice(int32_t voice, int32_t cue, float volume) {
  // A negative index must not reach Play, where -1 means any voice.
  if (voice < 0 || voice >= kSoundVoices) {
    fprintf(stderr, "SoundPlayOnVoice: voice %d is not one of the %d\n", voice, kSoundVoices);
    return -1;
  }
  return Play(voice, cue, volume, -1, 0.0f, nullptr, 0.0f, -1);
}

int32_t SoundPlayForPlayer(int32_t cue, float volume, uint8_t player) {
  // Player 2 and up would land on voice 5, the announcer's, or in the pool.
  if (player > 1) return -1;
  return Play(kVoicePlayer1 + player, cue, volume, -1, 0.0f, nullptr, 0.0f, player);
}

int32_t SoundPlay3DEx(int32_t cue, float volume, float x, float y, float z, float range, int32_t source) {
  SoundListener ear;
  // Refusals here return before Play, so they leave no entry in the call log.
  if (!SoundGetListener(&ear)) return -1;
  float dx = x - ear.eye[0], dy = y - ear.eye[1], dz = z - ear.eye[2];
  // A sound 40 away with range 80 gives 0.5 and plays; at 80 away the ratio is 1 and it is
  // refused.
  float ratio = std::sqrt(dx * dx + dy * dy + dz * dz) / range;
  if (!(ratio < 1.0f)) return -1;  // NaN and a range of 0 included
  // Reached with a negative range, which makes the ratio negative.
  if (ratio < 0.0f) ratio = 0.0f;
  const float position[3] = {x, y, z};
  return Play(-1, cue, volume, source, ratio, position, range, -1);
}

int32_t SoundPlay3DNear(int32_t cue, float volume, float x, float y, float z) {
  return SoundPlay3DEx(cue, volume, x, y, z, 80.0f, -1);
}
int32_t SoundPlay3D(int32_t cue, float volume, float x, float y, float z, float range) {
  return SoundPlay3DEx(cue, volume, x, y, z, range, -1);
}
int32_t SoundPlay3DSource(int32_t cue, float volume, float x, float y, float z, float range, int32_t source) {
  return SoundPlay3DEx(cue, volume, x, y, z, range, source);
}

int32_t SoundPlayAtObject(int32_t cue, float volume, EnemyWork* enemy) {
  GameSoundEnemy e;
  if (!GameSoundEnemyOf(enemy, &e) || !e.appeared) return -1;
  float at[3] = {e.position[0], e.position[1], e.position[2]};
  float range = 80.0f;
  if (SoundCueType(cue) == 6) {
    // The head node when it can be found; the body position otherwise.
    GameSoundEnemyHead(enemy, at);
    range = 160.0f;
  }
  return SoundPlay3DEx(cue, volume, at[0], at[1], at[2], range, e.id);
}

// The record stays in the table, and a later tick frees it once the player reports its end. The
// call is logged even when the voice has no record.
void SoundStopVoice(uint32_t voice) {
  if (voice >= kSoundVoices) return;
  SoundLock lock;
  SoundVoice* v = gSound.voices[voice];
  if (v) {
    SoundStopPlayer(v);
    SoundClearVoice(v);
  }
  SoundLogCall(kSoundCallStop, -1, int32_t(voice));
}

void SoundStopAll() {
  SoundLock lock;
  for (SoundVoice* v : gSound.voices) {
    if (!v || SoundIsKeepCue(v->cue)) continue;
    // Does not wait: the cue stays in the record until the tick frees it.
    KitPlayer_Stop(v->player, kKitStopRelease);
    KitPlayer_SetUserValue(v->player, 0);
    v->fade_active = 0;
  }
  // Ends the fade where it stands; gSound.master keeps the value reached so far.
  gSound.master_fade.active = 0;
  gSound.music_master = 1;
  SoundLogCall(kSoundCallStopAll, -1, -1);
}

namespace {
// A record alone is not enough: it needs a cue and a player that is preparing or playing. The
// pointer holds only while the caller keeps the sound lock, as the tick may free the record.
SoundVoice* PlayingVoice(uint32_t voice) {
  if (voice >= kSoundVoices) return nullptr;
  SoundVoice* v = gSound.voices[voice];
  if (!v || v->cue < 0) return nullptr;
  int32_t status = KitPlayer_GetStatus(v->player);
  return status == kKitPreparing || status == kKitPlaying ? v : nullptr;
}
}  // namespace

bool SoundIsVoicePlaying(uint32_t voice) {
  SoundLock lock;
  return PlayingVoice(voice) != nullptr;
}

int32_t SoundGetVoiceCue(uint32_t voice) {
  SoundLock lock;
  SoundVoice* v = PlayingVoice(voice);
  return v ? v->cue : -1;
}

int32_t SoundGetVoiceSource(uint32_t voice) {
  SoundLock lock;
  SoundVoice* v = PlayingVoice(voice);
  // -1 can also mean a playing voice that was started without a source.
  return v ? v->source : -1;
}

bool SoundIsVoiceFading(uint32_t voice) {
  if (voice >= kSoundVoices) return false;
  // Under the lock: the sound thread may free the record at any tick.
  SoundLock lock;
  SoundVoice* v = gSound.voices[voice];
  return v && v->fade_active;
}

void SoundUpdateVoice3D(uint32_t voice, float x, float y, float z, float range) {
  SoundLock lock;
  SoundVoice* v = PlayingVoice(voice);
  SoundSheetSlot* slot = v ? SoundFindSlot(v->cue) : nullptr;
  if (slot) SoundApplyVoice3D(slot, v, x, y, z, range);
}

void SoundUpdateVoice3DNear(uint32_t voice, float x, float y, float z) { SoundUpdateVoice3D(voice, x, y, z, 80.0f); }

void SoundPauseAll() {
  SoundLock lock;
  KitSoundObject_Pause(gSound.plain, 1);
  KitSoundObject_Pause(gSound.streamed, 1);
}

void SoundResumeAll() {
  SoundLock lock;
  for (SoundVoice* v : gSound.voices) {
    // Levels are brought up to date before the objects are released, so nothing resumes at an old
    // one.
    if (v) SoundApplyLevel(v);
  }
  KitSoundObject_Pause(gSound.plain, 0);
  KitSoundObject_Pause(gSound.streamed, 0);
}

// --- Test seams ---
uint32_t SoundLogCount() {
  SoundLock lock;
  return g_log_count;
}

SoundLogEntry SoundLogAt(uint32_t index) {
  SoundLock lock;
  // An index past the end gives an init entry that looks real, so callers compare with
  // SoundLogCount first.
  return index < g_log_count ? g_log[index] : SoundLogEntry{kSoundCallInit, -1, -1};
}

void SoundLogClear() {
  SoundLock lock;
  g_log_count = 0;
}

int32_t SoundLogLastPlay(int32_t cue) {
  SoundLock lock;
  // Searches from the newest entry back. A result of -1 is a play that got no voice, unlike the -2
  // for no logged play; plays dropped by a full log count as not played.
  for (uint32_t i = g_log_count; i-- > 0;) {
    if (g_log[i].call == kSoundCallPlay && g_log[i].cue == cue) return g_log[i].voice;
  }
  return -2;
}

void SoundSetListenerFunc(SoundListenerFunc func) { g_listener = func; }

bool SoundGetListener(SoundListener* out) { return g_listener ? g_listener(out) : DefaultListener(out); }

bool SoundVoiceInfo(uint32_t voice, SoundVoiceView* out) {
  SoundLock lock;
  SoundVoice* v = voice < kSoundVoices ? gSound.voices[voice] : nullptr;
  if (!v) return false;
  *out = SoundVoiceView{v->cue,    v->source,
                        v->priority, v->ratio,
                        v->volume, v->level,
                        KitPlayer_GetVolume(v->player), v->fade_active != 0,
                        KitPlayer_GetStatus(v->player)};
  return true;
}

float SoundVoiceControl(uint32_t voice, const char* name) {
  SoundLock lock;
  SoundVoice* v = voice < kSoundVoices ? gSound.voices[voice] : nullptr;
  return v ? KitPlayer_GetControl(v->player, name) : -1.0f;
}
