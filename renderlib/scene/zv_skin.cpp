// Skin instances and the software vertex blend.
#include "renderlib/scene/zv_skin.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "renderlib/scene/zv_block.h"
#include "renderlib/scene/zv_cull.h"
#include "renderlib/scene/zv_gl.h"

namespace {

const GLenum kArrayBuffer = 0x8892;  // GL_ARRAY_BUFFER
const GLenum kStaticDraw = 0x88E4;   // GL_STATIC_DRAW
const GLenum kReadOnly = 0x88B8;     // GL_READ_ONLY
const GLenum kWriteOnly = 0x88B9;    // GL_WRITE_ONLY
const GLenum kReadWrite = 0x88BA;    // GL_READ_WRITE
const uint32_t kFloat = 0x1406, kShort = 0x1402;

const uint32_t kCopiedKinds = 0xFF9;  // everything but weights and matrix indices
const uint32_t kVectorKinds = kZvAttrPosition | kZvAttrNormal | kZvAttrTangent | kZvAttrBinormal;

// Decoding factors: the floats nearest to 1/255, 2/65535 and 2/255.
const float kWeightScale = static_cast<float>(1.0 / 255.0);
const float kShortScale = static_cast<float>(2.0 / 65535.0);
const float kByteScale = static_cast<float>(2.0 / 255.0);

size_t Align8(size_t n) { return (n + 7) & ~static_cast<size_t>(7); }
size_t Align4(size_t n) { return (n + 3) & ~static_cast<size_t>(3); }

bool IsVector(uint32_t kind) { return (kind & kVectorKinds) != 0; }


using Cursor = zvBlockCursor;

// size zeroed bytes of the block; null while measuring and once the block
// would pass kZvMaxBlockBytes.
void* Place(Cursor* c, size_t size) {
  if (c->failed) return nullptr;
  if (size > kZvMaxBlockBytes - c->used) {
    zvBlockRefuse(c, "the instance needs more than %zu bytes", kZvMaxBlockBytes);
    return nullptr;
  }
  size_t at = c->used;
  c->used = Align8(c->used + size);
  if (!c->dst) return nullptr;
  memset(c->dst + at, 0, size);
  return c->dst + at;
}

const zvVertexAttrib* FindAttrib(const zvVertexList* l, uint32_t kind) {
  for (int32_t i = 0; i < l->attribCount; ++i)
    if (l->attribs[i].kind == kind) return &l->attribs[i];
  return nullptr;
}

// The source list's data, mapped when it lives in a GL buffer. base is the
// address that descriptor values are relative to (0 for client pointers).
struct SourceView {
  const uint8_t* base;
  bool mapped;
  bool ok;
};

SourceView OpenSource(uint32_t entryFlags, const zvVertexList* l, GLenum access) {
  SourceView v = {nullptr, false, true};
  if (!(entryFlags & kZvVertexListInBuffer)) return v;
  zvGL.bindBuffer(kArrayBuffer, l->buffer);
  v.base = static_cast<const uint8_t*>(zvGL.mapBuffer(kArrayBuffer, access));
  v.mapped = v.base != nullptr;
  v.ok = v.mapped;
  return v;
}

void CloseSource(const SourceView& v, uint32_t buffer) {
  if (!v.mapped) return;
  zvGL.bindBuffer(kArrayBuffer, buffer);
  zvGL.unmapBuffer(kArrayBuffer);
}

const uint8_t* AttribData(const SourceView& v, const zvVertexAttrib* a) {
  if (!a) return nullptr;
  if (v.mapped) return v.base + reinterpret_cast<uintptr_t>(a->data);
  return static_cast<const uint8_t*>(a->data);
}

// ---------------------------------------------------------------------------
// Set-up.

// Only standard lists (bit 0) hold a zvVertexList; a client-layout entry
// with other low bits holds array slots.
bool ListCopied(const zvVertexListEntry& e) {
  return (e.flags & 0xFFFF) && (e.flags & kZvListPresent) && e.list && zvVertexListSkinned(e.list);
}

// Bytes of attribute a's array in the copy.
size_t CopyBytes(const zvVertexList* s, const zvVertexAttrib* a) {
  const size_t per = IsVector(a->kind) ? 12 : static_cast<size_t>(a->stride);
  return per * static_cast<size_t>(s->vertexCount);
}

// Bytes the source holds from attribute a's start to the end of the list
// data, at most want (interleaved lists end at the last element).
size_t SourceBytes(const zvVertexList* s, const zvVertexAttrib* a, size_t want, bool mapped) {
  uintptr_t off;
  if (mapped) {
    off = reinterpret_cast<uintptr_t>(a->data);
  } else {
    const uint8_t* base = static_cast<const uint8_t*>(s->data);
    const uint8_t* p = static_cast<const uint8_t*>(a->data);
    if (!base || !p || p < base) return 0;
    off = static_cast<uintptr_t>(p - base);
  }
  if (off >= s->dataSize) return 0;
  size_t avail = s->dataSize - off;
  return avail < want ? avail : want;
}

// Every array of a list's copy within twice the list's data: the float
// vectors are at most 1.5 times the positions they come from (at least 8
// bytes a vertex), and the colours and coordinates keep their stride, of
// which an interleaved list's last vertex may hold less than a whole one.
// The copy as one buffer fits the list's 32-bit data size.
bool CheckCopy(Cursor* c, const zvVertexList* s, int index) {
  if (s->vertexCount < 0) return zvBlockRefuse(c, "vertex list %d: %d vertices", index, s->vertexCount);
  const uint64_t limit = 2 * static_cast<uint64_t>(s->dataSize);
  const uint64_t vectors = 12 * static_cast<uint64_t>(s->vertexCount);
  const bool constFrame = (s->flags & kZvListConstFrame) != 0;
  if (constFrame && vectors > limit)
    return zvBlockRefuse(c, "vertex list %d: %d vertices in %u bytes of data", index, s->vertexCount, s->dataSize);
  uint64_t total = 0;
  for (int32_t a = 0; a < s->attribCount; ++a) {
    const zvVertexAttrib& at = s->attribs[a];
    if (!(at.kind & kCopiedKinds)) continue;
    if (at.stride < 0) return zvBlockRefuse(c, "vertex list %d attribute %d: %d bytes per vertex", index, a, at.stride);
    const uint64_t bytes =
        IsVector(at.kind) ? vectors : static_cast<uint64_t>(at.stride) * static_cast<uint64_t>(s->vertexCount);
    if (bytes > limit)
      return zvBlockRefuse(c, "vertex list %d attribute %d: %llu bytes of array, more than twice the list's %u bytes of data",
                    index, a, static_cast<unsigned long long>(bytes), s->dataSize);
    total = ((total + 3) & ~static_cast<uint64_t>(3)) + bytes;
  }
  if (constFrame) total += 3 * (vectors + 3);
  if (total > UINT32_MAX)
    return zvBlockRefuse(c, "vertex list %d: %llu bytes of arrays", index, static_cast<unsigned long long>(total));
  return true;
}

void DeleteBuffers(zvSkinEntry* entries, int32_t count) {
  for (int32_t i = 0; entries && i < count; ++i)
    if ((entries[i].flags & kZvSkinEntryInBuffer) && entries[i].list && entries[i].list->buffer) {
      zvGL.deleteBuffers(1, &entries[i].list->buffer);
      entries[i].list->buffer = 0;
    }
}

// One pass over c: measures while c->dst is null, else writes the instance
// there.
void Pass(Cursor* c, zvObject* obj, uint32_t mode) {
  zvSkinInstance* dst = reinterpret_cast<zvSkinInstance*>(c->dst);
  const int32_t lists = obj->vertexListCount > 0 ? obj->vertexListCount : 0;
  Place(c, sizeof(zvSkinInstance));
  zvSkinEntry* entries = static_cast<zvSkinEntry*>(Place(c, sizeof(zvSkinEntry) * lists));
  int32_t* nodeTable = static_cast<int32_t*>(Place(c, sizeof(int32_t) * lists));
  if (c->failed) return;
  if (dst && obj->version > 2) {
    for (int32_t i = 0; i < lists; ++i) nodeTable[i] = -1;
    for (int32_t s = 0; s < obj->meshSetCount; ++s)
      for (int32_t m = 0; m < obj->meshSets[s].meshCount; ++m) {
        const zvMesh& mesh = obj->meshSets[s].meshes[m];
        if (mesh.vertexList >= 0 && mesh.vertexList < lists) nodeTable[mesh.vertexList] = mesh.node;
      }
  }
  const bool ownBuffers = (mode & kZvSkinOwnBuffers) != 0;
  for (int32_t i = 0; i < lists; ++i) {
    const zvVertexListEntry& e = obj->vertexLists[i];
    if (!ListCopied(e)) continue;  // {0, null}
    const zvVertexList* s = e.list;
    if (!CheckCopy(c, s, i)) return;
    const bool constFrame = (s->flags & kZvListConstFrame) != 0;
    int32_t attrs = 0;
    size_t bytes = 0;
    for (int32_t a = 0; a < s->attribCount; ++a)
      if (s->attribs[a].kind & kCopiedKinds) {
        ++attrs;
        bytes = Align4(bytes) + CopyBytes(s, &s->attribs[a]);
      }
    const uint32_t frameKinds[3] = {kZvAttrNormal, kZvAttrTangent, kZvAttrBinormal};
    if (constFrame)
      for (uint32_t k : frameKinds)
        if (!FindAttrib(s, k)) {
          ++attrs;
          bytes = Align4(bytes) + 12u * static_cast<size_t>(s->vertexCount);
        }
    zvVertexList* d = static_cast<zvVertexList*>(Place(c, sizeof(zvVertexList)));
    zvVertexAttrib* da = static_cast<zvVertexAttrib*>(Place(c, sizeof(zvVertexAttrib) * attrs));
    uint8_t* area = ownBuffers ? nullptr : static_cast<uint8_t*>(Place(c, bytes));
    if (c->failed) return;
    if (!dst) continue;

    uint32_t entryFlags = kZvSkinEntryCopy;
    d->flags = (s->flags & kCopiedKinds) | (constFrame ? 0xC8u : 0u);
    d->vertexCount = s->vertexCount;
    d->attribCount = attrs;
    d->attribs = da;
    d->dataSize = static_cast<uint32_t>(bytes);
    d->data = area;
    uint8_t* fill = area;
    if (ownBuffers) {
      GLuint name = 0;
      zvGL.genBuffers(1, &name);
      if (name == 0) {
        zvBlockRefuse(c, "cannot create the buffer of list %d", i);
        DeleteBuffers(entries, i);
        return;
      }
      d->buffer = name;
      entryFlags |= kZvSkinEntryInBuffer;
      entries[i] = {entryFlags, d};
      zvGL.bindBuffer(kArrayBuffer, name);
      zvGL.bufferData(kArrayBuffer, static_cast<GLsizeiptr>(bytes), nullptr, kStaticDraw);
      fill = bytes ? static_cast<uint8_t*>(zvGL.mapBuffer(kArrayBuffer, kWriteOnly)) : nullptr;
      if (bytes && !fill) {
        zvBlockRefuse(c, "cannot map the buffer of list %d", i);
        DeleteBuffers(entries, i + 1);
        return;
      }
    }
    SourceView src = OpenSource(e.flags, s, kReadOnly);
    if (!src.ok) printf("zvSetUpSkinInstance: cannot map vertex list %d; its colours and coordinates stay 0\n", i);
    size_t at = 0;
    int32_t n = 0;
    auto add = [&](uint32_t kind, int32_t comps, uint32_t type, int32_t stride, size_t size) {
      at = Align4(at);
      uint8_t* p = fill ? fill + at : nullptr;
      if (p) memset(p, 0, size);
      da[n] = {kind, comps, type, stride,
               ownBuffers ? reinterpret_cast<void*>(static_cast<uintptr_t>(at)) : static_cast<void*>(p)};
      ++n;
      at += size;
      return p;
    };
    for (int32_t a = 0; a < s->attribCount; ++a) {
      const zvVertexAttrib& sa = s->attribs[a];
      if (!(sa.kind & kCopiedKinds)) continue;
      const size_t size = CopyBytes(s, &sa);
      if (IsVector(sa.kind)) {
        add(sa.kind, 3, kFloat, 12, size);
      } else {
        uint8_t* p = add(sa.kind, sa.components, sa.type, sa.stride, size);
        if (p && src.ok) {
          size_t have = SourceBytes(s, &sa, size, src.mapped);
          if (have) memcpy(p, AttribData(src, &sa), have);
        }
      }
    }
    if (constFrame)
      for (uint32_t k : frameKinds)
        if (!FindAttrib(s, k)) add(k, 3, kFloat, 12, 12u * static_cast<size_t>(s->vertexCount));
    CloseSource(src, s->buffer);
    if (ownBuffers && fill) {
      zvGL.bindBuffer(kArrayBuffer, d->buffer);
      zvGL.unmapBuffer(kArrayBuffer);
    }
    entries[i] = {entryFlags, d};
  }
  if (dst) {
    dst->mode = mode;
    dst->object = obj;
    dst->size = static_cast<uint32_t>(c->used);
    dst->entries = entries;
  }
}

// Measures, then writes: nothing is written or made until every size check
// has passed, so a refused instance leaves dst as it was. The bytes used, or
// 0 after a failure (logged once, as who).
uint32_t Run(zvSkinInstance* dst, zvObject* obj, uint32_t mode, const char* who) {
  Cursor m = {nullptr, 0, 0, false, who};
  Pass(&m, obj, mode);
  if (m.failed) return 0;
  if (!dst) return static_cast<uint32_t>(m.used);
  Cursor c = {reinterpret_cast<uint8_t*>(dst), 0, 0, false, who};
  Pass(&c, obj, mode);
  return c.failed ? 0 : static_cast<uint32_t>(c.used);
}

// ---------------------------------------------------------------------------
// The blend. Every variant runs the same per-influence arithmetic in the
// same order; they differ only in which decodings and counts are fixed at
// compile time.

// Element by element, so that the three floats go straight to registers
// (one 12-byte copy goes through the stack).
inline void Load3(float v[3], const uint8_t* p) {
  memcpy(&v[0], p, 4);
  memcpy(&v[1], p + 4, 4);
  memcpy(&v[2], p + 8, 4);
}

inline void DecodePos(float v[3], const uint8_t* p, uint32_t type) {
  if (type == kFloat) {
    Load3(v, p);
    return;
  }
  int16_t s[4];
  memcpy(s, p, 8);
  const float inv = 1.0f / static_cast<float>(s[3]);
  v[0] = static_cast<float>(s[0]) * inv;
  v[1] = static_cast<float>(s[1]) * inv;
  v[2] = static_cast<float>(s[2]) * inv;
}

inline void DecodeVec(float v[3], const uint8_t* p, uint32_t type) {
  if (type == kFloat) {
    Load3(v, p);
  } else if (type == kShort) {
    int16_t s[3];
    memcpy(s, p, 6);
    for (int k = 0; k < 3; ++k) v[k] = (static_cast<float>(s[k]) + 0.5f) * kShortScale;
  } else {
    const int8_t* b = reinterpret_cast<const int8_t*>(p);
    for (int k = 0; k < 3; ++k) v[k] = (static_cast<float>(b[k]) + 0.5f) * kByteScale;
  }
}

// The sums run a matrix column at a time in four-lane vectors; lane r does
// exactly the scalar operations of row r, in the same order, in every
// variant (lane 3 is never stored).
typedef float V4 __attribute__((vector_size(16)));

inline V4 Col(const float* m, int c) {
  V4 v;
  memcpy(&v, m + 4 * c, 16);
  return v;
}

// acc += w (M (p, 1)), rows 0 to 2.
inline void AddPoint(V4& acc, const float* m, const float p[3], float w) {
  const V4 t = Col(m, 0) * p[0] + Col(m, 1) * p[1] + Col(m, 2) * p[2] + Col(m, 3);
  acc = acc + w * t;
}

// acc += w (N v) over the 3x3 part.
inline void AddDir(V4& acc, const float* n, const float v[3], float w) {
  const V4 t = Col(n, 0) * v[0] + Col(n, 1) * v[1] + Col(n, 2) * v[2];
  acc = acc + w * t;
}

// acc += w (column col of N): N times the unit vector of the default frame.
inline void AddColumn(V4& acc, const float* n, int col, float w) { acc = acc + w * Col(n, col); }

inline void Store3(float* d, const V4& v) { memcpy(d, &v, 12); }

// Store3 for vertex v of count: all four lanes while a later vertex follows
// (its first float is written again by its own store), three for the last.
inline void Store3At(float* d, int32_t v, int32_t count, const V4& x) {
  if (v + 1 < count)
    memcpy(d + 3 * static_cast<size_t>(v), &x, 16);
  else
    Store3(d + 3 * static_cast<size_t>(v), x);
}

// How a vector reaches the destination.
enum VecSource { kVecNone, kVecFloat, kVecDecode, kVecColumn };

// One vertex range. K fixed influence count (0: the job's); FloatPos: float
// positions without a type test; N, T, B: how the normal, tangent and
// binormal are produced (kVecNone: not written).
template <int K, bool FloatPos, int N, int T, int B>
void BlendLoop(const zvBlendJob& job) {
  // A local copy: the float stores below cannot reach it, so its fields stay
  // in registers across the loop.
  const zvBlendJob j = job;
  const int32_t n = K ? K : j.influences;
  const zvBlendSlot* slots = j.slots;
  for (int32_t v = 0; v < j.count; ++v) {
    float p[3];
    if (FloatPos)
      Load3(p, j.pos.data + static_cast<size_t>(v) * j.pos.stride);
    else
      DecodePos(p, j.pos.data + static_cast<size_t>(v) * j.pos.stride, j.pos.type);
    float nv[3], tv[3], bv[3];
    if (N == kVecFloat) Load3(nv, j.normal.data + static_cast<size_t>(v) * j.normal.stride);
    if (N == kVecDecode) DecodeVec(nv, j.normal.data + static_cast<size_t>(v) * j.normal.stride, j.normal.type);
    if (T == kVecFloat) Load3(tv, j.tangent.data + static_cast<size_t>(v) * j.tangent.stride);
    if (T == kVecDecode) DecodeVec(tv, j.tangent.data + static_cast<size_t>(v) * j.tangent.stride, j.tangent.type);
    if (B == kVecFloat) Load3(bv, j.binormal.data + static_cast<size_t>(v) * j.binormal.stride);
    if (B == kVecDecode)
      DecodeVec(bv, j.binormal.data + static_cast<size_t>(v) * j.binormal.stride, j.binormal.type);

    const uint8_t* idx = j.indices.data + static_cast<size_t>(v) * j.indices.stride;
    const uint8_t* wb = n > 1 ? j.weights.data + static_cast<size_t>(v) * j.weights.stride : nullptr;
    V4 ap = {0, 0, 0, 0}, an = ap, at = ap, ab = ap;
    float sum = 0.0f;
    for (int32_t k = 0; k < n; ++k) {
      float w;
      if (k < n - 1) {
        w = static_cast<float>(wb[k]) * kWeightScale;
        sum = k == 0 ? w : sum + w;
      } else {
        w = n == 1 ? 1.0f : 1.0f - sum;
      }
      const zvBlendSlot& s = slots[idx[k]];
      AddPoint(ap, s.m.m, p, w);
      if (N == kVecColumn) AddColumn(an, s.n, 2, w);
      if (N == kVecFloat || N == kVecDecode) AddDir(an, s.n, nv, w);
      if (T == kVecColumn) AddColumn(at, s.n, 0, w);
      if (T == kVecFloat || T == kVecDecode) AddDir(at, s.n, tv, w);
      if (B == kVecColumn) AddColumn(ab, s.n, 1, w);
      if (B == kVecFloat || B == kVecDecode) AddDir(ab, s.n, bv, w);
    }
    Store3At(j.dPos, v, j.count, ap);
    if (N != kVecNone) Store3At(j.dNormal, v, j.count, an);
    if (T != kVecNone) Store3At(j.dTangent, v, j.count, at);
    if (B != kVecNone) Store3At(j.dBinormal, v, j.count, ab);
  }
}

// How the general path produces one destination vector.
int VecMode(const zvBlendJob& j, const zvBlendSource& src, float* dst) {
  if (!dst) return kVecNone;
  if (j.constFrame || !src.data) return kVecColumn;  // the default frame
  return kVecDecode;
}

// Runs BlendLoop<K, FloatPos, ...> with the vector modes given at run time.
template <int K, bool FloatPos>
void BlendAnyVectors(const zvBlendJob& j) {
  const int n = VecMode(j, j.normal, j.dNormal);
  const int t = VecMode(j, j.tangent, j.dTangent);
  const int b = VecMode(j, j.binormal, j.dBinormal);
  // The common shapes get their own loops; the rest go one vector at a time
  // through the fully general one below.
#define ZV_CASE(NN, TT, BB) \
  if (n == NN && t == TT && b == BB) return BlendLoop<K, FloatPos, NN, TT, BB>(j);
  ZV_CASE(kVecNone, kVecNone, kVecNone)
  ZV_CASE(kVecDecode, kVecNone, kVecNone)
  ZV_CASE(kVecColumn, kVecNone, kVecNone)
  ZV_CASE(kVecDecode, kVecDecode, kVecDecode)
  ZV_CASE(kVecColumn, kVecColumn, kVecColumn)
#undef ZV_CASE
  // Mixed: positions with each vector in a pass of its own (the arithmetic
  // per vector is the same as in a combined pass).
  zvBlendJob one = j;
  one.dNormal = one.dTangent = one.dBinormal = nullptr;
  BlendLoop<K, FloatPos, kVecNone, kVecNone, kVecNone>(one);
  struct Pass {
    int mode;
    float* dst;
    zvBlendSource src;
  } passes[3] = {{n, j.dNormal, j.normal}, {t, j.dTangent, j.tangent}, {b, j.dBinormal, j.binormal}};
  for (int q = 0; q < 3; ++q) {
    if (passes[q].mode == kVecNone) continue;
    // The pass writes the vector as if it were the normal; the column is
    // that of the vector's own default.
    const int col = q == 0 ? 2 : q == 1 ? 0 : 1;
    const zvBlendSlot* slots = j.slots;
    const int32_t cnt = K ? K : j.influences;
    for (int32_t v = 0; v < j.count; ++v) {
      float vec[3];
      if (passes[q].mode == kVecDecode)
        DecodeVec(vec, passes[q].src.data + static_cast<size_t>(v) * passes[q].src.stride, passes[q].src.type);
      const uint8_t* idx = j.indices.data + static_cast<size_t>(v) * j.indices.stride;
      const uint8_t* wb = cnt > 1 ? j.weights.data + static_cast<size_t>(v) * j.weights.stride : nullptr;
      V4 acc = {0, 0, 0, 0};
      float sum = 0.0f;
      for (int32_t k = 0; k < cnt; ++k) {
        float w;
        if (k < cnt - 1) {
          w = static_cast<float>(wb[k]) * kWeightScale;
          sum = k == 0 ? w : sum + w;
        } else {
          w = cnt == 1 ? 1.0f : 1.0f - sum;
        }
        const zvBlendSlot& s = slots[idx[k]];
        if (passes[q].mode == kVecColumn)
          AddColumn(acc, s.n, col, w);
        else
          AddDir(acc, s.n, vec, w);
      }
      Store3(passes[q].dst + 3 * static_cast<size_t>(v), acc);
    }
  }
}

bool FloatSrc(const zvBlendSource& s) { return s.data && s.type == kFloat; }

// Global work block: the matrices of one list's palette slots.
zvBlendSlot gSlots[256];

}  // namespace

void zvBlendVerticesGeneral(const zvBlendJob* j) { BlendAnyVectors<0, false>(*j); }

// The kernels by influence count: each variant's loop with the count fixed
// at compile time.
template <int K, int N, int T, int B>
void Kernel(const zvBlendJob* j) {
  BlendLoop<K, true, N, T, B>(*j);
}

template <int K>
constexpr zvBlendKernelRow KernelRow() {
  return {K, Kernel<K, kVecFloat, kVecNone, kVecNone>, Kernel<K, kVecColumn, kVecColumn, kVecColumn>,
          Kernel<K, kVecFloat, kVecFloat, kVecFloat>};
}

const zvBlendKernelRow kZvBlendKernels[] = {KernelRow<1>(), KernelRow<2>(), KernelRow<3>(), KernelRow<4>()};
const int32_t kZvBlendKernelCount = sizeof(kZvBlendKernels) / sizeof(kZvBlendKernels[0]);

const zvBlendKernelRow* zvBlendKernelsFor(int32_t influences) {
  for (const zvBlendKernelRow& r : kZvBlendKernels)
    if (r.influences == influences) return &r;
  return nullptr;
}

void zvBlendVerticesPosNormal(const zvBlendJob* j) {
  if (!(FloatSrc(j->pos) && FloatSrc(j->normal)) || j->constFrame || !j->dNormal || j->dTangent || j->dBinormal)
    return zvBlendVerticesGeneral(j);
  const zvBlendKernelRow* r = zvBlendKernelsFor(j->influences);
  if (r) return r->posNormal(j);
  BlendLoop<0, true, kVecFloat, kVecNone, kVecNone>(*j);
}

void zvBlendVerticesConstFrame(const zvBlendJob* j) {
  if (!j->constFrame) return zvBlendVerticesGeneral(j);
  if (!FloatSrc(j->pos)) return BlendAnyVectors<0, false>(*j);
  if (!(j->dNormal && j->dTangent && j->dBinormal)) return BlendAnyVectors<0, true>(*j);
  const zvBlendKernelRow* r = zvBlendKernelsFor(j->influences);
  if (r) return r->constFrame(j);
  BlendLoop<0, true, kVecColumn, kVecColumn, kVecColumn>(*j);
}

void zvBlendVerticesFullFrame(const zvBlendJob* j) {
  const bool allFloat = FloatSrc(j->pos) && FloatSrc(j->normal) && FloatSrc(j->tangent) && FloatSrc(j->binormal);
  if (j->constFrame || !allFloat || !(j->dNormal && j->dTangent && j->dBinormal)) return zvBlendVerticesGeneral(j);
  const zvBlendKernelRow* r = zvBlendKernelsFor(j->influences);
  if (r) return r->fullFrame(j);
  BlendLoop<0, true, kVecFloat, kVecFloat, kVecFloat>(*j);
}

void zvBlendVertices(const zvBlendJob* j) {
  if (j->normal.data && j->dNormal && !j->dTangent && !j->dBinormal) return zvBlendVerticesPosNormal(j);
  if (j->constFrame) return zvBlendVerticesConstFrame(j);
  if (j->normal.data && j->tangent.data && j->binormal.data && j->dNormal && j->dTangent && j->dBinormal)
    return zvBlendVerticesFullFrame(j);
  zvBlendVerticesGeneral(j);
}

uint32_t zvCalcSkinInstanceSize(const zvObject* obj, uint32_t mode) {
  return Run(nullptr, const_cast<zvObject*>(obj), mode, "zvCalcSkinInstanceSize");
}

uint32_t zvSetUpSkinInstance(zvSkinInstance* dst, zvObject* obj, uint32_t mode) {
  return Run(dst, obj, mode, "zvSetUpSkinInstance");
}

void zvCalcBlendedVertices(zvSkinInstance* inst, const zvMatrix* palette, uint32_t) {
  zvCalcBlendedVerticesMain(inst, palette, nullptr);
}

void zvCalcBlendedVerticesMain(zvSkinInstance* inst, const zvMatrix* palette, const uint32_t* nodeFlags) {
  zvObject* obj = inst->object;
  int32_t* nodeTable = zvSkinNodeTable(inst);
  const int32_t lists = obj->vertexListCount;
  if (nodeFlags && obj->version < 3) {
    for (int32_t i = 0; i < lists; ++i) nodeTable[i] = 0;
    for (int32_t s = 0; s < obj->meshSetCount; ++s)
      for (int32_t m = 0; m < obj->meshSets[s].meshCount; ++m) {
        const zvMesh& mesh = obj->meshSets[s].meshes[m];
        if (!(nodeFlags[mesh.node] & 1) && mesh.vertexList >= 0 && mesh.vertexList < lists)
          nodeTable[mesh.vertexList] = 1;
      }
  }
  for (int32_t i = 0; i < lists; ++i) {
    if (nodeFlags) {
      if (obj->version >= 3) {
        if (nodeTable[i] >= 0 && (nodeFlags[nodeTable[i]] & 1)) continue;
      } else if (!nodeTable[i]) {
        continue;
      }
    }
    const zvVertexListEntry& e = obj->vertexLists[i];
    const zvSkinEntry& ie = inst->entries[i];
    if (!(e.flags & 0xFFFF) || !(ie.flags & kZvSkinEntryCopy) || !ie.list) continue;
    const zvVertexList* s = e.list;
    zvVertexList* d = ie.list;

    SourceView src = OpenSource(e.flags, s, kReadOnly);
    if (!src.ok) continue;
    SourceView out = {nullptr, false, true};
    if (ie.flags & kZvSkinEntryInBuffer) {
      zvGL.bindBuffer(kArrayBuffer, d->buffer);
      out.base = static_cast<const uint8_t*>(zvGL.mapBuffer(kArrayBuffer, kReadWrite));
      out.mapped = out.base != nullptr;
      if (!out.mapped) {
        CloseSource(src, s->buffer);
        continue;
      }
    }

    zvBlendJob j;
    memset(&j, 0, sizeof j);
    j.count = s->vertexCount;
    j.constFrame = (s->flags & kZvListConstFrame) != 0;
    const zvVertexAttrib* mix = nullptr;
    for (int32_t a = 0; a < s->attribCount; ++a) {
      const zvVertexAttrib* at = &s->attribs[a];
      zvBlendSource* to = nullptr;
      switch (at->kind) {
        case kZvAttrPosition: to = &j.pos; break;
        case kZvAttrNormal: to = &j.normal; break;
        case kZvAttrTangent: to = &j.tangent; break;
        case kZvAttrBinormal: to = &j.binormal; break;
        case kZvAttrWeights: to = &j.weights; break;
        case kZvAttrMatrixIndices: to = &j.indices; mix = at; break;
        default: break;
      }
      if (to) *to = {AttribData(src, at), at->type, at->stride};
    }
    j.influences = mix ? mix->components : 0;
    for (int32_t a = 0; a < d->attribCount; ++a) {
      const zvVertexAttrib* at = &d->attribs[a];
      float* p = reinterpret_cast<float*>(const_cast<uint8_t*>(AttribData(out, at)));
      switch (at->kind) {
        case kZvAttrPosition: j.dPos = p; break;
        case kZvAttrNormal: j.dNormal = p; break;
        case kZvAttrTangent: j.dTangent = p; break;
        case kZvAttrBinormal: j.dBinormal = p; break;
        default: break;
      }
    }

    const int32_t slots = s->paletteCount < 256 ? s->paletteCount : 256;
    const bool flip = (s->flags & kZvListFlipTangent) && j.constFrame;
    for (int32_t k = 0; k < slots; ++k) {
      zvBlendSlot& bs = gSlots[k];
      bs.m = palette[s->palette[k]];
      zvCalcNormalMatrix(bs.n, &bs.m);
      if (flip) {
        bs.n[0] = -bs.n[0];
        bs.n[1] = -bs.n[1];
        bs.n[2] = -bs.n[2];
      }
    }
    j.slots = gSlots;
    if (j.pos.data && j.dPos && j.indices.data && j.influences > 0) zvBlendVertices(&j);
    CloseSource(src, s->buffer);
    if (out.mapped) {
      zvGL.bindBuffer(kArrayBuffer, d->buffer);
      zvGL.unmapBuffer(kArrayBuffer);
    }
  }
}

void zvReleaseSkinInstance(zvSkinInstance* inst) { DeleteBuffers(inst->entries, inst->object->vertexListCount); }
