// Writers of the waveform files the sound readers take: KPSD (the format of
// the demo sounds), and WAV, AIFF and AU for tests and tools. Samples are
// given as interleaved 16-bit values and stored in the file's coding.
#pragma once
#include <cstdint>
#include <vector>

enum WaveCoding : uint8_t {
  kWaveLinear16,
  kWaveLinear8,  // unsigned in WAV, signed in AIFF and AU
  kWaveMuLaw,    // AU only
};

struct WaveDesc {
  uint32_t rate;
  uint8_t channels;
  uint8_t coding;  // WaveCoding
};

std::vector<uint8_t> WriteKpsd(const WaveDesc& desc, const std::vector<int16_t>& samples);
std::vector<uint8_t> WriteWav(const WaveDesc& desc, const std::vector<int16_t>& samples);
// AIFF files are padded to the 4096 bytes the reader asks for.
std::vector<uint8_t> WriteAiff(const WaveDesc& desc, const std::vector<int16_t>& samples);
std::vector<uint8_t> WriteAu(const WaveDesc& desc, const std::vector<int16_t>& samples);

uint8_t MuLawEncode(int16_t sample);
