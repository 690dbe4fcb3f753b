// The game's cue list against the cues the code and the data name and
// against the demo sheets the tools write: every cue the program can play
// is in the list, and every listed cue is in its sheet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "enemy/enemy_kinds.h"
#include "enemy/enemy_spawn.h"
#include "enemy/enemy_work.h"
#include "framework/data_root.h"
#include "platform/sound_kit.h"
#include "sound/cue_sheet.h"
#include "sound/sound_header.h"
#include "sound/tbl_reader.h"
#include "sound/sound_cues.h"
#include "sound/sound_slot.h"
#include "sound/sound_voices.h"
#include "tests/sound/sound_fixture.h"

namespace {

// Each listed cue's row in its demo sheet: the sheet holds the listed cues
// and no others, so what the generator writes is the list.
TEST(SoundCues, EveryListedCueIsInItsDemoSheet) {
  ASSERT_TRUE(DataRootSet(DINO_DEMO_ROOT));
  KitReset();
  for (int32_t sheet = 0; sheet < kSoundCueSheets; ++sheet) {
    const SoundSheetCues& cues = kSoundSheetCues[sheet];
    SCOPED_TRACE(cues.name);
    const std::string file = std::string("sound/") + cues.name + ".csf";
    SoundSheetSlot slot;
    ASSERT_EQ(SoundSlotLoad(&slot, sheet, file.c_str(), cues.streamed ? 1 : 0), 1);
    int32_t listed = 0;
    for (uint32_t r = 0; r < cues.count; ++r) {
      for (int byte = cues.rows[r].first; byte <= cues.rows[r].last; ++byte, ++listed) {
        SCOPED_TRACE(byte);
        EXPECT_GE(KitCueSheet_RowOfId(slot.sheet, uint32_t(byte)), 0);
        EXPECT_EQ(SoundCueRowOf(sheet * 256 + byte), &cues.rows[r]) << "rows overlap";
      }
    }
    EXPECT_EQ(slot.cue_count, listed);
    SoundSlotUnload(&slot);
  }
  DataRootSet(kDefaultDataRoot);
}

struct NamedCues {
  const char* where;
  std::vector<int32_t> cues;
};
std::vector<int32_t> Range(int32_t first, int32_t last, int32_t step = 1) {
  std::vector<int32_t> v;
  for (int32_t c = first; c <= last; c += step) v.push_back(c);
  return v;
}

// The cues the program's screens, effects and play flow name, by the place
// that plays them.
TEST(SoundCues, TheCuesTheCodeNamesAreListed) {
  const NamedCues named[] = {
      {"music by caution, the final stage's second track", {13, 1, 2, 3}},
      {"the selects' music, the tips', the results' jingles", {4, 8, 5, 6}},
      {"the staff roll and the name entry", {10, 12, 11}},
      {"scene scripts' music tracks", {14, 15, 16}},
      {"game end, stage-start jingles, clear and failure", Range(256, 264)},
      {"stage ambience", Range(512, 520)},
      {"gun speaker: directions, greetings, walker lines", Range(769, 786)},
      {"gun speaker: sightings", {787, 788, 789, 790, 791, 792, 793, 794, 795, 796, 867}},
      {"gun speaker: time, ammunition, kills", {797, 798, 802, 803, 804, 805, 806, 807, 808, 809, 810, 812}},
      {"gun speaker: hits and kills", Range(814, 821)},
      {"gun speaker: praise sets and notice", Range(822, 827)},
      {"gun speaker: speed, idle, crowd", {829, 831, 832, 833, 834, 835, 836, 837}},
      {"gun speaker: stage lines", {841, 843, 847, 854, 855, 857, 859, 861, 863, 865}},
      {"gun speaker: out of play", {873, 874}},
      {"the sound test's random lines", Range(769, 884)},
      {"announcer: credit, selects, weapon", {1025, 1026, 1027, 1028, 1029}},
      {"announcer: results and ends", {1042, 1052, 1054, 1055, 1056, 1057, 1058, 1062, 1063, 1064, 1065, 1066, 1067}},
      {"announcer: stage names", Range(1083, 1098)},
      {"announcer: countdown", Range(1110, 1120)},
      {"announcer: cut-in stage numbers", Range(1121, 1148)},
      {"announcer: tips, grades, shots left, counts", {1151, 1152, 1153, 1154, 1156, 1157, 1158, 1159, 1160, 1161}},
      {"announcer: counts and hurry", {1162, 1163, 1164, 1165, 1166}},
      {"announcer: name turns, warning, winners, completes", {1187, 1188, 1189, 1191, 1192, 1193, 1194, 1195}},
      {"coin, menu move and decide, touches, last entry", {1280, 1281, 1282, 1284, 1285, 1287}},
      {"title music and start", {1536, 1537}},
      {"cut-ins, all down, time tick", {1796, 1797, 1798}},
      {"shots, reloads, extras", {1800, 1801, 1802, 1804, 1805, 1806, 1808, 1809, 1810, 1812, 1816}},
      {"player 2 shots, reloads, extras", {1817, 1818, 1819, 1821, 1822, 1823, 1825, 1826, 1827, 1829, 1833}},
      {"rockets and their flight", {1813, 1814, 1815, 1830, 1831, 1832}},
      {"vital kill, cut-in, briefing, kill slot, continue ticks", {1834, 1835, 1836, 1837, 1838, 1839}},
      {"credit, dinosaurs' notice", {1841, 1842}},
      {"walker steps by surface", {2048, 2050, 2051, 2052, 2053}},
      {"attack hits", {2065, 2077, 2078, 2093, 2094, 2109}},
      {"river, waterfall, bridge", {2097, 2099, 2102, 2103, 2104}},
      {"result screens", {2304, 2305, 2308, 2309, 2310, 2311, 2312, 2313, 2314, 2316}},
      {"damage cries by species", Range(2566, 5126, 256)},
      {"T. rex miss, ankylosaur armour, splash, raptor fall", {2570, 4363, 13 * 256 + 14, 15 * 256 + 0}},
  };
  for (const NamedCues& n : named) {
    SCOPED_TRACE(n.where);
    for (int32_t cue : n.cues) EXPECT_NE(SoundCueRowOf(cue), nullptr) << cue;
  }
}

// The cues of the dinosaurs' motion events: said, stepped (each surface's
// step of a foot-fall), fallen; the Tyrannosaurus's through its map (the
// king's voice on his own sheet, a small one's lighter step and fall).
TEST(SoundCues, TheDinosaursMotionEventsPlayListedCues) {
  std::set<int32_t> seen;
  for (int32_t kind = 0; kind < kEnemyKinds; ++kind) {
    const DinoKind& k = kDinoKinds[kind];
    for (uint32_t m = 0; m < k.event_rows; ++m) {
      for (uint32_t i = 0; i < k.events[m].count; ++i) {
        const MotionEvent& ev = k.events[m].events[i];
        if (ev.cue < 0) continue;
        std::vector<int32_t> cues = {ev.cue};
        if (ev.type == kEventFootFall && (ev.cue == 2057 || ev.cue == 2068 || ev.cue == 2083))
          cues.insert(cues.end(), {ev.cue + 2, ev.cue + 3, ev.cue + 4});
        if (kind == kEnemyTRex && ev.cue / 256 == 10) cues.push_back(20 * 256 + ev.cue % 256);
        if (kind == kEnemyTRex && ev.cue == 2083) cues.insert(cues.end(), {2068, 2070, 2071, 2072});
        if (kind == kEnemyTRex && ev.cue == 2095) cues.push_back(2080);
        for (int32_t cue : cues) {
          seen.insert(cue);
          EXPECT_NE(SoundCueRowOf(cue), nullptr) << k.name << " motion " << m << " cue " << cue;
        }
      }
    }
  }
  EXPECT_GT(seen.size(), 30u) << "the kinds' event tables were read";
}

// The sound helpers' plays, by weapon and player, surface, stage, tip and
// species: every cue asked for is listed.
TEST_F(SoundTest, TheSoundHelpersPlayListedCues) {
  SoundLogClear();
  std::vector<int32_t> asked;
  auto take = [&] {
    for (uint32_t i = 0; i < SoundLogCount(); ++i)
      if (SoundLogAt(i).call == kSoundCallPlay) asked.push_back(SoundLogAt(i).cue);
    SoundLogClear();
  };
  for (int w = 0; w < 4; ++w) {
    for (int p = 0; p < 2; ++p) {
      Fake().players[p].weapon = w;
      PlayShotSound(p);
      PlayReloadSound(p);
      PlayWeaponExtraSound(p, w);
      PlayRocketSound(p, w % 2 == 0, 0, 0, -1);
      take();
    }
  }
  for (int i = 0; i < 6; ++i) PlayShotSoundIndexed(i);
  for (uint32_t bit = 1; bit < 0x1000; bit <<= 1) PlaySurfaceSound(bit);
  for (int32_t stage : {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 100, 101, 102}) PlayStageNameVoice(stage);
  take();
  for (int tip = 0; tip < 4; ++tip) {
    PlayTipsVoice(tip);
    take();
  }
  for (int32_t kind = 0; kind < kEnemyKinds; ++kind) {
    for (int32_t sub = 0; sub < 2; ++sub) {
      GameSoundEnemy e{};
      e.active = e.appeared = e.visible = true;
      e.kind = kind;
      e.sub_kind = sub;
      Fake().enemies = {e};
      PlayEnemyDamageCry(FakeEnemy(0));
      PlaySpeciesClassSound(EnemySpeciesIndex(kind, sub));
      take();
    }
  }
  EXPECT_GT(asked.size(), 50u);
  for (int32_t cue : asked) EXPECT_NE(SoundCueRowOf(cue), nullptr) << cue;
}

// A cue's samples from a demo sheet whose waveforms lie in the sheet file.
struct SheetWaves {
  std::vector<uint8_t> bytes;
  CueSheet sheet{};
  bool open = false;
  explicit SheetWaves(const char* name) {
    FILE* f = fopen((std::string(DINO_DEMO_ROOT) + "sound/" + name + ".csf").c_str(), "rb");
    if (!f) return;
    uint8_t buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    fclose(f);
    open = CueSheetOpen(&sheet, bytes.data(), bytes.size());
  }
  ~SheetWaves() {
    if (open) CueSheetClose(&sheet);
  }
  std::vector<int16_t> Pcm(uint32_t id) const {
    CueInfo cue;
    if (!open || !CueSheetCueById(&sheet, id, &cue)) return {};
    uint32_t length = 0;
    const uint8_t* element = CueSheetElementData(&sheet, CueSheetElementRow(&sheet, cue.name), &length);
    TblRtv* t = element ? TblRtv_Create(element, length) : nullptr;
    if (t == nullptr) return {};
    uint32_t n = 0;
    const uint8_t* data = TblRtv_GetVLData(t, 0, 0, &n);
    KadbHandle h{};
    std::vector<int16_t> pcm;
    if (data != nullptr && KADB_DecodeHeader(&h, data, n) > 0) {
      pcm.resize(h.header.total_samples + 1);
      const int32_t frames = KADB_DecodePcm(&h, data, n, pcm.data(), h.header.total_samples);
      pcm.resize(frames > 0 ? size_t(frames) : 0);
    }
    TblRtv_Destroy(t);
    return pcm;
  }
};

// A cue's length by its waveform's header (for a streamed sheet, the
// stream file's) and its element's loop flag.
struct CueLength {
  float seconds = 0;
  int32_t loop = -1;
};
CueLength LengthOf(const SheetWaves& waves, const char* sheet_name, uint32_t id) {
  CueInfo cue;
  CueLength out;
  if (!waves.open || !CueSheetCueById(&waves.sheet, id, &cue)) return out;
  out.loop = CueSheetElementLoop(&waves.sheet, CueSheetElementRow(&waves.sheet, cue.name));
  const std::string path = std::string(DINO_DEMO_ROOT) + "sound/streamfiles/" + sheet_name + "_" + cue.name + ".kpsd";
  FILE* f = fopen(path.c_str(), "rb");
  if (f == nullptr) return out;
  std::vector<uint8_t> bytes;
  uint8_t buf[65536];
  for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) bytes.insert(bytes.end(), buf, buf + n);
  fclose(f);
  KadbHandle h{};
  if (KADB_DecodeHeader(&h, bytes.data(), uint32_t(bytes.size())) > 0 && h.header.sample_rate > 0)
    out.seconds = float(h.header.total_samples) / float(h.header.sample_rate);
  return out;
}

// What the screens play under themselves lasts as long as they do: the
// result and game end music on voice 0 until the screen stops it, the stage
// start's tune for the whole briefing with its fade (432 frames, stopped
// when the ambience comes back), and each tip's line for most of its 240
// frames.
TEST(SoundCues, TheScreensSoundsLastAsLongAsTheScreens) {
  struct Case {
    const char* name;
    const char* sheet;
    std::vector<uint32_t> ids;
    bool loops;
    float at_least_s, at_most_s;
  };
  const Case cases[] = {
      {"stage result music", "bgm", {5, 6}, true, 4.0f, 60.0f},
      {"game end music", "jin", {0}, true, 4.0f, 60.0f},
      {"stage start tune", "jin", {1, 2, 3, 4, 5, 6}, false, 432 / 60.0f, 10.0f},
      {"tip lines", "vce", {130, 132, 133, 134}, false, 2.0f, 240 / 60.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SheetWaves waves(c.sheet);
    ASSERT_TRUE(waves.open);
    for (uint32_t id : c.ids) {
      SCOPED_TRACE(id);
      const CueLength l = LengthOf(waves, c.sheet, id);
      EXPECT_EQ(l.loop, c.loops ? 1 : 0);
      EXPECT_GE(l.seconds, c.at_least_s);
      EXPECT_LE(l.seconds, c.at_most_s);
    }
  }
}

// The shape of a sound: its separate bursts (rises past 30% of its peak
// from below 10%, in 5 ms windows) and how long it stays above 5%.
struct Shape {
  int bursts = 0;
  float audible_s = 0;
};
Shape ShapeOf(const std::vector<int16_t>& pcm) {
  const size_t window = 120;  // 5 ms at 24 kHz
  std::vector<int> env;
  for (size_t i = 0; i < pcm.size(); i += window) {
    int peak = 0;
    for (size_t j = i; j < i + window && j < pcm.size(); ++j) peak = std::max(peak, std::abs(int(pcm[j])));
    env.push_back(peak);
  }
  const int top = env.empty() ? 0 : *std::max_element(env.begin(), env.end());
  Shape s;
  bool low = true;
  int first = -1, last = -1;
  for (size_t i = 0; i < env.size(); ++i) {
    if (low && env[i] > top * 3 / 10) s.bursts += 1, low = false;
    if (env[i] < top / 10) low = true;
    if (env[i] > top / 20) {
      if (first < 0) first = int(i);
      last = int(i);
    }
  }
  s.audible_s = first < 0 ? 0 : float(last - first + 1) * window / 24000.0f;
  return s;
}

// A listener tells the kinds apart: a shot is one burst, a reload three
// clicks, a pump two sounds; each dinosaur's roar outlasts the heaviest step; and no two
// cues of a sheet share a waveform.
TEST(SoundCues, EachCueSoundsOfItsKind) {
  float step = 0;  // the longest step of the stage sheet
  for (int32_t sheet : {7, 8, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}) {
    const SoundSheetCues& cues = kSoundSheetCues[sheet];
    SCOPED_TRACE(cues.name);
    SheetWaves waves(cues.name);
    ASSERT_TRUE(waves.open);
    std::set<std::vector<int16_t>> distinct;
    float roar = 0;
    for (uint32_t r = 0; r < cues.count; ++r) {
      const SoundCueRow& row = cues.rows[r];
      for (int byte = row.first; byte <= row.last; ++byte) {
        SCOPED_TRACE(byte);
        const std::vector<int16_t> pcm = waves.Pcm(uint32_t(byte));
        ASSERT_FALSE(pcm.empty());
        EXPECT_TRUE(distinct.insert(pcm).second) << "the same waveform as another cue";
        const Shape s = ShapeOf(pcm);
        switch (row.kind) {
          case kCueKindShot: EXPECT_EQ(s.bursts, 1); break;
          case kCueKindReload: EXPECT_GE(s.bursts, 3); break;
          case kCueKindGunAction: EXPECT_EQ(s.bursts, 2); break;
          case kCueKindStep: EXPECT_LT(s.audible_s, 0.5f), step = std::max(step, s.audible_s); break;
          case kCueKindRoar: roar = roar == 0 ? s.audible_s : std::min(roar, s.audible_s); break;
          default: break;
        }
      }
    }
    if (sheet >= 10) {
      EXPECT_GT(roar, 1.5f * step) << "roar " << roar << " step " << step;
    }
  }
}

}  // namespace
