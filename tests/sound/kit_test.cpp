#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/sound_kit.h"
#include "platform/sound_out.h"
#include "sound/sound_header.h"
#include "tests/scratch_folder.h"
#include "tools/lib/csf_writer.h"
#include "tools/lib/wave_writer.h"

namespace {
const double kPi = 3.14159265358979323846;
const float kAmp = 12000.0f;

std::vector<int16_t> Tone(double hz, uint32_t rate, uint32_t frames, float amp = kAmp) {
  std::vector<int16_t> s(frames);
  for (uint32_t i = 0; i < frames; ++i) s[i] = int16_t(std::lrint(amp * std::sin(2 * kPi * hz * i / rate)));
  return s;
}

// Amplitude of the frequency hz in every second sample from first on (one
// channel of interleaved stereo), by Goertzel.
double Goertzel(const std::vector<int16_t>& stereo, int channel, double hz, size_t from = 0, size_t frames = 0) {
  size_t n = frames ? frames : stereo.size() / 2 - from;
  double w = 2 * kPi * hz / kKitRate;
  double c = 2 * std::cos(w), s1 = 0, s2 = 0;
  for (size_t i = 0; i < n; ++i) {
    double s0 = stereo[2 * (from + i) + channel] + c * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  double power = s1 * s1 + s2 * s2 - c * s1 * s2;
  return 2 * std::sqrt(std::max(0.0, power)) / double(n);
}

double Peak(const std::vector<int16_t>& stereo, int channel, size_t from, size_t to) {
  double p = 0;
  for (size_t i = from; i < to; ++i) p = std::max(p, std::fabs(double(stereo[2 * i + channel])));
  return p;
}

// A sheet of tones: cue 1 a one-shot 1 kHz tone at 48 kHz, cue 2 a looped
// 1 kHz tone (an exact number of periods), cue 3 a 3 kHz tone at 24 kHz,
// cue 4 both 1 kHz and 3 kHz as children, cue 5 the loop with a "Volume"
// control curve.
std::vector<uint8_t> ToneSheet() {
  CsfSheet s;
  s.elements.push_back({"one", 0, WriteKpsd({48000, 1, kWaveLinear16}, Tone(1000, 48000, 24000)), 0, ""});
  s.elements.push_back({"loop", 0, WriteKpsd({48000, 1, kWaveLinear16}, Tone(1000, 48000, 480)), 1, ""});
  s.elements.push_back({"high", 0, WriteWav({24000, 1, kWaveLinear16}, Tone(3000, 24000, 12000)), 0, ""});
  CsfSynth one;
  one.name = "one";
  one.target = "one";
  CsfSynth loop = one;
  loop.name = loop.target = "loop";
  loop.loop_milli = 1000;
  CsfSynth high = one;
  high.name = high.target = "high";
  CsfSynth both;
  both.name = "both";
  both.type = 1;
  both.target = "one\nhigh";
  CsfSynth curved = loop;
  curved.name = "curved";
  curved.curves = "volume";
  s.synths = {one, loop, high, both, curved};
  s.curves.push_back({"volume", "Volume", {{0.0f, 0.0f}, {1.0f, 1.0f}}});
  s.cues = {{"one", 1, "one"}, {"loop", 2, "loop"}, {"high", 3, "high"}, {"both", 4, "both"}, {"curved", 5, "curved"}};
  return WriteCueSheet(s);
}

class Kit : public ::testing::Test {
 protected:
  void SetUp() override {
    KitReset();
    bytes_ = ToneSheet();
    sheet_ = KitCueSheet_Create();
    ASSERT_TRUE(KitCueSheet_SetMemory(sheet_, bytes_.data(), bytes_.size()));
    object_ = KitSoundObject_Create("sound_manager");
    ASSERT_TRUE(KitSoundObject_Attach(object_, sheet_));
  }
  void TearDown() override {
    KitSoundObject_Destroy(object_);
    KitCueSheet_Destroy(sheet_);
  }
  KitPlayer* Play(uint32_t id, float pan = 0.0f) {
    KitPlayer* p = KitPlayer_Create(object_);
    EXPECT_NE(p, nullptr);
    EXPECT_TRUE(KitPlayer_SetCueById(p, sheet_, id));
    KitPlayer_SetPan(p, pan);
    KitPlayer_Start(p);
    return p;
  }
  std::vector<int16_t> Mix(uint32_t frames) {
    std::vector<int16_t> out(2 * frames);
    KitMix(out.data(), frames);
    return out;
  }
  std::vector<uint8_t> bytes_;
  KitCueSheet* sheet_ = nullptr;
  KitSoundObject* object_ = nullptr;
};
}  // namespace

TEST_F(Kit, ToneComesOutOfTheWavSinkWithItsFrequencyLevelAndPan) {
  struct Case {
    float pan;
    double left, right;  // expected amplitude share of each side
  };
  const Case cases[] = {
      {0.0f, std::cos(kPi / 4), std::sin(kPi / 4)},
      {-1.0f, 1.0, 0.0},
      {1.0f, 0.0, 1.0},
      {0.5f, std::cos(3 * kPi / 8), std::sin(3 * kPi / 8)},
  };
  std::string path = TestScratchDir() + "kit_sink.wav";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pan);
    KitReset();
    KitPlayer* p = Play(1, c.pan);
    KitWavSink sink{};
    ASSERT_TRUE(KitWavSink_Open(&sink, path.c_str()));
    for (int i = 0; i < 100; ++i) {
      std::vector<int16_t> block = Mix(100);
      KitWavSink_Write(&sink, block.data(), 100);
    }
    KitWavSink_Close(&sink);
    EXPECT_EQ(KitPlayer_GetStatus(p), kKitPlaying);

    FILE* f = fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::vector<uint8_t> file(1 << 16);
    file.resize(fread(file.data(), 1, file.size(), f));
    fclose(f);
    KadbHandle h{};
    ASSERT_EQ(KADB_DecodeHeader(&h, file.data(), file.size()), 44);
    EXPECT_EQ(h.header.sample_rate, uint32_t(kKitRate));
    EXPECT_EQ(h.header.channels, 2);
    ASSERT_EQ(h.header.total_samples, 10000u);
    std::vector<int16_t> out(2 * 10000);
    ASSERT_EQ(KADB_DecodePcm(&h, file.data(), file.size(), out.data(), 10000), 10000);
    for (int ch = 0; ch < 2; ++ch) {
      double share = ch ? c.right : c.left;
      EXPECT_NEAR(Goertzel(out, ch, 1000), kAmp * share, 60.0);
      EXPECT_LT(Goertzel(out, ch, 1500), 30.0);
    }
    KitPlayer_Destroy(p);
  }
  unlink(path.c_str());
}

// A disk that fills (here a file-size limit) ends the recording at its
// last whole frame, with one line, and a header that counts what is there.
TEST(WavSink, AFullDiskStopsTheRecordingOnceWithAHeaderThatMatchesTheFile) {
  struct Case {
    const char* name;
    rlim_t limit;      // bytes the file may grow to
    uint64_t frames;   // whole frames kept
  };
  const Case cases[] = {
      {"full in the middle of a frame", 44 + 4 * 1000 + 2, 1000},
      {"full on a frame's end", 44 + 4 * 5000, 5000},
      {"full one frame short of the first second", 44 + 4 * 48000 - 4, 47999},
  };
  const std::string path = TestScratchDir() + "full_disk.wav";
  std::vector<int16_t> block(2 * 700, 1234);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KitWavSink sink{};
    ASSERT_TRUE(KitWavSink_Open(&sink, path.c_str()));
    struct rlimit old_limit;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    struct rlimit limit = old_limit;
    limit.rlim_cur = c.limit;
    sighandler_t old_handler = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    testing::internal::CaptureStderr();
    for (int i = 0; i < 200; ++i) KitWavSink_Write(&sink, block.data(), 700);  // far past the limit
    KitWavSink_Close(&sink);
    std::string said = testing::internal::GetCapturedStderr();
    setrlimit(RLIMIT_FSIZE, &old_limit);
    signal(SIGXFSZ, old_handler);

    EXPECT_EQ(said, "KitWavSink_Write: " + path + ": File too large; the recording stops at " +
                        std::to_string(c.frames) + " frames\n");
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(uint64_t(st.st_size), 44 + 4 * c.frames);
    std::vector<uint8_t> file(st.st_size);
    FILE* f = fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(fread(file.data(), 1, file.size(), f), file.size());
    fclose(f);
    auto le32 = [&](size_t at) { return uint32_t(file[at] | file[at + 1] << 8 | file[at + 2] << 16 | file[at + 3] << 24); };
    EXPECT_EQ(le32(4), 36 + 4 * c.frames) << "RIFF size";
    EXPECT_EQ(le32(40), 4 * c.frames) << "data size";
  }
  unlink(path.c_str());
}

TEST_F(Kit, TwoVoicesSumAndPitchFollowsTheRate) {
  KitPlayer* a = Play(1);
  KitPlayer* b = Play(3);  // a 3 kHz tone stored at 24 kHz
  std::vector<int16_t> out = Mix(9600);
  EXPECT_NEAR(Goertzel(out, 0, 1000), kAmp * std::cos(kPi / 4), 60.0);
  // Linear interpolation from 24 kHz takes a few percent off 3 kHz.
  EXPECT_NEAR(Goertzel(out, 0, 3000), kAmp * std::cos(kPi / 4), kAmp * 0.05);
  KitPlayer_Destroy(a);
  KitPlayer_Destroy(b);

  // One cue of two children plays both; a pitch of +12 doubles them.
  KitPlayer* both = KitPlayer_Create(object_);
  ASSERT_TRUE(KitPlayer_SetCueById(both, sheet_, 4));
  KitPlayer_SetPitch(both, 12.0f);
  KitPlayer_Start(both);
  out = Mix(9600);
  EXPECT_NEAR(Goertzel(out, 1, 2000), kAmp * std::sin(kPi / 4), 120.0);
  EXPECT_NEAR(Goertzel(out, 1, 6000), kAmp * std::sin(kPi / 4), 200.0);
  EXPECT_LT(Goertzel(out, 1, 1000), 60.0);
}

// Four full-left tones sum past full scale: the mix is turned down to its
// ceiling (-1 dBFS) instead of clipping; once they stop the gain comes back,
// and a single tone plays at its own level again.
TEST_F(Kit, TheSummedMixIsLimitedBelowFullScaleAndRecovers) {
  const double kCeiling = 29204;
  std::vector<KitPlayer*> loud;
  for (int i = 0; i < 4; ++i) loud.push_back(Play(1, -1.0f));
  std::vector<int16_t> out = Mix(4800);
  EXPECT_LE(Peak(out, 0, 0, 4800), kCeiling);
  EXPECT_GT(Peak(out, 0, 0, 4800), 0.95 * kCeiling) << "turned down, not away";
  for (KitPlayer* p : loud) KitPlayer_Destroy(p);
  Mix(48000);
  KitPlayer* one = Play(1, -1.0f);
  out = Mix(9600);
  EXPECT_NEAR(Goertzel(out, 0, 1000), kAmp, 60.0);
  KitPlayer_Destroy(one);
}

TEST_F(Kit, LoopRepeatsSeamlesslyAndOneShotsEnd) {
  KitPlayer* loop = Play(2, -1.0f);
  std::vector<int16_t> out = Mix(480 * 10 + 77);
  // Across every seam the output is the unbroken sine.
  double worst = 0;
  for (size_t i = 0; i < out.size() / 2; ++i) {
    double want = kAmp * std::sin(2 * kPi * 1000.0 * double(i) / kKitRate);
    worst = std::max(worst, std::fabs(out[2 * i] - want));
  }
  EXPECT_LT(worst, 3.0);
  EXPECT_EQ(KitPlayer_GetStatus(loop), kKitPlaying);

  KitPlayer* one = Play(1);
  EXPECT_EQ(KitPlayer_GetStatus(one), kKitPreparing);
  Mix(24000 + kKitPeriod);
  EXPECT_EQ(KitPlayer_GetStatus(one), kKitEnded);
  EXPECT_EQ(KitPlayer_GetStatus(loop), kKitPlaying);
}

TEST_F(Kit, StopEndsWithinOneMixPeriod) {
  for (int32_t mode : {kKitStopNow, kKitStopRelease}) {
    SCOPED_TRACE(mode);
    KitPlayer* p = Play(2);
    Mix(1000);
    KitPlayer_Stop(p, mode);
    std::vector<int16_t> tail = Mix(kKitPeriod);
    EXPECT_EQ(KitPlayer_GetStatus(p), kKitStopped);
    std::vector<int16_t> after = Mix(kKitPeriod);
    EXPECT_EQ(Peak(after, 0, 0, kKitPeriod), 0.0);
    EXPECT_EQ(Peak(after, 1, 0, kKitPeriod), 0.0);
    // The releasing stop fades rather than cuts: its last frames are quiet.
    if (mode == kKitStopRelease) {
      EXPECT_LT(Peak(tail, 0, kKitPeriod - 8, kKitPeriod), kAmp * 0.1);
    }
    KitPlayer_Destroy(p);
  }
}

// A cue id the sheet lacks: whether the player's last cue still plays or is
// releasing, the player is stopped and silent at once, and a start after
// it starts nothing.
TEST_F(Kit, ACueTheSheetLacksLeavesThePlayerStoppedAndSilent) {
  for (bool releasing : {false, true}) {
    SCOPED_TRACE(releasing ? "releasing" : "playing");
    KitPlayer* p = Play(2);
    Mix(1000);
    ASSERT_EQ(KitPlayer_GetStatus(p), kKitPlaying);
    if (releasing) KitPlayer_Stop(p, kKitStopRelease);
    EXPECT_FALSE(KitPlayer_SetCueById(p, sheet_, 99));
    EXPECT_EQ(KitPlayer_GetStatus(p), kKitStopped);
    KitPlayer_Start(p);
    EXPECT_EQ(KitPlayer_GetStatus(p), kKitStopped);
    std::vector<int16_t> out = Mix(kKitPeriod);
    EXPECT_EQ(Peak(out, 0, 0, kKitPeriod), 0.0);
    EXPECT_EQ(Peak(out, 1, 0, kKitPeriod), 0.0);
    EXPECT_EQ(KitPlayer_GetStatus(p), kKitStopped);
    KitPlayer_Destroy(p);
  }
}

// A player given a cue of another sheet while its last cue still releases
// keeps those voices until it starts; the last sheet's unload in between
// silences them, as it does its own players.
TEST_F(Kit, UnloadSilencesReleasingVoicesOfAPlayerGivenAnotherSheetsCue) {
  std::vector<uint8_t> other_bytes = ToneSheet();
  KitCueSheet* other = KitCueSheet_Create();
  ASSERT_TRUE(KitCueSheet_SetMemory(other, other_bytes.data(), other_bytes.size()));
  ASSERT_TRUE(KitSoundObject_Attach(object_, other));
  KitPlayer* p = Play(2);
  Mix(1000);
  KitPlayer_Stop(p, kKitStopRelease);
  ASSERT_TRUE(KitPlayer_SetCueById(p, other, 1));
  KitSoundObject_Detach(object_, sheet_);
  KitCueSheet_Destroy(sheet_);
  sheet_ = nullptr;
  std::vector<int16_t> out = Mix(kKitPeriod);
  EXPECT_EQ(Peak(out, 0, 0, kKitPeriod), 0.0);
  EXPECT_EQ(Peak(out, 1, 0, kKitPeriod), 0.0);
  // The new cue plays from its own sheet.
  KitPlayer_Start(p);
  out = Mix(4800);
  EXPECT_NEAR(Goertzel(out, 0, 1000), kAmp * std::cos(kPi / 4), 60.0);
  KitPlayer_Destroy(p);
  KitSoundObject_Detach(object_, other);
  KitCueSheet_Destroy(other);
}

TEST_F(Kit, VolumeAndControlCurvesTakeEffectWhenApplied) {
  KitPlayer* p = Play(5);
  KitPlayer_SetControl(p, "Volume", 0.25f);
  std::vector<int16_t> before = Mix(4800);
  EXPECT_NEAR(Goertzel(before, 0, 1000), kAmp * std::cos(kPi / 4), 60.0);  // not applied yet
  KitPlayer_Update(p);
  Mix(kKitPeriod);  // the ramp to the new gain
  std::vector<int16_t> out = Mix(4800);
  EXPECT_NEAR(Goertzel(out, 0, 1000), 0.25 * kAmp * std::cos(kPi / 4), 40.0);
  KitPlayer_SetVolume(p, 0.5f);
  KitPlayer_Update(p);
  Mix(kKitPeriod);
  out = Mix(4800);
  EXPECT_NEAR(Goertzel(out, 0, 1000), 0.125 * kAmp * std::cos(kPi / 4), 30.0);

  char names[16][kCueNameSize];
  EXPECT_EQ(KitCueSheet_GetControlNames(sheet_, 4, names, 16), 1);
  EXPECT_STREQ(names[0], "Volume");
}

TEST_F(Kit, PlayersArePooledAndPausedObjectsAreSilent) {
  std::vector<KitPlayer*> players;
  for (int i = 0; i < kKitPlayers; ++i) players.push_back(KitPlayer_Create(object_));
  EXPECT_EQ(KitPlayer_Create(object_), nullptr);
  for (KitPlayer* p : players) KitPlayer_Destroy(p);

  KitPlayer* p = Play(2);
  KitSoundObject_Pause(object_, 1);
  EXPECT_TRUE(KitPlayer_IsPaused(p));
  std::vector<int16_t> out = Mix(1000);
  EXPECT_EQ(Peak(out, 0, 0, 1000), 0.0);
  KitSoundObject_Pause(object_, 0);
  out = Mix(1000);
  EXPECT_GT(Peak(out, 0, 0, 1000), kAmp * 0.5);
}

TEST(KitOutput, FallbackRunsWithoutADeviceAndNeverBlocks) {
  KitReset();
  KitOutputOptions options{};
  options.fallback = kKitFallbackWav;
  options.try_device = false;
  std::string path = TestScratchDir() + "kit_out.wav";
  snprintf(options.wav_path, sizeof options.wav_path, "%s", path.c_str());
  KitSmpSoundOutput* out = KitSmpSoundOutput_CreateThread(&options);
  KitSmpSoundOutput_SetCallback(out, KitOutputMixCallback, nullptr);
  ASSERT_TRUE(KitSmpSoundOutput_Start(out));
  // The thread mixes on its own; wait on its output, not on a time.
  for (int i = 0; i < 2000 && KitMixedFrames() == 0; ++i) usleep(1000);
  KitSmpSoundOutput_Destroy(out);
  EXPECT_GT(KitMixedFrames(), 0u);
  FILE* f = fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::vector<uint8_t> file(44 + 4 * KitMixedFrames() + 1);
  file.resize(fread(file.data(), 1, file.size(), f));
  fclose(f);
  // The header's count is backed by the frames written after it.
  KadbHandle h{};
  EXPECT_EQ(KADB_DecodeHeader(&h, file.data(), file.size()), 44);
  EXPECT_EQ(h.header.total_samples, KitMixedFrames());
  EXPECT_EQ(file.size(), 44 + 4 * KitMixedFrames());
  unlink(path.c_str());

  char wav[64];
  EXPECT_TRUE(KitOutputWavPath("/home/disk0/data/", wav, sizeof wav));
  EXPECT_STREQ(wav, "/home/disk0/data.sound_out.wav");
}

namespace {
// A sheet whose one cue plays the streamed element "s.kpsd".
std::vector<uint8_t> StreamSheet() {
  CsfSheet s;
  s.elements.push_back({"s", 5, {}, 0, "s.kpsd"});
  CsfSynth synth;
  synth.name = synth.target = "s";
  s.synths = {synth};
  s.cues = {{"s", 1, "s"}};
  return WriteCueSheet(s);
}

enum FileMade { kRegular, kFifo, kFolder, kSparse };

// Makes path as asked: the bytes, a FIFO without a writer, a folder, or a
// sparse file one byte past `limit`.
void MakeFile(const std::string& path, FileMade made, const std::vector<uint8_t>& bytes, uint64_t limit) {
  if (made == kFifo) {
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  } else if (made == kFolder) {
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
  } else {
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    if (made == kRegular) fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    if (made == kSparse) {
      ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(limit + 1)), 0);
    }
  }
}
}  // namespace

// Banks and stream files come through the data files' one opening: one that
// is a FIFO, a folder or larger than the kit's sound memory fails at once
// (no wait for a writer, no allocation of its size) with its reason, and
// nothing plays from it.
TEST(KitFiles, BanksAndStreamsThatNoReaderCanUseFailWithTheirLine) {
  struct Case {
    const char* what;
    FileMade made;
    const char* says;  // null: it loads and plays
  };
  const Case cases[] = {
      {"a regular file", kRegular, nullptr},
      {"a FIFO", kFifo, "a FIFO, not a regular file"},
      {"a folder", kFolder, "a folder, not a regular file"},
      {"a sparse file past the sound memory", kSparse, "bytes, larger than the 33554432 its reader can use"},
  };
  const std::vector<uint8_t> stream_sheet = StreamSheet();
  const std::vector<uint8_t> stream = WriteKpsd({48000, 1, kWaveLinear16}, Tone(1000, 48000, 4800));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KitReset();
    ScratchFolder dir("dino_kit_files");
    ASSERT_FALSE(dir.dir.empty());
    const std::string bank = dir.dir + "/bank.csf";
    MakeFile(bank, c.made, ToneSheet(), kKitSheetMaxBytes);
    KitCueSheet* sheet = KitCueSheet_Create();
    testing::internal::CaptureStderr();
    KitCueSheet_LoadFile(sheet, bank.c_str());
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(KitCueSheet_GetStatus(sheet), c.says ? kKitFailed : kKitLoaded);
    if (c.says) {
      EXPECT_EQ(log, "KitCueSheet_LoadFile: E2007030209A:Failed in KitFsLoader::Load() (" + bank + ": " +
                         (c.made == kSparse ? "33554433 " : "") + c.says + ")\n");
    } else {
      EXPECT_EQ(log, "");
    }
    KitCueSheet_Destroy(sheet);

    // The stream file of a loaded sheet, read when its cue starts.
    MakeFile(dir.dir + "/s.kpsd", c.made, stream, kKitStreamMaxBytes);
    sheet = KitCueSheet_Create();
    ASSERT_TRUE(KitCueSheet_SetMemory(sheet, stream_sheet.data(), stream_sheet.size()));
    ASSERT_TRUE(KitCueSheet_SetStreamDir(sheet, dir.dir.c_str()));
    KitSoundObject* object = KitSoundObject_Create("streams");
    ASSERT_TRUE(KitSoundObject_Attach(object, sheet));
    KitPlayer* p = KitPlayer_Create(object);
    ASSERT_TRUE(KitPlayer_SetCueById(p, sheet, 1));
    testing::internal::CaptureStderr();
    KitPlayer_Start(p);
    log = testing::internal::GetCapturedStderr();
    std::vector<int16_t> out(2 * kKitPeriod);
    KitMix(out.data(), kKitPeriod);
    if (c.says) {
      EXPECT_EQ(log, "KitPlayer_Start: stream file " + dir.dir + "/s.kpsd: " +
                         (c.made == kSparse ? "33554433 " : "") + c.says + "\n");
      EXPECT_EQ(Peak(out, 0, 0, kKitPeriod), 0.0);
    } else {
      EXPECT_EQ(log, "");
      EXPECT_GT(Peak(out, 0, 0, kKitPeriod), 1000.0);
    }
    KitPlayer_Destroy(p);
    KitSoundObject_Destroy(object);
    KitCueSheet_Destroy(sheet);
  }
}
