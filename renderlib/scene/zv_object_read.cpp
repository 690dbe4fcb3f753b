// Reading helpers shared by every record reader of the chunk files: bounds,
// relocated pointer words, strings, and the measure-then-build block.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framework/datafile.h"
#include "renderlib/scene/zv_object.h"

namespace {

// These helpers turn untrusted offsets into checked reads, and run a record builder twice to fill
// one allocation. Every bounds check ends in zvReaderSpan, which refuses everything once a failure
// is recorded, so builders can carry on and test the flag later. The first pass has no block: it
// only checks and adds up sizes, each rounded up to 8 (13 becomes 16). The second pass repeats the
// same calls with a block of that size, and pointers to file data then lead into a copy placed
// behind the native records.
size_t Align8(size_t n) { return (n + 7) & ~static_cast<size_t>(7); }

// One bit per 32-bit word: offset 0x84 is word 33, which is bit 1 of relocated[1]. The offset must
// already be checked against the data area, since nothing here bounds the lookup.
bool WordRelocated(const zvFileData* f, uint32_t offset) {
  uint32_t word = offset / 4;
  return (f->relocated[word / 32] >> (word % 32)) & 1u;
}

}  // namespace

int zvGLTypeSize(uint32_t type) {
  switch (type) {
    case 0x1400:  // GL_BYTE
    case 0x1401:  // GL_UNSIGNED_BYTE
      return 1;
    case 0x1402:  // GL_SHORT
    case 0x1403:  // GL_UNSIGNED_SHORT
    case 0x140B:  // GL_HALF_FLOAT
      return 2;
    case 0x1404:  // GL_INT
    case 0x1405:  // GL_UNSIGNED_INT
    case 0x1406:  // GL_FLOAT
      return 4;
    case 0x140A:  // GL_DOUBLE
      return 8;
    default:
      return 0;
  }
}

bool zvReaderFail(zvReader* r, const char* fmt, ...) {
  if (!r->failed) {
    r->failed = true;
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(r->reason, sizeof r->reason, fmt, ap);
    va_end(ap);
  }
  return false;
}

bool zvReaderSpan(zvReader* r, uint32_t offset, int64_t count, uint32_t elemSize, uint32_t align,
                  const char* what) {
  if (r->failed) return false;
  if (count < 0) return zvReaderFail(r, "%s: negative count %lld", what, (long long)count);
  if (align > 1 && offset % align != 0)
    return zvReaderFail(r, "%s at 0x%x is not %u-byte aligned", what, offset, align);
  // The sum is 64-bit because offset 0xFFFFFFF0 plus 0x20 bytes would wrap to 0x10 in 32 bits and
  // pass. Zero elements at exactly the end of the area are accepted.
  uint64_t end = static_cast<uint64_t>(offset) + static_cast<uint64_t>(count) * elemSize;
  if (offset > r->file->size || end > r->file->size)
    return zvReaderFail(r, "%s at 0x%x (%llu bytes) runs past the data area (%u bytes)", what, offset,
                        (unsigned long long)(end - offset), r->file->size);
  return true;
}

uint32_t zvReaderU32(zvReader* r, uint32_t offset) {
  uint32_t v = 0;
  zvReaderCopy(r, &v, offset, 4, "word");
  return v;
}

// The offset must be 4-byte aligned, whatever the record holds. On failure the output is zeroed,
// so callers that go on see zero counts.
bool zvReaderCopy(zvReader* r, void* out, uint32_t offset, uint32_t size, const char* what) {
  if (!zvReaderSpan(r, offset, 1, size, 4, what)) {
    memset(out, 0, size);
    return false;
  }
  memcpy(out, r->file->base + offset, size);
  return true;
}

bool zvReaderPointer(zvReader* r, uint32_t offset, uint32_t* target, const char* what) {
  *target = 0;
  if (!zvReaderSpan(r, offset, 1, 4, 4, what)) return false;
  uint32_t v;
  memcpy(&v, r->file->base + offset, 4);
  if (WordRelocated(r->file, offset)) {
    // A target equal to the size is refused too, so a present pointer has at least one byte behind
    // it. Target 0 is valid when relocated, which is why presence is the return value and not the
    // target.
    if (v >= r->file->size)
      return zvReaderFail(r, "%s pointer 0x%x past the end of the data area (%u bytes)", what, v,
                          r->file->size);
    *target = v;
    return true;
  }
  if (v != 0) return zvReaderFail(r, "%s pointer word at 0x%x (0x%x) is not relocated", what, offset, v);
  return false;
}

// Resolves the pointer word at ptrField to an array of x times y elements of unit bytes; unit must
// not be 0. Null can mean a failure, an absent array or the measuring pass, so only the failed
// flag tells an error.
void* zvReaderArray(zvReader* r, uint32_t ptrField, uint64_t x, uint64_t y, uint32_t unit, uint32_t align,
                    const char* what, bool optional) {
  uint32_t at;
  bool present = zvReaderPointer(r, ptrField, &at, what);
  if (r->failed) return nullptr;
  // Bounded by the data area before the products can overflow.
  const uint64_t size = r->file->size;
  // With 1000 bytes and unit 2, 300 x 4 stops at the division (300 > 250), while 200 x 4 passes it
  // and stops at 800 > 500. The y test avoids dividing by zero.
  if ((y != 0 && x > size / y) || x * y > size / unit) {
    zvReaderFail(r, "%s: %llu x %llu elements of %u bytes run past the data area", what, (unsigned long long)x,
                 (unsigned long long)y, unit);
    return nullptr;
  }
  const uint64_t count = x * y;
  if (!present) {
    if (count != 0 && !optional) zvReaderFail(r, "%s: %llu elements but no pointer", what, (unsigned long long)count);
    return nullptr;
  }
  if (!zvReaderSpan(r, at, static_cast<int64_t>(count), unit, align, what)) return nullptr;
  return zvReaderLeaf(r, at);
}

const char* zvReaderString(zvReader* r, uint32_t offset, const char* what, bool* present) {
  uint32_t at;
  *present = zvReaderPointer(r, offset, &at, what);
  if (!*present) return nullptr;
  // The target lies below the size, so the search length is at least 1.
  const void* nul = memchr(r->file->base + at, 0, r->file->size - at);
  if (!nul) {
    zvReaderFail(r, "%s at 0x%x has no terminating NUL", what, at);
    return nullptr;
  }
  return static_cast<const char*>(zvReaderLeaf(r, at));
}

// The running total advances in both passes: sizes 12 and 8 land at offsets 0 and 16 and leave 24
// used. Nothing checks the block's end here, so the building pass must repeat the measured
// sequence.
void* zvReaderTake(zvReader* r, size_t size) {
  size_t at = r->used;
  r->used = Align8(r->used + size);
  if (!r->out) return nullptr;
  memset(r->out + at, 0, size);
  return r->out + at;
}

void* zvReaderLeaf(zvReader* r, uint32_t offset) {
  if (!r->dataCopy) return nullptr;
  return r->dataCopy + offset;
}

void* zvReadPayload(const zvFileData* file, uint32_t payload, const char* who,
                    void* (*build)(zvReader* r, uint32_t payload)) {
  zvReader r;
  memset(&r, 0, sizeof r);
  r.file = file;
  build(&r, payload);
  if (r.failed) {
    DataFileSayOnce(who, file->name ? file->name : "(file)", r.reason, file->base, file->size);
    return nullptr;
  }
  size_t native = Align8(r.used);
  uint8_t* block = static_cast<uint8_t*>(malloc(native + file->size + 1));
  if (!block) {
    printf("%s: %s: out of memory\n", who, file->name ? file->name : "(file)");
    return nullptr;
  }
  // The copy is made before the second build because the pointers handed out by zvReaderLeaf lead
  // into it.
  memcpy(block + native, file->base, file->size);
  block[native + file->size] = 0;
  zvReader w;
  memset(&w, 0, sizeof w);
  w.file = file;
  w.out = block;
  w.dataCopy = block + native;
  void* result = build(&w, payload);
  if (w.failed || Align8(w.used) != native) {  // the same checks pass twice
    printf("%s: %s: internal read mismatch\n", who, file->name ? file->name : "(file)");
    free(block);
    return nullptr;
  }
  // Callers free this pointer as the block, so build must take its root record first, at offset 0.
  return result;
}
