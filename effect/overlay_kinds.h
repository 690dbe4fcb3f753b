// The set-up functions of the overlay scene tasks (task group 6): the HUD
// (kind 4), the touch-panel map (5), the screen markers (14), the cut-in
// player (15) and the script sprites (24); and of the player overlays
// (task group 8): continue (0), join-in (1), name entry (2) and game-over
// timer (3).
#pragma once

struct TaskObject;

void GameHudInit(TaskObject* task);
void TouchPanelMapInit(TaskObject* task);
void MarkerInit(TaskObject* task);
void ScriptSpriteInit(TaskObject* task);
void CutInInit(TaskObject* task);
void ContinueInit(TaskObject* task);
void JoinInInit(TaskObject* task);
void NameEntryOverlayInit(TaskObject* task);
void GameOverTimerInit(TaskObject* task);
