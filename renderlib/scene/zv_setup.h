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

// The client-layout copy (what zvSetUpObject does for objects with flag
// 0x10000, whatever the mode): header with flags |= 0x80, then everything,
// the extra list kinds included, copied into the block, standard lists'
// attribute arrays one by one. No buffer is made for client-side data; a
// list whose source lives in a GL buffer (entry 0x10 or 0x2) gets a new
// buffer filled from the source's, its offsets kept. Returns the bytes used;
// with dst null only measures, without GL calls. A buffer that cannot be
// made, filled or mapped fails it as zvSetUpObject fails.
uint32_t zvCalcObjectPackedSize(const zvObject* src);
uint32_t zvSetUpObjectPacked(zvObject* dst, const zvObject* src);
// Its list steps on their own: the entry table at dst (8-byte aligned), the
// lists after it; the bytes used, 0 after a failure (logged, its buffers
// deleted). A null dst only measures.
uint32_t zvSetUpVertexListsPacked(void* dst, const zvVertexListEntry* src, int32_t count);
uint32_t zvSetUpPrimListsPacked(void* dst, const zvPrimListEntry* src, int32_t count);

// Buffers for an object without copying it: an array buffer per present
// vertex list (entry 0x10, descriptors become offsets) and an element buffer
// per present primitive list (entry 0x2, strip starts become offsets), then
// flags |= 0x1000000. Lists already in a buffer are kept; an object with
// flag 0x10000 is left untouched. Mode bit 1 fills array buffers array by
// array. Every buffer is filled before anything in the object changes: on a
// failure the buffers are deleted, a line is logged, the object is as it was
// and false is returned. Released with zvReleaseObject.
bool zvSetUpObjectInPlace(zvObject* obj, uint32_t mode);
