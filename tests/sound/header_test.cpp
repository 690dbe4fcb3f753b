/*
 * Builds small sound files in memory, decodes their headers and samples through one KadbHandle,
 * and compares the result with what was written. A header decode returns the header's length,
 * which is also where the samples start, 0 for a known format it refuses, and -1 for data it
 * doesn't take up. The sample decode comes second because it relies on the state the header decode
 * left in the handle. Samples come from one deterministic ramp, so an expected output can be
 * rebuilt from a frame count alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "sound/sound_header.h"
#include "tools/lib/wave_writer.h"

namespace {
// Each value depends only on its index, so the ramp of a shorter file is the beginning of the ramp
// of a longer one. Values run from -30000 to 29999 and wrap: index 60 gives 59820 - 30000 = 29820,
// index 61 gives 817 - 30000 = -29183.
std::vector<int16_t> Ramp(size_t frames, int channels) {
  std::vector<int16_t> s(frames * channels);
  for (size_t i = 0; i < s.size(); ++i) s[i] = int16_t((int(i) * 997) % 60000 - 30000);
  return s;
}

// Writes the low n bytes of v, highest first: 44100 in 4 bytes becomes 00 00 AC 44. The vector
// must already reach at + n, as nothing here grows it, and n can be at most 4.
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
    // Linear 16-bit must come back exactly. Eight bits lose the low byte, an error of up to 255,
    // and mu-law steps widen with the level, so its bound is larger still.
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
    // An odd count gives the 8-bit mono files an odd number of data bytes.
    const size_t frames = 301;
    std::vector<int16_t> src = Ramp(frames, c.desc.channels);
    std::vector<uint8_t> file = c.write(c.desc, src);
    KadbHandle h{};
    int32_t header = Decode(h, file);
    // The checks below use the result as an offset into the file, so a refusal has to end the test
    // here.
    ASSERT_GT(header, 0);
    EXPECT_EQ(h.header.kind, c.kind);
    EXPECT_EQ(h.header.sub_format, c.sub);
    EXPECT_EQ(h.header.sample_rate, c.desc.rate);
    EXPECT_EQ(h.header.channels, c.desc.channels);
    EXPECT_EQ(h.header.total_samples, frames);
    EXPECT_EQ(h.header.encoding_type, kKadbEncodingPcm);
    EXPECT_EQ(KADB_GetStat(&h), 1u);
    // The decode is asked for 4 frames more than the file has, and must stop at the real count. In
    // stereo those are 8 samples, hence the spare room.
    std::vector<int16_t> out(src.size() + 8, 0);
    ASSERT_EQ(KADB_DecodePcm(&h, file.data(), file.size(), out.data(), frames + 4), int32_t(frames));
    int worst = 0;
    for (size_t i = 0; i < src.size(); ++i) worst = std::max(worst, std::abs(out[i] - src[i]));
    EXPECT_LE(worst, c.tolerance);
    // The handle turns bytes into frames by itself: 301 stereo 16-bit frames are 1204 bytes and
    // must give 301 units again. Mu-law takes one byte per sample, like linear 8-bit.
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
  // One handle serves the whole test, so an accepted header also has to decode properly after
  // earlier refusals.
  KadbHandle h{};
  EXPECT_EQ(Decode(h, au), 24);
  EXPECT_EQ(h.header.total_samples, 500u);
  // Channels whose low byte is 0 would divide by zero.
  PutBe(au, 20, 256, 4);
  EXPECT_EQ(Decode(h, au), 0);
  // A true zero is refused just as 256 is, whose low byte alone is 0.
  PutBe(au, 20, 0, 4);
  EXPECT_EQ(Decode(h, au), 0);

  // A WAV file whose "fmt " lies at offset 14 is refused.
  std::vector<uint8_t> wav = WriteWav({8000, 1, kWaveLinear16}, Ramp(10, 1));
  // The RIFF header takes 12 bytes, so the two zero bytes put in after it push "fmt " from 12 to
  // 14.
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
  // The rate is an 80-bit float 8 bytes into the COMM data, which starts at 20. 22050 lies between
  // 2^14 and 2^15, so its biased exponent is 16383 + 14 = 0x400D, with low byte 13.
  ASSERT_EQ(aiff[12 + 8 + 9], 13);
  EXPECT_GT(Decode(h, aiff), 0);
  EXPECT_EQ(h.header.sample_rate, 22050u);
  // Within the COMM data the channel count is at 0 and the bits per sample at 6.
  for (size_t field : {size_t(0), size_t(6)}) {
    SCOPED_TRACE(field);
    std::vector<uint8_t> zero = aiff;
    PutBe(zero, 20 + field, 0, 2);
    EXPECT_EQ(Decode(h, zero), 0);
  }
  // One byte below 4096 is refused although the chunks at the front are intact. The copy needs the
  // written file to be at least this long, even with only ten samples.
  std::vector<uint8_t> short_aiff(aiff.begin(), aiff.begin() + 4095);
  EXPECT_EQ(Decode(h, short_aiff), 0);

  // KPSD with four channels would de-interleave into two buffers.
  std::vector<uint8_t> kpsd = WriteKpsd({48000, 2, kWaveLinear16}, Ramp(10, 2));
  // The byte holds the channel count less one, so 3 means four channels.
  kpsd[9] = 3;
  EXPECT_EQ(Decode(h, kpsd), 0);

  const uint8_t junk[] = {'J', 'U', 'N', 'K', 0, 0, 0, 0};
  // An unknown tag gives -1, unlike the 0 of a recognised file that is refused.
  EXPECT_EQ(KADB_DecodeHeader(&h, junk, sizeof junk), -1);

  std::vector<uint8_t> riff(20, 0);
  memcpy(&riff[9], "RIFF", 4);
  // Starts at a value neither call should leave behind: a hit stores the offset, a miss stores 0.
  uint32_t at = 99;
  EXPECT_EQ(KADB_FindRiff(riff.data(), riff.size(), &at), 0);
  EXPECT_EQ(at, 9u);
  // The tag covers bytes 9 to 12, so a length of 12 cuts off its last letter.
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
  // The loop block moves with the version, and the 24 bytes from here must fit.
  size_t loop = version == 4 ? 32 : 20;
  // The block is also written into the 47-byte version 3 and 59-byte version 4 headers, since it
  // ends at 44 and 56. Their missing loop points therefore come from the decoder's length check,
  // not from zero fields.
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
    // C++ division rounds towards zero, so the remainder is negative and subtracting it moves both
    // points up: 5000 + 952 = 5952 and 90000 + 952 = 90952.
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
    // A block of 18 bytes is 144 bits; less 16 bits, at 4 bits a sample, that leaves 32 samples.
    EXPECT_EQ(h.header.samples_per_block, (18u * 8 - 16) / 4);
    EXPECT_EQ(h.header.cutoff, 20000u);
    // Nonzero at first, so that a header without a loop has to overwrite both with 0.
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
  // The field takes bytes 86 and 87, the last two of the 88-byte header.
  PutBe(ainf, 56 + 30, 777, 2);
  KadbHandle h{};
  ASSERT_GT(Decode(h, ainf), 0);
  EXPECT_EQ(h.header.ainf.present, 1);
  EXPECT_EQ(h.header.ainf.values[2], 777);
  std::vector<uint8_t> cut(ainf.begin(), ainf.begin() + 80);
  // The stored length is lowered to match the cut, so the test meets a consistent shorter header
  // rather than a truncated file.
  PutBe(cut, 2, 76, 2);
  ASSERT_GT(Decode(h, cut), 0);
  EXPECT_EQ(h.header.ainf.present, 0);

  std::vector<uint8_t> zero_block = Kad(3, 48, 1);
  // With a block size of 0 the samples per block, (0 * 8 - 16) / 4, would fall below zero.
  zero_block[5] = 0;
  EXPECT_EQ(Decode(h, zero_block), 0);

  std::vector<uint8_t> kam = Kad(4, 60, 1);
  kam[4] = 5;
  EXPECT_EQ(Decode(h, kam), -1);
  // The caller sets this on the handle before decoding; the same bytes gave -1 without it.
  h.has_kam_decoder = 1;
  EXPECT_EQ(Decode(h, kam), 60);
  EXPECT_EQ(h.header.kind, kKadbKam);
  EXPECT_EQ(h.header.samples_per_block, 96u);
  // Block size and samples per block are fixed for this kind: byte 5 of the header still says 18.
  EXPECT_EQ(h.header.block_size, 192u);
}

namespace {
void PutLe(std::vector<uint8_t>& b, size_t at, uint32_t v, int n) {
  for (int i = 0; i < n; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

// Works on its own copy, so the good files stay whole for other cases.
std::vector<uint8_t> Cut(std::vector<uint8_t> b, size_t length) {
  b.resize(length);
  return b;
}

// The offset of the chunk with that tag in a written AIFF file.
size_t AiffChunk(const std::vector<uint8_t>& b, const char* tag) {
  // Searches byte by byte from behind the 12-byte FORM header instead of following chunk sizes, so
  // filler between chunks doesn't matter. A real match is never at 0, which leaves 0 free to mean
  // not found.
  for (size_t i = 12; i + 4 <= b.size(); ++i) {
    if (memcmp(&b[i], tag, 4) == 0) return i;
  }
  return 0;
}

struct Captured {
  std::string text;
  size_t lines() const { return size_t(std::count(text.begin(), text.end(), '\n')); }
};

template <typename F>
Captured Logged(F&& f) {
  ::testing::internal::CaptureStderr();
  // Only one stderr capture can be active at a time, so f must not call Logged itself.
  f();
  return {::testing::internal::GetCapturedStderr()};
}
}  // namespace

TEST(SoundHeader, CountsAreBoundedByTheAudioTheFileHolds) {
  const std::vector<uint8_t> wav = WriteWav({22050, 1, kWaveLinear16}, Ramp(1000, 1));
  const std::vector<uint8_t> wav2 = WriteWav({22050, 2, kWaveLinear16}, Ramp(1000, 2));
  const std::vector<uint8_t> au = WriteAu({8000, 2, kWaveLinear16}, Ramp(1000, 2));
  const std::vector<uint8_t> kpsd = WriteKpsd({24000, 1, kWaveLinear16}, Ramp(1000, 1));
  const std::vector<uint8_t> aiff = WriteAiff({22050, 1, kWaveLinear16}, Ramp(1000, 1));
  const std::vector<uint8_t> aiff_long = WriteAiff({22050, 1, kWaveLinear16}, Ramp(8000, 1));
  const size_t comm = AiffChunk(aiff, "COMM");
  const size_t ssnd = AiffChunk(aiff, "SSND");
  ASSERT_TRUE(comm && ssnd);
  ASSERT_EQ(AiffChunk(aiff_long, "SSND"), 38u);  // no filler: the data starts at 54

  std::vector<uint8_t> wav_long = wav, wav_ones = wav, au_ones = au, aiff_count = aiff, aiff_past = aiff,
                       aiff_wrap = aiff, aiff_both = aiff, kpsd_past = kpsd;
  // Claims 22000 data bytes, or 11000 frames, where the file holds 2000 bytes, or 1000 frames.
  PutLe(wav_long, 40, 2000 + 20000, 4);
  PutLe(wav_ones, 40, 0xFFFFFFFFu, 4);
  PutBe(au_ones, 8, 0xFFFFFFFFu, 4);
  // The frame count follows the 8-byte chunk header and the 2-byte channel count.
  PutBe(aiff_count, comm + 10, 0x7FFFFFFFu, 4);
  PutBe(aiff_past, ssnd + 8, 5000, 4);
  PutBe(aiff_wrap, ssnd + 8, 0xFFFFFFF0u, 4);  // start wraps round to below the chunk in 32 bits
  PutBe(aiff_both, comm + 10, 0x7FFFFFFFu, 4);
  PutBe(aiff_both, ssnd + 8, 5000, 4);
  // The byte counts units of 16, and 255 * 16 = 4080 lies past the end of this 2048-byte file.
  kpsd_past[7] = 255;  // a 4080-byte header

  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    int32_t header;   // expected result, 0 refused
    uint32_t frames;  // when accepted
    const char* log;  // the one line's start, null for none
  };
  // When the file is shorter than its header claims, the count becomes the whole frames present.
  // Stereo cut to 1003 data bytes gives 1003 / 4 = 250 frames and drops 3 bytes. With no whole
  // frame left, the header is refused.
  const Case cases[] = {
      {"wav good", wav, 44, 1000, nullptr},
      {"wav data length past the file", wav_long, 44, 1000, "KADB_DecodeHeaderWav: "},
      {"wav data length all ones", wav_ones, 44, 1000, "KADB_DecodeHeaderWav: "},
      {"wav cut in half", Cut(wav, 44 + 1000), 44, 500, "KADB_DecodeHeaderWav: "},
      {"wav stereo cut inside a frame", Cut(wav2, 44 + 1003), 44, 250, "KADB_DecodeHeaderWav: "},
      {"wav header alone", Cut(wav, 44), 0, 0, "KADB_DecodeHeaderWav: "},
      {"au good", au, 24, 1000, nullptr},
      {"au cut in half", Cut(au, 24 + 2000), 24, 500, "KADB_DecodeHeaderAu: "},
      {"au data size all ones", au_ones, 24, 1000, "KADB_DecodeHeaderAu: "},
      {"kpsd good", kpsd, 48, 1000, nullptr},
      {"kpsd cut in half", Cut(kpsd, 48 + 1000), 48, 500, "KADB_DecodeHeaderKpsd: "},
      {"kpsd header past the file", kpsd_past, 0, 0, "KADB_DecodeHeaderKpsd: "},
      {"aiff good", aiff, int32_t(aiff.size() - 2000), 1000, nullptr},
      {"aiff comm count 0x7FFFFFFF", aiff_count, int32_t(aiff.size() - 2000), 1000, "KADB_DecodeHeaderAiff: "},
      {"aiff ssnd offset past the data", aiff_past, 0, 0, "KADB_DecodeHeaderAiff: "},
      {"aiff ssnd offset wrapping", aiff_wrap, 0, 0, "KADB_DecodeHeaderAiff: "},
      {"aiff large count and offset past", aiff_both, 0, 0, "KADB_DecodeHeaderAiff: "},
      {"aiff cut in half", Cut(aiff_long, 54 + 8000), 54, 4000, "KADB_DecodeHeaderAiff: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KadbHandle h{};
    // Neither a refusal nor an unknown format, so a result that was never stored would show.
    int32_t header = -2;
    Captured log = Logged([&] { header = Decode(h, c.file); });
    EXPECT_EQ(header, c.header);
    if (c.log) {
      EXPECT_EQ(log.lines(), 1u) << log.text;
      // Searching backwards from position 0 can match only at the start, which makes this a prefix
      // test.
      EXPECT_EQ(log.text.rfind(c.log, 0), 0u) << log.text;
    } else {
      EXPECT_EQ(log.text, "");
    }
    if (header <= 0) {
      EXPECT_EQ(KADB_GetStat(&h), 0u);
      continue;
    }
    EXPECT_EQ(h.header.total_samples, c.frames);
    // A failed EXPECT doesn't end the case, and comparing samples makes sense only when the counts
    // agree.
    if (h.header.total_samples != c.frames) continue;
    // A buffer of the header's count takes the whole decode.
    const uint32_t channels = h.header.channels;
    std::vector<int16_t> out(size_t(c.frames) * channels);
    ASSERT_EQ(KADB_DecodePcm(&h, c.file.data(), c.file.size(), out.data(), c.frames), int32_t(c.frames));
    // For a cut file this is the beginning of the longer ramp it was written from.
    std::vector<int16_t> source = Ramp(c.frames, int(channels));
    EXPECT_EQ(out, source);
  }
}

TEST(SoundHeader, DecodeFailuresNameTheirReason) {
  const std::vector<uint8_t> wav = WriteWav({22050, 1, kWaveLinear16}, Ramp(100, 1));
  std::vector<uint8_t> refused = WriteAiff({22050, 1, kWaveLinear16}, Ramp(100, 1));
  PutBe(refused, AiffChunk(refused, "SSND") + 8, 5000, 4);
  const uint8_t junk[] = {'J', 'U', 'N', 'K'};
  std::vector<int16_t> out(200);
  struct Case {
    const char* what;
    // Points into the vectors above, which must outlive the cases and stay unchanged.
    const uint8_t* header;  // read first, in full
    size_t header_length;
    size_t decode_length;  // then decoded from the same bytes
    const char* log;       // the start of the decode's one line
  };
  const Case cases[] = {
      {"refused header", refused.data(), refused.size(), refused.size(), "KADB_DecodePcm: "},
      {"foreign data", junk, sizeof junk, sizeof junk, "KADB_DecodePcm: "},
      {"decoded from fewer bytes than its header", wav.data(), wav.size(), 20, "KADB_DecodePcm: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KadbHandle h{};
    // Captured and dropped, so that a line the header decode prints isn't counted with the sample
    // decode's.
    Logged([&] { KADB_DecodeHeader(&h, c.header, c.header_length); });
    int32_t frames = 0;
    // In the last case the header was read from the full file, but 20 bytes don't even cover its
    // 44-byte header.
    Captured log = Logged([&] { frames = KADB_DecodePcm(&h, c.header, c.decode_length, out.data(), 100); });
    EXPECT_EQ(frames, -1);
    EXPECT_EQ(log.lines(), 1u) << log.text;
    EXPECT_EQ(log.text.rfind(c.log, 0), 0u) << log.text;
  }
  KadbHandle h{};
  Captured log = Logged([&] { EXPECT_EQ(KADB_DecodeHeader(&h, junk, sizeof junk), -1); });
  EXPECT_EQ(log.text.rfind("KADB_DecodeHeader: ", 0), 0u) << log.text;
}
