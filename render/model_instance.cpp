/*
 * Ties a drawable instance to a model row and a work slot of the manager, then picks and advances
 * its motions. The instance keeps row and slot numbers instead of pointers, and the lookups here
 * turn them back into rows on demand, answering null once the slot has been freed. SetModel must
 * come first, since the motion setters and StepMotion do nothing unless GetInstanceModel finds a
 * row. Frame positions live in the instance, but a material work copy lives in the shared model
 * row.
 */
#include "render/model_instance.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "render/model_manager.h"

namespace {
constexpr uint32_t kSlotIndexMask = 0xFFFF;

uint32_t SlotIndex(const ModelInstance* i) { return i->work_slot & kSlotIndexMask; }
uint32_t SlotGeneration(const ModelInstance* i) { return i->work_slot >> 16; }

template <class T>
T* Buffer(uint32_t count) {
  // A count of zero still allocates one element, because a null palette is what marks a slot as
  // free.
  return static_cast<T*>(calloc(count ? count : 1, sizeof(T)));
}

bool AllocateWork(InstanceWork* w, const zvObject* object) {
  uint32_t nodes = object->nodeCount > 0 ? static_cast<uint32_t>(object->nodeCount) : 0;
  uint32_t palette = object->paletteSize > 0 ? static_cast<uint32_t>(object->paletteSize) : 0;
  w->palette = Buffer<zvMatrix>(palette);
  w->nodeFlags = Buffer<uint32_t>(nodes);
  w->blendPose = Buffer<zvPoseNode>(nodes);
  w->poseCopy = Buffer<zvPoseNode>(nodes);
  w->currentPose = Buffer<zvPoseNode>(nodes);
  w->nodeMatrices = Buffer<zvMatrix>(nodes);
  w->secondMatrices = Buffer<zvMatrix>(nodes);
  return w->palette != nullptr;
}

const MotionEntry* InstanceMotion(const ModelInstance* i) {
  const ModelManager* m = GetModelManager();
  if (!(i->flags & kInstanceMotionSet) || i->motion < 0 || static_cast<uint32_t>(i->motion) >= kMaxMotions) return nullptr;
  const MotionEntry* e = &m->motions[i->motion];
  return e->motion ? e : nullptr;
}
}  // namespace

InstanceWork* GetInstanceWork(const ModelInstance* instance) {
  if (!instance || !(instance->flags & kInstanceWorkHeld)) return nullptr;
  uint32_t slot = SlotIndex(instance);
  if (slot >= kInstanceWorkSlots) return nullptr;
  InstanceWork* w = &GetModelManager()->work[slot];
  // Only the low 16 bits of the generation fit in the instance, so both sides are compared at that
  // width: a slot at generation 0x10002 matches a stored 2.
  if (!w->palette || (w->generation & kSlotIndexMask) != SlotGeneration(instance)) return nullptr;
  return w;
}

ModelEntry* GetInstanceModel(const ModelInstance* instance) {
  if (!GetInstanceWork(instance) || instance->model >= kMaxModels) return nullptr;
  ModelEntry* e = &GetModelManager()->models[instance->model];
  return e->object ? e : nullptr;
}

void FreeInstanceWork(uint32_t slot) {
  if (slot >= kInstanceWorkSlots) return;
  InstanceWork* w = &GetModelManager()->work[slot];
  bool held = w->palette != nullptr;
  free(w->palette);
  free(w->nodeFlags);
  free(w->blendPose);
  free(w->poseCopy);
  free(w->currentPose);
  free(w->nodeMatrices);
  free(w->secondMatrices);
  // Only a slot that was in use moves on a generation; for an empty one no instance holds a number
  // that has to go stale.
  uint32_t generation = w->generation + (held ? 1 : 0);
  memset(w, 0, sizeof *w);
  w->generation = generation;
}

void ClearModelInstance(ModelInstance* instance) {
  if (instance == nullptr) return;
  // A stale instance must not free its slot, which may belong to another instance by now. The
  // flags are read here, so the instance has to be zeroed or bound earlier, not raw memory.
  if (GetInstanceWork(instance)) FreeInstanceWork(SlotIndex(instance));
  memset(instance, 0, sizeof *instance);
}

void SetModel(ModelInstance* instance, const char* name) {
  ClearModelInstance(instance);
  if (!name || !*name) return;
  ModelManager* m = GetModelManager();
  int32_t row = -1;
  for (uint32_t i = 0; i < m->modelCount && i < kMaxModels; i++)
    if (m->models[i].object && strcmp(m->models[i].name, name) == 0) row = static_cast<int32_t>(i);
  if (row < 0) return;
  instance->flags = kInstanceBound;
  instance->alpha = 1.0f;
  instance->scale = 1.0f;
  instance->model = static_cast<uint32_t>(row);
  // Row 0 is a real motion, so the zero left by clearing cannot stand for none.
  instance->motion = -1;
  for (uint32_t s = 0; s < kInstanceWorkSlots; s++) {
    InstanceWork* w = &m->work[s];
    if (w->palette) continue;
    if (!AllocateWork(w, m->models[row].object)) {
      FreeInstanceWork(s);
      return;
    }
    // Slot 5 at generation 3 is stored as 0x00030005.
    instance->work_slot = s | (w->generation & kSlotIndexMask) << 16;
    instance->flags |= kInstanceWorkHeld;
    return;
  }
}

void SetMotion(ModelInstance* instance, const char* name) { SetMotionBlend(instance, name, 0.0f); }

void SetMotionBlend(ModelInstance* instance, const char* name, float blend_frames) {
  if (!name || !*name || !GetInstanceModel(instance)) return;
  ModelManager* m = GetModelManager();
  for (uint32_t i = 0; i < m->motionCount && i < kMaxMotions; i++) {
    const MotionEntry& e = m->motions[i];
    if (!e.motion || strcmp(e.name, name) != 0 || static_cast<int32_t>(i) == instance->motion) continue;
    instance->flags |= kInstanceMotionSet;
    instance->frame = -1.0f;
    // A blend needs an earlier motion to start from. Against a motion ending at frame 30, a
    // request of 45 frames is cut to 29 and one of 10 is kept.
    if (instance->motion >= 0)
      instance->blend_frames = blend_frames < e.motion->end ? blend_frames : e.motion->end - 1.0f;
    else
      instance->blend_frames = 0.0f;
    instance->motion = static_cast<int32_t>(i);
  }
}

void SetMaterialMotion(ModelInstance* instance, const char* name) {
  ModelManager* m = GetModelManager();
  ModelEntry* e = GetInstanceModel(instance);
  if (!name || !e || m->materialMotionCount == 0) return;
  for (uint32_t i = 0; i < m->materialMotionCount && i < kMaxMaterialMotions; i++) {
    const MotionEntry& mm = m->materialMotions[i];
    if (!mm.material || strcmp(mm.name, name) != 0) continue;
    // Go back to the base object first: a model has one copy at most, and if the new one cannot be
    // made it draws with its own materials.
    if (e->other) {
      free(e->object);
      e->object = e->other;
      e->other = nullptr;
    }
    const uint32_t bytes = zvCalcMaterialCopySize(e->base, mm.material);
    void* copy = bytes ? calloc(1, bytes) : nullptr;
    if (!copy || zvCopyMaterials(copy, e->base, mm.material) == 0) {
      printf("SetMaterialMotion: no work copy for material motion \"%s\"\n", name);
      free(copy);
      return;
    }
    e->object = static_cast<zvObject*>(copy);
    // A non-null other tells ReleaseModel and DropMaterialCopy that object is a separate block to
    // free.
    e->other = e->base;
    e->copyMotion = mm.material;
    instance->material_motion = i;
    // The node motion restarts too; the first StepMotion then takes material_frame from -1 to 0.
    instance->frame = -1.0f;
    instance->material_frame = -1.0f;
  }
}

int32_t GetMotionLastFrame(const ModelInstance* instance) {
  const MotionEntry* e = GetInstanceModel(instance) ? InstanceMotion(instance) : nullptr;
  return e ? static_cast<int32_t>(e->motion->end) : -1;
}

const zvMaterialMotion* GetInstanceMaterialMotion(const ModelInstance* instance) {
  const ModelEntry* e = GetInstanceModel(instance);
  if (!e || !e->other || instance->material_motion >= kMaxMaterialMotions) return nullptr;
  const zvMaterialMotion* mm = GetModelManager()->materialMotions[instance->material_motion].material;
  // Another instance may have had the shared copy remade for a different motion, which this one's
  // frames do not fit.
  return mm && mm == e->copyMotion ? mm : nullptr;
}

void StepMotion(ModelInstance* instance) {
  if (!GetInstanceModel(instance)) return;
  if (const MotionEntry* e = InstanceMotion(instance)) {
    instance->frame += e->motion->frameRate / 60.0f;
    // At a rate of 30 the frame moves 0.5 per update. Wrapping drops the overshoot: with an end of
    // 30, 29.75 becomes 30.25 and then start.
    if (instance->frame >= e->motion->end) instance->frame = e->motion->start;
  }
  // Material motions carry no rate of their own: one frame per update.
  if (const zvMaterialMotion* mm = GetInstanceMaterialMotion(instance)) {
    instance->material_frame += 1.0f;
    if (instance->material_frame >= mm->end) instance->material_frame = mm->start;
  }
}
