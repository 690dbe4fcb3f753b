/*
 * Builds JVS request packets, sends them over the base board or a substitute transport, and checks
 * and decodes the replies. A request collects commands through tqJvsReqAppend, tqJvsSendRequest
 * escapes it and ties it to a free slot, and tqJvsRecvAcknowledge finds that slot again by node
 * number. A complete reply then passes CheckReply and tqJvsParseReports, which record where each
 * report lies so that the tqJvsGet readers can decode it. The readers therefore need the same
 * request that was sent, along with its reply. tqJvsInit must succeed before ordinary commands are
 * accepted; until then only reset and address commands pass.
 */
#include "cabinet/servicelib/tq_jvs.h"

#include <pthread.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "cabinet/servicelib/bc_link.h"
#include "cabinet/servicelib/device_io.h"
#include "cabinet/servicelib/tq_lib.h"

namespace {
int LibDebugLevel = 0;
// kMaxPacket is 255 because both request and reply keep the packet length in a uint8_t.
enum { kSync = 0xE0, kEscape = 0xD0, kHost = 0x00, kBroadcast = 0xFF, kBufSize = 256, kMaxPacket = 255 };

// One transfer in flight. The tx and rx buffer handles stay with the slot from start to exit,
// while used, command_id and node change with each transfer.
struct Slot {
  uint32_t tx;
  uint32_t rx;
  uint32_t used;
  int command_id;
  uint8_t node;
};
// buffers_ready is set before initialised: in between, tqJvsInit itself sends the resets and
// address commands. A memset to zero is the stopped state.
struct JvsState {
  uint32_t initialised;
  uint32_t buffers_ready;
  int node_count;
  TqJvsUnknownHandler unknown;
  Slot slots[TQ_JVS_SLOTS];
};
JvsState g_jvs;
const TqJvsTransport* g_transport;  // kept across init and exit
// Guards the slot table during send and receive. tqJvsInit creates it anew, and GiveUp and
// tqJvsExit destroy it, so no transfer may be running when they are called.
pthread_mutex_t g_jvs_lock = PTHREAD_MUTEX_INITIALIZER;

void DebugLine(const char* text) {
  if (LibDebugLevel > 0) fputs(text, stderr);
}

// Zero can end the list because no command starts before packet byte 3, so a real index is never
// 0.
int CommandCount(const JvsRequest* r) {
  int k = 0;
  while (k < 256 && r->cmd_index[k] != 0) k++;
  return k;
}

// Sums the bytes from "from" up to but not including "to", modulo 256. For the reset packet E0 FF
// 03 F0 D9 the sum over FF 03 F0 D9 is 0x2CB, so the checksum is CB.
uint8_t Checksum(const uint8_t* p, int from, int to) {
  uint8_t s = 0;
  for (int i = from; i < to; i++) s = static_cast<uint8_t>(s + p[i]);
  return s;
}

// Gives the length Escape would produce without writing it. Byte 0 is the real sync and stays
// single, so counting starts at 1.
int EscapedSize(const uint8_t* p, int n) {
  int size = n;
  for (int i = 1; i < n; i++)
    if (p[i] == kEscape || p[i] == kSync) size++;
  return size;
}

int Escape(const uint8_t* p, int n, uint8_t* out) {
  int o = 0;
  for (int i = 0; i < n; i++) {
    // After the first byte, a sync or escape value becomes the escape byte and the value less one:
    // E0 goes out as D0 DF, and D0 as D0 CF. A bare E0 on the line can thus only be a packet
    // start.
    if (i > 0 && (p[i] == kEscape || p[i] == kSync)) {
      out[o++] = kEscape;
      out[o++] = static_cast<uint8_t>(p[i] - 1);
    } else {
      out[o++] = p[i];
    }
  }
  return o;
}

// In place; -1 for an escape byte with nothing after it.
int Unescape(uint8_t* p, int n) {
  // The write position never passes the read position, because two bytes shrink to one, so the
  // same buffer serves for both.
  int o = 0;
  for (int i = 0; i < n; i++) {
    if (i > 0 && p[i] == kEscape) {
      if (++i >= n) return -1;
      p[o++] = static_cast<uint8_t>(p[i] + 1);
    } else {
      p[o++] = p[i];
    }
  }
  return o;
}

// Also serves a start that failed halfway: handles not yet allocated are still 0 and are skipped.
void FreeBuffers() {
  for (Slot& s : g_jvs.slots) {
    if (s.tx) bcBufFree(s.tx);
    if (s.rx) bcBufFree(s.rx);
    s = Slot{0, 0, 0, -1, 0};
  }
  g_jvs.buffers_ready = 0;
}

// For short commands only: the list must fit the 16 bytes of b.
int Append(JvsRequest* r, std::initializer_list<uint8_t> bytes) {
  uint8_t b[16];
  int n = 0;
  for (uint8_t v : bytes) b[n++] = v;
  return tqJvsReqAppend(r, b, n);
}

// The amount goes out high byte first, so 0x0102 is sent as 01 02.
int Append16(JvsRequest* r, uint8_t op, uint8_t slot, uint16_t amount) {
  return Append(r, {op, slot, static_cast<uint8_t>(amount >> 8), static_cast<uint8_t>(amount)});
}

// End of the reports: the checksum's position.
int ReportEnd(const JvsReply* reply) { return reply->length > 0 ? reply->length - 1 : 0; }

// Walks the commands in the order they were sent and moves p over one report for each, since a
// report does not name its command. A wrong length for one report would shift every later one.
// With commands 11, 12 and 14, the reports start at 4, 6 and 8 when the first two succeed.
int tqJvsParseReports(const JvsRequest* req, JvsReply* reply) {
  const uint8_t* pkt = reply->packet;
  int end = ReportEnd(reply);
  int p = 4;
  int count = CommandCount(req);
  for (int k = 0; k < count; k++) {
    const uint8_t* cmd = req->packet + req->cmd_index[k];
    uint8_t op = cmd[0];
    reply->report_pos[k] = static_cast<uint8_t>(p < 256 ? p : 0);
    switch (op) {
      case 0x2F: case 0xF0: case 0xF2:
        // These commands have no report, so p stays where it is for the next command.
        continue;
      case 0x10: case 0x14: case 0x15: {
        if (p >= end) return TQ_JVS_ERR_PACKET;
        // A report code other than 1 stands alone, with no data or terminator after it.
        if (pkt[p] != 1) {
          p++;
          break;
        }
        // The feature list is made of four-byte entries, so only the first byte of an entry can be
        // the terminator; stepping by 1 would stop at a zero parameter.
        int step = op == 0x14 ? 4 : 1;
        int q = p + 1;
        while (q < end && pkt[q] != 0) q += step;
        if (q >= end) return TQ_JVS_ERR_PACKET;  // no terminator inside the reply
        p = q + 1;
        break;
      }
      case 0x11: case 0x12: case 0x13:
      case 0x20: case 0x21: case 0x22: case 0x23: case 0x24: case 0x25: case 0x26:
      case 0x2E:
      case 0x30: case 0x31: case 0x32: case 0x33: case 0x34: case 0x35: case 0x36: case 0x37: case 0x38:
      case 0xF1:
        if (p >= end) return TQ_JVS_ERR_PACKET;
        // A good report has the length worked out when the command was appended; a refused one is
        // just its code byte.
        p += pkt[p] == 1 ? req->expect_len[k] : 1;
        break;
      default: {
        if (!g_jvs.unknown) return TQ_JVS_ERR_UNKNOWN;
        if (p >= end) return TQ_JVS_ERR_PACKET;
        // The handler sees the bytes up to the checksum. Its count moves p, and the check after
        // the switch catches a count that runs too far.
        int n = g_jvs.unknown(cmd, pkt + p, end - p);
        p += n < 0 ? 1 : n;
        break;
      }
    }
    if (p > end) return TQ_JVS_ERR_PACKET;  // the report runs past the reply
  }
  return 0;
}

// Report position of a command with a good report, and the command itself.
int Locate(const JvsRequest* req, const JvsReply* reply, uint8_t op, int* pos, const uint8_t** cmd) {
  // The command is handed back because its parameters, such as the player or slot count, give the
  // layout of the report.
  int index;
  int r = tqJvsFindReport(req, reply, op, &index, pos);
  if (r < 0) return r;
  *cmd = req->packet + req->cmd_index[index];
  return 0;
}

// Both bytes must lie before the checksum.
int CopyPair(const JvsReply* reply, int at, uint8_t* out) {
  if (at < 0 || at + 2 > ReportEnd(reply)) return TQ_JVS_ERR_PACKET;
  out[0] = reply->packet[at];
  out[1] = reply->packet[at + 1];
  return 0;
}

// Every failure in tqJvsInit after the lock is created ends here. Clearing the state leaves
// initialised at 0, so a new tqJvsInit is possible; the chosen transport stays.
int GiveUp() {
  FreeBuffers();
  pthread_mutex_destroy(&g_jvs_lock);
  memset(&g_jvs, 0, sizeof g_jvs);
  return -1;
}

// Unescapes and checks a reply of count bytes in reply->packet.
int CheckReply(const JvsRequest* request, JvsReply* reply, uint32_t count);

// Has no time limit of its own: it ends when the transport or the base board reports a result or a
// failure.
int WaitAck(const JvsRequest* req, JvsReply* reply) {
  int r;
  while ((r = tqJvsRecvAcknowledge(req, reply)) == TQ_JVS_PENDING) {
  }
  return r;
}
}  // namespace

// ---- request building ------------------------------------------------------

void tqJvsReqInit(JvsRequest* request, uint8_t node) {
  if (!request) return;
  // The zeroed length marks an empty packet, and the zeroed cmd_index an empty command list;
  // tqJvsReqAppend relies on both.
  memset(request, 0, sizeof *request);
  request->node = node;
}

// Counts the report code as well as the data. Two players with two bytes each give 2 * 2 + 2 = 6:
// the code, the system byte and four switch bytes. The result is 0 for commands whose report ends
// at a terminator or is measured by the unknown handler.
int tqJvsExpectedReplyLength(const uint8_t* b, int n) {
  if (!b || n < 1) return 0;
  int p1 = n > 1 ? b[1] : 0, p2 = n > 2 ? b[2] : 0;
  int len;
  switch (b[0]) {
    case 0x11: case 0x12: case 0x13: case 0x24: len = 2; break;
    case 0x20: len = p1 * p2 + 2; break;
    case 0x21: case 0x22: case 0x23: len = p1 * 2 + 1; break;
    case 0x25: case 0x2E: len = 5; break;
    case 0x26: len = p1 + 2; break;
    case 0x30: case 0x31: case 0x32: case 0x33: case 0x34: case 0x35: case 0x36: case 0x37: case 0x38:
    case 0xF1:
      len = 1;
      break;
    default: len = 0; break;
  }
  // expect_len holds one byte for each command, so a larger value would wrap.
  return len > 255 ? 255 : len;
}

// Adds one command and renews the length byte and checksum. For node 1, command 11 gives E0 01 02
// 11 14; adding 12 overwrites the old checksum and gives E0 01 03 11 12 27. The work is done on a
// copy, so a refused command leaves the request as it was.
int tqJvsReqAppend(JvsRequest* request, const uint8_t* bytes, int n) {
  if (!request || !bytes || n <= 0) return TQ_JVS_ERR_ARG;
  int len = request->length;
  // The 4 stands for sync, node, length and checksum; a packet already begun has these in its
  // length.
  int base = len == 0 ? 4 : len;
  if (len + n >= 256 || base + n > kMaxPacket) return TQ_JVS_ERR_TOO_LONG;
  int k = CommandCount(request);
  // The last cmd_index entry must stay 0 to end the list.
  if (k >= 255) return TQ_JVS_ERR_TOO_LONG;
  uint8_t pkt[256];
  if (len == 0) {
    pkt[0] = kSync;
    pkt[1] = request->node;
    // The length byte counts what follows it, so it starts at 1 for the checksum alone.
    pkt[2] = 1;
    pkt[3] = 0;
  } else {
    memcpy(pkt, request->packet, static_cast<size_t>(len));
  }
  int at = base - 1;  // where the checksum stood
  memcpy(pkt + at, bytes, static_cast<size_t>(n));
  pkt[2] = static_cast<uint8_t>(pkt[2] + n);
  int total = base + n;
  pkt[total - 1] = Checksum(pkt, 1, total - 1);
  // The escaped form is what has to fit the slot's tx buffer, so a packet that is short enough
  // unescaped can still be refused.
  if (EscapedSize(pkt, total) > kMaxPacket) return TQ_JVS_ERR_TOO_LONG;
  memcpy(request->packet, pkt, static_cast<size_t>(total));
  request->cmd_index[k] = static_cast<uint8_t>(at);
  request->expect_len[k] = static_cast<uint8_t>(tqJvsExpectedReplyLength(bytes, n));
  request->length = static_cast<uint8_t>(total);
  return 0;
}

int tqJvsReqReadId(JvsRequest* r) { return Append(r, {0x10}); }
int tqJvsReqCommandRevision(JvsRequest* r) { return Append(r, {0x11}); }
int tqJvsReqJvsRevision(JvsRequest* r) { return Append(r, {0x12}); }
int tqJvsReqCommVersion(JvsRequest* r) { return Append(r, {0x13}); }
int tqJvsReqFeatureCheck(JvsRequest* r) { return Append(r, {0x14}); }

int tqJvsReqMainBoardId(JvsRequest* r, const char* id) {
  if (!id) return TQ_JVS_ERR_ARG;
  uint8_t b[256];
  // Longer ids are cut to 100 characters; the terminator is added after the cut.
  size_t n = strnlen(id, 100);
  b[0] = 0x15;
  memcpy(b + 1, id, n);
  b[n + 1] = 0;
  return tqJvsReqAppend(r, b, static_cast<int>(n + 2));
}

int tqJvsReqSwitchInputs(JvsRequest* r, uint8_t players, uint8_t bytes) { return Append(r, {0x20, players, bytes}); }
int tqJvsReqCoinInputs(JvsRequest* r, uint8_t slots) { return Append(r, {0x21, slots}); }
int tqJvsReqAnalogInputs(JvsRequest* r, uint8_t channels) { return Append(r, {0x22, channels}); }
int tqJvsReqRotaryInputs(JvsRequest* r, uint8_t channels) { return Append(r, {0x23, channels}); }
int tqJvsReqKeycodeInput(JvsRequest* r) { return Append(r, {0x24}); }
int tqJvsReqScreenPosition(JvsRequest* r, uint8_t channel) { return Append(r, {0x25, channel}); }
int tqJvsReqMiscSwitchInput(JvsRequest* r, uint8_t bytes) { return Append(r, {0x26, bytes}); }
int tqJvsReqRemainingPayout(JvsRequest* r, uint8_t slot) { return Append(r, {0x2E, slot}); }
int tqJvsReqCoinDecrease(JvsRequest* r, uint8_t slot, uint16_t amount) { return Append16(r, 0x30, slot, amount); }
int tqJvsReqPayoutIncrease(JvsRequest* r, uint8_t slot, uint16_t amount) { return Append16(r, 0x31, slot, amount); }
int tqJvsReqCoinIncrease(JvsRequest* r, uint8_t slot, uint16_t amount) { return Append16(r, 0x35, slot, amount); }
int tqJvsReqPayoutDecrease(JvsRequest* r, uint8_t slot, uint16_t amount) { return Append16(r, 0x36, slot, amount); }
int tqJvsReqGeneralOutput2(JvsRequest* r, uint8_t slot, uint8_t value) { return Append(r, {0x37, slot, value}); }
int tqJvsReqGeneralOutput3(JvsRequest* r, uint8_t slot, uint8_t value) { return Append(r, {0x38, slot, value}); }

int tqJvsReqGeneralOutput(JvsRequest* r, uint8_t count, const uint8_t* bytes) {
  if (!bytes && count) return TQ_JVS_ERR_ARG;
  uint8_t b[256];
  b[0] = 0x32;
  b[1] = count;
  if (count > 250) return TQ_JVS_ERR_TOO_LONG;
  if (count) memcpy(b + 2, bytes, count);
  return tqJvsReqAppend(r, b, count + 2);
}

int tqJvsReqAnalogOutput(JvsRequest* r, uint8_t channels, const uint16_t* values) {
  if (!values && channels) return TQ_JVS_ERR_ARG;
  // 120 channels take 242 bytes, which keeps the command inside b.
  if (channels > 120) return TQ_JVS_ERR_TOO_LONG;
  uint8_t b[256];
  b[0] = 0x33;
  b[1] = channels;
  for (int i = 0; i < channels; i++) {
    b[2 + 2 * i] = static_cast<uint8_t>(values[i] >> 8);
    b[3 + 2 * i] = static_cast<uint8_t>(values[i]);
  }
  return tqJvsReqAppend(r, b, 2 + 2 * channels);
}

int tqJvsReqCharacterOutput(JvsRequest* r, uint8_t count, const uint8_t* bytes) {
  if (!bytes && count) return TQ_JVS_ERR_ARG;
  if (count > 250) return TQ_JVS_ERR_TOO_LONG;
  uint8_t b[256];
  b[0] = 0x34;
  b[1] = count;
  if (count) memcpy(b + 2, bytes, count);
  return tqJvsReqAppend(r, b, count + 2);
}

int tqJvsReqReset(JvsRequest* r) {
  if (!r) return TQ_JVS_ERR_ARG;
  r->node = kBroadcast;
  // tqJvsReqAppend writes the node byte only with the first command, so a packet already begun is
  // changed here, before the append renews the checksum.
  if (r->length) r->packet[1] = kBroadcast;
  return Append(r, {0xF0, 0xD9});
}

int tqJvsReqSetAddress(JvsRequest* r, uint8_t address) { return Append(r, {0xF1, address}); }

int tqJvsReqNodeInfo(JvsRequest* r) {
  int e;
  if ((e = tqJvsReqCommandRevision(r)) < 0) return e;
  if ((e = tqJvsReqJvsRevision(r)) < 0) return e;
  if ((e = tqJvsReqCommVersion(r)) < 0) return e;
  return tqJvsReqFeatureCheck(r);
}

// Asks only for functions that the feature list names with a count above zero. If there are none
// it returns 0 with the request still empty, and tqJvsSendRequest refuses an empty request.
int tqJvsReqInputs(JvsRequest* r, const JvsFeatures* f) {
  if (!r || !f) return TQ_JVS_ERR_ARG;
  int e = 0;
  // Switches are rounded up to whole bytes: 13 switches need (13 + 7) / 8 = 2 bytes per player.
  if (f->switch_present && f->switch_players && f->switch_count &&
      (e = tqJvsReqSwitchInputs(r, f->switch_players, static_cast<uint8_t>((f->switch_count + 7) / 8))) < 0)
    return e;
  if (f->coin_present && f->coin_slots && (e = tqJvsReqCoinInputs(r, f->coin_slots)) < 0) return e;
  if (f->analog_present && f->analog_channels && (e = tqJvsReqAnalogInputs(r, f->analog_channels)) < 0) return e;
  if (f->rotary_present && f->rotary_channels && (e = tqJvsReqRotaryInputs(r, f->rotary_channels)) < 0) return e;
  if (f->keycode_present && (e = tqJvsReqKeycodeInput(r)) < 0) return e;
  return 0;
}

// ---- transfer --------------------------------------------------------------

int tqJvsSendRequest(const JvsRequest* request) {
  if (!request) return TQ_JVS_ERR_ARG;
  int count = CommandCount(request);
  if (request->length < 4 || count == 0) return TQ_JVS_ERR_ARG;
  // During start-up each command in the packet must be a reset or an address assignment; one other
  // command refuses the whole packet.
  if (!g_jvs.initialised) {
    for (int k = 0; k < count; k++) {
      uint8_t op = request->packet[request->cmd_index[k]];
      if (op != 0xF0 && op != 0xF1) return TQ_JVS_ERR_NOT_READY;
    }
  }
  if (!g_jvs.buffers_ready) return TQ_JVS_ERR_NOT_READY;
  // Twice the packet size covers the worst case, where every byte is escaped.
  uint8_t line[2 * 256];
  int n = Escape(request->packet, request->length, line);
  pthread_mutex_lock(&g_jvs_lock);
  Slot* slot = nullptr;
  // A slot is marked used only after the send has succeeded, so a failed send leaves it free.
  for (Slot& s : g_jvs.slots) {
    if (!s.used) {
      slot = &s;
      break;
    }
  }
  if (!slot) {
    pthread_mutex_unlock(&g_jvs_lock);
    return TQ_JVS_ERR_SLOT;
  }
  int result = TQ_JVS_ERR_BOARD;
  if (g_transport) {
    if (g_transport->send(request->node, line, n) >= 0) {
      slot->used = 1;
      slot->node = request->node;
      slot->command_id = 0;
      result = 0;
    }
  } else if (bcBufWrite(slot->tx, line, static_cast<uint32_t>(n)) == n) {
    // The packet is already in the tx buffer when this command names it. Word 2 is the escaped
    // length, and word 4 the room in rx.
    BC_COMMAND cmd;
    memset(&cmd, 0, sizeof cmd);
    cmd.word[0] = BC_CMD_JVS_TRANSFER;
    cmd.word[1] = slot->tx;
    cmd.word[2] = static_cast<uint32_t>(n);
    cmd.word[3] = slot->rx;
    cmd.word[4] = kBufSize;
    int id = bcCmdSend(&cmd);
    if (id >= 0) {
      slot->used = 1;
      slot->node = request->node;
      slot->command_id = id;
      result = 0;
    }
  }
  pthread_mutex_unlock(&g_jvs_lock);
  return result;
}

// Makes one poll and does not block. While the transfer is pending, slot and reply stay untouched
// and the caller asks again; any other outcome frees the slot, failures included.
int tqJvsRecvAcknowledge(const JvsRequest* request, JvsReply* reply) {
  if (!request || !reply) return TQ_JVS_ERR_ARG;
  if (!g_jvs.buffers_ready) return TQ_JVS_ERR_NOT_READY;
  pthread_mutex_lock(&g_jvs_lock);
  Slot* slot = nullptr;
  // Matching is by node only, so with two requests open for one node the lower slot is taken,
  // whichever was sent first.
  for (Slot& s : g_jvs.slots) {
    if (s.used && s.node == request->node) {
      slot = &s;
      break;
    }
  }
  if (!slot) {
    pthread_mutex_unlock(&g_jvs_lock);
    return TQ_JVS_ERR_NO_REQUEST;
  }
  if (g_transport) {
    uint8_t line[sizeof reply->packet];
    int c = g_transport->poll(request->node, line, sizeof line);
    if (c == 0) {
      pthread_mutex_unlock(&g_jvs_lock);
      return TQ_JVS_PENDING;
    }
    slot->used = 0;
    slot->command_id = -1;
    pthread_mutex_unlock(&g_jvs_lock);
    if (c < 0) return TQ_JVS_ERR_BOARD;
    memset(reply, 0, sizeof *reply);
    memcpy(reply->packet, line, static_cast<size_t>(c));
    return CheckReply(request, reply, static_cast<uint32_t>(c));
  }
  uint32_t words[2] = {0, 0};
  int c = bcWaitAck(slot->command_id, words, BC_WAIT_POLL_ONCE | 2);
  if (c == 0) {
    pthread_mutex_unlock(&g_jvs_lock);
    return TQ_JVS_PENDING;
  }
  slot->used = 0;
  slot->command_id = -1;
  if (c < 0) {
    pthread_mutex_unlock(&g_jvs_lock);
    // The base board's codes map by tens: -1 to -9, -10 to -19, -20 to -29, and everything below.
    if (c > -10) return TQ_JVS_ERR_BOARD;
    if (c > -20) return TQ_JVS_ERR_BOARD2;
    if (c > -30) return TQ_JVS_ERR_ARG;
    return TQ_JVS_ERR_SLOT;
  }
  memset(reply, 0, sizeof *reply);
  uint32_t count = words[1];
  bool fits = count <= sizeof reply->packet;
  int got = 0;
  // Read while the lock is still held: the slot already counts as free, and another thread's send
  // could reuse its rx buffer.
  if (fits && count > 0) got = bcBufRead(reply->packet, words[0], count);
  pthread_mutex_unlock(&g_jvs_lock);
  if (!fits || got != static_cast<int>(count)) return TQ_JVS_ERR_PACKET;
  return CheckReply(request, reply, count);
}

namespace {
int CheckReply(const JvsRequest* request, JvsReply* reply, uint32_t count) {
  if (count < 1 || reply->packet[0] != kSync) {
    DebugLine("Ack SYNC Code Error\n");
    return TQ_JVS_ERR_PACKET;
  }
  int m = Unescape(reply->packet, static_cast<int>(count));
  // The shortest reply is sync, node, length, status and checksum.
  if (m < 5 || m > kMaxPacket) return TQ_JVS_ERR_PACKET;
  // The length byte must describe a packet inside what arrived.
  int body = reply->packet[2];
  if (body < 2 || 3 + body > m) return TQ_JVS_ERR_PACKET;
  // The length byte counts from the status through the checksum. E0 00 04 01 01 13 19 has 4 there,
  // so total is 7; bytes received beyond total are ignored.
  int total = 3 + body;
  reply->length = static_cast<uint8_t>(total);
  if (Checksum(reply->packet, 1, total - 1) != reply->packet[total - 1]) return TQ_JVS_ERR_PACKET;
  // A packet for a node (another host's request, or ours echoed by a
  // half-duplex line) is no reply, however well it is formed.
  if (reply->packet[1] != kHost) {
    printf("tqJvsRecvAcknowledge: a packet for node %02X, not the host, refused as the reply of node %02X\n",
           reply->packet[1], request->node);
    return TQ_JVS_ERR_PACKET;
  }
  if (reply->packet[3] != 1) return TQ_JVS_ERR_PACKET;
  return tqJvsParseReports(request, reply);
}
}  // namespace

// Only the pointer is kept, so the structure must outlive its use.
void tqJvsSetTransport(const TqJvsTransport* transport) { g_transport = transport; }

uint32_t tqJvsLineOpens() { return g_transport && g_transport->opens ? g_transport->opens() : 0; }

// On the base board path, *out is written only when the board has answered.
int tqJvsGetSense(uint32_t* out) {
  if (!out) return -1;
  if (g_transport) return g_transport->sense(out) < 0 ? -1 : 0;
  BC_COMMAND cmd;
  memset(&cmd, 0, sizeof cmd);
  cmd.word[0] = BC_CMD_GET_SENSE;
  int id = bcCmdSend(&cmd);
  if (id < 0) return -1;
  uint32_t word = 0;
  int r;
  while ((r = bcWaitAck(id, &word, BC_WAIT_POLL_ONCE)) == 0) {
  }
  if (r < 0) return -1;
  *out = word;
  return 0;
}

// ---- reports and readers ------------------------------------------------------

int tqJvsFindReport(const JvsRequest* request, const JvsReply* reply, uint8_t opcode, int* index, int* position) {
  if (!request || !reply || !index || !position) return TQ_JVS_ERR_ARG;
  int count = CommandCount(request);
  for (int k = 0; k < count; k++) {
    // When a request holds the same command twice, only the first one is found.
    if (request->packet[request->cmd_index[k]] != opcode) continue;
    *index = k;
    *position = reply->report_pos[k];
    int pos = *position;
    // A position of 0 means parsing stopped before this command, since the reply was cleared
    // beforehand. *index and *position are set even when the report is refused.
    if (pos < 4 || pos >= ReportEnd(reply) || reply->packet[pos] != 1) return TQ_JVS_ERR_REPORT;
    return 0;
  }
  return TQ_JVS_ERR_NO_COMMAND;
}

// A name too long for out is cut but still terminated: with size 4, "ABCDE" becomes "ABC". The
// loop runs on to the terminator, because a missing one is an error.
int tqJvsGetIdString(const JvsRequest* request, const JvsReply* reply, char* out, size_t size) {
  if (!out || size == 0) return TQ_JVS_ERR_ARG;
  int pos;
  const uint8_t* cmd;
  int r = Locate(request, reply, 0x10, &pos, &cmd);
  if (r < 0) return r;
  int end = ReportEnd(reply);
  size_t o = 0;
  int q = pos + 1;
  for (; q < end && reply->packet[q] != 0; q++)
    if (o + 1 < size) out[o++] = static_cast<char>(reply->packet[q]);
  out[o] = '\0';
  return q < end ? 0 : TQ_JVS_ERR_PACKET;
}

int tqJvsGetRevision(const JvsRequest* request, const JvsReply* reply, uint8_t opcode, uint8_t* out) {
  if (!out) return TQ_JVS_ERR_ARG;
  int pos;
  const uint8_t* cmd;
  int r = Locate(request, reply, opcode, &pos, &cmd);
  if (r < 0) return r;
  if (pos + 1 >= ReportEnd(reply)) return TQ_JVS_ERR_PACKET;
  *out = reply->packet[pos + 1];
  return 0;
}

// Each entry is a function code and three parameter bytes. Functions not listed stay zero from the
// memset.
int tqJvsParseFeatures(const JvsRequest* request, const JvsReply* reply, JvsFeatures* f) {
  if (!f) return TQ_JVS_ERR_ARG;
  int pos;
  const uint8_t* cmd;
  int r = Locate(request, reply, 0x14, &pos, &cmd);
  if (r < 0) return r;
  memset(f, 0, sizeof *f);
  int end = ReportEnd(reply);
  for (int q = pos + 1; q < end && reply->packet[q] != 0; q += 4) {
    // The entry must be complete before the checksum, as up to three bytes after its code are
    // read.
    if (q + 4 > end) return TQ_JVS_ERR_PACKET;
    const uint8_t* e = reply->packet + q;
    switch (e[0]) {
      case 0x01: f->switch_present = 1; f->switch_players = e[1]; f->switch_count = e[2]; break;
      case 0x02: f->coin_present = 1; f->coin_slots = e[1]; break;
      case 0x03: f->analog_present = 1; f->analog_channels = e[1]; f->analog_bits = e[2]; break;
      case 0x04: f->rotary_present = 1; f->rotary_channels = e[1]; break;
      case 0x05: f->keycode_present = 1; break;
      case 0x06:
        f->screen_present = 1;
        f->screen_x_bits = e[1];
        f->screen_y_bits = e[2];
        f->screen_channels = e[3];
        break;
      case 0x07: f->misc_present = 1; f->misc_count_high = e[1]; f->misc_count_low = e[2]; break;
      case 0x10: f->card_present = 1; f->card_slots = e[1]; break;
      case 0x11: f->hopper_present = 1; f->hopper_channels = e[1]; break;
      case 0x12: f->gpo_present = 1; f->gpo_slots = e[1]; break;
      case 0x13: f->aout_present = 1; f->aout_channels = e[1]; break;
      case 0x14: f->char_present = 1; f->char_width = e[1]; f->char_height = e[2]; f->char_type = e[3]; break;
      case 0x15: f->backup_present = 1; break;
      // An unlisted function code ends the decoding; f keeps the entries read so far.
      default: return TQ_JVS_ERR_SLOT;
    }
  }
  return 0;
}

// Reads the reports that tqJvsReqNodeInfo asks for. info->id is left alone, since the id string
// has its own command and reader.
int tqJvsGetNodeInfo(const JvsRequest* request, const JvsReply* reply, JvsNodeInfo* info) {
  if (!info) return TQ_JVS_ERR_ARG;
  int r;
  if ((r = tqJvsGetRevision(request, reply, 0x11, &info->command_revision)) < 0) return r;
  if ((r = tqJvsGetRevision(request, reply, 0x12, &info->jvs_revision)) < 0) return r;
  if ((r = tqJvsGetRevision(request, reply, 0x13, &info->comm_version)) < 0) return r;
  return tqJvsParseFeatures(request, reply, &info->features);
}

int tqJvsGetSwitches(const JvsRequest* request, const JvsReply* reply, uint8_t player, uint8_t* out, int wanted) {
  if (!out) return TQ_JVS_ERR_ARG;
  int pos;
  const uint8_t* cmd;
  int r = Locate(request, reply, 0x20, &pos, &cmd);
  if (r < 0) return r;
  int players = cmd[1], bytes = cmd[2];
  int end = ReportEnd(reply);
  if (player == 0xFF) {
    if (pos + 2 > end) return TQ_JVS_ERR_PACKET;
    out[0] = reply->packet[pos + 1];
    return 0;
  }
  if (player >= players || wanted < 0) return TQ_JVS_ERR_ARG;
  int n = bytes < wanted ? bytes : wanted;
  // Players count from 0, and their blocks follow the report code and system byte. With two bytes
  // each, player 1 starts at pos + 4. The step uses the requested size, not wanted.
  int at = pos + 2 + player * bytes;
  if (at + n > end) return TQ_JVS_ERR_PACKET;
  memcpy(out, reply->packet + at, static_cast<size_t>(n));
  return 0;
}

int tqJvsGetCoin(const JvsRequest* request, const JvsReply* reply, int slot, uint8_t* out) {
  if (!out) return TQ_JVS_ERR_ARG;
  int pos;
  const uint8_t* cmd;
  int r = Locate(request, reply, 0x21, &pos, &cmd);
  if (r < 0) return r;
  if (slot < 1 || slot > cmd[1]) return TQ_JVS_ERR_ARG;
  // Slot 1 is at pos + 1 and slot 2 at pos + 3.
  return CopyPair(reply, pos + 2 * slot - 1, out);
}

int tqJvsGetAnalog(const JvsRequest* request, const JvsReply* reply, int channel, uint8_t* out) {
  if (!out) return TQ_JVS_ERR_ARG;
  int pos;
  const uint8_t* cmd;
  int r = Locate(request, reply, 0x22, &pos, &cmd);
  if (r < 0) return r;
  if (channel < 0 || channel >= cmd[1]) return TQ_JVS_ERR_ARG;
  // Channel 0 is at pos + 1, just behind the report code.
  return CopyPair(reply, pos + 2 * channel + 1, out);
}

// ---- start and state ---------------------------------------------------------

namespace {
// kStartFailed lies outside the TQ_JVS_ERR codes, so tqJvsInit can tell a final failure from an
// unanswered address that deserves another attempt.
enum { kStartFailed = -100, kStartResets = 2, kResetWaitMicros = 1000000 };

// Two resets, a second after each, then the sense line: no board, boards
// waiting for addresses, every board addressed (one did not take the reset),
// or kStartFailed.
int ResetChain() {
  JvsRequest req;
  JvsReply reply;
  for (int i = 0; i < kStartResets; i++) {
    tqJvsReqInit(&req, kBroadcast);
    tqJvsReqReset(&req);
    if (tqJvsSendRequest(&req) == TQ_JVS_ERR_SLOT) {
      DebugLine("tqJvsSendRequest() : NG\n");
      return kStartFailed;
    }
    // The wait is still needed to free the slot; left in use, it would be matched by the next
    // broadcast's wait.
    WaitAck(&req, &reply);  // nobody answers a reset
    DevUsleep(kResetWaitMicros);
  }
  uint32_t sense;
  if (tqJvsGetSense(&sense) < 0) {
    DebugLine("tqJvsGetSense() : NG\n");
    return kStartFailed;
  }
  if (sense == TQ_JVS_SENSE_ADDRESSED) {
    DebugLine("Reset Error1\n");
    return static_cast<int>(sense);
  }
  if (sense != TQ_JVS_SENSE_NO_BOARD && sense != TQ_JVS_SENSE_UNADDRESSED) {
    DebugLine("Reset Error2\n");
    return kStartFailed;
  }
  return static_cast<int>(sense);
}

// Addresses from 1 until the sense line shows every board addressed: the
// node count; the failed acknowledgement's code (the address in *address)
// when a board did not answer; kStartFailed otherwise.
int AssignAddresses(int* address) {
  JvsRequest req;
  JvsReply reply;
  uint32_t sense;
  for (int a = 1; a <= TQ_JVS_MAX_NODES; a++) {
    *address = a;
    tqJvsReqInit(&req, kBroadcast);
    tqJvsReqSetAddress(&req, static_cast<uint8_t>(a));
    if (tqJvsSendRequest(&req) == TQ_JVS_ERR_SLOT) {
      DebugLine("tqJvsSendRequest() : NG\n");
      return kStartFailed;
    }
    // A send that failed for another reason left no slot in use, so this returns an error at once
    // and the caller resets the boards again.
    int r = WaitAck(&req, &reply);
    if (r < 0) {
      DebugLine("tqJvsRecvAcknowledge() : NG\n");
      return r;
    }
    if (tqJvsGetSense(&sense) < 0) {
      DebugLine("tqJvsGetSense() : NG\n");
      return kStartFailed;
    }
    if (sense == TQ_JVS_SENSE_NO_BOARD) return kStartFailed;
    // Addresses are handed out without gaps, so the last one is also the node count. With two
    // boards the line still shows one waiting after address 1, and all addressed after address 2.
    if (sense == TQ_JVS_SENSE_ADDRESSED) return a;
  }
  DebugLine("tqJvsInit: too many nodes\n");
  return kStartFailed;
}
}  // namespace

// Allocates the buffers, checks the link, then resets and addresses the boards. A bus without
// boards is a successful start with no nodes. A second call without tqJvsExit returns -1 and
// changes nothing.
int tqJvsInit() {
  if (g_jvs.initialised) return -1;
  pthread_mutex_init(&g_jvs_lock, nullptr);
  memset(&g_jvs, 0, sizeof g_jvs);
  for (Slot& s : g_jvs.slots) s.command_id = -1;
  for (Slot& s : g_jvs.slots) {
    s.tx = bcBufAlloc(kBufSize);
    s.rx = bcBufAlloc(kBufSize);
    if (!s.tx || !s.rx) return GiveUp();
  }
  // Must be set before ResetChain, because tqJvsSendRequest refuses to work without it.
  g_jvs.buffers_ready = 1;
  if (!tqLibLinkReady()) return GiveUp();

  // A board late for its reset or its address is met by another reset and
  // assignment: only a reset makes a new assignment safe, since the board may
  // have taken the address whose answer came late.
  const char* failed = "";
  for (int attempt = 1; attempt <= TQ_JVS_START_ATTEMPTS; attempt++) {
    int r = ResetChain();
    if (r == kStartFailed) return GiveUp();
    if (r == TQ_JVS_SENSE_NO_BOARD) {
      DebugLine("No JVS I/O Board\n");
      g_jvs.node_count = 0;
      g_jvs.initialised = 1;
      return 0;
    }
    int address = 0;
    if (r == TQ_JVS_SENSE_UNADDRESSED) {
      r = AssignAddresses(&address);
      if (r == kStartFailed) return GiveUp();
      // A positive result is the node count; a negative one is the code of the failed
      // acknowledgement and leads to the next attempt.
      if (r > 0) {
        g_jvs.node_count = r;
        g_jvs.initialised = 1;
        return 0;
      }
      failed = "no answer to an address";
      printf("tqJvsInit: no answer to address %d (attempt %d of %d, err=%d); the boards are reset again\n", address,
             attempt, TQ_JVS_START_ATTEMPTS, r);
    } else {
      failed = "a board keeps its address through the reset";
      printf("tqJvsInit: the sense line shows a board with its address after the reset (attempt %d of %d)\n", attempt,
             TQ_JVS_START_ATTEMPTS);
    }
  }
  printf("tqJvsInit: JVS boards given up after %d attempts: %s\n", TQ_JVS_START_ATTEMPTS, failed);
  return GiveUp();
}

// The transport is kept, so a later tqJvsInit uses the same line.
int tqJvsExit() {
  if (!g_jvs.initialised) return TQ_JVS_ERR_NOT_READY;
  FreeBuffers();
  pthread_mutex_destroy(&g_jvs_lock);
  memset(&g_jvs, 0, sizeof g_jvs);
  return 0;
}

bool tqJvsIsReady() { return g_jvs.initialised != 0; }

int tqJvsGetNodeCount() { return g_jvs.initialised ? g_jvs.node_count : TQ_JVS_ERR_NOT_READY; }

// Install the handler after tqJvsInit: the handler is part of g_jvs, which start and exit both
// clear. Without one, a command the parser does not know makes the reply fail with
// TQ_JVS_ERR_UNKNOWN.
void tqJvsSetUnknownHandler(TqJvsUnknownHandler handler) { g_jvs.unknown = handler; }
