// Per-node visibility marks for the node walks, the radius bound of a
// matrix and the 3x3 normal matrix.
//
// The frustum primitives (sphere and box against the current projection)
// are reached through zvNodeClip, so that tests can give the node test their
// own frustum. The defaults are zvClipSphere and zvClipBox (zv_frustum.h).
#pragma once
#include <cstdint>

#include "renderlib/scene/zv_object.h"

// Clip codes of the primitives: 16 wholly outside, 2 wholly inside, 4 / 8 / 12
// crossing near / far / both, 0 crossing side planes only.
enum : uint32_t {
  kZvClipOutside = 16,
  kZvClipInside = 2,
};

// Node flag array bits.
enum : uint32_t {
  kZvNodeCulled = 0x1,     // the draw skips the node's meshes
  kZvNodeAltCulled = 0x400,
};

// Options of zvCheckNodeVisible.
enum : uint32_t {
  kZvCullAltMark = 0x2,     // mark with bit 10 instead of bit 0
  kZvCullSubtree = 0x8,     // propagate to the subtree; test nodes without a palette index
  kZvCullMatrixScale = 0x10,// radius scaled by zvGetMatrixMaxScale(m)
  kZvCullNoBoxes = 0x20,    // always the sphere
};

struct zvNodeClipTests {
  uint32_t (*sphere)(const float centre[3], float r, const zvMatrix* m);
  uint32_t (*box)(const float centre[3], float hx, float hy, float hz, const zvMatrix* m);
};
extern zvNodeClipTests zvNodeClip;
void zvNodeClipUseDefaults();

// sqrt(L + 2 D): L the largest squared axis length, D the largest absolute
// dot product between two axes of the 3x3 part.
float zvGetMatrixMaxScale(const zvMatrix* m);

// The inverse transpose of m's 3x3 part in elements 0-2, 4-6, 8-10 (the others
// are not written); nine zeros when the determinant is exactly 0.
void zvCalcNormalMatrix(float out[16], const zvMatrix* m);
// The cofactor matrix of the 3x3 part, without the division.
void zvCalcCofactorMatrix(float out[16], const zvMatrix* m);

// Tests node index against the frustum with modelview m and ORs the result
// into flags[index] (and, by the options, into its subtree).
void zvCheckNodeVisible(uint32_t* flags, const zvNode* nodes, int32_t index, const zvMatrix* m, float radiusScale,
                        uint32_t options);
// ORs value into node index, the siblings after it and all their
// descendants, in the arrays of the last zvCheckNodeVisible.
void zvPropagateNodeFlags(int32_t index, uint32_t value);
