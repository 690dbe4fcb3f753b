// The set-up functions of the overlay scene tasks (task group 6): the HUD
// (kind 4), the touch-panel map (5), the screen markers (14) and the script
// sprites (24).
#pragma once

struct TaskObject;

void GameHudInit(TaskObject* task);
void TouchPanelMapInit(TaskObject* task);
void MarkerInit(TaskObject* task);
void ScriptSpriteInit(TaskObject* task);
