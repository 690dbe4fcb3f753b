// Writer of chunk files: a data area of records and chunks, pointer words
// with their relocation entries, then "NEND", the header and the relocation
// table. Shared by the data tools and the tests.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ChunkWriter {
 public:
  static constexpr uint32_t kNone = 0xFFFFFFFFu;  // an absent pointer target

  // Offset in the data area of size zeroed bytes at the given alignment.
  uint32_t Alloc(size_t size, size_t align = 4);
  uint32_t Put(const void* data, size_t size, size_t align = 4);
  uint32_t PutString(const char* text);
  template <class T>
  uint32_t PutRecord(const T& record) {
    return Put(&record, sizeof record);
  }
  void Set(uint32_t offset, const void* data, size_t size);
  void SetU32(uint32_t offset, uint32_t value);
  // The pointer word at offset names target and gets a relocation entry;
  // kNone writes 0 and no entry.
  void SetPointer(uint32_t offset, uint32_t target);

  // Chunks lie in the data area in the order begun; a chunk's size covers
  // everything allocated until the next chunk begins.
  uint32_t BeginChunk(const char* tag);
  void SetPayload(uint32_t chunk, uint32_t payload);

  // The whole file. The writer is spent afterwards.
  std::vector<uint8_t> Finish();

  size_t size() const { return data_.size(); }

 private:
  void CloseChunk();
  std::vector<uint8_t> data_;
  std::vector<uint32_t> relocs_;
  int32_t chunks_ = 0;
  uint32_t open_ = kNone;
};

// Writes bytes to path, creating missing directories. false on failure.
bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
// The whole file as text; false when it does not open.
bool ReadFileText(const std::string& path, std::string* out);
