// Object set-up into one run-time block. Every step places its records after
// the previous ones; with a null destination it only counts.
#include "renderlib/scene/zv_setup.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "renderlib/scene/zv_block.h"
#include "renderlib/scene/zv_gl.h"

namespace {

// Copies an object with its materials, lists, nodes and mesh sets into one contiguous block, and
// puts vertex and index data into GL buffers where the layout calls for it. Run makes the same
// pass twice, first counting and checking with a null destination, then writing, so a step must
// place the same sizes in the same order both times. The cursor carries the position, the mode and
// the failure mark from step to step. List entries are recorded before their buffers are made, so
// that a failed pass can find and delete them. The in-place set-up makes buffers without a block.
const GLenum kArrayBuffer = 0x8892;    // GL_ARRAY_BUFFER
const GLenum kElementBuffer = 0x8893;  // GL_ELEMENT_ARRAY_BUFFER
const GLenum kStaticDraw = 0x88E4;     // GL_STATIC_DRAW
const GLenum kWriteOnly = 0x88B9;      // GL_WRITE_ONLY
const GLenum kReadOnly = 0x88B8;       // GL_READ_ONLY


// Adds 7 and clears the low three bits: 13 becomes 16, and 16 stays 16.
size_t Align8(size_t n) { return (n + 7) & ~static_cast<size_t>(7); }
size_t Align4(size_t n) { return (n + 3) & ~static_cast<size_t>(3); }

using Cursor = zvBlockCursor;

// size bytes of the block, copied from src when given; null while measuring
// and once the block would pass kZvMaxBlockBytes.
void* Place(Cursor* c, const void* src, size_t size) {
  // After a failure nothing more is placed, so steps that carry on regardless get null and do no
  // harm.
  if (c->failed) return nullptr;
  // Written as a subtraction so that a huge size cannot wrap the sum. This needs used to stay
  // within the limit, which the rounding below preserves when the limit is a multiple of 8.
  if (size > kZvMaxBlockBytes - c->used) {
    zvBlockRefuse(c, "the copy needs more than %zu bytes", kZvMaxBlockBytes);
    return nullptr;
  }
  size_t at = c->used;
  // The position advances while measuring too, which is how the size is found. Records start at
  // multiples of 8 from the block's start: 13 bytes placed at 0 put the next record at 16. The
  // block itself must be suitably aligned by the caller.
  c->used = Align8(c->used + size);
  if (!c->dst) return nullptr;
  // Without a source the record is zeroed. The list tables depend on this: entries not reached
  // before a failure read as flags 0 and are skipped by DeleteMade.
  if (src && size)
    memcpy(c->dst + at, src, size);
  else
    memset(c->dst + at, 0, size);
  return c->dst + at;
}

template <class T>
T* PlaceArray(Cursor* c, const T* src, int32_t count) {
  // A negative count is taken as 0 before the multiplication, where it would otherwise turn into
  // an enormous size.
  return static_cast<T*>(Place(c, src, sizeof(T) * static_cast<size_t>(count > 0 ? count : 0)));
}

// what completes the logged sentence, as in "cannot fill the array buffer of list 3". Callers
// return the result directly as their own failure.
bool Fail(Cursor* c, const char* what, int index) { return zvBlockRefuse(c, "cannot %s of list %d", what, index); }

// Clears errors left by earlier GL calls, so that the next getError speaks for the call just made.
// The limit of 16 keeps the loop finite if the driver goes on reporting errors.
void DrainErrors() {
  for (int i = 0; i < 16 && zvGL.getError() != 0; i++) {
  }
}

// ---------------------------------------------------------------------------
// Materials. Colour blocks and blend states whose source address an earlier
// material already had are shared, not copied again.

zvColorBlock* SharedColor(const zvMaterial* src, const zvMaterial* dst, int upto, const zvColorBlock* block,
                          bool* found) {
  *found = false;
  // Looks only at materials before upto, whose entries in dst are already filled in when the block
  // is being written.
  for (int j = 0; j < upto; j++) {
    int kind = zvMaterialKindOf(src[j].kind);
    const zvColorBlock* front = kind == 2 ? src[j].kind2->color : kind == 1 ? src[j].kind1->color : nullptr;
    const zvColorBlock* back = kind == 1 ? src[j].kind1->backColor : nullptr;
    if (front && front == block) {
      *found = true;
      // While measuring there is no copy to return, but found is still set. The caller then places
      // nothing, just as in the writing pass, and both passes count the same size.
      return dst ? (kind == 2 ? dst[j].kind2->color : dst[j].kind1->color) : nullptr;
    }
    if (back && back == block) {
      *found = true;
      return dst ? dst[j].kind1->backColor : nullptr;
    }
  }
  return nullptr;
}

zvBlendState* SharedBlend(const zvMaterial* src, const zvMaterial* dst, int upto, const zvBlendState* block,
                          bool* found) {
  *found = false;
  // Works as SharedColor does, with one blend state per material to compare.
  for (int j = 0; j < upto; j++) {
    int kind = zvMaterialKindOf(src[j].kind);
    const zvBlendState* b = kind == 2 ? src[j].kind2->blend : kind == 1 ? src[j].kind1->blend : nullptr;
    if (b && b == block) {
      *found = true;
      return dst ? (kind == 2 ? dst[j].kind2->blend : dst[j].kind1->blend) : nullptr;
    }
  }
  return nullptr;
}

zvColorBlock* CopyColor(Cursor* c, const zvMaterial* src, const zvMaterial* dst, int i, const zvColorBlock* b) {
  if (!b) return nullptr;
  bool found;
  zvColorBlock* shared = SharedColor(src, dst, i, b, &found);
  // The test is on found and not on shared, because a shared block comes back as null while
  // measuring.
  return found ? shared : PlaceArray(c, b, 1);
}

zvBlendState* CopyBlend(Cursor* c, const zvMaterial* src, const zvMaterial* dst, int i, const zvBlendState* b) {
  if (!b) return nullptr;
  bool found;
  zvBlendState* shared = SharedBlend(src, dst, i, b, &found);
  return found ? shared : PlaceArray(c, b, 1);
}

template <class T>
T* CopyOptional(Cursor* c, const T* p, size_t size) {
  // An absent block stays null and takes no room.
  return p ? static_cast<T*>(Place(c, p, size)) : nullptr;
}

// Places the table first, then for each material its record, colour and blend blocks, texture
// entries and their optional blocks. Returns the bytes added, padding included.
size_t zvSetUpMaterials(Cursor* c, zvMaterial** out, const zvMaterial* src, int32_t count) {
  size_t start = c->used;
  zvMaterial* table = PlaceArray<zvMaterial>(c, nullptr, count);
  *out = count > 0 ? table : nullptr;
  for (int32_t i = 0; i < count; i++) {
    int kind = zvMaterialKindOf(src[i].kind);
    // The entry is put together in a local because table is null while measuring.
    zvMaterial m;
    memset(&m, 0, sizeof m);
    if (kind == 2) {
      const zvMaterialKind2* s = src[i].kind2;
      zvMaterialKind2* r = PlaceArray(c, s, 1);
      bool big = (src[i].kind & 4) != 0;
      // The kind is rebuilt as 6 or 2, so other bits of the source's kind are not carried into the
      // copy.
      m.kind = big ? 6 : 2;
      m.kind2 = r;
      zvColorBlock* color = CopyColor(c, src, table, i, s->color);
      zvBlendState* blend = CopyBlend(c, src, table, i, s->blend);
      zvTexEntry2* tex = PlaceArray(c, s->textures, s->texCount);
      // The record was copied with the source's pointers in it; they are replaced here by the
      // block's own.
      if (r) {
        // Without bit 4 in the source's kind, userProfile is cleared in the copy whatever the
        // source held.
        if (!big) r->userProfile = 0;
        r->color = color;
        r->blend = blend;
        r->textures = tex;
      }
      // Runs over the source's entries in both passes, since tex is null while measuring and the
      // optional blocks still have to be counted.
      for (int32_t t = 0; t < s->texCount; t++) {
        const zvTexEntry2& st = s->textures[t];
        float* border = CopyOptional(c, st.border, 16);
        zvTexFilter* filter = CopyOptional(c, st.filter, sizeof(zvTexFilter));
        zvTexLod* lod = CopyOptional(c, st.lod, sizeof(zvTexLod));
        if (tex) {
          tex[t].border = border;
          tex[t].filter = filter;
          tex[t].lod = lod;
        }
      }
    } else if (kind == 1) {
      const zvMaterialKind1* s = src[i].kind1;
      zvMaterialKind1* r = PlaceArray(c, s, 1);
      m.kind = 1;
      m.kind1 = r;
      zvColorBlock* color = CopyColor(c, src, table, i, s->color);
      // The search covers earlier materials only, so a block used as both front and back of this
      // one material is placed twice.
      zvColorBlock* back = CopyColor(c, src, table, i, s->backColor);
      zvBlendState* blend = CopyBlend(c, src, table, i, s->blend);
      zvTexEntry1* tex = PlaceArray(c, s->textures, s->texCount);
      if (r) {
        r->color = color;
        r->backColor = back;
        r->blend = blend;
        r->textures = tex;
      }
      for (int32_t t = 0; t < s->texCount; t++) {
        const zvTexEntry1& st = s->textures[t];
        zvTexCombine* combine = CopyOptional(c, st.combine, sizeof(zvTexCombine));
        float* border = CopyOptional(c, st.border, 16);
        zvTexFilter* filter = CopyOptional(c, st.filter, sizeof(zvTexFilter));
        zvTexLod* lod = CopyOptional(c, st.lod, sizeof(zvTexLod));
        if (tex) {
          tex[t].combine = combine;
          tex[t].border = border;
          tex[t].filter = filter;
          tex[t].lod = lod;
        }
      }
    }
    // Has to be stored before the next material, which finds shared blocks through this entry. A
    // material of neither kind leaves a zeroed entry.
    if (table) table[i] = m;
  }
  return c->used - start;
}

// ---------------------------------------------------------------------------
// Vertex lists.

// Bytes to take from one attribute array: vertex count x bytes per vertex,
// never past the end of the list's data block.
size_t ArrayBytes(const zvVertexList* s, const zvVertexAttrib* a, size_t* avail) {
  // Ten vertices of 32 bytes want 320 bytes. If the attribute starts at byte 12 of 320 bytes of
  // data, 308 are available and the callers fill the last 12 with zeros. A pointer outside the
  // data has nothing available.
  size_t want = static_cast<size_t>(s->vertexCount) * static_cast<size_t>(a->stride);
  const uint8_t* base = static_cast<const uint8_t*>(s->data);
  const uint8_t* p = static_cast<const uint8_t*>(a->data);
  *avail = (p && base && p >= base && p <= base + s->dataSize) ? static_cast<size_t>(base + s->dataSize - p) : 0;
  if (*avail > want) *avail = want;
  return want;
}

// Every array a set-up may copy on its own (vertex count x stride) within
// twice the list's data: an interleaved list's last vertex may stop short
// of a whole stride, nothing more. The arrays together, as one buffer, fit
// the list's 32-bit data size. Checked for every list before anything of it
// is placed or made.
bool CheckArrays(Cursor* c, const zvVertexList* s, int index) {
  // Negative counts and strides are refused first, because ArrayBytes converts both to unsigned
  // sizes.
  if (s->vertexCount < 0) return zvBlockRefuse(c, "vertex list %d: %d vertices", index, s->vertexCount);
  uint64_t total = 0;
  for (int32_t a = 0; a < s->attribCount; a++) {
    const zvVertexAttrib& at = s->attribs[a];
    if (at.stride < 0) return zvBlockRefuse(c, "vertex list %d attribute %d: %d bytes per vertex", index, a, at.stride);
    // Multiplied in 64 bits so that a large count and stride cannot wrap round and pass the test
    // below.
    const uint64_t bytes = static_cast<uint64_t>(s->vertexCount) * static_cast<uint64_t>(at.stride);
    if (bytes > 2 * static_cast<uint64_t>(s->dataSize))
      return zvBlockRefuse(c, "vertex list %d attribute %d: %llu bytes of array, more than twice the list's %u bytes of data",
                    index, a, static_cast<unsigned long long>(bytes), s->dataSize);
    // Follows the same 4-byte rule as SeparateBytes, so the total tested is the size the separate
    // buffer would really have.
    total = ((total + 3) & ~static_cast<uint64_t>(3)) + bytes;
  }
  if (total > UINT32_MAX)
    return zvBlockRefuse(c, "vertex list %d: %llu bytes of arrays", index, static_cast<unsigned long long>(total));
  return true;
}

// Bytes of the separate-array buffer of s: each array at the next 4-byte
// boundary, which is where the filling below puts it.
size_t SeparateBytes(const zvVertexList* s) {
  size_t total = 0;
  for (int32_t a = 0; a < s->attribCount; a++) {
    size_t avail;
    // The padding goes in front of an array and not after the last one: arrays of 10 and 8 bytes
    // give 12 + 8 = 20.
    total = Align4(total) + ArrayBytes(s, &s->attribs[a], &avail);
  }
  return total;
}

// Generates, binds and fills the array buffer of list s; the name goes to
// *name as soon as it exists, so that a failure can delete it.
bool MakeVertexBuffer(Cursor* c, const zvVertexList* s, uint32_t* name, int index) {
  GLuint made = 0;
  zvGL.genBuffers(1, &made);
  // made keeps its 0 if no name was generated, and *name is then left untouched.
  if (made == 0) return Fail(c, "create the array buffer", index);
  *name = made;
  // The new buffer is still bound to the target when this returns.
  zvGL.bindBuffer(kArrayBuffer, made);
  DrainErrors();
  if (!(c->mode & kZvSetUpSeparateArrays)) {
    // The data goes up unchanged, so an attribute's offset in the buffer is its distance from the
    // start of the source data.
    zvGL.bufferData(kArrayBuffer, s->dataSize, s->data, kStaticDraw);
    if (zvGL.getError() != 0) return Fail(c, "fill the array buffer", index);
    return true;
  }
  const size_t total = SeparateBytes(s);
  // Only reserves the storage; the arrays are then written one after another through the mapping.
  zvGL.bufferData(kArrayBuffer, static_cast<GLsizeiptr>(total), nullptr, kStaticDraw);
  if (zvGL.getError() != 0) return Fail(c, "create the array buffer", index);
  // An empty list has nothing to map.
  uint8_t* map = total ? static_cast<uint8_t*>(zvGL.mapBuffer(kArrayBuffer, kWriteOnly)) : nullptr;
  if (total && !map) return Fail(c, "map the array buffer", index);
  size_t at = 0;
  for (int32_t a = 0; a < s->attribCount; a++) {
    size_t avail;
    at = Align4(at);
    size_t want = ArrayBytes(s, &s->attribs[a], &avail);
    if (avail) memcpy(map + at, s->attribs[a].data, avail);
    // Fresh buffer storage has undefined contents, so the part the source could not supply is
    // cleared explicitly.
    if (want > avail) memset(map + at + avail, 0, want - avail);
    at += want;
  }
  // A false result from unmapping means that GL lost the contents while they were mapped, so the
  // buffer counts as not filled.
  if (total && !zvGL.unmapBuffer(kArrayBuffer)) return Fail(c, "unmap the array buffer", index);
  return true;
}

// Turns the descriptors of d (a copy of s, or s itself) into offsets in the
// buffer MakeVertexBuffer filled. The data pointer is not used again; with
// separate arrays the data size becomes the buffer's.
void PointIntoVertexBuffer(const Cursor* c, zvVertexList* d, const zvVertexList* s) {
  if (!(c->mode & kZvSetUpSeparateArrays)) {
    const uint8_t* base = static_cast<const uint8_t*>(s->data);
    for (int32_t a = 0; a < s->attribCount; a++) {
      // Read before the descriptor is overwritten, because in the in-place set-up d and s are the
      // same list. A null pointer becomes offset 0.
      const uint8_t* p = static_cast<const uint8_t*>(s->attribs[a].data);
      d->attribs[a].data = reinterpret_cast<void*>(static_cast<uintptr_t>(p ? p - base : 0));
    }
  } else {
    const uint32_t total = static_cast<uint32_t>(SeparateBytes(s));
    size_t at = 0;
    for (int32_t a = 0; a < s->attribCount; a++) {
      size_t avail;
      // Must step exactly as the filling in MakeVertexBuffer does, or the descriptors would point
      // at the wrong bytes.
      at = Align4(at);
      const size_t want = ArrayBytes(s, &s->attribs[a], &avail);
      d->attribs[a].data = reinterpret_cast<void*>(static_cast<uintptr_t>(at));
      at += want;
    }
    d->dataSize = total;
  }
  d->data = nullptr;  // the data now lives in the buffer only
}

// The GL array buffer of list d (the block's copy of s): made and filled,
// then the descriptors become offsets into it.
bool zvCreateVertexBuffer(Cursor* c, zvVertexList* d, const zvVertexList* s, int index) {
  // The name goes straight into the block's list, so if filling fails DeleteMade still finds it
  // there.
  if (!MakeVertexBuffer(c, s, &d->buffer, index)) return false;
  PointIntoVertexBuffer(c, d, s);
  return true;
}

// The client copy of a list's data, into the block.
void CopyClientData(Cursor* c, zvVertexList* d, const zvVertexList* s, bool separate) {
  const uint8_t* base = static_cast<const uint8_t*>(s->data);
  // An interleaved block is copied whole and the pointers are moved over by keeping their distance
  // from base, so attributes that shared bytes still share them.
  if (!separate) {
    uint8_t* copy = static_cast<uint8_t*>(Place(c, s->data, s->dataSize));
    if (d) {
      d->data = copy;
      for (int32_t a = 0; a < s->attribCount; a++)
        d->attribs[a].data = s->attribs[a].data
                                 ? copy + (static_cast<const uint8_t*>(s->attribs[a].data) - base)
                                 : nullptr;
    }
    return;
  }
  uint8_t* first = nullptr;
  size_t start = c->used;
  for (int32_t a = 0; a < s->attribCount; a++) {
    size_t avail;
    size_t want = ArrayBytes(s, &s->attribs[a], &avail);
    // Place zeroes the array as it has no source here, so whatever lies beyond avail stays zero.
    uint8_t* copy = static_cast<uint8_t*>(Place(c, nullptr, want));
    if (copy && avail) memcpy(copy, s->attribs[a].data, avail);
    if (d) d->attribs[a].data = copy;
    if (a == 0) first = copy;
  }
  if (d) {
    d->data = first;
    // Includes the 8-byte rounding of the block: arrays of 10 and 8 bytes give 16 + 8 = 24 here,
    // against 20 in a GL buffer.
    d->dataSize = static_cast<uint32_t>(c->used - start);
  }
}

// Header and descriptors of a standard list; the copy names no buffer until
// one is made for it.
zvVertexList* PlaceVertexList(Cursor* c, const zvVertexList* s) {
  zvVertexList* d = PlaceArray(c, s, 1);
  zvVertexAttrib* attrs = PlaceArray(c, s->attribs, s->attribCount);
  if (d) {
    // Until this is set, d refers to the source's descriptors, and PointIntoVertexBuffer would
    // turn those into offsets.
    d->attribs = attrs;
    // With the source's name left in, cleaning up after a failure would delete the source's
    // buffer.
    d->buffer = 0;
  }
  return d;
}

zvPrimList* PlacePrimList(Cursor* c, const zvPrimList* s) {
  zvPrimList* d = PlaceArray(c, s, 1);
  // Cleared for the same reason as in PlaceVertexList.
  if (d) d->buffer = 0;
  return d;
}

void PlacePalette(Cursor* c, zvVertexList* d, const zvVertexList* s) {
  uint16_t* palette = PlaceArray(c, s->palette, s->paletteCount);
  if (d) d->palette = palette;
}

// Data bound for a GL buffer takes no room in the block; only header, descriptors and palette are
// counted. Skinned lists keep client data when the mode asks for it.
size_t zvSetUpVertexLists(Cursor* c, zvVertexListEntry** out, const zvVertexListEntry* src, int32_t count) {
  size_t start = c->used;
  zvVertexListEntry* table = PlaceArray<zvVertexListEntry>(c, nullptr, count);
  *out = count > 0 ? table : nullptr;
  for (int32_t i = 0; i < count && !c->failed; i++) {
    uint32_t flags = src[i].flags;
    const zvVertexList* s = src[i].list;
    zvVertexList* d = nullptr;
    // An entry without a list still gets its flags copied, with a null pointer.
    if ((flags & kZvListPresent) && s) {
      if (!CheckArrays(c, s, i)) break;
      d = PlaceVertexList(c, s);
      if (!zvVertexListSkinned(s) || !(c->mode & kZvSetUpClientSkinned)) {
        flags |= kZvVertexListInBuffer;
        if (d) {
          // Recorded ahead of the buffer, with the in-buffer flag set, since DeleteMade looks for
          // names only through such entries.
          table[i] = {flags, {d}};
          if (!zvCreateVertexBuffer(c, d, s, i)) break;
        }
      } else {
        CopyClientData(c, d, s, (c->mode & kZvSetUpSeparateArrays) != 0);
      }
      PlacePalette(c, d, s);
    }
    if (table) table[i] = {flags, {d}};
  }
  return c->used - start;
}

// ---------------------------------------------------------------------------
// Primitive lists.

// Generates, binds and fills the element buffer of list s (name as above).
bool MakeElementBuffer(Cursor* c, const zvPrimList* s, uint32_t* name, int index) {
  GLuint made = 0;
  zvGL.genBuffers(1, &made);
  if (made == 0) return Fail(c, "create the element buffer", index);
  *name = made;
  zvGL.bindBuffer(kElementBuffer, made);
  DrainErrors();
  // The indices go up as one piece, so strip starts can later be given as distances from the first
  // index.
  zvGL.bufferData(kElementBuffer, s->indexSize, s->indices, kStaticDraw);
  if (zvGL.getError() != 0) return Fail(c, "fill the element buffer", index);
  return true;
}

// Strip starts as byte offsets into the element buffer; the indices live
// there only.
void PointIntoElementBuffer(zvPrimList* d, const void** starts, const zvPrimList* s) {
  const uint8_t* base = static_cast<const uint8_t*>(s->indices);
  // starts may be s->starts itself, which works because a start is read before its slot is
  // written.
  for (int32_t k = 0; k < s->stripCount; k++)
    starts[k] = reinterpret_cast<const void*>(
        static_cast<uintptr_t>(s->starts[k] ? static_cast<const uint8_t*>(s->starts[k]) - base : 0));
  d->starts = starts;
  d->indices = nullptr;
}

size_t zvSetUpPrimLists(Cursor* c, zvPrimListEntry** out, const zvPrimListEntry* src, int32_t count) {
  size_t start = c->used;
  zvPrimListEntry* table = PlaceArray<zvPrimListEntry>(c, nullptr, count);
  *out = count > 0 ? table : nullptr;
  for (int32_t i = 0; i < count && !c->failed; i++) {
    uint32_t flags = src[i].flags;
    const zvPrimList* s = src[i].list;
    zvPrimList* d = nullptr;
    if ((flags & kZvListPresent) && s) {
      d = PlacePrimList(c, s);
      int32_t* counts = PlaceArray(c, s->counts, s->stripCount);
      // Reserved as zeros in both passes and filled in only once the buffer exists.
      const void** starts = PlaceArray<const void*>(c, nullptr, s->stripCount);
      flags |= kZvPrimListInBuffer;
      if (d) {
        d->counts = counts;
        // As with vertex lists, the entry has to be in the table before the buffer is made.
        table[i] = {flags, {d}};
        if (!MakeElementBuffer(c, s, &d->buffer, i)) break;
        PointIntoElementBuffer(d, starts, s);
      }
    }
    if (table) table[i] = {flags, {d}};
  }
  return c->used - start;
}

// ---------------------------------------------------------------------------
// The client layout: everything in the block. Lists whose source lives in a
// GL buffer get a buffer of their own, filled from the source's.

// size bytes copied from p into the block; null for a null p.
void* CopyArray(Cursor* c, const void* p, size_t size) { return p ? Place(c, p, size) : nullptr; }

// A new buffer of size bytes on target filled from buffer from; its name
// goes to *name once it exists.
bool CopyBuffer(Cursor* c, GLenum target, uint32_t from, size_t size, uint32_t* name, int index, const char* kind) {
  char what[48];
  GLuint made = 0;
  zvGL.genBuffers(1, &made);
  snprintf(what, sizeof what, "create the %s buffer", kind);
  if (made == 0) return Fail(c, what, index);
  *name = made;
  zvGL.bindBuffer(target, made);
  DrainErrors();
  zvGL.bufferData(target, static_cast<GLsizeiptr>(size), nullptr, kStaticDraw);
  if (zvGL.getError() != 0) return Fail(c, what, index);
  // GL refuses to map a buffer without storage, so an empty one is finished here.
  if (size == 0) return true;  // nothing to map
  void* to = zvGL.mapBuffer(target, kWriteOnly);
  snprintf(what, sizeof what, "map the %s buffer", kind);
  if (!to) return Fail(c, what, index);
  // A mapping belongs to the buffer object and not to the binding point, so to remains valid while
  // the source is bound in its place.
  zvGL.bindBuffer(target, from);
  const void* src = zvGL.mapBuffer(target, kReadOnly);
  if (src) {
    memcpy(to, src, size);
    zvGL.unmapBuffer(target);
  }
  // The new buffer is bound again because unmapping acts on whatever is bound. This happens even
  // if the source could not be mapped, so the new buffer is not left mapped when the failure is
  // reported.
  zvGL.bindBuffer(target, made);
  const bool unmapped = zvGL.unmapBuffer(target) != 0;
  if (!src) {
    snprintf(what, sizeof what, "map the source %s buffer", kind);
    return Fail(c, what, index);
  }
  snprintf(what, sizeof what, "unmap the %s buffer", kind);
  return unmapped || Fail(c, what, index);
}

size_t VertexListsPacked(Cursor* c, zvVertexListEntry** out, const zvVertexListEntry* src, int32_t count) {
  size_t start = c->used;
  zvVertexListEntry* table = PlaceArray<zvVertexListEntry>(c, nullptr, count);
  *out = count > 0 ? table : nullptr;
  for (int32_t i = 0; i < count && !c->failed; i++) {
    // The flags are kept as they are: data in a GL buffer stays in one, and client data stays in
    // the block.
    const uint32_t flags = src[i].flags;
    zvVertexListEntry e = {flags, {nullptr}};
    if ((flags & kZvListPresent) && src[i].list) {
      const zvVertexList* s = src[i].list;
      if (!CheckArrays(c, s, i)) break;
      zvVertexList* d = PlaceVertexList(c, s);
      e.list = d;
      if (flags & kZvVertexListInBuffer) {
        // The descriptors keep their offsets into the new buffer.
        if (d) {
          table[i] = e;
          if (!CopyBuffer(c, kArrayBuffer, s->buffer, s->dataSize, &d->buffer, i, "array")) break;
        }
      } else {
        // Client data is always split into separate arrays here, whatever the source's
        // arrangement, as this layout does not consult the mode.
        CopyClientData(c, d, s, true);
      }
      PlacePalette(c, d, s);
    } else if (zvIsMultiArrayList(flags) && src[i].multi) {
      const zvMultiArrayList* s = src[i].multi;
      zvMultiArrayList* d = PlaceArray(c, s, 1);
      e.multi = d;
      for (int k = 0; k < 4; k++) {
        const zvMultiArray& a = s->arrays[k];
        void* data = CopyArray(c, a.data, static_cast<size_t>(a.a) * a.b);
        // The copied record still holds the source's address until this line. Null arrays stay
        // null.
        if (d) d->arrays[k].data = data;
      }
    }
    if (table) table[i] = e;
  }
  return c->used - start;
}

uint16_t* CopyU16s(Cursor* c, const uint16_t* p, uint64_t count) {
  // The count is tested in 64 bits before it is narrowed and doubled; half the limit is the most
  // 2-byte values that could fit.
  if (p && count > kZvMaxBlockBytes / 2) {
    zvBlockRefuse(c, "the copy needs more than %zu bytes", kZvMaxBlockBytes);
    return nullptr;
  }
  return static_cast<uint16_t*>(CopyArray(c, p, static_cast<size_t>(count) * 2));
}

size_t PrimListsPacked(Cursor* c, zvPrimListEntry** out, const zvPrimListEntry* src, int32_t count) {
  size_t start = c->used;
  zvPrimListEntry* table = PlaceArray<zvPrimListEntry>(c, nullptr, count);
  *out = count > 0 ? table : nullptr;
  for (int32_t i = 0; i < count && !c->failed; i++) {
    const uint32_t flags = src[i].flags;
    zvPrimListEntry e = {flags, {nullptr}};
    if ((flags & kZvListPresent) && src[i].list) {
      const zvPrimList* s = src[i].list;
      zvPrimList* d = PlacePrimList(c, s);
      int32_t* counts = PlaceArray(c, s->counts, s->stripCount);
      const void** starts = PlaceArray<const void*>(c, nullptr, s->stripCount);
      e.list = d;
      if (flags & kZvPrimListInBuffer) {
        if (d) {
          d->counts = counts;
          d->starts = starts;
          // The starts of a buffered list are already offsets, and the new buffer has the same
          // contents, so they are copied unchanged.
          memcpy(starts, s->starts, sizeof(void*) * static_cast<size_t>(s->stripCount > 0 ? s->stripCount : 0));
          table[i] = e;
          if (!CopyBuffer(c, kElementBuffer, s->buffer, s->indexSize, &d->buffer, i, "element")) break;
        }
      } else {
        uint8_t* copy = static_cast<uint8_t*>(Place(c, s->indices, s->indexSize));
        if (d) {
          const uint8_t* base = static_cast<const uint8_t*>(s->indices);
          d->counts = counts;
          d->starts = starts;
          d->indices = copy;
          for (int32_t k = 0; k < s->stripCount; k++)
            starts[k] = s->starts[k] ? copy + (static_cast<const uint8_t*>(s->starts[k]) - base) : copy;
        }
      }
    } else {
      switch (zvMultiShapeOf(flags)) {
        case kZvMultiShapeStrips:
          if (const zvMultiStrips* s = src[i].strips) {
            zvMultiStrips* d = PlaceArray(c, s, 1);
            uint64_t vertices = 0;
            // Summed in 64 bits. Lengths 3 and 5 with s->a = 2 give 16 index values, or 32 bytes.
            // Null lengths give a sum of 0, so no index bytes are copied.
            for (int32_t k = 0; s->lengths && k < s->stripCount; k++) vertices += s->lengths[k];
            uint16_t* lengths = CopyU16s(c, s->lengths, static_cast<uint64_t>(s->stripCount > 0 ? s->stripCount : 0));
            uint16_t* indices = CopyU16s(c, s->indices, vertices * s->a);
            if (d) {
              d->lengths = lengths;
              d->indices = indices;
            }
            e.strips = d;
          }
          break;
        case kZvMultiShapePrims:
          if (const zvMultiPrims* s = src[i].prims) {
            zvMultiPrims* d = PlaceArray(c, s, 1);
            // Widening the first factor makes the whole product 64-bit, so CopyU16s sees the true
            // count.
            uint16_t* indices = CopyU16s(c, s->indices, uint64_t(s->a) * zvMultiPrimVertices(flags) * s->b);
            if (d) d->indices = indices;
            e.prims = d;
          }
          break;
        case kZvMultiShapeMixed:
          if (const zvMultiMixed* s = src[i].mixed) {
            zvMultiMixed* d = PlaceArray(c, s, 1);
            // Both index arrays are placed in this order in either pass; each is sized by its own
            // vertex constant and count.
            uint16_t* indices = CopyU16s(c, s->indices, uint64_t(s->a) * kZvMultiMixedTriangleVertices * s->b);
            uint16_t* indicesC = CopyU16s(c, s->indicesC, uint64_t(s->a) * kZvMultiMixedQuadVertices * s->c);
            if (d) {
              d->indices = indices;
              d->indicesC = indicesC;
            }
            e.mixed = d;
          }
          break;
        case kZvMultiShapeNone:
          break;
      }
    }
    if (table) table[i] = e;
  }
  return c->used - start;
}

// ---------------------------------------------------------------------------

size_t zvSetUpMeshSets(Cursor* c, zvMeshSet** out, const zvMeshSet* src, int32_t count) {
  size_t start = c->used;
  // The sets are copied with the source's pointers, which the loop replaces. The loop reads from
  // src because sets is null while measuring.
  zvMeshSet* sets = PlaceArray(c, src, count);
  *out = count > 0 ? sets : nullptr;
  for (int32_t i = 0; i < count; i++) {
    zvMesh* meshes = PlaceArray(c, src[i].meshes, src[i].meshCount);
    int32_t* order = PlaceArray(c, src[i].order, src[i].orderCount);
    if (sets) {
      sets[i].meshes = meshes;
      sets[i].order = order;
    }
  }
  return c->used - start;
}

// Deletes the buffers recorded in a partly written block.
void DeleteMade(zvVertexListEntry* vl, int32_t vlCount, zvPrimListEntry* pl, int32_t plCount) {
  // Takes tables that are null, as after a failure while measuring, and entries that were never
  // reached, whose flags are 0. The names are not cleared after deletion.
  for (int32_t i = 0; vl && i < vlCount; i++)
    if ((vl[i].flags & kZvListPresent) && (vl[i].flags & kZvVertexListInBuffer) && vl[i].list &&
        vl[i].list->buffer)
      zvGL.deleteBuffers(1, &vl[i].list->buffer);
  for (int32_t i = 0; pl && i < plCount; i++)
    if ((pl[i].flags & kZvListPresent) && (pl[i].flags & kZvPrimListInBuffer) && pl[i].list &&
        pl[i].list->buffer)
      zvGL.deleteBuffers(1, &pl[i].list->buffer);
}

// The header of the copy at dst (or a scratch one while measuring), table
// pointers cleared.
zvObject* PlaceHeader(Cursor* c, const zvObject* src, zvObject* tmp, uint32_t flags) {
  // Placed first, so the start of the block is the object itself and dst can be used as a
  // zvObject.
  zvObject* h = PlaceArray(c, src, 1);
  memset(tmp, 0, sizeof *tmp);
  zvObject* o = h ? h : tmp;
  // The copied header still has the source's tables. If they stayed and an early step failed,
  // DeleteMade would walk the source's lists and delete its buffers.
  o->materials = nullptr;
  o->vertexLists = nullptr;
  o->primLists = nullptr;
  o->nodes = nullptr;
  o->meshSets = nullptr;
  o->flags = flags;
  return o;
}

void PackedPass(Cursor* c, const zvObject* src) {
  zvObject tmp;
  zvObject* o = PlaceHeader(c, src, &tmp, src->flags | kZvObjSetUp);
  zvSetUpMaterials(c, &o->materials, src->materials, src->materialCount);
  // The steps stop at the first failure, so that no further buffers are made that would have to be
  // deleted again.
  if (!c->failed) VertexListsPacked(c, &o->vertexLists, src->vertexLists, src->vertexListCount);
  if (!c->failed) PrimListsPacked(c, &o->primLists, src->primLists, src->primListCount);
  if (c->failed) {
    DeleteMade(o->vertexLists, src->vertexListCount, o->primLists, src->primListCount);
    return;
  }
  // Nodes and mesh sets come after the buffers and need no clean-up: in the writing pass their
  // sizes have already been accepted, and they make nothing in GL.
  o->nodes = PlaceArray(c, src->nodes, src->nodeCount);
  zvSetUpMeshSets(c, &o->meshSets, src->meshSets, src->meshSetCount);
}

void SetUpPass(Cursor* c, const zvObject* src) {
  if (src->flags & kZvObjClientLayout) return PackedPass(c, src);
  // The object's own flag can ask for separate arrays as long as it is not marked as set up. The
  // change goes into this pass's cursor, so each pass works it out again from the caller's mode.
  if ((src->flags & kZvObjSeparateArrays) && !(src->flags & kZvObjSetUp)) c->mode |= kZvSetUpSeparateArrays;
  zvObject tmp;
  zvObject* o = PlaceHeader(c, src, &tmp, src->flags | kZvObjSetUp | kZvObjBuffersMade);
  zvSetUpMaterials(c, &o->materials, src->materials, src->materialCount);
  if (!c->failed) zvSetUpVertexLists(c, &o->vertexLists, src->vertexLists, src->vertexListCount);
  if (!c->failed) zvSetUpPrimLists(c, &o->primLists, src->primLists, src->primListCount);
  if (c->failed) {
    DeleteMade(o->vertexLists, src->vertexListCount, o->primLists, src->primListCount);
    return;
  }
  o->nodes = PlaceArray(c, src->nodes, src->nodeCount);
  zvSetUpMeshSets(c, &o->meshSets, src->meshSets, src->meshSetCount);
}

// Measures, then writes: nothing is written or made until every size check
// has passed, so a refused object leaves dst as it was. The bytes used, or
// 0 after a failure (logged once, as who).
template <class Pass>
uint32_t Run(void* dst, uint32_t mode, const char* who, Pass pass) {
  Cursor m = {nullptr, 0, mode, false, who};
  pass(&m);
  if (m.failed) return 0;
  // A null dst therefore turns the set-up functions into size queries as well.
  if (!dst) return static_cast<uint32_t>(m.used);
  Cursor c = {static_cast<uint8_t*>(dst), 0, mode, false, who};
  pass(&c);
  // The sizes have passed by now, so a failure here comes from GL. dst is then partly written, and
  // the pass has already deleted the buffers it made.
  return c.failed ? 0 : static_cast<uint32_t>(c.used);
}

}  // namespace

// Runs the very pass that zvSetUpObject runs, so the size is right only for the same source and
// the same mode.
uint32_t zvCalcObjectSetUpSize(const zvObject* src, uint32_t mode) {
  return Run(nullptr, mode, "zvCalcObjectSetUpSize", [&](Cursor* c) { SetUpPass(c, src); });
}

// dst needs room for the size reported by zvCalcObjectSetUpSize with this mode; the room is not
// checked here.
uint32_t zvSetUpObject(zvObject* dst, const zvObject* src, uint32_t mode) {
  return Run(dst, mode, "zvSetUpObject", [&](Cursor* c) { SetUpPass(c, src); });
}

uint32_t zvCalcObjectPackedSize(const zvObject* src) {
  return Run(nullptr, 0, "zvCalcObjectPackedSize", [&](Cursor* c) { PackedPass(c, src); });
}

uint32_t zvSetUpObjectPacked(zvObject* dst, const zvObject* src) {
  return Run(dst, 0, "zvSetUpObjectPacked", [&](Cursor* c) { PackedPass(c, src); });
}

uint32_t zvSetUpVertexListsPacked(void* dst, const zvVertexListEntry* src, int32_t count) {
  return Run(dst, 0, "zvSetUpVertexListsPacked", [&](Cursor* c) {
    zvVertexListEntry* table = nullptr;
    VertexListsPacked(c, &table, src, count);
    // VertexListsPacked leaves the clean-up to its caller, which PackedPass does for whole objects
    // and this does for a lone table. A count of 0 uses no bytes and so also returns 0.
    if (c->failed) DeleteMade(table, count, nullptr, 0);
  });
}

uint32_t zvSetUpPrimListsPacked(void* dst, const zvPrimListEntry* src, int32_t count) {
  return Run(dst, 0, "zvSetUpPrimListsPacked", [&](Cursor* c) {
    zvPrimListEntry* table = nullptr;
    PrimListsPacked(c, &table, src, count);
    if (c->failed) DeleteMade(nullptr, 0, table, count);
  });
}

bool zvSetUpObjectInPlace(zvObject* obj, uint32_t mode) {
  if (obj->flags & kZvObjClientLayout) return true;
  // Nothing is placed in a block, so the cursor serves only to carry the mode, the failure mark
  // and the name for the log.
  Cursor c = {nullptr, 0, mode, false, "zvSetUpObjectInPlace"};
  // Every buffer is made and filled before any pointer becomes an offset,
  // so that a failure leaves the object as it was.
  auto vertexPending = [&](int32_t i) {
    const zvVertexListEntry& e = obj->vertexLists[i];
    // Lists already in a buffer are passed over, so a second call finds nothing left to do.
    return (e.flags & kZvListPresent) && !(e.flags & kZvVertexListInBuffer) && e.list;
  };
  auto primPending = [&](int32_t i) {
    const zvPrimListEntry& e = obj->primLists[i];
    return (e.flags & kZvListPresent) && !(e.flags & kZvPrimListInBuffer) && e.list;
  };
  for (int32_t i = 0; i < obj->vertexListCount && !c.failed; i++)
    if (vertexPending(i)) CheckArrays(&c, obj->vertexLists[i].list, i);
  if (c.failed) return false;
  // Names go directly into the object's lists, but the in-buffer flags wait until the end. The
  // clean-up below can therefore still pick out the same lists with these tests.
  for (int32_t i = 0; i < obj->vertexListCount && !c.failed; i++)
    if (vertexPending(i)) MakeVertexBuffer(&c, obj->vertexLists[i].list, &obj->vertexLists[i].list->buffer, i);
  for (int32_t i = 0; i < obj->primListCount && !c.failed; i++)
    if (primPending(i)) MakeElementBuffer(&c, obj->primLists[i].list, &obj->primLists[i].list->buffer, i);
  if (c.failed) {
    // A nonzero name marks a buffer made above, which relies on pending lists arriving with buffer
    // 0. Names are reset so that the object can be tried again.
    for (int32_t i = 0; i < obj->vertexListCount; i++)
      if (vertexPending(i) && obj->vertexLists[i].list->buffer) {
        zvGL.deleteBuffers(1, &obj->vertexLists[i].list->buffer);
        obj->vertexLists[i].list->buffer = 0;
      }
    for (int32_t i = 0; i < obj->primListCount; i++)
      if (primPending(i) && obj->primLists[i].list->buffer) {
        zvGL.deleteBuffers(1, &obj->primLists[i].list->buffer);
        obj->primLists[i].list->buffer = 0;
      }
    return false;
  }
  // No step from here on can fail. The client memory behind the lists is not freed; the object
  // merely stops pointing to it.
  for (int32_t i = 0; i < obj->vertexListCount; i++)
    if (vertexPending(i)) {
      PointIntoVertexBuffer(&c, obj->vertexLists[i].list, obj->vertexLists[i].list);
      obj->vertexLists[i].flags |= kZvVertexListInBuffer;
    }
  for (int32_t i = 0; i < obj->primListCount; i++)
    if (primPending(i)) {
      zvPrimList* p = obj->primLists[i].list;
      // Source and destination are the same list, so the start pointers are turned into offsets in
      // their own array.
      PointIntoElementBuffer(p, p->starts, p);
      obj->primLists[i].flags |= kZvPrimListInBuffer;
    }
  obj->flags |= kZvObjBuffersMade;
  return true;
}

// Gives back the GL buffers only. The object's memory stays with the caller, and the lists still
// hold the deleted names, so they must not be used or released again.
void zvReleaseObject(zvObject* obj) {
  DeleteMade(obj->vertexLists, obj->vertexListCount, obj->primLists, obj->primListCount);
}
