// The validating object reader: every table, pointer, size, count and index of
// an object payload is checked against the data area and against the tables
// it points into, then native records are built.
#include "renderlib/scene/zv_object.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Reserves room for count native records from the reader. A negative count is taken as 0, since
// converting it to size_t would ask for an enormous block. The result may be null, so callers fill
// a local record, run every check on it, and copy it out behind a null test.
template <class T>
T* Take(zvReader* r, int32_t count) {
  return static_cast<T*>(zvReaderTake(r, sizeof(T) * static_cast<size_t>(count > 0 ? count : 0)));
}

// Typed access to file data at an offset. It takes no size, so the extent must be proved
// beforehand, either by zvReaderSpan or by comparison with a block that has already passed it, as
// strip starts are compared with their index data.
template <class T>
T* Leaf(zvReader* r, uint32_t offset) {
  return static_cast<T*>(zvReaderLeaf(r, offset));
}

// Turns a negative stored count into 0, so that -3 reads as an empty table and not as an error,
// and so that later loops and size products see no negative value.
int32_t CountOf(int32_t stored) { return stored > 0 ? stored : 0; }

// A table field: a count and the pointer word at ptrField. Empty tables need
// no pointer; others must point at count x elemSize bytes.
bool Table(zvReader* r, uint32_t ptrField, int32_t count, uint32_t elemSize, uint32_t align,
           const char* what, uint32_t* at) {
  *at = 0;
  // The pointer word is resolved before the count is looked at, so a bad pointer fails the read
  // even when the table is empty.
  bool present = zvReaderPointer(r, ptrField, at, what);
  if (r->failed) return false;
  // A false result has two meanings: an empty table, or a failed read. Callers that must tell them
  // apart test r->failed afterwards.
  if (count <= 0) return false;
  if (!present) return zvReaderFail(r, "%s: %d entries but no pointer", what, count);
  return zvReaderSpan(r, *at, count, elemSize, align, what);
}

// A pointer to one optional block of size bytes.
template <class T>
T* OptionalBlock(zvReader* r, uint32_t ptrField, uint32_t size, const char* what) {
  // Null comes back both for an absent block, which is fine, and for a bad pointer or span, which
  // also sets r->failed. The entry loops stop on that flag, not on the null.
  uint32_t at;
  if (!zvReaderPointer(r, ptrField, &at, what)) return nullptr;
  if (!zvReaderSpan(r, at, 1, size, 4, what)) return nullptr;
  return Leaf<T>(r, at);
}

// Same steps as OptionalBlock, except that an absent block fails the read. The test of r->failed
// before reporting keeps a malformed pointer from being described as a missing one.
template <class T>
T* RequiredBlock(zvReader* r, uint32_t ptrField, uint32_t size, const char* what) {
  uint32_t at;
  if (!zvReaderPointer(r, ptrField, &at, what)) {
    if (!r->failed) zvReaderFail(r, "%s missing", what);
    return nullptr;
  }
  if (!zvReaderSpan(r, at, 1, size, 4, what)) return nullptr;
  return Leaf<T>(r, at);
}

// ---------------------------------------------------------------------------
// Materials.

zvTexEntry1* ReadTexEntries1(zvReader* r, uint32_t at, int32_t count) {
  // The caller has already span-checked count x 80 bytes, so entry i sits at at + 80 * i: entry 2
  // starts 160 bytes in. The loop does its full work even when out is null, because the optional
  // blocks must be checked either way.
  zvTexEntry1* out = Take<zvTexEntry1>(r, count);
  for (int32_t i = 0; i < count && !r->failed; i++) {
    uint32_t e = at + 80u * i;
    zvFileTexEntry1 f;
    zvReaderCopy(r, &f, e, sizeof f, "texture entry");
    zvTexEntry1 t;
    memset(&t, 0, sizeof t);
    t.coordFlags = f.coordFlags;
    t.texture = f.texture;
    t.envMode = f.envMode;
    memcpy(t.envColor, f.envColor, sizeof t.envColor);
    t.offsetU = f.offsetU;
    t.offsetV = f.offsetV;
    t.scaleU = f.scaleU;
    t.scaleV = f.scaleV;
    t.wrapS = f.wrapS;
    t.wrapT = f.wrapT;
    t.word72[0] = f.word72[0];
    t.word72[1] = f.word72[1];
    // The helper wants the file position of the pointer word, not its value, hence e plus the
    // field's offset in the file record. A block that is absent leaves a null member for users of
    // the entry to test.
    t.combine = OptionalBlock<zvTexCombine>(r, e + offsetof(zvFileTexEntry1, combine), 28, "texture combiner");
    t.border = OptionalBlock<float>(r, e + offsetof(zvFileTexEntry1, border), 16, "texture border colour");
    t.filter = OptionalBlock<zvTexFilter>(r, e + offsetof(zvFileTexEntry1, filter), 8, "texture filter");
    t.lod = OptionalBlock<zvTexLod>(r, e + offsetof(zvFileTexEntry1, lod), 20, "texture level block");
    if (out) out[i] = t;
  }
  return out;
}

// The kind-2 counterpart of ReadTexEntries1. Its entries are 64 bytes apart, so entry 3 starts at
// 192, and they carry a role and a coordinate source but no combiner block. The stride must agree
// with the element size ReadMaterialRecord passes to Table.
zvTexEntry2* ReadTexEntries2(zvReader* r, uint32_t at, int32_t count) {
  zvTexEntry2* out = Take<zvTexEntry2>(r, count);
  for (int32_t i = 0; i < count && !r->failed; i++) {
    uint32_t e = at + 64u * i;
    zvFileTexEntry2 f;
    zvReaderCopy(r, &f, e, sizeof f, "texture entry");
    zvTexEntry2 t;
    memset(&t, 0, sizeof t);
    t.role = f.role;
    t.texture = f.texture;
    t.coordSource = f.coordSource;
    t.envFactor = f.envFactor;
    t.offsetU = f.offsetU;
    t.offsetV = f.offsetV;
    t.scaleU = f.scaleU;
    t.scaleV = f.scaleV;
    t.wrapS = f.wrapS;
    t.wrapT = f.wrapT;
    t.word56[0] = f.word56[0];
    t.word56[1] = f.word56[1];
    t.border = OptionalBlock<float>(r, e + offsetof(zvFileTexEntry2, border), 16, "texture border colour");
    t.filter = OptionalBlock<zvTexFilter>(r, e + offsetof(zvFileTexEntry2, filter), 8, "texture filter");
    t.lod = OptionalBlock<zvTexLod>(r, e + offsetof(zvFileTexEntry2, lod), 20, "texture level block");
    if (out) out[i] = t;
  }
  return out;
}

// recordField is the position of the pointer word inside the material slot. Kind 0 returns null
// without failing, so a table may hold empty slots; CheckMesh later refuses a mesh that uses one.
// For any other kind a missing record is an error.
void* ReadMaterialRecord(zvReader* r, uint32_t kindFlags, uint32_t recordField, int index) {
  int kind = zvMaterialKindOf(kindFlags);
  if (kind == 0) return nullptr;
  uint32_t at;
  if (!zvReaderPointer(r, recordField, &at, "material record")) {
    if (!r->failed) zvReaderFail(r, "material %d has no record", index);
    return nullptr;
  }
  if (kind == 1) {
    zvFileMaterialKind1 f;
    if (!zvReaderCopy(r, &f, at, sizeof f, "kind-1 material")) return nullptr;
    zvMaterialKind1* out = Take<zvMaterialKind1>(r, 1);
    zvMaterialKind1 m;
    memset(&m, 0, sizeof m);
    m.renderFlags = f.renderFlags;
    m.value = f.value;
    // The front colour block and the blend state must exist, while the back colour block may be
    // null. A failure in any of them sets r->failed and the read goes on to the end of the record;
    // the caller's loop then stops.
    m.color = RequiredBlock<zvColorBlock>(r, at + offsetof(zvFileMaterialKind1, color), 76, "colour block");
    m.backColor =
        OptionalBlock<zvColorBlock>(r, at + offsetof(zvFileMaterialKind1, backColor), 76, "back colour block");
    m.blend = RequiredBlock<zvBlendState>(r, at + offsetof(zvFileMaterialKind1, blend), 40, "blend state");
    uint32_t tex;
    // The clamped count goes into the native record, so an empty or negative list gives texCount 0
    // with textures still null from the memset. Loops bounded by texCount then never touch the
    // pointer.
    m.texCount = CountOf(f.texCount);
    if (Table(r, at + offsetof(zvFileMaterialKind1, textures), m.texCount, 80, 4, "texture entries", &tex))
      m.textures = ReadTexEntries1(r, tex, m.texCount);
    if (out) *out = m;
    return out;
  }
  // The kind-2 record has two lengths, chosen by bit 4 of the kind flags: 32 bytes with it, 28
  // without. f is cleared first, so for the short form bytes 28 to 31 read as zero instead of
  // stack contents, and nothing past the short record is taken from the file.
  uint32_t recordSize = (kindFlags & 4) ? 32 : 28;
  zvFileMaterialKind2 f;
  memset(&f, 0, sizeof f);
  if (!zvReaderCopy(r, &f, at, recordSize, "kind-2 material")) return nullptr;
  zvMaterialKind2* out = Take<zvMaterialKind2>(r, 1);
  zvMaterialKind2 m;
  memset(&m, 0, sizeof m);
  m.renderFlags = f.renderFlags;
  m.value = f.value;
  m.roleSet = f.roleSet;
  m.userProfile = f.userProfile;
  m.color = RequiredBlock<zvColorBlock>(r, at + offsetof(zvFileMaterialKind2, color), 76, "colour block");
  m.blend = RequiredBlock<zvBlendState>(r, at + offsetof(zvFileMaterialKind2, blend), 40, "blend state");
  uint32_t tex;
  m.texCount = CountOf(f.texCount);
  if (Table(r, at + offsetof(zvFileMaterialKind2, textures), m.texCount, 64, 4, "texture entries", &tex))
    m.textures = ReadTexEntries2(r, tex, m.texCount);
  if (out) *out = m;
  return out;
}

// Each slot is 8 bytes: the kind word, then the pointer to the record. The pointer is stored
// through the untyped record member and read back as kind1 or kind2, so m.kind must stay beside it
// to say which type it has.
zvMaterial* ReadMaterials(zvReader* r, uint32_t at, int32_t count) {
  zvMaterial* out = Take<zvMaterial>(r, count);
  for (int32_t i = 0; i < count && !r->failed; i++) {
    uint32_t e = at + 8u * i;
    zvMaterial m;
    memset(&m, 0, sizeof m);
    m.kind = zvReaderU32(r, e);
    m.record = ReadMaterialRecord(r, m.kind, e + 4, i);
    if (out) out[i] = m;
  }
  return out;
}

// ---------------------------------------------------------------------------
// Vertex lists.

const uint32_t kKnownAttribKinds = 0xFFF;

// The attribute of a kind within a list's file descriptors, or -1.
int FindAttrib(const zvFileVertexAttrib* a, int32_t n, uint32_t kind) {
  // The first match is the only one, because ReadVertexList refuses a list that repeats a kind
  // before this search is used.
  for (int32_t i = 0; i < n; i++)
    if (a[i].kind == kind) return i;
  return -1;
}

// What software blending reads from a skinned list: positions, the vectors,
// weights and matrix indices, each tightly packed, and matrix indices below
// the list's palette-table count.
bool CheckSkinnedList(zvReader* r, const zvFileVertexList& h, const zvFileVertexAttrib* a, int index) {
  // Runs after ReadVertexList has proved that each attribute's elements lie inside the vertex data
  // and has replaced the data words in a with resolved offsets. Without both, the raw reads below
  // could leave the file.
  int pos = FindAttrib(a, h.attribCount, kZvAttrPosition);
  int mix = FindAttrib(a, h.attribCount, kZvAttrMatrixIndices);
  int wgt = FindAttrib(a, h.attribCount, kZvAttrWeights);
  if (pos < 0) return zvReaderFail(r, "skinned vertex list %d has no positions", index);
  if (!((a[pos].type == 0x1406 && a[pos].components >= 3) || (a[pos].type == 0x1402 && a[pos].components == 4)))
    return zvReaderFail(r, "skinned vertex list %d: positions must be 3 floats or 4 shorts", index);
  if (mix < 0 || a[mix].type != 0x1401)
    return zvReaderFail(r, "skinned vertex list %d has no unsigned-byte matrix indices", index);
  int32_t n = a[mix].components;
  // One weight fewer than the number of matrix indices is enough: 4 indices need at least 3 weight
  // components, and a single index needs no weight attribute at all.
  if (n > 1 && (wgt < 0 || a[wgt].type != 0x1401 || a[wgt].components < n - 1))
    return zvReaderFail(r, "skinned vertex list %d lacks %d blend weights", index, n - 1);
  const uint32_t vecKinds[3] = {kZvAttrNormal, kZvAttrTangent, kZvAttrBinormal};
  // The three vectors are optional, so a kind that is not found passes. One that is present must
  // have a type the blending can read and at least three components.
  for (uint32_t k : vecKinds) {
    int v = FindAttrib(a, h.attribCount, k);
    if (v >= 0 && !((a[v].type == 0x1406 || a[v].type == 0x1402 || a[v].type == 0x1400) && a[v].components >= 3))
      return zvReaderFail(r, "skinned vertex list %d: attribute 0x%x must be 3 floats, shorts or bytes", index, k);
  }
  // Matrix-index bytes against the palette table.
  const uint8_t* base = r->file->base;
  // Every index byte of every vertex is tested, since one index past the palette table would pick
  // a slot that does not exist. The product with the stride is made in 64 bits so that a long list
  // cannot wrap it. With a palette count of 0 any index fails.
  for (int32_t v = 0; v < h.vertexCount; v++) {
    const uint8_t* p = base + a[mix].data + static_cast<uint64_t>(v) * a[mix].stride;
    for (int32_t k = 0; k < n; k++)
      if (p[k] >= h.paletteCount)
        return zvReaderFail(r, "vertex list %d vertex %d: matrix index %u not below the palette table (%d)", index,
                            v, p[k], h.paletteCount);
  }
  // Short positions are divided by their w.
  if (a[pos].type == 0x1402) {
    // w is the fourth 16-bit component, so it lies 3 x 2 = 6 bytes into the position. The earlier
    // type check guarantees four components for shorts, and memcpy copes with a stride that leaves
    // the value unaligned.
    for (int32_t v = 0; v < h.vertexCount; v++) {
      int16_t w;
      memcpy(&w, base + a[pos].data + static_cast<uint64_t>(v) * a[pos].stride + 6, 2);
      if (w == 0) return zvReaderFail(r, "vertex list %d vertex %d: short position with w = 0", index, v);
    }
  }
  return true;
}

// Palette slots the object's data names: one above the largest palette index
// of a node or a vertex list's palette table.
struct PaletteUse {
  int32_t size;   // the header's palette size
  // Starts at 0 and is raised by ReadVertexList and CheckNodes. Both must have run before
  // BuildObject compares it with the header's palette size.
  int32_t named;  // largest named index + 1
};

zvVertexList* ReadVertexList(zvReader* r, uint32_t at, int index, PaletteUse* pal, uint32_t objFlags) {
  zvFileVertexList h;
  if (!zvReaderCopy(r, &h, at, sizeof h, "vertex list")) return nullptr;
  // The counts are clamped in h itself, not just in the native record, because h is handed on to
  // CheckSkinnedList and bounds the loops there.
  h.vertexCount = CountOf(h.vertexCount);
  h.attribCount = CountOf(h.attribCount);
  h.paletteCount = CountOf(h.paletteCount);
  zvVertexList* out = Take<zvVertexList>(r, 1);
  zvVertexList v;
  memset(&v, 0, sizeof v);
  v.flags = h.flags;
  v.vertexCount = h.vertexCount;
  v.attribCount = h.attribCount;
  v.dataSize = h.dataSize;
  v.paletteCount = h.paletteCount;

  uint32_t data = 0;
  // The data pointer is resolved even when dataSize is 0, because attribute pointers are checked
  // relative to it below. v.data stays null in that case.
  bool hasData = zvReaderPointer(r, at + offsetof(zvFileVertexList, data), &data, "vertex data");
  if (r->failed) return nullptr;
  if (h.dataSize > 0) {
    if (!hasData) {
      zvReaderFail(r, "vertex list %d: %u bytes of data but no pointer", index, h.dataSize);
      return nullptr;
    }
    if (!zvReaderSpan(r, data, 1, h.dataSize, 4, "vertex data")) return nullptr;
    v.data = Leaf<void>(r, data);
  }

  uint32_t attrAt;
  zvFileVertexAttrib fa[32];
  // fa holds 32 descriptors, so this limit must be tested before the loop fills it.
  if (h.attribCount > 32) {
    zvReaderFail(r, "vertex list %d has %d attributes", index, h.attribCount);
    return nullptr;
  }
  if (Table(r, at + offsetof(zvFileVertexList, attribs), h.attribCount, 20, 4, "vertex attributes", &attrAt)) {
    zvVertexAttrib* attrs = Take<zvVertexAttrib>(r, h.attribCount);
    v.attribs = attrs;
    // Bit set of the kinds met so far. With it a kind must be a single bit, among the known ones,
    // and new to the list. f.kind & (f.kind - 1) clears the lowest set bit, so 0x6 leaves 0x4 and
    // is refused, while 0x4 leaves 0 and passes.
    uint32_t seen = 0;
    for (int32_t i = 0; i < h.attribCount && !r->failed; i++) {
      uint32_t e = attrAt + 20u * i;
      zvReaderCopy(r, &fa[i], e, 20, "vertex attribute");
      const zvFileVertexAttrib& f = fa[i];
      int typeSize = zvGLTypeSize(f.type);
      if (f.kind == 0 || (f.kind & (f.kind - 1)) != 0 || (f.kind & ~kKnownAttribKinds) != 0 || (seen & f.kind))
        return zvReaderFail(r, "vertex list %d attribute %d: bad kind 0x%x", index, i, f.kind), nullptr;
      seen |= f.kind;
      if (typeSize == 0 || f.components < 1 || f.components > 4)
        return zvReaderFail(r, "vertex list %d attribute %d: bad type 0x%x x %d", index, i, f.type, f.components),
               nullptr;
      // Size of one element, for example 3 floats = 12 bytes. A stride below that is refused,
      // which also rules out zero and negative strides, so the unsigned and 64-bit arithmetic
      // further down starts from a positive value.
      int32_t elem = typeSize * f.components;
      if (f.stride < elem)
        return zvReaderFail(r, "vertex list %d attribute %d: %d bytes per vertex below the element (%d)", index, i,
                            f.stride, elem),
               nullptr;
      uint32_t p;
      bool hasP = zvReaderPointer(r, e + offsetof(zvFileVertexAttrib, data), &p, "attribute data");
      if (r->failed) return nullptr;
      if (h.vertexCount > 0 && !hasP)
        return zvReaderFail(r, "vertex list %d attribute %d has no data", index, i), nullptr;
      if (hasP) {
        // Interleaved lists need the last element inside the data block;
        // separate arrays need the whole array there. A list without
        // vertices still needs its pointers there: the set-up turns them
        // into offsets from the data pointer.
        uint64_t need = h.vertexCount == 0 ? 0
                        : (objFlags & kZvObjSeparateArrays)
                            ? static_cast<uint64_t>(h.vertexCount) * f.stride
                            : static_cast<uint64_t>(h.vertexCount - 1) * f.stride + elem;
        // p < data is tested first because the unsigned difference would wrap. Take 10 vertices,
        // stride 32, a 12-byte element 20 bytes into 320 bytes of data: interleaved, need is 9 x
        // 32 + 12 = 300 and 20 + 300 just fits; as a separate array need is 320 and the list is
        // refused.
        if (!hasData || p < data || p - data + need > h.dataSize)
          return zvReaderFail(r, "vertex list %d attribute %d runs outside the vertex data", index, i), nullptr;
        // Some copies take an interleaved list array by array all the same,
        // vertex count x stride from each attribute's start, zero-filled past
        // the data: every list of the client layout, the skin's colours and
        // coordinates, a set-up asked for separate arrays. A stride inside
        // the data keeps each such array under twice the data; one vertex
        // with a stride past it would make them far larger than the file.
        if (h.vertexCount > 0 && static_cast<uint32_t>(f.stride) > h.dataSize)
          return zvReaderFail(r, "vertex list %d attribute %d: %d bytes per vertex, more than the list's %u bytes of data",
                              index, i, f.stride, h.dataSize),
                 nullptr;
      }
      // Replaces the stored pointer word with the resolved offset. CheckSkinnedList adds this
      // value straight to the file base, so it must be set before that call.
      fa[i].data = p;
      zvVertexAttrib a;
      a.kind = f.kind;
      a.components = f.components;
      a.type = f.type;
      a.stride = f.stride;
      a.data = hasP ? Leaf<void>(r, p) : nullptr;
      if (attrs) attrs[i] = a;
    }
  }
  if (r->failed) return nullptr;

  // The drawing uploads a list's palette table into a fixed set of skin
  // matrices.
  if (h.paletteCount > kZvListPaletteMax)
    return zvReaderFail(r, "vertex list %d has %d palette slots, at most %d", index, h.paletteCount,
                        kZvListPaletteMax),
           nullptr;
  uint32_t palAt;
  if (Table(r, at + offsetof(zvFileVertexList, palette), h.paletteCount, 2, 2, "palette table", &palAt)) {
    v.palette = Leaf<uint16_t>(r, palAt);
    // Each slot must lie below the object's palette size, and the largest one is recorded as index
    // + 1: a slot holding 7 raises named to at least 8. BuildObject uses that to refuse a palette
    // larger than the data calls for.
    for (int32_t i = 0; i < h.paletteCount; i++) {
      uint16_t p;
      memcpy(&p, r->file->base + palAt + 2u * i, 2);
      if (p >= pal->size)
        return zvReaderFail(r, "vertex list %d palette slot %d: index %u not below the palette size %d", index, i,
                            p, pal->size),
               nullptr;
      if (p + 1 > pal->named) pal->named = p + 1;
    }
  }
  if (r->failed) return nullptr;
  // Last step, because it reads vertex bytes through the descriptors and compares them with the
  // palette count, all of which have been checked by now. A list without vertices has nothing to
  // blend and skips it.
  if ((h.flags & 6) && h.vertexCount > 0 && !CheckSkinnedList(r, h, fa, index)) return nullptr;
  if (out) *out = v;
  return out;
}

// Walks the 8-byte slots of flags and pointer and picks the reader from the flags: the ordinary
// list first, then the multi-array kind. A slot with neither keeps its flags and a null list; that
// is no error until a mesh refers to it.
zvVertexListEntry* ReadVertexLists(zvReader* r, uint32_t at, int32_t count, PaletteUse* pal, uint32_t objFlags) {
  zvVertexListEntry* out = Take<zvVertexListEntry>(r, count);
  for (int32_t i = 0; i < count && !r->failed; i++) {
    uint32_t e = at + 8u * i;
    // The in-buffer bit describes run-time state, so it is cleared here and a value stored in the
    // file has no effect.
    zvVertexListEntry v = {zvReaderU32(r, e) & ~kZvVertexListInBuffer, nullptr};
    uint32_t list;
    bool present = zvReaderPointer(r, e + 4, &list, "vertex list");
    if (r->failed) break;
    if (v.flags & kZvListPresent) {
      if (!present) {
        zvReaderFail(r, "vertex list %d is marked present but has no pointer", i);
        break;
      }
      v.list = ReadVertexList(r, list, i, pal, objFlags);
    } else if (zvIsMultiArrayList(v.flags)) {
      // The multi-array kinds are accepted only in an object whose flags announce the client
      // layout. objFlags is the value BuildObject has already cleaned of its own run-time bit.
      if (!(objFlags & kZvObjClientLayout)) {
        zvReaderFail(r, "vertex list %d: client-layout list kind 0x%x in an object without that layout", i, v.flags);
        break;
      }
      if (!present) {
        zvReaderFail(r, "vertex list %d is marked present but has no pointer", i);
        break;
      }
      v.multi = zvReadMultiArrays(r, list);
    }
    if (out) out[i] = v;
  }
  return out;
}

// ---------------------------------------------------------------------------
// Primitive lists.

zvPrimList* ReadPrimList(zvReader* r, uint32_t at, int index) {
  zvFilePrimList h;
  if (!zvReaderCopy(r, &h, at, sizeof h, "primitive list")) return nullptr;
  h.stripCount = CountOf(h.stripCount);
  // Index types are limited to unsigned bytes, shorts and ints, so typeSize is 1, 2 or 4. The test
  // must come before the strip loop, which uses typeSize as a divisor.
  int typeSize = zvGLTypeSize(h.indexType);
  if (h.indexType != 0x1401 && h.indexType != 0x1403 && h.indexType != 0x1405)
    return zvReaderFail(r, "primitive list %d: bad index type 0x%x", index, h.indexType), nullptr;
  zvPrimList* out = Take<zvPrimList>(r, 1);
  zvPrimList p;
  memset(&p, 0, sizeof p);
  p.mode = h.mode;
  p.indexType = h.indexType;
  p.stripCount = h.stripCount;
  p.indexSize = h.indexSize;

  uint32_t idx = 0;
  bool hasIdx = zvReaderPointer(r, at + offsetof(zvFilePrimList, indices), &idx, "index data");
  if (r->failed) return nullptr;
  if (h.indexSize > 0) {
    if (!hasIdx) return zvReaderFail(r, "primitive list %d: index data without pointer", index), nullptr;
    if (!zvReaderSpan(r, idx, 1, h.indexSize, 2, "index data")) return nullptr;
    p.indices = Leaf<void>(r, idx);
  }
  uint32_t countsAt, startsAt;
  // Both tables are empty together when stripCount is 0, which is not a failure: the list is built
  // with null counts and starts. Otherwise either both are usable or r->failed is set.
  bool hasCounts = Table(r, at + offsetof(zvFilePrimList, counts), h.stripCount, 4, 4, "strip counts", &countsAt);
  bool hasStarts = Table(r, at + offsetof(zvFilePrimList, starts), h.stripCount, 4, 4, "strip starts", &startsAt);
  if (r->failed) return nullptr;
  if (hasCounts && hasStarts) {
    p.counts = Leaf<int32_t>(r, countsAt);
    // The counts can be used as stored, but the starts are 4-byte words in the file and native
    // pointers in the record, so they need an array of their own: 8 bytes a strip on a 64-bit
    // build.
    p.starts = static_cast<const void**>(zvReaderTake(r, sizeof(void*) * h.stripCount));
    for (int32_t s = 0; s < h.stripCount; s++) {
      int32_t n = static_cast<int32_t>(zvReaderU32(r, countsAt + 4u * s));
      uint32_t start;
      bool has = zvReaderPointer(r, startsAt + 4u * s, &start, "strip start");
      if (r->failed) return nullptr;
      if (n < 0) return zvReaderFail(r, "primitive list %d strip %d: negative count", index, s), nullptr;
      // An empty strip may go without a pointer. One that has a pointer is still held to the range
      // check below.
      if (n == 0 && !has) continue;
      // Take 14 bytes of 2-byte indices at 1000. A strip of 4 starting at 1006 is 6 bytes in and
      // ends at 6 + 8 = 14, so it fits; a fifth index would not. A start of 1005 fails because 5
      // is not a multiple of 2. start < idx is tested first so the difference cannot wrap.
      if (!has || !hasIdx || start < idx || (start - idx) % typeSize != 0 ||
          static_cast<uint64_t>(start - idx) + static_cast<uint64_t>(n) * typeSize > h.indexSize)
        return zvReaderFail(r, "primitive list %d strip %d runs outside the index data", index, s), nullptr;
      if (p.starts) p.starts[s] = Leaf<uint8_t>(r, start);
    }
  }
  if (out) *out = p;
  return out;
}

// Works like ReadVertexLists: an ordinary list, a client-layout record or an empty slot, chosen by
// flags. The extra kinds must also map to a known shape, since the shape decides which record type
// is built.
zvPrimListEntry* ReadPrimLists(zvReader* r, uint32_t at, int32_t count, uint32_t objFlags) {
  zvPrimListEntry* out = Take<zvPrimListEntry>(r, count);
  for (int32_t i = 0; i < count && !r->failed; i++) {
    uint32_t e = at + 8u * i;
    zvPrimListEntry p = {zvReaderU32(r, e) & ~kZvPrimListInBuffer, nullptr};
    uint32_t list;
    bool present = zvReaderPointer(r, e + 4, &list, "primitive list");
    if (r->failed) break;
    if (p.flags & kZvListPresent) {
      if (!present) {
        zvReaderFail(r, "primitive list %d is marked present but has no pointer", i);
        break;
      }
      p.list = ReadPrimList(r, list, i);
    } else if (p.flags & kZvListExtraKinds) {
      if (!(objFlags & kZvObjClientLayout)) {
        zvReaderFail(r, "primitive list %d: client-layout list kind 0x%x in an object without that layout", i,
                     p.flags);
        break;
      }
      if (zvMultiShapeOf(p.flags) == kZvMultiShapeNone) {
        zvReaderFail(r, "primitive list %d: unknown client-layout list kind 0x%x", i, p.flags);
        break;
      }
      if (!present) {
        zvReaderFail(r, "primitive list %d is marked present but has no pointer", i);
        break;
      }
      void* record = zvReadMultiPrims(r, list, p.flags, i);
      // zvReadMultiPrims returns an untyped record, so the same shape function that accepted the
      // flags picks the member to store it in. The None case was refused above and is listed to
      // complete the switch.
      switch (zvMultiShapeOf(p.flags)) {
        case kZvMultiShapeStrips: p.strips = static_cast<zvMultiStrips*>(record); break;
        case kZvMultiShapePrims: p.prims = static_cast<zvMultiPrims*>(record); break;
        case kZvMultiShapeMixed: p.mixed = static_cast<zvMultiMixed*>(record); break;
        case kZvMultiShapeNone: break;
      }
    }
    if (out) out[i] = p;
  }
  return out;
}

// ---------------------------------------------------------------------------
// Nodes: links in range, a tree below node 0 whose children name their parent,
// parents before children, constraint nodes with the children they solve.

bool CheckNodes(zvReader* r, uint32_t at, int32_t count, PaletteUse* pal) {
  const int32_t paletteSize = pal->size;
  const uint8_t* base = r->file->base + at;
  // Copies a node out by value from the file bytes. It does no range test, so an index must have
  // passed the link check below, or be a loop index, before it is used here.
  auto node = [&](int32_t i) {
    zvNode n;
    memcpy(&n, base + sizeof(zvNode) * i, sizeof n);
    return n;
  };
  // First pass, one node at a time. The three links are range-checked before anything follows
  // them; the grandchild test further down relies on this when it loads node(n.firstChild).
  for (int32_t i = 0; i < count; i++) {
    zvNode n = node(i);
    const uint16_t links[3] = {n.parent, n.firstChild, n.nextSibling};
    for (uint16_t l : links)
      if (l != kZvNoNode && l >= count) return zvReaderFail(r, "node %d links to node %u of %d", i, l, count);
    // -1 means the node has no palette slot. It adds nothing to named either, because -1 + 1 is 0.
    if (n.paletteIndex < -1 || n.paletteIndex >= paletteSize)
      return zvReaderFail(r, "node %d palette index %d not below the palette size %d", i, n.paletteIndex,
                          paletteSize);
    if (n.paletteIndex + 1 > pal->named) pal->named = n.paletteIndex + 1;
    if (i == 0 && (n.parent != kZvNoNode || n.nextSibling != kZvNoNode))
      return zvReaderFail(r, "node 0 has a parent or sibling");
    // Requiring the parent to have a lower index lets a single forward pass find each parent
    // already handled. Node 5 may name parent 4, but not 5 or 7.
    if (i > 0 && (n.parent == kZvNoNode || n.parent >= i))
      return zvReaderFail(r, "node %d: parent %u does not come before it", i, n.parent);
    // Both constraint kinds need a child, and the two-bone kind a grandchild as well, so code
    // solving them can follow those links without testing for their absence.
    if (n.flags & (kZvNodeAim | kZvNodeTwoBone)) {
      if (n.firstChild == kZvNoNode) return zvReaderFail(r, "constraint node %d has no child", i);
      bool needsGrandchild = (n.flags & kZvNodeTwoBone) != 0;
      if (needsGrandchild && node(n.firstChild).firstChild == kZvNoNode)
        return zvReaderFail(r, "two-bone node %d has no grandchild", i);
    }
  }
  // Walk the child and sibling links: each node is reached at most once and
  // only from its own parent (so no link cycles).
  if (count == 0) return true;
  // Depth-first walk with an explicit stack. count entries are enough because a node is marked in
  // seen when it is pushed, so it is pushed at most once. The links need no range test here, since
  // the first pass has covered every node.
  uint8_t* seen = static_cast<uint8_t*>(calloc(count, 1));
  uint16_t* stack = static_cast<uint16_t*>(malloc(sizeof(uint16_t) * count));
  bool ok = true;
  int32_t top = 0;
  stack[top++] = 0;
  seen[0] = 1;
  while (top > 0 && ok) {
    uint16_t p = stack[--top];
    for (uint16_t c = node(p).firstChild; c != kZvNoNode; c = node(c).nextSibling) {
      // Catches a sibling chain that loops as well as a node linked from two places. If 1 names 2
      // as its next sibling and 2 names 1, the second arrival at 1 stops the walk instead of
      // running forever.
      if (seen[c]) {
        ok = zvReaderFail(r, "node link cycle at node %u", c);
        break;
      }
      if (node(c).parent != p) {
        ok = zvReaderFail(r, "node %u is linked below node %u but names parent %u", c, p, node(c).parent);
        break;
      }
      seen[c] = 1;
      stack[top++] = c;
    }
  }
  // The error paths above leave by break and not by return, so both buffers are released on every
  // way out of the walk.
  free(stack);
  free(seen);
  return ok;
}

// ---------------------------------------------------------------------------
// Mesh sets and meshes.

int64_t MaxIndex(zvReader* r, uint32_t plAt) {
  // Copies the header without checking it, because ReadPrimLists has already validated this list.
  // It may therefore be called only after the primitive lists have been read without failure.
  zvFilePrimList h;
  memcpy(&h, r->file->base + plAt, sizeof h);
  int typeSize = zvGLTypeSize(h.indexType);
  // -1 stands for a list without indices, which then passes the comparison with any vertex count,
  // even 0. The 64-bit type also holds the full range of a 32-bit index.
  int64_t best = -1;
  uint32_t idx = 0, countsAt = 0, startsAt = 0;
  zvReaderPointer(r, plAt + offsetof(zvFilePrimList, indices), &idx, "index data");
  zvReaderPointer(r, plAt + offsetof(zvFilePrimList, counts), &countsAt, "strip counts");
  zvReaderPointer(r, plAt + offsetof(zvFilePrimList, starts), &startsAt, "strip starts");
  for (int32_t s = 0; s < h.stripCount; s++) {
    int32_t n = static_cast<int32_t>(zvReaderU32(r, countsAt + 4u * s));
    uint32_t start;
    if (!zvReaderPointer(r, startsAt + 4u * s, &start, "strip start")) continue;
    for (int32_t k = 0; k < n; k++) {
      const uint8_t* q = r->file->base + start + static_cast<uint64_t>(k) * typeSize;
      // Cleared first, so that a 1- or 2-byte index copied into the low bytes is widened with
      // zeros on a little-endian machine.
      uint32_t v = 0;
      memcpy(&v, q, typeSize);
      if (v > best) best = v;
    }
  }
  return best;
}

// Tests a mesh's references against the tables in h. BuildObject has replaced the table words in h
// with checked offsets, but the counts there are as stored, so each is clamped again before use.
// The slots are read from the file, not from the native records.
bool CheckMesh(zvReader* r, const zvFileObject& h, uint32_t objAt, const zvMesh& m, int set, int index) {
  (void)objAt;
  int32_t nodeCount = CountOf(h.nodeCount);
  if (m.node < 0 || m.node >= nodeCount || m.matrix < 0 || m.matrix >= nodeCount)
    return zvReaderFail(r, "mesh %d of set %d: node %d / matrix %d of %d nodes", index, set, m.node, m.matrix,
                        nodeCount);
  if (m.material < 0 || m.material >= CountOf(h.materialCount) ||
      zvMaterialKindOf(zvReaderU32(r, h.materials + 8u * m.material)) == 0)
    return zvReaderFail(r, "mesh %d of set %d: material %d is absent", index, set, m.material);
  // A list number out of range yields flags of 0, the same as an empty slot, so the tests below
  // refuse both cases as absent without a separate range error.
  const uint32_t vFlags = m.vertexList >= 0 && m.vertexList < CountOf(h.vertexListCount)
                              ? zvReaderU32(r, h.vertexLists + 8u * m.vertexList)
                              : 0;
  // As the entries read them: without the run-time in-buffer bit.
  const uint32_t pFlags = m.primList >= 0 && m.primList < CountOf(h.primListCount)
                              ? zvReaderU32(r, h.primLists + 8u * m.primList) & ~kZvPrimListInBuffer
                              : 0;
  if (!(vFlags & kZvListPresent) && !zvIsMultiArrayList(vFlags))
    return zvReaderFail(r, "mesh %d of set %d: vertex list %d is absent", index, set, m.vertexList);
  // A multi-index vertex list is drawn with a multi-index primitive record.
  if (zvIsMultiArrayList(vFlags)) {
    if ((pFlags & kZvListPresent) || zvMultiShapeOf(pFlags) == kZvMultiShapeNone)
      return zvReaderFail(r, "mesh %d of set %d: multi-index vertex list %d with primitive list %d of another kind",
                          index, set, m.vertexList, m.primList);
    return !r->failed;
  }
  if (!(pFlags & kZvListPresent))
    return zvReaderFail(r, "mesh %d of set %d: primitive list %d is absent", index, set, m.primList);
  // These words are the slots' pointers, taken directly as offsets. That works because the present
  // bits were just tested and the list readers have already resolved and checked the same words.
  uint32_t vl = zvReaderU32(r, h.vertexLists + 8u * m.vertexList + 4);
  uint32_t pl = zvReaderU32(r, h.primLists + 8u * m.primList + 4);
  int32_t vertices = CountOf(static_cast<int32_t>(zvReaderU32(r, vl + 4)));
  int64_t top = MaxIndex(r, pl);
  // With 100 vertices the highest index allowed is 99. This is the check that keeps a draw from
  // fetching beyond the vertex list, and it has to be made per mesh, since the pairing of the two
  // lists is known only here.
  if (top >= vertices)
    return zvReaderFail(r, "mesh %d of set %d: index %lld not below the %d vertices of list %d", index, set,
                        (long long)top, vertices, m.vertexList);
  return !r->failed;
}

// The draw of a skinned set blends on the CPU from the node matrices by the
// list's palette table: every slot must name a node.
bool CheckSkinnedSetPalette(zvReader* r, const zvFileObject& h, uint32_t setFlags, const zvMesh& m, int set,
                            int index) {
  // Sets without the skinned bit pass untouched. For the others the caller must have run CheckMesh
  // first, because m.vertexList is used here as an index without a range test.
  if (!(setFlags & 0x200)) return true;
  uint32_t vl = zvReaderU32(r, h.vertexLists + 8u * m.vertexList + 4);
  int32_t count = static_cast<int32_t>(zvReaderU32(r, vl + offsetof(zvFileVertexList, paletteCount)));
  uint32_t table = zvReaderU32(r, vl + offsetof(zvFileVertexList, palette));
  for (int32_t k = 0; k < count; k++) {
    uint16_t p;
    memcpy(&p, r->file->base + table + 2u * k, 2);
    // A different bound from the one in ReadVertexList, which compares with the palette size. With
    // a palette of 40 and 30 nodes, slot value 35 passes there but is refused here, as there is no
    // node 35 to blend from.
    if (p >= CountOf(h.nodeCount))
      return zvReaderFail(r, "mesh %d of skinned set %d: palette slot %d names node %u of %d", index, set, k, p,
                          CountOf(h.nodeCount));
  }
  return true;
}

// Reads the 20-byte set records and checks their 48-byte meshes. The meshes keep their file layout
// and are not rebuilt one by one, so each is copied to a local only for checking. Must run after
// the material and list tables have been read.
zvMeshSet* ReadMeshSets(zvReader* r, const zvFileObject& h, uint32_t objAt, uint32_t at, int32_t count) {
  zvMeshSet* out = Take<zvMeshSet>(r, count);
  for (int32_t i = 0; i < count && !r->failed; i++) {
    uint32_t e = at + 20u * i;
    zvFileMeshSet f;
    zvReaderCopy(r, &f, e, sizeof f, "mesh set");
    zvMeshSet s;
    memset(&s, 0, sizeof s);
    s.flags = f.flags;
    s.meshCount = CountOf(f.meshCount);
    s.orderCount = CountOf(f.orderCount);
    uint32_t meshAt, orderAt;
    if (Table(r, e + offsetof(zvFileMeshSet, meshes), s.meshCount, 48, 4, "meshes", &meshAt)) {
      s.meshes = Leaf<zvMesh>(r, meshAt);
      for (int32_t k = 0; k < s.meshCount && !r->failed; k++) {
        zvMesh m;
        memcpy(&m, r->file->base + meshAt + 48u * k, sizeof m);
        // The palette check depends on the vertex-list number CheckMesh has just accepted, so it
        // runs only when that returned true. A failure in either sets r->failed, which ends both
        // loops.
        if (CheckMesh(r, h, objAt, m, i, k)) CheckSkinnedSetPalette(r, h, f.flags, m, i, k);
      }
    }
    if (Table(r, e + offsetof(zvFileMeshSet, order), s.orderCount, 4, 4, "mesh order", &orderAt))
      s.order = Leaf<int32_t>(r, orderAt);
    if (out) out[i] = s;
  }
  return out;
}

// ---------------------------------------------------------------------------

void* BuildObject(zvReader* r, uint32_t at) {
  zvFileObject h;
  if (!zvReaderCopy(r, &h, at, sizeof h, "object header")) return nullptr;
  zvObject* out = Take<zvObject>(r, 1);
  zvObject o;
  memset(&o, 0, sizeof o);
  memcpy(o.center, h.center, sizeof o.center);
  o.radius = h.radius;
  // The clamped counts live in o, while h keeps the stored ones. The table reads below use o;
  // CheckMesh receives h and clamps for itself.
  o.materialCount = CountOf(h.materialCount);
  o.vertexListCount = CountOf(h.vertexListCount);
  o.primListCount = CountOf(h.primListCount);
  o.nodeCount = CountOf(h.nodeCount);
  o.word44 = h.word44;
  o.paletteSize = CountOf(h.paletteSize);
  o.meshSetCount = CountOf(h.meshSetCount);
  o.word64 = h.word64;
  // The buffers-made bit is run-time state and is dropped if the file carries it. The readers
  // below are given o.flags, not h.flags, so they see the cleaned value.
  o.flags = h.flags & ~kZvObjBuffersMade;
  o.version = h.version;
  memcpy(o.word76, h.word76, sizeof o.word76);
  // Node links and the walk's stack hold 16-bit indices. At the limit of 65535 nodes the highest
  // index is 65534, which still fits.
  if (o.nodeCount > 0xFFFF) return zvReaderFail(r, "%d nodes", o.nodeCount), nullptr;

  // Table offsets, checked once; the readers below and the mesh checks use
  // them through h.
  uint32_t mat, vl, pl, nodes, sets;
  // The return values are ignored on purpose, as false may just mean an empty table. One look at
  // r->failed after all five decides.
  Table(r, at + offsetof(zvFileObject, materials), o.materialCount, 8, 4, "material table", &mat);
  Table(r, at + offsetof(zvFileObject, vertexLists), o.vertexListCount, 8, 4, "vertex-list table", &vl);
  Table(r, at + offsetof(zvFileObject, primLists), o.primListCount, 8, 4, "primitive-list table", &pl);
  Table(r, at + offsetof(zvFileObject, nodes), o.nodeCount, sizeof(zvNode), 4, "node array", &nodes);
  Table(r, at + offsetof(zvFileObject, meshSets), o.meshSetCount, 20, 4, "mesh-set array", &sets);
  if (r->failed) return nullptr;
  // From here on these fields hold resolved offsets instead of stored pointer words. CheckMesh and
  // CheckSkinnedSetPalette compute slot positions from them.
  h.materials = mat;
  h.vertexLists = vl;
  h.primLists = pl;
  h.nodes = nodes;
  h.meshSets = sets;

  if (o.materialCount) o.materials = ReadMaterials(r, mat, o.materialCount);
  // Collects the highest palette index named by the vertex lists and then the nodes. As each index
  // must lie below the size, the later comparison passes just when the size equals named: with 9
  // as the highest index the size must be 10, and 12 is refused.
  PaletteUse pal = {o.paletteSize, 0};
  if (o.vertexListCount) o.vertexLists = ReadVertexLists(r, vl, o.vertexListCount, &pal, o.flags);
  if (o.primListCount) o.primLists = ReadPrimLists(r, pl, o.primListCount, o.flags);
  if (o.nodeCount && !r->failed && CheckNodes(r, nodes, o.nodeCount, &pal))
    o.nodes = Leaf<zvNode>(r, nodes);
  // Each model instance gets a palette of this many matrices: slots that no
  // node and no palette table names would only be allocated and never read.
  if (!r->failed && o.paletteSize > pal.named)
    return zvReaderFail(r, "palette size %d but the nodes and palette tables name %d slots", o.paletteSize,
                        pal.named),
           nullptr;
  // Mesh sets come last: their checks read materials, vertex lists and primitive lists straight
  // from the file and rely on those having passed, and the node numbers are only useful once the
  // tree is accepted.
  if (o.meshSetCount && !r->failed) o.meshSets = ReadMeshSets(r, h, at, sets, o.meshSetCount);
  if (r->failed) return nullptr;
  if (out) *out = o;
  return out;
}

void* BuildNodeNames(zvReader* r, uint32_t at) {
  zvFileNodeNameList h;
  if (!zvReaderCopy(r, &h, at, sizeof h, "node-name list")) return nullptr;
  zvNodeNameList* out = Take<zvNodeNameList>(r, 1);
  // The list starts with a null entries pointer, which stays null when the count is 0 or negative.
  // Such a list is valid and simply has nothing to look up.
  zvNodeNameList l = {h.order, CountOf(h.count), nullptr};
  uint32_t entries;
  if (Table(r, at + offsetof(zvFileNodeNameList, entries), l.count, 8, 4, "node-name entries", &entries)) {
    zvNodeNameEntry* e = Take<zvNodeNameEntry>(r, l.count);
    l.entries = e;
    for (int32_t i = 0; i < l.count && !r->failed; i++) {
      zvNodeNameEntry n;
      n.node = static_cast<int32_t>(zvReaderU32(r, entries + 8u * i));
      bool present;
      // A null name is refused, so each entry of a finished list has a string that the name search
      // can compare. The r->failed test keeps an error in the string itself from being reported as
      // a missing name.
      n.name = zvReaderString(r, entries + 8u * i + 4, "node name", &present);
      if (!present && !r->failed) zvReaderFail(r, "node-name entry %d has no name", i);
      if (e) e[i] = n;
    }
  }
  if (r->failed) return nullptr;
  if (out) *out = l;
  return out;
}

}  // namespace

// BuildObject is passed as the builder callback, so it shares its untyped signature with
// BuildNodeNames and the result is cast back here. On any failed check the builder returns null.
zvObject* zvReadObject(const zvFileData* file, uint32_t payload, const char* who) {
  return static_cast<zvObject*>(zvReadPayload(file, payload, who, BuildObject));
}

// Kept apart from reading because the texture count belongs to another list, not to the object. It
// works on the finished native records and stops at the first bad index, printing who as the
// prefix of the message.
bool zvCheckObjectTextureIndices(const zvObject* obj, uint32_t textureCount, const char* who) {
  for (int32_t i = 0; i < obj->materialCount; i++) {
    const zvMaterial& m = obj->materials[i];
    int kind = zvMaterialKindOf(m.kind);
    // Kind 0 counts as no textures, so the null record of an empty slot is never followed.
    int32_t n = kind == 1 ? m.kind1->texCount : kind == 2 ? m.kind2->texCount : 0;
    for (int32_t t = 0; t < n; t++) {
      uint32_t index = kind == 1 ? m.kind1->textures[t].texture : m.kind2->textures[t].texture;
      // The index is unsigned, so a stored negative number is a very large one and fails as well.
      // With 4 textures, 3 passes and 4 does not.
      if (index >= textureCount) {
        printf("%s: material %d texture %d: index %u not below the %u textures of the list\n", who, i, t, index,
               textureCount);
        return false;
      }
    }
  }
  return true;
}

// Same route as zvReadObject with BuildNodeNames as the builder, so the payload must be a
// node-name list; the cast relies on that builder's return type.
zvNodeNameList* zvReadNodeNameList(const zvFileData* file, uint32_t payload, const char* who) {
  return static_cast<zvNodeNameList*>(zvReadPayload(file, payload, who, BuildNodeNames));
}
