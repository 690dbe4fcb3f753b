/*
 * Turns degrees into binary angles and back, and does the angle and screen arithmetic on them. The
 * Rotate wrappers change a task object's quaternion and rebuild its matrix, and the axis and yaw
 * readers take their values from that matrix. Vector angles pass through Quantised, which puts
 * them on the binary grid, before being wrapped. ProjectToScreen and UnprojectFromScreen are
 * inverses that share the camera view and the half-angle tangent.
 */
#include "render/angle.h"

#include <cmath>

#include "framework/task.h"
#include "render/scene_render.h"
#include "renderlib/scene/zv_math.h"
#include "renderlib/scene/zv_quat.h"

namespace {
constexpr float kDegToAngle = 182.04443f;        // nearest float to 65536 / 360
constexpr float kRadToAngle = 10430.378f;        // 65536 / 2 pi
constexpr double kAngleToDeg = 0.0054931640625;  // exactly 360 / 65536

// Into 0..360 as repeated steps of 360 would leave it (360 itself and its
// multiples stay 360), by one remainder so huge values cost nothing.
float ReduceDeg(float a) {
  if (a > 360.0f) {
    a = std::fmod(a, 360.0f);
    // fmod gives 0 for a multiple such as 720, where stepping down would have stopped at 360.
    if (a == 0.0f) a = 360.0f;
  } else if (a < 0.0f) {
    a = std::fmod(a, 360.0f);
    if (a < 0.0f) a += 360.0f;
  }
  return a;
}

// atan2 on the binary-angle grid, in degrees.
double Quantised(double y, double x) {
  // Truncation goes toward zero, so the result falls short by less than one grid step: 1 radian
  // gives 10430.378, then 10430 units, or 57.2937 degrees instead of 57.2958.
  double units = std::trunc(static_cast<float>(std::atan2(y, x)) * kRadToAngle);
  return units * kAngleToDeg;
}

// Quantised gives about half a turn either way at most, so one step is enough here: -90 becomes
// 270.
float WrapUp360(double d) {
  while (d < 0.0) d += 360.0;
  while (d > 360.0) d -= 360.0;
  return static_cast<float>(d);
}

void Rotate(TaskObject* o, float x, float y, float z, float degrees, bool world) {
  zvQuat r;
  zvQuatRotAxis(&r, x, y, z, DegToAngle(degrees));
  if (world) zvQuatMultiply(&o->orientation, &r, &o->orientation);
  else zvQuatMultiply(&o->orientation, &o->orientation, &r);
  zvQuatNormalize(&o->orientation, &o->orientation);
  // Column reads the matrix alone, so without this rebuild the axes would lag behind the
  // quaternion.
  zvMatFromQuat(&o->orientation_matrix, &o->orientation);
}

void Column(const TaskObject* o, int c, float out[3]) {
  // Each column starts at 4 * c: the Z axis, c = 2, is m[8], m[9], m[10].
  for (int i = 0; i < 3; ++i) out[i] = o->orientation_matrix.m[4 * c + i];
}

// tan of half the vertical field of view, as the projection builds it.
float HalfFovTan(zvAngle fov) { return std::tan(static_cast<float>(fov / 2) * kZvAngleToRad); }
}  // namespace

zvAngle DegToAngle(float degrees) { return zvAngleFromUnits(degrees * kDegToAngle); }

float AngleDiffDeg(float a, float b) {
  if (!std::isfinite(a) || !std::isfinite(b)) return NAN;
  float d = ReduceDeg(a) - ReduceDeg(b);
  // Both lie in 0..360, so one step each way is enough.
  if (d > 180.0f) d -= 360.0f;
  // Heading 10 against 350 gives -340, which becomes a turn of 20.
  if (d < -180.0f) d += 360.0f;
  return d;
}

// The result lies in -180..180 only while neither input is negative. Half a turn comes out as -180
// here: 270 against 90 gives -180, where AngleDiffDeg gives 180.
float AngleDiffDegAlt(float a, float b) {
  if (!std::isfinite(a) || !std::isfinite(b)) return NAN;
  if (a >= 360.0f) a = std::fmod(a, 360.0f);
  if (b >= 360.0f) b = std::fmod(b, 360.0f);
  float d = a - b;
  if (d >= 180.0f) return d - 360.0f;
  if (d < -180.0f) return d + 360.0f;
  return d;
}

void ObjRotateWorldAxis(TaskObject* o, const float axis[3], float degrees) {
  Rotate(o, axis[0], axis[1], axis[2], degrees, true);
}
void ObjRotateLocalAxis(TaskObject* o, const float axis[3], float degrees) {
  Rotate(o, axis[0], axis[1], axis[2], degrees, false);
}
void ObjRotateLocalX(TaskObject* o, float degrees) { Rotate(o, -1.0f, 0.0f, 0.0f, degrees, false); }
void ObjRotateLocalY(TaskObject* o, float degrees) { Rotate(o, 0.0f, -1.0f, 0.0f, degrees, false); }
void ObjRotateLocalZ(TaskObject* o, float degrees) { Rotate(o, 0.0f, 0.0f, -1.0f, degrees, false); }
void ObjRotateWorldX(TaskObject* o, float degrees) { Rotate(o, -1.0f, 0.0f, 0.0f, degrees, true); }
void ObjRotateWorldY(TaskObject* o, float degrees) { Rotate(o, 0.0f, -1.0f, 0.0f, degrees, true); }
void ObjRotateWorldZ(TaskObject* o, float degrees) { Rotate(o, 0.0f, 0.0f, -1.0f, degrees, true); }

void ObjGetAxisX(const TaskObject* o, float out[3]) { Column(o, 0, out); }
void ObjGetAxisY(const TaskObject* o, float out[3]) { Column(o, 1, out); }
void ObjGetAxisZ(const TaskObject* o, float out[3]) { Column(o, 2, out); }

void VecLerp(float out[3], const float a[3], const float b[3], float t) {
  // Each component is read before it is written, so out may be a or b itself.
  for (int i = 0; i < 3; ++i) out[i] = a[i] * (1.0f - t) + b[i] * t;
}

float VecYawDeg(const float v[3]) { return WrapUp360(Quantised(v[2], v[0])); }
float VecPitchDeg(const float v[3]) { return WrapUp360(Quantised(v[1], v[2])); }
float VecRollDeg(const float v[3]) { return WrapUp360(Quantised(v[1], v[0])); }

float VecElevationDeg(const float v[3]) {
  // The horizontal length is never negative, so the angle stays within -90..90. The squares are
  // taken in double, which keeps large components from overflowing.
  double d = Quantised(v[1], std::sqrt(static_cast<double>(v[0]) * v[0] + static_cast<double>(v[2]) * v[2]));
  while (d > 180.0) d -= 360.0;
  while (d < -180.0) d += 360.0;
  return static_cast<float>(d);
}

float ObjYawDeg(const TaskObject* o) {
  return WrapUp360(Quantised(o->orientation_matrix.m[10], o->orientation_matrix.m[8]));
}

int ProjectToScreen(float out[3], float* view_z, const float point[3], const CameraRecord* camera) {
  zvAngle fov;
  float aspect;
  zvMatrix view;
  if (!GetCameraView(&fov, &aspect, &view, camera)) return 0;
  const zvVec p = {point[0], point[1], point[2]};
  zvVec v;
  zvVecTransformPoint(&v, &view, &p);
  const float t = HalfFovTan(fov);
  // Dividing by -v.z makes the depth positive in front of the camera; what is on screen then has
  // sx and sy in -1..1.
  const float sx = v.x / (t * -v.z * aspect);
  const float sy = v.y / (t * -v.z);
  out[0] = (640.0f * sx + 640.0f) * 0.5f;
  // Height is flipped because screen y grows downward: sy = 1 lands on 0, sy = -1 on 480.
  out[1] = (480.0f - 480.0f * sy) * 0.5f;
  out[2] = ViewDistanceToDepth(v.z);
  if (view_z) *view_z = v.z;
  return 1;
}

int UnprojectFromScreen(float out[3], float x, float y, float view_z, const CameraRecord* camera) {
  zvAngle fov;
  float aspect;
  zvMatrix view, inverse;
  if (!GetCameraView(&fov, &aspect, &view, camera)) return 0;
  const float t = HalfFovTan(fov);
  // The projection's steps run backwards: x = 320 gives 0, the middle, and x = 640 gives 1.
  const float sx = (2.0f * x - 640.0f) / 640.0f;
  const float sy = (480.0f - 2.0f * y) / 480.0f;
  const zvVec v = {sx * t * -view_z * aspect, sy * t * -view_z, view_z};
  zvMatInverse(&inverse, &view);
  zvVec w;
  zvVecTransformPoint(&w, &inverse, &v);
  out[0] = w.x;
  out[1] = w.y;
  out[2] = w.z;
  return 1;
}
