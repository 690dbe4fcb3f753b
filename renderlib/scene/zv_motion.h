// Node motions: the motion and track records, the motion reader, frame
// wrapping by play mode, track selection, the channel evaluators, event and
// switch tracks, and one node's matrix straight from its tracks.
//
// A motion file holds a 24-byte header and 40-byte tracks (zvFileMotion,
// zvFileMotionTrack) whose pointer words are offsets into the data area.
// zvReadMotion checks every record and every key array the evaluators read
// and builds native records (zvMotion, zvMotionTrack) with real pointers;
// nothing after it checks again. Evaluation allocates nothing and keeps no
// state besides the two motion settings.
#pragma once
#include <cstddef>
#include <cstdint>

#include "renderlib/scene/zv_object.h"
#include "renderlib/scene/zv_types.h"

enum : uint32_t {
  // Motion header flags.
  kZvMotionKindMask = 0x1F,
  kZvMotionNode = 0x1,       // kind bit 0: a node motion
  kZvMotionMaterial = 16,    // a material motion
  kZvMotionStepRule = 0x40,  // range plus one frame step (header or track word 1)

  // Play modes (header flags or track word 1).
  kZvPlayModeMask = 0x1F0000,
  kZvPlayOnce = 0x10000,
  kZvPlayClamp = 0x20000,
  kZvPlayLoop = 0x40000,
  kZvPlayPingPong = 0x80000,

  // Channels of track word 0, by group.
  kZvChanTransX = 0x100,
  kZvChanTransY = 0x200,
  kZvChanTransZ = 0x400,
  kZvChanTransXYZ = 0x700,
  kZvChanTransMask = 0x700,
  kZvChanRotX = 0x800,
  kZvChanRotY = 0x1000,
  kZvChanRotZ = 0x2000,
  kZvChanRotXYZ = 0x3800,
  kZvChanRotQuat = 0x4000,
  kZvChanRotMask = 0x7800,
  kZvChanScaleX = 0x8000,
  kZvChanScaleY = 0x10000,
  kZvChanScaleZ = 0x20000,
  kZvChanScaleXYZ = 0x38000,
  kZvChanScaleMask = 0x38000,
  kZvChanEventInt = 0x40000,
  kZvChanEventFloat = 0x80000,
  kZvChanEventMask = 0xC0000,
  kZvChanSwitch = 0x100000,

  // Value type (word 0): compact keys, rotation tracks only.
  kZvValueTypeMask = 0x1C,
  kZvValueCompact = 16,

  // Key formats (word 1); 512, 1024 and 2048 are in zv_keys.h.
  kZvKeyFormatMask = 0xE77,
  kZvKeyLinear = 2,
  kZvKeyStep = 4,
  kZvKeyBezier = 16,
  kZvKeyHermite = 32,
  kZvKeyWindow = 64,
};

// ---------------------------------------------------------------------------
// File layouts.

struct zvFileMotion {
  uint32_t flags;
  float start;
  float end;
  int32_t trackCount;
  uint32_t tracks;  // pointer word
  float frameRate;  // frames per second, read by the game
};

struct zvFileMotionTrack {
  uint32_t word0;  // channel and value type; 0 = switched off
  uint32_t word1;  // key format, flag 0x40, play mode
  int32_t node;
  float firstActive, lastActive;
  float rangeStart, rangeEnd;
  int32_t keyCount;
  uint32_t reserved;
  uint32_t keys;  // pointer word
};

static_assert(sizeof(zvFileMotion) == 24 && offsetof(zvFileMotion, frameRate) == 20, "motion header");
static_assert(sizeof(zvFileMotionTrack) == 40 && offsetof(zvFileMotionTrack, keyCount) == 28 &&
                  offsetof(zvFileMotionTrack, keys) == 36,
              "motion track");

// ---------------------------------------------------------------------------
// Native records.

struct zvMotionTrack {
  uint32_t word0;
  uint32_t word1;
  int32_t node;
  float firstActive, lastActive;
  float rangeStart, rangeEnd;
  int32_t keyCount;
  uint32_t reserved;
  const void* keys;  // layout by channel, value type and key format (zv_keys.h)
  // Squad rotation tracks from zvReadMotion: the keys' squad control points,
  // one per key (zvSquadControls*); angle keys hold one set per rotation
  // order, XYZ, XZY, ZXY, key count apart. Null elsewhere, and in tracks
  // built by hand: then they are computed from the keys when needed.
  const zvQuat* squad;
};

struct zvMotion {
  uint32_t flags;
  float start;
  float end;
  int32_t trackCount;
  zvMotionTrack* tracks;  // sorted by node index
  float frameRate;
};

// Built on the evaluator's stack for one handler call.
struct zvMotionEvent {
  int32_t node;
  float frame;     // wrapped by the motion, not by the track
  uint32_t value;  // float bits for a float event
  zvMotion* motion;
  int32_t track;
  uint32_t word0;
  uint32_t word1;
  zvObject* object;
};
typedef void (*zvMotionEventHandler)(zvMotionEvent* event);

// ---------------------------------------------------------------------------
// Reading.

// Bytes of one key an evaluator reads for a track's word 0 and word 1, or 0
// when no evaluator reads its keys (switched off, or a channel and format
// that write nothing).
uint32_t zvTrackKeySize(uint32_t word0, uint32_t word1);

// The motion payload at payload offset; null after one line "<who>: <file>:
// <reason>" when a record fails. Every track whose keys are read must have
// at least one key, inside the data area, with rising frames and finite
// floats (frames, values, handles, slopes, quaternions). The block
// holds a copy of the data area: the file buffer may be freed. free() it.
zvMotion* zvReadMotion(const zvFileData* file, uint32_t payload, const char* who);

// The payload of the last "ZQMO" or "ZQMC" chunk of a whole file: 0 with
// *motion set, or left as it was when there is none; 1 for a bad file
// (logged, *motion left as it was). A null motion asks for nothing.
int LocateMotionChunk(zvMotion** motion, const void* file, size_t size, const char* name);

// ---------------------------------------------------------------------------
// Settings.

void zvSetMotionFrameStep(float step);  // 1.0 until set
float zvGetMotionFrameStep();
void zvSetMotionEventHandler(zvMotionEventHandler handler);  // null removes it
zvMotionEventHandler zvGetMotionEventHandler();
// The object that zvApplyNodeMotion reports in its event records: the one
// last given to the matrix-path tree walk.
void zvSetMotionTreeObject(zvObject* object);

// ---------------------------------------------------------------------------
// Evaluation.

// Maps frame into start..end by the flags' play mode (flag 0x40 first);
// 1 when a value is to be evaluated. Callers preset *out with the frame.
int zvWrapMotionFrame(float* out, uint32_t flags, float start, float end, float frame);

// Each writes the channel(s) a track animates and returns its result:
// translation and scale 1; rotation 1 for angles, 2 for a quaternion; 0 for
// a channel and format they do not pair. A track belongs to the first
// group with a bit set in word 0, tried as the scan does (rotation,
// translation, scale, event, switch); an evaluator handed a track of
// another group reads nothing and returns 0 (the reader checked its keys
// for their own group's layout only).
int zvEvalTranslationTrack(const zvMotionTrack* track, float frame, float t[3]);
int zvEvalScaleTrack(const zvMotionTrack* track, float frame, float s[3]);
int zvEvalRotationTrack(const zvMotionTrack* track, float frame, zvAngle angles[3], zvQuat* q, uint32_t order);
// 0 when no handler is set or the track is not an event track (rec left
// as it was); else sets rec->value and returns 1 (0 for a closed event
// window, 1 with value 0 for a format events do not pair).
int zvEvalEventTrack(zvMotionEvent* rec, const zvMotionTrack* track, float frame);
// The value of a step switch track; 0 for any other format or group.
int32_t zvEvalSwitchTrack(const zvMotionTrack* track, float frame);

// One node's channels from its tracks. The caller presets t, angles, q and
// s; the scan ORs each evaluator's result into tRes, rRes and sRes.
struct zvNodeChannels {
  float t[3];
  zvAngle angles[3];
  zvQuat q;
  float s[3];
  int32_t tRes, rRes, sRes;
};
// Track selection for node at frame (already wrapped by the motion),
// starting at track first: returns the resume index for the next node (the
// first track of a higher node), or first when the list ends. Event tracks
// call the handler with object in the record. matrixPath adds the clamp
// rule at a track's last active frame and the switch tracks (into *sw when
// sw is given).
int32_t zvScanNodeTracks(zvNodeChannels* ch, int32_t* sw, zvMotion* motion, int32_t node, uint32_t order,
                         int32_t first, float frame, bool matrixPath, zvObject* object);
// The whole-object pass of zvCalcMotionPose (zv_pose.h) at a frame the
// motion has already wrapped: every node's rest values overwritten by its
// tracks, one scan through the list.
struct zvPoseNode;
void zvSampleObjectPose(zvPoseNode* pose, zvObject* obj, zvMotion* motion, float frame);

// m = m x the node's local transform at frame; *sw (when given) receives
// the node's switch value. base (null: identity) serves flags 0x2000 and
// 0x1000. Returns the resume track index.
int32_t zvApplyNodeMotion(zvMatrix* m, int32_t* sw, const zvMatrix* base, const zvNode* node, int32_t index,
                          zvMotion* motion, int32_t first, float frame);
