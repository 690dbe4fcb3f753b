// Degrees at the game's interfaces, binary angles inside the rendering
// library: heading differences, turning task objects about their own or the
// world axes, reading their axes, the angles of direction vectors, and the
// projection of world points onto the 640 x 480 screen.
#pragma once
#include <cstdint>

#include "renderlib/gl/zv_camera.h"
#include "renderlib/scene/zv_types.h"

struct TaskObject;
struct CameraRecord;

// Degrees to the binary angle, truncated toward zero (infinities and NaN
// give 0; beyond the 32-bit range the low 16 bits still count).
zvAngle DegToAngle(float degrees);

// a - b wrapped into -180..180 (both ends kept): the turn that brings
// heading b onto heading a. Infinite or NaN input gives NaN, never a hang.
float AngleDiffDeg(float a, float b);
// The second form: a and b reduced from above only, one correction of d.
float AngleDiffDegAlt(float a, float b);

// q := r x q (world) or q x r (local), r the turn about the axis; then the
// orientation is normalised and its matrix rebuilt.
void ObjRotateWorldAxis(TaskObject* object, const float axis[3], float degrees);
void ObjRotateLocalAxis(TaskObject* object, const float axis[3], float degrees);
// About (-1, 0, 0), (0, -1, 0) and (0, 0, -1): positive pitch raises the Z
// axis, positive yaw increases its heading.
void ObjRotateLocalX(TaskObject* object, float degrees);
void ObjRotateLocalY(TaskObject* object, float degrees);
void ObjRotateLocalZ(TaskObject* object, float degrees);
void ObjRotateWorldX(TaskObject* object, float degrees);
void ObjRotateWorldY(TaskObject* object, float degrees);
void ObjRotateWorldZ(TaskObject* object, float degrees);

// The object's axes in world space (columns of its orientation matrix); Z
// is its facing direction.
void ObjGetAxisX(const TaskObject* object, float out[3]);
void ObjGetAxisY(const TaskObject* object, float out[3]);
void ObjGetAxisZ(const TaskObject* object, float out[3]);

void VecLerp(float out[3], const float a[3], const float b[3], float t);
// Angles of a direction on the binary-angle grid: heading atan2(z, x),
// pitch atan2(y, z), roll atan2(y, x), each in 0..360; elevation in -180..180.
float VecYawDeg(const float v[3]);
float VecPitchDeg(const float v[3]);
float VecRollDeg(const float v[3]);
float VecElevationDeg(const float v[3]);
// Heading of the object's Z axis, 0..360.
float ObjYawDeg(const TaskObject* object);

// Screen x, y (640 x 480 pixels, y downward) and window depth of a world
// point through the camera's view; view_z < 0 in front of the camera (points
// with view_z >= 0 come back mirrored). Returns 0 and writes nothing for a
// null camera or one of an unknown type.
int ProjectToScreen(float out[3], float* view_z, const float point[3], const CameraRecord* camera);
// The world point that projects to screen (x, y) at view-space z (< 0);
// ProjectToScreen of the result gives (x, y) back. Returns 0 as above.
int UnprojectFromScreen(float out[3], float x, float y, float view_z, const CameraRecord* camera);
