// The CPU paths of the mesh routines: skinned lists blended per vertex and
// sent in immediate mode, and the normal and tangent-frame lines.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "renderlib/gl/zv_debug_color.h"
#include "renderlib/gl/zv_draw_context.h"
#include "renderlib/gl/zv_mesh.h"
#include "renderlib/gl/zv_mesh_util.h"
#include "renderlib/scene/zv_cull.h"
#include "renderlib/scene/zv_gl.h"

namespace {

// Reads vertex and index data from GL buffers or client memory, decodes it to floats, blends it by
// bone matrices and sends it in immediate mode. The two source classes map a buffer while they
// live and unmap it when destroyed; the decoder keeps pointers taken from a vertex source, so it
// must not outlive that source. A skinned draw fills the shared g_slots first, then fetches an
// index, decodes and blends for each strip vertex. The debug lines follow the same path, but use
// the modelview matrix for vertices without bones.
constexpr float kShortScale = 3.0518044e-05f;  // 2 / 65535
constexpr float kByteScale = 0.007843138f;     // 2 / 255
constexpr float kWeightScale = 0.003921569f;   // 1 / 255
const float kDefNormal[3] = {0, 0, 1};
const float kDefTangent[3] = {1, 0, 0};
const float kDefFlipTangent[3] = {-1, 0, 0};
const float kDefBinormal[3] = {0, 1, 0};

// Matrix-index bytes name palette slots: at most 256 of them.
constexpr int32_t kMaxSlots = 256;
// A palette matrix with the normal matrix derived from it, so the derivation runs once per slot
// and draw instead of once per vertex.
struct Slot {
  zvMatrix m;
  float n[16];
};
// Shared by the draws in this file and refilled by each skinned one, so two of them must not run
// at the same time. A slot index is one byte, 0 to 255, and stays inside the array, but entries
// past the current list's count still hold an earlier draw's matrices.
Slot g_slots[kMaxSlots];

// Resolves the list's table into matrices: with list->palette = {7, 2}, slot 0 gets palette[7] and
// slot 1 gets palette[2]. Has to run before Blend.
void BuildSlots(const zvVertexList* list, const zvMatrix* palette) {
  int32_t count = list->paletteCount < kMaxSlots ? list->paletteCount : kMaxSlots;
  for (int32_t k = 0; k < count; k++) {
    g_slots[k].m = palette[list->palette[k]];
    zvCalcNormalMatrix(g_slots[k].n, &g_slots[k].m);
  }
}

// Column-major: elements 12 to 14 are the translation. The bottom row is ignored and there is no
// divide by w.
void MulPoint(const zvMatrix& m, const float p[3], float out[3]) {
  for (int r = 0; r < 3; r++) out[r] = m.m[r] * p[0] + m.m[4 + r] * p[1] + m.m[8 + r] * p[2] + m.m[12 + r];
}

// Uses only the 3x3 part, so a translation does not reach a direction.
void MulVec(const float* n, const float v[3], float out[3]) {
  for (int r = 0; r < 3; r++) out[r] = n[r] * v[0] + n[4 + r] * v[1] + n[8 + r] * v[2];
}

void AddScaled(float acc[3], const float v[3], float w) {
  for (int i = 0; i < 3; i++) acc[i] += w * v[i];
}

// Blended position, normal, tangent and binormal of one vertex; a flat list
// takes columns 2, 0 and 1 of the normal matrices.
void Blend(const zvDecodedVertex& d, bool flat, float P[3], float N[3], float T[3], float B[3]) {
  // A vertex with no bones comes out as all zeros, which is why zvDrawMeshNormals tests d.bones
  // before it calls this.
  for (int i = 0; i < 3; i++) P[i] = N[i] = T[i] = B[i] = 0;
  for (int32_t i = 0; i < d.bones; i++) {
    const Slot& s = g_slots[d.slot[i]];
    float w = d.weight[i], v[3];
    MulPoint(s.m, d.p, v);
    AddScaled(P, v, w);
    // A matrix times a unit axis is one of its columns: n times (0, 0, 1) is n[8] to n[10]. This
    // saves three products per bone, but takes the tangent unflipped, so the caller has to apply
    // the flip.
    if (flat) {
      AddScaled(N, &s.n[8], w);
      AddScaled(T, &s.n[0], w);
      AddScaled(B, &s.n[4], w);
    } else {
      MulVec(s.n, d.n, v);
      AddScaled(N, v, w);
      MulVec(s.n, d.t, v);
      AddScaled(T, v, w);
      MulVec(s.n, d.b, v);
      AddScaled(B, v, w);
    }
  }
}

void Normalise(float v[3]) {
  float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (l == 0.0f) {
    v[0] = v[1] = v[2] = 0;
    return;
  }
  for (int i = 0; i < 3; i++) v[i] /= l;
}

// Sends one vertex pair, so it has to be called between begin(GL_LINES) and end. The direction is
// normalised in a copy; a zero direction gives a line of no length.
void Line(const float from[3], const float dir[3], float length, const float color[4]) {
  float d[3] = {dir[0], dir[1], dir[2]}, to[3];
  Normalise(d);
  for (int i = 0; i < 3; i++) to[i] = from[i] + d[i] * length;
  zvGL.color4fv(color);
  zvGL.vertex3fv(from);
  zvGL.vertex3fv(to);
}

// For a mapped buffer the stored pointer is really a byte offset, so a stored 96 means base + 96.
// Without a mapping it is a client address, used as it stands.
const uint8_t* Address(const uint8_t* base, const void* data) {
  return base ? base + reinterpret_cast<uintptr_t>(data) : static_cast<const uint8_t*>(data);
}

}  // namespace

// ---------------------------------------------------------------------------
// Decoding.

void zvDecodeVector(uint32_t type, int32_t components, const void* p, const float def[3], float out[3]) {
  // Defaults go in first, so a normal stored with two components keeps z = 1 from (0, 0, 1). A
  // type not handled below leaves all three defaults.
  for (int i = 0; i < 3; i++) out[i] = def[i];
  int32_t n = components < 3 ? components : 3;
  for (int32_t i = 0; i < n; i++) {
    if (type == GL_FLOAT) {
      memcpy(&out[i], static_cast<const uint8_t*>(p) + 4 * i, 4);
    } else if (type == GL_SHORT) {
      int16_t s;
      memcpy(&s, static_cast<const uint8_t*>(p) + 2 * i, 2);
      // The half step makes the range symmetric: 32767 gives 1 and -32768 gives -1. The cost is
      // that 0 decodes to about 0.000015, not exactly zero.
      out[i] = (s + 0.5f) * kShortScale;
    } else if (type == GL_BYTE) {
      out[i] = (static_cast<const int8_t*>(p)[i] + 0.5f) * kByteScale;
    }
  }
}

void zvDecodePosition(uint32_t type, int32_t components, const void* p, float out[3]) {
  out[0] = out[1] = out[2] = 0;
  if (type == GL_SHORT) {
    int16_t s[4] = {0, 0, 0, 1};
    memcpy(s, p, 2 * static_cast<size_t>(components < 4 ? components : 4));
    // Unlike zvDecodeVector, shorts are not scaled to -1..1 here: (200, 100, 50, 2) gives (100,
    // 50, 25), and with three components they are taken as whole numbers.
    float w = components >= 4 ? static_cast<float>(s[3]) : 1.0f;
    for (int i = 0; i < 3 && i < components; i++) out[i] = s[i] / w;
    return;
  }
  if (type == GL_FLOAT) memcpy(out, p, 4 * static_cast<size_t>(components < 3 ? components : 3));
}

void zvDecodeWeights(const uint8_t* bytes, int32_t m, float* out) {
  float sum = 0;
  // With m = 3, bytes 128 and 64 give 0.502 and 0.251, and the last weight is the rest, 0.247.
  // Deriving it keeps the sum at 1, so rounding in the bytes cannot scale the vertex. With m = 1
  // no byte is read and the weight is 1.
  for (int32_t i = 0; i + 1 < m; i++) {
    out[i] = bytes[i] * kWeightScale;
    sum += out[i];
  }
  if (m > 0) out[m - 1] = 1.0f - sum;
}

// ---------------------------------------------------------------------------
// Sources.

zvIndexSource::zvIndexSource(const zvPrimListEntry* entry)
    : list_(entry->list), base_(nullptr), mapped_(false), ok_(true), size_(zvGLTypeSize(entry->list->indexType)) {
  // A failed map clears ok_ and leaves mapped_ false, so the destructor has nothing to unmap. A
  // client-memory list is ok without any mapping. Callers have to test ok() before Get.
  if (entry->flags & kZvPrimListInBuffer) {
    zvGL.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, list_->buffer);
    base_ = static_cast<const uint8_t*>(zvGL.mapBuffer(GL_ELEMENT_ARRAY_BUFFER, GL_READ_ONLY));
    mapped_ = ok_ = base_ != nullptr;
  }
}

zvIndexSource::~zvIndexSource() {
  if (mapped_) {
    // unmapBuffer acts on whatever is bound, and the binding may have changed since the
    // constructor, so the buffer is bound again.
    zvGL.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, list_->buffer);
    zvGL.unmapBuffer(GL_ELEMENT_ARRAY_BUFFER);
  }
}

uint32_t zvIndexSource::Get(int32_t strip, int32_t k) const {
  // k counts indices, not bytes: with two-byte indices and a strip starting at 96, index 5 is read
  // at byte 106.
  const uint8_t* p = Address(base_, list_->starts[strip]) + static_cast<size_t>(k) * size_;
  if (size_ == 1) return *p;
  if (size_ == 2) {
    uint16_t v;
    memcpy(&v, p, 2);
    return v;
  }
  uint32_t v;
  memcpy(&v, p, 4);
  return v;
}

zvVertexSource::zvVertexSource(const zvVertexListEntry* entry)
    : list_(entry->list), base_(nullptr), mapped_(false), ok_(true) {
  if (entry->flags & kZvVertexListInBuffer) {
    zvGL.bindBuffer(GL_ARRAY_BUFFER, list_->buffer);
    base_ = static_cast<const uint8_t*>(zvGL.mapBuffer(GL_ARRAY_BUFFER, GL_READ_ONLY));
    mapped_ = ok_ = base_ != nullptr;
    // With no array buffer bound, later pointer calls take the mapped address as client memory. If
    // it stayed bound, GL would read that address as an offset into the buffer.
    zvGL.bindBuffer(GL_ARRAY_BUFFER, 0);
  }
}

zvVertexSource::~zvVertexSource() {
  if (mapped_) {
    zvGL.bindBuffer(GL_ARRAY_BUFFER, list_->buffer);
    zvGL.unmapBuffer(GL_ARRAY_BUFFER);
    zvGL.bindBuffer(GL_ARRAY_BUFFER, 0);
  }
}

const uint8_t* zvVertexSource::Data(const zvVertexAttrib* a) const {
  // Null also stands for an attribute the list does not have, and the decoder then falls back to
  // its default.
  if (!a || !ok_) return nullptr;
  return Address(base_, a->data);
}

// Compares the whole kind, so a descriptor is found only if it carries exactly that value; the
// first match wins.
const zvVertexAttrib* zvVertexSource::Find(uint32_t kind) const {
  for (int32_t i = 0; i < list_->attribCount; i++)
    if (list_->attribs[i].kind == kind) return &list_->attribs[i];
  return nullptr;
}

// Members are initialised in the order the class declares them, not in the order written here. The
// descriptors must therefore be declared before the pointers that are looked up from them.
zvVertexDecoder::zvVertexDecoder(const zvVertexSource& src)
    : pos(src.Find(kZvAttrPosition)),
      normal(src.Find(kZvAttrNormal)),
      tangent(src.Find(kZvAttrTangent)),
      binormal(src.Find(kZvAttrBinormal)),
      weights(src.Find(kZvAttrWeights)),
      indices(src.Find(kZvAttrMatrixIndices)),
      pPos(src.Data(pos)),
      pNormal(src.Data(normal)),
      pTangent(src.Data(tangent)),
      pBinormal(src.Data(binormal)),
      pWeights(src.Data(weights)),
      pIndices(src.Data(indices)),
      flat((src.list()->flags & kZvListConstFrame) != 0),
      flip((src.list()->flags & kZvListFlipTangent) != 0) {}

void zvVertexDecoder::Decode(uint32_t v, zvDecodedVertex* d) const {
  // The stride must be the real distance in bytes. A stride of 0, which GL reads as tightly
  // packed, would give every vertex the first element here.
  auto at = [v](const zvVertexAttrib* a, const uint8_t* p) { return p + static_cast<size_t>(v) * a->stride; };
  if (pPos)
    zvDecodePosition(pos->type, pos->components, at(pos, pPos), d->p);
  else
    d->p[0] = d->p[1] = d->p[2] = 0;
  const float* defTangent = flip ? kDefFlipTangent : kDefTangent;
  // A constant-frame list gets the default axes even if it also stores arrays, and d->t then
  // already carries the flip.
  if (pNormal && !flat)
    zvDecodeVector(normal->type, normal->components, at(normal, pNormal), kDefNormal, d->n);
  else
    memcpy(d->n, kDefNormal, sizeof d->n);
  if (pTangent && !flat)
    zvDecodeVector(tangent->type, tangent->components, at(tangent, pTangent), defTangent, d->t);
  else
    memcpy(d->t, defTangent, sizeof d->t);
  if (pBinormal && !flat)
    zvDecodeVector(binormal->type, binormal->components, at(binormal, pBinormal), kDefBinormal, d->b);
  else
    memcpy(d->b, kDefBinormal, sizeof d->b);
  d->bones = 0;
  if (pIndices) {
    // At most four influences are used; further index components are ignored.
    d->bones = indices->components < 4 ? indices->components : 4;
    memcpy(d->slot, at(indices, pIndices), static_cast<size_t>(d->bones));
    // A single influence needs no weight array, its weight being 1. With more, bones - 1 bytes are
    // read and the last weight is derived.
    if (d->bones > 1 && pWeights)
      zvDecodeWeights(at(weights, pWeights), d->bones, d->weight);
    else
      d->weight[0] = 1.0f;
  }
}

// ---------------------------------------------------------------------------

void zvDrawMeshImmediate(const zvVertexListEntry* entry, const zvPrimListEntry* prims, const zvMatrix* palette,
                         uint32_t mode, uint32_t) {
  // Both sources have to live until the drawing is done: each arrayElement reads colours and
  // texture coordinates through pointers into this data.
  zvVertexSource src(entry);
  zvIndexSource indices(prims);
  if (!src.ok() || !indices.ok()) return;  // a buffer that cannot be read: nothing to send
  const zvVertexList* list = entry->list;
  bool debugColors = (mode & kZvModeDebugColorMask) != 0;
  bool strips = (mode & kZvModeDebugColorMask) == kZvModeDebugStrips;
  // With the vertex array off, arrayElement only sets the current colours and texture coordinates
  // and sends no vertex. The normal and the generic attributes are off because their blended
  // values are sent by hand.
  zvGL.disableClientState(GL_VERTEX_ARRAY);
  zvGL.disableClientState(GL_NORMAL_ARRAY);
  const GLuint off[4] = {kZvAttribTangent, kZvAttribBinormal, kZvAttribWeights, kZvAttribMatrixIndices};
  for (GLuint a : off) zvGL.disableVertexAttribArray(a);
  const zvVertexAttrib* color = src.Find(kZvAttrColor);
  const zvVertexAttrib* secondary = src.Find(kZvAttrSecondaryColor);
  if (!debugColors && color) {
    zvGL.enableClientState(GL_COLOR_ARRAY);
    zvGL.colorPointer(color->components, color->type, color->stride, src.Data(color));
  } else {
    zvGL.disableClientState(GL_COLOR_ARRAY);
  }
  if (!debugColors && secondary) {
    zvGL.enableClientState(GL_SECONDARY_COLOR_ARRAY);
    zvGL.secondaryColorPointer(secondary->components, secondary->type, secondary->stride, src.Data(secondary));
  } else {
    zvGL.disableClientState(GL_SECONDARY_COLOR_ARRAY);
  }
  for (uint32_t u = 0; u < 4; u++) {
    zvGL.clientActiveTexture(GL_TEXTURE0 + u);
    const zvVertexAttrib* tc = src.Find(kZvAttrTexCoord0 << u);
    if (tc) {
      zvGL.enableClientState(GL_TEXTURE_COORD_ARRAY);
      zvGL.texCoordPointer(tc->components, tc->type, tc->stride, src.Data(tc));
    } else {
      zvGL.disableClientState(GL_TEXTURE_COORD_ARRAY);
    }
  }
  zvGL.clientActiveTexture(GL_TEXTURE0);

  zvVertexDecoder dec(src);
  BuildSlots(list, palette);
  // Only what the list has is sent; for the rest, the normal or attribute current before the draw
  // stays in force.
  bool hasNormal = dec.normal || dec.flat, hasTangent = dec.tangent || dec.flat, hasBinormal = dec.binormal || dec.flat;
  const zvPrimList* pl = prims->list;
  for (int32_t s = 0; s < pl->stripCount; s++) {
    float colors[2][3];
    if (strips) {
      zvSetDebugColorByIndex3(s, zvDrawCtx.mesh, zvDrawCtx.meshSet);
      zvRandomDebugColor(colors[0]);
      zvRandomDebugColor(colors[1]);
    }
    zvGL.begin(GL_TRIANGLE_STRIP);
    for (int32_t k = 0; k < pl->counts[s]; k++) {
      uint32_t v = indices.Get(s, k);
      zvGL.arrayElement(static_cast<GLint>(v));
      // Has to follow the debug colour setup above and come before vertex3fv; the colour arrays
      // are off in this mode, so arrayElement does not compete with it.
      if (strips) zvGL.color3fv(colors[k & 1]);
      zvDecodedVertex d;
      dec.Decode(v, &d);
      float P[3], N[3], T[3], B[3];
      Blend(d, dec.flat, P, N, T, B);
      // Blend took the bare matrix column for a flat list, so the flip is applied here. A stored
      // tangent is sent as blended.
      if (dec.flat && dec.flip)
        for (float& c : T) c = -c;
      if (hasNormal) zvGL.normal3fv(N);
      if (hasTangent) zvGL.vertexAttrib3fv(kZvAttribTangent, T);
      if (hasBinormal) zvGL.vertexAttrib3fv(kZvAttribBinormal, B);
      // Stays last: this call sends the vertex with whatever colour, coordinates, normal and
      // attributes are current.
      zvGL.vertex3fv(P);
    }
    zvGL.end();
  }
  // The arrays point into this draw's source, which is unmapped (or freed
  // with its model) after it: none stays enabled for a later draw to read.
  zvGL.disableClientState(GL_COLOR_ARRAY);
  zvGL.disableClientState(GL_SECONDARY_COLOR_ARRAY);
  for (uint32_t u = 0; u < 4; u++) {
    zvGL.clientActiveTexture(GL_TEXTURE0 + u);
    zvGL.disableClientState(GL_TEXTURE_COORD_ARRAY);
  }
  zvGL.clientActiveTexture(GL_TEXTURE0);
}

void zvDrawMeshNormals(const zvVertexListEntry* entry, const zvPrimListEntry* prims, const zvMatrix* palette,
                       uint32_t mode, uint32_t) {
  const GLenum arrays[4] = {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY, GL_SECONDARY_COLOR_ARRAY};
  for (GLenum a : arrays) zvGL.disableClientState(a);
  for (uint32_t u = 0; u < 4; u++) {
    zvGL.clientActiveTexture(GL_TEXTURE0 + u);
    zvGL.disableClientState(GL_TEXTURE_COORD_ARRAY);
  }
  zvGL.clientActiveTexture(GL_TEXTURE0);
  const GLuint off[4] = {kZvAttribWeights, kZvAttribMatrixIndices, kZvAttribTangent, kZvAttribBinormal};
  for (GLuint a : off) zvGL.disableVertexAttribArray(a);
  zvVertexSource src(entry);
  if (!src.ok()) return;
  zvVertexDecoder dec(src);
  const zvVertexList* list = entry->list;
  bool normals = (mode & kZvModeNormalLines) && (dec.normal || dec.flat);
  bool frames = (mode & kZvModeTangentLines) && (dec.tangent || dec.binormal || dec.flat);
  // This return and the one below come before pushMatrix, so the matrix stack stays balanced.
  if (!normals && !frames) return;
  zvIndexSource indices(prims);
  if (!indices.ok()) return;
  float mv[16];
  // The points are transformed on the CPU, so the modelview matrix is read first and then replaced
  // by the identity; otherwise it would be applied twice. Line lengths are thus measured after the
  // transform and do not grow with the model's scale.
  zvGL.getFloatv(GL_MODELVIEW_MATRIX, mv);
  zvGL.matrixMode(GL_MODELVIEW);
  zvGL.pushMatrix();
  zvGL.loadIdentity();
  bool skinned = palette && list->paletteCount >= 1;
  zvMatrix view;
  memcpy(view.m, mv, sizeof mv);
  float n0[16] = {};
  if (skinned)
    BuildSlots(list, palette);
  else
    zvCalcCofactorMatrix(n0, &view);
  const zvPrimList* pl = prims->list;
  for (int32_t s = 0; s < pl->stripCount; s++) {
    zvGL.begin(GL_LINES);
    for (int32_t k = 0; k < pl->counts[s]; k++) {
      zvDecodedVertex d;
      dec.Decode(indices.Get(s, k), &d);
      float P[3], N[3], T[3], B[3];
      if (skinned && d.bones > 0) {
        // flat is passed as false even for a constant frame: Decode has put the axes, flip
        // included, into d, and the general path gives the matching columns with the right sign.
        Blend(d, false, P, N, T, B);
      } else {
        MulPoint(view, d.p, P);
        MulVec(n0, d.n, N);
        MulVec(n0, d.t, T);
        MulVec(n0, d.b, B);
      }
      if (normals) Line(P, N, zvDebugLine.normalLength, zvDebugLine.normalColor);
      // A list that stores only one of tangent and binormal still shows both, the other one from
      // its default axis.
      if (frames) {
        Line(P, T, zvDebugLine.tangentLength, zvDebugLine.tangentColor);
        Line(P, B, zvDebugLine.binormalLength, zvDebugLine.binormalColor);
      }
    }
    zvGL.end();
  }
  zvGL.popMatrix();
}
