// The library's eight light slots, the global ambient colour and the light
// matrix; the description records that fill a slot; and the hand-over to the
// fixed-function GL lights and the shaders' light values (zvShaderLights in
// zv_draw_context.h).
//
// At most four lights of each kind (parallel, point, spot) are applied; GL
// light numbers go to parallel lights first, then point, then spot lights,
// then lights of any other type.
#pragma once
#include <cstddef>
#include <cstdint>

#include "renderlib/scene/zv_types.h"

constexpr uint32_t kZvLightSlots = 8;

// Light type codes (zvSetLight's code; the kind is code AND 0x1003f).
enum : uint32_t {
  kZvLightParallel = 1,        // by direction
  kZvLightPoint = 2,
  kZvLightSpot = 4,            // aimed at a target
  kZvLightSpotRotation = 8,    // aimed by rotation angles
  kZvLightTarget = 16,         // parallel, from a position toward a target
  kZvLightRotation = 32,       // parallel, by rotation angles
  kZvLightImage = 0x10000,     // a whole slot image
  kZvLightKindMask = 0x1003f,
};

struct zvLight {
  int32_t enabled;
  uint32_t type;
  float intensity;  // scales the RGB of the three colours when applied
  float ambient[4];
  float diffuse[4];
  float specular[4];
  float direction[3];  // where the light shines
  float position[4];
  float target[3];
  int32_t order;       // kZvOrder* of zv_camera.h
  zvAngle angles[3];
  zvAngle inner, outer;  // half-angles of the spot cone
  float rangeStart, rangeEnd;  // stored only
  float falloffStart, falloffEnd;
  float spotExponent;
  float spotCutoff;    // degrees
  float attenuation[3];  // constant, linear, quadratic
};

struct zvLightBlock {
  zvLight slot[kZvLightSlots];
  float ambient[4];  // the light model's
  zvMatrix matrix;   // positions and directions are given in the space it maps from
};

extern zvLightBlock zvLights;

// Description records (byte layouts kept exactly; word 0 is never read).
struct zvLightDescHead {
  uint32_t word0;
  float color[4];  // alpha not read
  float intensity;
};
struct zvLightDescParallel {
  zvLightDescHead head;
  float direction[3];
};
struct zvLightDescPoint {
  zvLightDescHead head;
  float position[3];
  float falloffStart, falloffEnd;
};
struct zvLightDescSpot {
  zvLightDescHead head;
  float position[3];
  float target[3];
  zvAngle inner, outer;
  float falloffStart, falloffEnd;
};
struct zvLightDescSpotRotation {
  zvLightDescHead head;
  float position[3];
  int32_t order;
  zvAngle angles[3];
  zvAngle inner, outer;
  float falloffStart, falloffEnd;
};
struct zvLightDescTarget {
  zvLightDescHead head;
  float position[3];
  float target[3];
  float rangeStart, rangeEnd;
};
struct zvLightDescRotation {
  zvLightDescHead head;
  float position[3];
  int32_t order;
  zvAngle angles[3];
  float rangeStart, rangeEnd;
};
struct zvLightDescImage {
  uint32_t word0;
  float ambient[4];
  float diffuse[4];
  float specular[4];
  float position[4];
  float direction[3];
  float spotExponent;
  float spotCutoff;
  float attenuation[3];
};
union zvLightDesc {
  zvLightDescHead head;
  zvLightDescParallel parallel;
  zvLightDescPoint point;
  zvLightDescSpot spot;
  zvLightDescSpotRotation spotRotation;
  zvLightDescTarget target;
  zvLightDescRotation rotation;
  zvLightDescImage image;
};
static_assert(sizeof(zvLightDescParallel) == 36 && sizeof(zvLightDescPoint) == 44, "light records");
static_assert(sizeof(zvLightDescSpot) == 64 && offsetof(zvLightDescSpot, falloffEnd) == 60, "spot record");
static_assert(sizeof(zvLightDescSpotRotation) == 68 && offsetof(zvLightDescSpotRotation, inner) == 52, "spot record");
static_assert(sizeof(zvLightDescTarget) == 56 && sizeof(zvLightDescRotation) == 60, "parallel records");
static_assert(sizeof(zvLightDescImage) == 100 && offsetof(zvLightDescImage, spotExponent) == 80, "slot image");

// Every slot and the ambient colour (0.2, 0.2, 0.2, 1) to their defaults;
// all slots off. The light matrix stays as set (identity until then).
void zvInitLights();
// The slot from a record. The slot's type becomes code as given, the record
// is read by code AND 0x1003f (any other kind changes only the type); the
// enabled flag is not changed. Slots above 7 are ignored.
void zvSetLight(uint32_t slot, const zvLightDesc* d, uint32_t code);
// Loads the light matrix as GL model-view (and leaves it there), sets the
// light-model ambient, enables and fills one GL light per enabled slot in the
// order above, disables the rest, and fills zvShaderLights. A fifth or later
// light of a kind has its enabled flag cleared.
void zvApplyLights();
void zvSetLightEnable(uint32_t slot, int32_t on);
void zvSetLightMatrix(const zvMatrix* m);  // null: identity
void zvSetAmbientLight(float r, float g, float b);

// Record builders (word 0 is not written).
void zvMakeParallelLight(zvLightDesc* d, const float colour[4], float intensity, const float dir[3]);
void zvMakePointLight(zvLightDesc* d, const float colour[4], float intensity, const float pos[3], float start,
                      float end);
void zvMakeSpotLight(zvLightDesc* d, const float colour[4], float intensity, const float pos[3], const float target[3],
                     zvAngle inner, zvAngle outer, float start, float end);
void zvMakeSpotLightRotation(zvLightDesc* d, const float colour[4], float intensity, const float pos[3], int32_t order,
                             const zvAngle angles[3], zvAngle inner, zvAngle outer, float start, float end);
// The same layouts as the two spot builders.
void zvMakeTargetLight(zvLightDesc* d, const float colour[4], float intensity, const float pos[3], const float target[3],
                       zvAngle inner, zvAngle outer, float start, float end);
void zvMakeRotationLight(zvLightDesc* d, const float colour[4], float intensity, const float pos[3], int32_t order,
                         const zvAngle angles[3], zvAngle inner, zvAngle outer, float start, float end);
void zvMakeLightImage(zvLightDesc* d, const float ambient[4], const float diffuse[4], const float specular[4],
                      const float position[4], const float direction[3], float exponent, float cutoff, float constant,
                      float linear, float quadratic);

// Per-slot setters; slots above 7 are ignored.
void zvSetLightType(uint32_t slot, uint32_t type);
void zvSetLightIntensity(uint32_t slot, float f);
void zvSetLightAmbient(uint32_t slot, float r, float g, float b);
void zvSetLightDiffuse(uint32_t slot, float r, float g, float b);
void zvSetLightSpecular(uint32_t slot, float r, float g, float b);
void zvSetLightColor(uint32_t slot, float r, float g, float b);  // diffuse and specular
void zvSetLightDiffuseAlpha(uint32_t slot, float a);
void zvSetLightDirection(uint32_t slot, float x, float y, float z);
void zvSetLightPosition(uint32_t slot, float x, float y, float z);  // w := 1
void zvSetLightTarget(uint32_t slot, float x, float y, float z);
// Stores the order and angles, and the direction (0, 0, -1) turned by them.
void zvSetLightRotation(uint32_t slot, int32_t order, zvAngle ax, zvAngle ay, zvAngle az);
// Stores both angles; spot exponent 0, cut-off the outer angle in degrees.
void zvSetLightSpotAngles(uint32_t slot, zvAngle inner, zvAngle outer);
void zvSetLightSpotParams(uint32_t slot, float exponent, float cutoff);
void zvSetLightRange(uint32_t slot, float start, float end);
// Stores the distances; attenuation (1, 0, 1 / start^2), quadratic 1e12 for
// a start of at most 1e-12.
void zvSetLightFalloff(uint32_t slot, float start, float end);
void zvSetLightAttenuation(uint32_t slot, float constant, float linear, float quadratic);
