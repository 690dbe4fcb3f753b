/*
 * Builds tables in memory with TblWriter, opens the bytes through Reader and checks what the
 * TblRtv getters and searches answer. The tests share no state: each makes its own bytes, several
 * of them from EveryKind, and the damage tests patch or cut copies of a good table. Two levels of
 * failure are kept apart: a broken header, schema or size makes the open itself give null, while a
 * bad cell, row or column in a table that did open reads as zero or null.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "sound/tbl_reader.h"
#include "tools/lib/tbl_writer.h"

namespace {
// Ties a table to a scope so that an early return from a failed ASSERT still destroys it. r is
// null when the bytes are refused, and the destructor hands that null on to TblRtv_Destroy.
struct Reader {
  explicit Reader(const std::vector<uint8_t>& bytes) : r(TblRtv_Create(bytes.data(), bytes.size())) {}
  ~Reader() { TblRtv_Destroy(r); }
  TblRtv* r;
};

// Overwrites four bytes in place, highest first: 0x00010000 becomes 00 01 00 00. It neither grows
// the vector nor checks the range, so at + 4 must not pass the end.
void PutBe32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (24 - 8 * i));
}

// One column of every kind, per row, over three rows.
std::vector<uint8_t> EveryKind() {
  TblWriter w("kinds");
  // Adding the columns in type order makes each column's index equal its type constant, which is
  // why the kTbl constants serve as column numbers below and in the round trip test.
  for (uint32_t t = 0; t < kTblTypeCount; ++t) w.AddColumn(TblTypeName(t), t);
  for (int r = 0; r < 3; ++r) {
    w.AddRow();
    w.SetBits(r, kTblUint8, 200 + r);
    // The cast keeps only the cell's own width, so -5 goes in as 0xFB and not as a sign-extended
    // 64-bit value.
    w.SetBits(r, kTblSint8, uint8_t(-5 - r));
    w.SetBits(r, kTblUint16, 60000 + r);
    w.SetBits(r, kTblSint16, uint16_t(-3000 - r));
    w.SetBits(r, kTblUint32, 0x80000000u + r);
    w.SetBits(r, kTblSint32, uint32_t(-70000 - r));
    w.SetBits(r, kTblUint64, 0x123456789ABCDEF0ull + r);
    w.SetBits(r, kTblSint64, uint64_t(-1ll - r));
    w.SetFloat32(r, kTblFloat32, 1.5f + r);
    w.SetFloat64(r, kTblFloat64, -2.25 + r);
    w.SetString(r, kTblString, r == 1 ? nullptr : (r == 0 ? "zero" : "two"));
    w.SetData(r, kTblVLData, std::vector<uint8_t>(size_t(r + 1), uint8_t(0xA0 + r)));
  }
  return w.Finish();
}
}  // namespace

TEST(Tbl, EveryKindRoundTrips) {
  std::vector<uint8_t> bytes = EveryKind();
  Reader t(bytes);
  ASSERT_NE(t.r, nullptr);
  EXPECT_EQ(TblRtv_GetNumRows(t.r), 3u);
  EXPECT_EQ(TblRtv_GetNumColumns(t.r), uint32_t(kTblTypeCount));
  EXPECT_EQ(TblRtv_GetTableSize(t.r), bytes.size());
  EXPECT_STREQ(TblRtv_GetTableName(t.r), "kinds");
  EXPECT_EQ(TblRtv_GetColumnIndex(t.r, "Float32"), int32_t(kTblFloat32));
  EXPECT_EQ(TblRtv_GetColumnIndex(t.r, "nothing"), -1);
  for (uint32_t r = 0; r < 3; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(TblRtv_GetUint8(t.r, r, kTblUint8), 200 + r);
    EXPECT_EQ(TblRtv_GetSint8(t.r, r, kTblSint8), int8_t(-5 - int(r)));
    EXPECT_EQ(TblRtv_GetUint16(t.r, r, kTblUint16), 60000 + r);
    EXPECT_EQ(TblRtv_GetSint16(t.r, r, kTblSint16), int16_t(-3000 - int(r)));
    EXPECT_EQ(TblRtv_GetUint32(t.r, r, kTblUint32), 0x80000000u + r);
    EXPECT_EQ(int32_t(TblRtv_GetUint32(t.r, r, kTblSint32)), -70000 - int(r));
    EXPECT_EQ(TblRtv_GetUint64(t.r, r, kTblUint64), 0x123456789ABCDEF0ull + r);
    EXPECT_EQ(int64_t(TblRtv_GetUint64(t.r, r, kTblSint64)), -1ll - r);
    EXPECT_EQ(TblRtv_GetFloat32(t.r, r, kTblFloat32), 1.5f + r);
    EXPECT_EQ(TblRtv_GetFloat64(t.r, r, kTblFloat64), -2.25 + r);
    // The generic cell value widens a signed column with its sign; were the upper half left zero,
    // -70000 would come back as 4294897296.
    EXPECT_EQ(int64_t(TblRtv_GetData(t.r, r, kTblSint32).bits), -70000 - int(r));
    uint32_t length = 0;
    const uint8_t* data = TblRtv_GetVLData(t.r, r, kTblVLData, &length);
    // Must stop the test on a mismatch, because the next check indexes the last of the r + 1
    // bytes.
    ASSERT_EQ(length, r + 1);
    EXPECT_EQ(data[r], 0xA0 + r);
  }
  EXPECT_STREQ(TblRtv_GetString(t.r, 0, kTblString), "zero");
  EXPECT_EQ(TblRtv_GetString(t.r, 1, kTblString), nullptr);  // offset 0 is no string, not ""
  EXPECT_STREQ(TblRtv_GetStringByName(t.r, 2, "String"), "two");
  EXPECT_EQ(TblRtv_GetFloat64ByName(t.r, 1, "Float64"), -1.25);
  // The integer getters take the low bits of narrower kinds and 0 for others.
  EXPECT_EQ(TblRtv_GetUint8(t.r, 0, kTblUint16), 60000 & 0xFF);
  EXPECT_EQ(TblRtv_GetUint32(t.r, 0, kTblFloat32), 0u);
  // Rows past the end and columns that do not exist read as nothing.
  EXPECT_EQ(TblRtv_GetUint32(t.r, 3, kTblUint32), 0u);
  EXPECT_EQ(TblRtv_GetUint32(t.r, 0, 99), 0u);
  EXPECT_EQ(TblRtv_GetString(t.r, 0, kTblUint8), nullptr);
}

// A hit is the first matching row, so "b" gives 1 although row 2 matches too. A miss gives 3, the
// row count, while -1 means the column cannot be searched: another type, a constant, or no such
// column. A caller has to rule out both before using the result as a row.
TEST(Tbl, SearchesAnswerRowCountOnMissAndMinusOneOnWrongType) {
  TblWriter w("search");
  uint32_t name = w.AddColumn("name", kTblString);
  uint32_t id = w.AddColumn("id", kTblUint32);
  uint32_t small = w.AddColumn("small", kTblUint16);
  uint32_t fixed = w.AddConstant("fixed", kTblUint32, 7);
  const char* names[] = {"a", "b", "b"};
  for (int r = 0; r < 3; ++r) {
    w.AddRow();
    w.SetString(r, name, names[r]);
    w.SetBits(r, id, 10 * r);
    w.SetBits(r, small, r);
  }
  std::vector<uint8_t> bytes = w.Finish();
  Reader t(bytes);
  ASSERT_NE(t.r, nullptr);
  EXPECT_EQ(TblRtv_SearchString(t.r, name, "b"), 1);
  EXPECT_EQ(TblRtv_SearchString(t.r, name, "c"), 3);
  EXPECT_EQ(TblRtv_SearchUint32(t.r, id, 20), 2);
  EXPECT_EQ(TblRtv_SearchUint32(t.r, id, 5), 3);
  EXPECT_EQ(TblRtv_SearchUint32(t.r, small, 1), -1);
  EXPECT_EQ(TblRtv_SearchUint32(t.r, fixed, 7), -1);
  EXPECT_EQ(TblRtv_SearchString(t.r, id, "a"), -1);
  EXPECT_EQ(TblRtv_SearchUint32(t.r, 42, 0), -1);
}

TEST(Tbl, ConstantColumnsAnswerForEveryRow) {
  TblWriter w("const");
  w.AddColumn("row", kTblUint8);
  uint32_t c = w.AddConstant("c", kTblUint32, 0x00000105);
  uint32_t big = w.AddConstant("big", kTblUint64, 0x1122334455667788ull);
  uint32_t s = w.AddStringConstant("s", "same");
  w.AddRow();
  w.AddRow();
  std::vector<uint8_t> bytes = w.Finish();
  Reader t(bytes);
  ASSERT_NE(t.r, nullptr);
  // Row 5 is past the two rows added, yet a constant still answers, unlike a stored column, which
  // reads as 0 there.
  for (uint32_t row : {0u, 1u, 5u}) {
    SCOPED_TRACE(row);
    EXPECT_EQ(TblRtv_GetUint8(t.r, row, c), 5);
    EXPECT_EQ(TblRtv_GetUint32(t.r, row, c), 0x105u);
    EXPECT_EQ(TblRtv_GetUint64(t.r, row, big), 0x1122334455667788ull);
    EXPECT_STREQ(TblRtv_GetString(t.r, row, s), "same");
  }
}

TEST(Tbl, RowsOfNoWidthAreNoMoreThanTheChunkHasBytes) {
  TblWriter w("const");
  // With constants alone a row takes no bytes, so multiplying rows by width cannot expose a false
  // row count.
  w.AddConstant("c", kTblUint32, 7);
  w.AddRow();
  w.AddRow();
  std::vector<uint8_t> bytes = w.Finish();
  {
    Reader t(bytes);
    ASSERT_NE(t.r, nullptr);
    EXPECT_EQ(TblRtv_GetNumRows(t.r), 2u);
  }
  // One row a byte of the chunk past the row offset at most.
  const uint32_t room = uint32_t(bytes.size() - kTblChunkHeader) - (uint32_t(bytes[8 + 2]) << 8 | bytes[8 + 3]);
  struct Case {
    uint32_t rows;
    bool opens;
  };
  const Case cases[] = {{room, true}, {room + 1, false}, {0xFFFFFFFFu, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    std::vector<uint8_t> many = bytes;
    // Only the count changes, not the bytes: room itself must still open, one more must not.
    PutBe32(many, 8 + 20, c.rows);
    Reader t(many);
    EXPECT_EQ(t.r != nullptr, c.opens);
  }
}

TEST(Tbl, EveryTruncationIsRefused) {
  std::vector<uint8_t> bytes = EveryKind();
  // Starts at the empty buffer and ends one byte short of the whole table.
  for (size_t n = 0; n < bytes.size(); ++n) {
    SCOPED_TRACE(n);
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + n);
    Reader t(cut);
    EXPECT_EQ(t.r, nullptr);
  }
}

TEST(Tbl, OffsetsOutsideTheChunkAreRefused) {
  const std::vector<uint8_t> good = EveryKind();
  const uint32_t size = uint32_t(good.size() - kTblChunkHeader);
  struct Case {
    const char* what;
    size_t at;  // chunk offset of a 32-bit field
    uint32_t value;
  };
  // The table header begins at byte 8, after the magic and chunk size, and the column entries 24
  // bytes later, with a name offset one byte into the first. The pools are tried just past the
  // chunk's end; the table name at size already has no byte left for its terminator.
  const Case cases[] = {
      {"magic", 0, 0x40544241},
      {"chunk size", 4, size + 1},
      {"string pool", 8 + 4, size + 1},
      {"data pool", 8 + 8, size + 1},
      {"table name", 8 + 12, size},
      {"row count", 8 + 20, 0x10000},
      {"first column name", 8 + 24 + 1, 0x7FFFFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bad = good;
    PutBe32(bad, c.at, c.value);
    Reader t(bad);
    EXPECT_EQ(t.r, nullptr);
  }
  // A row width too narrow for its columns.
  std::vector<uint8_t> narrow = good;
  // The width is a big-endian 16-bit field, so these two bytes make it 4, less than a single
  // 64-bit cell needs.
  narrow[8 + 18] = 0;
  narrow[8 + 19] = 4;
  EXPECT_EQ(Reader(narrow).r, nullptr);
}

TEST(Tbl, CellsPointingOutsideTheChunkReadAsNothing) {
  TblWriter w("cells");
  uint32_t s = w.AddColumn("s", kTblString);
  uint32_t d = w.AddColumn("d", kTblVLData);
  w.AddRow();
  w.SetString(0, s, "ok");
  w.SetData(0, d, {1, 2, 3});
  std::vector<uint8_t> bytes = w.Finish();
  Reader good(bytes);
  ASSERT_NE(good.r, nullptr);
  // The intact table is opened first to learn where its row lies. Within the row, s is a 4-byte
  // offset and d an offset followed by a length, which puts d's length at row + 4 + 4.
  size_t row = kTblChunkHeader + good.r->row_offset;
  const uint32_t size = good.r->size;

  std::vector<uint8_t> bad = bytes;
  PutBe32(bad, row, size);            // string offset past the chunk
  PutBe32(bad, row + 4 + 4, 0xFFFF);  // data length past the chunk
  Reader t(bad);
  // Cell contents do not stop the open; their offsets and lengths are checked when they are read.
  ASSERT_NE(t.r, nullptr);
  EXPECT_EQ(TblRtv_GetString(t.r, 0, s), nullptr);
  // Starts nonzero to prove that a failed read writes the length back as 0.
  uint32_t length = 99;
  EXPECT_EQ(TblRtv_GetVLData(t.r, 0, d, &length), nullptr);
  EXPECT_EQ(length, 0u);

}
