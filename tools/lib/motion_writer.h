// Descriptions of node motions and their writer into a ChunkWriter: the
// 24-byte header, the 40-byte tracks and each track's key array, with the
// pointer words relocated.
#pragma once
#include <cstdint>
#include <vector>

#include "renderlib/scene/zv_keys.h"
#include "renderlib/scene/zv_motion.h"
#include "tools/lib/chunk_writer.h"

struct MotionTrackDesc {
  uint32_t word0 = 0;
  uint32_t word1 = 0;
  int32_t node = 0;
  float firstActive = 0, lastActive = 0;
  float rangeStart = 0, rangeEnd = 0;
  int32_t keyCount = 0;    // as stored; SetKeys sets it from the keys
  uint32_t reserved = 0;
  std::vector<uint8_t> keys;  // written when not empty; the pointer is absent otherwise
};

struct MotionDesc {
  uint32_t flags = kZvMotionNode;
  float start = 0, end = 0;
  float frameRate = 60;
  std::vector<MotionTrackDesc> tracks;  // written in this order
};

template <class K>
void SetKeys(MotionTrackDesc& t, const std::vector<K>& keys) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(keys.data());
  t.keys.assign(p, p + sizeof(K) * keys.size());
  t.keyCount = static_cast<int32_t>(keys.size());
}

// A track active and wrapped over start..end with the given play mode.
MotionTrackDesc TrackDesc(uint32_t word0, uint32_t format, int32_t node, float start, float end,
                          uint32_t playMode = kZvPlayLoop);

// Writes one chunk (tag "ZQMO" or "ZQMC") and returns the payload offset.
uint32_t WriteMotionChunk(ChunkWriter& w, const MotionDesc& motion, const char* tag = "ZQMO");
// A whole motion file.
std::vector<uint8_t> MotionFileBytes(const MotionDesc& motion);
