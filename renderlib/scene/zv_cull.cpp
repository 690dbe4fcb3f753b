/*
 * Marks nodes in a caller's flag array as culled or crossing the frustum. zvCheckNodeVisible
 * applies the node's own hide bits, then runs a box or sphere test through zvNodeClip and merges
 * the clip code into the flags; zvPropagateNodeFlags carries a result down the tree. Propagation
 * uses the arrays remembered by the last check, so a check has to come first.
 */
#include "renderlib/scene/zv_cull.h"

#include <cmath>
#include <cstring>

#include "renderlib/gl/zv_frustum.h"

namespace {

// The arrays of the last node test, for the propagation.
uint32_t* gFlags = nullptr;
const zvNode* gNodes = nullptr;

float Dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// c[r][k] = the signed cofactor of A(r, k), A(r, k) = m[k * 4 + r].
void Cofactors(float c[3][3], const float* m) {
  const float a00 = m[0], a10 = m[1], a20 = m[2];
  const float a01 = m[4], a11 = m[5], a21 = m[6];
  const float a02 = m[8], a12 = m[9], a22 = m[10];
  // The operand order carries the cofactor sign, so c[0][1] is already the negated minor.
  c[0][0] = a11 * a22 - a12 * a21;
  c[0][1] = a12 * a20 - a10 * a22;
  c[0][2] = a10 * a21 - a11 * a20;
  c[1][0] = a21 * a02 - a22 * a01;
  c[1][1] = a22 * a00 - a20 * a02;
  c[1][2] = a20 * a01 - a21 * a00;
  c[2][0] = a01 * a12 - a02 * a11;
  c[2][1] = a02 * a10 - a00 * a12;
  c[2][2] = a00 * a11 - a01 * a10;
}

}  // namespace

zvNodeClipTests zvNodeClip = {zvClipSphere, zvClipBox};

void zvNodeClipUseDefaults() { zvNodeClip = {zvClipSphere, zvClipBox}; }

float zvGetMatrixMaxScale(const zvMatrix* mat) {
  const float* x = mat->m;
  const float* y = mat->m + 4;
  const float* z = mat->m + 8;
  float l = fmaxf(fmaxf(Dot3(x, x), Dot3(y, y)), Dot3(z, z));
  float d = fmaxf(fmaxf(fabsf(Dot3(x, y)), fabsf(Dot3(x, z))), fabsf(Dot3(y, z)));
  // An upper bound on how far the matrix stretches a vector: perpendicular axes of length 2, 1 and
  // 1 give exactly 2, and shear raises it, so a scaled radius is not too small.
  return sqrtf(l + 2.0f * d);
}

void zvCalcCofactorMatrix(float out[16], const zvMatrix* m) {
  float c[3][3];
  Cofactors(c, m->m);
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) out[k * 4 + r] = c[r][k];
}

void zvCalcNormalMatrix(float out[16], const zvMatrix* m) {
  float c[3][3];
  Cofactors(c, m->m);
  const float* a = m->m;
  // Expansion along row 0: A(0, k) C(0, k).
  const float det = a[0] * c[0][0] + a[4] * c[0][1] + a[8] * c[0][2];
  // For diag(2, 1, 1) the determinant is 2 and the cofactors 1, 2, 2, which gives 0.5, 1, 1.
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) out[k * 4 + r] = det == 0.0f ? 0.0f : c[r][k] / det;
}

void zvPropagateNodeFlags(int32_t index, uint32_t value) {
  // A leaf's "first child" and a last sibling's "next" are 0xFFFF: test the
  // index before touching the arrays (a negative one is no node either).
  if (index < 0) return;
  uint32_t i = static_cast<uint32_t>(index);
  while (i != kZvNoNode) {
    gFlags[i] |= value;
    // Siblings are looped over and children recursed into, so stack use grows with the tree's
    // depth, not its width.
    if (gNodes[i].firstChild != kZvNoNode) zvPropagateNodeFlags(gNodes[i].firstChild, value);
    i = gNodes[i].nextSibling;
  }
}

void zvCheckNodeVisible(uint32_t* flags, const zvNode* nodes, int32_t i, const zvMatrix* m, float radiusScale,
                        uint32_t options) {
  gFlags = flags;
  gNodes = nodes;
  // Nothing here clears a mark, so nodes marked by an earlier check or propagation stay culled
  // until the caller resets the array.
  if (flags[i] & (kZvNodeCulled | kZvNodeAltCulled)) return;
  const zvNode& n = nodes[i];
  // This bit does not end the check: the frustum test below can still add its clip code.
  if (n.flags & 0x10) flags[i] |= kZvNodeCulled;
  if (n.flags & 0x20) {
    flags[i] |= kZvNodeCulled;
    // Propagation also marks the siblings of its start node, so the walk begins at the children
    // and not at the node itself.
    for (uint32_t c = n.firstChild; c != kZvNoNode; c = nodes[c].nextSibling) {
      flags[c] |= kZvNodeCulled;
      if (nodes[c].firstChild != kZvNoNode) zvPropagateNodeFlags(nodes[c].firstChild, kZvNodeCulled);
    }
    return;
  }
  if (options == 0) return;
  if (n.paletteIndex == -1 && !(options & kZvCullSubtree)) return;
  uint32_t v;
  if ((n.flags & 0x200000) && !(n.flags & 0x400000) && !(options & kZvCullNoBoxes)) {
    v = zvNodeClip.box(n.boundCenter, n.boundHalf[0], n.boundHalf[1], n.boundHalf[2], m) | flags[i];
  } else {
    uint32_t code = 0;
    // A zero radius means no sphere to test; code stays 0 and the node is kept.
    if (n.boundRadius != 0.0f) {
      float scale = (options & kZvCullMatrixScale) ? zvGetMatrixMaxScale(m) : radiusScale;
      code = zvNodeClip.sphere(n.boundCenter, n.boundRadius * scale, m);
    }
    v = flags[i] | code;
  }
  if (!(v & kZvClipOutside)) {
    flags[i] = v;
    return;
  }
  v |= (options & kZvCullAltMark) ? kZvNodeAltCulled : kZvNodeCulled;
  flags[i] = v;
  // Descendants receive all of v, the clip code and earlier flag bits included, and their own
  // checks then return early.
  if ((options & kZvCullSubtree) && n.firstChild != kZvNoNode) zvPropagateNodeFlags(n.firstChild, v);
}
