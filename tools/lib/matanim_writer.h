// Material motion descriptions and their writer: a "ZQMA" chunk with the
// 20-byte header, 40-byte tracks and their keys.
#pragma once
#include <cstdint>
#include <array>
#include <initializer_list>
#include <utility>
#include <vector>

#include "renderlib/scene/zv_matanim.h"
#include "tools/lib/chunk_writer.h"

struct MaterialTrackDesc {
  uint32_t param = 0;   // parameter id (word 0 & 0xFFFFFF00)
  uint32_t word1 = 2;   // key format and play mode
  int16_t material = 0;
  int16_t texture = 0;
  float rangeStart = 0, rangeEnd = 0;
  int32_t keyCount = 0;       // as stored
  std::vector<uint8_t> keys;  // packed keys of the track's layout
};

struct MaterialMotionDesc {
  uint32_t flags = kZvMotionKindMaterial | 0x40000;  // loop
  float start = 0, end = 0;
  std::vector<MaterialTrackDesc> tracks;
};

// Key builders: scalar {frame, value}, vector {frame, x, y, z}, pair
// {frame, u, v}, integer {frame, u32}.
std::vector<uint8_t> ScalarKeys(std::initializer_list<std::pair<float, float>> keys);
std::vector<uint8_t> VectorKeys(std::initializer_list<std::array<float, 4>> keys);
std::vector<uint8_t> PairKeys(std::initializer_list<std::array<float, 3>> keys);
std::vector<uint8_t> IntKeys(std::initializer_list<std::pair<float, uint32_t>> keys);

// A track of param on material over the range with keys of keySize bytes.
MaterialTrackDesc MaterialTrack(uint32_t param, uint32_t word1, int16_t material, float rangeStart, float rangeEnd,
                                std::vector<uint8_t> keys, uint32_t keySize, int16_t texture = 0);

// Writes one chunk; returns its payload offset.
uint32_t WriteMaterialMotionChunk(ChunkWriter& w, const MaterialMotionDesc& motion);
std::vector<uint8_t> MaterialMotionFileBytes(const MaterialMotionDesc& motion);
