/*
 * Turns a waveform file in memory into 16-bit samples, checking the header's values before they
 * size or divide anything. On failure the output is left empty, so a caller never sees half a
 * result.
 */
#include "platform/kit_wave.h"

#include <cstdio>

#include "sound/sound_header.h"

bool KitDecodeWave(const uint8_t* file, size_t length, KitPcm* out) {
  *out = KitPcm{};
  KadbHandle h{};
  if (KADB_DecodeHeader(&h, file, length) <= 0) return false;  // the reader said why
  const KadbHeader& k = h.header;
  if (k.channels == 0 || k.channels > 2) {
    fprintf(stderr, "KitDecodeWave: %u channels, the players take 1 or 2\n", unsigned(k.channels));
    return false;
  }
  if (k.sample_rate == 0) {
    fprintf(stderr, "KitDecodeWave: sample rate 0\n");
    return false;
  }
  if (k.header_length > length) {
    fprintf(stderr, "KitDecodeWave: %u-byte header in %zu bytes\n", unsigned(k.header_length), length);
    return false;
  }
  // A 16-bit stereo frame takes 2 * 2 = 4 bytes, so 1000 bytes after the header hold at most 250
  // frames, fewer if the header counts fewer.
  size_t frame_bytes = size_t(k.bits_per_sample > 8 ? 2 : 1) * k.channels;
  size_t frames = (length - k.header_length) / frame_bytes;
  if (frames > k.total_samples) frames = k.total_samples;
  if (frames == 0) {
    fprintf(stderr, "KitDecodeWave: no audio frames after the header\n");
    return false;
  }
  out->samples.assign(frames * k.channels, 0);
  int32_t decoded = KADB_DecodePcm(&h, file, length, out->samples.data(), uint32_t(frames));
  if (decoded <= 0) {
    if (decoded == 0) fprintf(stderr, "KitDecodeWave: no frames decoded\n");  // -1 was named by the decoder
    *out = KitPcm{};
    return false;
  }
  // The decoder may return fewer frames than asked for; the zeroed tail is cut off.
  out->samples.resize(size_t(decoded) * k.channels);
  out->frames = uint32_t(decoded);
  out->channels = k.channels;
  out->rate = k.sample_rate;
  return true;
}
