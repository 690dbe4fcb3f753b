// Camera records and the view matrices built from them.
//
// A view matrix has the camera's x, y and z axes (world space) as rows 0 to
// 2 and (-x.eye, -y.eye, -z.eye) as translation; the camera looks along -z.
#pragma once
#include <cstddef>
#include <cstdint>

#include "renderlib/scene/zv_types.h"

// Camera type codes.
enum : uint32_t {
  kZvCameraRoll = 255,        // target and a roll angle
  kZvCameraUpVector = 383,    // target and an up vector
  kZvCameraUpTarget = 639,    // target and a point the up vector aims at
  kZvCameraRotation = 3135,   // eye and three angles in a rotation order
};

// Rotation order codes of rotation cameras (and rotated lights).
enum : int32_t {
  kZvOrderXYZ = 0,  // inverse of Rz Ry Rx
  kZvOrderXZY = 1,  // inverse of Ry Rz Rx
  kZvOrderZXY = 4,  // inverse of Ry Rx Rz
};

// Words 8 to 13 of a target camera (types 255, 383, 639).
struct zvCameraLook {
  float target[3];
  union {
    float up[3];        // 383
    float upTarget[3];  // 639
    zvAngle roll;       // 255
  };
};

// Words 8 to 13 of a rotation camera (type 3135).
struct zvCameraTurn {
  int32_t order;      // kZvOrder*
  zvAngle angles[3];  // about x, y, z
  uint32_t unused[2];
};

// Fourteen 32-bit words.
struct zvCameraData {
  uint32_t word0;  // not read by the library
  zvAngle fov;     // vertical field of view
  float aspect;    // width / height
  float near, far;
  float eye[3];
  union {
    zvCameraLook look;
    zvCameraTurn turn;
  };
};
static_assert(sizeof(zvCameraData) == 56 && offsetof(zvCameraData, look) == 32, "zvCameraData");

struct zvCamera {
  uint32_t type;
  zvCameraData* data;
};

// View builders by camera type. A zero direction (eye on the target) gives
// zero rotation rows, no error.
void zvCalcViewMatrixUpVector(zvMatrix* dst, const zvCameraData* d);
void zvCalcViewMatrixUpTarget(zvMatrix* dst, const zvCameraData* d);
// World up (0, 1, 0), then the image turned by the roll about the view axis.
void zvCalcViewMatrixRoll(zvMatrix* dst, const zvCameraData* d);
// The inverse rotation in the record's order, then the translation by -eye.
// An unknown order builds no rotation: the translation is post-multiplied
// onto whatever dst held.
void zvCalcViewMatrixRotation(zvMatrix* dst, const zvCameraData* d);
// By c's type; any other type leaves dst untouched.
void zvCalcViewMatrix(zvMatrix* dst, const zvCamera* c);
// The view matrix of the given axes (not normalised).
void zvMakeViewMatrix(zvMatrix* dst, const float eye[3], const float x[3], const float y[3], const float z[3]);
// zvMatPerspective of c's field of view, aspect, near and far; an unknown
// type gives a matrix with NaN entries.
void zvCalcProjectionMatrix(zvMatrix* dst, const zvCamera* c);
