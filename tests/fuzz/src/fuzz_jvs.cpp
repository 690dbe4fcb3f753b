// JVS replies: the simulated I/O board answers with the input's feature
// list and reply faults, and the host side takes the bus reset, the
// identification, the node information and an input poll through its
// reply checks and report readers.
//
// Input: byte 0 bits 0-1 boards - 1, bits 2-3 when the faults apply (0
// never, 1 from the start, 2 from the input poll); byte 1 fault bits (0 no
// reply, 1 bad checksum, 2 bad status); byte 2 bytes cut off; byte 3 extra
// length claimed; bytes 4-11 switch, coin and gun inputs; the rest is
// board 0's feature list (none: the standard list).
#include <cstdint>
#include <cstring>

#include "cabinet/servicelib/bc_link.h"
#include "cabinet/servicelib/tq_jvs.h"
#include "cabinet/servicelib/tq_lib.h"
#include "platform/sim_inputs.h"
#include "platform/sim_jvs_board.h"
#include "tests/fuzz/src/fuzz_cabinet.h"

namespace {
// The simulated board answers at once; a reply that has not come after
// this many polls never will.
const int kPolls = 1000;

int Transfer(JvsRequest* req, JvsReply* rep) {
  int r = tqJvsSendRequest(req);
  if (r < 0) return r;
  for (int i = 0; i < kPolls; ++i) {
    r = tqJvsRecvAcknowledge(req, rep);
    if (r != TQ_JVS_PENDING) return r;
  }
  return TQ_JVS_PENDING;
}

void PollNode(uint8_t address, const SimJvsFault* late_fault) {
  JvsRequest req;
  JvsReply rep;
  JvsNodeInfo info;
  memset(&info, 0, sizeof info);
  tqJvsReqInit(&req, address);
  tqJvsReqReadId(&req);
  if (Transfer(&req, &rep) != 0) return;
  tqJvsGetIdString(&req, &rep, info.id, sizeof info.id);
  tqJvsReqInit(&req, address);
  tqJvsReqNodeInfo(&req);
  if (Transfer(&req, &rep) != 0) return;
  if (tqJvsGetNodeInfo(&req, &rep, &info) < 0) return;
  uint8_t rev;
  tqJvsGetRevision(&req, &rep, 0x11, &rev);
  if (late_fault) SimJvsSetFault(0, *late_fault);
  tqJvsReqInit(&req, address);
  if (tqJvsReqInputs(&req, &info.features) < 0) return;
  if (Transfer(&req, &rep) != 0) return;
  uint8_t bytes[256];
  tqJvsGetSwitches(&req, &rep, 0xFF, bytes, 1);
  for (uint8_t player = 0; player < 4; ++player) tqJvsGetSwitches(&req, &rep, player, bytes, sizeof bytes);
  for (int slot = 0; slot <= 4; ++slot) tqJvsGetCoin(&req, &rep, slot, bytes);
  for (int channel = -1; channel <= 8; ++channel) tqJvsGetAnalog(&req, &rep, channel, bytes);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 12) return 0;
  FuzzSimBoard();
  SimJvsSetBoardCount((data[0] & 3) + 1);
  const int phase = (data[0] >> 2) & 3;
  SimJvsFault fault = {};
  fault.no_reply = data[1] & 1;
  fault.bad_checksum = (data[1] >> 1) & 1;
  fault.bad_status = (data[1] >> 2) & 1;
  fault.truncate = data[2];
  fault.overlong = data[3];
  uint16_t word[4];
  memcpy(word, data + 4, sizeof word);
  SimInputSetSwitches(0, word[0]);
  SimInputSetSwitches(1, word[1]);
  SimInputInsertCoin(0, data[8] & 7);
  SimInputSetGun(0, word[2], word[3]);
  SimJvsSetFeatures(0, data + 12, size - 12);
  if (phase == 1) SimJvsSetFault(0, fault);
  if (tqLibInit(nullptr) >= 0 && tqJvsInit() >= 0) {
    int nodes = tqJvsGetNodeCount();
    for (int n = nodes; n >= 1 && n <= TQ_JVS_MAX_NODES; --n)
      PollNode(static_cast<uint8_t>(n), phase == 2 && n == nodes ? &fault : nullptr);
  }
  tqJvsExit();
  tqLibExit();
  bcLibExit();
  return 0;
}
