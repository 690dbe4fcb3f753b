// Object set-up: a loaded object (zv_object.h) copied into one self-contained
// run-time block, rigid vertex and index data moved into GL buffer objects.
// Measuring and writing run the same code: a null destination only measures
// and makes no GL call. GL calls go through zvGL (zv_gl.h).
#pragma once
#include <cstdint>

#include "renderlib/scene/zv_object.h"

enum : uint32_t {
  kZvSetUpClientSkinned = 0x1,    // skinned lists stay in the block
  kZvSetUpSeparateArrays = 0x2,   // each attribute array handled on its own
};

// Bytes zvSetUpObject will write for src and mode.
uint32_t zvCalcObjectSetUpSize(const zvObject* src, uint32_t mode);
// Writes the run-time copy of src at dst (8-byte aligned, at least the
// measured size) and creates its buffers; returns the bytes used. With dst
// null only measures. A buffer that cannot be created, filled or mapped
// fails the set-up: every buffer it made is deleted, a line is logged and 0
// is returned.
uint32_t zvSetUpObject(zvObject* dst, const zvObject* src, uint32_t mode);
// Deletes the array buffers of vertex-list entries with 0x10 and the element
// buffers of primitive-list entries with 0x2; the block belongs to the caller.
void zvReleaseObject(zvObject* obj);
