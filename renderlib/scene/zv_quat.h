// Rotation quaternions (x, y, z, w), w last. Same rules as zv_math.h:
// destination first, destination may alias any input, no state.
// a x b applies b first: zvMatFromQuat(a x b) = zvMatFromQuat(a) x zvMatFromQuat(b).
// The matrix of a quaternion is zvMatFromQuat / zvMatMulQuat in zv_math.h.
#pragma once
#include "renderlib/scene/zv_math.h"
#include "renderlib/scene/zv_types.h"

void zvQuatIdentity(zvQuat* dst);
void zvQuatCopy(zvQuat* dst, const zvQuat* src);
void zvQuatMultiply(zvQuat* dst, const zvQuat* a, const zvQuat* b);  // Hamilton a x b
int zvQuatNormalize(zvQuat* dst, const zvQuat* q);  // 0 and zeros for length 0
int zvQuatInverse(zvQuat* dst, const zvQuat* q);    // conjugate / |q|^2; 0 and zeros for 0
// Rotation by a about the axis (normalised here); a zero axis gives (0, 0, 0, cos).
void zvQuatRotAxis(zvQuat* dst, float x, float y, float z, zvAngle a);
void zvQuatRotXYZ(zvQuat* dst, zvAngle ax, zvAngle ay, zvAngle az);  // qz qy qx
void zvQuatRotXZY(zvQuat* dst, zvAngle ax, zvAngle ay, zvAngle az);  // qy qz qx
void zvQuatRotZXY(zvQuat* dst, zvAngle ax, zvAngle ay, zvAngle az);  // qy qx qz
void zvQuatFromMat(zvQuat* dst, const zvMatrix* m);  // rotation of the 3x3 part
void zvQuatLog(zvQuat* dst, const zvQuat* q);        // unit q; w = 0 in the result
void zvQuatExp(zvQuat* dst, const zvQuat* v);        // pure v (its w is ignored)
void zvQuatSquadControl(zvQuat* dst, const zvQuat* prev, const zvQuat* qi, const zvQuat* next);
void zvQuatLerp(zvQuat* dst, const zvQuat* a, const zvQuat* b, float t);   // normalised
// The rotation interpolation of the motion and pose code: a corrected lerp
// that follows the spherical weights closely without trigonometry. Results
// within 0.99999 of parallel are the plain weighted sum.
void zvQuatSlerp(zvQuat* dst, const zvQuat* a, const zvQuat* b, float t);
void zvQuatSlerpAcos(zvQuat* dst, const zvQuat* a, const zvQuat* b, float t);
void zvQuatSquad(zvQuat* dst, const zvQuat* qi, const zvQuat* si, const zvQuat* snext,
                 const zvQuat* qnext, float t);
