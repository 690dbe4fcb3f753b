// Readers of the client layout's extra list kinds: the array slots of a
// vertex-list entry and the three multi-index primitive records. Every array
// is checked against the data area; what the indices name is the drawing's.
#include <cstddef>
#include <cstring>

#include "renderlib/scene/zv_object.h"

namespace {

// Each reader copies its file record out of the data area, takes a native record from the reader's
// block, and resolves each array through the checked array helper. The native record is filled in
// a local first and stored only when the block exists, so the same checks run in the measuring
// pass and in the building pass. The order of takes must not depend on the pass, because both
// passes have to claim the same bytes. Callers judge success by the reader's failed flag, since a
// good measuring pass also returns null.
template <class T>
T* Take(zvReader* r) {
  return static_cast<T*>(zvReaderTake(r, sizeof(T)));
}

template <class T>
T* Sized(zvReader* r, uint32_t ptrField, uint64_t x, uint64_t y, uint32_t unit, uint32_t align, const char* what,
         bool optional = false) {
  return static_cast<T*>(zvReaderArray(r, ptrField, x, y, unit, align, what, optional));
}

}  // namespace

// Reads four consecutive 16-byte slots, so slot 2 starts at at + 32. The loop stops at the first
// failure and leaves the remaining slots zeroed.
zvMultiArrayList* zvReadMultiArrays(zvReader* r, uint32_t at) {
  zvFileMultiArray f[4];
  if (!zvReaderCopy(r, f, at, sizeof f, "multi-index array slots")) return nullptr;
  zvMultiArrayList* out = Take<zvMultiArrayList>(r);
  zvMultiArrayList l;
  memset(&l, 0, sizeof l);
  for (int k = 0; k < 4 && !r->failed; k++) {
    l.arrays[k].kind = f[k].kind;
    l.arrays[k].a = f[k].a;
    l.arrays[k].b = f[k].b;
    // Only a slot with a pointer owns bytes.
    const uint32_t field = at + 16u * k + offsetof(zvFileMultiArray, data);
    // The array is a x b bytes long. A slot with a nonzero product but no pointer gets null data
    // instead of failing, though the product must still fit the data area.
    l.arrays[k].data = Sized<void>(r, field, f[k].a, f[k].b, 1, 4, "multi-index array", true);
  }
  if (out) *out = l;
  return out;
}

void* zvReadMultiPrims(zvReader* r, uint32_t at, uint32_t flags, int index) {
  switch (zvMultiShapeOf(flags)) {
    case kZvMultiShapeStrips: {
      zvFileMultiStrips f;
      if (!zvReaderCopy(r, &f, at, sizeof f, "multi-index strips")) return nullptr;
      zvMultiStrips* out = Take<zvMultiStrips>(r);
      // A negative strip count is stored as 0, so the sizes below never see it.
      zvMultiStrips m = {f.word0, f.a, f.stripCount > 0 ? f.stripCount : 0, nullptr, nullptr};
      const uint32_t lengthsField = at + offsetof(zvFileMultiStrips, lengths);
      m.lengths = Sized<uint16_t>(r, lengthsField, 1, uint32_t(m.stripCount), 2, 2, "strip lengths");
      // The records of all strips follow one another.
      uint64_t vertices = 0;
      uint32_t lengths;
      // The lengths are read from the file because m.lengths is null while measuring. If the array
      // check above failed, zvReaderPointer returns false and the unchecked memcpy is never
      // reached.
      if (m.stripCount > 0 && zvReaderPointer(r, lengthsField, &lengths, "strip lengths"))
        for (int32_t k = 0; k < m.stripCount; k++) {
          uint16_t n;
          memcpy(&n, r->file->base + lengths + 2u * k, 2);
          vertices += n;
        }
      // Lengths 3, 4 and 5 sum to 12 vertices; with a = 2 that is 24 indices, or 48 bytes.
      m.indices =
          Sized<uint16_t>(r, at + offsetof(zvFileMultiStrips, indices), vertices, m.a, 2, 2, "strip index records");
      if (out) *out = m;
      return out;
    }
    case kZvMultiShapePrims: {
      zvFileMultiPrims f;
      if (!zvReaderCopy(r, &f, at, sizeof f, "multi-index primitives")) return nullptr;
      zvMultiPrims* out = Take<zvMultiPrims>(r);
      zvMultiPrims m = {f.word0, f.a, f.b, nullptr};
      // The count is widened before the multiplication so that the product cannot wrap at 32 bits.
      m.indices =
          Sized<uint16_t>(r, at + offsetof(zvFileMultiPrims, indices), uint64_t(f.a) * zvMultiPrimVertices(flags),
                          f.b, 2, 2, "primitive index records");
      if (out) *out = m;
      return out;
    }
    case kZvMultiShapeMixed: {
      zvFileMultiMixed f;
      if (!zvReaderCopy(r, &f, at, sizeof f, "multi-index triangles and quads")) return nullptr;
      zvMultiMixed* out = Take<zvMultiMixed>(r);
      zvMultiMixed m = {f.word0, f.a, f.b, nullptr, f.c, nullptr};
      m.indices =
          Sized<uint16_t>(r, at + offsetof(zvFileMultiMixed, indices), uint64_t(f.a) * kZvMultiMixedTriangleVertices,
                          f.b, 2, 2, "triangle index records");
      m.indicesC =
          Sized<uint16_t>(r, at + offsetof(zvFileMultiMixed, indicesC), uint64_t(f.a) * kZvMultiMixedQuadVertices,
                          f.c, 2, 2, "quad index records");
      if (out) *out = m;
      return out;
    }
    case kZvMultiShapeNone:
      break;
  }
  zvReaderFail(r, "primitive list %d: unknown client-layout list kind 0x%x", index, flags);
  return nullptr;
}

