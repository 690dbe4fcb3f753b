// The demo rig, read once per process: the object the motion targets pose.
#pragma once
#include "renderlib/scene/zv_object.h"

// The rig model as read (nodes, materials); owned by the process.
zvObject* FuzzRigObject();
// The same set up with its skinned lists in the block (material motions
// work on a set-up copy); made through the in-memory GL table.
zvObject* FuzzRigSetUp();
