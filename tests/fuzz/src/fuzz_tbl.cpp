// The @TBL reader of the cue sheets: open the input as a table, read every
// cell through every getter and search, and open each data cell that holds
// a table in turn, a few levels deep.
#include <cstdint>
#include <cstring>

#include "sound/tbl_reader.h"

namespace {
volatile uint64_t g_sink;

void Walk(const uint8_t* data, size_t size, int depth) {
  TblRtv* t = TblRtv_Create(data, size);
  if (!t) return;
  uint64_t sum = TblRtv_GetNumRows(t) + TblRtv_GetTableSize(t);
  const char* name = TblRtv_GetTableName(t);
  sum += strlen(name);
  // Rows beyond a few are the same code again; the count still bounds nothing.
  uint32_t rows = TblRtv_GetNumRows(t) < 64 ? TblRtv_GetNumRows(t) : 64;
  for (uint32_t c = 0; c < TblRtv_GetNumColumns(t) && c < 256; ++c) {
    sum += uint32_t(TblRtv_SearchString(t, c, "CUE")) + uint32_t(TblRtv_SearchUint32(t, c, 1));
    for (uint32_t r = 0; r <= rows; ++r) {
      TblCell cell = TblRtv_GetData(t, r, c);
      sum += cell.bits + TblRtv_GetUint8(t, r, c) + TblRtv_GetUint16(t, r, c) + TblRtv_GetUint32(t, r, c);
      sum += TblRtv_GetUint64(t, r, c) + uint64_t(TblRtv_GetFloat32(t, r, c) != 0) +
             uint64_t(TblRtv_GetFloat64(t, r, c) != 0);
      const char* s = TblRtv_GetString(t, r, c);
      if (s) sum += strlen(s);
      uint32_t length = 0;
      const uint8_t* child = TblRtv_GetVLData(t, r, c, &length);
      if (child && depth < 3) Walk(child, length, depth + 1);
    }
  }
  g_sink = sum;
  TblRtv_Destroy(t);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Walk(data, size, 0);
  return 0;
}
