/*
 * Turns interleaved 16-bit samples into complete sound files in memory. WAV, AIFF and AU first
 * code the samples through one shared helper, because their headers need the byte count, then
 * write the header and append the data. KPSD writes 16-bit little-endian samples whatever coding
 * is asked for. The channel count must not be zero where frames are counted by dividing by it.
 */
#include "tools/lib/wave_writer.h"

#include <cmath>
#include <cstring>

namespace {
void Le(std::vector<uint8_t>& out, uint32_t v, int n) {
  for (int i = 0; i < n; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void Be(std::vector<uint8_t>& out, uint32_t v, int n) {
  for (int i = n; i-- > 0;) out.push_back(uint8_t(v >> (8 * i)));
}
void Tag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

// The sample data in the coding, 16-bit values in the given byte order.
std::vector<uint8_t> Samples(const WaveDesc& d, const std::vector<int16_t>& s, bool big, bool unsigned8) {
  std::vector<uint8_t> out;
  for (int16_t v : s) {
    switch (d.coding) {
      // Keeps the high byte. Silence is 0 in signed form and 128 in unsigned form, where -32768
      // becomes 0.
      case kWaveLinear8: out.push_back(uint8_t((v >> 8) + (unsigned8 ? 128 : 0))); break;
      case kWaveMuLaw: out.push_back(MuLawEncode(v)); break;
      default: (big ? Be : Le)(out, uint16_t(v), 2); break;
    }
  }
  return out;
}

uint32_t Bits(const WaveDesc& d) { return d.coding == kWaveLinear16 ? 16 : 8; }
}  // namespace

// Codes sign, exponent and four mantissa bits, all inverted. For 1000 the biased value is 1132,
// whose top bit 0x400 gives exponent 3; the next four bits give 1, so 0x31 is inverted to 0xCE.
// Silence gives 0xFF.
uint8_t MuLawEncode(int16_t sample) {
  const int32_t kBias = 0x84;
  int32_t v = sample;
  uint8_t sign = v < 0 ? 0x80 : 0;
  if (v < 0) v = -v;
  // The limit plus the bias is 32767, so the sum never goes above the 0x4000 bit where the search
  // starts.
  if (v > 32635) v = 32635;
  v += kBias;
  int exponent = 7;
  for (int32_t mask = 0x4000; !(v & mask) && exponent > 0; mask >>= 1) --exponent;
  uint8_t mantissa = uint8_t((v >> (exponent + 3)) & 0x0F);
  return uint8_t(~(sign | (exponent << 4) | mantissa));
}

std::vector<uint8_t> WriteKpsd(const WaveDesc& d, const std::vector<int16_t>& s) {
  const uint32_t kHeader = 48;
  std::vector<uint8_t> out(kHeader, 0);
  memcpy(out.data(), "KPSD", 4);
  out[7] = kHeader / 16;
  out[8] = 0;  // 16-bit linear
  out[9] = uint8_t(d.channels - 1);
  // Bytes for one channel, two per sample, not a frame count.
  uint32_t per_channel = uint32_t(s.size() / d.channels) * 2;
  for (int i = 0; i < 4; ++i) out[12 + i] = uint8_t(per_channel >> (8 * i));
  out[42] = uint8_t(d.rate);
  out[43] = uint8_t(d.rate >> 8);
  for (int16_t v : s) Le(out, uint16_t(v), 2);
  return out;
}

std::vector<uint8_t> WriteWav(const WaveDesc& d, const std::vector<int16_t>& s) {
  std::vector<uint8_t> data = Samples(d, s, false, true);
  uint32_t align = d.channels * Bits(d) / 8;
  std::vector<uint8_t> out;
  Tag(out, "RIFF");
  // The 36 bytes are the WAVE tag, the 24-byte fmt chunk and the data chunk's 8-byte header.
  Le(out, uint32_t(36 + data.size()), 4);
  Tag(out, "WAVE");
  Tag(out, "fmt ");
  Le(out, 16, 4);
  Le(out, 1, 2);
  Le(out, d.channels, 2);
  Le(out, d.rate, 4);
  Le(out, d.rate * align, 4);
  Le(out, align, 2);
  Le(out, Bits(d), 2);
  Tag(out, "data");
  Le(out, uint32_t(data.size()), 4);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

std::vector<uint8_t> WriteAiff(const WaveDesc& d, const std::vector<int16_t>& s) {
  std::vector<uint8_t> data = Samples(d, s, true, false);
  std::vector<uint8_t> out;
  Tag(out, "FORM");
  Le(out, 0, 4);  // set below
  Tag(out, "AIFF");
  Tag(out, "COMM");
  // 18 is 2 for channels, 4 for frames, 2 for bits and 10 for the rate.
  Be(out, 18, 4);
  Be(out, d.channels, 2);
  Be(out, uint32_t(s.size() / d.channels), 4);
  Be(out, Bits(d), 2);
  // 80-bit extended rate: exponent and the mantissa with its top bit set.
  int exponent = 0;
  while ((d.rate >> (exponent + 1)) != 0) ++exponent;
  // For 44100 the top set bit is 15, so this writes 16398 and the mantissa begins 0xAC44.
  Be(out, 16383 + exponent, 2);
  uint64_t mantissa = uint64_t(d.rate) << (63 - exponent);
  Be(out, uint32_t(mantissa >> 32), 4);
  Be(out, uint32_t(mantissa), 4);
  // A filler chunk keeps the file at the reader's minimum length.
  size_t after = out.size() + 16 + data.size();
  if (after < 4096) {
    uint32_t pad = uint32_t(4096 - after - 8 + 1) & ~1u;
    Tag(out, "APPL");
    Be(out, pad, 4);
    out.resize(out.size() + pad, 0);
  }
  Tag(out, "SSND");
  // The chunk size counts the two zero words that follow, offset and block size, as well as the
  // samples.
  Be(out, uint32_t(8 + data.size()), 4);
  Be(out, 0, 4);
  Be(out, 0, 4);
  out.insert(out.end(), data.begin(), data.end());
  // Chunks start on even offsets; this byte is left out of the chunk's own size but counted in the
  // FORM size below.
  if (data.size() & 1) out.push_back(0);
  uint32_t form = uint32_t(out.size() - 8);
  for (int i = 0; i < 4; ++i) out[4 + i] = uint8_t(form >> (24 - 8 * i));
  return out;
}

std::vector<uint8_t> WriteAu(const WaveDesc& d, const std::vector<int16_t>& s) {
  std::vector<uint8_t> data = Samples(d, s, true, false);
  std::vector<uint8_t> out;
  Tag(out, ".snd");
  // The samples start at byte 24, right after the six 4-byte header words.
  Be(out, 24, 4);
  Be(out, uint32_t(data.size()), 4);
  Be(out, d.coding == kWaveMuLaw ? 1 : d.coding == kWaveLinear8 ? 2 : 3, 4);
  Be(out, d.rate, 4);
  Be(out, d.channels, 4);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}
