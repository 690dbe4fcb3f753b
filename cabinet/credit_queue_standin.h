// Stand-in for the credit display queue of the 2D overlay until the overlay
// code brings its own: the entries keep their record layout and live until
// the frame tick moves on; the credit text is also shown as plain text.
#pragma once
#include <cstdint>

enum { kCreditQueueBytes = 0x20000 };

struct CreditQueueEntry {
  uint8_t kind;       // 0 text, 1 and 2 player prompts, 5 status banner
  uint8_t parameter;  // line, banner, or 1 for a text entry
  uint8_t screen_mask;
  // the zero-terminated text follows at byte 3
};

struct CreditDisplayQueue {
  uint32_t used;
  uint8_t data[kCreditQueueBytes];
};

void CreditQueueText(const char* text, uint8_t screen_mask);
void CreditQueueBlank(uint8_t screen_mask);
void CreditQueueCredits(int flag, int player, uint8_t line, uint8_t screen_mask);
void CreditQueueSprite(uint8_t banner, uint8_t screen_mask);
// Bytes one record of a text of this length takes.
uint32_t CreditQueueEntrySize(uint32_t text_length);
const CreditDisplayQueue* GetCreditDisplayQueue();
