// Node matrices straight from a motion's tracks (zvApplyNodeMotion node by
// node), in flat loops over the node array and in tree walks with the
// matrix stack that also write palette matrices, culling flags and switch
// flags; a walk that mixes two motions by a weight; and the rest walk.
//
// Beside the pose path (zv_pose.h, zv_hierarchy.h) the two agree for nodes
// without the rest flags 1, 2, 4 and 0x2000, without switch tracks, and for
// motions whose play mode is not clamp (the matrix path wraps a track at
// its last active frame in clamp mode then). The walks keep their settings
// and radius scales in library globals: one walk at a time.
#pragma once
#include <cstdint>

#include "renderlib/scene/zv_math.h"
#include "renderlib/scene/zv_motion.h"
#include "renderlib/scene/zv_object.h"

// Flat loop at frame (not wrapped by the motion); nodes flagged 0x2000 or
// 0x10000 alone are left to their constraint node. Null base = identity.
void zvCalcNodeMatricesMotion(zvMatrix* dst, zvObject* obj, const zvMatrix* base, zvMotion* motion, float frame);
// The same with the frame wrapped by the motion; rest matrices
// (zvCalcNodeMatrices) outside it; nothing for a motion that is not a node
// motion.
void zvCalcNodeMatricesMotionWrapped(zvMatrix* dst, zvObject* obj, zvMotion* motion, float frame,
                                     const zvMatrix* base);
// Flat handlers of an aim and a two-bone node: dst[node] from dst[parent],
// the child (and grandchild) placed by the solve; local matrices from the
// tracks, scanned from resume.
void zvApplyNodeMotionAim(zvMatrix* dst, zvObject* obj, const zvMatrix* base, int32_t node, int32_t resume,
                          zvMotion* motion, float frame);
void zvApplyNodeMotionTwoBone(zvMatrix* dst, zvObject* obj, const zvMatrix* base, int32_t node, int32_t resume,
                              zvMotion* motion, float frame);

// Recursive walk from the rest values: palette matrices and culling flags.
void zvCalcNodeMatricesTree(zvMatrix* palette, uint32_t* flags, zvObject* obj, const zvMatrix* base,
                            zvMatStack* stack, uint32_t options);
// Recursive walk with a motion at frame (wrapped here): palette matrices,
// culling flags and bit 0 for nonzero switch tracks; the rest walk outside
// the motion. The walk expects nodes numbered depth first.
void zvApplyMotionTree(zvMatrix* palette, uint32_t* flags, zvObject* obj, zvMotion* motion, float frame,
                       const zvMatrix* base, zvMatStack* stack, uint32_t options);
// Recursive walk mixing motion a at frameA with motion b at frameB; weight
// belongs to b (0: a only, 1: b only).
void zvApplyMotionBlend(zvMatrix* palette, uint32_t* flags, zvObject* obj, zvMotion* a, float frameA, zvMotion* b,
                        float frameB, float weight, const zvMatrix* base, zvMatStack* stack, uint32_t options);
// Bit 0 of flags[node] for every step switch track that is nonzero at the
// frame; never cleared here.
void zvCalcMotionSwitchFlags(uint32_t* flags, zvMotion* motion, float frame);

// zvMatArrayMul under its other two names.
void zvMatArrayMulB(zvMatrix* dst, const zvMatrix* m, const zvMatrix* src, uint32_t n);
void zvMatArrayMulNodes(zvMatrix* dst, const zvMatrix* m, const zvMatrix* src, uint32_t n);
