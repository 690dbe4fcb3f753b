// Aim and two-bone constraint solves. The callers (the pose and track walks)
// build the matrices: m enters as the constraint node's parent world matrix,
// L as the node's local rotation times diag(x scale, 1, 1), the target
// matrix as the child's (aim) or grandchild's (two-bone) rotation and scale
// with its translation set to the target in world space.
//
// Degenerate input gives finite matrices: a target at m's origin or on its
// local z axis, a zero x scale and a zero bone length leave the affected
// turn undone instead of dividing by zero.
#pragma once
#include <cstdint>

#include "renderlib/scene/zv_types.h"

// Turns m about its local z and then its new local y so that its local x
// axis points at the local point p.
void zvAimAxisX(zvMatrix* m, const float p[3]);
// m and child become world matrices: m aimed at the child's translation,
// the child on m's x axis at length x (node x scale).
void zvSolveAim(zvMatrix* m, zvMatrix* L, zvMatrix* child, float length);
// m, child and end become world matrices: the chain m (length a) and child
// (length b) bends on the side bend (0 or 1) so that its end reaches the
// target translation of end, or points straight at it when out of reach.
void zvSolveTwoBone(zvMatrix* m, zvMatrix* Lnode, zvMatrix* child, zvMatrix* Lchild, zvMatrix* end, float lengthA,
                    float lengthB, uint32_t bend);

// Angle between sides a and b of a triangle with third side c (cosine
// clamped to -1..1).
void zvTriangleAngle(float* sin, float* cos, float a, float b, float c);
// The angle between a and b, and the angle between a and c.
void zvTriangleAngles(float* sin1, float* cos1, float* sin2, float* cos2, float a, float b, float c);
// In place m = m x Rz with sine s and cosine c; returns 3.
int zvMatApplyRotZSC(zvMatrix* m, float s, float c);
