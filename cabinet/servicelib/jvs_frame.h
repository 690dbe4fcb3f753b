// Framing of JVS packets on a byte stream: sync 0xE0, then node, length,
// the length's bytes (checksum last), with 0xE0 and 0xD0 after the sync
// sent as 0xD0 and the byte less one. Used by both ends of a serial line.
#pragma once
#include <cstddef>
#include <cstdint>

enum : uint8_t { kJvsSync = 0xE0, kJvsEscape = 0xD0, kJvsHost = 0x00 };  // kJvsHost: the main board's node
enum { kJvsFrameMax = 512 };  // escaped bytes of the longest packet

struct JvsFrame {
  uint8_t line[kJvsFrameMax];  // the escaped bytes as they came
  int escaped;                 // bytes in line
  int plain;                   // bytes after unescaping
  uint8_t node;                // the packet's destination
  uint8_t length;              // the packet's length byte
  bool escape_next;
};

void JvsFrameClear(JvsFrame* f);
// Takes one byte; true when it completed a packet (line, escaped). Bytes
// before a sync are dropped; a sync inside a packet starts a new one.
bool JvsFrameFeed(JvsFrame* f, uint8_t byte);
