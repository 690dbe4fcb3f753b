// The kit's players and mixer. A started player resolves its cue to the
// sound elements of its synthesizer (children depth first), each on its own
// voice. Waveforms are decoded to 16-bit samples the first time an element
// plays and kept with the sheet; streamed elements are read from the sheet's
// stream directory then.
#include "platform/sound_kit.h"

#include <pthread.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "framework/datafile.h"
#include "platform/kit_wave.h"

namespace {
const int kMaxSynthDepth = 8;
const float kHalfPi = 1.5707963267948966f;
const double kMaxStepFrames = 1u << 20;  // frames of a wave one output frame may move on
// The summed mix never goes past -1 dBFS: loud moments (a kill over the
// music, a stage's end) are turned down whole, at once, and come back over
// the release.
const float kMixCeiling = 29204.0f;
const float kLimiterReleaseSeconds = 0.08f;

struct KitWave {
  bool tried;  // decoded, or failed once: not again
  std::vector<int16_t> samples;
  uint32_t frames;
  uint8_t channels;
  uint32_t rate;
  bool loop;
};

struct Control {
  char name[kCueNameSize];
  float value;
};

struct Params {
  float volume;
  float pan;
  float pitch;
  float out_left;
  float out_right;
  Control controls[kKitControls];
  int32_t control_count;
};

struct Voice {
  bool in_use;
  KitPlayer* player;
  // The sheet the voice's element, wave and curves come from: a player given
  // a cue of another sheet keeps its releasing voices of the last one.
  const KitCueSheet* sheet;
  const KitWave* wave;
  uint64_t position;  // 32.32 frames
  float synth_volume;
  float synth_pan;
  float synth_pitch;
  uint32_t curves[16];
  int32_t curve_count;
  bool loop;
  bool ended;
  float gain[2];  // last applied, ramped to the next
};
}  // namespace

struct KitCueSheet {
  int32_t status;
  std::vector<uint8_t> data;
  CueSheet tables;
  char stream_dir[256];
  std::vector<KitWave> waves;  // per element row
};

struct KitSoundObject {
  char name[64];
  KitCueSheet* sheets[kKitSheetsPerObject];
  bool paused;
};

struct KitPlayer {
  bool in_use;
  KitSoundObject* object;
  KitCueSheet* sheet;
  int32_t row;
  int32_t status;
  Params set;      // as the caller last set them
  Params applied;  // as the mixer uses them
  int32_t voices[kKitPlayerVoices];
  int32_t voice_count;
  uint32_t release;  // frames left of a releasing stop, 0 when none
  float send[8];
  float triple[3];
  int32_t user;
};

namespace {
pthread_mutex_t g_kit_lock = PTHREAD_MUTEX_INITIALIZER;
KitPlayer g_players[kKitPlayers];
Voice g_voices[kKitVoices];
uint64_t g_mixed;
float g_limiter_gain = 1.0f;  // what the summed mix is scaled by now

struct Lock {
  Lock() { pthread_mutex_lock(&g_kit_lock); }
  ~Lock() { pthread_mutex_unlock(&g_kit_lock); }
};

void DefaultParams(Params* p) {
  memset(p, 0, sizeof *p);
  p->volume = 1.0f;
  p->out_left = 1.0f;
  p->out_right = 1.0f;
}

// The whole file, read through the data files' one opening (nothing waits
// on a FIFO, nothing larger than `limit` is allocated). False with the
// reason in `reason`.
bool ReadFile(const char* path, uint64_t limit, std::vector<uint8_t>* out, char* reason, size_t room) {
  uint64_t size = 0;
  DataFileFault fault = kDataFileOk;
  int fd = DataFileOpen(path, limit, &size, &fault);
  out->clear();
  if (fd >= 0) {
    out->resize(static_cast<size_t>(size));
    if (!DataFileReadAll(fd, out->data(), out->size())) fault = kDataFileUnreadable;
    close(fd);
  }
  if (fault == kDataFileOk) return true;
  out->clear();
  DataFileReason(reason, room, fault, size, limit);
  return false;
}

bool DecodeWave(const uint8_t* file, size_t length, KitWave* w) {
  KitPcm pcm;
  if (!KitDecodeWave(file, length, &pcm)) return false;
  w->samples = std::move(pcm.samples);
  w->frames = pcm.frames;
  w->channels = pcm.channels;
  w->rate = pcm.rate;
  return true;
}

// The element's waveform, decoded the first time it is asked for.
const KitWave* ElementWave(KitCueSheet* s, int32_t row) {
  if (row < 0 || size_t(row) >= s->waves.size()) return nullptr;
  KitWave* w = &s->waves[size_t(row)];
  if (w->tried) return w->frames ? w : nullptr;
  w->tried = true;
  uint32_t length = 0;
  const uint8_t* data = CueSheetElementData(&s->tables, row, &length);
  TblRtv* t = data ? TblRtv_Create(data, length) : nullptr;
  if (!t) {
    fprintf(stderr, "KitPlayer_Start: element %d holds no wave table\n", row);
    return nullptr;
  }
  bool ok = false;
  if (CueSheetElementFormat(&s->tables, row) == kElementStream) {
    const char* file = TblRtv_GetStringByName(t, 0, "file");
    char path[512], reason[96] = "not found";
    std::vector<uint8_t> bytes;
    bool named =
        file && s->stream_dir[0] && snprintf(path, sizeof path, "%s/%s", s->stream_dir, file) < int(sizeof path);
    if (named && ReadFile(path, kKitStreamMaxBytes, &bytes, reason, sizeof reason)) {
      ok = DecodeWave(bytes.data(), bytes.size(), w);
    } else {
      fprintf(stderr, "KitPlayer_Start: stream file %s: %s\n", named ? path : file ? file : "(none)", reason);
    }
  } else {
    uint32_t n = 0;
    const uint8_t* wave = TblRtv_GetVLData(t, 0, 0, &n);
    ok = wave && DecodeWave(wave, n, w);
  }
  TblRtv_Destroy(t);
  w->loop = CueSheetElementLoop(&s->tables, row) == 1;
  if (!ok) {
    w->frames = 0;
    w->samples.clear();
    return nullptr;
  }
  return w;
}

void FreeVoices(KitPlayer* p) {
  for (int32_t i = 0; i < p->voice_count; ++i) g_voices[p->voices[i]].in_use = false;
  p->voice_count = 0;
}

int32_t TakeVoice() {
  for (int32_t i = 0; i < kKitVoices; ++i) {
    if (!g_voices[i].in_use) return i;
  }
  return -1;
}

// One voice per element of the synthesizer, children depth first.
void StartSynth(KitPlayer* p, const char* name, int depth, float volume, float pan, float pitch) {
  CueSynth synth;
  if (depth > kMaxSynthDepth || !CueSheetSynth(&p->sheet->tables, name, &synth)) return;
  volume *= synth.levels[0];
  pan += synth.pan / 100.0f;
  pitch += synth.pitch;
  if (synth.type == kSynthChildren) {
    const char* list = synth.target;
    while (list && *list) {
      const char* end = strchr(list, '\n');
      size_t n = end ? size_t(end - list) : strlen(list);
      char child[kCueNameSize];
      snprintf(child, sizeof child, "%.*s", int(n < kCueNameSize - 1 ? n : kCueNameSize - 1), list);
      StartSynth(p, child, depth + 1, volume, pan, pitch);
      list += n;
      if (*list == '\n') ++list;
    }
    return;
  }
  if (synth.type != kSynthElement || p->voice_count >= kKitPlayerVoices) return;
  int32_t row = CueSheetElementRow(&p->sheet->tables, synth.target);
  const KitWave* wave = ElementWave(p->sheet, row);
  int32_t v = wave ? TakeVoice() : -1;
  if (v < 0) return;
  Voice& voice = g_voices[v];
  memset(&voice, 0, sizeof voice);
  voice.in_use = true;
  voice.player = p;
  voice.sheet = p->sheet;
  voice.wave = wave;
  voice.synth_volume = volume;
  voice.synth_pan = pan;
  voice.synth_pitch = pitch;
  voice.loop = synth.loop != 0.0f && wave->loop;
  voice.gain[0] = voice.gain[1] = -1.0f;  // first block starts at its gain
  voice.curve_count = CueSheetSynthCurves(&p->sheet->tables, synth, voice.curves, 16);
  p->voices[p->voice_count++] = v;
}

float ControlValue(const Params& p, const char* name, bool* found) {
  for (int32_t i = 0; i < p.control_count; ++i) {
    if (strcmp(p.controls[i].name, name) == 0) {
      *found = true;
      return p.controls[i].value;
    }
  }
  *found = false;
  return 0.0f;
}

// Gains and rate step of a voice from its player's applied parameters and
// the curves its synthesizer listens to.
void VoiceSettings(const Voice& v, float gain[2], uint64_t* step) {
  const KitPlayer* p = v.player;
  const Params& a = p->applied;
  float volume = v.synth_volume * a.volume;
  float pan = v.synth_pan + a.pan;
  float pitch = v.synth_pitch + a.pitch;
  const CueSheet* s = &v.sheet->tables;
  for (int32_t i = 0; i < v.curve_count; ++i) {
    bool found;
    const char* control = CueSheetCurveControl(s, v.curves[i]);
    float x = control ? ControlValue(a, control, &found) : 0.0f;
    if (!control || !found) continue;
    uint32_t length = 0;
    const uint8_t* graph = CueSheetCurveGraph(s, v.curves[i], &length);
    float y = CueCurveValue(graph, length, x);
    const char* target = CueSheetCurveName(s, v.curves[i]);
    if (!target) continue;
    if (strcmp(target, "volume") == 0) volume *= y;
    if (strcmp(target, "pan") == 0) pan += y * 2.0f - 1.0f;
    if (strcmp(target, "pitch") == 0) pitch += (y - 0.5f) * 24.0f;
  }
  if (pan < -1.0f) pan = -1.0f;
  if (pan > 1.0f) pan = 1.0f;
  // Equal power: a centred voice has each side at 1/sqrt(2).
  float angle = (pan + 1.0f) * 0.5f * kHalfPi;
  gain[0] = volume * std::cos(angle) * a.out_left;
  gain[1] = volume * std::sin(angle) * a.out_right;
  double ratio = double(v.wave->rate) / kKitRate * std::pow(2.0, pitch / 12.0);
  // A step stays within the 32.32 position however far a header's rate or
  // a curve's pitch goes.
  if (!(ratio < kMaxStepFrames)) ratio = kMaxStepFrames;
  *step = uint64_t(ratio * 4294967296.0);
}

// Adds frames of one voice into the mix buffer; marks the voice ended at the
// end of a one-shot wave.
void MixVoice(Voice& v, float* mix, uint32_t frames, float fade_to) {
  float gain[2];
  uint64_t step;
  VoiceSettings(v, gain, &step);
  gain[0] *= fade_to;
  gain[1] *= fade_to;
  // Gains ramp across the block from where the last one ended, so changes
  // and the releasing stop do not click.
  const float from[2] = {v.gain[0] < 0 ? gain[0] : v.gain[0], v.gain[1] < 0 ? gain[1] : v.gain[1]};
  const KitWave& w = *v.wave;
  const uint64_t end = uint64_t(w.frames) << 32;
  const int16_t* s = w.samples.data();
  const uint32_t ch = w.channels;
  for (uint32_t i = 0; i < frames; ++i) {
    if (v.position >= end) {
      if (!v.loop) {
        v.ended = true;
        break;
      }
      // The whole wave repeats: the seam is sample exact. A step longer than
      // the wave (a very high rate or pitch) wraps more than once.
      v.position %= end;
    }
    uint32_t at = uint32_t(v.position >> 32);
    float frac = float(uint32_t(v.position)) * (1.0f / 4294967296.0f);
    uint32_t next = at + 1 < w.frames ? at + 1 : (v.loop ? 0 : at);
    float t = frames > 1 ? float(i) / float(frames) : 0.0f;
    float gl = from[0] + (gain[0] - from[0]) * t;
    float gr = from[1] + (gain[1] - from[1]) * t;
    if (ch == 1) {
      float x = s[at] + (s[next] - s[at]) * frac;
      mix[2 * i] += x * gl;
      mix[2 * i + 1] += x * gr;
    } else {
      float l = s[2 * at] + (s[2 * next] - s[2 * at]) * frac;
      float r = s[2 * at + 1] + (s[2 * next + 1] - s[2 * at + 1]) * frac;
      // A stereo wave pans by weighting its sides.
      mix[2 * i] += l * gl * 1.41421356f;
      mix[2 * i + 1] += r * gr * 1.41421356f;
    }
    v.position += step;
  }
  v.gain[0] = gain[0];
  v.gain[1] = gain[1];
}

// A peak limiter on the summed mix: a frame whose louder side would pass the
// ceiling turns both sides down to it at once, and the gain recovers
// smoothly after, so the voices keep their balance and nothing clips.
void LimitMix(float* mix, uint32_t frames) {
  static const float kRecover = 1.0f - std::exp(-1.0f / (kLimiterReleaseSeconds * kKitRate));
  float g = g_limiter_gain;
  for (uint32_t i = 0; i < frames; ++i) {
    const float peak = std::fmax(std::fabs(mix[2 * i]), std::fabs(mix[2 * i + 1]));
    const float most = peak > kMixCeiling ? kMixCeiling / peak : 1.0f;
    g += (1.0f - g) * kRecover;
    if (g > most) g = most;
    mix[2 * i] *= g;
    mix[2 * i + 1] *= g;
  }
  g_limiter_gain = g;
}

void MixBlock(int16_t* out, uint32_t frames) {
  float mix[2 * kKitPeriod];
  memset(mix, 0, sizeof(float) * 2 * frames);
  for (KitPlayer& p : g_players) {
    if (!p.in_use || (p.status != kKitPreparing && p.status != kKitPlaying)) continue;
    if (p.object && p.object->paused) continue;
    p.status = kKitPlaying;
    float fade_to = 1.0f;
    if (p.release) {
      // A releasing stop fades to silence within one period.
      fade_to = p.release > frames ? float(p.release - frames) / kKitPeriod : 0.0f;
    }
    bool any = false;
    for (int32_t i = 0; i < p.voice_count; ++i) {
      Voice& v = g_voices[p.voices[i]];
      if (v.ended) continue;
      MixVoice(v, mix, frames, fade_to);
      any = any || !v.ended;
    }
    if (p.release) {
      p.release = p.release > frames ? p.release - frames : 0;
      if (p.release == 0) {
        FreeVoices(&p);
        p.status = kKitStopped;
        continue;
      }
    }
    if (!any) {
      FreeVoices(&p);
      p.status = kKitEnded;
    }
  }
  LimitMix(mix, frames);
  for (uint32_t i = 0; i < 2 * frames; ++i) {
    float x = mix[i];
    out[i] = int16_t(x > 32767.0f ? 32767 : x < -32768.0f ? -32768 : std::lrint(x));
  }
}
}  // namespace

void KitReset() {
  Lock lock;
  memset(g_players, 0, sizeof g_players);
  for (Voice& v : g_voices) v.in_use = false;
  g_mixed = 0;
  g_limiter_gain = 1.0f;
}

KitCueSheet* KitCueSheet_Create() {
  KitCueSheet* s = new KitCueSheet();
  return s;
}

void KitCueSheet_Destroy(KitCueSheet* sheet) {
  if (!sheet) return;
  KitCueSheet_Unload(sheet);
  delete sheet;
}

namespace {
bool OpenData(KitCueSheet* s) {
  s->status = kKitLoading;
  if (!CueSheetOpen(&s->tables, s->data.data(), s->data.size())) {
    fprintf(stderr, "KitCueSheet: E2006122501A:Failed to create tables.\n");
    s->status = kKitFailed;
    s->data.clear();
    return false;
  }
  uint32_t elements = TblRtv_GetNumRows(s->tables.tables[kCueTableElement]);
  s->waves.assign(elements, KitWave{});
  s->status = kKitLoaded;
  return true;
}
}  // namespace

void KitCueSheet_LoadFile(KitCueSheet* sheet, const char* path) {
  Lock lock;
  if (!sheet) return;
  if (sheet->status != kKitIdle) {
    fprintf(stderr, "KitCueSheet_LoadFile: E2007030206A:Already started loading csf file.\n");
    return;
  }
  char reason[96] = "no path";
  if (!path || !ReadFile(path, kKitSheetMaxBytes, &sheet->data, reason, sizeof reason)) {
    fprintf(stderr, "KitCueSheet_LoadFile: E2007030209A:Failed in KitFsLoader::Load() (%s: %s)\n", path ? path : "",
            reason);
    sheet->status = kKitFailed;
    return;
  }
  OpenData(sheet);
}

bool KitCueSheet_SetMemory(KitCueSheet* sheet, const void* data, size_t size) {
  Lock lock;
  if (!sheet || !data) return false;
  if (sheet->status != kKitIdle) {
    fprintf(stderr, "KitCueSheet_SetMemory: E2007030205A:Already started loading csf file.\n");
    return false;
  }
  const uint8_t* p = static_cast<const uint8_t*>(data);
  sheet->data.assign(p, p + size);
  return OpenData(sheet);
}

int32_t KitCueSheet_GetStatus(const KitCueSheet* sheet) {
  Lock lock;
  return sheet ? sheet->status : kKitFailed;
}

bool KitCueSheet_SetStreamDir(KitCueSheet* sheet, const char* dir) {
  Lock lock;
  if (!sheet) return false;
  if (!dir) {
    sheet->stream_dir[0] = '\0';
    return true;
  }
  if (strlen(dir) >= sizeof sheet->stream_dir) {
    fprintf(stderr, "KitCueSheet_SetStreamDir: E2007020600A:Specified path is too long.\n");
    return false;
  }
  snprintf(sheet->stream_dir, sizeof sheet->stream_dir, "%s", dir);
  return true;
}

void KitCueSheet_Unload(KitCueSheet* sheet) {
  Lock lock;
  if (!sheet) return;
  for (KitPlayer& p : g_players) {
    if (!p.in_use) continue;
    if (p.sheet == sheet) {
      FreeVoices(&p);
      p.sheet = nullptr;
      p.status = kKitStopped;
      continue;
    }
    // Voices of this sheet under a player since given another sheet's cue.
    int32_t kept = 0;
    for (int32_t i = 0; i < p.voice_count; ++i) {
      Voice& v = g_voices[p.voices[i]];
      if (v.sheet == sheet) v.in_use = false;
      else p.voices[kept++] = p.voices[i];
    }
    p.voice_count = kept;
  }
  if (sheet->status == kKitIdle) return;
  CueSheetClose(&sheet->tables);
  sheet->data.clear();
  sheet->waves.clear();
  sheet->status = kKitIdle;
}

int32_t KitCueSheet_GetNumCues(const KitCueSheet* sheet) {
  Lock lock;
  return sheet && sheet->status == kKitLoaded ? int32_t(CueSheetNumCues(&sheet->tables)) : 0;
}

const char* KitCueSheet_GetCueName(const KitCueSheet* sheet, int32_t row) {
  Lock lock;
  CueInfo cue;
  if (!sheet || sheet->status != kKitLoaded || !CueSheetCueByRow(&sheet->tables, row, &cue)) return nullptr;
  return cue.name;
}

int32_t KitCueSheet_GetControlNames(const KitCueSheet* sheet, int32_t row, char (*names)[kCueNameSize],
                                    int32_t capacity) {
  Lock lock;
  if (!sheet || sheet->status != kKitLoaded) return 0;
  return CueSheetControlNames(&sheet->tables, row, names, capacity);
}

const CueSheet* KitCueSheet_Tables(const KitCueSheet* sheet) {
  return sheet && sheet->status == kKitLoaded ? &sheet->tables : nullptr;
}

int32_t KitCueSheet_RowOfId(const KitCueSheet* sheet, uint32_t id) {
  Lock lock;
  if (!sheet || sheet->status != kKitLoaded) return -1;
  const TblRtv* cues = sheet->tables.tables[kCueTableCue];
  int32_t row = TblRtv_SearchUint32(cues, 1, id);
  return row >= 0 && uint32_t(row) < TblRtv_GetNumRows(cues) ? row : -1;
}

KitSoundObject* KitSoundObject_Create(const char* name) {
  KitSoundObject* o = new KitSoundObject();
  snprintf(o->name, sizeof o->name, "%s", name ? name : "");
  return o;
}

void KitSoundObject_Destroy(KitSoundObject* object) {
  if (!object) return;
  {
    Lock lock;
    for (KitPlayer& p : g_players) {
      if (p.in_use && p.object == object) {
        FreeVoices(&p);
        p.in_use = false;
      }
    }
  }
  delete object;
}

bool KitSoundObject_Attach(KitSoundObject* object, KitCueSheet* sheet) {
  Lock lock;
  if (!object || !sheet) return false;
  for (KitCueSheet*& s : object->sheets) {
    if (!s || s == sheet) {
      s = sheet;
      return true;
    }
  }
  fprintf(stderr, "KitSoundObject_Attach: no free sheet slot in %s\n", object->name);
  return false;
}

void KitSoundObject_Detach(KitSoundObject* object, KitCueSheet* sheet) {
  Lock lock;
  if (!object) return;
  for (KitCueSheet*& s : object->sheets) {
    if (s == sheet) s = nullptr;
  }
}

void KitSoundObject_Pause(KitSoundObject* object, int32_t pause) {
  Lock lock;
  if (object) object->paused = pause != 0;
}

KitPlayer* KitPlayer_Create(KitSoundObject* object) {
  Lock lock;
  for (KitPlayer& p : g_players) {
    if (p.in_use) continue;
    memset(&p, 0, sizeof p);
    p.in_use = true;
    p.object = object;
    p.row = -1;
    DefaultParams(&p.set);
    DefaultParams(&p.applied);
    return &p;
  }
  fprintf(stderr, "KitPlayer_Create: all %d players in use\n", kKitPlayers);
  return nullptr;
}

void KitPlayer_Destroy(KitPlayer* player) {
  Lock lock;
  if (!player) return;
  FreeVoices(player);
  player->in_use = false;
}

int32_t KitPlayer_GetStatus(const KitPlayer* player) {
  Lock lock;
  return player ? player->status : kKitStopped;
}

bool KitPlayer_SetCueById(KitPlayer* player, KitCueSheet* sheet, uint32_t id) {
  Lock lock;
  if (!player || !sheet || sheet->status != kKitLoaded) return false;
  const TblRtv* cues = sheet->tables.tables[kCueTableCue];
  int32_t row = TblRtv_SearchUint32(cues, 1, id);
  if (row < 0 || uint32_t(row) >= TblRtv_GetNumRows(cues)) {
    fprintf(stderr, "KitPlayer_SetCueById: E2006060504A:Can not find specified cue. (ID:%d)\n", int(id));
    // The last cue is not played again in its place, and the player says
    // so: stopped, not still playing the releasing stop it was in.
    FreeVoices(player);
    player->sheet = nullptr;
    player->row = -1;
    player->release = 0;
    player->status = kKitStopped;
    return false;
  }
  player->sheet = sheet;
  player->row = row;
  return true;
}

bool KitPlayer_SetCueByRow(KitPlayer* player, KitCueSheet* sheet, int32_t row) {
  Lock lock;
  CueInfo cue;
  if (!player || !sheet || sheet->status != kKitLoaded || !CueSheetCueByRow(&sheet->tables, row, &cue)) return false;
  player->sheet = sheet;
  player->row = row;
  return true;
}

void KitPlayer_ReleaseCue(KitPlayer* player) {
  Lock lock;
  if (!player) return;
  FreeVoices(player);
  player->sheet = nullptr;
  player->row = -1;
  player->status = kKitStopped;
}

void KitPlayer_Start(KitPlayer* player) {
  Lock lock;
  if (!player || !player->sheet) return;
  FreeVoices(player);
  player->release = 0;
  player->applied = player->set;
  CueInfo cue;
  if (!CueSheetCueByRow(&player->sheet->tables, player->row, &cue)) {
    player->status = kKitEnded;  // nothing to start: over at once
    return;
  }
  StartSynth(player, cue.synth, 0, 1.0f, 0.0f, 0.0f);
  player->status = player->voice_count ? kKitPreparing : kKitEnded;
}

void KitPlayer_Stop(KitPlayer* player, int32_t mode) {
  Lock lock;
  if (!player) return;
  if (mode == kKitStopRelease && player->status == kKitPlaying && player->voice_count) {
    player->release = kKitPeriod;
    return;
  }
  FreeVoices(player);
  player->release = 0;
  player->status = kKitStopped;
}

bool KitPlayer_IsPaused(const KitPlayer* player) {
  Lock lock;
  return player && player->object && player->object->paused;
}

void KitPlayer_SetVolume(KitPlayer* player, float volume) {
  Lock lock;
  if (player) player->set.volume = volume;
}
void KitPlayer_SetPan(KitPlayer* player, float pan) {
  Lock lock;
  if (player) player->set.pan = pan;
}
void KitPlayer_SetPitch(KitPlayer* player, float semitones) {
  Lock lock;
  if (player) player->set.pitch = semitones;
}
void KitPlayer_SetSendLevels(KitPlayer* player, const float levels[8]) {
  Lock lock;
  if (player && levels) memcpy(player->send, levels, sizeof player->send);
}
void KitPlayer_SetLevelTriple(KitPlayer* player, float a, float b, float c) {
  Lock lock;
  if (!player) return;
  player->triple[0] = a;
  player->triple[1] = b;
  player->triple[2] = c;
}
void KitPlayer_SetOutputLevels(KitPlayer* player, float left, float right) {
  Lock lock;
  if (!player) return;
  player->set.out_left = left;
  player->set.out_right = right;
}
void KitPlayer_SetOutputLevel(KitPlayer* player, int32_t output, float level) {
  Lock lock;
  if (!player || output != 0) return;
  player->set.out_left = level;
  player->set.out_right = level;
}
float KitPlayer_GetVolume(const KitPlayer* player) {
  Lock lock;
  return player ? player->set.volume : 0.0f;
}
void KitPlayer_ClearControls(KitPlayer* player) {
  Lock lock;
  if (player) player->set.control_count = 0;
}
float KitPlayer_GetControl(const KitPlayer* player, const char* name) {
  Lock lock;
  if (!player || !name) return -1.0f;
  const Params& p = player->set;
  for (int32_t i = 0; i < p.control_count; ++i) {
    if (strcmp(p.controls[i].name, name) == 0) return p.controls[i].value;
  }
  return -1.0f;
}
void KitPlayer_SetControl(KitPlayer* player, const char* name, float value) {
  Lock lock;
  if (!player || !name) return;
  Params& p = player->set;
  for (int32_t i = 0; i < p.control_count; ++i) {
    if (strcmp(p.controls[i].name, name) == 0) {
      p.controls[i].value = value;
      return;
    }
  }
  if (p.control_count >= kKitControls) return;
  snprintf(p.controls[p.control_count].name, kCueNameSize, "%s", name);
  p.controls[p.control_count++].value = value;
}
void KitPlayer_SetUserValue(KitPlayer* player, int32_t value) {
  Lock lock;
  if (player) player->user = value;
}
void KitPlayer_Update(KitPlayer* player) {
  Lock lock;
  if (player) player->applied = player->set;
}

void KitMix(int16_t* stereo, uint32_t frames) {
  Lock lock;
  while (frames > 0) {
    uint32_t n = frames < uint32_t(kKitPeriod) ? frames : uint32_t(kKitPeriod);
    MixBlock(stereo, n);
    stereo += 2 * n;
    frames -= n;
    g_mixed += n;
  }
}

uint64_t KitMixedFrames() {
  Lock lock;
  return g_mixed;
}
