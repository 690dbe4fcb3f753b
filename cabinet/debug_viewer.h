// The developer's scene viewer: a chain of sequence-slot steps driven by the
// debug pad (z select, x back, up/down, a and s together leave the view),
// with text on monitor 0. Lists of the scenes, the loaded models, the loaded
// motions and the scene's material motions choose what to show; the view
// then loads the scene with its stage parts, textures, a free-move player
// and a camera that follows it, and a ground prop wearing the chosen model.
// No menu enters it; a developer installs DebugViewerStart on a slot.
#pragma once
#include <cstdint>

struct SequenceSlot;

enum { kViewerNameBytes = 64, kViewerListRows = 16 };

// The viewer's steps, numbered as a developer counts them.
enum DebugViewerStep : int32_t {
  kViewerIdle = 0,
  kViewerStart = 1,
  kViewerScenes = 2,
  kViewerModels = 3,
  kViewerMotions = 4,
  kViewerMaterialMotions = 5,
  kViewerShow = 6,
};

struct DebugViewer {
  char scene[kViewerNameBytes];
  char model[kViewerNameBytes];  // empty: no model shown
  char motion[kViewerNameBytes];
  char material_motion[kViewerNameBytes];
  int32_t index[4];  // current row of each list (scenes, models, motions, material motions)
  int32_t step;      // DebugViewerStep
  bool leaving;      // the view fades out before the scene goes
};

// Step 1: screen colours and fades reset, every index 0, the scene list.
void DebugViewerStart(SequenceSlot* slot);
const DebugViewer* GetDebugViewer();

// Rows of a list, its extra last row included ("Don't disp model" and the
// like); the scene list has none.
int32_t DebugViewerListRows(int32_t step);
// The index after up/down: below 0 to the last row, past the end to 0.
int32_t DebugViewerMoveIndex(int32_t index, int32_t rows, uint32_t pressed);
