// Writer of @TBL tables: columns (named or not, constant or per-row), rows of
// cells, a string pool and a data pool, in the big-endian layout the sound
// readers open. Shared by the sound tools and the tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "sound/tbl_reader.h"

class TblWriter {
 public:
  explicit TblWriter(const char* table_name = "");

  // A column's index. Constants are given as the raw bits of the type (the
  // IEEE bits for floats); strings and data go through SetString/SetData.
  uint32_t AddColumn(const char* name, uint32_t type, bool per_row = true);
  uint32_t AddConstant(const char* name, uint32_t type, uint64_t bits, bool per_row = false);
  uint32_t AddStringConstant(const char* name, const char* text);
  // A new row of zero cells; its index.
  uint32_t AddRow();

  void SetBits(uint32_t row, uint32_t column, uint64_t bits);
  void SetFloat32(uint32_t row, uint32_t column, float value);
  void SetFloat64(uint32_t row, uint32_t column, double value);
  // Null writes offset 0 (no string).
  void SetString(uint32_t row, uint32_t column, const char* text);
  void SetData(uint32_t row, uint32_t column, const std::vector<uint8_t>& data);

  // The whole chunk, "@TBL" on.
  std::vector<uint8_t> Finish() const;

 private:
  struct Column {
    uint32_t name;  // string-pool offset, 0 for none
    uint32_t type;
    bool per_row;
    bool constant;
    uint64_t constant_bits;
  };
  uint32_t Intern(const char* text);
  uint32_t name_;
  std::vector<Column> columns_;
  std::vector<std::vector<uint64_t>> rows_;
  std::string strings_;
  std::vector<uint8_t> data_;
};
