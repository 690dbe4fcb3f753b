// Sphere and box clip codes and the object visibility tests.
#include "renderlib/gl/zv_frustum.h"

#include <cmath>

#include "renderlib/gl/zv_view.h"
#include "renderlib/scene/zv_hierarchy.h"
#include "renderlib/scene/zv_math.h"

namespace {

// Crossings as collected; the clip code keeps bits 1 to 5.
enum : uint32_t {
  kHitNear = 0x104,
  kHitFar = 0x208,
  kHitRight = 0x1000,
  kHitLeft = 0x2000,
  kHitTop = 0x4000,
  kHitBottom = 0x8000,
  kCodeBits = 0x3e,
};

// Where the object tests' motion track scan resumes.
int32_t gTrackCursor = 0;

// Half extents of the tested volume: one radius for a sphere, or per tested
// direction the box's extent along it.
struct Extent {
  const float* axes;  // null for a sphere; else the box's three scaled axis images, 3 floats each
  float r;

  float Depth() const {
    if (!axes) return r;
    return fabsf(axes[2]) + fabsf(axes[5]) + fabsf(axes[8]);
  }
  // Along (p x lateral + q x z), lateral being x (k = 0) or y (k = 1).
  float Plane(int k, float p, float q) const {
    if (!axes) return r;
    float s = 0.0f;
    for (int a = 0; a < 3; ++a) s += fabsf(p * axes[a * 3 + k] + q * axes[a * 3 + 2]);
    return s;
  }
  float Lateral(int k) const {
    if (!axes) return r;
    return fabsf(axes[k]) + fabsf(axes[3 + k]) + fabsf(axes[6 + k]);
  }
};

uint32_t Clip(const float centre[3], const Extent& e, const zvMatrix* m) {
  const zvViewState& v = zvView;
  zvVec c;
  const zvVec local = {centre[0], centre[1], centre[2]};
  zvVecTransformPoint(&c, m, &local);
  const float n = v.near, f = v.far;
  uint32_t hits = 0;
  const float rz = e.Depth();
  if (c.z > rz - n || c.z < -f - rz) return kZvClipOutside;
  if (c.z > -n - rz) hits |= kHitNear;
  if (c.z < rz - f) hits |= kHitFar;
  if (v.projectionType == kZvProjectionOrtho) {
    // Stored (signed half extent, centre): past the top and right when above
    // the extent, past the bottom and left when below it.
    struct Side {
      int plane, k;
      bool high;
      uint32_t hit;
    } const sides[4] = {{kZvPlaneTop, 1, true, kHitTop},
                        {kZvPlaneBottom, 1, false, kHitBottom},
                        {kZvPlaneRight, 0, true, kHitRight},
                        {kZvPlaneLeft, 0, false, kHitLeft}};
    for (const Side& s : sides) {
      const float* p = v.planes[s.plane];
      const float r = e.Lateral(s.k);
      const float d = (s.k ? c.y : c.x) - p[0] - p[1];
      if (s.high ? d > r : d < -r) return kZvClipOutside;
      if (s.high ? d > -r : d < r) hits |= s.hit;
    }
  } else {
    struct Side {
      int plane, k;
      uint32_t hit;
    } const sides[4] = {{kZvPlaneRight, 0, kHitRight},
                        {kZvPlaneLeft, 0, kHitLeft},
                        {kZvPlaneTop, 1, kHitTop},
                        {kZvPlaneBottom, 1, kHitBottom}};
    for (const Side& s : sides) {
      const float* p = v.planes[s.plane];
      const float r = e.Plane(s.k, p[0], p[1]);
      const float d = p[0] * (s.k ? c.y : c.x) + p[1] * c.z;
      if (d > r) return kZvClipOutside;
      if (d > -r) hits |= s.hit;
    }
  }
  return hits ? (hits & kCodeBits) : kZvClipInside;
}

// W x the root node's translation, rotation and offset matrix.
void PlaceRoot(zvMatrix* w, const zvNode& root) {
  if (!(root.flags & kZvNodeNoTrans)) zvMatMulTrans(w, w, root.translation[0], root.translation[1], root.translation[2]);
  if (!(root.flags & kZvNodeNoRot)) {
    const zvAngle* a = root.rotation;
    switch (root.flags & 0xF00) {
      case 0x100:
        zvMatMulRotXZY(w, w, a[0], a[1], a[2]);
        break;
      case 0x400:
        zvMatMulRotZXY(w, w, a[0], a[1], a[2]);
        break;
      default:
        zvMatMulRotXYZ(w, w, a[0], a[1], a[2]);
        break;
    }
  }
  if (!(root.flags & kZvNodeNoOffset)) zvMatMultiply(w, w, &root.offset);
}

int32_t SphereResult(const zvObject* obj, const zvMatrix* w) {
  if (obj->radius == 0.0f) return kZvObjectCrossing;
  const uint32_t code = zvClipSphere(obj->center, obj->radius * zvGetMatrixMaxScale(w), w);
  if (code == kZvClipOutside) return kZvObjectOutside;
  if (code == kZvClipInside) return kZvObjectInside;
  return kZvObjectCrossing;
}

}  // namespace

uint32_t zvClipSphere(const float centre[3], float r, const zvMatrix* m) { return Clip(centre, {nullptr, r}, m); }

uint32_t zvClipBox(const float centre[3], float hx, float hy, float hz, const zvMatrix* m) {
  const float* a = m->m;
  const float axes[9] = {hx * a[0], hx * a[1], hx * a[2], hy * a[4], hy * a[5], hy * a[6], hz * a[8], hz * a[9], hz * a[10]};
  return Clip(centre, {axes, 0.0f}, m);
}

uint32_t zvClipNodeBox(const zvNode* node, const zvMatrix* m) {
  return zvClipBox(node->boundCenter, node->boundHalf[0], node->boundHalf[1], node->boundHalf[2], m);
}

uint32_t zvClipSphereScaled(const float centre[3], float r, const zvMatrix* m) {
  if (r == 0.0f) return 0;
  return zvClipSphere(centre, r * zvGetMatrixMaxScale(m), m);
}

uint32_t zvClipSphereByScale(const float centre[3], float r, const zvMatrix* m, float scale) {
  if (r == 0.0f) return 0;
  return zvClipSphere(centre, r * scale, m);
}

int32_t zvCheckObjectVisible(const zvObject* obj, const zvMatrix* modelview) {
  zvMatrix w = *modelview;
  PlaceRoot(&w, obj->nodes[0]);
  return SphereResult(obj, &w);
}

int32_t zvCheckObjectVisibleMotion(const zvObject* obj, const zvMotion* motion, float frame,
                                   const zvMatrix* modelview) {
  if (!motion) return zvCheckObjectVisible(obj, modelview);
  if (!(motion->flags & 1)) return kZvObjectNotNodeMotion;
  gTrackCursor = 0;
  float wrapped = frame;
  if (!zvWrapMotionFrame(&wrapped, motion->flags, motion->start, motion->end, frame))
    return zvCheckObjectVisible(obj, modelview);
  return zvCheckObjectVisibleMotionAt(obj, motion, wrapped, modelview);
}

int32_t zvCheckObjectVisibleMotionAt(const zvObject* obj, const zvMotion* motion, float frame,
                                     const zvMatrix* modelview) {
  zvMatrix w = *modelview;
  // The evaluator takes the motion as writable for its event records; the
  // visibility test only reads it.
  gTrackCursor = zvApplyNodeMotion(&w, nullptr, modelview, &obj->nodes[0], 0, const_cast<zvMotion*>(motion),
                                   gTrackCursor, frame);
  return SphereResult(obj, &w);
}
