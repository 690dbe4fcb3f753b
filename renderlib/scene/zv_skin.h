// Skin instances and software vertex blending.
//
// A skin instance holds, for one set-up object, a float copy of every
// skinned vertex list: positions, normals, tangents and binormals that the
// blend rewrites each frame, and colours and texture coordinates copied
// once. It is one block built by zvSetUpSkinInstance, called first with a
// null destination to measure.
//
// Block layout: the head, the entry table (one entry per vertex list of the
// object), the node table (one i32 per vertex list: the node of the last mesh
// that uses it, -1 for none; filled for objects of version 3 and above),
// then per skinned list its zvVertexList header, descriptors and (client
// mode) data arrays.
#pragma once
#include <cstdint>

#include "renderlib/scene/zv_object.h"

enum : uint32_t {
  kZvSkinOwnBuffers = 0x2,     // instance mode: arrays in GL buffers of their own
  kZvSkinEntryCopy = 0x1,      // entry flags: the list has a copy here
  kZvSkinEntryInBuffer = 0x10, // ... whose data lives in its own GL buffer
};

struct zvSkinEntry {
  uint32_t flags;
  zvVertexList* list;
};

struct zvSkinInstance {
  uint32_t mode;
  zvObject* object;
  uint32_t size;
  zvSkinEntry* entries;
};

// The node table behind the entry table.
inline int32_t* zvSkinNodeTable(zvSkinInstance* inst) {
  return reinterpret_cast<int32_t*>(inst->entries + inst->object->vertexListCount);
}

uint32_t zvCalcSkinInstanceSize(const zvObject* obj, uint32_t mode);
// Builds the instance at dst (8-aligned, the measured size) for a set-up
// object; returns the bytes used. A null dst only measures. With
// kZvSkinOwnBuffers a buffer that cannot be made or mapped fails the set-up:
// its buffers are deleted, a line is logged and 0 is returned.
uint32_t zvSetUpSkinInstance(zvSkinInstance* dst, zvObject* obj, uint32_t mode);
// Blends every skinned list of the instance with the palette (the skin
// matrices by palette index).
void zvCalcBlendedVertices(zvSkinInstance* inst, const zvMatrix* palette, uint32_t ignored);
// The same; with node flags, lists whose node has bit 0 (culled) are skipped.
void zvCalcBlendedVerticesMain(zvSkinInstance* inst, const zvMatrix* palette, const uint32_t* nodeFlags);
// Deletes the GL buffers of entries with kZvSkinEntryInBuffer.
void zvReleaseSkinInstance(zvSkinInstance* inst);

// ---------------------------------------------------------------------------
// One list's blend, as the variants see it. Exposed so that the variants can
// be compared with the general path on the same data.

struct zvBlendSlot {
  zvMatrix m;     // palette[table[j]]
  float n[16];    // its normal matrix (3x3 part)
};

struct zvBlendSource {
  const uint8_t* data;  // null: absent
  uint32_t type;
  int32_t stride;
};

struct zvBlendJob {
  int32_t count;       // vertices
  int32_t influences;  // matrix indices per vertex
  bool constFrame;     // list flag bit 30: the default frame for every vertex
  const zvBlendSlot* slots;
  zvBlendSource pos, normal, tangent, binormal, weights, indices;
  float* dPos;  // float3 arrays, null when the copy lacks them
  float* dNormal;
  float* dTangent;
  float* dBinormal;
};

// The fixed-count kernels: one row per influence count, each kernel the
// loop of one variant with the count fixed at compile time. A kernel takes
// the variant's layout as given (float positions; posNormal: float normals,
// the normal written alone; constFrame: the default frame, all three
// written; fullFrame: float normals, tangents and binormals, all three
// written) and gives the general path's results. The variants pick their
// row by the job's count; a count without a row runs the variant's loop for
// any count.
typedef void (*zvBlendKernel)(const zvBlendJob* job);
struct zvBlendKernelRow {
  int32_t influences;
  zvBlendKernel posNormal;
  zvBlendKernel constFrame;
  zvBlendKernel fullFrame;
};
extern const zvBlendKernelRow kZvBlendKernels[];
extern const int32_t kZvBlendKernelCount;
// The row for a count, or null.
const zvBlendKernelRow* zvBlendKernelsFor(int32_t influences);

// The variants; each gives the general path's results.
void zvBlendVerticesPosNormal(const zvBlendJob* job);
void zvBlendVerticesConstFrame(const zvBlendJob* job);
void zvBlendVerticesFullFrame(const zvBlendJob* job);
void zvBlendVerticesGeneral(const zvBlendJob* job);
// The variant zvCalcBlendedVerticesMain runs for a job.
void zvBlendVertices(const zvBlendJob* job);
