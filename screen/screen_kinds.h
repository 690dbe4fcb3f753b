// The set-up functions of the front-end's scene tasks (task group 6), for
// the group's kind table.
#pragma once

struct TaskObject;

void LogoScreenInit(TaskObject* task);
void TitleScreenInit(TaskObject* task);
void StageSelectScreenInit(TaskObject* task);
void WeaponSelectScreenInit(TaskObject* task);
void BonusTitleScreenInit(TaskObject* task);
void StillImageScreenInit(TaskObject* task);
void InterstitialModelSetup(TaskObject* task);
void TipsScreen(TaskObject* task);
