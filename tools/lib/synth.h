// Small synthesis kit of the demo sounds: oscillators, noise, a one-pole
// filter and envelopes over float buffers, mixed down to 16-bit samples.
// Deterministic: every noise source takes its own seed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

using SynthBuffer = std::vector<float>;

struct SynthNoise {
  uint32_t state;
  float Next();  // -1 .. 1
};

// Exponential decay from 1 over the buffer with the given time constant, an
// attack of attack_s first.
void SynthEnvelope(SynthBuffer& b, uint32_t rate, float attack_s, float decay_s);
// Sine (or, with harmonics > 1, a band-limited saw of that many partials)
// gliding from f0 to f1 Hz, added at the given level.
void SynthTone(SynthBuffer& b, uint32_t rate, float f0, float f1, float level, int harmonics = 1,
               float vibrato_hz = 0.0f, float vibrato_depth = 0.0f);
void SynthAddNoise(SynthBuffer& b, uint32_t seed, float level);
// One-pole low-pass at cutoff Hz, passes times.
void SynthLowPass(SynthBuffer& b, uint32_t rate, float cutoff, int passes = 1);
void SynthHighPass(SynthBuffer& b, uint32_t rate, float cutoff);
// Adds src scaled into dst from frame at on.
void SynthMixInto(SynthBuffer& dst, const SynthBuffer& src, size_t at, float level = 1.0f);
// Scaled so that the loudest sample is peak (0..1) of full scale.
std::vector<int16_t> SynthTo16(const SynthBuffer& b, float peak);
