// Voices, their steal rules, levels, fades and the plays that are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "sound/sound_cues.h"
#include "sound/sound_voices.h"
#include "tests/sound/sound_fixture.h"

namespace {
const int32_t kCry = 10 << 8 | 0;      // Tyrannosaurus roar: type 6, priority 6
const int32_t kCry2 = 10 << 8 | 1;     // another of its cries
const int32_t kShot = 1808;            // type 5, priority 8
const int32_t kWeak = 8 << 8 | 0;      // a stage step: type 8, priority 1
const int32_t kCoin = 1280;

// Fills the pool with priority-6 cries at the given distance ratios (range
// 100 from the listener at the origin); the rest at 0.5.
void FillPool(const std::vector<float>& ratios) {
  for (int v = kSoundFirstPoolVoice; v < kSoundVoices; ++v) {
    size_t i = size_t(v - kSoundFirstPoolVoice);
    float r = i < ratios.size() ? ratios[i] : 0.5f;
    ASSERT_EQ(SoundPlay3D(kCry, 1.0f, 0.0f, 0.0f, -100.0f * r, 100.0f), v);
  }
}

TEST_F(SoundTest, AFullPoolGivesWayByPriorityThenToTheFarthestOfTheLowest) {
  SoundLoadSheet(10, "sound/tyl.csf");
  SoundLoadSheet(8, "sound/stg.csf");
  struct Case {
    const char* name;
    int32_t cue;
    float ratio;  // < 0: a sound without a position
    int32_t voice;
  };
  const Case cases[] = {
      {"equal priority, nearer: the first of the farthest", kCry2, 0.5f, 7},
      {"equal priority, as far as the farthest", kCry2, 0.9f, 7},
      {"equal priority, farther than all: refused", kCry2, 0.95f, -1},
      {"equal priority without a position always steals", kCry2, -1.0f, 7},
      {"higher priority steals", kShot, -1.0f, 7},
      {"lower priority is refused", kWeak, -1.0f, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SoundShutdown();
    KitReset();
    SoundInit();
    SoundLoadSheet(10, "sound/tyl.csf");
    SoundLoadSheet(8, "sound/stg.csf");
    FillPool({0.2f, 0.9f, 0.9f});
    int32_t got = c.ratio < 0 ? SoundPlay(c.cue, 1.0f) : SoundPlay3D(c.cue, 1.0f, 0, 0, -100.0f * c.ratio, 100.0f);
    EXPECT_EQ(got, c.voice);
    if (got >= 0) {
      EXPECT_EQ(SoundGetVoiceCue(uint32_t(got)), c.cue);
    }
    EXPECT_EQ(SoundGetVoiceCue(8), kCry) << "the second farthest keeps its voice";
  }
}

TEST_F(SoundTest, ADinosaurHasOneVoiceAndNewPlaysTakeFreeOnes) {
  SoundLoadSheet(10, "sound/tyl.csf");
  int32_t other = SoundPlay(kShot, 1.0f);
  int32_t first = SoundPlay3DSource(kCry, 1.0f, 0, 0, -10, 80, 7);
  int32_t stranger = SoundPlay3DSource(kCry, 1.0f, 0, 0, -10, 80, 8);
  ASSERT_GE(first, kSoundFirstPoolVoice);
  EXPECT_NE(stranger, first);
  // Free voices exist, but source 7's voice is cut and reused.
  EXPECT_EQ(SoundPlay3DSource(kCry2, 1.0f, 0, 0, -10, 80, 7), first);
  EXPECT_EQ(SoundGetVoiceCue(uint32_t(first)), kCry2);
  EXPECT_EQ(SoundGetVoiceSource(uint32_t(first)), 7);
  EXPECT_EQ(SoundGetVoiceCue(uint32_t(stranger)), kCry);
  EXPECT_EQ(SoundGetVoiceCue(uint32_t(other)), kShot);
  // A shot is not one of a source's voices.
  EXPECT_NE(SoundPlay3DSource(kShot, 1.0f, 0, 0, -10, 80, 7), first);
}

TEST_F(SoundTest, KeptCuesIgnoreTheMasterAttractMutingAndStopAll) {
  SoundLoadSheet(6, "sound/atr.csf");
  GetGameSettings()[kSettingAdvertiseSound] = 0;
  gGameWork.current_phase = kPhaseTitle;
  SoundSetMasterVolume(0.5f);
  int32_t other = SoundPlay(kShot, 1.0f);
  ASSERT_GE(other, 0);
  EXPECT_EQ(Voice(other).kit_volume, 0.0f) << "muted in attract";
  for (int32_t cue : {1280, 1841, 1025, 1537}) {
    SCOPED_TRACE(cue);
    int32_t v = SoundPlay(cue, 1.0f);
    ASSERT_GE(v, 0);
    EXPECT_EQ(Voice(v).kit_volume, 1.0f);
    SoundStopAll();
    Mix(2 * kKitPeriod);
    Ticks(1);
    EXPECT_EQ(SoundGetVoiceCue(uint32_t(v)), cue);
    SoundStopVoice(uint32_t(v));
  }
  EXPECT_EQ(SoundGetVoiceCue(uint32_t(other)), -1);
}

TEST_F(SoundTest, AttractPhasesAreSilentWithAdvertiseSoundOff) {
  int32_t v = SoundPlay(kShot, 1.0f);
  ASSERT_GE(v, 0);
  for (int32_t phase = 0; phase <= 22; ++phase) {
    SCOPED_TRACE(phase);
    bool attract = phase >= 1 && phase <= 7 && phase != 6;
    attract = attract || phase == 15;
    for (uint8_t advertise : {0, 1}) {
      GetGameSettings()[kSettingAdvertiseSound] = advertise;
      gGameWork.current_phase = phase;
      SoundSetVoiceVolume(uint32_t(v), 0.6f);
      EXPECT_FLOAT_EQ(Voice(v).kit_volume, advertise == 0 && attract ? 0.0f : 0.6f);
    }
  }
}

TEST_F(SoundTest, AFadeOfNFramesAppliesNPlusOneLevelsEndingOnTheTarget) {
  struct Case {
    int32_t frames;
    bool stop;
    int32_t levels;
  };
  const Case cases[] = {{1, false, 2}, {4, true, 5}, {60, false, 61}, {0, false, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frames);
    int32_t v = SoundPlayOnVoice(kVoiceMusic, 13, 0.2f);
    ASSERT_EQ(v, kVoiceMusic);
    SoundFadeVoice(uint32_t(v), 1.0f, c.frames, c.stop);
    std::vector<float> levels;
    while (SoundIsVoiceFading(uint32_t(v)) && levels.size() < 100) {
      Ticks(1);
      levels.push_back(Voice(v).volume);
    }
    ASSERT_EQ(int32_t(levels.size()), c.levels);
    int32_t n = c.levels - 1;
    for (int32_t k = 0; k <= n; ++k) EXPECT_NEAR(levels[size_t(k)], 0.2f + 0.8f * float(k) / float(n), 1e-6f) << k;
    EXPECT_EQ(levels.back(), 1.0f);
    EXPECT_EQ(SoundGetVoiceCue(uint32_t(v)), c.stop ? -1 : 13);
  }
}

TEST_F(SoundTest, TheMasterFadesEverythingButTheMusicWhenToldSo) {
  int32_t music = SoundPlayOnVoice(kVoiceMusic, 13, 1.0f);
  int32_t shot = SoundPlay(kShot, 1.0f);
  SoundMasterFadeTo(0.0f, 50, false);
  Ticks(51);
  EXPECT_FALSE(SoundIsMasterFading());
  EXPECT_EQ(Voice(shot).level, 0.0f);
  EXPECT_EQ(Voice(music).level, 1.0f);
  SoundSetMasterVolume(1.0f);
  SoundMasterFadeTo(0.0f, 25, true);
  Ticks(13);
  EXPECT_NEAR(Voice(music).level, 0.52f, 1e-6f);
  Ticks(13);
  EXPECT_EQ(Voice(music).level, 0.0f);
}

TEST_F(SoundTest, PlaysThatCannotBeAreRefused) {
  EXPECT_EQ(SoundPlayOnVoice(32, kShot, 1.0f), -1);
  EXPECT_EQ(SoundPlayOnVoice(-1, kShot, 1.0f), -1);
  EXPECT_EQ(SoundPlay(9 << 8, 1.0f), -1) << "sheet 9 is not loaded";
  EXPECT_EQ(SoundPlay3D(kShot, 1.0f, 0, 0, -80, 80), -1) << "at the range";
  EXPECT_GE(SoundPlay3D(kShot, 1.0f, 0, 0, -79, 80), 0);
  Fake().camera = false;
  EXPECT_EQ(SoundPlay3D(kShot, 1.0f, 0, 0, -1, 80), -1) << "no camera";
  EXPECT_EQ(SoundPlay3D(kShot, 1.0f, NAN, 0, -1, 80), -1);
}

TEST_F(SoundTest, PanFollowsTheViewAndDistanceTheRange) {
  struct Case {
    const char* name;
    float x, z;
    float pan;
  };
  // Field of view 60 degrees, aspect 1: 30 degrees off the axis is the edge.
  const Case cases[] = {
      {"ahead", 0, -10, 0.5f},     {"at the right edge", 5.7735f, -10, 1.0f},
      {"at the left edge", -5.7735f, -10, 0.0f}, {"behind mirrors to ahead", 0, 10, 0.5f},
      {"beyond the edge", 20, -1, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t v = SoundPlay3D(kShot, 1.0f, c.x, 0, c.z, 80);
    ASSERT_GE(v, 0);
    float pan = SoundVoiceControl(uint32_t(v), "Pan");
    EXPECT_NEAR(pan, c.pan, 0.02f);
    EXPECT_NEAR(SoundVoiceControl(uint32_t(v), "VolRev"), std::sqrt(c.x * c.x + c.z * c.z) / 80, 1e-4f);
    SoundStopVoice(uint32_t(v));
  }
  // The players' voices sound on their own side.
  EXPECT_EQ(SoundVoiceControl(uint32_t(SoundPlayForPlayer(3 << 8 | 1, 1.0f, 1)), "Pan"), 1.0f);
  EXPECT_EQ(SoundVoiceControl(uint32_t(SoundPlayForPlayer(3 << 8 | 1, 1.0f, 0)), "Pan"), 0.0f);
}

TEST_F(SoundTest, ATypeSixPlayAtAnEnemyWithoutItsHeadIsHeardFromItsBody) {
  SoundLoadSheet(10, "sound/tyl.csf");
  GameSoundEnemy e{};
  e.active = e.appeared = true;
  e.id = 5;
  e.position[2] = -120.0f;  // beyond 80, within 160
  Fake().enemies = {e};
  int32_t v = SoundPlayAtObject(kCry, 1.0f, FakeEnemy(0));
  ASSERT_GE(v, 0);
  EXPECT_EQ(SoundGetVoiceSource(uint32_t(v)), 5);
  EXPECT_NEAR(Voice(v).ratio, 120.0f / 160.0f, 1e-5f);
  EXPECT_EQ(SoundPlayAtObject(kShot, 1.0f, FakeEnemy(0)), -1) << "beyond 80 for other cues";
  EXPECT_EQ(SoundPlayAtObject(kCry, 1.0f, nullptr), -1);
  Fake().enemies[0].appeared = false;
  EXPECT_EQ(SoundPlayAtObject(kCry, 1.0f, FakeEnemy(0)), -1);
}

TEST_F(SoundTest, UnloadingASheetWhoseVoicesDoNotEndReturnsAndFreesThem) {
  // Playing, its stop is the kit's releasing one, which ends only as the
  // output mixes; nothing mixes here.
  int32_t v = SoundPlay(kShot, 1.0f);
  ASSERT_GE(v, 0);
  Mix(kKitPeriod);
  ASSERT_EQ(Voice(v).status, kKitPlaying);
  SoundUnloadSheet(7);
  SoundVoiceView view;
  EXPECT_FALSE(SoundVoiceInfo(uint32_t(v), &view));
  EXPECT_FALSE(SoundSheetLoaded(7));
  EXPECT_EQ(SoundPlay(kShot, 1.0f), -1);
}

// The loudest sample of the next frames the kit mixes.
int Loudest(uint32_t frames) {
  std::vector<int16_t> out(2 * frames);
  KitMix(out.data(), frames);
  int loudest = 0;
  for (int16_t s : out) loudest = std::max(loudest, std::abs(int(s)));
  return loudest;
}

// The test menu's two volumes: GUN SPEAKER VOLUME sets the level of the gun
// speakers' lines and nothing else, MAIN VOLUME that of the rest.
TEST_F(SoundTest, TheGunSpeakerVolumeSetsTheGunLinesLevelAndTheMainVolumeTheRest) {
  const int32_t kGunLine = 3 << 8 | 1;
  ASSERT_NE(SoundCueRowOf(kGunLine), nullptr);
  // The loudest sample of the cue's first tenth of a second at these settings.
  auto loudest = [](int32_t cue, int32_t voice, uint8_t main, uint8_t gun) {
    SoundStopAll();
    Ticks(1);
    Mix(4 * kKitPeriod);
    GetGameSettings()[kSettingMainVolume] = main;
    GetGameSettings()[kSettingGunVolume] = gun;
    const int32_t v = voice >= 0 ? SoundPlayOnVoice(voice, cue, 1.0f) : SoundPlay(cue, 1.0f);
    EXPECT_GE(v, 0);
    Ticks(1);
    return Loudest(4800);
  };
  const int gun_full = loudest(kGunLine, 3, 15, 15), main_full = loudest(kShot, -1, 15, 15);
  ASSERT_GT(gun_full, 1000);
  ASSERT_GT(main_full, 1000);
  struct Case {
    uint8_t main, gun;
  };
  for (const Case& c : {Case{15, 5}, Case{15, 0}, Case{5, 15}, Case{0, 10}}) {
    SCOPED_TRACE(testing::Message() << "main " << int(c.main) << ", gun " << int(c.gun));
    EXPECT_NEAR(loudest(kGunLine, 3, c.main, c.gun), gun_full * c.gun / 15.0, gun_full * 0.05 + 2);
    EXPECT_NEAR(loudest(kShot, -1, c.main, c.gun), main_full * c.main / 15.0, main_full * 0.05 + 2);
  }
}

// A cue its loaded sheet lacks (the result's clear line and cut-in chime were
// missing from the demo banks once): nothing sounds in its place, not the
// voice's last cue either; the voice's record goes at the sound thread's
// next tick, and every later call by that voice finds no record and writes
// none (the sanitizer build checks each one), until a new play takes the
// voice again.
TEST_F(SoundTest, ACueItsSheetLacksSoundsNothingAndItsVoiceRecordGoesAtTheNextTick) {
  const int32_t kAbsentLine = 4 << 8 | 250, kAbsentChime = 7 << 8 | 250;
  const int32_t kLine = 4 << 8 | 40;
  ASSERT_EQ(SoundCueRowOf(kAbsentLine), nullptr);
  ASSERT_EQ(SoundCueRowOf(kAbsentChime), nullptr);
  ASSERT_NE(SoundCueRowOf(kLine), nullptr);
  struct Case {
    const char* name;
    int32_t voice;  // -1: a pool voice, the one the shot took
    int32_t before, absent;
  };
  const Case cases[] = {
      {"the announcer's voice", kVoiceAnnouncer, kLine, kAbsentLine},
      {"a pool voice", -1, kShot, kAbsentChime},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t v = c.voice >= 0 ? SoundPlayOnVoice(c.voice, c.before, 1.0f) : SoundPlay(c.before, 1.0f);
    ASSERT_GE(v, 0);
    ASSERT_GT(Loudest(kKitPeriod), 0);
    ASSERT_TRUE(SoundIsVoicePlaying(uint32_t(v)));
    SoundPlayOnVoice(v, c.absent, 1.0f);
    EXPECT_FALSE(SoundIsVoicePlaying(uint32_t(v)));
    EXPECT_EQ(Loudest(4 * kKitPeriod), 0);
    Ticks(1);
    SoundVoiceView view;
    EXPECT_FALSE(SoundVoiceInfo(uint32_t(v), &view)) << "the record went at the tick";
    SoundFadeVoice(uint32_t(v), 0.5f, 10, true);
    SoundSetVoiceVolume(uint32_t(v), 0.3f);
    SoundUpdateVoice3DNear(uint32_t(v), 0.0f, 0.0f, -10.0f);
    EXPECT_FALSE(SoundIsVoiceFading(uint32_t(v)));
    EXPECT_EQ(SoundGetVoiceCue(uint32_t(v)), -1);
    EXPECT_EQ(SoundGetVoiceVolume(uint32_t(v)), 0.0f);
    SoundStopVoice(uint32_t(v));
    Ticks(3);
    EXPECT_EQ(SoundPlayOnVoice(v, c.before, 1.0f), v);
    EXPECT_TRUE(SoundIsVoicePlaying(uint32_t(v)));
    EXPECT_GT(Loudest(kKitPeriod), 0);
    SoundStopVoice(uint32_t(v));
    Ticks(1);
  }
  // A pool play of an absent cue keeps no record past the tick either.
  const int32_t pool = SoundPlay(kAbsentChime, 1.0f);
  ASSERT_GE(pool, kSoundFirstPoolVoice);
  EXPECT_FALSE(SoundIsVoicePlaying(uint32_t(pool)));
  Ticks(1);
  SoundVoiceView view;
  EXPECT_FALSE(SoundVoiceInfo(uint32_t(pool), &view));
}

TEST_F(SoundTest, CueTypesAndClassesOutsideTheirTablesAreZero) {
  struct Case {
    int32_t cue;
    int32_t type, voice_class, navigator_class;
  };
  const Case cases[] = {
      {5 << 8 | 0, 2, 0, 30},     {5 << 8 | 200, 0, 0, 0}, {20 << 8 | 10, 6, 0, 30}, {20 << 8 | 16, 0, 0, 30},
      {8 << 8 | 61, 6, 0, 50},    {4 << 8 | 255, 4, 0, 0}, {3 << 8 | 117, 4, 50, 0}, {-1, 0, 0, 0},
      {22 << 8, 0, 0, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cue);
    EXPECT_EQ(SoundCueType(c.cue), c.type);
    EXPECT_EQ(VoiceClass(c.cue), c.voice_class);
    EXPECT_EQ(NavigatorClass(c.cue), c.navigator_class);
  }
  EXPECT_EQ(SoundCuePriority(20 << 8 | 10), 6);
  EXPECT_EQ(SoundCuePriority(0), 12);
}
}  // namespace

namespace {
TEST_F(SoundTest, PausedVoicesNeitherFadeNorEndUntilResumed) {
  int32_t v = SoundPlayOnVoice(kVoiceMusic, 13, 0.0f);
  SoundFadeVoice(uint32_t(v), 1.0f, 10, false);
  SoundPauseAll();
  Ticks(20);
  EXPECT_EQ(Voice(v).volume, 0.0f);
  EXPECT_TRUE(SoundIsVoiceFading(uint32_t(v)));
  SoundResumeAll();
  Ticks(11);
  EXPECT_EQ(Voice(v).volume, 1.0f);
  EXPECT_FALSE(SoundIsVoiceFading(uint32_t(v)));
}
}  // namespace
