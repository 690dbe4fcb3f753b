// The cut-in player (scene task kind 15): one keyed 2D sequence at a time
// over the game picture (the stage and bonus-stage intros with the stage
// number, the stage results and the touch-panel banner), each a list of
// timed sprite placements on layers 0 to 3 and a list of sound cues.
#pragma once
#include <cstdint>

#include "render/draw2d.h"

struct TaskObject;

enum {
  kCutInItems = 32,
  kCutInSequenceCount = 10,
  kCutInNearEndFrames = 65,
  kCutInTouchSkipFrame = 148,  // the touch banner's closing part
};

// CutInWork flags.
enum CutInFlag : uint32_t {
  kCutInPlain = 1,
  kCutInHold = 2,  // hold at the end; without kCutInPlain also fade the HUD and report near end
};

struct CutInKeyframe {
  float x_from, y_from, x_to, y_to;
  float size_x_from, size_y_from, size_x_to, size_y_to;
  uint32_t colour;  // 0xRRGGBB in bits 31 to 8, constant over the key
  float alpha_from, alpha_to;
  float rotation_from, rotation_to;  // degrees
  float frames;
};

// Flip flags: 1 vertical, 2 horizontal, 4 turned by 90 degrees.
struct CutInPlacement {
  float start_frame;
  const CutInKeyframe* keys;
  uint32_t cell;
  uint32_t key_count;
  uint32_t flip;
  uint8_t sheet;  // 0, 2 or 4
  uint32_t layer;  // 0 to 3; other layers are never drawn
};

// A negative id plays nothing; 1121 and 1122 stand for the first and second
// stage-number announcement.
struct CutInSoundCue {
  float frame;
  int32_t cue_normal;  // stage_kind 0
  int32_t cue_other;   // the other stage kinds
};

struct CutInSequence {
  uint8_t key;
  const CutInPlacement* placements;
  uint32_t placement_count;
  const CutInSoundCue* cues;
  uint32_t cue_count;
};
extern const CutInSequence kCutInSequences[kCutInSequenceCount];

struct CutInItem {
  uint32_t active;
  float x, y, step_x, step_y;
  float size_x, size_y, step_size_x, step_size_y;
  float red, green, blue;
  float step_red, step_green, step_blue;  // always 0
  float rotation, step_rotation;
  float alpha, step_alpha;
  float frames_left;
  uint32_t key_frames;
  uint32_t cell;
  uint32_t key_index;
  uint32_t key_count;
  const CutInPlacement* placement;
  uint32_t flip;
  uint32_t layer;
  uint32_t sheet;
};

struct CutInWork {
  uint32_t frame;
  uint32_t length;
  uint32_t active;
  uint32_t flags;  // CutInFlag
  uint32_t key;
  uint32_t stage_number;  // 1 to 13
  uint32_t near_end;
  uint32_t hold;
  uint32_t skip;
};

void CutInInit(TaskObject* task);
// A null task means the stage's cut-in player (nothing without one).
void CutInStart(TaskObject* task, int32_t key, uint32_t flags, uint32_t length);
void CutInStartBonus(TaskObject* task, int32_t key, uint32_t flags, uint32_t length);
void CutInStartWithStage(TaskObject* task, int32_t key, uint32_t flags, uint32_t length, uint32_t stage_number);
uint32_t CutInIsActive(TaskObject* task);
uint32_t CutInNearEnd(TaskObject* task);
bool CutInFrameReached(TaskObject* task, uint32_t n);
// The stage's cut-in player: active 0 (the frame and items stay).
void CutInStop();
void CutInUpdate(TaskObject* task);
void CutInDraw(TaskObject* task);

// The stage's cut-in player (the live scene task of kind 15), or null.
TaskObject* StageCutInTask();
CutInWork* GetCutInWork(TaskObject* task);
const CutInItem* CutInItems();

// What the draw puts on the screen for an item.
struct CutInPicture {
  int32_t texture;  // -1: a plain filled rectangle
  UVRect cell;      // the sheet cell drawn
  float x, y, w, h;  // on the screen; a turned picture turns about this rectangle's centre
  bool turned, additive;
};
// False when the item draws nothing (no such cell, or the tens place of a
// one-digit stage number).
bool CutInItemPicture(const CutInItem& it, uint32_t stage_number, CutInPicture* out);
