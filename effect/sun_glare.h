// Sun glare (class 0), its halo (class 1) and the lens flare (class 2):
// fans drawn around the sun's screen point. Class 0 makes the other two;
// nothing in the game creates class 0.
#pragma once
#include "framework/task.h"

void SunGlareInit(TaskObject* o);
void SunGlareHaloInit(TaskObject* o);
void LensFlareInit(TaskObject* o);
void SunGlareUpdate(TaskObject* o);
void LensFlareUpdate(TaskObject* o);
void SunGlareDraw(TaskObject* o);
void SunGlareHaloDraw(TaskObject* o);
void LensFlareDraw(TaskObject* o);
// The lens flare's brightness (moves 0.002 a frame towards its target).
float LensFlareBrightness();
