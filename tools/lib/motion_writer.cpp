/*
 * Writes a node motion as one chunk: the header, a contiguous track table, then the key arrays,
 * with pointers filled in as their targets get offsets.
 */
#include "tools/lib/motion_writer.h"

#include <cstddef>

MotionTrackDesc TrackDesc(uint32_t word0, uint32_t format, int32_t node, float start, float end,
                          uint32_t playMode) {
  MotionTrackDesc t;
  t.word0 = word0;
  // Format and play mode share this word, so their bits must not overlap.
  t.word1 = format | playMode;
  t.node = node;
  t.firstActive = t.rangeStart = start;
  t.lastActive = t.rangeEnd = end;
  return t;
}

uint32_t WriteMotionChunk(ChunkWriter& w, const MotionDesc& m, const char* tag) {
  const uint32_t chunk = w.BeginChunk(tag);
  zvFileMotion h{};
  h.flags = m.flags;
  h.start = m.start;
  h.end = m.end;
  h.trackCount = static_cast<int32_t>(m.tracks.size());
  h.frameRate = m.frameRate;
  const uint32_t head = w.PutRecord(h);
  w.SetPayload(chunk, head);
  // Without tracks the header's track pointer keeps its initial zero.
  if (m.tracks.empty()) return head;
  const uint32_t tracks = w.Alloc(sizeof(zvFileMotionTrack) * m.tracks.size());
  w.SetPointer(head + offsetof(zvFileMotion, tracks), tracks);
  for (size_t i = 0; i < m.tracks.size(); i++) {
    const MotionTrackDesc& d = m.tracks[i];
    const uint32_t at = tracks + static_cast<uint32_t>(sizeof(zvFileMotionTrack) * i);
    zvFileMotionTrack f{};
    f.word0 = d.word0;
    f.word1 = d.word1;
    f.node = d.node;
    f.firstActive = d.firstActive;
    f.lastActive = d.lastActive;
    f.rangeStart = d.rangeStart;
    f.rangeEnd = d.rangeEnd;
    // Stored as described, not recomputed from the key bytes: SetKeys keeps the two in step, and a
    // track filled by hand has to do the same.
    f.keyCount = d.keyCount;
    f.reserved = d.reserved;
    w.Set(at, &f, sizeof f);
    // Has to follow the Set above, which copies a zero into this word.
    w.SetPointer(at + offsetof(zvFileMotionTrack, keys),
                 d.keys.empty() ? ChunkWriter::kNone : w.Put(d.keys.data(), d.keys.size()));
  }
  return head;
}

std::vector<uint8_t> MotionFileBytes(const MotionDesc& motion) {
  ChunkWriter w;
  WriteMotionChunk(w, motion);
  return w.Finish();
}
