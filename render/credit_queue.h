// The credit display queue: the cabinet's credit line, prompts and banners
// queued during a frame as sprite records of the credit sheet, drawn by the
// overlay passes (text_overlay.h) inside the scene render.
#pragma once
#include <cstdint>

enum {
  kCreditQueueBytes = 0x20000,
  kCreditEntryTextOffset = 3,
  kCreditSprites = 32,
  kCreditSpriteCursor = 30,  // 30 player 1, 31 player 2
  kCreditSheetWidth = 512,
  kCreditSheetHeight = 256,
};

// Record kinds.
enum CreditQueueKind : uint8_t {
  kCreditKindLine = 0,     // parameter 0: label alone; else label and the text's figures
  kCreditKindTopLeft = 1,  // top line, player 1 side (parameter 0 to 2)
  kCreditKindTopRight = 2, // 2 to 4: top line, player 2 side
  kCreditKindBanner = 5,   // parameter 0 to 2
};

struct CreditQueueEntry {
  uint8_t kind;
  uint8_t parameter;
  uint8_t screen_mask;  // 1 screen 0, 2 screen 1
  // the zero-terminated text follows at byte 3
};

struct CreditDisplayQueue {
  uint32_t used;
  uint8_t data[kCreditQueueBytes];
};

// Bytes one record of a text of this length takes.
uint32_t CreditQueueEntrySize(uint32_t text_length);
const CreditDisplayQueue* GetCreditDisplayQueue();

// Each appends one record; a full queue drops it.
void CreditQueueText(const char* text, uint8_t screen_mask);
void CreditQueueBlank(uint8_t screen_mask);
// Kind 1 + 2a + b.
void CreditQueueCredits(int flag_a, int flag_b, uint8_t parameter, uint8_t screen_mask);
void CreditQueueSprite(uint8_t parameter, uint8_t screen_mask);
void ClearCreditQueue();

// Size and UV rectangle of sprite n (0 to 31; others give zeros).
void GetCreditSpriteRect(int n, float* w, float* h, float* u0, float* u1, float* v0, float* v1);
// One white quad of the bound texture, (x, y) at (u0, v0), depth 1.0.
void DrawCreditSpriteQuad(float x, float y, float w, float h, float u0, float u1, float v0, float v1);
