#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/kit_wave.h"
#include "tools/lib/wave_writer.h"

namespace {
std::vector<int16_t> Ramp(size_t frames, int channels) {
  std::vector<int16_t> s(frames * channels);
  for (size_t i = 0; i < s.size(); ++i) s[i] = int16_t((int(i) * 991) % 60000 - 30000);
  return s;
}

void Put(std::vector<uint8_t>& b, size_t at, uint32_t v, bool big) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * (big ? 3 - i : i)));
}

std::vector<uint8_t> Cut(std::vector<uint8_t> b, size_t length) {
  b.resize(length);
  return b;
}

// A RIFF file whose data chunk has an odd length: the pad byte that keeps
// the next chunk on an even offset, then that chunk when one is named, with
// the RIFF size grown to match.
std::vector<uint8_t> PaddedRiff(std::vector<uint8_t> b, const char* next) {
  b.push_back(0x7F);  // pad: a sample value if it were played
  if (next != nullptr) {
    b.insert(b.end(), next, next + 4);
    const uint8_t body[] = {4, 0, 0, 0, 'I', 'N', 'F', 'O'};
    b.insert(b.end(), body, body + sizeof body);
  }
  Put(b, 4, uint32_t(b.size() - 8), false);
  return b;
}

size_t Chunk(const std::vector<uint8_t>& b, const char* tag) {
  for (size_t i = 12; i + 4 <= b.size(); ++i) {
    if (memcmp(&b[i], tag, 4) == 0) return i;
  }
  return 0;
}
}  // namespace

// The players' sample buffer holds the frames the file backs and no more,
// whatever the header claims; each bad header costs one line.
TEST(KitWave, SampleBufferIsSizedFromTheAudioPresent) {
  const std::vector<uint8_t> wav = WriteWav({22050, 1, kWaveLinear16}, Ramp(1000, 1));
  const std::vector<uint8_t> wav8 = WriteWav({11025, 2, kWaveLinear8}, Ramp(1000, 2));
  const std::vector<uint8_t> au = WriteAu({8000, 2, kWaveLinear16}, Ramp(1000, 2));
  const std::vector<uint8_t> aiff = WriteAiff({22050, 1, kWaveLinear16}, Ramp(1000, 1));
  const std::vector<uint8_t> kpsd = WriteKpsd({48000, 2, kWaveLinear16}, Ramp(1000, 2));
  const std::vector<uint8_t> wav_odd = WriteWav({22050, 1, kWaveLinear8}, Ramp(3307, 1));
  std::vector<uint8_t> wav_ones = wav, aiff_count = aiff, aiff_past = aiff;
  Put(wav_ones, 40, 0xFFFFFFFFu, false);
  Put(aiff_count, Chunk(aiff, "COMM") + 10, 0x7FFFFFFFu, true);
  // A count the file could hold ten times over: the offset alone must not
  // size anything.
  Put(aiff_past, Chunk(aiff, "COMM") + 10, 100000, true);
  Put(aiff_past, Chunk(aiff, "SSND") + 8, 5000, true);

  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    bool ok;
    uint32_t frames;
    uint8_t channels;
    size_t lines;  // logged
  };
  const Case cases[] = {
      {"wav good", wav, true, 1000, 1, 0},
      {"wav 8-bit stereo good", wav8, true, 1000, 2, 0},
      {"au good", au, true, 1000, 2, 0},
      {"aiff good", aiff, true, 1000, 1, 0},
      {"kpsd good", kpsd, true, 1000, 2, 0},
      {"wav data length all ones", wav_ones, true, 1000, 1, 1},
      {"wav 8-bit odd data chunk, its pad byte last", PaddedRiff(wav_odd, nullptr), true, 3307, 1, 0},
      {"wav 8-bit odd data chunk, pad byte and a LIST chunk", PaddedRiff(wav_odd, "LIST"), true, 3307, 1, 0},
      {"wav cut in half", Cut(wav, 44 + 1000), true, 500, 1, 1},
      {"wav 8-bit stereo cut inside a frame", Cut(wav8, 44 + 601), true, 300, 2, 1},
      {"au cut in half", Cut(au, 24 + 2000), true, 500, 2, 1},
      {"aiff comm count 0x7FFFFFFF", aiff_count, true, 1000, 1, 1},
      {"aiff ssnd offset past the data", aiff_past, false, 0, 0, 1},
      {"wav header alone", Cut(wav, 44), false, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KitPcm pcm;
    ::testing::internal::CaptureStderr();
    bool ok = KitDecodeWave(c.file.data(), c.file.size(), &pcm);
    std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(size_t(std::count(log.begin(), log.end(), '\n')), c.lines) << log;
    EXPECT_EQ(pcm.frames, c.frames);
    EXPECT_EQ(pcm.channels, c.channels);
    EXPECT_LE(pcm.samples.capacity(), size_t(c.frames) * c.channels);
    if (!ok) continue;
    std::vector<int16_t> source = Ramp(c.frames, c.channels);
    EXPECT_EQ(pcm.samples.size(), source.size());
    source.resize(pcm.samples.size());
    if (c.file[0] == 'R' && c.file[34] == 8) {
      for (int16_t& s : source) s = int16_t(s & ~0xFF);  // 8-bit keeps the top byte
    }
    EXPECT_EQ(pcm.samples, source);
  }
}
