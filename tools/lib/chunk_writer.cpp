/*
 * Builds a chunk file in memory as one growing byte area, addressed by offsets because growth may
 * move the bytes. Callers begin a chunk, allocate its records and link them, and each pointer word
 * set is noted for relocation. Finish closes the last chunk and puts the header before the area
 * and the relocation table after it.
 */
#include "tools/lib/chunk_writer.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "render/chunk_file.h"

uint32_t ChunkWriter::Alloc(size_t size, size_t align) {
  // Rounds up from the start of the data area: at 10 bytes with align 4 the result is 12.
  size_t at = (data_.size() + align - 1) / align * align;
  data_.resize(at + size, 0);
  return static_cast<uint32_t>(at);
}

uint32_t ChunkWriter::Put(const void* data, size_t size, size_t align) {
  uint32_t at = Alloc(size, align);
  if (size) memcpy(data_.data() + at, data, size);
  return at;
}

uint32_t ChunkWriter::PutString(const char* text) { return Put(text, strlen(text) + 1, 1); }

void ChunkWriter::Set(uint32_t offset, const void* data, size_t size) { memcpy(data_.data() + offset, data, size); }

void ChunkWriter::SetU32(uint32_t offset, uint32_t value) { Set(offset, &value, 4); }

void ChunkWriter::SetPointer(uint32_t offset, uint32_t target) {
  if (target == kNone) {
    SetU32(offset, 0);
    return;
  }
  // The relocation entry tells a real target at offset 0 from an absent one, as both store 0.
  SetU32(offset, target);
  relocs_.push_back(offset);
}

void ChunkWriter::CloseChunk() {
  if (open_ == kNone) return;
  // Pads first so that the size includes the padding; a chunk from 0 to 32 records 24, without its
  // tag and size words.
  Alloc(0, 4);
  SetU32(open_ + 4, static_cast<uint32_t>(data_.size() - open_ - 8));
  open_ = kNone;
}

uint32_t ChunkWriter::BeginChunk(const char* tag) {
  CloseChunk();
  uint32_t at = Alloc(sizeof(ChunkHeader));
  Set(at, tag, 4);
  open_ = at;
  chunks_++;
  return at;
}

void ChunkWriter::SetPayload(uint32_t chunk, uint32_t payload) { SetU32(chunk + 8, payload); }

std::vector<uint8_t> ChunkWriter::Finish() {
  CloseChunk();
  uint32_t end = Alloc(8);
  Set(end, "NEND", 4);
  chunks_++;
  Alloc(0, 4);

  ChunkFileHeader h;
  memset(&h, 0, sizeof h);
  memcpy(h.magic, "ZQIF", 4);
  h.chunkCount = chunks_;
  h.dataOffset = sizeof h;
  h.relocOffset = static_cast<uint32_t>(sizeof h + data_.size());
  ChunkRelocHead rh;
  memset(&rh, 0, sizeof rh);
  rh.count = static_cast<uint32_t>(relocs_.size());

  size_t total = sizeof h + data_.size() + sizeof rh + 4 * relocs_.size();
  std::vector<uint8_t> out(total);
  uint8_t* p = out.data();
  memcpy(p, &h, sizeof h);
  p += sizeof h;
  if (!data_.empty()) memcpy(p, data_.data(), data_.size());
  p += data_.size();
  memcpy(p, &rh, sizeof rh);
  p += sizeof rh;
  if (!relocs_.empty()) memcpy(p, relocs_.data(), 4 * relocs_.size());
  return out;
}

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::path(path).parent_path();
  if (!dir.empty()) std::filesystem::create_directories(dir, ec);
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Calls fclose first, so the file is closed even after a short write and a failed flush is
  // reported.
  return fclose(f) == 0 && ok;
}

bool ReadFileText(const std::string& path, std::string* out) {
  FILE* f = fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  char buf[4096];
  size_t n;
  out->clear();
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out->append(buf, n);
  fclose(f);
  return true;
}
