// Writes the demo sound banks below <root>/sound/: every cue of the game's
// cue list (sound/sound_cues.h), each with a waveform of its kind made by our
// own synthesis (shots, reloads, pumps, rockets, impacts, steps, falls,
// splashes, each dinosaur's cries, water and wind, coin and menu sounds, the
// music loops and jingles), and the spoken lines by espeak-ng where it is
// installed, synthesized otherwise. Sheets loaded with the
// streamed parameter keep their waveforms in sound/streamfiles/.
#include <sys/stat.h>

#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "sound/cue_sheet.h"
#include "sound/sound_cues.h"
#include "sound/sound_header.h"
#include "tools/lib/chunk_writer.h"
#include "tools/lib/csf_writer.h"
#include "tools/lib/synth.h"
#include "tools/lib/wave_writer.h"

namespace {
const uint32_t kRate = 24000;
const float kPi = 3.14159265f;

SynthBuffer Buf(float seconds) { return SynthBuffer(size_t(seconds * kRate), 0.0f); }

struct Sound {
  std::string name;
  SynthBuffer wave;
  bool loop;
  float peak;
  uint32_t id;  // the cue's id within its sheet
};

// --- Effects ---
SynthBuffer Gunshot(uint32_t seed, float cutoff, float length, float body_hz) {
  SynthBuffer b = Buf(length);
  SynthAddNoise(b, seed, 1.0f);
  SynthLowPass(b, kRate, cutoff, 2);
  SynthTone(b, kRate, body_hz, body_hz * 0.4f, 0.8f);
  SynthEnvelope(b, kRate, 0.001f, length / 6);
  return b;
}

SynthBuffer Click(uint32_t seed, float hz, float length) {
  SynthBuffer b = Buf(length);
  SynthAddNoise(b, seed, 0.6f);
  SynthHighPass(b, kRate, 2000);
  SynthTone(b, kRate, hz, hz, 0.5f, 3);
  SynthEnvelope(b, kRate, 0.0005f, length / 5);
  return b;
}

SynthBuffer Reload(uint32_t seed) {
  SynthBuffer b = Buf(0.6f);
  SynthMixInto(b, Click(seed, 900, 0.08f), 0);
  SynthMixInto(b, Click(seed + 1, 600, 0.1f), size_t(0.25f * kRate));
  SynthMixInto(b, Click(seed + 2, 1200, 0.08f), size_t(0.45f * kRate));
  return b;
}

SynthBuffer Impact(uint32_t seed, float cutoff, float hz, float length) {
  SynthBuffer b = Buf(length);
  SynthAddNoise(b, seed, 1.0f);
  SynthLowPass(b, kRate, cutoff, 2);
  SynthTone(b, kRate, hz, hz * 0.7f, 0.6f, 2);
  SynthEnvelope(b, kRate, 0.001f, length / 5);
  return b;
}

SynthBuffer Step(uint32_t seed, float weight) {
  SynthBuffer b = Buf(0.15f + 0.3f * weight);
  SynthAddNoise(b, seed, 0.7f);
  SynthLowPass(b, kRate, 1500 - 1200 * weight, 2);
  SynthTone(b, kRate, 90 - 50 * weight, 40 - 20 * weight, 0.5f + weight);
  SynthEnvelope(b, kRate, 0.003f, 0.03f + 0.1f * weight);
  return b;
}

SynthBuffer Water(uint32_t seed, float seconds) {
  SynthBuffer b = Buf(seconds);
  SynthAddNoise(b, seed, 1.0f);
  SynthLowPass(b, kRate, 900, 2);
  SynthNoise bubbles{seed + 7};
  for (int i = 0; i < int(seconds * 12); ++i) {
    SynthBuffer drop = Buf(0.06f);
    float f = 500 + 700 * (bubbles.Next() + 1);
    SynthTone(drop, kRate, f, f * 1.8f, 0.3f);
    SynthEnvelope(drop, kRate, 0.002f, 0.015f);
    SynthMixInto(b, drop, size_t((bubbles.Next() + 1) * 0.5f * (b.size() - drop.size())));
  }
  return b;
}

SynthBuffer Wind(uint32_t seed, float seconds) {
  SynthBuffer b = Buf(seconds);
  SynthAddNoise(b, seed, 1.0f);
  SynthLowPass(b, kRate, 400, 3);
  // A slow swell that comes back to its start at the loop seam.
  for (size_t i = 0; i < b.size(); ++i) b[i] *= 0.6f + 0.4f * std::sin(2 * kPi * 2.0f * i / b.size());
  return b;
}

SynthBuffer Chime(std::initializer_list<float> notes, float spacing, float ring) {
  SynthBuffer b = Buf(spacing * notes.size() + ring);
  size_t at = 0;
  for (float f : notes) {
    SynthBuffer n = Buf(ring);
    SynthTone(n, kRate, f, f, 0.5f, 4);
    SynthTone(n, kRate, f * 2, f * 2, 0.2f);
    SynthEnvelope(n, kRate, 0.003f, ring / 4);
    SynthMixInto(b, n, at);
    at += size_t(spacing * kRate);
  }
  return b;
}

// --- Dinosaur cries: one row per kind ---
struct Voice {
  const char* sheet;
  float base;    // Hz
  float glide;   // end / start of the roar
  int harmonics;
  float rasp;    // noise level
  float length;  // s
  float vibrato;
  float weight;  // 0 light .. 1 heavy, for its steps
};
const Voice kVoices[] = {
    {"tyl", 70, 0.6f, 12, 0.5f, 1.6f, 6, 1.0f},   {"ste", 110, 0.8f, 8, 0.2f, 1.0f, 4, 0.8f},
    {"trk", 95, 0.7f, 10, 0.3f, 1.2f, 5, 0.9f},   {"ptl", 900, 0.7f, 5, 0.2f, 0.7f, 14, 0.1f},
    {"ovi", 520, 1.3f, 6, 0.25f, 0.5f, 18, 0.2f}, {"vlk", 380, 0.6f, 8, 0.45f, 0.6f, 22, 0.3f},
    {"pcc", 200, 0.8f, 8, 0.3f, 0.8f, 8, 0.5f},   {"ank", 130, 0.7f, 10, 0.4f, 0.9f, 3, 0.8f},
    {"apt", 55, 1.2f, 6, 0.15f, 2.0f, 2, 1.0f},   {"prs", 240, 1.0f, 4, 0.05f, 1.5f, 3, 0.6f},
    {"kng", 50, 0.55f, 14, 0.6f, 2.0f, 5, 1.0f},
};

SynthBuffer Cry(const Voice& v, float pitch, float length, float glide, uint32_t seed) {
  SynthBuffer b = Buf(length);
  SynthTone(b, kRate, v.base * pitch, v.base * pitch * glide, 1.0f, v.harmonics, v.vibrato, 0.03f);
  SynthBuffer rasp = Buf(length);
  SynthAddNoise(rasp, seed, v.rasp);
  SynthLowPass(rasp, kRate, v.base * pitch * 8);
  for (size_t i = 0; i < b.size(); ++i) b[i] = b[i] * (1.0f + rasp[i]) + rasp[i] * 0.5f;
  SynthEnvelope(b, kRate, length * 0.1f, length * 0.5f);
  return b;
}

// --- Music: notes at integer cycles per loop, so the seam is clean ---
float Note(int semis) { return 220.0f * std::pow(2.0f, semis / 12.0f); }

void AddNote(SynthBuffer& b, float start_s, float length_s, float hz, float level, int harmonics, float decay) {
  SynthBuffer n = Buf(length_s);
  SynthTone(n, kRate, hz, hz, level, harmonics);
  SynthEnvelope(n, kRate, 0.01f, decay);
  SynthMixInto(b, n, size_t(start_s * kRate));
}

SynthBuffer Music(bool tension) {
  const float bar = tension ? 1.0f : 2.0f;
  SynthBuffer b = Buf(8.0f);
  const int calm[4][3] = {{0, 4, 7}, {-3, 0, 4}, {-7, -3, 0}, {-5, -1, 2}};
  const int tense[4][3] = {{-12, -9, -6}, {-11, -8, -5}, {-12, -9, -6}, {-10, -7, -4}};
  for (int bar_i = 0; bar_i < int(8.0f / bar); ++bar_i) {
    const int* chord = tension ? tense[bar_i % 4] : calm[bar_i % 4];
    float at = bar_i * bar;
    for (int k = 0; k < 3; ++k) AddNote(b, at, bar * 0.98f, Note(chord[k] - 12), 0.25f, 3, bar * 0.6f);
    int steps = tension ? 8 : 4;
    for (int s = 0; s < steps; ++s) {
      float hz = tension ? Note(chord[0] - 24) : Note(chord[s % 3] + 12);
      AddNote(b, at + s * bar / steps, bar / steps * 0.9f, hz, tension ? 0.5f : 0.3f, tension ? 6 : 2,
              bar / steps * 0.3f);
    }
  }
  if (tension) {
    SynthBuffer drum = Buf(8.0f);
    for (int beat = 0; beat < 16; ++beat) SynthMixInto(drum, Impact(900 + beat, 300, 60, 0.25f), beat * kRate / 2);
    SynthMixInto(b, drum, 0, 0.6f);
  }
  return b;
}

// The screens' music: an 8-second loop of a melody over a held note, the
// tone a listener (and the whole-program tests) picks out of each.
SynthBuffer HeldNoteMusic(float held_hz, const int (&melody)[8], float beat) {
  SynthBuffer b = Buf(8.0f);
  SynthTone(b, kRate, held_hz, held_hz, 0.25f, 2);
  for (int i = 0; i < int(8.0f / beat); ++i) {
    AddNote(b, i * beat, beat * 0.95f, Note(melody[i % 8] + 12), 0.3f, 3, beat / 2);
  }
  return b;
}
// The title over a held A (440 Hz).
SynthBuffer TitleMusic() { return HeldNoteMusic(440.0f, {0, 4, 7, 12, 7, 4, 9, 7}, 1.0f); }
// The weapon and stage selects over a held F (174.6 Hz), quicker.
SynthBuffer MenuMusic() { return HeldNoteMusic(Note(-4), {-4, 0, 3, 0, -2, 1, 5, 1}, 0.5f); }
// The bonus title over a held G sharp (207.7 Hz).
SynthBuffer BonusTitleMusic() { return HeldNoteMusic(Note(-1), {-1, 3, 6, 11, 6, 3, 8, 6}, 0.5f); }
// The stage result over a held D (146.8 Hz) and the last stage's result over
// a held E (164.8 Hz): they play on while the sums count up and are stopped
// when the screen leaves.
SynthBuffer ResultMusic() { return HeldNoteMusic(Note(-7), {-7, -3, 0, 5, 4, 0, 2, -3}, 0.5f); }
SynthBuffer FinalResultMusic() { return HeldNoteMusic(Note(-5), {-5, -1, 2, 7, 9, 7, 2, -1}, 0.5f); }
// The game end over a held C (130.8 Hz), slow and falling, for the whole
// screen until it is stopped.
SynthBuffer GameEndMusic() { return HeldNoteMusic(Note(-9), {3, 0, -2, -5, -2, 0, -4, -9}, 1.0f); }

// The stage start's tune, as long as the briefing it plays under: the
// opening chime, a march over a held fifth and a last chord that rings out,
// 7.5 seconds in all, so that it still sounds when the briefing (7.2 seconds
// with its fade) hands over to play and the stage's ambience.
SynthBuffer StageStartTune(int n) {
  const float beat = 0.4f, march_at = 0.9f, chord_at = march_at + 13 * beat, ring = 1.4f;
  SynthBuffer b = Buf(chord_at + ring);
  SynthMixInto(b, Chime({Note(n), Note(n + 4), Note(n + 7), Note(n + 12)}, 0.2f, 0.9f), 0);
  SynthBuffer held = Buf(chord_at - march_at);
  SynthTone(held, kRate, Note(n - 12), Note(n - 12), 0.2f, 2);
  SynthTone(held, kRate, Note(n - 5), Note(n - 5), 0.12f, 2);
  SynthEnvelope(held, kRate, 0.05f, 2.0f);
  SynthMixInto(b, held, size_t(march_at * kRate));
  const int march[13] = {0, 4, 7, 4, 9, 7, 4, 2, 4, 7, 9, 11, 12};
  for (int i = 0; i < 13; ++i) AddNote(b, march_at + i * beat, beat * 0.9f, Note(n + march[i]), 0.3f, 3, beat / 2);
  for (int k : {0, 4, 7, 12}) AddNote(b, chord_at, ring, Note(n + k), 0.22f, 3, ring / 3);
  return b;
}

// --- Announcer ---
bool Speak(const std::string& text, const std::string& wav, SynthBuffer* out) {
  std::string cmd = "espeak-ng -s 150 -p 35 -w '" + wav + "' '" + text + "' >/dev/null 2>&1";
  if (system(cmd.c_str()) != 0) return false;
  FILE* f = fopen(wav.c_str(), "rb");
  if (!f) return false;
  std::vector<uint8_t> bytes;
  uint8_t buf[8192];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
  fclose(f);
  remove(wav.c_str());
  KadbHandle h{};
  if (KADB_DecodeHeader(&h, bytes.data(), bytes.size()) <= 0 || h.header.channels != 1) return false;
  std::vector<int16_t> pcm(h.header.total_samples + 1);
  int32_t frames = KADB_DecodePcm(&h, bytes.data(), bytes.size(), pcm.data(), h.header.total_samples);
  if (frames <= 0) return false;
  // To our rate, linearly.
  double step = double(h.header.sample_rate) / kRate;
  out->assign(size_t(frames / step), 0.0f);
  for (size_t i = 0; i < out->size(); ++i) {
    double x = i * step;
    size_t a = size_t(x);
    size_t c = a + 1 < size_t(frames) ? a + 1 : a;
    (*out)[i] = float(pcm[a] + (pcm[c] - pcm[a]) * (x - a)) / 32768.0f;
  }
  return true;
}

// Without espeak-ng: a voiced buzz through moving formants, a syllable a word.
SynthBuffer Mumble(const std::string& text, uint32_t seed) {
  int syllables = 1;
  for (char c : text) syllables += c == ' ';
  SynthBuffer b = Buf(0.25f * syllables + 0.2f);
  SynthNoise r{seed};
  for (int s = 0; s < syllables; ++s) {
    SynthBuffer syl = Buf(0.22f);
    float f = 120 + 20 * r.Next();
    SynthTone(syl, kRate, f, f * 0.9f, 1.0f, 20);
    SynthLowPass(syl, kRate, 700 + 500 * (r.Next() + 1), 2);
    SynthEnvelope(syl, kRate, 0.03f, 0.12f);
    SynthMixInto(b, syl, size_t(s * 0.25f * kRate));
  }
  return b;
}

// --- More effects, one a kind of cue ---
// A pump or a bolt: a low slide, then the lock's click.
SynthBuffer GunAction(uint32_t seed) {
  SynthBuffer b = Buf(0.35f);
  SynthBuffer slide = Buf(0.12f);
  SynthAddNoise(slide, seed, 0.8f);
  SynthLowPass(slide, kRate, 1200, 2);
  SynthTone(slide, kRate, 260, 180, 0.4f, 3);
  SynthEnvelope(slide, kRate, 0.01f, 0.05f);
  SynthMixInto(b, slide, 0);
  SynthMixInto(b, Click(seed + 1, 2200, 0.06f), size_t(0.2f * kRate));
  return b;
}

// A launch or a blast: a long rumble under a crack.
SynthBuffer RocketBlast(uint32_t seed, float length) {
  SynthBuffer b = Gunshot(seed, 700, length, 45);
  SynthBuffer crack = Buf(0.05f);
  SynthAddNoise(crack, seed + 3, 1.0f);
  SynthEnvelope(crack, kRate, 0.0005f, 0.01f);
  SynthMixInto(b, crack, 0, 0.6f);
  return b;
}

// A rocket's hiss, even over its loop.
SynthBuffer Flight(uint32_t seed) {
  SynthBuffer b = Buf(2.0f);
  SynthAddNoise(b, seed, 1.0f);
  SynthHighPass(b, kRate, 1500);
  SynthLowPass(b, kRate, 6000);
  return b;
}

// Plates or bone struck: a ringing metallic knock.
SynthBuffer Armor(uint32_t seed, float hz) {
  SynthBuffer b = Buf(0.5f);
  SynthTone(b, kRate, hz, hz, 0.6f);
  SynthTone(b, kRate, hz * 2.76f, hz * 2.76f, 0.4f);
  SynthTone(b, kRate, hz * 5.4f, hz * 5.4f, 0.2f);
  SynthAddNoise(b, seed, 0.3f);
  SynthEnvelope(b, kRate, 0.0005f, 0.12f);
  return b;
}

// A heavy body down: a thud with a long low tail and scattered debris.
SynthBuffer BodyFall(uint32_t seed, float weight) {
  SynthBuffer b = Impact(seed, 400 + 300 * (1 - weight), 45 + 30 * (1 - weight), 0.6f + 0.6f * weight);
  SynthNoise r{seed + 9};
  for (int i = 0; i < 5; ++i) {
    SynthBuffer bit = Step(seed + 20 + uint32_t(i), 0.2f);
    SynthMixInto(b, bit, size_t((0.15f + 0.08f * i + 0.03f * r.Next()) * kRate), 0.3f);
  }
  return b;
}

// Water thrown up: a burst of bright noise with drops.
SynthBuffer Splash(uint32_t seed) {
  SynthBuffer b = Water(seed, 0.7f);
  SynthBuffer burst = Buf(0.7f);
  SynthAddNoise(burst, seed + 5, 1.0f);
  SynthHighPass(burst, kRate, 800);
  SynthEnvelope(burst, kRate, 0.005f, 0.15f);
  SynthMixInto(b, burst, 0);
  SynthEnvelope(b, kRate, 0.005f, 0.25f);
  return b;
}

// Rope and timber: a creak that ends in a snap.
SynthBuffer Wood(uint32_t seed, float hz) {
  SynthBuffer b = Buf(0.8f);
  SynthBuffer creak = Buf(0.6f);
  SynthTone(creak, kRate, hz, hz * 1.3f, 0.6f, 8, 25, 0.2f);
  SynthLowPass(creak, kRate, 2500);
  SynthEnvelope(creak, kRate, 0.1f, 0.2f);
  SynthMixInto(b, creak, 0);
  SynthMixInto(b, Click(seed, 700, 0.15f), size_t(0.6f * kRate));
  return b;
}

// Two tones, twice.
SynthBuffer Alarm(float hz) {
  SynthBuffer b = Buf(0.8f);
  for (int i = 0; i < 4; ++i) {
    SynthBuffer n = Buf(0.18f);
    float f = i % 2 ? hz * 0.75f : hz;
    SynthTone(n, kRate, f, f, 0.5f, 3);
    SynthEnvelope(n, kRate, 0.005f, 0.15f);
    SynthMixInto(b, n, size_t(i * 0.2f * kRate));
  }
  return b;
}

// Jaws closing on nothing: a hollow clack.
SynthBuffer Snap(uint32_t seed, float hz) {
  SynthBuffer b = Buf(0.25f);
  SynthAddNoise(b, seed, 0.8f);
  SynthLowPass(b, kRate, hz * 6, 2);
  SynthTone(b, kRate, hz, hz * 0.6f, 0.8f, 3);
  SynthEnvelope(b, kRate, 0.0005f, 0.03f);
  return b;
}

// Wing beats: soft low whooshes.
SynthBuffer Wings(uint32_t seed) {
  SynthBuffer b = Buf(0.9f);
  for (int i = 0; i < 3; ++i) {
    SynthBuffer w = Buf(0.25f);
    SynthAddNoise(w, seed + uint32_t(i), 1.0f);
    SynthLowPass(w, kRate, 500, 3);
    SynthEnvelope(w, kRate, 0.08f, 0.08f);
    SynthMixInto(b, w, size_t(i * 0.3f * kRate));
  }
  return b;
}

// Music from a cue id: a held note and a melody of its own.
SynthBuffer MusicOf(uint32_t id) {
  const int root = int(id % 7) * 2 - 6;
  const int melody[8] = {root, root + 4, root + 7, root + 4, root + 2, root + 5, root + 9, root + 5};
  return HeldNoteMusic(Note(root - 12), melody, id % 2 ? 0.5f : 1.0f);
}

// A short tune from a cue id; falling for the sad ones.
SynthBuffer JingleOf(uint32_t id, bool down) {
  const int r = int(id % 5);
  if (down) return Chime({Note(r + 7), Note(r + 3), Note(r), Note(r - 5)}, 0.25f, 1.2f);
  return Chime({Note(r), Note(r + 4), Note(r + 7), Note(r + 12), Note(r + 16)}, 0.15f, 1.2f);
}

// --- Sheets ---
struct Sheet {
  std::string file;
  bool streamed;
  std::vector<Sound> sounds;
};

bool WriteSheet(const std::string& root, const Sheet& s) {
  CsfSheet csf;
  for (size_t i = 0; i < s.sounds.size(); ++i) {
    const Sound& snd = s.sounds[i];
    std::vector<uint8_t> wave = WriteKpsd({kRate, 1, kWaveLinear16}, SynthTo16(snd.wave, snd.peak));
    CsfElement e;
    e.name = snd.name;
    e.loop = snd.loop ? 1 : 0;
    if (s.streamed) {
      e.format = kElementStream;
      e.stream_file = s.file + "_" + snd.name + ".kpsd";
      if (!WriteFileBytes(root + "sound/streamfiles/" + e.stream_file, wave)) return false;
      e.wave.assign(wave.begin(), wave.begin() + 48);  // the header alone
    } else {
      e.wave = wave;
    }
    csf.elements.push_back(e);
    CsfSynth y;
    y.name = snd.name;
    y.target = snd.name;
    y.loop_milli = snd.loop ? 1000 : 0;
    y.curves = "volume\npan";
    csf.synths.push_back(y);
    csf.cues.push_back({snd.name, snd.id, snd.name});
  }
  // The distance control: full level at the listener, none at the range.
  csf.curves.push_back({"volume", "VolRev", {{0.0f, 1.0f}, {1.0f, 0.0f}}});
  csf.curves.push_back({"pan", "Pan", {{0.0f, 0.0f}, {1.0f, 1.0f}}});
  csf.limits.push_back({"all", 8});
  return WriteFileBytes(root + "sound/" + s.file + ".csf", WriteCueSheet(csf));
}

// The spoken lines, said by espeak-ng side by side (each into a file of its
// own), or mumbled where it is missing.
struct LineJob {
  std::string text, wav;
  uint32_t seed;
  SynthBuffer wave;
  bool spoken;
};
bool SpeakAll(std::vector<LineJob>& jobs) {
  const bool have = system("command -v espeak-ng >/dev/null 2>&1") == 0;
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i; (i = next++) < jobs.size();) {
      LineJob& j = jobs[i];
      j.spoken = have && Speak(j.text, j.wav, &j.wave);
      if (!j.spoken) j.wave = Mumble(j.text, j.seed);
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) threads.emplace_back(work);
  for (std::thread& t : threads) t.join();
  bool all = true;
  for (const LineJob& j : jobs) all = all && j.spoken;
  return all;
}

std::string LineText(const SoundCueRow& row, int byte) {
  std::string text = row.text;
  if (row.last > row.first) text += " " + std::to_string(byte - row.first + 1);
  return text;
}

std::string CueName(const SoundCueRow& row, int byte) {
  std::string name = row.text;
  for (char& c : name) c = c == ' ' || c == ',' ? '_' : char(std::tolower(c));
  return name + "_" + std::to_string(byte);
}

// The sounds the front-end and stage tests listen for keep their own make.
bool OwnSound(int sheet, uint32_t id, Sound* out) {
  auto set = [&](SynthBuffer w, bool loop, float peak) {
    out->wave = std::move(w);
    out->loop = loop;
    out->peak = peak;
    return true;
  };
  switch (sheet) {
    case 0:
      if (id == 13) return set(Music(false), true, 0.7f);
      if (id >= 1 && id <= 3) return set(Music(true), true, 0.8f - 0.05f * float(id - 1));
      if (id == 4) return set(MenuMusic(), true, 0.6f);
      if (id == 5) return set(ResultMusic(), true, 0.6f);
      if (id == 6) return set(FinalResultMusic(), true, 0.6f);
      if (id == 8) return set(BonusTitleMusic(), true, 0.7f);
      return false;
    case 1:
      if (id == 0) return set(GameEndMusic(), true, 0.6f);
      if (id >= 1 && id <= 6) return set(StageStartTune(int(id)), false, 0.8f);
      if (id == 7) return set(Chime({Note(3), Note(7), Note(10), Note(15)}, 0.15f, 1.2f), false, 0.8f);
      if (id == 8) return set(Chime({Note(3), Note(-2), Note(-6), Note(-9)}, 0.3f, 1.5f), false, 0.8f);
      return false;
    case 2:
      return set(id % 2 ? Water(11 + id, 6.0f) : Wind(12 + id, 6.0f), true, 0.5f);
    case 5:
      if (id == 0) return set(Chime({Note(24), Note(31)}, 0.07f, 0.4f), false, 0.7f);
      if (id == 1) return set(Click(31, 1500, 0.05f), false, 0.6f);
      if (id == 2) return set(Chime({Note(19), Note(26)}, 0.05f, 0.3f), false, 0.7f);
      if (id == 3) return set(Chime({Note(14), Note(7)}, 0.06f, 0.25f), false, 0.6f);
      return false;
    case 6:
      if (id == 0) return set(TitleMusic(), true, 0.8f);
      if (id == 1) return set(Chime({Note(12), Note(19), Note(24)}, 0.08f, 0.6f), false, 0.8f);
      return false;
    case 8:
      if (id == 49) return set(Water(54, 6.0f), true, 0.6f);
      if (id == 51) return set(Water(58, 6.0f), true, 0.7f);
      return false;
    default:
      return false;
  }
}

// The guns by weapon: a shot's filter, length and body.
struct Gun {
  float cutoff, length, body;
};
const Gun kGuns[4] = {{2000, 0.7f, 90}, {4000, 0.35f, 180}, {5000, 0.2f, 220}, {1500, 0.9f, 60}};
// The weapon of a sheet 7 cue byte: player 1's cues from 8, player 2's
// from 25, four a weapon, the bow gun first.
int WeaponOf(uint32_t id) {
  const uint32_t base = id >= 25 ? id - 25 : id - 8;
  return 2 - int(base / 4) < 0 ? 3 : 2 - int(base / 4);
}

// A cue of a kind; v is its sheet's dinosaur (null for the others).
SynthBuffer KindSound(const SoundCueRow& row, uint32_t id, uint32_t seed, const Voice* v, bool* loop, float* peak) {
  *loop = false;
  *peak = 0.8f;
  const float pitch = 0.9f + 0.05f * float(id % 5);
  switch (row.kind) {
    case kCueKindMusic: *loop = true; *peak = 0.7f; return MusicOf(seed);
    case kCueKindJingle: return JingleOf(seed, std::string(row.text) == "tie");
    case kCueKindAmbience: *loop = true; *peak = 0.5f; return id % 2 ? Water(seed, 6.0f) : Wind(seed, 6.0f);
    case kCueKindLine: return {};
    case kCueKindChime: {
      const int n = 14 + int(seed % 10);
      return Chime({Note(n), Note(n + 5), Note(n + 9)}, 0.06f, 0.35f);
    }
    case kCueKindTick: *peak = 0.6f; return Click(seed, 1800 + 100 * float(seed % 8), 0.05f);
    case kCueKindAlarm: return Alarm(880);
    case kCueKindShot: {
      const Gun& g = kGuns[WeaponOf(id)];
      *peak = 0.9f;
      return Gunshot(seed, g.cutoff, g.length, g.body);
    }
    case kCueKindReload: return Reload(seed);
    case kCueKindGunAction: *peak = 0.7f; return GunAction(seed);
    case kCueKindRocket: *peak = 0.9f; return RocketBlast(seed, 1.2f);
    case kCueKindFlight: *loop = true; *peak = 0.5f; return Flight(seed);
    case kCueKindImpact: return Impact(seed, 800 + 40 * float(id % 20), 120 * pitch, 0.25f);
    case kCueKindArmor: return Armor(seed, 300 * pitch);
    case kCueKindStep: *peak = 0.6f; return Step(seed, v ? v->weight : float(id % 5) / 5.0f);
    case kCueKindBodyFall: *peak = 0.9f; return BodyFall(seed, v ? v->weight : 0.8f);
    case kCueKindSplash: return Splash(seed);
    case kCueKindWood: return Wood(seed, 150 * pitch);
    case kCueKindSnap: return Snap(seed, v ? v->base * 2 : 300);
    case kCueKindWings: *peak = 0.6f; return Wings(seed);
    default: break;
  }
  // The cries, in the sheet's voice (the result screen's class cries too).
  const Voice& w = v ? *v : kVoices[std::string(row.text) == "small_kind" ? 5 : std::string(row.text) == "medium_kind" ? 2 : 0];
  *peak = 0.9f;
  switch (row.kind) {
    case kCueKindRoar: return Cry(w, pitch, w.length, w.glide, seed);
    case kCueKindGrowl: *peak = 0.7f; return Cry(w, 0.8f * pitch, w.length * 0.6f, 1.0f, seed);
    case kCueKindCall: return Cry(w, 1.2f * pitch, w.length * 0.5f, 1.1f, seed);
    case kCueKindHurt: return Cry(w, 1.5f * pitch, w.length * 0.4f, 1.2f, seed);
    case kCueKindDeath: return Cry(w, 0.9f, w.length * 1.3f, 0.5f, seed);
    default: return Cry(w, pitch, w.length, w.glide, seed);
  }
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: gen_sounds <data root>\n");
    return 2;
  }
  std::string root = argv[1];
  if (!root.empty() && root.back() != '/') root += '/';

  mkdir(root.c_str(), 0755);
  mkdir((root + "sound").c_str(), 0755);
  // Every cue of the game's list, its own kind of sound; the lines are said
  // together at the end.
  std::vector<Sheet> sheets;
  struct LineAt {
    size_t sheet, sound;
  };
  std::vector<LineJob> jobs;
  std::vector<LineAt> places;
  for (int sheet = 0; sheet < kSoundCueSheets; ++sheet) {
    const SoundSheetCues& cues = kSoundSheetCues[sheet];
    const Voice* voice = sheet >= 10 ? &kVoices[sheet - 10] : nullptr;
    Sheet out{cues.name, cues.streamed, {}};
    for (uint32_t r = 0; r < cues.count; ++r) {
      const SoundCueRow& row = cues.rows[r];
      for (int byte = row.first; byte <= row.last; ++byte) {
        const uint32_t id = uint32_t(byte), seed = uint32_t(sheet * 256 + byte);
        Sound snd{CueName(row, byte), {}, false, 0.8f, id};
        if (row.kind == kCueKindLine) {
          snd.peak = 0.9f;
          jobs.push_back({LineText(row, byte), root + "sound/.speak_" + std::to_string(seed) + ".wav", seed, {}, false});
          places.push_back({sheets.size(), out.sounds.size()});
        } else if (!OwnSound(sheet, id, &snd)) {
          snd.wave = KindSound(row, id, seed, voice, &snd.loop, &snd.peak);
        }
        out.sounds.push_back(std::move(snd));
      }
    }
    sheets.push_back(std::move(out));
  }
  const bool spoken = SpeakAll(jobs);
  for (size_t i = 0; i < jobs.size(); ++i) sheets[places[i].sheet].sounds[places[i].sound].wave = std::move(jobs[i].wave);
  for (const Sheet& s : sheets) {
    if (!WriteSheet(root, s)) {
      fprintf(stderr, "gen_sounds: cannot write sound/%s.csf\n", s.file.c_str());
      return 1;
    }
  }
  if (!spoken) printf("gen_sounds: espeak-ng not available, announcer lines synthesized\n");
  return 0;
}
