/*
 * Collects a table in memory and lays it out as one chunk at the end. Cells are held as raw 64-bit
 * values whatever their column's type; strings and data go into two growing pools, and their cells
 * hold only where they lie. Columns and rows may be added in any order, since each fills in for
 * the other. The layout step changes nothing in the writer, so it can be repeated.
 */
#include "tools/lib/tbl_writer.h"

#include <cstring>

namespace {
void PutBe(std::vector<uint8_t>& out, uint64_t v, uint32_t bytes) {
  for (uint32_t i = bytes; i-- > 0;) out.push_back(uint8_t(v >> (8 * i)));
}
void SetBe(std::vector<uint8_t>& out, size_t at, uint64_t v, uint32_t bytes) {
  for (uint32_t i = 0; i < bytes; ++i) out[at + i] = uint8_t(v >> (8 * (bytes - 1 - i)));
}
}  // namespace

TblWriter::TblWriter(const char* table_name) : strings_(1, '\0') {
  // Offset 0 of the pool stands for "no string": the name always gets its own.
  name_ = uint32_t(strings_.size());
  strings_.append(table_name ? table_name : "");
  strings_.push_back('\0');
}

// Equal texts are not shared: each call appends a new copy with its closing zero and returns where
// it starts.
uint32_t TblWriter::Intern(const char* text) {
  uint32_t at = uint32_t(strings_.size());
  strings_.append(text);
  strings_.push_back('\0');
  return at;
}

uint32_t TblWriter::AddColumn(const char* name, uint32_t type, bool per_row) {
  columns_.push_back(Column{name ? Intern(name) : 0, type, per_row, false, 0});
  // Rows made earlier get a zero cell, so every row stays as long as the column list.
  for (auto& row : rows_) row.push_back(0);
  return uint32_t(columns_.size() - 1);
}

uint32_t TblWriter::AddConstant(const char* name, uint32_t type, uint64_t bits, bool per_row) {
  uint32_t c = AddColumn(name, type, per_row);
  columns_[c].constant = true;
  columns_[c].constant_bits = bits;
  return c;
}

uint32_t TblWriter::AddStringConstant(const char* name, const char* text) {
  return AddConstant(name, kTblString, text ? Intern(text) : 0);
}

uint32_t TblWriter::AddRow() {
  rows_.emplace_back(columns_.size(), 0);
  return uint32_t(rows_.size() - 1);
}

// Both indices are checked: at() throws when the row or column does not exist.
void TblWriter::SetBits(uint32_t row, uint32_t column, uint64_t bits) { rows_.at(row).at(column) = bits; }

void TblWriter::SetFloat32(uint32_t row, uint32_t column, float value) {
  uint32_t bits;
  memcpy(&bits, &value, sizeof bits);
  SetBits(row, column, bits);
}

void TblWriter::SetFloat64(uint32_t row, uint32_t column, double value) {
  uint64_t bits;
  memcpy(&bits, &value, sizeof bits);
  SetBits(row, column, bits);
}

void TblWriter::SetString(uint32_t row, uint32_t column, const char* text) {
  SetBits(row, column, text ? Intern(text) : 0);
}

// The cell packs the offset in the high 32 bits and the size in the low 32. After a first entry of
// 3 bytes the pool is filled up to 8, so a second one of 5 bytes gets 0x0000000800000005.
void TblWriter::SetData(uint32_t row, uint32_t column, const std::vector<uint8_t>& data) {
  while (data_.size() % 8) data_.push_back(0);
  uint64_t offset = data_.size();
  data_.insert(data_.end(), data.begin(), data.end());
  SetBits(row, column, (offset << 32) | uint32_t(data.size()));
}

std::vector<uint8_t> TblWriter::Finish() const {
  std::vector<uint8_t> descriptors;
  uint32_t width = 0;
  for (const Column& c : columns_) {
    uint8_t flags = uint8_t(c.type & kTblColumnTypeMask);
    if (c.name) flags |= kTblColumnNamed;
    if (c.constant) flags |= kTblColumnConstant;
    if (c.per_row) flags |= kTblColumnPerRow;
    descriptors.push_back(flags);
    if (c.name) PutBe(descriptors, c.name, 4);
    if (c.constant) PutBe(descriptors, c.constant_bits, TblTypeSize(c.type));
    if (c.per_row) width += TblTypeSize(c.type);
  }
  // Offsets count from the end of the chunk header. The row offset is stored in two bytes, so the
  // table header and descriptors together must stay below 65536.
  uint32_t row_offset = kTblTableHeader + uint32_t(descriptors.size());
  uint32_t string_offset = row_offset + width * uint32_t(rows_.size());
  uint32_t data_offset = string_offset + uint32_t(strings_.size());
  // Rounds up to a multiple of 8, 45 becoming 48, so that the entries' own alignment in the pool
  // holds in the table too.
  data_offset = (data_offset + 7) & ~7u;

  std::vector<uint8_t> out(kTblChunkHeader, 0);
  memcpy(out.data(), "@TBL", 4);
  out.push_back(1);  // format version 1.0
  out.push_back(0);
  PutBe(out, row_offset, 2);
  PutBe(out, string_offset, 4);
  PutBe(out, data_offset, 4);
  PutBe(out, name_, 4);
  PutBe(out, columns_.size(), 2);
  PutBe(out, width, 2);
  PutBe(out, rows_.size(), 4);
  out.insert(out.end(), descriptors.begin(), descriptors.end());
  for (const auto& row : rows_) {
    for (size_t i = 0; i < columns_.size(); ++i) {
      // Must skip the same columns as the width sum above, or the string and data offsets would be
      // off.
      if (columns_[i].per_row) PutBe(out, row[i], TblTypeSize(columns_[i].type));
    }
  }
  out.insert(out.end(), strings_.begin(), strings_.end());
  out.resize(kTblChunkHeader + data_offset, 0);
  out.insert(out.end(), data_.begin(), data_.end());
  // The size can be set only now; it leaves out the chunk header.
  SetBe(out, 4, out.size() - kTblChunkHeader, 4);
  return out;
}
