/*
 * Rebuilds packets from single bytes, keeping the escaped line for the caller and counting
 * unescaped bytes to find the end.
 */
#include "cabinet/servicelib/jvs_frame.h"

#include <cstring>

void JvsFrameClear(JvsFrame* f) { memset(f, 0, sizeof *f); }

bool JvsFrameFeed(JvsFrame* f, uint8_t byte) {
  if (byte == kJvsSync) {
    JvsFrameClear(f);
    f->line[f->escaped++] = byte;
    f->plain = 1;
    return false;
  }
  if (f->escaped == 0) return false;  // waiting for a sync
  if (f->escaped >= kJvsFrameMax) {
    JvsFrameClear(f);  // longer than any packet: drop it
    return false;
  }
  f->line[f->escaped++] = byte;
  if (byte == kJvsEscape && !f->escape_next) {
    f->escape_next = true;
    return false;
  }
  uint8_t value = f->escape_next ? static_cast<uint8_t>(byte + 1) : byte;
  f->escape_next = false;
  if (f->plain == 1) f->node = value;
  if (f->plain == 2) f->length = value;
  ++f->plain;
  // Sync, node and length make up the 3, so a length of 2 completes the packet at the fifth
  // unescaped byte.
  return f->plain >= 3 && f->length > 0 && f->plain == 3 + f->length;
}
