// Whole waveforms decoded for the kit's players: the header read by the
// sound-header readers, then the audio after it into 16-bit samples.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct KitPcm {
  std::vector<int16_t> samples;  // interleaved, frames x channels
  uint32_t frames;
  uint8_t channels;  // 1 or 2
  uint32_t rate;
};

// False, with one line naming the reason, for a waveform the players cannot
// use. The sample buffer is sized from the audio bytes the file holds after
// its header, never from a header count alone.
bool KitDecodeWave(const uint8_t* file, size_t length, KitPcm* out);
