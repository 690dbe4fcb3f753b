// Node hierarchy matrices: world matrices per node from the nodes' rest
// values or from a pose, skin (palette) matrices, and the posed tree walk
// that writes palette matrices and culling flags in one pass. Aim and
// two-bone nodes are solved on the way (zv_constraint.h).
//
// Output arrays belong to the caller: node matrices by node index, palette
// matrices by palette index (the object's largest index + 1), culling flags
// by node index. Nothing is checked: the object's links are trusted as the
// validating reader left them (one root, node 0; parents before children;
// constraint nodes with the children their solve uses; no link cycles).
// The walk keeps its settings in library globals: one walk at a time.
#pragma once
#include <cstdint>

#include "renderlib/scene/zv_math.h"
#include "renderlib/scene/zv_object.h"
#include "renderlib/scene/zv_pose.h"

// Node flags read by matrix building.
enum : uint32_t {
  kZvNodeNoTrans = 0x1,         // rest path: no translation
  kZvNodeNoRot = 0x2,           // rest path: no rotation
  kZvNodeNoScale = 0x4,         // rest path: no scale
  kZvNodeNoOffset = 0x8,        // skin matrix = world matrix
  kZvNodeBaseRot = 0x1000,      // 3x3 part from the base matrix before its own rotation
  kZvNodeAbsTrans = 0x2000,     // rest path: translation through the base; pose loop: placed by a constraint
  kZvNodeRollOnly = 0x10000,    // rest y and z angles 0; pose loop: placed by a constraint
  kZvNodeBendOther = 0x20000,   // on a two-bone node's child: bend to the other side
  kZvNodeNormX = 0x40000,       // normalise the inherited x, y, z axis after the translation
  kZvNodeNormY = 0x80000,
  kZvNodeNormZ = 0x100000,
};

// In place m = m x T(x, y, z).
void zvMatApplyTrans(zvMatrix* m, float x, float y, float z);
// In place: columns 0, 1, 2 scaled.
void zvMatApplyScale(zvMatrix* m, float sx, float sy, float sz);
// In place Euler rotations, zero angles skipped: XYZ m Rz Ry Rx, XZY m Ry Rz
// Rx, ZXY m Ry Rx Rz.
void zvMatApplyRotXYZ(zvMatrix* m, zvAngle x, zvAngle y, zvAngle z);
void zvMatApplyRotXZY(zvMatrix* m, zvAngle x, zvAngle y, zvAngle z);
void zvMatApplyRotZXY(zvMatrix* m, zvAngle x, zvAngle y, zvAngle z);
// Column axis (0..2) of the 3x3 part scaled to unit length; a zero axis
// stays as it is.
void zvMatNormalizeAxis(zvMatrix* m, uint32_t axis);
// The nine 3x3 elements; translation and row 3 untouched.
void zvMatCopyRot(zvMatrix* dst, const zvMatrix* src);

// dst[i] = world matrix of node i from the rest values; null base =
// identity.
void zvCalcNodeMatrices(zvMatrix* dst, const zvObject* obj, const zvMatrix* base);
// dst[i] = world matrix of node i from the pose, aim and two-bone nodes
// solved. Nodes flagged 0x2000 or 0x10000 are left to the constraint node
// above them.
void zvCalcNodeMatricesPose(zvMatrix* dst, const zvObject* obj, const zvPoseNode* pose, const zvMatrix* base);
// palette[p] of every node with a palette index: (base x) node matrix x
// offset, or without the offset under flag 8.
void zvCalcSkinMatrices(zvMatrix* palette, const zvObject* obj, const zvMatrix* nodeMatrices, const zvMatrix* base);
// Recursive walk from node 0 over the child and sibling links with the
// stack: palette matrices and (when flags is given) culling flags from the
// pose. The stack must hold the hierarchy's depth plus the constraint
// steps' pushes.
void zvCalcPoseSkinMatrices(zvMatrix* palette, uint32_t* flags, const zvObject* obj, const zvPoseNode* pose,
                            const zvMatrix* base, zvMatStack* stack, uint32_t options);

// Flat-loop handlers: m enters as the parent's world matrix; m and the
// child's (and grandchild's) matrices become world matrices.
void zvCalcAimNodePose(zvMatrix* m, zvMatrix* childM, const zvObject* obj, const zvPoseNode* pose,
                       const zvMatrix* base, int32_t node);
void zvCalcTwoBoneNodePose(zvMatrix* m, zvMatrix* childM, zvMatrix* grandchildM, const zvObject* obj,
                           const zvPoseNode* pose, const zvMatrix* base, int32_t node);

// The rest local transform of a node applied to m (flags 1, 2, 4, 0x2000,
// 0x1000, the normalise flags, Euler order, scale); base serves 0x2000 and
// 0x1000. Shared with the matrix-path rest walk.
void zvApplyNodeRest(zvMatrix* m, const zvNode* node, const zvMatrix* base);
// After the translation: flag 0x1000 copies base's 3x3 part, otherwise the
// normalise flags apply.
void zvApplyNodeAxes(zvMatrix* m, uint32_t flags, const zvMatrix* base);
// The palette matrix of a walked node: m under flag 8, else m x offset.
void zvStoreNodePalette(zvMatrix* palette, const zvNode* node, const zvMatrix* m);
