// Writes the demo sound banks below <root>/sound/: every cue sheet the game
// loads, with waveforms made by our own synthesis (shots, reloads, impacts,
// steps, each dinosaur's cries, water and wind, coin and menu sounds, the
// music loops and jingles), and the announcer's lines spoken by espeak-ng
// where it is installed, synthesized otherwise. Sheets loaded with the
// streamed parameter keep their waveforms in sound/streamfiles/.
#include <sys/stat.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "sound/cue_sheet.h"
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

// --- Announcer ---
bool Speak(const std::string& text, const std::string& wav, SynthBuffer* out) {
  std::string cmd = "espeak-ng -s 150 -p 35 -w '" + wav + "' '" + text + "' >/dev/null 2>&1";
  if (system("command -v espeak-ng >/dev/null 2>&1") != 0 || system(cmd.c_str()) != 0) return false;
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
  std::vector<Sheet> sheets;
  // Cue ids are those the game plays (sheet << 8 | id); see the sound
  // manager's sheet table.
  SynthBuffer calm = Music(false), tension = Music(true);
  sheets.push_back({"bgm", true, {{"calm", calm, true, 0.7f, 13}, {"tension_high", tension, true, 0.8f, 1},
                                  {"tension_mid", tension, true, 0.75f, 2}, {"tension_low", tension, true, 0.7f, 3},
                                  {"menu", MenuMusic(), true, 0.6f, 4},
                                  {"bonus_title", BonusTitleMusic(), true, 0.7f, 8}}});
  Sheet jin{"jin", true, {}};
  for (uint32_t id = 1; id <= 6; ++id) {
    jin.sounds.push_back({"stage_start_" + std::to_string(id),
                          Chime({Note(int(id)), Note(int(id) + 4), Note(int(id) + 7), Note(int(id) + 12)}, 0.2f, 1.5f),
                          false, 0.8f, id});
  }
  jin.sounds.push_back({"stage_clear", Chime({Note(3), Note(7), Note(10), Note(15)}, 0.15f, 1.2f), false, 0.8f, 7});
  jin.sounds.push_back({"stage_failed", Chime({Note(3), Note(-2), Note(-6), Note(-9)}, 0.3f, 1.5f), false, 0.8f, 8});
  sheets.push_back(jin);
  Sheet env{"env", true, {}};
  for (uint32_t id = 0; id <= 8; ++id) {
    bool water = id % 2 == 1;
    env.sounds.push_back({(water ? "water_" : "wind_") + std::to_string(id),
                          water ? Water(11 + id, 6.0f) : Wind(12 + id, 6.0f), true, 0.5f, id});
  }
  sheets.push_back(env);
  struct Line {
    uint32_t id;
    const char* text;
  };
  // The players' gun-speaker lines (sheet 3) and the announcer (sheet 4).
  const Line navigator[] = {
      {1, "Ahead"},           {2, "Ahead right"},     {3, "Right"},          {4, "Behind right"},
      {5, "Behind"},          {6, "Behind left"},     {7, "Left"},           {8, "Ahead left"},
      {9, "Here we go"},      {10, "Stay sharp"},     {11, "Let us move"},   {14, "Stopping here"},
      {15, "Warning, big one"}, {16, "Watch the left"}, {17, "Watch the right"}, {18, "A pack nearby"},
      {29, "One minute"},     {30, "Thirty seconds"}, {34, "Reload soon"},   {37, "Nice shot"},
      {44, "Target down"},    {105, "Out of play"},   {106, "Come back"},
  };
  const Line announcer[] = {
      {1, "Credit"},          {2, "Choose your stage"}, {3, "Choose a stage"}, {4, "Choose the next stage"},
      {5, "Choose your weapon"},
      {59, "Jungle"},         {60, "Meadow"},          {61, "Ruins"},          {62, "The final stage"},
      {63, "Jungle five"},    {64, "Jungle six"},      {65, "Meadow one"},     {66, "Meadow two"},
      {67, "Meadow three"},   {68, "Ruins one"},       {69, "Ruins two"},      {70, "Ruins three"},
      {71, "The last stage"}, {72, "Egg hunt"},        {74, "Lake shore"},
      {132, "Tip two"},       {133, "Tip three"},      {134, "Last tip"},
      {86, "Ten"},            {87, "Nine"},            {88, "Eight"},          {89, "Seven"},
      {90, "Six"},            {91, "Five"},            {92, "Four"},           {93, "Three"},
      {94, "Two"},            {95, "One"},             {96, "Zero"},           {130, "Tip"},
      {73, "Bonus stage"},      {111, "Great shot"},      {135, "Three shots left"}, {136, "Five shots left"}, {137, "Seven shots left"}, {142, "Hurry up"},
  };
  bool spoken = true;
  auto speak = [&](Sheet& sheet, const Line* lines, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      SynthBuffer w;
      std::string name = lines[i].text;
      for (char& c : name) c = c == ' ' || c == ',' ? '_' : char(std::tolower(c));
      if (!Speak(lines[i].text, root + "sound/.speak.wav", &w)) {
        spoken = false;
        w = Mumble(lines[i].text, uint32_t(name.size() + lines[i].id));
      }
      sheet.sounds.push_back({name + "_" + std::to_string(lines[i].id), w, false, 0.9f, lines[i].id});
    }
  };
  Sheet mno{"mno", true, {}};
  speak(mno, navigator, sizeof navigator / sizeof navigator[0]);
  sheets.push_back(mno);
  Sheet vce{"vce", true, {}};
  speak(vce, announcer, sizeof announcer / sizeof announcer[0]);
  sheets.push_back(vce);
  sheets.push_back({"com", false, {{"coin", Chime({Note(24), Note(31)}, 0.07f, 0.4f), false, 0.7f, 0},
                                   {"menu_move", Click(31, 1500, 0.05f), false, 0.6f, 1},
                                   {"menu_decide", Chime({Note(19), Note(26)}, 0.05f, 0.3f), false, 0.7f, 2},
                                   {"menu_cancel", Chime({Note(14), Note(7)}, 0.06f, 0.25f), false, 0.6f, 3}}});
  sheets.push_back({"atr", false, {{"title", TitleMusic(), true, 0.8f, 0},
                                   {"start", Chime({Note(12), Note(19), Note(24)}, 0.08f, 0.6f), false, 0.8f, 1}}});
  Sheet stc{"stc", false, {}};
  // Weapons 0-3 by player: the shot, the reload and the extra sound.
  struct Weapon {
    uint32_t shot[2], reload[2], extra[2];
    float cutoff, length, body;
  };
  const Weapon weapons[] = {{{16, 33}, {17, 34}, {18, 35}, 2000, 0.7f, 90},
                            {{12, 29}, {13, 30}, {14, 31}, 4000, 0.35f, 180},
                            {{8, 25}, {9, 26}, {10, 27}, 5000, 0.2f, 220},
                            {{20, 37}, {0, 0}, {24, 41}, 1500, 0.9f, 60}};
  for (uint32_t w = 0; w < 4; ++w) {
    for (int p = 0; p < 2; ++p) {
      std::string tag = std::to_string(w) + "_" + std::to_string(p + 1);
      const Weapon& k = weapons[w];
      stc.sounds.push_back({"shot_" + tag, Gunshot(41 + w * 2 + p, k.cutoff, k.length, k.body), false, 0.9f, k.shot[p]});
      if (k.reload[p]) stc.sounds.push_back({"reload_" + tag, Reload(60 + w * 2 + p), false, 0.8f, k.reload[p]});
      stc.sounds.push_back({"extra_" + tag, Click(70 + w * 2 + p, 1800, 0.1f), false, 0.7f, k.extra[p]});
    }
  }
  for (uint32_t id : {22u, 23u, 39u, 40u}) {
    stc.sounds.push_back({"rocket_" + std::to_string(id), Gunshot(80 + id, 800, 1.2f, 50), false, 0.9f, id});
  }
  stc.sounds.push_back({"time_tick", Click(45, 2500, 0.06f), false, 0.6f, 6});
  stc.sounds.push_back({"credit", Chime({Note(24), Note(28), Note(31)}, 0.06f, 0.3f), false, 0.7f, 49});
  sheets.push_back(stc);
  Sheet stg{"stg", false, {}};
  const uint32_t steps[] = {0, 2, 3, 4, 5, 9, 11, 12, 13, 20, 22, 23, 24, 35, 37, 38, 39};
  for (uint32_t id : steps) stg.sounds.push_back({"step_" + std::to_string(id), Step(55 + id, (id % 5) / 5.0f), false, 0.6f, id});
  const uint32_t hits[] = {17, 29, 30, 45, 46, 61};
  for (uint32_t id : hits) stg.sounds.push_back({"hit_" + std::to_string(id), Impact(51 + id, 800 + 40 * id, 120, 0.25f), false, 0.8f, id});
  stg.sounds.push_back({"river", Water(54, 6.0f), true, 0.6f, 49});
  stg.sounds.push_back({"waterfall", Water(58, 6.0f), true, 0.7f, 51});
  sheets.push_back(stg);
  sheets.push_back({"end", false, {{"tally", Click(61, 2000, 0.04f), false, 0.5f, 0},
                                   {"result", Chime({Note(7), Note(12), Note(16)}, 0.1f, 0.8f), false, 0.8f, 1},
                                   {"small_kind", Cry(kVoices[5], 1.2f, 0.4f, 1.1f, 300), false, 0.8f, 7},
                                   {"medium_kind", Cry(kVoices[2], 1.0f, 0.6f, 0.9f, 301), false, 0.8f, 8},
                                   {"large_kind", Cry(kVoices[0], 1.0f, 0.8f, 0.7f, 302), false, 0.8f, 9}}});
  for (size_t k = 0; k < sizeof kVoices / sizeof kVoices[0]; ++k) {
    const Voice& v = kVoices[k];
    uint32_t seed = uint32_t(100 + 10 * k);
    sheets.push_back({v.sheet, false, {{"roar", Cry(v, 1.0f, v.length, v.glide, seed), false, 0.9f, 0},
                                       {"growl", Cry(v, 0.8f, v.length * 0.6f, 1.0f, seed + 1), false, 0.7f, 1},
                                       {"call", Cry(v, 1.2f, v.length * 0.5f, 1.1f, seed + 5), false, 0.8f, 2},
                                       {"step", Step(seed + 4, v.weight), false, 0.8f, 3},
                                       {"death", Cry(v, 0.9f, v.length * 1.3f, 0.5f, seed + 3), false, 0.9f, 4},
                                       {"hurt", Cry(v, 1.5f, v.length * 0.4f, 1.2f, seed + 2), false, 0.9f, 6}}});
  }
  for (const Sheet& s : sheets) {
    if (!WriteSheet(root, s)) {
      fprintf(stderr, "gen_sounds: cannot write sound/%s.csf\n", s.file.c_str());
      return 1;
    }
  }
  if (!spoken) printf("gen_sounds: espeak-ng not available, announcer lines synthesized\n");
  return 0;
}
