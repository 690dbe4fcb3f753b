/*
 * Lets a developer pick names from a chain of lists, then runs a small scene built from them.
 * DebugViewerStart zeroes the shared state g and enters the first list; after that Enter records
 * each step and installs ListStep or ShowStep on the sequence slot. ListStep serves the four lists
 * through the kLists table, moving the row, drawing it and copying the chosen name into g.
 * ShowSetUp turns those names into tasks, and ShowStep updates them until the fade-out ends, then
 * takes the scene down and returns the slot to DebugViewerStart.
 */
#include "cabinet/debug_viewer.h"

#include <cstdio>
#include <cstring>

#include "framework/debug_input.h"
#include "framework/fade.h"
#include "framework/sequence.h"
#include "framework/stage_table.h"
#include "framework/task.h"
#include "render/camera_object.h"
#include "render/dds_texture.h"
#include "render/model_manager.h"
#include "render/scene_list.h"
#include "render/scene_render.h"
#include "render/text_buffer.h"
#include "render/texture_list.h"
#include "render/world_props.h"

namespace {
enum PadBits : uint32_t {
  kSelect = kPadZ,
  kBack = kPadX,
  kLeave = kPadA | kPadS,  // held together
};
enum { kFadeFrames = 10 };
constexpr uint32_t kShowBackground = 0x6060e0ffu;
constexpr uint32_t kMapBackground = 0xffffffffu;
// The prop stands this far along z, in front of the free-move player.
constexpr float kPropZ = 5.0f;
// The groups the view runs and clears, in this order.
const uint32_t kViewGroups[] = {kGroupCameras, kGroupStageParts, kGroupPlayer, kGroupProjectiles,
                                kGroupEnemies, kGroupProps,      kGroupEffects};
enum { kPropKindGround = 3, kPlayerKindFreeMove = 0, kCameraKindFollow = 0 };

// kLists holds pointers into its name buffers, so it has to stay at one address.
DebugViewer g;

// One list of the chain: its title, rows and what select does.
struct ViewerList {
  int32_t step;
  const char* title;       // with the last row number
  const char* extra;       // the extra last row, or null
  int32_t (*count)();      // rows without the extra one
  const char* (*name)(int32_t row);
  char* chosen;            // where select copies the name
  int32_t next, back;      // steps after select and back (0: none)
};

int32_t SceneCount() { return static_cast<int32_t>(CountScenes()); }
const char* SceneName(int32_t row) { return GetSceneTable()[row].name; }
int32_t ModelCount() { return static_cast<int32_t>(GetModelManager()->modelCount); }
const char* ModelName(int32_t row) { return GetModelManager()->models[row].name; }
int32_t MotionCount() { return static_cast<int32_t>(GetModelManager()->motionCount); }
const char* MotionName(int32_t row) { return GetModelManager()->motions[row].name; }

// Finds the scene again by its copied name; null when no table entry matches, which
// MaterialMotionCount turns into 0 rows.
const SceneEntry* ChosenScene() {
  for (uint32_t i = 0; i < CountScenes(); ++i) {
    const SceneEntry* e = &GetSceneTable()[i];
    if (e->name != nullptr && strcmp(e->name, g.scene) == 0) return e;
  }
  return nullptr;
}
int32_t MaterialMotionCount() {
  const SceneEntry* e = ChosenScene();
  int32_t n = 0;
  while (e != nullptr && n < static_cast<int32_t>(kSceneMaterialRows) && e->materialMotions[n].file != nullptr) ++n;
  return n;
}
// The scene is not checked for null here: call this for rows below MaterialMotionCount, which is
// above 0 only when the scene was found.
const char* MaterialMotionName(int32_t row) { return ChosenScene()->materialMotions[row].name; }

const ViewerList kLists[] = {
    {kViewerScenes, "[scene_no] [0 - %d]", nullptr, SceneCount, SceneName, g.scene, kViewerModels, 0},
    {kViewerModels, "[model_no] [0 - %d]", "Don't disp model", ModelCount, ModelName, g.model, kViewerMotions,
     kViewerScenes},
    {kViewerMotions, "[motion_no] [0 - %d]", "Don't use motion", MotionCount, MotionName, g.motion,
     kViewerMaterialMotions, kViewerModels},
    {kViewerMaterialMotions, "[mate_motion_no] [0 - %d]", "Don't use motion", MaterialMotionCount,
     MaterialMotionName, g.material_motion, kViewerShow, kViewerMotions},
};

const ViewerList* ListOf(int32_t step) {
  for (const ViewerList& l : kLists) {
    if (l.step == step) return &l;
  }
  return nullptr;
}

// With 5 models this is 6: the title then reads 0 - 5 and row 5 is the extra one.
int32_t Rows(const ViewerList& l) { return l.count() + (l.extra != nullptr ? 1 : 0); }

// A null name is stored as an empty string, which is how an extra row is recorded; a long name is
// cut to fit the buffer.
void CopyName(char* to, const char* name) { snprintf(to, kViewerNameBytes, "%s", name != nullptr ? name : ""); }

void ListStep(SequenceSlot*);
void ShowStep(SequenceSlot*);
void ShowSetUp();

// ShowSetUp runs here, once per entry, because ShowStep is the part that repeats.
void Enter(int32_t step) {
  g.step = step;
  if (step == kViewerShow) {
    ShowSetUp();
    SetSequenceStep(ShowStep);
    return;
  }
  SetSequenceStep(ListStep);
}

// The current row is printed first, beside a fixed ">", and later rows follow without wrapping:
// with 20 rows and index 18, just rows 18 and 19 appear.
void DrawList(const ViewerList& l, int32_t index) {
  int32_t count = l.count(), rows = Rows(l);
  PrintText8(0, 1, 1, l.title, rows - 1);
  PrintText8(0, 1, 3, ">");
  for (int32_t i = 0; i < kViewerListRows && index + i < rows; ++i) {
    int32_t row = index + i;
    const char* name = row < count ? l.name(row) : l.extra;
    PrintText8(0, 3, 3 + i, "[NO.%d][%s]", row, name != nullptr ? name : "");
  }
}

void ListStep(SequenceSlot*) {
  const ViewerList* l = ListOf(g.step);
  if (l == nullptr) return;
  const uint32_t pressed = GetDebugPad(1)->pressed;
  // Steps 2 to 5 use entries 0 to 3. The view, step 6, has no entry, hence the check further down
  // before the next list's index is cleared.
  int32_t& index = g.index[l->step - kViewerScenes];
  int32_t rows = Rows(*l);
  // Done before drawing, even with nothing pressed, so an index past the end of a list that became
  // shorter falls back to 0 before it is used.
  index = DebugViewerMoveIndex(index, rows, pressed);
  DrawList(*l, index);
  // Select is tested before back, so it wins when both are pressed in one tick.
  if ((pressed & kSelect) && rows > 0) {
    bool extra = index >= l->count();
    CopyName(l->chosen, extra ? nullptr : l->name(index));
    if (l->step == kViewerModels && extra) {
      // No model: nothing to move either, straight to the scene.
      g.motion[0] = g.material_motion[0] = '\0';
      Enter(kViewerShow);
      return;
    }
    // Chosen forwards, the next list starts at its first row; going back
    // finds a list where it was left.
    if (l->next != kViewerShow) g.index[l->next - kViewerScenes] = 0;
    Enter(l->next);
  } else if ((pressed & kBack) && l->back != 0) {
    Enter(l->back);
  }
}

// The stage whose scene this is gives the stage texture list.
const StageParams* StageOfScene(const char* scene) {
  // The first matching stage wins, and the result points into its record rather than to a copy.
  for (uint32_t i = 0; i < StageCount(); ++i) {
    const StageRecord* r = StageRecordAt(i);
    if (r != nullptr && strcmp(r->params.stage_scene, scene) == 0) return &r->params;
  }
  return nullptr;
}

void ClearViewGroups() {
  for (uint32_t group : kViewGroups) ClearTaskGroup(group);
}

void ShowSetUp() {
  // Tasks left in these groups would otherwise be updated along with the new ones.
  ClearViewGroups();
  LoadScene(g.scene);
  for (int32_t kind = 1; kind <= 5; ++kind) CreateTask(kGroupStageParts, kind);
  TaskObject* player = CreateTask(kGroupPlayer, kPlayerKindFreeMove);
  TaskObject* camera = CreateTask(kGroupCameras, kCameraKindFollow);
  if (camera != nullptr) {
    camera->link = player;
    SetCamera(&AsCamera(camera)->record);
  }
  SetScreenBgColor(kShowBackground, 0);
  SetScreenBgColor(kMapBackground, 1);
  FadeIn(kFadeFrames, 0);
  FadeIn(kFadeFrames, 1);
  TaskObject* prop = CreateTask(kGroupProps, kPropKindGround);
  if (prop != nullptr) {
    prop->position.z = kPropZ;
    SetObjectModel(prop, g.model, g.motion, g.material_motion);
  }
  TextureListLoad(kTextureListScene, "lua/texture/texture_list_game_common.lua");
  const StageParams* stage = StageOfScene(g.scene);
  // The common textures are already requested by now, so a scene without a stage still gets those.
  if (stage == nullptr) {
    printf("DebugViewer: no stage shows scene '%s': only the common textures\n", g.scene);
    return;
  }
  char path[256];
  snprintf(path, sizeof path, "lua/texture/stage/texture_list_%s.lua", stage->stage_texture);
  TextureListLoad(kTextureListScene, path);
}

// The groups are updated before the leave test, so the scene keeps moving behind the fade-out. The
// tick that sees both keys held just starts the fades; later ticks wait until neither screen is
// fading.
void ShowStep(SequenceSlot*) {
  for (uint32_t group : kViewGroups) UpdateTaskGroup(group);
  if (!g.leaving) {
    if ((GetDebugPad(1)->held & kLeave) == kLeave) {
      g.leaving = true;
      FadeOut(kFadeFrames, 0);
      FadeOut(kFadeFrames, 1);
    }
    return;
  }
  if (FadeIsBusy(0) || FadeIsBusy(1)) return;
  ClearViewGroups();
  FreeSceneTextures();
  ReleaseScene();
  // The camera set in ShowSetUp is a record inside a task of the groups just cleared, so the
  // pointer must not stay in use.
  SetCamera(nullptr);
  SetSequenceStep(DebugViewerStart);
}
}  // namespace

const DebugViewer* GetDebugViewer() { return &g; }

int32_t DebugViewerListRows(int32_t step) {
  const ViewerList* l = ListOf(step);
  return l != nullptr ? Rows(*l) : 0;
}

// With 5 rows, up from 0 gives 4 and down from 4 gives 0. Up and down together cancel out, and an
// empty list gives 0.
int32_t DebugViewerMoveIndex(int32_t index, int32_t rows, uint32_t pressed) {
  if (rows <= 0) return 0;
  if (pressed & kPadUp) index -= 1;
  if (pressed & kPadDown) index += 1;
  if (index < 0) return rows - 1;
  if (index >= rows) return 0;
  return index;
}

void DebugViewerStart(SequenceSlot*) {
  for (uint8_t s = 0; s < 2; ++s) {
    SetScreenBgColor(0x000000FF, s);
    FadeSetColor(0, s);
  }
  // This also resets leaving; left set, the next view would close as soon as its fade-in had
  // finished.
  memset(&g, 0, sizeof g);
  g.step = kViewerStart;
  Enter(kViewerScenes);
}
