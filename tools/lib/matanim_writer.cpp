/*
 * Packs material animation tracks into the bytes of a ZQMA chunk. The key builders flatten lists
 * of frames and values into raw bytes, MaterialTrack wraps such a buffer in a description, and the
 * chunk writer lays out header, track table and key arrays in that order. Offsets from the
 * ChunkWriter tie the pieces together.
 */
#include "tools/lib/matanim_writer.h"

#include <cstddef>
#include <cstring>

#include "tools/lib/object_writer.h"

namespace {

template <class T>
void Push(std::vector<uint8_t>& out, T v) {
  AppendBytes(out, &v, 1);
}

}  // namespace

std::vector<uint8_t> ScalarKeys(std::initializer_list<std::pair<float, float>> keys) {
  std::vector<uint8_t> out;
  for (const auto& k : keys) {
    Push(out, k.first);
    Push(out, k.second);
  }
  return out;
}

// A key here is 16 bytes with the frame first, so MaterialTrack needs a keySize of 16; PairKeys
// makes 12-byte keys and the other two builders 8-byte ones.
std::vector<uint8_t> VectorKeys(std::initializer_list<std::array<float, 4>> keys) {
  std::vector<uint8_t> out;
  for (const auto& k : keys)
    for (float f : k) Push(out, f);
  return out;
}

std::vector<uint8_t> PairKeys(std::initializer_list<std::array<float, 3>> keys) {
  std::vector<uint8_t> out;
  for (const auto& k : keys)
    for (float f : k) Push(out, f);
  return out;
}

std::vector<uint8_t> IntKeys(std::initializer_list<std::pair<float, uint32_t>> keys) {
  std::vector<uint8_t> out;
  for (const auto& k : keys) {
    Push(out, k.first);
    Push(out, k.second);
  }
  return out;
}

MaterialTrackDesc MaterialTrack(uint32_t param, uint32_t word1, int16_t material, float rangeStart, float rangeEnd,
                                std::vector<uint8_t> keys, uint32_t keySize, int16_t texture) {
  MaterialTrackDesc t;
  t.param = param;
  t.word1 = word1;
  t.material = material;
  t.texture = texture;
  t.rangeStart = rangeStart;
  t.rangeEnd = rangeEnd;
  // A keySize of 0 gives a count of 0 instead of a division by zero; 48 bytes at keySize 16 give
  // 3. The count is taken before the next line moves the keys away.
  t.keyCount = keySize ? static_cast<int32_t>(keys.size() / keySize) : 0;
  t.keys = std::move(keys);
  return t;
}

uint32_t WriteMaterialMotionChunk(ChunkWriter& w, const MaterialMotionDesc& motion) {
  uint32_t chunk = w.BeginChunk("ZQMA");
  zvFileMaterialMotion h = {motion.flags, motion.start, motion.end, static_cast<int32_t>(motion.tracks.size()), 0};
  uint32_t at = w.PutRecord(h);
  w.SetPayload(chunk, at);
  if (motion.tracks.empty()) return at;
  // Reserved whole before any keys are put, so the track records stay adjacent.
  uint32_t table = w.Alloc(sizeof(zvFileMaterialTrack) * motion.tracks.size());
  w.SetPointer(at + offsetof(zvFileMaterialMotion, tracks), table);
  for (size_t i = 0; i < motion.tracks.size(); ++i) {
    const MaterialTrackDesc& t = motion.tracks[i];
    zvFileMaterialTrack f;
    memset(&f, 0, sizeof f);
    f.word0 = t.param;
    f.word1 = t.word1;
    f.material = t.material;
    f.texture = t.texture;
    f.rangeStart = t.rangeStart;
    f.rangeEnd = t.rangeEnd;
    f.keyCount = t.keyCount;
    const uint32_t e = table + static_cast<uint32_t>(sizeof f * i);
    w.Set(e, &f, sizeof f);
    // Set after the record is copied, since the copy would overwrite this word; a track without
    // keys keeps the zero from memset.
    if (!t.keys.empty()) w.SetPointer(e + offsetof(zvFileMaterialTrack, keys), w.Put(t.keys.data(), t.keys.size()));
  }
  return at;
}

std::vector<uint8_t> MaterialMotionFileBytes(const MaterialMotionDesc& motion) {
  ChunkWriter w;
  WriteMaterialMotionChunk(w, motion);
  return w.Finish();
}
