// The logo screen (scene task 0): two full-screen pages, each faded in over
// 30 frames, held, and faded out, the first with the board id texts; and the
// title screen (scene task 1): the title's keyframed timeline on eight
// sprite animators over one 1024 x 1024 sheet, with the credit prompt.
#pragma once
#include <cstdint>

#include "effect/sprite_anim.h"
#include "render/draw2d.h"

struct TaskObject;

struct LogoScreenWork {
  uint32_t state;  // 0 to 4
  uint32_t hold;   // frames left on the page
  uint32_t page;   // 0 or 1
  uint32_t done;   // 1 once page 1's fade-out has ended on both monitors
};

enum { kLogoFadeFrames = 30, kLogoHoldFrames = 180 };

void LogoScreenInit(TaskObject* task);
void LogoScreenUpdate(TaskObject* task);
bool LogoScreenDone(TaskObject* task);

enum { kTitleAnimators = 8, kTitleRows = 5, kTitleFrameLimit = 1200 };

struct TitleScreenWork {
  uint32_t frame;  // 0 to 1200
};

// The title's rows: start frame, keys, cell, key count, layer, loop mode.
extern const SpriteAnimDesc kTitleTimeline[kTitleRows];
// Cells of the title sheet (texture 0 of the title's list).
extern const UVRect kTitleCells[3];

void TitleScreenInit(TaskObject* task);
void TitleScreenUpdate(TaskObject* task);
// The animators, slot order (one title screen exists at a time).
const SpriteAnimator* TitleAnimator(int slot);

// The credit prompt rule: true for the credit status (both monitors),
// false for the credit text of the monitor alone. phase_state is the title
// phase's state byte, credit_status GetCreditStatus, entries the two
// players' entry states.
bool TitleShowsCreditStatus(uint8_t phase_state, int credit_status, uint8_t entry1, uint8_t entry2);
