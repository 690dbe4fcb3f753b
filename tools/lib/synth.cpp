/*
 * Shapes a sound by working on one float buffer in place, whose length the caller has set. Tones,
 * noise and mixes add to what is there, while the envelope and filters rewrite it, so each of
 * those acts on just what was added before it. Levels may pass 1 on the way, since the 16-bit step
 * scales by the loudest sample.
 */
#include "tools/lib/synth.h"

#include <cmath>

namespace {
const float kTwoPi = 6.28318530717958647f;
}

float SynthNoise::Next() {
  state = state * 1664525u + 1013904223u;
  return float(int32_t(state)) / 2147483648.0f;
}

// The decay also runs during the attack. With no attack the ramp branch is not taken, so nothing
// divides by zero.
void SynthEnvelope(SynthBuffer& b, uint32_t rate, float attack_s, float decay_s) {
  size_t attack = size_t(attack_s * rate);
  for (size_t i = 0; i < b.size(); ++i) {
    float t = float(i) / rate;
    float a = i < attack ? float(i) / float(attack) : 1.0f;
    b[i] *= a * std::exp(-t / decay_s);
  }
}

void SynthTone(SynthBuffer& b, uint32_t rate, float f0, float f1, float level, int harmonics, float vibrato_hz,
               float vibrato_depth) {
  double phase = 0;
  const size_t n = b.size();
  for (size_t i = 0; i < n; ++i) {
    float t = n > 1 ? float(i) / float(n - 1) : 0.0f;
    float f = f0 + (f1 - f0) * t;
    if (vibrato_hz > 0) f *= 1.0f + vibrato_depth * std::sin(kTwoPi * vibrato_hz * float(i) / rate);
    phase += double(f) / rate;
    // Phase counts cycles; dropping whole ones causes no jump, as h is whole too.
    phase -= std::floor(phase);
    float v = 0;
    for (int h = 1; h <= harmonics; ++h) {
      // At 48000 Hz the limit is 21600, so 8000 Hz keeps partials 1 and 2 and drops 24000.
      if (f * h > rate * 0.45f) break;
      v += std::sin(kTwoPi * float(phase * h)) / float(h);
    }
    b[i] += v * level;
  }
}

void SynthAddNoise(SynthBuffer& b, uint32_t seed, float level) {
  SynthNoise n{seed};
  for (float& v : b) v += n.Next() * level;
}

void SynthLowPass(SynthBuffer& b, uint32_t rate, float cutoff, int passes) {
  float a = 1.0f - std::exp(-kTwoPi * cutoff / rate);
  for (int p = 0; p < passes; ++p) {
    float y = 0;
    for (float& v : b) {
      y += a * (v - y);
      v = y;
    }
  }
}

void SynthHighPass(SynthBuffer& b, uint32_t rate, float cutoff) {
  SynthBuffer low = b;
  SynthLowPass(low, rate, cutoff);
  for (size_t i = 0; i < b.size(); ++i) b[i] -= low[i];
}

void SynthMixInto(SynthBuffer& dst, const SynthBuffer& src, size_t at, float level) {
  for (size_t i = 0; i < src.size() && at + i < dst.size(); ++i) dst[at + i] += src[i] * level;
}

std::vector<int16_t> SynthTo16(const SynthBuffer& b, float peak) {
  // The tiny floor keeps a silent buffer from dividing by zero.
  float top = 1e-9f;
  for (float v : b) top = std::fmax(top, std::fabs(v));
  float scale = peak * 32767.0f / top;
  std::vector<int16_t> out(b.size());
  for (size_t i = 0; i < b.size(); ++i) out[i] = int16_t(std::lrint(b[i] * scale));
  return out;
}
