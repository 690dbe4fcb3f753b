// The chunk container on its own: header, relocation table, and the walk
// with every query the payload locators make.
#include <cstddef>
#include <cstdint>

#include "render/chunk_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ChunkFile cf;
  if (!ChunkFileOpen(&cf, data, size, "fuzz.bin", "FuzzChunkFile")) return 0;
  ChunkQuery queries[] = {
      {"ZQOB", nullptr, kChunkLast, false, 0},  {"ZQTL", nullptr, kChunkLast, false, 0},
      {"ZQNN", nullptr, kChunkFirst, false, 0}, {"ZQMO", "ZQMC", kChunkLast, false, 0},
      {"ZQMA", nullptr, kChunkFirst, false, 0},
  };
  ChunkWalk(&cf, queries, 5, "FuzzChunkFile");
  // First-wins queries alone stop the walk early: a second path through it.
  ChunkWalk(&cf, &queries[2], 1, "FuzzChunkFile");
  uint32_t payload;
  LocateMotionPayload(&cf, &payload, "FuzzChunkFile");
  LocateMaterialMotionPayload(&cf, &payload, "FuzzChunkFile");
  ChunkFileClose(&cf);
  return 0;
}
