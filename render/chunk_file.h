// The chunk file: a "ZQIF" header, tagged chunks up to "NEND" in the data
// area, and a relocation table naming the data-area words that hold offsets.
//
// The file buffer is never changed. Opening checks the header and every
// relocation entry; the walk checks every chunk header it visits; the payload
// readers check every record. Located payloads come back as native records in
// a block of their own (free it with free()), so the file buffer can be freed
// right after the call and a buffer may be located any number of times.
//
// A bad file gets one line "<locator>: <file>: <reason>" on standard output
// and the locator returns 1, leaving its results as described per locator.
#pragma once
#include <cstddef>
#include <cstdint>

#include "renderlib/scene/zv_object.h"

// Header (24 bytes) and relocation-table head (16 bytes) as stored.
struct ChunkFileHeader {
  char magic[4];  // "ZQIF"
  uint32_t word4;
  int32_t chunkCount;
  uint32_t dataOffset;
  uint32_t word16;
  uint32_t relocOffset;  // the data area ends here
};
struct ChunkRelocHead {
  uint32_t word0[2];
  uint32_t count;
  uint32_t word12;
};
static_assert(sizeof(ChunkFileHeader) == 24 && sizeof(ChunkRelocHead) == 16, "chunk file header");

// A chunk header in the data area: tag, bytes after the first 8, payload
// offset from the start of the data area (not relocated).
struct ChunkHeader {
  char tag[4];
  uint32_t size;
  uint32_t payload;
};
static_assert(sizeof(ChunkHeader) == 12, "chunk header");

// An opened file: its checked data area. Close it to free the relocation map.
struct ChunkFile {
  zvFileData data;
  int32_t chunkCount;
  uint32_t* relocated;
};

// Checks magic, header offsets and the relocation table (each entry a
// multiple of 4 inside the data area, no word named twice). false after
// logging "<who>: <name>: <reason>".
bool ChunkFileOpen(ChunkFile* cf, const void* file, size_t size, const char* name, const char* who);
void ChunkFileClose(ChunkFile* cf);

// One wanted payload of a chunk walk: a tag (and an alternative tag, or
// null), first- or last-wins.
enum ChunkRule { kChunkFirst, kChunkLast };
struct ChunkQuery {
  const char* tag;
  const char* altTag;
  ChunkRule rule;
  bool found;
  uint32_t payload;  // offset in the data area
};
// Walks at most the header's chunk count of chunks, stopping at "NEND" or
// once every query is first-wins and found. false (logged) when a visited
// chunk header lies outside the data area or is named by a relocation entry,
// or a wanted payload offset is outside the data area.
bool ChunkWalk(ChunkFile* cf, ChunkQuery* queries, int count, const char* who);

// The texture-list description of a model file's "ZQTL" chunk.
struct ModelTextureDesc {
  uint8_t byte0;
  uint8_t flags;  // 1 no file, 2 nearest filtering, 4 store word A, 8 store word B
  uint16_t word2;
  const char* file;  // relative to the model file's directory; null with flag 1
  uint16_t minCode;
  uint16_t magCode;
  uint32_t paramA;
  uint32_t paramB;
};
struct ModelTextureListDesc {
  int32_t count;
  ModelTextureDesc* entries;
};
struct ModelTextureDescFile {
  uint8_t byte0;
  uint8_t flags;
  uint16_t word2;
  uint32_t file;
  uint16_t minCode;
  uint16_t magCode;
  uint32_t paramA;
  uint32_t paramB;
};
struct ModelTextureListDescFile {
  int32_t count;
  uint32_t entries;
};
static_assert(sizeof(ModelTextureDescFile) == 20 && sizeof(ModelTextureListDescFile) == 8, "texture list");

// Locators. Each takes the whole file (bytes, size) and its name for the log
// line, returns 0 or 1 (bad file, logged), and a null out-parameter asks for
// nothing.

// The payloads of the last "ZQOB" and the last "ZQTL". An out-parameter
// whose chunk is absent is left as it was (callers preset null); on a bad
// file both are left as they were.
int LocateObjectChunks(zvObject** object, ModelTextureListDesc** texList, const void* file, size_t size,
                       const char* name);
// The payload of the first "ZQNN"; null when there is none, when "NEND"
// comes first or the file is bad.
int LocateNodeNameChunk(zvNodeNameList** list, const void* file, size_t size, const char* name);
// Payload offset of the last "ZQMO" or "ZQMC" chunk, or of the first "ZQMA"
// chunk, for the motion readers: 1 when found, 0 none, -1 bad file (logged).
int LocateMotionPayload(ChunkFile* cf, uint32_t* payload, const char* who);
int LocateMaterialMotionPayload(ChunkFile* cf, uint32_t* payload, const char* who);

// The texture-list reader on its own (used by LocateObjectChunks).
ModelTextureListDesc* ReadTextureListDesc(const zvFileData* file, uint32_t payload, const char* who);
