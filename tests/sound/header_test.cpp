#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "sound/sound_header.h"
#include "tools/lib/wave_writer.h"

namespace {
std::vector<int16_t> Ramp(size_t frames, int channels) {
  std::vector<int16_t> s(frames * channels);
  for (size_t i = 0; i < s.size(); ++i) s[i] = int16_t((int(i) * 997) % 60000 - 30000);
  return s;
}

void PutBe(std::vector<uint8_t>& b, size_t at, uint32_t v, int n) {
  for (int i = 0; i < n; ++i) b[at + i] = uint8_t(v >> (8 * (n - 1 - i)));
}

int32_t Decode(KadbHandle& h, const std::vector<uint8_t>& b) { return KADB_DecodeHeader(&h, b.data(), b.size()); }
}  // namespace

TEST(SoundHeader, WrittenFilesGiveRateChannelsAndFrames) {
  using Writer = std::vector<uint8_t> (*)(const WaveDesc&, const std::vector<int16_t>&);
  struct Case {
    const char* what;
    Writer write;
    WaveDesc desc;
    uint8_t kind;
    uint8_t sub;
    int tolerance;  // of the decoded samples against the 16-bit source
  };
  const Case cases[] = {
      {"wav 16 mono 48k", WriteWav, {48000, 1, kWaveLinear16}, kKadbWav, kKadbLinear16, 0},
      {"wav 16 stereo 44k1", WriteWav, {44100, 2, kWaveLinear16}, kKadbWav, kKadbLinear16, 0},
      {"wav 8 unsigned mono 22k05", WriteWav, {22050, 1, kWaveLinear8}, kKadbWav, kKadbLinear8, 256},
      {"aiff 16 stereo 22k05", WriteAiff, {22050, 2, kWaveLinear16}, kKadbAiff, kKadbLinear16, 0},
      {"aiff 8 mono 8k", WriteAiff, {8000, 1, kWaveLinear8}, kKadbAiff, kKadbLinear8, 256},
      {"aiff 16 mono 48k", WriteAiff, {48000, 1, kWaveLinear16}, kKadbAiff, kKadbLinear16, 0},
      {"au 16 stereo 32k", WriteAu, {32000, 2, kWaveLinear16}, kKadbAu, kKadbLinear16, 0},
      {"au 8 mono 11k025", WriteAu, {11025, 1, kWaveLinear8}, kKadbAu, kKadbLinear8, 256},
      {"au mu-law mono 8k", WriteAu, {8000, 1, kWaveMuLaw}, kKadbAu, kKadbThirdCoding, 1100},
      {"kpsd stereo 48k", WriteKpsd, {48000, 2, kWaveLinear16}, kKadbKpsd, kKadbLinear16, 0},
      {"kpsd mono 24k", WriteKpsd, {24000, 1, kWaveLinear16}, kKadbKpsd, kKadbLinear16, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t frames = 301;
    std::vector<int16_t> src = Ramp(frames, c.desc.channels);
    std::vector<uint8_t> file = c.write(c.desc, src);
    KadbHandle h{};
    int32_t header = Decode(h, file);
    ASSERT_GT(header, 0);
    EXPECT_EQ(h.header.kind, c.kind);
    EXPECT_EQ(h.header.sub_format, c.sub);
    EXPECT_EQ(h.header.sample_rate, c.desc.rate);
    EXPECT_EQ(h.header.channels, c.desc.channels);
    EXPECT_EQ(h.header.total_samples, frames);
    EXPECT_EQ(h.header.encoding_type, kKadbEncodingPcm);
    EXPECT_EQ(KADB_GetStat(&h), 1u);
    std::vector<int16_t> out(src.size() + 8, 0);
    ASSERT_EQ(KADB_DecodePcm(&h, file.data(), file.size(), out.data(), frames + 4), int32_t(frames));
    int worst = 0;
    for (size_t i = 0; i < src.size(); ++i) worst = std::max(worst, std::abs(out[i] - src[i]));
    EXPECT_LE(worst, c.tolerance);
    size_t data_bytes = frames * c.desc.channels * (c.desc.coding == kWaveLinear16 ? 2 : 1);
    KADB_SetInputBuffer(&h, file.data() + header, data_bytes);
    EXPECT_EQ(h.input_units, frames);
  }
}

TEST(SoundHeader, HandWrittenFilesAndTheirEdges) {
  // A 16-bit mono AU file with 1000 data bytes has 500 samples.
  std::vector<uint8_t> au(24 + 1000, 0);
  memcpy(au.data(), ".snd", 4);
  PutBe(au, 4, 24, 4);
  PutBe(au, 8, 1000, 4);
  PutBe(au, 12, 3, 4);
  PutBe(au, 16, 16000, 4);
  PutBe(au, 20, 1, 4);
  KadbHandle h{};
  EXPECT_EQ(Decode(h, au), 24);
  EXPECT_EQ(h.header.total_samples, 500u);
  // Channels whose low byte is 0 would divide by zero.
  PutBe(au, 20, 256, 4);
  EXPECT_EQ(Decode(h, au), 0);
  PutBe(au, 20, 0, 4);
  EXPECT_EQ(Decode(h, au), 0);

  // A WAV file whose "fmt " lies at offset 14 is refused.
  std::vector<uint8_t> wav = WriteWav({8000, 1, kWaveLinear16}, Ramp(10, 1));
  std::vector<uint8_t> shifted(wav.begin(), wav.begin() + 12);
  shifted.push_back(0);
  shifted.push_back(0);
  shifted.insert(shifted.end(), wav.begin() + 12, wav.end());
  EXPECT_EQ(Decode(h, shifted), 0);
  std::vector<uint8_t> stereo4 = wav;
  stereo4[22] = 4;  // four channels
  EXPECT_EQ(Decode(h, stereo4), 0);

  // An AIFF file of 22050 Hz has exponent low byte 13; channels or bits 0
  // are refused.
  std::vector<uint8_t> aiff = WriteAiff({22050, 1, kWaveLinear16}, Ramp(10, 1));
  ASSERT_EQ(aiff[12 + 8 + 9], 13);
  EXPECT_GT(Decode(h, aiff), 0);
  EXPECT_EQ(h.header.sample_rate, 22050u);
  for (size_t field : {size_t(0), size_t(6)}) {
    SCOPED_TRACE(field);
    std::vector<uint8_t> zero = aiff;
    PutBe(zero, 20 + field, 0, 2);
    EXPECT_EQ(Decode(h, zero), 0);
  }
  std::vector<uint8_t> short_aiff(aiff.begin(), aiff.begin() + 4095);
  EXPECT_EQ(Decode(h, short_aiff), 0);

  // KPSD with four channels would de-interleave into two buffers.
  std::vector<uint8_t> kpsd = WriteKpsd({48000, 2, kWaveLinear16}, Ramp(10, 2));
  kpsd[9] = 3;
  EXPECT_EQ(Decode(h, kpsd), 0);

  const uint8_t junk[] = {'J', 'U', 'N', 'K', 0, 0, 0, 0};
  EXPECT_EQ(KADB_DecodeHeader(&h, junk, sizeof junk), -1);

  std::vector<uint8_t> riff(20, 0);
  memcpy(&riff[9], "RIFF", 4);
  uint32_t at = 99;
  EXPECT_EQ(KADB_FindRiff(riff.data(), riff.size(), &at), 0);
  EXPECT_EQ(at, 9u);
  EXPECT_EQ(KADB_FindRiff(riff.data(), 12, &at), -1);
  EXPECT_EQ(at, 0u);
}

namespace {
// A KAD header of the given version, c = length - 4, with a loop block.
std::vector<uint8_t> Kad(uint8_t version, size_t length, uint16_t loop_flag) {
  std::vector<uint8_t> b(length, 0);
  b[0] = 0x80;
  PutBe(b, 2, uint32_t(length - 4), 2);
  b[4] = 2;   // encoding
  b[5] = 18;  // block size
  b[6] = 4;   // bits
  b[7] = 1;
  PutBe(b, 8, 44100, 4);
  PutBe(b, 12, 123456, 4);
  PutBe(b, 16, 20000, 2);
  b[18] = version;
  size_t loop = version == 4 ? 32 : 20;
  if (length >= loop + 24) {
    PutBe(b, loop, uint32_t(-3000) & 0xFFFF, 2);
    PutBe(b, loop + 2, loop_flag, 2);
    PutBe(b, loop + 8, 5000, 4);
    PutBe(b, loop + 16, 90000, 4);
  }
  return b;
}
}  // namespace

TEST(SoundHeader, KadHeadersGiveTheirLoopPoints) {
  struct Case {
    const char* what;
    uint8_t version;
    size_t length;
    uint16_t flag;
    uint32_t start, end;  // adjusted by the alignment (-3000 % 2048 = -952)
  };
  const Case cases[] = {
      {"v3 looped", 3, 48, 1, 5952, 90952},
      {"v3 flag 0", 3, 48, 0, 0, 0},
      {"v3 too short", 3, 47, 1, 0, 0},
      {"v4 looped", 4, 60, 1, 5952, 90952},
      {"v4 59 bytes", 4, 59, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> b = Kad(c.version, c.length, c.flag);
    KadbHandle h{};
    EXPECT_EQ(Decode(h, b), int32_t(c.length));
    EXPECT_EQ(h.header.kind, kKadbKad);
    EXPECT_EQ(h.header.sample_rate, 44100u);
    EXPECT_EQ(h.header.samples_per_block, (18u * 8 - 16) / 4);
    EXPECT_EQ(h.header.cutoff, 20000u);
    uint32_t start = 1, end = 1;
    KADB_GetLoopSamples(&h, &start, &end);
    EXPECT_EQ(start, c.start);
    EXPECT_EQ(end, c.end);
    int16_t out[4];
    EXPECT_EQ(KADB_DecodePcm(&h, b.data(), b.size(), out, 1), -1);  // not our codec
  }
  // The AINF block behind a loop block lies 20 bytes further on; a header
  // that holds its tag but not its last fields has none.
  std::vector<uint8_t> ainf = Kad(4, 88, 1);
  memcpy(&ainf[56], "AINF", 4);
  PutBe(ainf, 56 + 30, 777, 2);
  KadbHandle h{};
  ASSERT_GT(Decode(h, ainf), 0);
  EXPECT_EQ(h.header.ainf.present, 1);
  EXPECT_EQ(h.header.ainf.values[2], 777);
  std::vector<uint8_t> cut(ainf.begin(), ainf.begin() + 80);
  PutBe(cut, 2, 76, 2);
  ASSERT_GT(Decode(h, cut), 0);
  EXPECT_EQ(h.header.ainf.present, 0);

  std::vector<uint8_t> zero_block = Kad(3, 48, 1);
  zero_block[5] = 0;
  EXPECT_EQ(Decode(h, zero_block), 0);

  std::vector<uint8_t> kam = Kad(4, 60, 1);
  kam[4] = 5;
  EXPECT_EQ(Decode(h, kam), -1);
  h.has_kam_decoder = 1;
  EXPECT_EQ(Decode(h, kam), 60);
  EXPECT_EQ(h.header.kind, kKadbKam);
  EXPECT_EQ(h.header.samples_per_block, 96u);
  EXPECT_EQ(h.header.block_size, 192u);
}
