// View matrices of the four camera types and the camera projection.
#include "renderlib/gl/zv_camera.h"

#include <limits>

#include "renderlib/scene/zv_math.h"

namespace {

// Angles are turned back with wrapping 32-bit negation.
zvAngle Negate(zvAngle a) { return static_cast<zvAngle>(0u - static_cast<uint32_t>(a)); }

zvVec Vec(const float v[3]) { return {v[0], v[1], v[2]}; }

// GL matrices are column-major, so m[0], m[4], m[8] form a row: the axes go in as rows, which
// inverts the camera's rotation as long as they are unit length and perpendicular. With eye (0, 0,
// 5) and z (0, 0, 1), m[14] is -5, so the world origin lands five units ahead on -z.
void Assemble(zvMatrix* dst, const zvVec& eye, const zvVec& x, const zvVec& y, const zvVec& z) {
  float* m = dst->m;
  m[0] = x.x, m[4] = x.y, m[8] = x.z;
  m[1] = y.x, m[5] = y.y, m[9] = y.z;
  m[2] = z.x, m[6] = z.y, m[10] = z.z;
  m[3] = m[7] = m[11] = 0.0f;
  m[12] = -zvVecDot(&x, &eye);
  m[13] = -zvVecDot(&y, &eye);
  m[14] = -zvVecDot(&z, &eye);
  m[15] = 1.0f;
}

// z toward the eye, x from up x z, y completing the frame.
void LookFrame(zvMatrix* dst, const zvCameraData* d, const zvVec& up) {
  const zvVec eye = Vec(d->eye), target = Vec(d->look.target);
  zvVec z, x, y;
  zvVecSub(&z, &eye, &target);
  zvVecNormalize(&z, &z);
  // The cross product drops the part of up that lies along z, so up need be neither unit length
  // nor perpendicular. An up parallel to the view line gives zero x and y rows.
  zvVecCross(&x, &up, &z);
  zvVecNormalize(&x, &x);
  // z and x are already unit length and perpendicular, so y needs no normalising.
  zvVecCross(&y, &z, &x);
  Assemble(dst, eye, x, y, z);
}

}  // namespace

void zvCalcViewMatrixUpVector(zvMatrix* dst, const zvCameraData* d) { LookFrame(dst, d, Vec(d->look.up)); }

void zvCalcViewMatrixUpTarget(zvMatrix* dst, const zvCameraData* d) {
  const zvVec eye = Vec(d->eye), at = Vec(d->look.upTarget);
  zvVec up;
  // The up direction runs from the eye, not from the look target, to the point. Its length does
  // not matter, since LookFrame normalises x.
  zvVecSub(&up, &at, &eye);
  LookFrame(dst, d, up);
}

void zvCalcViewMatrixRoll(zvMatrix* dst, const zvCameraData* d) {
  const zvVec eye = Vec(d->eye), target = Vec(d->look.target);
  zvVec z, x, y;
  zvVecSub(&z, &eye, &target);
  zvVecNormalize(&z, &z);
  // Looking straight up or down makes this vector zero, and with it the x and y rows.
  const zvVec side = {z.z, 0.0f, -z.x};  // world up (0, 1, 0) x z
  zvVecNormalize(&x, &side);
  zvVecCross(&y, &z, &x);
  Assemble(dst, eye, x, y, z);
  zvMatrix roll;
  zvMatRotZ(&roll, Negate(d->look.roll));
  // Multiplying on the left turns the finished view in eye space, about the view axis. The product
  // overwrites one of its own inputs.
  zvMatMultiply(dst, &roll, dst);
}

void zvCalcViewMatrixRotation(zvMatrix* dst, const zvCameraData* d) {
  const zvAngle ax = Negate(d->turn.angles[0]), ay = Negate(d->turn.angles[1]), az = Negate(d->turn.angles[2]);
  switch (d->turn.order) {
    case kZvOrderXYZ:
      // The first rotation of an order is built even for a zero angle because it replaces the old
      // contents of dst; the later ones multiply onto it and can be skipped when zero.
      zvMatRotX(dst, ax);
      if (ay) zvMatMulRotY(dst, dst, ay);
      if (az) zvMatMulRotZ(dst, dst, az);
      break;
    case kZvOrderXZY:
      zvMatRotX(dst, ax);
      if (az) zvMatMulRotZ(dst, dst, az);
      if (ay) zvMatMulRotY(dst, dst, ay);
      break;
    case kZvOrderZXY:
      zvMatRotZ(dst, az);
      if (ax) zvMatMulRotX(dst, dst, ax);
      if (ay) zvMatMulRotY(dst, dst, ay);
      break;
    default:
      break;
  }
  // Post-multiplied, so a point is moved by -eye before it is rotated.
  zvMatMulTrans(dst, dst, -d->eye[0], -d->eye[1], -d->eye[2]);
}

void zvCalcViewMatrix(zvMatrix* dst, const zvCamera* c) {
  switch (c->type) {
    case kZvCameraRoll:
      zvCalcViewMatrixRoll(dst, c->data);
      break;
    case kZvCameraUpVector:
      zvCalcViewMatrixUpVector(dst, c->data);
      break;
    case kZvCameraUpTarget:
      zvCalcViewMatrixUpTarget(dst, c->data);
      break;
    case kZvCameraRotation:
      zvCalcViewMatrixRotation(dst, c->data);
      break;
    default:
      break;
  }
}

void zvMakeViewMatrix(zvMatrix* dst, const float eye[3], const float x[3], const float y[3], const float z[3]) {
  Assemble(dst, Vec(eye), Vec(x), Vec(y), Vec(z));
}

void zvCalcProjectionMatrix(zvMatrix* dst, const zvCamera* c) {
  switch (c->type) {
    case kZvCameraRoll:
    case kZvCameraUpVector:
    case kZvCameraUpTarget:
    case kZvCameraRotation: {
      // One path serves the four types because the projection fields lie ahead of the union in
      // zvCameraData.
      const zvCameraData* d = c->data;
      zvMatPerspective(dst, d->fov, d->aspect, d->near, d->far);
      break;
    }
    default: {
      // No record to read: the result is all NaN rather than a plausible
      // projection that would hide the bad type.
      const float nan = std::numeric_limits<float>::quiet_NaN();
      zvMatPerspective(dst, 0x4000, nan, nan, 1.0f);
      break;
    }
  }
}
