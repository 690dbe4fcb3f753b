/*
 * Keeps one queue of credit entries packed end to end as bytes, and supplies sprite rectangles and
 * quads for drawing. Text, blank, credit and sprite entries all go through Append, which drops an
 * entry that does not fit. Entry sizes depend on text length, so stepping through the queue needs
 * CreditQueueEntrySize.
 */
#include "render/credit_queue.h"
#include "render/scene_fence.h"

#include <GL/gl.h>

#include <cstring>

namespace {
CreditDisplayQueue g_queue;

struct SpriteRect {
  float x, y, w, h;
};

// Banners, top lines, the two labels, digits and their outlines (five to a
// column), the slash and its outline, and the aim cursors.
struct CreditSheet {
  SpriteRect sprites[kCreditSprites];
  CreditSheet() {
    const SpriteRect fixed[] = {{8, 4, 400, 48},   {8, 56, 400, 48},   {8, 108, 400, 48}, {4, 160, 256, 28},
                                {4, 192, 256, 28}, {4, 224, 256, 28},  {308, 188, 104, 24}, {308, 160, 104, 24}};
    for (int i = 0; i < 8; ++i) sprites[i] = fixed[i];
    // Digits fill columns of five: 7 lies at x 436, y 60, and its outline 40 units to the right.
    for (int d = 0; d < 10; ++d) {
      sprites[8 + d] = {416.0f + 20.0f * (d / 5), 4.0f + 28.0f * (d % 5), 16, 24};
      sprites[18 + d] = {456.0f + 20.0f * (d / 5), 4.0f + 28.0f * (d % 5), 16, 24};
    }
    sprites[28] = {416, 144, 16, 24};
    sprites[29] = {436, 144, 16, 24};
    sprites[30] = {440, 220, 32, 32};
    sprites[31] = {476, 220, 32, 32};
  }
};
const CreditSheet kSheet;

void Append(uint8_t kind, uint8_t parameter, uint8_t mask, const char* text) {
  const uint32_t len = static_cast<uint32_t>(strnlen(text, kCreditQueueBytes - 64));
  const uint32_t size = CreditQueueEntrySize(len);
  // With >= the queue never fills completely.
  if (g_queue.used + size >= kCreditQueueBytes) return;
  uint8_t* at = g_queue.data + g_queue.used;
  memset(at, 0, size);
  at[0] = kind;
  at[1] = parameter;
  at[2] = mask;
  memcpy(at + kCreditEntryTextOffset, text, len);
  g_queue.used += size;
}
}  // namespace

// Sizes are multiples of 32 and exceed the length by more than 4: 27 characters take 32 bytes, 28
// take 64.
uint32_t CreditQueueEntrySize(uint32_t text_length) { return 32 + ((text_length + 4) / 32) * 32; }

const CreditDisplayQueue* GetCreditDisplayQueue() { return &g_queue; }

void CreditQueueText(const char* text, uint8_t screen_mask) {
  Append(kCreditKindLine, 1, screen_mask, text ? text : "");
}

void CreditQueueBlank(uint8_t screen_mask) { Append(kCreditKindLine, 0, screen_mask, ""); }

void CreditQueueCredits(int flag_a, int flag_b, uint8_t parameter, uint8_t screen_mask) {
  // The flags select kinds 1 to 4; flag_a alone gives 3.
  Append(static_cast<uint8_t>(1 + (flag_a ? 2 : 0) + (flag_b ? 1 : 0)), parameter, screen_mask, "");
}

void CreditQueueSprite(uint8_t parameter, uint8_t screen_mask) { Append(kCreditKindBanner, parameter, screen_mask, ""); }

// Old bytes remain, but Append zeroes each entry's space before writing.
void ClearCreditQueue() { g_queue.used = 0; }

void GetCreditSpriteRect(int n, float* w, float* h, float* u0, float* u1, float* v0, float* v1) {
  if (n < 0 || n >= kCreditSprites) {
    *w = *h = *u0 = *u1 = *v0 = *v1 = 0.0f;
    return;
  }
  const SpriteRect& s = kSheet.sprites[n];
  *w = s.w;
  *h = s.h;
  *u0 = s.x / kCreditSheetWidth;
  *u1 = (s.x + s.w) / kCreditSheetWidth;
  *v0 = s.y / kCreditSheetHeight;
  *v1 = (s.y + s.h) / kCreditSheetHeight;
}

// Binds no texture, so the caller must have the sheet bound.
void DrawCreditSpriteQuad(float x, float y, float w, float h, float u0, float u1, float v0, float v1) {
  SceneFenceNoteDraw();
  glBegin(GL_QUADS);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  glTexCoord2f(u0, v0);
  glVertex3f(x, y, 1.0f);
  glTexCoord2f(u1, v0);
  glVertex3f(x + w, y, 1.0f);
  glTexCoord2f(u1, v1);
  glVertex3f(x + w, y + h, 1.0f);
  glTexCoord2f(u0, v1);
  glVertex3f(x, y + h, 1.0f);
  glEnd();
}
