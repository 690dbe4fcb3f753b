// Object set-up into one run-time block. Every step places its records after
// the previous ones; with a null destination it only counts.
#include "renderlib/scene/zv_setup.h"

#include <cstdio>
#include <cstring>

#include "renderlib/scene/zv_gl.h"

namespace {

const GLenum kArrayBuffer = 0x8892;    // GL_ARRAY_BUFFER
const GLenum kElementBuffer = 0x8893;  // GL_ELEMENT_ARRAY_BUFFER
const GLenum kStaticDraw = 0x88E4;     // GL_STATIC_DRAW
const GLenum kWriteOnly = 0x88B9;      // GL_WRITE_ONLY

size_t Align8(size_t n) { return (n + 7) & ~static_cast<size_t>(7); }
size_t Align4(size_t n) { return (n + 3) & ~static_cast<size_t>(3); }

struct Cursor {
  uint8_t* dst;  // null while measuring
  size_t used;
  uint32_t mode;
  bool failed;
};

// size bytes of the block, copied from src when given; null while measuring.
void* Place(Cursor* c, const void* src, size_t size) {
  size_t at = c->used;
  c->used = Align8(c->used + size);
  if (!c->dst) return nullptr;
  if (src && size)
    memcpy(c->dst + at, src, size);
  else
    memset(c->dst + at, 0, size);
  return c->dst + at;
}

template <class T>
T* PlaceArray(Cursor* c, const T* src, int32_t count) {
  return static_cast<T*>(Place(c, src, sizeof(T) * static_cast<size_t>(count > 0 ? count : 0)));
}

bool Fail(Cursor* c, const char* what, int index) {
  printf("zvSetUpObject: cannot %s of list %d\n", what, index);
  c->failed = true;
  return false;
}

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
  for (int j = 0; j < upto; j++) {
    int kind = zvMaterialKindOf(src[j].kind);
    const zvColorBlock* front = kind == 2 ? src[j].kind2->color : kind == 1 ? src[j].kind1->color : nullptr;
    const zvColorBlock* back = kind == 1 ? src[j].kind1->backColor : nullptr;
    if (front && front == block) {
      *found = true;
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
  return p ? static_cast<T*>(Place(c, p, size)) : nullptr;
}

size_t zvSetUpMaterials(Cursor* c, zvMaterial** out, const zvMaterial* src, int32_t count) {
  size_t start = c->used;
  zvMaterial* table = PlaceArray<zvMaterial>(c, nullptr, count);
  *out = count > 0 ? table : nullptr;
  for (int32_t i = 0; i < count; i++) {
    int kind = zvMaterialKindOf(src[i].kind);
    zvMaterial m;
    memset(&m, 0, sizeof m);
    if (kind == 2) {
      const zvMaterialKind2* s = src[i].kind2;
      zvMaterialKind2* r = PlaceArray(c, s, 1);
      bool big = (src[i].kind & 4) != 0;
      m.kind = big ? 6 : 2;
      m.kind2 = r;
      zvColorBlock* color = CopyColor(c, src, table, i, s->color);
      zvBlendState* blend = CopyBlend(c, src, table, i, s->blend);
      zvTexEntry2* tex = PlaceArray(c, s->textures, s->texCount);
      if (r) {
        if (!big) r->userProfile = 0;
        r->color = color;
        r->blend = blend;
        r->textures = tex;
      }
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
    if (table) table[i] = m;
  }
  return c->used - start;
}

// ---------------------------------------------------------------------------
// Vertex lists.

// Bytes to take from one attribute array: vertex count x bytes per vertex,
// never past the end of the list's data block.
size_t ArrayBytes(const zvVertexList* s, const zvVertexAttrib* a, size_t* avail) {
  size_t want = static_cast<size_t>(s->vertexCount) * static_cast<size_t>(a->stride);
  const uint8_t* base = static_cast<const uint8_t*>(s->data);
  const uint8_t* p = static_cast<const uint8_t*>(a->data);
  *avail = (p && base && p >= base && p <= base + s->dataSize) ? static_cast<size_t>(base + s->dataSize - p) : 0;
  if (*avail > want) *avail = want;
  return want;
}

// Generates, binds and fills the array buffer of list d (a copy of s).
bool zvCreateVertexBuffer(Cursor* c, zvVertexList* d, const zvVertexList* s, uint32_t* entryFlags, int index) {
  GLuint name = 0;
  zvGL.genBuffers(1, &name);
  if (name == 0) return Fail(c, "create the array buffer", index);
  d->buffer = name;
  *entryFlags |= kZvVertexListInBuffer;
  zvGL.bindBuffer(kArrayBuffer, name);
  DrainErrors();
  const uint8_t* base = static_cast<const uint8_t*>(s->data);
  if (!(c->mode & kZvSetUpSeparateArrays)) {
    zvGL.bufferData(kArrayBuffer, s->dataSize, s->data, kStaticDraw);
    if (zvGL.getError() != 0) return Fail(c, "fill the array buffer", index);
    for (int32_t a = 0; a < s->attribCount; a++) {
      const uint8_t* p = static_cast<const uint8_t*>(s->attribs[a].data);
      d->attribs[a].data = reinterpret_cast<void*>(static_cast<uintptr_t>(p ? p - base : 0));
    }
  } else {
    // Sized by the aligned arrays, which is what is written below.
    size_t total = 0;
    for (int32_t a = 0; a < s->attribCount; a++) {
      size_t avail;
      total = Align4(total) + ArrayBytes(s, &s->attribs[a], &avail);
    }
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
      if (want > avail) memset(map + at + avail, 0, want - avail);
      d->attribs[a].data = reinterpret_cast<void*>(static_cast<uintptr_t>(at));
      at += want;
    }
    if (total && !zvGL.unmapBuffer(kArrayBuffer)) return Fail(c, "unmap the array buffer", index);
  }
  d->data = nullptr;  // the data now lives in the buffer only
  return true;
}

// The client copy of a list's data, into the block.
void CopyClientData(Cursor* c, zvVertexList* d, const zvVertexList* s, bool separate) {
  const uint8_t* base = static_cast<const uint8_t*>(s->data);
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
    uint8_t* copy = static_cast<uint8_t*>(Place(c, nullptr, want));
    if (copy && avail) memcpy(copy, s->attribs[a].data, avail);
    if (d) d->attribs[a].data = copy;
    if (a == 0) first = copy;
  }
  if (d) {
    d->data = first;
    d->dataSize = static_cast<uint32_t>(c->used - start);
  }
}

size_t zvSetUpVertexLists(Cursor* c, zvVertexListEntry** out, const zvVertexListEntry* src, int32_t count,
                          bool packed) {
  size_t start = c->used;
  zvVertexListEntry* table = PlaceArray<zvVertexListEntry>(c, nullptr, count);
  *out = count > 0 ? table : nullptr;
  for (int32_t i = 0; i < count && !c->failed; i++) {
    uint32_t flags = src[i].flags;
    const zvVertexList* s = src[i].list;
    zvVertexList* d = nullptr;
    if ((flags & kZvListPresent) && s) {
      d = PlaceArray(c, s, 1);
      zvVertexAttrib* attrs = PlaceArray(c, s->attribs, s->attribCount);
      if (d) d->attribs = attrs;
      bool skinned = zvVertexListSkinned(s);
      if (packed) {
        CopyClientData(c, d, s, true);
      } else if (!skinned || !(c->mode & kZvSetUpClientSkinned)) {
        if (c->dst && !zvCreateVertexBuffer(c, d, s, &flags, i)) {
          table[i].flags = flags;
          table[i].list = d;
          break;
        }
        if (!c->dst) flags |= kZvVertexListInBuffer;
      } else {
        CopyClientData(c, d, s, (c->mode & kZvSetUpSeparateArrays) != 0);
      }
      uint16_t* palette = PlaceArray(c, s->palette, s->paletteCount);
      if (d) d->palette = palette;
    }
    if (table) {
      table[i].flags = flags;
      table[i].list = d;
    }
  }
  return c->used - start;
}

// ---------------------------------------------------------------------------
// Primitive lists.

size_t zvSetUpPrimLists(Cursor* c, zvPrimListEntry** out, const zvPrimListEntry* src, int32_t count, bool packed) {
  size_t start = c->used;
  zvPrimListEntry* table = PlaceArray<zvPrimListEntry>(c, nullptr, count);
  *out = count > 0 ? table : nullptr;
  for (int32_t i = 0; i < count && !c->failed; i++) {
    uint32_t flags = src[i].flags;
    const zvPrimList* s = src[i].list;
    zvPrimList* d = nullptr;
    if ((flags & kZvListPresent) && s) {
      d = PlaceArray(c, s, 1);
      int32_t* counts = PlaceArray(c, s->counts, s->stripCount);
      const void** starts = PlaceArray<const void*>(c, nullptr, s->stripCount);
      const uint8_t* base = static_cast<const uint8_t*>(s->indices);
      if (packed) {
        uint8_t* copy = static_cast<uint8_t*>(Place(c, s->indices, s->indexSize));
        if (d) {
          d->indices = copy;
          for (int32_t k = 0; k < s->stripCount; k++)
            starts[k] = s->starts[k] ? copy + (static_cast<const uint8_t*>(s->starts[k]) - base) : copy;
        }
      } else if (c->dst) {
        GLuint name = 0;
        zvGL.genBuffers(1, &name);
        if (name == 0) {
          Fail(c, "create the element buffer", i);
        } else {
          d->buffer = name;
          flags |= kZvPrimListInBuffer;
          zvGL.bindBuffer(kElementBuffer, name);
          DrainErrors();
          zvGL.bufferData(kElementBuffer, s->indexSize, s->indices, kStaticDraw);
          if (zvGL.getError() != 0) Fail(c, "fill the element buffer", i);
        }
        d->indices = nullptr;  // the indices live in the buffer only
        for (int32_t k = 0; k < s->stripCount; k++)
          starts[k] = reinterpret_cast<const void*>(
              static_cast<uintptr_t>(s->starts[k] ? static_cast<const uint8_t*>(s->starts[k]) - base : 0));
      } else {
        flags |= kZvPrimListInBuffer;
      }
      if (d) {
        d->counts = counts;
        d->starts = starts;
      }
    }
    if (table) {
      table[i].flags = flags;
      table[i].list = d;
    }
  }
  return c->used - start;
}

// ---------------------------------------------------------------------------

size_t zvSetUpMeshSets(Cursor* c, zvMeshSet** out, const zvMeshSet* src, int32_t count) {
  size_t start = c->used;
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
  for (int32_t i = 0; vl && i < vlCount; i++)
    if ((vl[i].flags & kZvVertexListInBuffer) && vl[i].list && vl[i].list->buffer)
      zvGL.deleteBuffers(1, &vl[i].list->buffer);
  for (int32_t i = 0; pl && i < plCount; i++)
    if ((pl[i].flags & kZvPrimListInBuffer) && pl[i].list && pl[i].list->buffer)
      zvGL.deleteBuffers(1, &pl[i].list->buffer);
}

uint32_t SetUp(zvObject* dst, const zvObject* src, uint32_t mode) {
  bool packed = (src->flags & kZvObjClientLayout) != 0;
  if (!packed && (src->flags & kZvObjSeparateArrays) && !(src->flags & kZvObjSetUp)) mode |= kZvSetUpSeparateArrays;
  Cursor c = {reinterpret_cast<uint8_t*>(dst), 0, mode, false};
  zvObject* h = PlaceArray(&c, src, 1);
  zvObject tmp;  // table pointers while measuring
  memset(&tmp, 0, sizeof tmp);
  zvObject* o = h ? h : &tmp;
  o->materials = nullptr;
  o->vertexLists = nullptr;
  o->primLists = nullptr;
  o->nodes = nullptr;
  o->meshSets = nullptr;
  o->flags = src->flags | (packed ? kZvObjSetUp : (kZvObjSetUp | kZvObjBuffersMade));
  zvSetUpMaterials(&c, &o->materials, src->materials, src->materialCount);
  zvSetUpVertexLists(&c, &o->vertexLists, src->vertexLists, src->vertexListCount, packed);
  if (!c.failed) zvSetUpPrimLists(&c, &o->primLists, src->primLists, src->primListCount, packed);
  if (c.failed) {
    DeleteMade(o->vertexLists, src->vertexListCount, o->primLists, src->primListCount);
    return 0;
  }
  o->nodes = PlaceArray(&c, src->nodes, src->nodeCount);
  zvSetUpMeshSets(&c, &o->meshSets, src->meshSets, src->meshSetCount);
  return static_cast<uint32_t>(c.used);
}

}  // namespace

uint32_t zvCalcObjectSetUpSize(const zvObject* src, uint32_t mode) { return SetUp(nullptr, src, mode); }

uint32_t zvSetUpObject(zvObject* dst, const zvObject* src, uint32_t mode) { return SetUp(dst, src, mode); }

void zvReleaseObject(zvObject* obj) {
  DeleteMade(obj->vertexLists, obj->vertexListCount, obj->primLists, obj->primListCount);
}
