// Shared by the motion and pose tests: motions built with the writer and
// read back through the locator, and key builders.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "renderlib/scene/zv_keys.h"
#include "renderlib/scene/zv_motion.h"
#include "tools/lib/motion_writer.h"

struct FreeBlock {
  void operator()(void* p) const { free(p); }
};
using MotionPtr = std::unique_ptr<zvMotion, FreeBlock>;

// The motion written to a file and located again; null (with a test
// failure) when the locator refuses it.
inline MotionPtr LoadMotion(const MotionDesc& desc, const char* name = "test_motion.bin") {
  std::vector<uint8_t> file = MotionFileBytes(desc);
  zvMotion* m = nullptr;
  EXPECT_EQ(LocateMotionChunk(&m, file.data(), file.size(), name), 0);
  EXPECT_NE(m, nullptr);
  return MotionPtr(m);
}

inline std::vector<zvKeyScalar> FloatKeys(std::initializer_list<std::pair<float, float>> keys) {
  std::vector<zvKeyScalar> out;
  for (const auto& k : keys) {
    zvKeyScalar s;
    s.frame = k.first;
    s.value.f = k.second;
    out.push_back(s);
  }
  return out;
}

inline std::vector<zvKeyScalar> WordKeys(std::initializer_list<std::pair<float, int64_t>> keys) {
  std::vector<zvKeyScalar> out;
  for (const auto& k : keys) {
    zvKeyScalar s;
    s.frame = k.first;
    s.value.u = static_cast<uint32_t>(k.second);
    out.push_back(s);
  }
  return out;
}

// A track over 0..100 in loop mode with the given keys.
template <class K>
MotionTrackDesc KeyedTrack(uint32_t word0, uint32_t format, int32_t node, const std::vector<K>& keys,
                           float start = 0, float end = 100) {
  MotionTrackDesc t = TrackDesc(word0, format, node, start, end);
  SetKeys(t, keys);
  return t;
}

inline MotionDesc MotionOf(std::vector<MotionTrackDesc> tracks, uint32_t playMode = kZvPlayLoop, float start = 0,
                           float end = 100) {
  MotionDesc m;
  m.flags = kZvMotionNode | playMode;
  m.start = start;
  m.end = end;
  m.tracks = std::move(tracks);
  return m;
}
