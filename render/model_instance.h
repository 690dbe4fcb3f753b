// Model instances: the drawable state every task object carries, bound to a
// loaded model with a work slot of the model manager, playing a node motion
// and a material motion.
#pragma once
#include <cstdint>

#include "renderlib/scene/zv_types.h"

enum ModelInstanceFlag : uint32_t {
  kInstanceBound = 1,
  kInstanceMotionSet = 2,
  kInstanceWorkHeld = 4,
};

struct ModelInstance {
  uint32_t model;
  // Slot index in the low 16 bits, the slot's generation at binding above:
  // after the slot is freed (ReleaseScene) the instance no longer owns it.
  uint32_t work_slot;
  uint32_t flags;
  int32_t motion;
  float frame;
  uint32_t material_motion;
  float material_frame;
  float blend_frames;
  float alpha;
  float view_depth;
  float far_fade_distance;
  float node_cull_distance;
  float near_fade_distance;
  float scale;
  uint8_t fog_record;
  uint8_t shadow_receive;
  uint8_t light_set;
  uint8_t drawn;
  zvMatrix view_matrix;
};

struct InstanceWork;
struct ModelEntry;
struct zvMaterialMotion;

// Releases the work slot when the instance still owns one, then zeroes the
// whole instance.
void ClearModelInstance(ModelInstance* instance);
// Binds to the last loaded model of that name (a scene model shadows a
// static one) and takes the first free work slot. A null or unknown name,
// or a row without an object, leaves the instance zeroed and unbound; with
// every slot taken it is bound without flag 4 (never posed or drawn).
void SetModel(ModelInstance* instance, const char* name);
// Changes the motion (the last row of that name), blending over blend
// frames when a motion was playing (at most the new motion's end - 1).
// The motion already playing, an empty name or an unknown one change
// nothing; so does an unbound instance.
void SetMotion(ModelInstance* instance, const char* name);
void SetMotionBlend(ModelInstance* instance, const char* name, float blend_frames);
// Starts a material motion: the model gets a work copy of its materials
// made for that motion (replacing an earlier copy), which every instance of
// the model draws with.
void SetMaterialMotion(ModelInstance* instance, const char* name);
// -1 without a motion, else the motion's end frame truncated.
int32_t GetMotionLastFrame(const ModelInstance* instance);
// One game update: the frame by rate / 60, wrapping to the start at the
// end frame; the material frame by one frame while the model's work copy
// is the one made for this instance's material motion.
void StepMotion(ModelInstance* instance);
// Frees the seven buffers of the slot, zeroes it and bumps its generation.
void FreeInstanceWork(uint32_t slot);

// The instance's work slot, or null when it holds none or the slot has
// been freed since it was bound.
InstanceWork* GetInstanceWork(const ModelInstance* instance);
// The bound model row, or null when unbound or stale.
ModelEntry* GetInstanceModel(const ModelInstance* instance);
// The material motion to apply before drawing: the instance's, when the
// model's work copy was made for it; else null.
const zvMaterialMotion* GetInstanceMaterialMotion(const ModelInstance* instance);
