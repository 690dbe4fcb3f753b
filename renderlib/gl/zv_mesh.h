// Mesh drawing routines: a mesh's vertex and primitive lists put on the GL
// once the object draw has chosen them and the material is bound. Lists in
// GL buffers (or client memory) go through vertex arrays and one
// glMultiDrawElements; skinned lists without GPU blending are blended per
// vertex on the CPU and sent in immediate mode, as are multi-index lists.
// Debug drawing shows normals and tangent frames as lines.
//
// Everything here trusts the object data: indices, palette slots, bones and
// attribute layouts were checked when the object was read.
#pragma once
#include <cstdint>

#include "renderlib/scene/zv_object.h"
#include "renderlib/scene/zv_types.h"

// Generic attributes the shaders bind.
enum : uint32_t {
  kZvAttribWeights = 1,
  kZvAttribMatrixIndices = 5,
  kZvAttribTangent = 6,
  kZvAttribBinormal = 7,
};

// Draw-mode and options bits read by the mesh routines.
enum : uint32_t {
  kZvModeNormalLines = 0x100,
  kZvModeTangentLines = 0x200,
  kZvModeDebugColorMask = 0x7000,
  kZvModeDebugStrips = 0x3000,   // two random colours per strip
  kZvOptGpuBlend = 0x2,
};

// A multi-index list (vertex-list entry flags bits 16-23): per vertex one u16
// index into each of n arrays.
struct zvMultiIndexArray {
  uint32_t kind;       // table in zv_mesh_multi.cpp
  uint32_t words[2];   // not read by the drawing
  const void* data;
};

// Its primitives; the primitive-list entry flags give the kind.
enum : uint32_t {
  kZvMultiStripsCw = 0x10000,
  kZvMultiStrips = 0x20000,
  kZvMultiTriangles = 0x40000,
  kZvMultiQuads = 0x80000,
  kZvMultiTrianglesQuads = 0x100000,
};

struct zvMultiIndexPrims {
  uint32_t word0;
  int32_t perVertex;              // n: indices per vertex
  int32_t count;                  // strips, triangles or quads (triangles of the mixed kind)
  const uint16_t* stripLengths;   // strips: vertices per strip
  const uint16_t* records;        // n u16 per vertex
  int32_t quadCount;              // mixed kind
  const uint16_t* quadRecords;    // mixed kind
};

void zvSetVertexArrays(const zvVertexListEntry* entry, uint32_t mode, uint32_t options);
void zvSetVertexArraysNoSkin(const zvVertexListEntry* entry, uint32_t mode);
void zvDrawPrimList(const zvPrimListEntry* entry, uint32_t mode, uint32_t options);
// Skinned list blended on the CPU: palette slot k is palette[table[k]].
void zvDrawMeshImmediate(const zvVertexListEntry* entry, const zvPrimListEntry* prims, const zvMatrix* palette,
                         uint32_t mode, uint32_t options);
void zvDrawMeshNormals(const zvVertexListEntry* entry, const zvPrimListEntry* prims, const zvMatrix* palette,
                       uint32_t mode, uint32_t options);
void zvDrawMultiIndexList(const zvVertexListEntry* entry, const zvPrimListEntry* prims, const zvMatrix* palette,
                          uint32_t mode, uint32_t options);
void zvDrawMultiIndexListNormals(const zvVertexListEntry* entry, const zvPrimListEntry* prims,
                                 const zvMatrix* palette);

// Decoding of stored components, shared by the CPU paths.
// GL_FLOAT as is; GL_SHORT (v + 0.5) x 2/65535; GL_BYTE (v + 0.5) x 2/255;
// components a type does not give keep def.
void zvDecodeVector(uint32_t type, int32_t components, const void* p, const float def[3], float out[3]);
// Three floats, or shorts (four: divided by w).
void zvDecodePosition(uint32_t type, int32_t components, const void* p, float out[3]);
// m weights from m - 1 bytes: byte / 255, the last 1 minus their sum.
void zvDecodeWeights(const uint8_t* bytes, int32_t m, float* out);
