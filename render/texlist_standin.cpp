// Stand-in for the library's texture lists (see texlist_standin.h).
#include "render/texlist_standin.h"

#include <cstring>

uint32_t zvEstimateTexListSize(uint32_t n) { return static_cast<uint32_t>(sizeof(zvTexList)) + n * 16u; }

void zvInitTexList(zvTexList** out, uint32_t n, void* buffer) {
  zvTexList* list = static_cast<zvTexList*>(buffer);
  *out = list;
  list->count = n;
  // Entries start right behind the header, so the buffer must hold zvEstimateTexListSize(n) bytes:
  // for n = 3, the header plus 48.
  list->entries = reinterpret_cast<zvTexListEntry*>(list + 1);
  memset(list->entries, 0, n * sizeof(zvTexListEntry));
}
