// Material motions: colour, shininess and texture parameters of an object's
// materials animated over frames.
//
// The object's own materials are shared by every instance of a model, so a
// motion is applied to a work copy: the object header, its material table,
// and exactly the records, colour blocks and texture arrays the motion
// animates (everything else stays shared with the object). Every apply
// first restores the copied values from the object, then writes the
// motion's values at the frame. Only blocks the copy owns are ever written,
// whatever motion is applied to it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "renderlib/scene/zv_object.h"

enum : uint32_t {
  kZvMotionKindMaterial = 16,  // flags & 0x1F
};

// Chunk payload of a "ZQMA" chunk: a 20-byte header and 40-byte tracks.
struct zvFileMaterialMotion {
  uint32_t flags;  // bits 0-4 kind (16), 0x40 range-plus-one-step, 0x1F0000 play mode
  float start;
  float end;
  int32_t trackCount;
  uint32_t tracks;
};

struct zvFileMaterialTrack {
  uint32_t word0;  // parameter id in bits 8-31
  uint32_t word1;  // key format (& 0xE77), 0x40, play mode (& 0x1F0000)
  int16_t material;
  int16_t texture;
  float rangeStart;  // the track's own wrap range
  float rangeEnd;
  float word20[2];
  int32_t keyCount;
  uint32_t reserved;
  uint32_t keys;
};

static_assert(sizeof(zvFileMaterialMotion) == 20 && sizeof(zvFileMaterialTrack) == 40, "material motion");

struct zvMaterialTrack {
  uint32_t word0;
  uint32_t word1;
  int16_t material;
  int16_t texture;
  float rangeStart;
  float rangeEnd;
  float word20[2];
  int32_t keyCount;
  uint32_t reserved;
  const void* keys;
};

struct zvMaterialMotion {
  uint32_t flags;
  float start;
  float end;
  int32_t trackCount;
  zvMaterialTrack* tracks;  // sorted by material index
};

// Parameter ids (word 0 & 0xFFFFFF00).
enum : uint32_t {
  kZvMatDiffuseR = 0x200,
  kZvMatDiffuseG = 0x400,
  kZvMatDiffuseB = 0x800,
  kZvMatDiffuseRGB = 0xE00,
  kZvMatDiffuseA = 0x1000,
  kZvMatSpecularR = 0x2000,
  kZvMatSpecularG = 0x4000,
  kZvMatSpecularB = 0x8000,
  kZvMatSpecularRGB = 0xE000,
  kZvMatSpecularLevel = 0x10000,
  kZvMatShininess = 0x20000,
  kZvMatAmbientR = 0x40000,
  kZvMatAmbientG = 0x80000,
  kZvMatAmbientB = 0x100000,
  kZvMatAmbientRGB = 0x1C0000,
  kZvMatTexIndex = 0x200000,
  kZvMatTexEnv = 0x400000,
  kZvMatTexOffsetU = 0x800000,
  kZvMatTexOffsetV = 0x1000000,
  kZvMatTexOffsetUV = 0x1800000,
  kZvMatValue = 0x2000000,
};

// The motion payload at payload; null (logged "<who>: <file>: <reason>")
// when a record fails its checks. Free with free().
zvMaterialMotion* zvReadMaterialMotion(const zvFileData* file, uint32_t payload, const char* who);
// The first "ZQMA" chunk of a whole file: 0 with *motion set (null when the
// file has none), 1 for a bad file (logged, *motion null).
int zvLocateMaterialMotion(zvMaterialMotion** motion, const void* file, size_t size, const char* name);

// Bytes zvCopyMaterials writes for obj and motion (null: every material
// whole); 0 (logged) for a copy past 32-bit sizes.
uint32_t zvCalcMaterialCopySize(const zvObject* obj, const zvMaterialMotion* motion);
// Builds the work copy at dst (8-aligned, the measured size); the bytes
// written, or 0 (logged, dst untouched) where the measure gives 0.
uint32_t zvCopyMaterials(void* dst, const zvObject* obj, const zvMaterialMotion* motion);
// Restores the animated values of copy from obj, then applies motion at
// frame. A motion that is not a material motion does nothing.
void zvApplyMaterialMotion(zvObject* copy, const zvObject* obj, const zvMaterialMotion* motion, float frame);

// One track wrapped over its range and evaluated; 1 with out written, 0
// when the frame is outside or the format is not accepted.
int zvEvalMaterialTrackScalar(float* out, const zvMaterialTrack* track, float frame);
int zvEvalMaterialTrackVector(float out[3], const zvMaterialTrack* track, float frame);
int zvEvalMaterialTrackPair(float out[2], const zvMaterialTrack* track, float frame);
int zvEvalMaterialTrackInt(uint32_t* out, const zvMaterialTrack* track, float frame);
int zvEvalMaterialTrackIndex(uint32_t* out, const zvMaterialTrack* track, float frame);

// Bytes of one key of track for its parameter and format; 0 when such a
// track is never evaluated.
uint32_t zvMaterialTrackKeySize(uint32_t word0, uint32_t word1);
