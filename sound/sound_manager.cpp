// Stand-in sound manager until the middleware kit lands: silent. Voices keep
// the cue they play until stopped, and every call is logged for tests.
#include <pthread.h>

#include <cstdio>

#include "sound/sound_manager.h"
#include "sound/sound_standin.h"

namespace {
struct Voice {
  int32_t cue;
  float volume;
  bool playing;
};
pthread_mutex_t g_sound_lock = PTHREAD_MUTEX_INITIALIZER;
Voice g_voices[kSoundVoices];
SoundLogEntry g_log[kSoundLogSize];
uint32_t g_log_count;

const int32_t kKeepCues[] = {1280, 1841, 1025, 1537};
// Callers name voices 0 to 5 themselves; the pool is the rest.
const int kFirstPoolVoice = 6;
int g_next_reuse = kFirstPoolVoice;

void Log(SoundCall call, int32_t cue, int32_t voice) {
  if (g_log_count < kSoundLogSize) g_log[g_log_count++] = SoundLogEntry{call, cue, voice};
}

bool Kept(int32_t cue) {
  for (int32_t k : kKeepCues) {
    if (k == cue) return true;
  }
  return false;
}

void Stop(Voice& v) {
  v.playing = false;
  v.cue = -1;
}
}  // namespace

int SoundInit() {
  pthread_mutex_lock(&g_sound_lock);
  for (Voice& v : g_voices) Stop(v);
  Log(kSoundCallInit, -1, -1);
  pthread_mutex_unlock(&g_sound_lock);
  return 0;
}

void SoundShutdown() {
  pthread_mutex_lock(&g_sound_lock);
  for (Voice& v : g_voices) Stop(v);
  Log(kSoundCallShutdown, -1, -1);
  pthread_mutex_unlock(&g_sound_lock);
}

int32_t SoundPlay(int32_t cue, float volume) {
  pthread_mutex_lock(&g_sound_lock);
  int32_t voice = -1;
  for (int i = kFirstPoolVoice; i < kSoundVoices; ++i) {
    if (!g_voices[i].playing) {
      voice = i;
      g_voices[i] = Voice{cue, volume, true};
      break;
    }
  }
  if (voice < 0) {
    // A silent cue never ends by itself: reuse pool voices in turn.
    voice = g_next_reuse;
    g_voices[voice] = Voice{cue, volume, true};
    g_next_reuse = g_next_reuse + 1 < kSoundVoices ? g_next_reuse + 1 : kFirstPoolVoice;
  }
  Log(kSoundCallPlay, cue, voice);
  pthread_mutex_unlock(&g_sound_lock);
  return voice;
}

int32_t SoundPlayOnVoice(int32_t voice, int32_t cue, float volume) {
  if (voice < 0 || voice >= kSoundVoices) return -1;
  pthread_mutex_lock(&g_sound_lock);
  g_voices[voice] = Voice{cue, volume, true};
  Log(kSoundCallPlay, cue, voice);
  pthread_mutex_unlock(&g_sound_lock);
  return voice;
}

void SoundStopVoice(uint32_t voice) {
  if (voice >= kSoundVoices) return;
  pthread_mutex_lock(&g_sound_lock);
  Stop(g_voices[voice]);
  Log(kSoundCallStop, -1, static_cast<int32_t>(voice));
  pthread_mutex_unlock(&g_sound_lock);
}

void SoundStopAll() {
  pthread_mutex_lock(&g_sound_lock);
  for (Voice& v : g_voices) {
    if (v.playing && !Kept(v.cue)) Stop(v);
  }
  Log(kSoundCallStopAll, -1, -1);
  pthread_mutex_unlock(&g_sound_lock);
}

bool SoundIsVoicePlaying(uint32_t voice) {
  if (voice >= kSoundVoices) return false;
  pthread_mutex_lock(&g_sound_lock);
  bool playing = g_voices[voice].playing;
  pthread_mutex_unlock(&g_sound_lock);
  return playing;
}

int32_t SoundGetVoiceCue(uint32_t voice) {
  if (voice >= kSoundVoices) return -1;
  pthread_mutex_lock(&g_sound_lock);
  int32_t cue = g_voices[voice].playing ? g_voices[voice].cue : -1;
  pthread_mutex_unlock(&g_sound_lock);
  return cue;
}

void GameSoundUpdate() {}

uint32_t SoundLogCount() {
  pthread_mutex_lock(&g_sound_lock);
  uint32_t n = g_log_count;
  pthread_mutex_unlock(&g_sound_lock);
  return n;
}

SoundLogEntry SoundLogAt(uint32_t index) {
  pthread_mutex_lock(&g_sound_lock);
  SoundLogEntry e = index < g_log_count ? g_log[index] : SoundLogEntry{kSoundCallInit, -1, -1};
  pthread_mutex_unlock(&g_sound_lock);
  return e;
}

void SoundLogClear() {
  pthread_mutex_lock(&g_sound_lock);
  g_log_count = 0;
  pthread_mutex_unlock(&g_sound_lock);
}
