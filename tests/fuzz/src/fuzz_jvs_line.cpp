// Bytes off a serial JVS line: the frame assembler picks the packets out of
// the stream and each is taken, through the JVS library's transport seam, as
// the reply to the next request: the address assignment of the start-up,
// then input polls through the reply checks and the report readers.
#include <cstdint>
#include <cstring>

#include "cabinet/servicelib/bc_link.h"
#include "cabinet/servicelib/jvs_frame.h"
#include "cabinet/servicelib/tq_jvs.h"
#include "cabinet/servicelib/tq_lib.h"
#include "tests/fuzz/src/fuzz_cabinet.h"

namespace {
const uint8_t* g_data;
size_t g_size, g_at;
JvsFrame g_frame;
int g_senses;

int Send(uint8_t, const uint8_t*, int) { return 0; }

// The next packet of the input; the input's end fails the transfer.
int Poll(uint8_t, uint8_t* out, int size) {
  while (g_at < g_size) {
    if (!JvsFrameFeed(&g_frame, g_data[g_at++])) continue;
    int n = g_frame.escaped;
    if (n <= size) memcpy(out, g_frame.line, static_cast<size_t>(n));
    JvsFrameClear(&g_frame);
    return n <= size ? n : -1;
  }
  return -1;
}

// One board: unaddressed after the reset, addressed after one assignment.
int Sense(uint32_t* out) {
  *out = g_senses++ == 0 ? 3 : 1;
  return 0;
}

const TqJvsTransport kFuzzLine = {Send, Poll, Sense, nullptr};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzSimBoard();
  g_data = data;
  g_size = size;
  g_at = 0;
  g_senses = 0;
  JvsFrameClear(&g_frame);
  tqJvsSetTransport(&kFuzzLine);
  if (tqLibInit(nullptr) >= 0 && tqJvsInit() >= 0) {
    JvsFeatures f;
    memset(&f, 0, sizeof f);
    f.switch_present = f.coin_present = f.analog_present = 1;
    f.switch_players = 2;
    f.switch_count = 16;
    f.coin_slots = 2;
    f.analog_channels = 4;
    for (int poll = 0; poll < 64 && g_at < g_size; ++poll) {
      JvsRequest req;
      JvsReply rep;
      tqJvsReqInit(&req, 1);
      tqJvsReqInputs(&req, &f);
      if (tqJvsSendRequest(&req) < 0 || tqJvsRecvAcknowledge(&req, &rep) != 0) continue;
      uint8_t bytes[256];
      tqJvsGetSwitches(&req, &rep, 0xFF, bytes, 1);
      for (uint8_t player = 0; player < 3; ++player) tqJvsGetSwitches(&req, &rep, player, bytes, sizeof bytes);
      for (int slot = 0; slot <= 3; ++slot) tqJvsGetCoin(&req, &rep, slot, bytes);
      for (int channel = -1; channel <= 5; ++channel) tqJvsGetAnalog(&req, &rep, channel, bytes);
    }
  }
  tqJvsExit();
  tqLibExit();
  bcLibExit();
  tqJvsSetTransport(nullptr);
  return 0;
}
