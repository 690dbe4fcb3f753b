// Projection and viewport of the view block, and the frustum side planes
// derived from them.
#include "renderlib/gl/zv_view.h"

#include <cmath>

#include "renderlib/scene/zv_gl.h"

zvViewState zvView;

namespace {

// The library's projections put the far plane at depth 0; the GL wants +1.
// Clip z' = 2z + w keeps near at -1 and moves far to +1. Only the GL copy is
// converted, so that culling keeps working on the recorded matrix.
void LoadConverted(const zvMatrix* p) {
  zvMatrix g = *p;
  for (int c = 0; c < 4; ++c) g.m[c * 4 + 2] = 2.0f * p->m[c * 4 + 2] + p->m[c * 4 + 3];
  zvGL.matrixMode(GL_PROJECTION);
  zvGL.loadMatrixf(g.m);
}

void UnitPlane(float plane[2], float a, float t) {
  const float s = sqrtf(1.0f + t * t);
  plane[0] = a / s;
  plane[1] = t / s;
}

}  // namespace

void zvSetProjectionMatrix(const zvMatrix* p, uint32_t type) {
  zvView.projection = *p;
  zvView.projectionType = static_cast<int32_t>(type);
  zvCalcFrustumPlanes();
  LoadConverted(p);
}

void zvLoadProjectionMatrix(const zvMatrix* p) { LoadConverted(p); }

void zvCalcFrustumPlanes() {
  zvViewState& v = zvView;
  const float* m = v.projection.m;
  const float x0 = v.viewport[kZvViewX0], x1 = v.viewport[kZvViewX1];
  const float y0 = v.viewport[kZvViewY0], y1 = v.viewport[kZvViewY1];
  // Each side as a fraction of the half screen: the default rectangle ends
  // one pixel short of the right and bottom edges.
  const float top = (v.cy - y0) / v.cy, bottom = (y1 - v.cy) / v.cy;
  const float right = (x1 - v.cx) / v.cx, left = (v.cx - x0) / v.cx;
  if (v.projectionType == kZvProjectionOrtho) {
    const float hx = 1.0f / m[0], hy = 1.0f / m[5];
    const float ox = -m[12] / m[0], oy = -m[13] / m[5];
    v.planes[kZvPlaneTop][0] = hy * top;
    v.planes[kZvPlaneTop][1] = oy;
    v.planes[kZvPlaneBottom][0] = -hy * bottom;
    v.planes[kZvPlaneBottom][1] = oy;
    v.planes[kZvPlaneRight][0] = hx * right;
    v.planes[kZvPlaneRight][1] = ox;
    v.planes[kZvPlaneLeft][0] = -hx * left;
    v.planes[kZvPlaneLeft][1] = ox;
    return;
  }
  UnitPlane(v.planes[kZvPlaneTop], 1.0f, top / m[5]);
  UnitPlane(v.planes[kZvPlaneBottom], -1.0f, bottom / m[5]);
  UnitPlane(v.planes[kZvPlaneRight], 1.0f, right / m[0]);
  UnitPlane(v.planes[kZvPlaneLeft], -1.0f, left / m[0]);
}

void zvSetViewportRect(const float r[4]) {
  zvViewState& v = zvView;
  v.viewport[kZvViewX0] = r[0];
  v.viewport[kZvViewY0] = r[1];
  v.viewport[kZvViewX1] = r[2];
  v.viewport[kZvViewY1] = r[3];
  v.viewportRel[kZvViewX1] = r[2] - v.cx;
  v.viewportRel[kZvViewX0] = r[0] - v.cx;
  v.viewportRel[kZvViewY1] = r[3] - v.cy;
  v.viewportRel[kZvViewY0] = r[1] - v.cy;
  zvCalcFrustumPlanes();
}

void zvSetNearFar(float near, float far) {
  zvView.near = near;
  zvView.far = far;
}
