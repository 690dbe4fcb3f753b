// Node hierarchy matrices and the posed tree walk.
#include "renderlib/scene/zv_hierarchy.h"

#include "renderlib/scene/zv_constraint.h"
#include "renderlib/scene/zv_cull.h"

namespace {

// Settings of the walk in progress.
struct PoseWalk {
  // Not null during a walk: BaseOr puts an identity in its place when the caller gives none.
  const zvMatrix* base;
  zvMatrix* palette;
  // Null switches culling off; the palette is still written.
  uint32_t* flags;
  uint32_t options;
  const zvNode* nodes;
  const zvPoseNode* pose;
  zvMatStack* stack;
};

// Filled before Walk(0) and read by each step instead of being passed down the recursion. It is
// not cleared afterwards, and base may then point at a local that is gone, so only code running
// inside a walk may read it.
PoseWalk g_walk;
// Cull renews it only at an ordinary node 0 with options given. Other walks test with the scale
// left by an earlier one, or with 1.
float g_radiusScale = 1.0f;  // kept from walk to walk

// The identity is built in the caller's own storage, so that storage must live as long as the
// returned pointer is used.
const zvMatrix* BaseOr(const zvMatrix* base, zvMatrix* identity) { return base ? base : zvMatIdentity(identity); }

// The target of a solve: the node's pose rotation and scale, its pose
// translation taken through the base as a model-space position.
void PoseTarget(zvMatrix* m, const zvPoseNode* p, const zvMatrix* base) {
  zvMatFromQuat(m, &p->rotation);
  zvMatMulScale(m, m, p->scale.x, p->scale.y, p->scale.z);
  const zvVec t = {p->translation.x, p->translation.y, p->translation.z};
  zvVec w;
  zvVecTransformPoint(&w, base, &t);
  // Written after the scale and straight into the translation column, so the pose scale does not
  // stretch the position.
  m->m[12] = w.x;
  m->m[13] = w.y;
  m->m[14] = w.z;
}

// A constraint node's local rotation and x scale.
void PoseRoll(zvMatrix* m, const zvPoseNode* p) {
  zvMatFromQuat(m, &p->rotation);
  zvMatMulScale(m, m, p->scale.x, 1.0f, 1.0f);
}

// m x T(t), the axis flags, then m x (R(q) S) in one product.
inline void PoseLocal(zvMatrix* m, const zvNode* node, const zvPoseNode* p, const zvMatrix* base) {
  using namespace zv_detail;
  // Uses the axes as inherited from the parent, so it must run before the axis flags replace or
  // normalise them. A translation of (2, 0, 0) adds twice column 0 to column 3.
  const V4 t = Column(m, 0) * p->translation.x + Column(m, 1) * p->translation.y + Column(m, 2) * p->translation.z +
               Column(m, 3);
  SetColumn(m, 3, Row3One(t));
  if (node->flags & (kZvNodeBaseRot | kZvNodeNormX | kZvNodeNormY | kZvNodeNormZ))
    zvApplyNodeAxes(m, node->flags, base);
  const zvQuat& q = p->rotation;
  const float x = q.x, y = q.y, z = q.z, w = q.w;
  const float sx = p->scale.x, sy = p->scale.y, sz = p->scale.z;
  // Laid out column by column, each rotation column already multiplied by its scale. The formula
  // expects a unit quaternion. A quarter turn about z has z = w = 0.7071, so the first column
  // becomes (0, sx, 0): x turns into y.
  const zvMatrix rs = {{(w * w + x * x - y * y - z * z) * sx, 2.0f * (x * y + z * w) * sx, 2.0f * (x * z - y * w) * sx,
                        0.0f, 2.0f * (x * y - z * w) * sy, (w * w - x * x + y * y - z * z) * sy,
                        2.0f * (y * z + x * w) * sy, 0.0f, 2.0f * (x * z + y * w) * sz, 2.0f * (y * z - x * w) * sz,
                        (w * w - x * x - y * y + z * z) * sz, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}};
  zvMatMultiply(m, m, &rs);
}

// Used for nodes placed by a solve. It applies the offset without looking at flag 8, unlike
// zvStoreNodePalette.
void StoreOffsetPalette(const zvNode* node, const zvMatrix* m) {
  if (node->paletteIndex != -1) zvMatMultiply(&g_walk.palette[node->paletteIndex], m, &node->offset);
}

// The culling test of node i; node 0 of an ordinary step renews the radius
// scale when options are given.
void Cull(int32_t i, const zvMatrix* m, bool renewScale) {
  if (!g_walk.flags) return;
  // Node 0 is walked first, so the scale measured here also serves the nodes tested after it in
  // the same walk.
  if (renewScale && i == 0 && g_walk.options) g_radiusScale = zvGetMatrixMaxScale(m);
  zvCheckNodeVisible(g_walk.flags, g_walk.nodes, i, m, g_radiusScale, g_walk.options);
}

// Declared early because the constraint steps and Walk call each other.
void Walk(int32_t i);

// Walks node (when there is one) with m pushed, or without a push.
void WalkPushed(uint16_t node, const zvMatrix* m) {
  // Tested before the push, so that push and pop stay paired.
  if (node == kZvNoNode) return;
  zvMatStackPush(g_walk.stack, m);
  Walk(node);
  zvMatStackPop(g_walk.stack);
}

void AimStep(int32_t i) {
  const zvNode* nodes = g_walk.nodes;
  const zvNode& n = nodes[i];
  const uint16_t c = n.firstChild;
  // mi starts as the parent's world matrix, copied off the stack. The solve changes only the copy,
  // so the stack entry still holds the parent's matrix when the siblings are walked at the end.
  zvMatrix mi = *zvMatStackGetTop(g_walk.stack), l, mc;
  PoseRoll(&l, &g_walk.pose[i]);
  PoseTarget(&mc, &g_walk.pose[c], g_walk.base);
  zvSolveAim(&mi, &l, &mc, n.boundHalf[0]);
  // Done after the solve, so the child keeps its solved position and only its 3x3 part comes from
  // the base.
  if (nodes[c].flags & kZvNodeBaseRot) zvMatCopyRot(&mc, g_walk.base);
  StoreOffsetPalette(&n, &mi);
  StoreOffsetPalette(&nodes[c], &mc);
  Cull(i, &mi, false);
  Cull(c, &mc, false);
  // The child's own children hang from mc, but its siblings are children of the aim node and so
  // start from mi.
  WalkPushed(nodes[c].firstChild, &mc);
  WalkPushed(nodes[c].nextSibling, &mi);
  // Walk returns right after this step, so the aim node's following siblings have to be walked
  // from here.
  if (n.nextSibling != kZvNoNode) Walk(n.nextSibling);
}

void TwoBoneStep(int32_t i) {
  const zvNode* nodes = g_walk.nodes;
  const zvNode& n = nodes[i];
  const uint16_t c = n.firstChild, g = nodes[c].firstChild;
  zvMatrix mi = *zvMatStackGetTop(g_walk.stack), li, lc, mc, mg;
  PoseRoll(&li, &g_walk.pose[i]);
  PoseRoll(&lc, &g_walk.pose[c]);
  PoseTarget(&mg, &g_walk.pose[g], g_walk.base);
  zvMatIdentity(&mc);
  // The bend side is read from the middle node's flags, not from those of node i.
  zvSolveTwoBone(&mi, &li, &mc, &lc, &mg, n.boundHalf[0], nodes[c].boundHalf[0],
                 (nodes[c].flags & kZvNodeBendOther) ? 1u : 0u);
  if (nodes[g].flags & kZvNodeBaseRot) zvMatCopyRot(&mg, g_walk.base);
  StoreOffsetPalette(&n, &mi);
  StoreOffsetPalette(&nodes[c], &mc);
  StoreOffsetPalette(&nodes[g], &mg);
  Cull(i, &mi, false);
  Cull(c, &mc, false);
  Cull(g, &mg, false);
  // Each remaining branch starts from its own parent's matrix: children of g from mg, siblings of
  // g from mc, siblings of c from mi. Siblings of node i use the entry already on the stack.
  WalkPushed(nodes[g].firstChild, &mg);
  WalkPushed(nodes[g].nextSibling, &mc);
  WalkPushed(nodes[c].nextSibling, &mi);
  if (n.nextSibling != kZvNoNode) Walk(n.nextSibling);
}

// Node i, its subtree, then its following siblings.
void Walk(int32_t i) {
  zvMatStack* st = g_walk.stack;
  // Siblings of ordinary nodes are handled by looping and only children by recursion, so a long
  // sibling list does not deepen the call stack.
  for (;;) {
    const zvNode& n = g_walk.nodes[i];
    if (n.flags & (kZvNodeAim | kZvNodeTwoBone)) {
      zvMatStackPush(st, nullptr);
      if (n.flags & kZvNodeAim)
        AimStep(i);
      else
        TwoBoneStep(i);
      zvMatStackPop(st);
      // The step has already walked the following siblings; going on with the loop would walk them
      // twice.
      return;
    }
    zvMatStackPush(st, nullptr);
    // m points into the stack, so PoseLocal builds the node's matrix in place and the children's
    // pushes start from it.
    zvMatrix* m = zvMatStackGetTop(st);
    PoseLocal(m, &n, &g_walk.pose[i], g_walk.base);
    if (n.paletteIndex != -1) zvStoreNodePalette(&g_walk.palette[n.paletteIndex], &n, m);
    Cull(i, m, true);
    if (n.firstChild != kZvNoNode) Walk(n.firstChild);
    // Popped before moving on, so the next sibling starts from the parent's matrix and not from
    // this node's.
    zvMatStackPop(st);
    if (n.nextSibling == kZvNoNode) return;
    i = n.nextSibling;
  }
}

}  // namespace

// Matrix helpers ---------------------------------------------------------------

void zvMatApplyTrans(zvMatrix* m, float x, float y, float z) { zvMatMulTrans(m, m, x, y, z); }
void zvMatApplyScale(zvMatrix* m, float sx, float sy, float sz) { zvMatMulScale(m, m, sx, sy, sz); }
void zvMatApplyRotXYZ(zvMatrix* m, zvAngle x, zvAngle y, zvAngle z) { zvMatMulRotXYZ(m, m, x, y, z); }
void zvMatApplyRotXZY(zvMatrix* m, zvAngle x, zvAngle y, zvAngle z) { zvMatMulRotXZY(m, m, x, y, z); }
void zvMatApplyRotZXY(zvMatrix* m, zvAngle x, zvAngle y, zvAngle z) { zvMatMulRotZXY(m, m, x, y, z); }

void zvMatNormalizeAxis(zvMatrix* m, uint32_t axis) {
  if (axis > 2) return;
  float* col = &m->m[axis * 4];
  const float l2 = col[0] * col[0] + col[1] * col[1] + col[2] * col[2];
  // A zero axis has no direction to keep and would make the reciprocal root infinite. Otherwise
  // (3, 0, 4) has l2 = 25 and k = 0.2, giving (0.6, 0, 0.8).
  if (l2 == 0.0f) return;
  const float k = zvRsqrt(l2);
  for (int r = 0; r < 3; ++r) col[r] *= k;
}

void zvMatCopyRot(zvMatrix* dst, const zvMatrix* src) {
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) dst->m[c * 4 + r] = src->m[c * 4 + r];
}

void zvApplyNodeAxes(zvMatrix* m, uint32_t flags, const zvMatrix* base) {
  // The base rotation wins over the normalise flags, which are then ignored.
  if (flags & kZvNodeBaseRot) {
    zvMatCopyRot(m, base);
    return;
  }
  // Relies on the three normalise flags being consecutive bits: 0x40000 shifted by 0, 1 and 2.
  for (uint32_t axis = 0; axis < 3; ++axis)
    if (flags & (kZvNodeNormX << axis)) zvMatNormalizeAxis(m, axis);
}

void zvApplyNodeRest(zvMatrix* m, const zvNode* node, const zvMatrix* base) {
  const uint32_t f = node->flags;
  // The order is translation, axis flags, rotation, scale, each multiplied on the right. The
  // translation therefore runs along the parent's axes, and the scale acts along the node's own.
  if (!(f & kZvNodeNoTrans)) {
    if (f & kZvNodeAbsTrans) {
      const zvVec t = {node->translation[0], node->translation[1], node->translation[2]};
      zvVec p;
      zvVecTransformPoint(&p, base, &t);
      // Replaces the inherited position outright; the parent then contributes only its axes.
      m->m[12] = p.x;
      m->m[13] = p.y;
      m->m[14] = p.z;
    } else {
      zvMatApplyTrans(m, node->translation[0], node->translation[1], node->translation[2]);
    }
  }
  zvApplyNodeAxes(m, f, base);
  if (!(f & kZvNodeNoRot)) {
    const zvAngle* a = node->rotation;
    // Bits 8 to 11 select the Euler order, and values other than the two listed mean XYZ.
    switch (f & 0xF00) {
      case 0x100:
        zvMatApplyRotXZY(m, a[0], a[1], a[2]);
        break;
      case 0x400:
        zvMatApplyRotZXY(m, a[0], a[1], a[2]);
        break;
      default:
        zvMatApplyRotXYZ(m, a[0], a[1], a[2]);
        break;
    }
  }
  if (!(f & kZvNodeNoScale)) zvMatApplyScale(m, node->scale[0], node->scale[1], node->scale[2]);
}

// The caller must already have ruled out a palette index of -1.
void zvStoreNodePalette(zvMatrix* palette, const zvNode* node, const zvMatrix* m) {
  if (node->flags & kZvNodeNoOffset)
    *palette = *m;
  else
    zvMatMultiply(palette, m, &node->offset);
}

// Flat loops -------------------------------------------------------------------

void zvCalcNodeMatrices(zvMatrix* dst, const zvObject* obj, const zvMatrix* base) {
  if (obj->nodeCount < 1) return;
  zvMatrix identity;
  const zvMatrix* b = BaseOr(base, &identity);
  const zvNode* nodes = obj->nodes;
  for (int32_t i = 0; i < obj->nodeCount; ++i) {
    // Parents come before children in the array, so the parent's matrix is finished by now. Node 0
    // takes the base and its parent link is not read.
    dst[i] = i == 0 ? *b : dst[nodes[i].parent];
    zvApplyNodeRest(&dst[i], &nodes[i], b);
  }
}

void zvCalcAimNodePose(zvMatrix* m, zvMatrix* childM, const zvObject* obj, const zvPoseNode* pose,
                       const zvMatrix* base, int32_t node) {
  zvMatrix identity, l;
  const zvMatrix* b = BaseOr(base, &identity);
  const zvNode* nodes = obj->nodes;
  const uint16_t c = nodes[node].firstChild;
  PoseRoll(&l, &pose[node]);
  // childM enters the solve as the target, so it must be filled before zvSolveAim runs.
  PoseTarget(childM, &pose[c], b);
  zvSolveAim(m, &l, childM, nodes[node].boundHalf[0]);
  if (nodes[c].flags & kZvNodeBaseRot) zvMatCopyRot(childM, b);
}

void zvCalcTwoBoneNodePose(zvMatrix* m, zvMatrix* childM, zvMatrix* grandchildM, const zvObject* obj,
                           const zvPoseNode* pose, const zvMatrix* base, int32_t node) {
  zvMatrix identity, li, lc;
  const zvMatrix* b = BaseOr(base, &identity);
  const zvNode* nodes = obj->nodes;
  // Both links are followed without a test; the node needs a child and a grandchild.
  const uint16_t c = nodes[node].firstChild, g = nodes[c].firstChild;
  PoseRoll(&li, &pose[node]);
  PoseRoll(&lc, &pose[c]);
  PoseTarget(grandchildM, &pose[g], b);
  zvSolveTwoBone(m, &li, childM, &lc, grandchildM, nodes[node].boundHalf[0], nodes[c].boundHalf[0],
                 (nodes[c].flags & kZvNodeBendOther) ? 1u : 0u);
  if (nodes[g].flags & kZvNodeBaseRot) zvMatCopyRot(grandchildM, b);
}

void zvCalcNodeMatricesPose(zvMatrix* dst, const zvObject* obj, const zvPoseNode* pose, const zvMatrix* base) {
  if (obj->nodeCount < 1) return;
  zvMatrix identity;
  const zvMatrix* b = BaseOr(base, &identity);
  const zvNode* nodes = obj->nodes;
  for (int32_t i = 0; i < obj->nodeCount; ++i) {
    const zvNode& n = nodes[i];
    // The root is recognised here by its missing parent link, not by index 0 as in the rest loop.
    const zvMatrix* parent = n.parent == kZvNoNode ? b : &dst[n.parent];
    if (n.flags & kZvNodeTwoBone) {
      dst[i] = *parent;
      const uint16_t c = n.firstChild;
      // Fills three entries of dst at once, two of them ahead of the loop. Their flags make the
      // loop skip them later, so the solved matrices survive and their children can read them.
      zvCalcTwoBoneNodePose(&dst[i], &dst[c], &dst[nodes[c].firstChild], obj, pose, b, i);
    } else if (n.flags & kZvNodeAim) {
      dst[i] = *parent;
      zvCalcAimNodePose(&dst[i], &dst[n.firstChild], obj, pose, b, i);
    } else if (n.flags & (kZvNodeAbsTrans | kZvNodeRollOnly)) {
      continue;  // placed by the constraint node above it
    } else {
      dst[i] = *parent;
      PoseLocal(&dst[i], &n, &pose[i], b);
    }
  }
}

void zvCalcSkinMatrices(zvMatrix* palette, const zvObject* obj, const zvMatrix* nodeMatrices, const zvMatrix* base) {
  const zvNode* nodes = obj->nodes;
  for (int32_t i = 0; i < obj->nodeCount; ++i) {
    const zvNode& n = nodes[i];
    if (n.paletteIndex == -1) continue;
    zvMatrix* p = &palette[n.paletteIndex];
    if (base) {
      // The base comes in on the left, so give one only when the node matrices were built without
      // it; otherwise it is applied twice.
      zvMatMultiply(p, base, &nodeMatrices[i]);
      if (!(n.flags & kZvNodeNoOffset)) zvMatMultiply(p, p, &n.offset);
    } else {
      zvStoreNodePalette(p, &n, &nodeMatrices[i]);
    }
  }
}

// The walk ---------------------------------------------------------------------

void zvCalcPoseSkinMatrices(zvMatrix* palette, uint32_t* flags, const zvObject* obj, const zvPoseNode* pose,
                            const zvMatrix* base, zvMatStack* stack, uint32_t options) {
  // Must stay alive until Walk returns, because g_walk.base may point at it.
  zvMatrix identity;
  const zvMatrix* b = BaseOr(base, &identity);
  if (obj->nodeCount < 1) return;
  g_walk = PoseWalk{b, palette, flags, options, obj->nodes, pose, stack};
  // The walk starts from the stack's current top entry, and the base takes the place of what the
  // caller had there.
  zvMatStackSetTop(stack, b);
  Walk(0);
}
