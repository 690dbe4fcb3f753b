// Chunk file container: header and relocation checks, the chunk walk and the
// locators.
#include "render/chunk_file.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framework/datafile.h"

namespace {

// A null name is allowed and is logged as "(file)".
const char* NameOf(const char* name) { return name ? name : "(file)"; }

// The file's bytes (or its data area) tell a repeat of the same broken file.
bool Bad(const void* file, size_t size, const char* who, const char* name, const char* reason, unsigned a = 0,
         unsigned b = 0) {
  // Longer messages are cut at 159 characters. Reasons that use fewer than two numbers simply
  // ignore the spare arguments.
  char text[160];
  snprintf(text, sizeof text, reason, a, b);
  DataFileSayOnce(who, NameOf(name), text, file, size);
  return false;
}

// Tags are four bytes with no terminator, hence memcmp. A null want matches nothing, which is how
// a query without an alternative tag works.
bool TagIs(const char* tag, const char* want) { return want && memcmp(tag, want, 4) == 0; }

// The map holds one bit per data-area word. Offset 132 is word 33, so it is bit 1 of map word 1.
bool Relocated(const ChunkFile* cf, uint32_t offset) {
  uint32_t w = offset / 4;
  return (cf->relocated[w / 32] >> (w % 32)) & 1u;
}

}  // namespace

// On success cf points into the caller's buffer, so that buffer must outlive it, and
// ChunkFileClose must follow. Each failure leaves cf->relocated null, so a failed open needs no
// close.
bool ChunkFileOpen(ChunkFile* cf, const void* file, size_t size, const char* name, const char* who) {
  memset(cf, 0, sizeof *cf);
  const uint8_t* bytes = static_cast<const uint8_t*>(file);
  if (!bytes || size < sizeof(ChunkFileHeader))
    return Bad(file, size, who, name, "truncated header (%u bytes)", unsigned(size));
  if (size > 0x7FFFFFFFu) return Bad(file, size, who, name, "file too large");
  ChunkFileHeader h;
  memcpy(&h, bytes, sizeof h);
  if (memcmp(h.magic, "ZQIF", 4) != 0) return Bad(file, size, who, name, "wrong magic");
  // Keeping dataOffset at or below relocOffset is what stops the dataSize subtraction further down
  // from wrapping.
  if (h.dataOffset < sizeof h || h.dataOffset % 4 != 0 || h.dataOffset > h.relocOffset)
    return Bad(file, size, who, name, "bad data offset 0x%x (relocation table at 0x%x)", h.dataOffset, h.relocOffset);
  // The sum is done in 64 bits: a relocOffset of 0xFFFFFFF8 plus 16 would wrap to 8 in 32 bits and
  // pass.
  if (static_cast<uint64_t>(h.relocOffset) + sizeof(ChunkRelocHead) > size)
    return Bad(file, size, who, name, "relocation table at 0x%x past the end (%u bytes)", h.relocOffset,
               unsigned(size));
  ChunkRelocHead rh;
  memcpy(&rh, bytes + h.relocOffset, sizeof rh);
  // 4ull matters for the same reason: a count of 0x40000000 times 4 is 0 in 32 bits.
  uint64_t tableEnd = static_cast<uint64_t>(h.relocOffset) + sizeof rh + 4ull * rh.count;
  if (tableEnd > size) return Bad(file, size, who, name, "relocation table of %u entries runs past the end", rh.count);

  uint32_t dataSize = h.relocOffset - h.dataOffset;
  // A partial last word still gets a bit. For 130 bytes there are 33 words and 2 map words; the +
  // 1 also keeps the allocation non-empty for an empty data area.
  uint32_t words = (dataSize + 3) / 4;
  cf->relocated = static_cast<uint32_t*>(calloc(words / 32 + 1, 4));
  if (!cf->relocated) return Bad(file, size, who, name, "out of memory");
  const uint8_t* entries = bytes + h.relocOffset + sizeof rh;
  for (uint32_t i = 0; i < rh.count; i++) {
    uint32_t e;
    memcpy(&e, entries + 4ull * i, 4);
    // The whole word must fit, so with 130 bytes of data entry 128 is refused. This check also
    // keeps the map index below in range.
    if (e % 4 != 0 || static_cast<uint64_t>(e) + 4 > dataSize) {
      ChunkFileClose(cf);
      return Bad(file, size, who, name, "relocation entry %u (0x%x) out of range", i, e);
    }
    uint32_t w = e / 4;
    if ((cf->relocated[w / 32] >> (w % 32)) & 1u) {
      ChunkFileClose(cf);
      return Bad(file, size, who, name, "relocation entry %u names word 0x%x twice", i, e);
    }
    cf->relocated[w / 32] |= 1u << (w % 32);
  }
  cf->data.base = bytes + h.dataOffset;
  cf->data.size = dataSize;
  cf->data.relocated = cf->relocated;
  cf->data.name = name;
  // The count is not checked here; zero or a negative value makes ChunkWalk visit nothing and
  // succeed with nothing found.
  cf->chunkCount = h.chunkCount;
  return true;
}

// Calling this twice does no harm, since free accepts null. data.relocated is a second pointer to
// the same map, so it is cleared too.
void ChunkFileClose(ChunkFile* cf) {
  free(cf->relocated);
  cf->relocated = nullptr;
  cf->data.relocated = nullptr;
}

// Visits chunks in file order and records payload offsets in the queries. After a false return
// some queries may already be marked found, so callers must ignore them all.
bool ChunkWalk(ChunkFile* cf, ChunkQuery* q, int count, const char* who) {
  for (int k = 0; k < count; k++) q[k].found = false;
  const zvFileData& d = cf->data;
  const char* name = d.name;
  // 64 bits let a huge chunk size push the position past the end without wrapping, so the next
  // pass catches it.
  uint64_t at = 0;
  for (int32_t i = 0; i < cf->chunkCount; i++) {
    // Only tag and size are required here, so an "NEND" may sit in the last 8 bytes. The payload
    // word is checked later, and only for wanted chunks.
    if (at + 8 > cf->data.size)
      return Bad(d.base, d.size, who, name, "chunk %u at 0x%x runs past the data area", i, unsigned(at));
    ChunkHeader c;
    memset(&c, 0, sizeof c);
    memcpy(&c, cf->data.base + at, 8);
    if (Relocated(cf, uint32_t(at)) || Relocated(cf, uint32_t(at + 4)))
      return Bad(d.base, d.size, who, name, "relocation entry names the header of chunk %u", i);
    if (TagIs(c.tag, "NEND")) break;
    bool all = true;
    for (int k = 0; k < count; k++) {
      bool wanted = TagIs(c.tag, q[k].tag) || TagIs(c.tag, q[k].altTag);
      // A first-wins query ignores repeats once found, while a last-wins query is overwritten by
      // each later match.
      if (wanted && !(q[k].found && q[k].rule == kChunkFirst)) {
        if (at + 12 > cf->data.size || c.size < 4)
          return Bad(d.base, d.size, who, name, "chunk %u has no payload word", i);
        if (Relocated(cf, uint32_t(at + 8)))
          return Bad(d.base, d.size, who, name, "relocation entry names the header of chunk %u", i);
        memcpy(&c.payload, cf->data.base + at + 8, 4);
        if (c.payload >= cf->data.size || c.payload % 4 != 0)
          return Bad(d.base, d.size, who, name, "chunk %u payload offset 0x%x outside the data area", i, c.payload);
        q[k].found = true;
        q[k].payload = c.payload;
      }
      // A single last-wins query keeps this false, because a later chunk could still replace its
      // result.
      all = all && q[k].rule == kChunkFirst && q[k].found;
    }
    if (all) break;
    // size counts from after the first 8 bytes: a chunk at 0 with size 24 puts the next one at 32.
    at += 8ull + c.size;
  }
  return true;
}

ModelTextureListDesc* ReadTextureListDesc(const zvFileData* file, uint32_t payload, const char* who) {
  struct Build {
    static void* Run(zvReader* r, uint32_t at) {
      ModelTextureListDescFile h;
      if (!zvReaderCopy(r, &h, at, sizeof h, "texture list")) return nullptr;
      ModelTextureListDesc* out = static_cast<ModelTextureListDesc*>(zvReaderTake(r, sizeof *out));
      // A negative stored count is treated as an empty list.
      ModelTextureListDesc l = {h.count > 0 ? h.count : 0, nullptr};
      uint32_t entries = 0;
      bool present = zvReaderPointer(r, at + 4, &entries, "texture entries");
      if (l.count > 0) {
        // An empty list may lack the pointer, but a list with entries may not.
        if (!present && !r->failed) zvReaderFail(r, "texture list: %d entries but no pointer", l.count);
        if (!zvReaderSpan(r, entries, l.count, 20, 4, "texture entries")) return nullptr;
        ModelTextureDesc* e = static_cast<ModelTextureDesc*>(zvReaderTake(r, sizeof(ModelTextureDesc) * l.count));
        l.entries = e;
        for (int32_t i = 0; i < l.count && !r->failed; i++) {
          uint32_t ea = entries + 20u * i;
          ModelTextureDescFile f;
          zvReaderCopy(r, &f, ea, sizeof f, "texture entry");
          // The stored name word is not copied; the name is resolved from ea + 4, where that word
          // lies in the 20-byte entry.
          ModelTextureDesc d = {f.byte0, f.flags, f.word2, nullptr, f.minCode, f.magCode, f.paramA, f.paramB};
          bool has;
          d.file = zvReaderString(r, ea + 4, "texture file name", &has);
          if (!has && !(f.flags & 1) && !r->failed) zvReaderFail(r, "texture entry %d has no file name", i);
          if (e) e[i] = d;
        }
      }
      // Failures inside the loop only end it, so the partly built list is given up here.
      if (r->failed) return nullptr;
      if (out) *out = l;
      return out;
    }
  };
  return static_cast<ModelTextureListDesc*>(zvReadPayload(file, payload, who, Build::Run));
}

int LocateObjectChunks(zvObject** object, ModelTextureListDesc** texList, const void* file, size_t size,
                       const char* name) {
  const char* who = "LocateObjectChunks";
  ChunkFile cf;
  if (!ChunkFileOpen(&cf, file, size, name, who)) return 1;
  ChunkQuery q[2] = {{"ZQOB", nullptr, kChunkLast, false, 0}, {"ZQTL", nullptr, kChunkLast, false, 0}};
  int result = 1;
  if (ChunkWalk(&cf, q, 2, who)) {
    zvObject* obj = nullptr;
    ModelTextureListDesc* tl = nullptr;
    bool ok = true;
    // A chunk the caller did not ask for is located but its payload is not read.
    if (object && q[0].found) ok = (obj = zvReadObject(&cf.data, q[0].payload, who)) != nullptr;
    if (ok && texList && q[1].found) ok = (tl = ReadTextureListDesc(&cf.data, q[1].payload, who)) != nullptr;
    if (ok) {
      // Results are handed over only after both reads succeeded. If the texture list fails, the
      // object already read is freed below and the caller's pointers stay untouched.
      if (obj) *object = obj;
      if (tl) *texList = tl;
      result = 0;
    } else {
      free(obj);
      free(tl);
    }
  }
  ChunkFileClose(&cf);
  return result;
}

int LocateNodeNameChunk(zvNodeNameList** list, const void* file, size_t size, const char* name) {
  // Returns before opening, so a bad file goes unreported when no list is wanted.
  if (!list) return 0;
  *list = nullptr;
  const char* who = "LocateNodeNameChunk";
  ChunkFile cf;
  if (!ChunkFileOpen(&cf, file, size, name, who)) return 1;
  ChunkQuery q = {"ZQNN", nullptr, kChunkFirst, false, 0};
  int result = 1;
  if (ChunkWalk(&cf, &q, 1, who)) {
    result = 0;
    // An absent chunk is a success with a null list; a chunk that cannot be read returns 1.
    if (q.found && !(*list = zvReadNodeNameList(&cf.data, q.payload, who))) result = 1;
  }
  ChunkFileClose(&cf);
  return result;
}

// The caller opens and closes cf. Either tag answers the one query, so whichever comes last in the
// file wins, and *payload is written only when 1 is returned.
int LocateMotionPayload(ChunkFile* cf, uint32_t* payload, const char* who) {
  ChunkQuery q = {"ZQMO", "ZQMC", kChunkLast, false, 0};
  if (!ChunkWalk(cf, &q, 1, who)) return -1;
  if (q.found) *payload = q.payload;
  return q.found ? 1 : 0;
}

// First-wins, so the walk stops at the match and later chunks are not checked.
int LocateMaterialMotionPayload(ChunkFile* cf, uint32_t* payload, const char* who) {
  ChunkQuery q = {"ZQMA", nullptr, kChunkFirst, false, 0};
  if (!ChunkWalk(cf, &q, 1, who)) return -1;
  if (q.found) *payload = q.payload;
  return q.found ? 1 : 0;
}
