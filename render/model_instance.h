// The drawable state every task object carries.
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

// Releases the work slot when one is held, then zeroes the whole instance.
void ClearModelInstance(ModelInstance* instance);
