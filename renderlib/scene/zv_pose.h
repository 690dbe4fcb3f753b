// Poses: one translation, rotation and scale per node of an object, sampled
// from a node motion or taken from the nodes' rest values, and blended.
//
// Pose arrays belong to the caller and hold the object's node count of
// records, indexed by node. The fourth words of translation and scale are
// never written or read. Nothing allocates; the samplers remember the last
// object they were called with (reported in event records).
#pragma once
#include <cstdint>

#include "renderlib/scene/zv_motion.h"
#include "renderlib/scene/zv_object.h"
#include "renderlib/scene/zv_types.h"

struct zvPoseNode {
  zvVec4 translation;
  zvQuat rotation;  // unit quaternion
  zvVec4 scale;
};
static_assert(sizeof(zvPoseNode) == 48, "zvPoseNode");

// Rest pose: the node's translation and scale; rotation identity under node
// flag 2, else the node's angles in its rotation order (aim and two-bone
// nodes keep only the angle about x).
void zvGetRestPose(zvPoseNode* pose, const zvObject* obj);
void zvGetRestPoseNode(zvPoseNode* p, const zvObject* obj, int32_t node);

// The node's rest values overwritten by its tracks at frame (already wrapped
// by the motion), scanning from track first. tRes, rRes and sRes get the
// OR of the evaluators' results (rRes 1: angles only, q rebuilt from them;
// 2 or 3: a quaternion track wrote q). restInverse, when given, receives the
// inverse of the rest rotation. Returns the resume track index.
int32_t zvEvalNodeTracks(int32_t* tRes, int32_t* rRes, int32_t* sRes, float t[3], float s[3], zvQuat* q,
                         zvQuat* restInverse, const zvNode* node, int32_t index, zvMotion* motion, int32_t first,
                         float frame);

// The motion at frame into every node of pose. A motion that is not a node
// motion leaves the pose untouched; a frame outside the motion gives the
// rest pose.
void zvCalcMotionPose(zvPoseNode* pose, zvObject* obj, zvMotion* motion, float frame);
void zvCalcMotionPoseNode(zvPoseNode* p, zvObject* obj, int32_t node, zvMotion* motion, float frame);

// dst = a blended toward b by w: translation and scale linearly, rotation by
// zvQuatSlerp. dst may be a or b.
void zvBlendPoses(zvPoseNode* dst, const zvPoseNode* a, const zvPoseNode* b, int32_t count, float w);

// The motion laid over a base pose. Mode 0: animated nodes take the motion's
// values; 1: the same with translation relative to the rest; 2: channel by
// channel, every written channel applied relative to the rest pose; other
// modes write nothing. Outside the motion dst = base.
void zvCalcMotionPoseLayered(zvPoseNode* dst, const zvPoseNode* base, zvObject* obj, zvMotion* motion, float frame,
                             int32_t mode);
void zvCalcMotionPoseNodeLayered(zvPoseNode* dst, const zvPoseNode* base, zvObject* obj, int32_t node,
                                 zvMotion* motion, float frame, int32_t mode);

// The object of the last sampling call.
zvObject* zvGetPoseObject();
