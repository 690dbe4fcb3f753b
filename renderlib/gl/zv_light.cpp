// Light slots, description records and their hand-over to the GL lights and
// the shader light values.
#include "renderlib/gl/zv_light.h"

#include <GL/gl.h>

#include <cmath>
#include <cstring>

#include "renderlib/gl/zv_camera.h"
#include "renderlib/gl/zv_draw_context.h"
#include "renderlib/scene/zv_gl.h"
#include "renderlib/scene/zv_math.h"

// The light matrix is the identity until set; zvInitLights leaves it alone.
zvLightBlock zvLights = {{}, {0.2f, 0.2f, 0.2f, 1.0f}, {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};

namespace {

constexpr uint32_t kPerKind = 4;               // lights of one kind the shaders take
constexpr float kAngleToDegrees = 0.005493164f;  // 360 / 65536
// A divisor at or below kTiny counts as zero, and kHuge then stands in for its reciprocal.
constexpr float kTiny = 1e-12f;
constexpr float kHuge = 1e12f;

// The values are positional, so they must stay in the order in which zvLight declares its fields.
const zvLight kDefaultLight = {
    0,    kZvLightParallel, 1.0f, {0, 0, 0, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {0, 0, -1}, {0, 0, 0, 1}, {0, 0, 0}, 0,
    {0, 0, 0}, 0x4000, 0x4000, kHuge, kHuge, kHuge, kHuge, 0.0f, 0.0f, {1, 0, 0}};

// Gives null for a slot number out of range. The setters test for it, so such calls are dropped
// silently.
zvLight* Slot(uint32_t slot) { return slot < kZvLightSlots ? &zvLights.slot[slot] : nullptr; }

void Copy3(float* dst, const float* src) { memcpy(dst, src, 3 * sizeof(float)); }

void SetRgb(float* dst, float r, float g, float b) {
  dst[0] = r;
  dst[1] = g;
  dst[2] = b;
}

// (0, 0, -1) turned by the rotation of the given order.
void RotatedDirection(float dir[3], int32_t order, const zvAngle a[3]) {
  // Each case is the rotation's third column negated, so the result has unit length. In the
  // default order a[0] = 0x4000 (a quarter turn) with the others 0 gives sx = 1, cx = 0 and the
  // direction (0, 1, 0).
  float sx, cx, sy, cy, sz, cz;
  zvSinCos(a[0], &sx, &cx);
  zvSinCos(a[1], &sy, &cy);
  zvSinCos(a[2], &sz, &cz);
  switch (order) {
    case kZvOrderXZY:  // Ry Rz Rx
      dir[0] = -cy * sz * sx - sy * cx;
      dir[1] = cz * sx;
      dir[2] = sy * sz * sx - cy * cx;
      break;
    case kZvOrderZXY:  // Ry Rx Rz
      // Rz acts first here and leaves the z axis where it is, so a[2] has no effect on the
      // direction.
      dir[0] = -sy * cx;
      dir[1] = sx;
      dir[2] = -cy * cx;
      break;
    default:  // Rz Ry Rx
      dir[0] = -cz * sy * cx - sz * sx;
      dir[1] = cz * sx - sz * sy * cx;
      dir[2] = -cy * cx;
      break;
  }
}

// The quadratic term makes GL's factor 1 / (1 + d * d / (start * start)), which is one half at d =
// start: start 10 gives 0.01. The end does not enter the GL attenuation; it reaches the shaders
// through FalloffScale. A start of zero or less takes kHuge instead of a division by zero.
void SetFalloff(zvLight* l, float start, float end) {
  l->falloffStart = start;
  l->falloffEnd = end;
  l->attenuation[0] = 1.0f;
  l->attenuation[1] = 0.0f;
  l->attenuation[2] = start <= kTiny ? kHuge : 1.0f / (start * start);
}

// GL gets an evenly lit cone (exponent 0) cut at the outer angle, for example 0x2000 becomes 45
// degrees. The inner angle matters only to SpotAngleScale. GL accepts cutoffs of 0 to 90 or
// exactly 180, so outer should not pass 0x4000.
void SetSpotAngles(zvLight* l, zvAngle inner, zvAngle outer) {
  l->inner = inner;
  l->outer = outer;
  l->spotExponent = 0.0f;
  l->spotCutoff = static_cast<float>(outer) * kAngleToDegrees;
}

// Stores the angles and the direction derived from them together, since ApplyOne reads only the
// direction.
void SetRotation(zvLight* l, int32_t order, const zvAngle angles[3]) {
  l->order = order;
  memcpy(l->angles, angles, sizeof(l->angles));
  RotatedDirection(l->direction, order, angles);
}

void SetPosition(zvLight* l, const float p[3]) {
  Copy3(l->position, p);
  // w = 1 makes GL treat the position as a point and not as a direction.
  l->position[3] = 1.0f;
}

void FillHead(zvLightDescHead* h, const float colour[4], float intensity) {
  memcpy(h->color, colour, sizeof(h->color));
  h->intensity = intensity;
}

// Which list of the shaders a slot type belongs to.
enum Kind { kParallel, kPoint, kSpot, kOther };

// Types without a case, such as kZvLightImage, become kOther: they still get a GL light but have
// no shader values and no limit per kind.
Kind KindOf(uint32_t type) {
  switch (type) {
    case kZvLightParallel:
    case kZvLightTarget:
    case kZvLightRotation:
      return kParallel;
    case kZvLightPoint:
      return kPoint;
    case kZvLightSpot:
    case kZvLightSpotRotation:
      return kSpot;
    default:
      return kOther;
  }
}

void Normalize3(float out[3], const float a[3], const float b[3]) {  // normalise(a - b)
  const zvVec d = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  zvVec n;
  zvVecNormalize(&n, &d);
  out[0] = n.x;
  out[1] = n.y;
  out[2] = n.z;
}

// Intensity scales red, green and blue but not alpha: (0.5, 0.5, 0.5, 1) at intensity 2 becomes
// (1, 1, 1, 1).
void ScaledColour(float out[4], const float c[4], float intensity) {
  memcpy(out, c, 4 * sizeof(float));
  if (intensity == 1.0f) return;
  for (int i = 0; i < 3; ++i) out[i] *= intensity;
}

// 1 / (end - start), or a huge scale when the range is empty.
float FalloffScale(const zvLight& l) {
  // Start 10 and end 30 give 0.05. An end before the start counts as an empty range too.
  const float span = l.falloffEnd - l.falloffStart;
  return span <= kTiny ? kHuge : 1.0f / span;
}

// 1 / (cos outer - cos inner) for a cone whose outer angle is the wider.
// An inner cone as wide as the outer one or wider gets a hard edge (a huge
// negative scale): equal angles would divide by zero.
float SpotAngleScale(const zvLight& l) {
  // Cosine falls as the angle grows, so a proper cone gives a negative difference: inner 0 and
  // outer 60 degrees give 0.5 - 1 = -0.5 and a scale of -2.
  const float diff = zvCos(l.outer) - zvCos(l.inner);
  return diff > -kTiny ? -kHuge : 1.0f / diff;
}

// Writes each parameter for each type, because zvApplyLights may give this GL light to a different
// slot next time and old values would otherwise linger. The light matrix must already be the
// current modelview.
void ApplyOne(GLenum gl, const zvLight& l) {
  zvGL.enable(gl);
  float c[4];
  ScaledColour(c, l.ambient, l.intensity);
  zvGL.lightfv(gl, GL_AMBIENT, c);
  ScaledColour(c, l.diffuse, l.intensity);
  zvGL.lightfv(gl, GL_DIFFUSE, c);
  ScaledColour(c, l.specular, l.intensity);
  zvGL.lightfv(gl, GL_SPECULAR, c);

  float pos[4];
  if (l.type == kZvLightTarget) {
    // With w = 0 GL expects the vector towards the light, hence position minus target: a light at
    // (0, 10, 0) aimed at the origin gives (0, 1, 0).
    Normalize3(pos, l.position, l.target);
    pos[3] = 0.0f;
  } else if (l.type == kZvLightParallel || l.type == kZvLightRotation) {
    // The stored direction is the way the light travels, so it is negated to point towards the
    // source.
    pos[0] = -l.direction[0];
    pos[1] = -l.direction[1];
    pos[2] = -l.direction[2];
    pos[3] = 0.0f;
  } else {
    // The stored w goes along, so a light image can be directional by carrying w = 0.
    memcpy(pos, l.position, sizeof(pos));
  }
  zvGL.lightfv(gl, GL_POSITION, pos);

  float dir[3];
  // The cone axis runs from the light to its target, the reverse of the vector used for a target
  // light's position.
  if (l.type == kZvLightSpot)
    Normalize3(dir, l.target, l.position);
  else
    Copy3(dir, l.direction);
  zvGL.lightfv(gl, GL_SPOT_DIRECTION, dir);

  // Light images count as spots here so that their own exponent, cutoff and attenuation reach GL;
  // a cutoff of 180 turns the cone off for the other types.
  const bool spot = l.type == kZvLightSpot || l.type == kZvLightSpotRotation || l.type == kZvLightImage;
  zvGL.lightf(gl, GL_SPOT_EXPONENT, spot ? l.spotExponent : 0.0f);
  zvGL.lightf(gl, GL_SPOT_CUTOFF, spot ? l.spotCutoff : 180.0f);

  const bool attenuated = spot || l.type == kZvLightPoint;
  zvGL.lightf(gl, GL_CONSTANT_ATTENUATION, attenuated ? l.attenuation[0] : 1.0f);
  zvGL.lightf(gl, GL_LINEAR_ATTENUATION, attenuated ? l.attenuation[1] : 0.0f);
  zvGL.lightf(gl, GL_QUADRATIC_ATTENUATION, attenuated ? l.attenuation[2] : 0.0f);
}

}  // namespace

// Changes only the stored values; GL and zvShaderLights follow at the next zvApplyLights.
void zvInitLights() {
  for (zvLight& l : zvLights.slot) l = kDefaultLight;
  const float ambient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
  memcpy(zvLights.ambient, ambient, sizeof(ambient));
}

// The kind bits of code choose which form of the record is read, so code must match the zvMake
// function that filled it. The enable flag is not touched, and fields that the kind does not use
// keep their earlier values.
void zvSetLight(uint32_t slot, const zvLightDesc* d, uint32_t code) {
  zvLight* l = Slot(slot);
  if (!l) return;
  l->type = code;
  const uint32_t kind = code & kZvLightKindMask;
  if (kind == kZvLightImage) {
    const zvLightDescImage& r = d->image;
    // Image colours are final, so an intensity of 1 makes ScaledColour pass them unchanged.
    l->intensity = 1.0f;
    memcpy(l->ambient, r.ambient, sizeof(l->ambient));
    memcpy(l->diffuse, r.diffuse, sizeof(l->diffuse));
    memcpy(l->specular, r.specular, sizeof(l->specular));
    memcpy(l->position, r.position, sizeof(l->position));
    Copy3(l->direction, r.direction);
    l->spotExponent = r.spotExponent;
    l->spotCutoff = r.spotCutoff;
    Copy3(l->attenuation, r.attenuation);
    return;
  }
  // An unknown kind stops here, before colours are written, though its type is already stored.
  switch (kind) {
    case kZvLightParallel:
    case kZvLightPoint:
    case kZvLightSpot:
    case kZvLightSpotRotation:
    case kZvLightTarget:
    case kZvLightRotation:
      break;
    default:
      return;
  }
  // Only three components are copied, so the alphas in the slot survive, including one set by
  // zvSetLightDiffuseAlpha.
  Copy3(l->diffuse, d->head.color);
  Copy3(l->specular, d->head.color);
  l->intensity = d->head.intensity;
  SetRgb(l->ambient, 0.0f, 0.0f, 0.0f);
  switch (kind) {
    case kZvLightParallel:
      Copy3(l->direction, d->parallel.direction);
      break;
    case kZvLightPoint:
      SetPosition(l, d->point.position);
      SetFalloff(l, d->point.falloffStart, d->point.falloffEnd);
      break;
    case kZvLightSpot: {
      const zvLightDescSpot& r = d->spot;
      SetPosition(l, r.position);
      Copy3(l->target, r.target);
      SetSpotAngles(l, r.inner, r.outer);
      SetFalloff(l, r.falloffStart, r.falloffEnd);
      break;
    }
    case kZvLightSpotRotation: {
      const zvLightDescSpotRotation& r = d->spotRotation;
      SetPosition(l, r.position);
      SetRotation(l, r.order, r.angles);
      SetSpotAngles(l, r.inner, r.outer);
      SetFalloff(l, r.falloffStart, r.falloffEnd);
      break;
    }
    case kZvLightTarget:
      SetPosition(l, d->target.position);
      Copy3(l->target, d->target.target);
      l->rangeStart = d->target.rangeStart;
      l->rangeEnd = d->target.rangeEnd;
      break;
    // The position is kept in the slot, but ApplyOne sends only the direction for this type.
    case kZvLightRotation:
      SetPosition(l, d->rotation.position);
      SetRotation(l, d->rotation.order, d->rotation.angles);
      l->rangeStart = d->rotation.rangeStart;
      l->rangeEnd = d->rotation.rangeEnd;
      break;
  }
}

// Takes two passes over the slots: the first counts the enabled lights of each kind, the second
// hands them to GL grouped by kind. The groups must be sized first, because each one starts where
// the previous one ends.
void zvApplyLights() {
  zvGL.matrixMode(GL_MODELVIEW);
  // GL transforms a position or spot direction by the modelview current when it is set, so this
  // load has to come before ApplyOne. The previous modelview is overwritten and not restored.
  zvGL.loadMatrixf(zvLights.matrix.m);
  zvGL.lightModelfv(GL_LIGHT_MODEL_AMBIENT, zvLights.ambient);

  uint32_t count[4] = {};
  for (zvLight& l : zvLights.slot) {
    if (!l.enabled) continue;
    const Kind k = KindOf(l.type);
    // Lower slots win. A fifth light of a kind loses its stored enable flag, so it stays off in
    // later calls until it is enabled again, even if a place becomes free.
    if (k != kOther && count[k] == kPerKind) {
      l.enabled = 0;
      continue;
    }
    ++count[k];
  }
  zvShaderLightValues& s = zvShaderLights;
  s.parallelCount = static_cast<int32_t>(count[kParallel]);
  s.pointCount = static_cast<int32_t>(count[kPoint]);
  s.spotCount = static_cast<int32_t>(count[kSpot]);

  // Two parallel lights, one point, three spots and one other give first = {0, 2, 3, 6}: parallel
  // lights take GL lights 0 and 1, the point 2, the spots 3 to 5 and the other 6.
  const uint32_t first[4] = {0, count[kParallel], count[kParallel] + count[kPoint],
                             count[kParallel] + count[kPoint] + count[kSpot]};
  uint32_t next[4] = {};
  uint32_t applied = 0;
  for (const zvLight& l : zvLights.slot) {
    if (!l.enabled) continue;
    const Kind kind = KindOf(l.type);
    // The same k is the offset within the GL group and the index into the shader arrays, which
    // keeps the two in step.
    const uint32_t k = next[kind]++;
    ApplyOne(GL_LIGHT0 + first[kind] + k, l);
    ++applied;
    if (kind == kPoint) {
      s.pointFallOffEnd[k] = l.falloffEnd;
      s.pointFallOffScale[k] = FalloffScale(l);
    } else if (kind == kSpot) {
      s.spotFallOffEnd[k] = l.falloffEnd;
      s.spotFallOffScale[k] = FalloffScale(l);
      s.spotAngleScale[k] = SpotAngleScale(l);
    }
  }
  // The groups leave no gaps, so the GL lights from applied upwards are the unused ones.
  for (uint32_t n = applied; n < kZvLightSlots; ++n) zvGL.disable(GL_LIGHT0 + n);
}

void zvSetLightEnable(uint32_t slot, int32_t on) {
  if (zvLight* l = Slot(slot)) l->enabled = on;
}

void zvSetLightMatrix(const zvMatrix* m) {
  if (m)
    zvLights.matrix = *m;
  else
    zvMatIdentity(&zvLights.matrix);
}

// Sets the scene-wide ambient colour, not that of a slot, and leaves its alpha alone.
void zvSetAmbientLight(float r, float g, float b) { SetRgb(zvLights.ambient, r, g, b); }

void zvMakeParallelLight(zvLightDesc* d, const float colour[4], float intensity, const float dir[3]) {
  FillHead(&d->head, colour, intensity);
  Copy3(d->parallel.direction, dir);
}

void zvMakePointLight(zvLightDesc* d, const float colour[4], float intensity, const float pos[3], float start,
                      float end) {
  FillHead(&d->head, colour, intensity);
  Copy3(d->point.position, pos);
  d->point.falloffStart = start;
  d->point.falloffEnd = end;
}

void zvMakeSpotLight(zvLightDesc* d, const float colour[4], float intensity, const float pos[3], const float target[3],
                     zvAngle inner, zvAngle outer, float start, float end) {
  FillHead(&d->head, colour, intensity);
  zvLightDescSpot& r = d->spot;
  Copy3(r.position, pos);
  Copy3(r.target, target);
  r.inner = inner;
  r.outer = outer;
  r.falloffStart = start;
  r.falloffEnd = end;
}

void zvMakeSpotLightRotation(zvLightDesc* d, const float colour[4], float intensity, const float pos[3], int32_t order,
                             const zvAngle angles[3], zvAngle inner, zvAngle outer, float start, float end) {
  FillHead(&d->head, colour, intensity);
  zvLightDescSpotRotation& r = d->spotRotation;
  Copy3(r.position, pos);
  r.order = order;
  memcpy(r.angles, angles, sizeof(r.angles));
  r.inner = inner;
  r.outer = outer;
  r.falloffStart = start;
  r.falloffEnd = end;
}

// The record is written in its spot form, while zvSetLight reads d->target for kZvLightTarget, so
// the two layouts have to agree. The cone angles are not read for that type.
void zvMakeTargetLight(zvLightDesc* d, const float colour[4], float intensity, const float pos[3], const float target[3],
                       zvAngle inner, zvAngle outer, float start, float end) {
  zvMakeSpotLight(d, colour, intensity, pos, target, inner, outer, start, end);
}

// Written in the spot-rotation form and read as d->rotation, so those two layouts must agree as
// well.
void zvMakeRotationLight(zvLightDesc* d, const float colour[4], float intensity, const float pos[3], int32_t order,
                         const zvAngle angles[3], zvAngle inner, zvAngle outer, float start, float end) {
  zvMakeSpotLightRotation(d, colour, intensity, pos, order, angles, inner, outer, start, end);
}

void zvMakeLightImage(zvLightDesc* d, const float ambient[4], const float diffuse[4], const float specular[4],
                      const float position[4], const float direction[3], float exponent, float cutoff, float constant,
                      float linear, float quadratic) {
  zvLightDescImage& r = d->image;
  memcpy(r.ambient, ambient, sizeof(r.ambient));
  memcpy(r.diffuse, diffuse, sizeof(r.diffuse));
  memcpy(r.specular, specular, sizeof(r.specular));
  memcpy(r.position, position, sizeof(r.position));
  Copy3(r.direction, direction);
  r.spotExponent = exponent;
  r.spotCutoff = cutoff;
  r.attenuation[0] = constant;
  r.attenuation[1] = linear;
  r.attenuation[2] = quadratic;
}

// Changes the type alone; the fields that the new type reads, such as the target for a spot, must
// be set separately.
void zvSetLightType(uint32_t slot, uint32_t type) {
  if (zvLight* l = Slot(slot)) l->type = type;
}

void zvSetLightIntensity(uint32_t slot, float f) {
  if (zvLight* l = Slot(slot)) l->intensity = f;
}

void zvSetLightAmbient(uint32_t slot, float r, float g, float b) {
  if (zvLight* l = Slot(slot)) SetRgb(l->ambient, r, g, b);
}

void zvSetLightDiffuse(uint32_t slot, float r, float g, float b) {
  if (zvLight* l = Slot(slot)) SetRgb(l->diffuse, r, g, b);
}

void zvSetLightSpecular(uint32_t slot, float r, float g, float b) {
  if (zvLight* l = Slot(slot)) SetRgb(l->specular, r, g, b);
}

void zvSetLightColor(uint32_t slot, float r, float g, float b) {
  if (zvLight* l = Slot(slot)) {
    SetRgb(l->diffuse, r, g, b);
    SetRgb(l->specular, r, g, b);
  }
}

void zvSetLightDiffuseAlpha(uint32_t slot, float a) {
  if (zvLight* l = Slot(slot)) l->diffuse[3] = a;
}

// The stored angles are not updated, and a later zvSetLightRotation replaces this direction.
// Target lights and plain spots take theirs from position and target.
void zvSetLightDirection(uint32_t slot, float x, float y, float z) {
  if (zvLight* l = Slot(slot)) SetRgb(l->direction, x, y, z);
}

// Also resets w to 1, so a directional light image becomes positional.
void zvSetLightPosition(uint32_t slot, float x, float y, float z) {
  if (zvLight* l = Slot(slot)) {
    const float p[3] = {x, y, z};
    SetPosition(l, p);
  }
}

void zvSetLightTarget(uint32_t slot, float x, float y, float z) {
  if (zvLight* l = Slot(slot)) SetRgb(l->target, x, y, z);
}

void zvSetLightRotation(uint32_t slot, int32_t order, zvAngle ax, zvAngle ay, zvAngle az) {
  if (zvLight* l = Slot(slot)) {
    const zvAngle a[3] = {ax, ay, az};
    SetRotation(l, order, a);
  }
}

void zvSetLightSpotAngles(uint32_t slot, zvAngle inner, zvAngle outer) {
  if (zvLight* l = Slot(slot)) SetSpotAngles(l, inner, outer);
}

// Sets the GL cone alone: inner and outer keep feeding the shader scale, and a later
// zvSetLightSpotAngles overwrites both values.
void zvSetLightSpotParams(uint32_t slot, float exponent, float cutoff) {
  if (zvLight* l = Slot(slot)) {
    l->spotExponent = exponent;
    l->spotCutoff = cutoff;
  }
}

// These values stay in the slot; zvApplyLights does not read them.
void zvSetLightRange(uint32_t slot, float start, float end) {
  if (zvLight* l = Slot(slot)) {
    l->rangeStart = start;
    l->rangeEnd = end;
  }
}

// Recomputes the attenuation too, so it replaces factors given earlier to zvSetLightAttenuation.
void zvSetLightFalloff(uint32_t slot, float start, float end) {
  if (zvLight* l = Slot(slot)) SetFalloff(l, start, end);
}

// Leaves the falloff start and end alone, so the shader falloff values do not follow this change.
void zvSetLightAttenuation(uint32_t slot, float constant, float linear, float quadratic) {
  if (zvLight* l = Slot(slot)) {
    l->attenuation[0] = constant;
    l->attenuation[1] = linear;
    l->attenuation[2] = quadratic;
  }
}
