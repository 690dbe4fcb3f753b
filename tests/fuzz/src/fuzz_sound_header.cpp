// Sound-file headers and PCM audio: the RIFF search, the header reader on
// a handle with and without a KAM decoder, and the decoder of the audio
// after a header into a buffer of the frames the header allows, whose end
// the decoder must not pass.
//
// Input: one flag byte (bit 0: the handle has a KAM decoder; bits 1-7: a
// cap on the frames asked for, 0 none), then the waveform file.
#include <cstdint>
#include <vector>

#include "sound/sound_header.h"
#include "tests/fuzz/src/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t flags = data[0];
  const std::vector<uint8_t> file(data + 1, data + size);
  uint32_t offset = 7;
  int32_t found = KADB_FindRiff(file.data(), file.size(), &offset);
  if (found == 0 ? offset + 4 > file.size() : (found != -1 || offset != 0))
    FuzzFail("KADB_FindRiff gave %d at %u of %zu", found, offset, file.size());
  KadbHandle h{};
  h.has_kam_decoder = flags & 1;
  int32_t length = KADB_DecodeHeader(&h, file.data(), file.size());
  if (length <= 0) return 0;
  uint32_t loop[2];
  KADB_GetLoopSamples(&h, &loop[0], &loop[1]);
  if (size_t(length) <= file.size()) KADB_SetInputBuffer(&h, file.data() + length, file.size() - size_t(length));
  (void)KADB_GetStat(&h);
  if (h.header.channels == 0 || h.header.channels > 8) return 0;
  uint32_t frames = h.header.total_samples;
  uint32_t cap = flags >> 1;
  if (cap != 0 && cap < frames) frames = cap;
  if (frames > (1u << 20)) frames = 1u << 20;
  // Exactly the frames asked for: a write past them is out of bounds.
  std::vector<int16_t> out(size_t(frames) * h.header.channels);
  int32_t got = KADB_DecodePcm(&h, file.data(), file.size(), out.data(), frames);
  if (got > int32_t(frames)) FuzzFail("KADB_DecodePcm wrote %d of %u frames", got, frames);
  return 0;
}
