// The @TBL reader. Numbers are big-endian; offsets count from the table base
// (the byte after "@TBL" and the size). Opening checks the header, every
// column descriptor and the row area against the chunk; strings and data
// cells are checked when read, since only the cells asked for matter.
#include "sound/tbl_reader.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace {
// One row for each value type: the name TblTypeName gives and the bytes a value takes in a row or
// as a constant.
struct TypeRow {
  const char* name;
  uint32_t size;
};
// Indexed by the TblType value, so the rows must stay in the enum's order. String counts 4 bytes
// and VLData 8 because the cell holds only pool offsets, not the text or data itself.
const TypeRow kTypes[kTblTypeCount] = {
    {"Uint8", 1},   {"Sint8", 1},   {"Uint16", 2},  {"Sint16", 2},  {"Uint32", 4},  {"Sint32", 4},
    {"Uint64", 8},  {"Sint64", 8},  {"Float32", 4}, {"Float64", 8}, {"String", 4},  {"VLData", 8},
};

// Shifts the bytes in one at a time, highest first, so neither alignment nor the host's byte order
// matters: 01 02 gives 0x0102. The caller must have checked that the bytes lie inside the chunk.
uint32_t ReadBe(const uint8_t* p, uint32_t bytes) {
  uint32_t v = 0;
  for (uint32_t i = 0; i < bytes; ++i) v = (v << 8) | p[i];
  return v;
}

// The same for up to 8 bytes. With bytes 0 it reads nothing and gives 0, which is how a cell of an
// unknown type comes out.
uint64_t ReadBe64(const uint8_t* p, uint32_t bytes) {
  uint64_t v = 0;
  for (uint32_t i = 0; i < bytes; ++i) v = (v << 8) | p[i];
  return v;
}

// A zero-terminated string at pool offset, or null when it starts or ends
// outside the chunk.
const char* PoolString(const uint8_t* base, uint32_t size, uint32_t pool, uint32_t offset) {
  // Added in 64 bits, since two 32-bit offsets could wrap round to a small number that passes the
  // size test.
  uint64_t at = uint64_t(pool) + offset;
  if (at >= size) return nullptr;
  // The search stops at the end of the chunk, so a string without its zero is refused and callers
  // can use strcmp on the result.
  const void* end = memchr(base + at, 0, size - at);
  return end ? reinterpret_cast<const char*>(base + at) : nullptr;
}

// Also catches the 0xFFFFFFFF that ByName hands on for an unknown name, as column_count has only
// 16 bits.
const TblColumn* Column(const TblRtv* r, uint32_t column) {
  if (!r || column >= r->column_count) return nullptr;
  return &r->columns[column];
}

// The cell's bytes in its row, or null when the row has no value there.
const uint8_t* CellBytes(const TblRtv* r, const TblColumn* c, uint32_t row, uint32_t bytes) {
  if (!c->per_row || row >= r->row_count) return nullptr;
  // Needed because RawBytes may ask for more bytes than the column's type has: 8 bytes from a
  // Uint8 at position 6 of an 8-byte row would end at 14, so the answer is null.
  if (uint32_t(c->position) + bytes > r->row_width) return nullptr;
  // Stays inside the chunk because TblRtv_Create has checked the row offset plus all rows against
  // the size. The product is taken in 64 bits.
  return r->base + r->row_offset + uint64_t(row) * r->row_width + c->position;
}

// The stored value in bits as its type lays it out; found is false when the
// cell has neither a row value nor a constant.
uint64_t RawValue(const TblRtv* r, const TblColumn* c, uint32_t row, bool* found) {
  uint32_t size = TblTypeSize(c->type);
  const uint8_t* cell = CellBytes(r, c, row, size);
  *found = true;
  if (cell) return ReadBe64(cell, size);
  // Reached when the column has no row values or the row is past the end, so a constant column
  // answers for any row number.
  if (c->has_constant) return (uint64_t(c->constant_hi) << 32) | c->constant_lo;
  *found = false;
  return 0;
}

// The integer getters take types 0-5 by their low bits, anything else as 0.
uint32_t IntegerValue(const TblRtv* r, uint32_t row, uint32_t column, uint32_t mask) {
  const TblColumn* c = Column(r, column);
  if (!c || c->type > kTblSint32) return 0;
  bool found;
  // found can be ignored here, as a missing value comes back as 0. The mask keeps the low bits: a
  // Uint32 cell 0x12345678 read as Uint8 gives 0x78.
  return uint32_t(RawValue(r, c, row, &found)) & mask;
}

// Uint64, Float32 and Float64 take the bytes at the cell whatever its type,
// as far as the row holds them.
uint64_t RawBytes(const TblRtv* r, uint32_t row, uint32_t column, uint32_t bytes) {
  const TblColumn* c = Column(r, column);
  if (!c) return 0;
  const uint8_t* cell = CellBytes(r, c, row, bytes);
  if (cell) return ReadBe64(cell, bytes);
  // A row that exists but is too narrow for the read gives 0 rather than the constant. The
  // constant serves columns without row values and rows past the end.
  if (c->per_row && row < r->row_count) return 0;
  return c->has_constant ? (uint64_t(c->constant_hi) << 32) | c->constant_lo : 0;
}

// Returns false so that a caller can report and give up in one statement.
bool Fail(const char* reason) {
  fprintf(stderr, "TblRtv_Create: %s\n", reason);
  return false;
}

// Descriptors vary in length: a flag byte, then a name offset and a constant if their flags are
// set, so they can only be walked in order. Only per-row columns take room in the row: a per-row
// Uint8, a constant Uint32 and a per-row Uint16 put the last at position 1 and need a row of 3
// bytes.
bool ParseColumns(TblRtv* r) {
  uint32_t at = kTblTableHeader;
  uint32_t position = 0;
  for (uint32_t i = 0; i < r->column_count; ++i) {
    if (at >= r->size) return Fail("E06100303:Column descriptor outside the table.");
    uint8_t flags = r->base[at++];
    TblColumn& c = r->columns[i];
    // Four bits allow types 12 to 15, which are not refused here; their size is 0, so they take no
    // room and read as 0.
    c.type = flags & kTblColumnTypeMask;
    uint32_t size = TblTypeSize(c.type);
    if (flags & kTblColumnNamed) {
      if (uint64_t(at) + 4 > r->size) return Fail("E06100303:Column descriptor outside the table.");
      uint32_t name = ReadBe(r->base + at, 4);
      at += 4;
      // Name offset 0 leaves the column unnamed, and TblRtv_GetColumnIndex then passes over it.
      if (name != 0) {
        c.name = PoolString(r->base, r->size, r->string_offset, name);
        if (!c.name) return Fail("E06100304:Column name outside the table.");
      }
    }
    if (flags & kTblColumnConstant) {
      if (uint64_t(at) + size > r->size) return Fail("E06100303:Column descriptor outside the table.");
      uint64_t v = ReadBe64(r->base + at, size);
      c.has_constant = 1;
      c.constant_lo = uint32_t(v);
      c.constant_hi = uint32_t(v >> 32);
      at += size;
    }
    if (flags & kTblColumnPerRow) {
      c.per_row = 1;
      // The cast loses nothing: position was held to the 16-bit row_width when the previous
      // per-row column was added.
      c.position = uint16_t(position);
      position += size;
      if (position > r->row_width) return Fail("E06100305:Columns wider than the row.");
    }
  }
  return true;
}
}  // namespace

uint32_t TblTypeSize(uint32_t type) { return type < kTblTypeCount ? kTypes[type].size : 0; }

const char* TblTypeName(uint32_t type) { return type < kTblTypeCount ? kTypes[type].name : "<NOT DEFINED>"; }

TblRtv* TblRtv_Create(const void* buffer, size_t length) {
  const uint8_t* p = static_cast<const uint8_t*>(buffer);
  // The length is tested first, so a short buffer is not read past its end by the compare or the
  // size read below.
  if (!p || length < kTblChunkHeader || memcmp(p, "@TBL", 4) != 0) {
    Fail("E06100301:Invalid IFF header (mismatched four_cc).");
    return nullptr;
  }
  uint32_t size = ReadBe(p + 4, 4);
  // A buffer longer than the chunk is accepted. From here on the bounds come from size, not
  // length, so trailing bytes are never part of the table.
  if (uint64_t(size) + kTblChunkHeader > length) {
    Fail("E06100301:Size error.");
    return nullptr;
  }
  if (size < kTblTableHeader) {
    Fail("E06100301:Size error.");
    return nullptr;
  }
  // The parentheses zero every field, so TblRtv_Destroy can be called on a reader whose columns
  // were not yet allocated.
  TblRtv* r = new (std::nothrow) TblRtv();
  if (!r) {
    Fail("E06100300");
    return nullptr;
  }
  const uint8_t* h = p + kTblChunkHeader;
  r->base = h;
  r->size = size;
  r->row_offset = ReadBe(h + 2, 2);
  r->string_offset = ReadBe(h + 4, 4);
  r->data_offset = ReadBe(h + 8, 4);
  r->column_count = uint16_t(ReadBe(h + 16, 2));
  r->row_width = uint16_t(ReadBe(h + 18, 2));
  r->row_count = ReadBe(h + 20, 4);
  bool ok = true;
  // An offset equal to size is allowed and means an empty pool; each string or data read is
  // checked again later.
  if (r->string_offset > size || r->data_offset > size) {
    ok = Fail("E06100306:Pool outside the table.");
  } else if (uint64_t(r->row_offset) + uint64_t(r->row_count) * (r->row_width ? r->row_width : 1) > size) {
    // Rows of constant columns alone take no bytes; still no more of them
    // than the chunk has bytes, or a small file could claim billions.
    ok = Fail("E06100307:Rows outside the table.");
  } else {
    // Offset 0 is looked up like any other here, while for column names it means no name.
    r->name = PoolString(h, size, r->string_offset, ReadBe(h + 12, 4));
    if (!r->name) ok = Fail("E06100304:Table name outside the table.");
  }
  if (ok) {
    // Zeroed as well, because ParseColumns sets only what a descriptor holds. The count is at
    // least 1, so a table without columns still gets an array.
    r->columns = new (std::nothrow) TblColumn[r->column_count ? r->column_count : 1]();
    if (!r->columns) {
      ok = Fail("E06100302");
    } else {
      ok = ParseColumns(r);
    }
  }
  if (!ok) {
    TblRtv_Destroy(r);
    return nullptr;
  }
  return r;
}

// Frees only the reader and its columns. Strings and data it gave out point into the caller's
// buffer and stay valid as long as that does.
void TblRtv_Destroy(TblRtv* reader) {
  if (!reader) return;
  delete[] reader->columns;
  delete reader;
}

uint32_t TblRtv_GetNumRows(const TblRtv* reader) { return reader ? reader->row_count : 0; }
uint32_t TblRtv_GetNumColumns(const TblRtv* reader) { return reader ? reader->column_count : 0; }
uint32_t TblRtv_GetTableSize(const TblRtv* reader) { return reader ? reader->size + kTblChunkHeader : 0; }
const char* TblRtv_GetTableName(const TblRtv* reader) { return reader ? reader->name : nullptr; }

int32_t TblRtv_GetColumnIndex(const TblRtv* reader, const char* name) {
  if (!reader || !name) return -1;
  for (uint32_t i = 0; i < reader->column_count; ++i) {
    // Exact, case-sensitive match; among columns of the same name the first wins.
    if (reader->columns[i].name && strcmp(reader->columns[i].name, name) == 0) return int32_t(i);
  }
  return -1;
}

int32_t TblRtv_SearchString(const TblRtv* reader, uint32_t column, const char* value) {
  const TblColumn* c = Column(reader, column);
  if (!c || !c->per_row || c->type != kTblString || !value) return -1;
  for (uint32_t row = 0; row < reader->row_count; ++row) {
    const char* s = TblRtv_GetString(reader, row, column);
    // Cells without a readable string are skipped.
    if (s && strcmp(s, value) == 0) return int32_t(row);
  }
  // With 5 rows, 0 to 4 is a hit and 5 a miss. An empty table gives 0, which is a miss too, so
  // callers must compare with the row count and not only with -1.
  return int32_t(reader->row_count);
}

int32_t TblRtv_SearchUint32(const TblRtv* reader, uint32_t column, uint32_t value) {
  const TblColumn* c = Column(reader, column);
  if (!c || !c->per_row || c->type != kTblUint32) return -1;
  for (uint32_t row = 0; row < reader->row_count; ++row) {
    if (TblRtv_GetUint32(reader, row, column) == value) return int32_t(row);
  }
  return int32_t(reader->row_count);
}

TblCell TblRtv_GetData(const TblRtv* reader, uint32_t row, uint32_t column) {
  // A bad column returns this zeroed cell, whose type 0 equals kTblUint8, so the type alone does
  // not show the failure.
  TblCell cell{};
  const TblColumn* c = Column(reader, column);
  if (!c) return cell;
  cell.type = c->type;
  bool found;
  uint64_t raw = RawValue(reader, c, row, &found);
  switch (c->type) {
    // Narrowing to the signed type and widening again copies the sign bit: raw 0xFF becomes -1,
    // all 64 bits set. Sint64 already fills the bits and takes the default case.
    case kTblSint8: cell.bits = uint64_t(int64_t(int8_t(raw))); break;
    case kTblSint16: cell.bits = uint64_t(int64_t(int16_t(raw))); break;
    case kTblSint32: cell.bits = uint64_t(int64_t(int32_t(raw))); break;
    case kTblString:
      cell.bits = raw;
      if (raw) cell.string = PoolString(reader->base, reader->size, reader->string_offset, uint32_t(raw));
      break;
    case kTblVLData: {
      // The offset is stored first, so the big-endian read leaves it in the upper half: 00 00 00
      // 10 00 00 00 04 is offset 16, length 4.
      uint32_t offset = uint32_t(raw >> 32);
      uint32_t length = uint32_t(raw);
      uint64_t at = uint64_t(reader->data_offset) + offset;
      // A block that overruns the chunk leaves data null and length 0, though bits still holds the
      // raw pair. Offset and length both 0 pass, giving a non-null pointer to no bytes.
      if (at + length <= reader->size) {
        cell.data = reader->base + at;
        cell.length = length;
      }
      cell.bits = raw;
      break;
    }
    default: cell.bits = raw; break;
  }
  return cell;
}

uint8_t TblRtv_GetUint8(const TblRtv* reader, uint32_t row, uint32_t column) {
  return uint8_t(IntegerValue(reader, row, column, 0xFFu));
}
int8_t TblRtv_GetSint8(const TblRtv* reader, uint32_t row, uint32_t column) {
  return int8_t(TblRtv_GetUint8(reader, row, column));
}
uint16_t TblRtv_GetUint16(const TblRtv* reader, uint32_t row, uint32_t column) {
  return uint16_t(IntegerValue(reader, row, column, 0xFFFFu));
}
int16_t TblRtv_GetSint16(const TblRtv* reader, uint32_t row, uint32_t column) {
  return int16_t(TblRtv_GetUint16(reader, row, column));
}
uint32_t TblRtv_GetUint32(const TblRtv* reader, uint32_t row, uint32_t column) {
  return IntegerValue(reader, row, column, 0xFFFFFFFFu);
}
uint64_t TblRtv_GetUint64(const TblRtv* reader, uint32_t row, uint32_t column) {
  return RawBytes(reader, row, column, 8);
}
float TblRtv_GetFloat32(const TblRtv* reader, uint32_t row, uint32_t column) {
  // The type is not checked: four bytes at the cell are taken as IEEE bits, so 0x3F800000 gives
  // 1.0. A 4-byte constant sits in the lower half, which the cast keeps.
  uint32_t bits = uint32_t(RawBytes(reader, row, column, 4));
  float f;
  memcpy(&f, &bits, sizeof f);
  return f;
}
double TblRtv_GetFloat64(const TblRtv* reader, uint32_t row, uint32_t column) {
  uint64_t bits = RawBytes(reader, row, column, 8);
  double d;
  memcpy(&d, &bits, sizeof d);
  return d;
}

const char* TblRtv_GetString(const TblRtv* reader, uint32_t row, uint32_t column) {
  // Only a String cell holds a pool offset; reading four bytes of a narrower
  // cell would run into the next one.
  const TblColumn* c = Column(reader, column);
  if (!c || c->type != kTblString) return nullptr;
  return TblRtv_GetData(reader, row, column).string;
}

const uint8_t* TblRtv_GetVLData(const TblRtv* reader, uint32_t row, uint32_t column, uint32_t* length) {
  const TblColumn* c = Column(reader, column);
  TblCell cell{};
  // For any other type the cell stays zeroed, so the caller's length is set to 0 rather than left
  // as it was.
  if (c && c->type == kTblVLData) cell = TblRtv_GetData(reader, row, column);
  if (length) *length = cell.length;
  return cell.data;
}

namespace {
// Turns the -1 of an unknown name into an index no table can have, so the getters give their usual
// 0 or null.
uint32_t ByName(const TblRtv* reader, const char* column) {
  int32_t index = TblRtv_GetColumnIndex(reader, column);
  return index < 0 ? 0xFFFFFFFFu : uint32_t(index);
}
}  // namespace

// The ByName getters compare column names on every call; over many rows it is cheaper to get the
// index once and use the plain getter.
uint8_t TblRtv_GetUint8ByName(const TblRtv* reader, uint32_t row, const char* column) {
  return TblRtv_GetUint8(reader, row, ByName(reader, column));
}
uint32_t TblRtv_GetUint32ByName(const TblRtv* reader, uint32_t row, const char* column) {
  return TblRtv_GetUint32(reader, row, ByName(reader, column));
}
float TblRtv_GetFloat32ByName(const TblRtv* reader, uint32_t row, const char* column) {
  return TblRtv_GetFloat32(reader, row, ByName(reader, column));
}
double TblRtv_GetFloat64ByName(const TblRtv* reader, uint32_t row, const char* column) {
  return TblRtv_GetFloat64(reader, row, ByName(reader, column));
}
const char* TblRtv_GetStringByName(const TblRtv* reader, uint32_t row, const char* column) {
  return TblRtv_GetString(reader, row, ByName(reader, column));
}
