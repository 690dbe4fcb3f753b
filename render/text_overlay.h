// The overlay passes: the text buffers and the credit display queue drawn
// with the font sheets and the credit sheet. Buffer 1 and the queue are
// drawn by the scene render into the monitors' pictures of the target;
// buffer 0 by the frame body onto the finished window.
#pragma once
#include <cstdint>

#include "render/credit_queue.h"
#include "render/text_buffer.h"

// Where the top-line prompts stand on a monitor, player 1's then player
// 2's: the wide one (credit sprite 3) and the narrow ones (4 and 5). Each
// sprite is 256 wide, so part of it is off the monitor at either place.
constexpr float kTopLineWideX[2] = {-31.0f, 413.0f};
constexpr float kTopLineNarrowX[2] = {-7.0f, 392.0f};

// Every record of the buffer (buffer 0 on the window, 1 into the target),
// then the current camera's projection rebuilt.
void DrawTextBuffer(int buffer);
// One record on the screens of its mask. direct: the target's layout
// (screen 0 at x 0); else the window's (screen 0 on the right half unless
// the halves are swapped). The font texture is bound here.
void DrawTextEntry(const TextEntry* entry, const char* text, int direct);
// A hand-built record at once, in the 2D state the caller has set up.
void DrawTextEntryDirect(const TextEntry* entry, const char* text);
// Every queued credit record into the target's monitor pictures, then the
// current camera's projection rebuilt.
void DrawCreditQueue();
