// The menu background most 2D screens draw first: a static gradient with
// three pairs of wide light bands drifting over it additively. All of it is
// on static texture 2000 (a 1024 x 1024 sheet). One background runs at a
// time; its eight animators are module-wide.
#pragma once
#include <cstdint>

#include "effect/sprite_anim.h"

enum { kMenuBandAnimators = 8, kMenuBands = 6, kMenuBackgroundTexture = 2000 };

void MenuBackgroundInit();
// Steps each running band; an odd band then sits one cell width (1024)
// right of the band before it, so each pair is one seamless band.
void MenuBackgroundUpdate();
// Once per monitor, inside the screen's 2D drawing.
void MenuBackgroundDraw();
const SpriteAnimator* MenuBand(int band);
