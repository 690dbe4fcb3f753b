// Multi-index lists: every vertex is n u16 indices, one per array, sent in
// immediate mode from the last array to the first (the position, placed
// first, goes last).
#include <cmath>
#include <cstdint>
#include <cstring>

#include "renderlib/gl/zv_debug_color.h"
#include "renderlib/gl/zv_draw_context.h"
#include "renderlib/gl/zv_mesh.h"
#include "renderlib/scene/zv_gl.h"

namespace {

// Draws lists whose vertices name a separate index for each array, which GL vertex arrays with
// their one shared index cannot express. Walk steps through the primitive records and calls an
// emit function once per vertex, either to send the vertex or to send a normal line. Both emitters
// get positions from PositionOf, which blends bone records with the palette. They run from the
// last array to the first, so the position must sit in array 0 for the other attributes to be set
// before the vertex goes out.
enum : uint32_t {
  kPosition = 1,
  kNormal = 2,
  // Combined kinds are the OR of their parts, 3 = 1 | 2 and 96 = 32 | 64, but the switches match
  // whole values: a combination not listed here is skipped.
  kPositionNormal = 3,
  kColor = 8,
  kSecondaryColor = 16,
  kTexCoord0 = 32,
  kTexCoord1 = 64,
  kTexCoord01 = 96,
  kTwoBones = 0x401,
  kTwoBonesNormal = 0x403,
  kFourBones = 0x1001,
  kFourBonesNormal = 0x1003,
  kBlendKinds = 0x3e00,
};

// These records are read in place from the array data, so field order and size are the stored
// format: 24 bytes here. Bone a has weight w and bone b has 1 - w.
struct TwoBones {
  float p[3];
  uint32_t a, b;
  float w;
};
struct TwoBonesNormal {
  float p[3], n[3];
  uint32_t a, b;
  float w;
};
struct Influence {
  uint32_t bone;
  float w;
};
// 44 bytes per record, or 56 with the normal below; changing either struct shifts each element
// after the first.
struct FourBones {
  float p[3];
  Influence k[4];
};
struct FourBonesNormal {
  float p[3], n[3];
  Influence k[4];
};

template <class T>
const T& Element(const zvMultiIndexArray& a, uint16_t i) {
  // The type T sets the step between elements, so it has to match the array's kind. The data
  // pointer is used directly, so it must be a readable address and not a buffer offset.
  return static_cast<const T*>(a.data)[i];
}

// Adds to acc, so the caller has to clear it before the first bone.
void Point(const zvMatrix& m, const float p[3], float w, float acc[3]) {
  for (int r = 0; r < 3; r++) acc[r] += w * (m.m[r] * p[0] + m.m[4 + r] * p[1] + m.m[8 + r] * p[2] + m.m[12 + r]);
}
// Applies the 3x3 part of the same bone matrix; no separate normal matrix is built here.
void Vector(const zvMatrix& m, const float v[3], float w, float acc[3]) {
  for (int r = 0; r < 3; r++) acc[r] += w * (m.m[r] * v[0] + m.m[4 + r] * v[1] + m.m[8 + r] * v[2]);
}

// The blended position (and normal) of a bone record; without a palette the
// stored values.
template <class T>
void BlendTwo(const T& e, const float* n, const zvMatrix* palette, float P[3], float N[3]) {
  if (!palette) {
    memcpy(P, e.p, 12);
    if (n) memcpy(N, n, 12);
    return;
  }
  // With w = 0.75, bone a counts 0.75 and bone b 0.25, so the weights sum to 1. The bone numbers
  // index the palette directly, without the slot table that zvDrawMeshImmediate goes through.
  P[0] = P[1] = P[2] = N[0] = N[1] = N[2] = 0;
  Point(palette[e.a], e.p, e.w, P);
  Point(palette[e.b], e.p, 1.0f - e.w, P);
  if (n) {
    Vector(palette[e.a], n, e.w, N);
    Vector(palette[e.b], n, 1.0f - e.w, N);
  }
}

template <class T>
void BlendFour(const T& e, const float* n, const zvMatrix* palette, float P[3], float N[3]) {
  if (!palette) {
    memcpy(P, e.p, 12);
    if (n) memcpy(N, n, 12);
    return;
  }
  P[0] = P[1] = P[2] = N[0] = N[1] = N[2] = 0;
  // All four influences are read with their stored weights. A spare one needs weight 0 and still a
  // bone inside the palette, because its matrix is read anyway.
  for (const Influence& k : e.k) {
    Point(palette[k.bone], e.p, k.w, P);
    if (n) Vector(palette[k.bone], n, k.w, N);
  }
}

// The position and normal an array gives for its index; false for arrays
// that give no position.
bool PositionOf(const zvMultiIndexArray& a, uint16_t i, const zvMatrix* palette, float P[3], float N[3],
                bool* hasNormal) {
  *hasNormal = false;
  // The caller may use N only when *hasNormal comes back true; several kinds leave it unset.
  switch (a.kind) {
    case kPosition: memcpy(P, Element<float[3]>(a, i), 12); return true;
    case kPositionNormal: {
      const float* e = Element<float[6]>(a, i);
      memcpy(P, e, 12);
      memcpy(N, e + 3, 12);
      *hasNormal = true;
      return true;
    }
    case kTwoBones: BlendTwo(Element<TwoBones>(a, i), nullptr, palette, P, N); return true;
    case kTwoBonesNormal: {
      const TwoBonesNormal& e = Element<TwoBonesNormal>(a, i);
      BlendTwo(e, e.n, palette, P, N);
      *hasNormal = true;
      return true;
    }
    case kFourBones: BlendFour(Element<FourBones>(a, i), nullptr, palette, P, N); return true;
    case kFourBonesNormal: {
      const FourBonesNormal& e = Element<FourBonesNormal>(a, i);
      BlendFour(e, e.n, palette, P, N);
      *hasNormal = true;
      return true;
    }
    default: return false;
  }
}

void EmitVertex(const zvMultiIndexArray* arrays, int32_t n, const uint16_t* record, const zvMatrix* palette,
                bool debugColors) {
  // A record of {4, 9, 2} with n = 3 reads element 2 of array 2, then 9 of array 1, then 4 of
  // array 0. Attributes set after the position would apply to the next vertex.
  for (int32_t k = n - 1; k >= 0; k--) {
    const zvMultiIndexArray& a = arrays[k];
    uint16_t i = record[k];
    float P[3], N[3];
    bool hasNormal;
    switch (a.kind) {
      case kNormal: zvGL.normal3fv(Element<float[3]>(a, i)); break;
      case kColor:
        if (!debugColors) zvGL.color4fv(Element<float[4]>(a, i));
        break;
      case kSecondaryColor:
        // Only three components are sent, but the elements are four floats apart, so the type must
        // stay float[4].
        if (!debugColors) zvGL.secondaryColor3fv(Element<float[4]>(a, i));
        break;
      case kTexCoord0: zvGL.multiTexCoord2fv(GL_TEXTURE0, Element<float[2]>(a, i)); break;
      case kTexCoord1: zvGL.multiTexCoord2fv(GL_TEXTURE0 + 1, Element<float[2]>(a, i)); break;
      case kTexCoord01: {
        const float* e = Element<float[4]>(a, i);
        zvGL.multiTexCoord2fv(GL_TEXTURE0, e);
        zvGL.multiTexCoord2fv(GL_TEXTURE0 + 1, e + 2);
        break;
      }
      default:
        if (PositionOf(a, i, palette, P, N, &hasNormal)) {
          // The normal has to be current before vertex3fv sends the vertex.
          if (hasNormal) zvGL.normal3fv(N);
          zvGL.vertex3fv(P);
        }
        break;
    }
  }
}

// A line from the position along the normal: the normal from a combined
// kind, or from a normal array sent before the position.
void EmitNormal(const zvMultiIndexArray* arrays, int32_t n, const uint16_t* record, const zvMatrix* palette) {
  // Used when the list gives no normal at all, so a line along z is drawn.
  float normal[3] = {0, 0, 1};
  for (int32_t k = n - 1; k >= 0; k--) {
    const zvMultiIndexArray& a = arrays[k];
    float P[3], N[3];
    bool hasNormal;
    if (a.kind == kNormal) {
      memcpy(normal, Element<float[3]>(a, record[k]), 12);
    } else if (PositionOf(a, record[k], palette, P, N, &hasNormal)) {
      if (hasNormal) memcpy(normal, N, 12);
      float l = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
      // Scales the normal to the debug length: for (0, 0, 2) and length 1, s is 0.5 and the line
      // ends at P + (0, 0, 1). A zero normal gives two equal points, which keeps the vertex pairs
      // of GL_LINES in step.
      float s = l > 0 ? zvDebugLine.normalLength / l : 0.0f;
      float to[3] = {P[0] + normal[0] * s, P[1] + normal[1] * s, P[2] + normal[2] * s};
      zvGL.vertex3fv(P);
      zvGL.vertex3fv(to);
    }
  }
}

void DisableArrays() {
  const GLenum arrays[4] = {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY, GL_SECONDARY_COLOR_ARRAY};
  for (GLenum a : arrays) zvGL.disableClientState(a);
  // The same indices as the kZvAttrib values in the mesh header; a change there has to be made
  // here too.
  const GLuint attribs[4] = {1, 5, 6, 7};
  for (GLuint a : attribs) zvGL.disableVertexAttribArray(a);
  for (uint32_t u = 0; u < 4; u++) {
    zvGL.clientActiveTexture(GL_TEXTURE0 + u);
    zvGL.disableClientState(GL_TEXTURE_COORD_ARRAY);
  }
  zvGL.clientActiveTexture(GL_TEXTURE0);
}

using Emit = void (*)(const zvMultiIndexArray*, int32_t, const uint16_t*, const zvMatrix*, bool);

// Gives EmitNormal the signature that Walk calls through; the debug colour flag has no use for
// lines.
void EmitNormalAdapter(const zvMultiIndexArray* a, int32_t n, const uint16_t* r, const zvMatrix* p, bool) {
  EmitNormal(a, n, r, p);
}

// Walks the primitives; lines: all inside one GL_LINES begun by the caller.
void Walk(uint32_t kind, const zvMultiIndexPrims* prims, const zvMultiIndexArray* arrays, const zvMatrix* palette,
          uint32_t mode, Emit emit, bool lines) {
  const int32_t n = prims->perVertex;
  const bool debugColors = (mode & kZvModeDebugColorMask) != 0;
  const bool strips = (mode & kZvModeDebugColorMask) == kZvModeDebugStrips;
  auto colour = [&](int32_t primitive) {
    if (strips) zvSetDebugColorByIndex3(primitive, zvDrawCtx.mesh, zvDrawCtx.meshSet);
  };
  if (kind == kZvMultiStripsCw || kind == kZvMultiStrips) {
    // r is not reset between strips, as their records lie end to end: with n = 3 and strip lengths
    // 4 and 5, the second strip starts at u16 number 12.
    const uint16_t* r = prims->records;
    for (int32_t s = 0; s < prims->count; s++) {
      if (!lines) colour(s);
      if (!lines) zvGL.begin(GL_TRIANGLE_STRIP);
      for (int32_t v = 0; v < prims->stripLengths[s]; v++, r += n) emit(arrays, n, r, palette, debugColors);
      if (!lines) zvGL.end();
    }
    return;
  }
  // In line mode the corners are only visited, since the emitter sends a vertex pair for each one.
  // Corners shared by several primitives are then drawn more than once.
  auto group = [&](GLenum glMode, int32_t count, int32_t corners, const uint16_t* r) {
    if (!lines) zvGL.begin(glMode);
    for (int32_t p = 0; p < count; p++) {
      if (!lines) colour(p);
      for (int32_t v = 0; v < corners; v++, r += n) emit(arrays, n, r, palette, debugColors);
    }
    if (!lines) zvGL.end();
  };
  // The mixed kind draws its triangles first and its quads from their own records in a second
  // begin/end pair. The primitive number for debug colours starts again at 0 for the quads.
  if (kind == kZvMultiTriangles || kind == kZvMultiTrianglesQuads) group(GL_TRIANGLES, prims->count, 3, prims->records);
  if (kind == kZvMultiQuads) group(GL_QUADS, prims->count, 4, prims->records);
  if (kind == kZvMultiTrianglesQuads) group(GL_QUADS, prims->quadCount, 4, prims->quadRecords);
}

// Returns a single bit, which Walk can compare for equality. If several are set the first in this
// order wins; with none the result is 0 and Walk draws nothing.
uint32_t PrimKind(const zvPrimListEntry* prims) {
  const uint32_t kinds[5] = {kZvMultiStripsCw, kZvMultiStrips, kZvMultiTriangles, kZvMultiQuads,
                             kZvMultiTrianglesQuads};
  for (uint32_t k : kinds)
    if (prims->flags & k) return k;
  return 0;
}

void IdentityForBlendKinds(const zvMultiIndexArray* arrays, const zvMatrix* palette) {
  if (palette && (arrays[0].kind & kBlendKinds)) {
    zvGL.matrixMode(GL_MODELVIEW);
    zvGL.loadIdentity();
  }
}

}  // namespace

void zvDrawMultiIndexList(const zvVertexListEntry* entry, const zvPrimListEntry* prims, const zvMatrix* palette,
                          uint32_t mode, uint32_t) {
  // For these lists the entries' list pointers lead to other structures than usual, so the entry
  // must already be known to be multi-index.
  const zvMultiIndexArray* arrays = reinterpret_cast<const zvMultiIndexArray*>(entry->list);
  const zvMultiIndexPrims* p = reinterpret_cast<const zvMultiIndexPrims*>(prims->list);
  uint32_t kind = PrimKind(prims);
  DisableArrays();
  // Only this strip kind is wound clockwise. The front face is set to GL_CCW afterwards, not to a
  // saved value, so drawing around this call has to work with GL_CCW.
  if (kind == kZvMultiStripsCw) zvGL.frontFace(GL_CW);
  IdentityForBlendKinds(arrays, palette);
  Walk(kind, p, arrays, palette, mode, EmitVertex, false);
  if (kind == kZvMultiStripsCw) zvGL.frontFace(GL_CCW);
}

void zvDrawMultiIndexListNormals(const zvVertexListEntry* entry, const zvPrimListEntry* prims,
                                 const zvMatrix* palette) {
  const zvMultiIndexArray* arrays = reinterpret_cast<const zvMultiIndexArray*>(entry->list);
  const zvMultiIndexPrims* p = reinterpret_cast<const zvMultiIndexPrims*>(prims->list);
  IdentityForBlendKinds(arrays, palette);
  zvGL.begin(GL_LINES);
  // Mode 0 turns the debug colours off, and the last argument keeps Walk from opening its own
  // begin/end inside the GL_LINES one here.
  Walk(PrimKind(prims), p, arrays, palette, 0, EmitNormalAdapter, true);
  zvGL.end();
}
