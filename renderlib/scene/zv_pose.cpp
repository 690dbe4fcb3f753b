// Rest poses, node track evaluation, pose sampling and blending.
#include "renderlib/scene/zv_pose.h"

#include <cstring>

#include "renderlib/scene/zv_keys.h"
#include "renderlib/scene/zv_quat.h"

namespace {

// Node poses are computed by starting from a node's rest values, letting the motion's tracks
// overwrite them, settling the rotation as a quaternion and storing the result. Layered sampling
// takes the same path but combines the result with a base pose according to a mode. Each sampling
// entry point first checks that the motion is a node motion and wraps the frame; a frame outside
// the motion gives the rest pose, or the base pose when layering. This pointer is shared state: it
// is set just before sampling, handed to the track scan, and keeps its value afterwards.
zvObject* g_poseObject = nullptr;

// Rest values of a node: translation, scale, the angles it keeps and (when
// q is given) their quaternion.
void RestValues(const zvNode* n, float t[3], float s[3], zvAngle angles[3], zvQuat* q) {
  memcpy(t, n->translation, 3 * sizeof(float));
  memcpy(s, n->scale, 3 * sizeof(float));
  // Under flag 2 the node's stored rotation is ignored.
  if (n->flags & 2) {
    angles[0] = angles[1] = angles[2] = 0;
    if (q) *q = zvQuat{0.0f, 0.0f, 0.0f, 1.0f};
    return;
  }
  // The mask covers bits 14 to 16, which include the aim and two-bone flags. Such nodes keep only
  // their first rest angle.
  const bool rollOnly = (n->flags & 0x1C000) != 0;
  angles[0] = n->rotation[0];
  angles[1] = rollOnly ? 0 : n->rotation[1];
  angles[2] = rollOnly ? 0 : n->rotation[2];
  if (q) zvQuatFromAngles(q, angles[0], angles[1], angles[2], n->flags);
}

// Unless a quaternion track wrote q, it is the quaternion of the angles:
// the rest angles (identity under flag 2) or those the angle tracks left.
// Three zero angles give the identity in every order.
inline void FinishRotation(zvNodeChannels* ch, uint32_t order) {
  if (ch->rRes & 2) return;
  // The OR is zero only when all three angles are zero, so one test covers them.
  if ((ch->angles[0] | ch->angles[1] | ch->angles[2]) == 0)
    ch->q = zvQuat{0.0f, 0.0f, 0.0f, 1.0f};
  else
    zvQuatFromAngles(&ch->q, ch->angles[0], ch->angles[1], ch->angles[2], order);
}

void Store(zvPoseNode* p, const float t[3], const zvQuat& q, const float s[3]) {
  p->translation.x = t[0];
  p->translation.y = t[1];
  p->translation.z = t[2];
  p->rotation = q;
  p->scale.x = s[0];
  p->scale.y = s[1];
  p->scale.z = s[2];
}

void CopyNode(zvPoseNode* dst, const zvPoseNode* src) {
  // Layering may run in place, with dst and base the same node; there is then nothing to copy.
  if (dst == src) return;
  dst->translation.x = src->translation.x;
  dst->translation.y = src->translation.y;
  dst->translation.z = src->translation.z;
  dst->rotation = src->rotation;
  dst->scale.x = src->scale.x;
  dst->scale.y = src->scale.y;
  dst->scale.z = src->scale.z;
}

// The motion at its own wrap: false when it is not a node motion or the
// frame lies outside it.
bool WrapMotion(const zvMotion* motion, float frame, float* f) {
  *f = frame;
  return zvWrapMotionFrame(f, motion->flags, motion->start, motion->end, frame) != 0;
}

// One node of a layered sampling; returns the resume index.
int32_t LayerNode(zvPoseNode* dst, const zvPoseNode* base, const zvNode* n, int32_t index, zvMotion* motion,
                  int32_t first, float f, int32_t mode) {
  int32_t tRes, rRes, sRes;
  float t[3], s[3];
  zvQuat q, restInv;
  const int32_t resume = zvEvalNodeTracks(&tRes, &rRes, &sRes, t, s, &q, &restInv, n, index, motion, first, f);
  const float* rt = n->translation;
  const float* rs = n->scale;
  // A copy, because dst may be the same node as base.
  const zvPoseNode b = *base;
  switch (mode) {
    case 0:
    case 1:
      // In modes 0 and 1 a node that no track touched keeps its base. If any channel has a track,
      // the whole node is replaced, and channels without one take rest values, not base values.
      if (!tRes && !rRes && !sRes) {
        CopyNode(dst, base);
        break;
      }
      // Mode 1 moves the translation by the base's offset from rest: track 5, base 3 and rest 2
      // give 6. Rotation and scale still replace the base.
      if (mode == 1)
        for (int c = 0; c < 3; c++) t[c] = t[c] + (&b.translation.x)[c] - rt[c];
      Store(dst, t, q, s);
      break;
    // Mode 2 works channel by channel and applies the track's change from rest on top of the base.
    // For scale this is a ratio: track 3, base 2 and rest 1.5 give 4. Channels without a track
    // keep the base value.
    case 2: {
      float ot[3], os[3];
      zvQuat oq = b.rotation;
      for (int c = 0; c < 3; c++) {
        ot[c] = tRes ? t[c] + (&b.translation.x)[c] - rt[c] : (&b.translation.x)[c];
        os[c] = sRes ? s[c] * (&b.scale.x)[c] / rs[c] : (&b.scale.x)[c];
      }
      if (rRes) {
        zvQuat rel;
        // The inverse rest rotation times the sampled one is the change from rest. A track that
        // sits at the rest rotation gives the identity here, which leaves the base rotation as it
        // was.
        zvQuatMultiply(&rel, &restInv, &q);
        zvQuatMultiply(&oq, &b.rotation, &rel);
      }
      Store(dst, ot, oq, os);
      break;
    }
    default:
      break;
  }
  return resume;
}

}  // namespace

zvObject* zvGetPoseObject() { return g_poseObject; }

void zvGetRestPoseNode(zvPoseNode* p, const zvObject* obj, int32_t node) {
  float t[3], s[3];
  zvAngle angles[3];
  zvQuat q;
  RestValues(&obj->nodes[node], t, s, angles, &q);
  Store(p, t, q, s);
}

// The pose array must have room for nodeCount entries.
void zvGetRestPose(zvPoseNode* pose, const zvObject* obj) {
  for (int32_t i = 0; i < obj->nodeCount; i++) zvGetRestPoseNode(&pose[i], obj, i);
}

// Samples one node's tracks over its rest values. The three results stay 0 for channels the scan
// did not report, and t, s and q then hold the rest values. The scan starts at first, and the
// returned index lets a caller going through the nodes in order continue from there.
int32_t zvEvalNodeTracks(int32_t* tRes, int32_t* rRes, int32_t* sRes, float t[3], float s[3], zvQuat* q,
                         zvQuat* restInverse, const zvNode* node, int32_t index, zvMotion* motion, int32_t first,
                         float frame) {
  zvNodeChannels ch;
  ch.q = zvQuat{0.0f, 0.0f, 0.0f, 1.0f};
  // The rest quaternion is built here only when its inverse is wanted; otherwise FinishRotation
  // derives the rotation from the angles after the scan.
  RestValues(node, ch.t, ch.s, ch.angles, restInverse ? &ch.q : nullptr);
  // The inverse must be taken before the scan, which may overwrite ch.q.
  if (restInverse) zvQuatInverse(restInverse, &ch.q);
  ch.tRes = ch.rRes = ch.sRes = 0;
  const uint32_t order = node->flags & kZvRotOrderMask;
  const int32_t resume = zvScanNodeTracks(&ch, nullptr, motion, index, order, first, frame, false, g_poseObject);
  FinishRotation(&ch, order);
  memcpy(t, ch.t, sizeof ch.t);
  memcpy(s, ch.s, sizeof ch.s);
  *q = ch.q;
  *tRes = ch.tRes;
  *rRes = ch.rRes;
  *sRes = ch.sRes;
  return resume;
}

void zvCalcMotionPose(zvPoseNode* pose, zvObject* obj, zvMotion* motion, float frame) {
  // Any other kind of motion leaves the pose untouched, so the caller's previous contents remain.
  if (!(motion->flags & kZvMotionNode)) return;
  float f;
  if (!WrapMotion(motion, frame, &f)) {
    zvGetRestPose(pose, obj);
    return;
  }
  // Set before sampling, because track evaluation passes this object on to the scan.
  g_poseObject = obj;
  zvSampleObjectPose(pose, obj, motion, f);
}

// Here p is the single output node, not the start of a pose array, while node still indexes the
// object.
void zvCalcMotionPoseNode(zvPoseNode* p, zvObject* obj, int32_t node, zvMotion* motion, float frame) {
  if (!(motion->flags & kZvMotionNode)) return;
  float f;
  if (!WrapMotion(motion, frame, &f)) {
    zvGetRestPoseNode(p, obj, node);
    return;
  }
  g_poseObject = obj;
  int32_t tRes, rRes, sRes;
  float t[3], s[3];
  zvQuat q;
  // The scan starts at 0 because there is no earlier node whose resume index could be used.
  zvEvalNodeTracks(&tRes, &rRes, &sRes, t, s, &q, nullptr, &obj->nodes[node], node, motion, 0, f);
  Store(p, t, q, s);
}

// Weight 0 gives a and 1 gives b; at 0.25, values 2 and 6 blend to 3. Translation and scale are
// linear, while rotation uses a spherical blend.
void zvBlendPoses(zvPoseNode* dst, const zvPoseNode* a, const zvPoseNode* b, int32_t count, float w) {
  const double wd = w;
  for (int32_t i = 0; i < count; i++) {
    // Both inputs are copied first, so dst may be the same array as a or b.
    const zvPoseNode x = a[i], y = b[i];
    const float* xt = &x.translation.x;
    const float* yt = &y.translation.x;
    const float* xs = &x.scale.x;
    const float* ys = &y.scale.x;
    float t[3], s[3];
    for (int c = 0; c < 3; c++) {
      t[c] = static_cast<float>(xt[c] + (static_cast<double>(yt[c]) - xt[c]) * wd);
      s[c] = static_cast<float>(xs[c] + (static_cast<double>(ys[c]) - xs[c]) * wd);
    }
    zvQuat q;
    zvQuatSlerp(&q, &x.rotation, &y.rotation, w);
    Store(&dst[i], t, q, s);
  }
}

void zvCalcMotionPoseLayered(zvPoseNode* dst, const zvPoseNode* base, zvObject* obj, zvMotion* motion, float frame,
                             int32_t mode) {
  if (!(motion->flags & kZvMotionNode)) return;
  float f;
  if (!WrapMotion(motion, frame, &f)) {
    if (dst != base)
      for (int32_t i = 0; i < obj->nodeCount; i++) CopyNode(&dst[i], &base[i]);
    return;
  }
  g_poseObject = obj;
  int32_t r = 0;
  // Each node's scan starts where the previous one stopped, so the loop has to run in ascending
  // node order from 0.
  for (int32_t i = 0; i < obj->nodeCount; i++) r = LayerNode(&dst[i], &base[i], &obj->nodes[i], i, motion, r, f, mode);
}

// Both dst and base point at this node's own entries, not at whole poses.
void zvCalcMotionPoseNodeLayered(zvPoseNode* dst, const zvPoseNode* base, zvObject* obj, int32_t node,
                                 zvMotion* motion, float frame, int32_t mode) {
  if (!(motion->flags & kZvMotionNode)) return;
  float f;
  if (!WrapMotion(motion, frame, &f)) {
    CopyNode(dst, base);
    return;
  }
  g_poseObject = obj;
  LayerNode(dst, base, &obj->nodes[node], node, motion, 0, f, mode);
}
