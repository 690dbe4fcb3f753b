// Matrix-path motion application: flat loops and tree walks built from a
// motion's tracks node by node.
#include "renderlib/scene/zv_matrix_path.h"

#include "renderlib/scene/zv_constraint.h"
#include "renderlib/scene/zv_cull.h"
#include "renderlib/scene/zv_hierarchy.h"
#include "renderlib/scene/zv_pose.h"
#include "renderlib/scene/zv_quat.h"

namespace {

// Builds node matrices from a motion's tracks, each node multiplied onto its parent's matrix. The
// flat loops read the parent from dst, so parents must stand before children in the node array.
// The walks recurse through firstChild and nextSibling, hold the parent's matrix on the stack top
// and write palette matrices and culling flags. Their entry functions first wrap the frame, then
// fill g_rest or g_motion and set the stack top to the base. A resume index passes from node to
// node, so tracks sorted by node are read in one sweep if nodes come in rising order.
const zvMatrix kIdentity = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

// The result points at either the caller's matrix or the shared constant, so code behind it can
// use the base without a null test.
const zvMatrix* BaseOr(const zvMatrix* base) { return base ? base : &kIdentity; }

// A null motion counts as no node motion, which lets the entry functions take null.
bool NodeMotion(const zvMotion* m) { return m && (m->flags & kZvMotionNode); }

// The motion's wrap of frame into *out; true inside the motion.
bool WrapByMotion(float* out, const zvMotion* m, float frame) {
  *out = frame;
  // Under the step rule the wrap only tests the frame and leaves *out alone, which is why *out is
  // set to frame beforehand.
  return zvWrapMotionFrame(out, m->flags, m->start, m->end, frame) != 0;
}

// A node's local matrix from its tracks (identity start and base).
void TrackLocal(zvMatrix* m, const zvNode* nodes, int32_t i, zvMotion* motion, int32_t resume, float frame) {
  *m = kIdentity;
  // Starting from identity leaves no parent in the result, and an identity base makes the
  // base-relative node flags harmless here. The returned resume index is dropped, so the solves
  // leave the walk's index where it was.
  zvApplyNodeMotion(m, nullptr, &kIdentity, &nodes[i], i, motion, resume, frame);
}

// A solve's target from its tracks: the translation taken through the base.
void TrackTarget(zvMatrix* m, const zvNode* nodes, int32_t i, zvMotion* motion, int32_t resume, float frame,
                 const zvMatrix* base) {
  TrackLocal(m, nodes, i, motion, resume, frame);
  // Only the position goes through the base; the 3x3 part keeps the node's local rotation and
  // scale. With a base that moves by (0, 5, 0), a track value of (1, 2, 3) becomes (1, 7, 3).
  const zvVec t = {m->m[12], m->m[13], m->m[14]};
  zvVec w;
  zvVecTransformPoint(&w, base, &t);
  m->m[12] = w.x;
  m->m[13] = w.y;
  m->m[14] = w.z;
}

// The bend flag is read from the middle node of the chain, not from the node that carries
// kZvNodeTwoBone.
uint32_t BendOf(const zvNode& child) { return (child.flags & kZvNodeBendOther) ? 1u : 0u; }

// Aim and two-bone solves from the tracks, m entering as the parent's world
// matrix.
void SolveAimFromTracks(zvMatrix* mi, zvMatrix* mc, const zvNode* nodes, int32_t i, zvMotion* motion,
                        int32_t resume, float frame, const zvMatrix* base) {
  // An aim node must have a child; the index is used without a test for kZvNoNode.
  const uint16_t c = nodes[i].firstChild;
  zvMatrix l;
  TrackLocal(&l, nodes, i, motion, resume, frame);
  TrackTarget(mc, nodes, c, motion, resume, frame, base);
  // The solve is handed boundHalf[0] of the node, so editing a node's bounds also changes its
  // solved matrix.
  zvSolveAim(mi, &l, mc, nodes[i].boundHalf[0]);
  // Done after the solve so that the base's rotation is what remains in the child's matrix.
  if (nodes[c].flags & kZvNodeBaseRot) zvMatCopyRot(mc, base);
}

void SolveTwoBoneFromTracks(zvMatrix* mi, zvMatrix* mc, zvMatrix* mg, const zvNode* nodes, int32_t i,
                            zvMotion* motion, int32_t resume, float frame, const zvMatrix* base) {
  // A two-bone node needs a chain of child and grandchild; neither index is tested.
  const uint16_t c = nodes[i].firstChild, g = nodes[c].firstChild;
  zvMatrix li, lc;
  TrackLocal(&li, nodes, i, motion, resume, frame);
  TrackLocal(&lc, nodes, c, motion, resume, frame);
  // Only the grandchild is a target and goes through the base; the two upper nodes give plain
  // local matrices.
  TrackTarget(mg, nodes, g, motion, resume, frame, base);
  *mc = kIdentity;
  zvSolveTwoBone(mi, &li, mc, &lc, mg, nodes[i].boundHalf[0], nodes[c].boundHalf[0], BendOf(nodes[c]));
  if (nodes[g].flags & kZvNodeBaseRot) zvMatCopyRot(mg, base);
}

// Settings of the walk in progress.
struct TreeWalk {
  // Not null during a walk, since the entry functions pass it through BaseOr.
  const zvMatrix* base;
  // Indexed by a node's paletteIndex, not by its node number.
  zvMatrix* palette;
  // One word per node; null turns off both culling and switch flags.
  uint32_t* flags;
  uint32_t options;
  const zvNode* nodes;
  zvMatStack* stack;
  zvMotion* motion;  // motion a of the blend walk
  // Already wrapped by the motion; single tracks wrap it again over their own ranges.
  float frame;
  zvObject* object;
  // Index of the track where the next node's scan begins. It starts at 0 for each walk.
  int32_t resume;
  zvMotion* motionB;
  float frameB;
  float weight;
  // Kept apart from resume because the two motions can have different track lists.
  int32_t resumeB;
};

TreeWalk g_rest;    // the rest walk
// An event handler called in the middle of a walk must not start another motion walk, which would
// overwrite these settings.
TreeWalk g_motion;  // the single-motion and blend walks
// These outlive a walk: when options are 0, or node 0 is a solve node, culling uses the scale left
// by an earlier walk.
float g_restRadius = 1.0f, g_motionRadius = 1.0f, g_blendRadius = 1.0f;

void Cull(const TreeWalk& w, float* radius, int32_t i, const zvMatrix* m, bool renewScale) {
  if (!w.flags) return;
  // Only the root renews the scale, and the nodes below reuse it. A root matrix with a largest
  // scale of 2 gives a radius scale of 2 for the whole walk.
  if (renewScale && i == 0 && w.options) *radius = zvGetMatrixMaxScale(m);
  zvCheckNodeVisible(w.flags, w.nodes, i, m, *radius, w.options);
}

void StoreOffsetPalette(const TreeWalk& w, const zvNode& n, const zvMatrix* m) {
  // A paletteIndex of -1 marks a node without a palette slot; writing it would land before the
  // array.
  if (n.paletteIndex != -1) zvMatMultiply(&w.palette[n.paletteIndex], m, &n.offset);
}

void StorePalette(const TreeWalk& w, const zvNode& n, const zvMatrix* m) {
  if (n.paletteIndex != -1) zvStoreNodePalette(&w.palette[n.paletteIndex], &n, m);
}

// Rest walk: node i, its subtree, then its following siblings.
void RestWalk(int32_t i) {
  const TreeWalk& w = g_rest;
  for (;;) {
    const zvNode& n = w.nodes[i];
    zvMatStackPush(w.stack, nullptr);
    zvMatrix* m = zvMatStackGetTop(w.stack);
    zvApplyNodeRest(m, &n, w.base);
    StorePalette(w, n, m);
    Cull(w, &g_restRadius, i, m, true);
    // Children recurse and siblings loop, so the call depth follows the depth of the tree, not the
    // length of a sibling list.
    if (n.firstChild != kZvNoNode) RestWalk(n.firstChild);
    // The pop drops this node's matrix, so the next sibling starts from the parent's again.
    zvMatStackPop(w.stack);
    if (n.nextSibling == kZvNoNode) return;
    i = n.nextSibling;
  }
}

void MotionWalk(int32_t i);

void MotionWalkPushed(uint16_t node, const zvMatrix* m) {
  if (node == kZvNoNode) return;
  // The solved matrix becomes the stack top, so the nodes walked below take it as their parent.
  zvMatStackPush(g_motion.stack, m);
  MotionWalk(node);
  zvMatStackPop(g_motion.stack);
}

void MotionAimStep(int32_t i) {
  const TreeWalk& w = g_motion;
  const zvNode& n = w.nodes[i];
  const uint16_t c = n.firstChild;
  // The solve works on copies. The stack top has to stay the parent's matrix because the siblings
  // of this node are walked from it at the end.
  zvMatrix mi = *zvMatStackGetTop(w.stack), mc;
  SolveAimFromTracks(&mi, &mc, w.nodes, i, w.motion, w.resume, w.frame, w.base);
  StoreOffsetPalette(w, n, &mi);
  StoreOffsetPalette(w, w.nodes[c], &mc);
  Cull(w, &g_motionRadius, i, &mi, false);
  Cull(w, &g_motionRadius, c, &mc, false);
  // The child's children hang from mc, but the child's siblings are children of node i and so hang
  // from mi. Going in this order keeps the depth-first numbering that w.resume relies on.
  MotionWalkPushed(w.nodes[c].firstChild, &mc);
  MotionWalkPushed(w.nodes[c].nextSibling, &mi);
  if (n.nextSibling != kZvNoNode) MotionWalk(n.nextSibling);
}

void MotionTwoBoneStep(int32_t i) {
  const TreeWalk& w = g_motion;
  const zvNode& n = w.nodes[i];
  const uint16_t c = n.firstChild, g = w.nodes[c].firstChild;
  zvMatrix mi = *zvMatStackGetTop(w.stack), mc, mg;
  SolveTwoBoneFromTracks(&mi, &mc, &mg, w.nodes, i, w.motion, w.resume, w.frame, w.base);
  StoreOffsetPalette(w, n, &mi);
  StoreOffsetPalette(w, w.nodes[c], &mc);
  StoreOffsetPalette(w, w.nodes[g], &mg);
  Cull(w, &g_motionRadius, i, &mi, false);
  Cull(w, &g_motionRadius, c, &mc, false);
  Cull(w, &g_motionRadius, g, &mg, false);
  // From the deepest node outwards: children of g under mg, siblings of g under mc, siblings of c
  // under mi. Another order would visit lower node numbers after the resume index had passed their
  // tracks.
  MotionWalkPushed(w.nodes[g].firstChild, &mg);
  MotionWalkPushed(w.nodes[g].nextSibling, &mc);
  MotionWalkPushed(w.nodes[c].nextSibling, &mi);
  if (n.nextSibling != kZvNoNode) MotionWalk(n.nextSibling);
}

void MotionWalk(int32_t i) {
  TreeWalk& w = g_motion;
  for (;;) {
    const zvNode& n = w.nodes[i];
    if (n.flags & (kZvNodeAim | kZvNodeTwoBone)) {
      // A node with both flags is two-bone here, as in the flat loop.
      zvMatStackPush(w.stack, nullptr);
      if (n.flags & kZvNodeTwoBone)
        MotionTwoBoneStep(i);
      else
        MotionAimStep(i);
      zvMatStackPop(w.stack);
      // The solve step has already walked the remaining siblings, so looping on here would visit
      // them twice.
      return;
    }
    zvMatStackPush(w.stack, nullptr);
    zvMatrix* m = zvMatStackGetTop(w.stack);
    int32_t sw = 0;
    // With tracks on nodes 0, 0, 2 and 5, node 0 returns 2, node 1 returns 2 again and node 2
    // returns 3. A node visited out of order would miss its tracks.
    w.resume = zvApplyNodeMotion(m, &sw, w.base, &n, i, w.motion, w.resume, w.frame);
    StorePalette(w, n, m);
    // A zero switch leaves the bit as it was; this line only raises it.
    if (w.flags && sw) w.flags[i] |= kZvNodeCulled;
    Cull(w, &g_motionRadius, i, m, true);
    if (n.firstChild != kZvNoNode) MotionWalk(n.firstChild);
    zvMatStackPop(w.stack);
    if (n.nextSibling == kZvNoNode) return;
    i = n.nextSibling;
  }
}

// Mixes the two motions' channels before building the matrix. Aim and two-bone flags are not
// looked at, so such nodes are built like plain ones.
void BlendWalk(int32_t i) {
  TreeWalk& w = g_motion;
  for (;;) {
    const zvNode& n = w.nodes[i];
    int32_t tA, rA, sA, tB, rB, sB;
    float ta[3], sa[3], tb[3], sb[3];
    zvQuat qa, qb;
    w.resume = zvEvalNodeTracks(&tA, &rA, &sA, ta, sa, &qa, nullptr, &n, i, w.motion, w.resume, w.frame);
    w.resumeB = zvEvalNodeTracks(&tB, &rB, &sB, tb, sb, &qb, nullptr, &n, i, w.motionB, w.resumeB, w.frameB);
    const float wb = w.weight, wa = 1.0f - w.weight;
    zvMatStackPush(w.stack, nullptr);
    zvMatrix* m = zvMatStackGetTop(w.stack);
    // With weight 0.25, values 4 from a and 8 from b give 8 * 0.25 + 4 * 0.75 = 5. When both
    // results are zero, a's values are used unmixed.
    if (!tA && !tB)
      zvMatMulTrans(m, m, ta[0], ta[1], ta[2]);
    else
      zvMatMulTrans(m, m, tb[0] * wb + ta[0] * wa, tb[1] * wb + ta[1] * wa, tb[2] * wb + ta[2] * wa);
    // Sits between translation and rotation, the same place where zvApplyNodeMotion adjusts its
    // axes, so the node's own rotation is applied on top.
    zvApplyNodeAxes(m, n.flags, w.base);
    if (rA || rB) {
      zvQuat q;
      zvQuatSlerp(&q, &qa, &qb, wb);
      zvMatMulQuat(m, m, &q);
    } else {
      zvMatMulQuat(m, m, &qa);
    }
    if (sA || sB)
      zvMatMulScale(m, m, sb[0] * wb + sa[0] * wa, sb[1] * wb + sa[1] * wa, sb[2] * wb + sa[2] * wa);
    else
      zvMatMulScale(m, m, sa[0], sa[1], sa[2]);
    StorePalette(w, n, m);
    Cull(w, &g_blendRadius, i, m, true);
    if (n.firstChild != kZvNoNode) BlendWalk(n.firstChild);
    zvMatStackPop(w.stack);
    if (n.nextSibling == kZvNoNode) return;
    i = n.nextSibling;
  }
}

TreeWalk WalkOf(zvMatrix* palette, uint32_t* flags, zvObject* obj, const zvMatrix* base, zvMatStack* stack,
                uint32_t options) {
  // Zeroing starts both resume indices at 0 and leaves the motion fields for the caller to fill.
  TreeWalk w = {};
  w.base = base;
  w.palette = palette;
  w.flags = flags;
  w.options = options;
  w.nodes = obj->nodes;
  w.stack = stack;
  w.object = obj;
  return w;
}

}  // namespace

// Flat loops ---------------------------------------------------------------------

void zvApplyNodeMotionAim(zvMatrix* dst, zvObject* obj, const zvMatrix* base, int32_t node, int32_t resume,
                          zvMotion* motion, float frame) {
  const zvMatrix* b = BaseOr(base);
  const zvNode* nodes = obj->nodes;
  const zvNode& n = nodes[node];
  // The parent's slot in dst must be finished before this call; a node without a parent starts
  // from the base.
  dst[node] = n.parent == kZvNoNode ? *b : dst[n.parent];
  SolveAimFromTracks(&dst[node], &dst[n.firstChild], nodes, node, motion, resume, frame, b);
}

void zvApplyNodeMotionTwoBone(zvMatrix* dst, zvObject* obj, const zvMatrix* base, int32_t node, int32_t resume,
                              zvMotion* motion, float frame) {
  const zvMatrix* b = BaseOr(base);
  const zvNode* nodes = obj->nodes;
  const zvNode& n = nodes[node];
  const uint16_t c = n.firstChild;
  // Same start as the aim handler, but three slots of dst are written: the node, its child and its
  // grandchild.
  dst[node] = n.parent == kZvNoNode ? *b : dst[n.parent];
  SolveTwoBoneFromTracks(&dst[node], &dst[c], &dst[nodes[c].firstChild], nodes, node, motion, resume, frame, b);
}

void zvCalcNodeMatricesMotion(zvMatrix* dst, zvObject* obj, const zvMatrix* base, zvMotion* motion, float frame) {
  if (obj->nodeCount < 1) return;
  const zvMatrix* b = BaseOr(base);
  const zvNode* nodes = obj->nodes;
  // Node 0 is taken as the root and built plainly, whatever solve flags it has.
  dst[0] = *b;
  int32_t resume = zvApplyNodeMotion(&dst[0], nullptr, b, &nodes[0], 0, motion, 0, frame);
  for (int32_t i = 1; i < obj->nodeCount; ++i) {
    const zvNode& n = nodes[i];
    if (n.flags & kZvNodeTwoBone) {
      // The solves do not advance resume. The next plain node skips the tracks of the solved nodes
      // during its own scan.
      zvApplyNodeMotionTwoBone(dst, obj, b, i, resume, motion, frame);
    } else if (n.flags & kZvNodeAim) {
      zvApplyNodeMotionAim(dst, obj, b, i, resume, motion, frame);
    } else if (!(n.flags & (kZvNodeAbsTrans | kZvNodeRollOnly))) {
      // Reached by plain nodes only, which must have a parent. Constraint targets and middle nodes
      // are passed over so that the matrices written by the solve survive.
      dst[i] = dst[n.parent];
      resume = zvApplyNodeMotion(&dst[i], nullptr, b, &n, i, motion, resume, frame);
    }
  }
}

void zvCalcNodeMatricesMotionWrapped(zvMatrix* dst, zvObject* obj, zvMotion* motion, float frame,
                                     const zvMatrix* base) {
  if (!NodeMotion(motion)) return;
  const zvMatrix* b = BaseOr(base);
  float f;
  if (WrapByMotion(&f, motion, frame))
    zvCalcNodeMatricesMotion(dst, obj, b, motion, f);
  else
    zvCalcNodeMatrices(dst, obj, b);
}

// Walks ------------------------------------------------------------------------------

void zvCalcNodeMatricesTree(zvMatrix* palette, uint32_t* flags, zvObject* obj, const zvMatrix* base,
                            zvMatStack* stack, uint32_t options) {
  if (obj->nodeCount < 1) return;
  const zvMatrix* b = BaseOr(base);
  g_rest = WalkOf(palette, flags, obj, b, stack, options);
  // The root multiplies onto the stack top, so the base must be there before the walk starts.
  zvMatStackSetTop(stack, b);
  RestWalk(0);
}

void zvApplyMotionTree(zvMatrix* palette, uint32_t* flags, zvObject* obj, zvMotion* motion, float frame,
                       const zvMatrix* base, zvMatStack* stack, uint32_t options) {
  if (!NodeMotion(motion)) return;
  // zvApplyNodeMotion has no object parameter; event records get theirs from this global.
  zvSetMotionTreeObject(obj);
  float f;
  if (!WrapByMotion(&f, motion, frame)) {
    // The rest walk uses g_rest and does its own null test, so base is passed on unchanged.
    zvCalcNodeMatricesTree(palette, flags, obj, base, stack, options);
    return;
  }
  if (obj->nodeCount < 1) return;
  const zvMatrix* b = BaseOr(base);
  g_motion = WalkOf(palette, flags, obj, b, stack, options);
  g_motion.motion = motion;
  g_motion.frame = f;
  zvMatStackSetTop(stack, b);
  MotionWalk(0);
}

void zvApplyMotionBlend(zvMatrix* palette, uint32_t* flags, zvObject* obj, zvMotion* a, float frameA, zvMotion* b,
                        float frameB, float weight, const zvMatrix* base, zvMatStack* stack, uint32_t options) {
  const bool nodeA = NodeMotion(a), nodeB = NodeMotion(b);
  if (!nodeA || !nodeB) {
    // With only one usable motion the weight is ignored and that motion plays in full.
    if (nodeA) zvApplyMotionTree(palette, flags, obj, a, frameA, base, stack, options);
    if (nodeB) zvApplyMotionTree(palette, flags, obj, b, frameB, base, stack, options);
    return;
  }
  float fa, fb;
  if (!WrapByMotion(&fa, a, frameA)) {
    // frameB goes in unwrapped because zvApplyMotionTree wraps it itself.
    zvApplyMotionTree(palette, flags, obj, b, frameB, base, stack, options);
    return;
  }
  if (!WrapByMotion(&fb, b, frameB)) {
    // fa is wrapped a second time there, which does no harm: a loop over 0..10 turns 13 into 3,
    // and 3 stays 3.
    zvApplyMotionTree(palette, flags, obj, a, fa, base, stack, options);
    return;
  }
  if (obj->nodeCount < 1) return;
  const zvMatrix* bm = BaseOr(base);
  g_motion = WalkOf(palette, flags, obj, bm, stack, options);
  g_motion.motion = a;
  g_motion.frame = fa;
  g_motion.motionB = b;
  g_motion.frameB = fb;
  g_motion.weight = weight;
  zvMatStackSetTop(stack, bm);
  BlendWalk(0);
}

void zvCalcMotionSwitchFlags(uint32_t* flags, zvMotion* motion, float frame) {
  if (!NodeMotion(motion)) return;
  float f;
  if (!WrapByMotion(&f, motion, frame)) return;
  const bool clamp = (motion->flags & kZvPlayModeMask) & kZvPlayClamp;
  for (int32_t i = 0; i < motion->trackCount; ++i) {
    const zvMotionTrack& t = motion->tracks[i];
    // Tracks with a negative node are skipped because node indexes flags.
    if (!(t.word0 & kZvChanSwitch) || t.node < 0) continue;
    if (!(t.firstActive <= f && f <= t.lastActive)) continue;
    if ((t.word1 & kZvKeyFormatMask) != kZvKeyStep) continue;
    // At its last active frame a looping track would jump back to its first key. For a clamped
    // motion it is held instead: over 0..10, frame 10 stays 10 rather than becoming 0.
    const uint32_t mode = (clamp && f == t.lastActive) ? uint32_t(kZvPlayClamp) : t.word1;
    float tf = f;
    if (!zvWrapMotionFrame(&tf, mode, t.rangeStart, t.rangeEnd, f)) continue;
    if (zvEvalSwitchTrack(&t, tf) != 0) flags[t.node] |= kZvNodeCulled;
  }
}

void zvMatArrayMulB(zvMatrix* dst, const zvMatrix* m, const zvMatrix* src, uint32_t n) {
  zvMatArrayMul(dst, m, src, n);
}

void zvMatArrayMulNodes(zvMatrix* dst, const zvMatrix* m, const zvMatrix* src, uint32_t n) {
  zvMatArrayMul(dst, m, src, n);
}
