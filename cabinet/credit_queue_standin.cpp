/*
 * Packs credit display requests as variable-length records into one static buffer that lasts for a
 * single frame tick. The public calls choose the record's kind and parameter, and Append writes
 * it. Whichever comes first in a new tick, an append or a read, empties the buffer, so a reader
 * never gets the records of an earlier tick.
 */
#include "cabinet/credit_queue_standin.h"

#include <cstring>

#include "framework/frame_tick.h"
#include "render/text_overlay.h"

namespace {
CreditDisplayQueue g_queue;
uint64_t g_tick = ~0ull;

void Append(uint8_t kind, uint8_t parameter, uint8_t mask, const char* text) {
  if (g_tick != FrameTick()) {
    g_tick = FrameTick();
    g_queue.used = 0;
  }
  uint32_t len = static_cast<uint32_t>(strnlen(text, 255));
  uint32_t size = CreditQueueEntrySize(len);
  // A record that does not fit is dropped whole, and so is one that would fill the buffer exactly.
  if (g_queue.used + size >= kCreditQueueBytes) return;
  uint8_t* at = g_queue.data + g_queue.used;
  // Clearing the record first also supplies the text's terminating zero.
  memset(at, 0, size);
  at[0] = kind;
  at[1] = parameter;
  at[2] = mask;
  memcpy(at + 3, text, len);
  g_queue.used += size;
}
}  // namespace

// Three header bytes, the text and its zero need length + 4 bytes: length 27 gives 32, length 28
// gives 64.
uint32_t CreditQueueEntrySize(uint32_t text_length) { return 32 + ((text_length + 4) / 32) * 32; }

void CreditQueueText(const char* text, uint8_t screen_mask) {
  Append(0, 1, screen_mask, text ? text : "");
  for (int s = 0; s < 2; ++s) {
    if (screen_mask & (1 << s)) PrintText(0, s, 248, 456, 0, 0xFFFFFFFFu, "CREDIT %s", text ? text : "");
  }
}

void CreditQueueBlank(uint8_t screen_mask) { Append(0, 0, screen_mask, ""); }

void CreditQueueCredits(int flag, int player, uint8_t line, uint8_t screen_mask) {
  Append(static_cast<uint8_t>((flag ? 3 : 1) + (player ? 1 : 0)), line, screen_mask, "");
}

void CreditQueueSprite(uint8_t banner, uint8_t screen_mask) { Append(5, banner, screen_mask, ""); }

const CreditDisplayQueue* GetCreditDisplayQueue() {
  if (g_tick != FrameTick()) {
    g_tick = FrameTick();
    g_queue.used = 0;
  }
  return &g_queue;
}
