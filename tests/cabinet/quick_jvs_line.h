// The serial line without its thread: each request runs on the simulated
// chain at once, and a reply later than the line's window for that packet
// fails the transfer, as the serial transport's does. The sense line is
// wired; QuickLineReopen stands for the device going and coming back.
#pragma once
#include <cstring>

#include "cabinet/jvs_serial.h"
#include "cabinet/servicelib/jvs_frame.h"
#include "cabinet/servicelib/tq_jvs.h"
#include "platform/sim_jvs_board.h"

struct QuickLine {
  int n[256];  // the node's reply bytes; -1 the transfer failed
  uint8_t reply[256][kJvsFrameMax];
  uint32_t opens;
};
inline QuickLine g_quick;

inline int QuickSend(uint8_t node, const uint8_t* line, int n) {
  uint32_t delay = 0;
  int r = SimJvsTransfer(line, static_cast<size_t>(n), g_quick.reply[node], sizeof g_quick.reply[node], &delay);
  g_quick.n[node] = r > 0 && delay <= JvsSerialReplyWindow(line, n) ? r : -1;
  return 0;
}

inline int QuickPoll(uint8_t node, uint8_t* out, int size) {
  int n = g_quick.n[node];
  if (n <= 0 || n > size) return -1;
  memcpy(out, g_quick.reply[node], static_cast<size_t>(n));
  return n;
}

inline int QuickSense(uint32_t* out) {
  *out = static_cast<uint32_t>(SimJvsSense());
  return 0;
}

inline uint32_t QuickOpens() { return g_quick.opens; }

inline void QuickLineReopen() { ++g_quick.opens; }

inline const TqJvsTransport kQuickLine = {QuickSend, QuickPoll, QuickSense, QuickOpens};
