// Reader of @TBL tables: a big-endian container of typed columns, opened in
// place in the caller's buffer (which must outlive the reader). Every offset
// and length of the table is checked against its chunk when it is opened or
// read, so a damaged table gives null or 0, never a read outside the chunk.
#pragma once
#include <cstddef>
#include <cstdint>

enum TblType : uint32_t {
  kTblUint8 = 0,
  kTblSint8 = 1,
  kTblUint16 = 2,
  kTblSint16 = 3,
  kTblUint32 = 4,
  kTblSint32 = 5,
  kTblUint64 = 6,
  kTblSint64 = 7,
  kTblFloat32 = 8,
  kTblFloat64 = 9,
  kTblString = 10,  // u32 string-pool offset, 0 = no string
  kTblVLData = 11,  // u32 data-pool offset, u32 length
  kTblTypeCount = 12,
};

enum : uint8_t {              // column descriptor flags
  kTblColumnTypeMask = 0x0F,  // the value type
  kTblColumnNamed = 0x10,     // a u32 name offset follows
  kTblColumnConstant = 0x20,  // a constant of the type's size follows
  kTblColumnPerRow = 0x40,    // a value in every row
};

enum : uint32_t {
  kTblChunkHeader = 8,   // "@TBL" and the size of what follows
  kTblTableHeader = 24,  // at the table base (chunk offset 8)
};

// Size in bytes of a value type; 0 for an unknown type.
uint32_t TblTypeSize(uint32_t type);
// "Uint8" ... "VLData", "<NOT DEFINED>" for an unknown type.
const char* TblTypeName(uint32_t type);

struct TblColumn {
  uint32_t type;
  const char* name;  // null when unnamed
  uint8_t has_constant;
  uint8_t per_row;
  uint16_t position;  // in the row
  uint32_t constant_lo;
  uint32_t constant_hi;  // upper half of 64-bit constants
};

struct TblRtv {
  const uint8_t* base;  // chunk offset 8: every table offset counts from here
  uint32_t size;        // bytes from base on
  uint32_t row_offset;
  uint32_t string_offset;
  uint32_t data_offset;
  const char* name;
  uint16_t column_count;
  uint16_t row_width;
  uint32_t row_count;
  TblColumn* columns;
};

// A decoded cell. Numbers are in bits (sign-extended for the signed kinds,
// the raw IEEE bits for floats); strings and data point into the buffer.
struct TblCell {
  uint32_t type;
  uint64_t bits;
  const char* string;
  const uint8_t* data;
  uint32_t length;
};

// Null (with a line naming the reason) when the buffer holds no valid table.
TblRtv* TblRtv_Create(const void* buffer, size_t length);
void TblRtv_Destroy(TblRtv* reader);

uint32_t TblRtv_GetNumRows(const TblRtv* reader);
uint32_t TblRtv_GetNumColumns(const TblRtv* reader);
uint32_t TblRtv_GetTableSize(const TblRtv* reader);  // chunk size + 8
const char* TblRtv_GetTableName(const TblRtv* reader);
int32_t TblRtv_GetColumnIndex(const TblRtv* reader, const char* name);

// The row index of the first match; the row count on a miss; -1 when the
// column is not a per-row column of that type.
int32_t TblRtv_SearchString(const TblRtv* reader, uint32_t column, const char* value);
int32_t TblRtv_SearchUint32(const TblRtv* reader, uint32_t column, uint32_t value);

TblCell TblRtv_GetData(const TblRtv* reader, uint32_t row, uint32_t column);
uint8_t TblRtv_GetUint8(const TblRtv* reader, uint32_t row, uint32_t column);
int8_t TblRtv_GetSint8(const TblRtv* reader, uint32_t row, uint32_t column);
uint16_t TblRtv_GetUint16(const TblRtv* reader, uint32_t row, uint32_t column);
int16_t TblRtv_GetSint16(const TblRtv* reader, uint32_t row, uint32_t column);
uint32_t TblRtv_GetUint32(const TblRtv* reader, uint32_t row, uint32_t column);
uint64_t TblRtv_GetUint64(const TblRtv* reader, uint32_t row, uint32_t column);
float TblRtv_GetFloat32(const TblRtv* reader, uint32_t row, uint32_t column);
double TblRtv_GetFloat64(const TblRtv* reader, uint32_t row, uint32_t column);
const char* TblRtv_GetString(const TblRtv* reader, uint32_t row, uint32_t column);
// A VLData cell: its bytes and length, or null and 0.
const uint8_t* TblRtv_GetVLData(const TblRtv* reader, uint32_t row, uint32_t column, uint32_t* length);

uint8_t TblRtv_GetUint8ByName(const TblRtv* reader, uint32_t row, const char* column);
uint32_t TblRtv_GetUint32ByName(const TblRtv* reader, uint32_t row, const char* column);
float TblRtv_GetFloat32ByName(const TblRtv* reader, uint32_t row, const char* column);
double TblRtv_GetFloat64ByName(const TblRtv* reader, uint32_t row, const char* column);
const char* TblRtv_GetStringByName(const TblRtv* reader, uint32_t row, const char* column);
