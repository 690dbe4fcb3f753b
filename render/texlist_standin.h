// Stand-in for the library's texture lists until they land in the GL half:
// the same record and the two set-up calls the model loader makes.
#pragma once
#include <cstdint>

struct zvTexListEntry {
  uint32_t name;     // GL texture name bound for the index
  uint32_t word[3];  // the loader's: parameter word A, B, 0
};
struct zvTexList {
  uint32_t count;
  zvTexListEntry* entries;  // right after the header, in the same buffer
};

uint32_t zvEstimateTexListSize(uint32_t n);
void zvInitTexList(zvTexList** out, uint32_t n, void* buffer);
