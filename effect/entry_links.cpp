// The overlays' side of the player entry and the game play.
#include "effect/entry_links.h"

#include <cstdio>
#include <cstring>

#include "cabinet/gun_input.h"
#include "cabinet/settings.h"
#include "effect/continue_overlay.h"
#include "effect/name_entry_overlay.h"
#include "effect/overlay_links.h"
#include "framework/game_work.h"
#include "framework/task.h"

// Creates the four overlays when the player entry starts, updates them with one group call a
// frame, and gives them shared helpers for zeroed creation, for testing a kept pointer and for
// reading a cursor request.
bool OverlayMoveRequest(const GunInput* gun) {
  if (GetGameSettings()[kSettingReloadType] == 1) return gun->pressed & kGunPump;
  return ((gun->pressed & kGunTrigger) && (gun->held & kGunOffScreen)) || (gun->pressed & kGunPump);
}

// The zeroing trusts work_bytes, so it must not exceed the object's work area.
TaskObject* CreateOverlayTask(int32_t kind, uint32_t work_bytes, const char* creator) {
  TaskObject* o = CreateTask(kGroupOverlays, kind);
  if (o == nullptr) printf("%s: overlay group full\n", creator);
  else memset(reinterpret_cast<SceneTaskObject*>(o)->work, 0, work_bytes);
  return o;
}

// Active, group and kind must all match, so an object that now serves another kind yields null
// just as an ended one does.
TaskObject* LiveOverlay(TaskObject* task, uint32_t kind) {
  return task && task->active && task->group == kGroupOverlays && task->kind == kind ? task : nullptr;
}

void EntryOverlaysStart() {
  // Each record knows its player before any overlay reads it.
  for (uint32_t p = 0; p < 2; ++p) gGameWork.player[p].player_number = p;
  if (GetContinueWork() == nullptr) CreateContinueTask();
  if (GetJoinInWork() == nullptr) CreateJoinInTask();
  if (GetNameEntryWork() == nullptr) CreateNameEntryTask();
  if (GetGameOverWork() == nullptr) CreateGameOverTimerTask();
}

void EntryOverlaysFrame() { UpdateTaskGroup(kGroupOverlays); }
