/*
 * Plays a chain of JVS I/O boards on a serial line. SimJvsTransfer takes one raw packet, undoes
 * the escaping, checks the length and sum, finds the addressed board and has RunCommands build the
 * reports, then frames, escapes and, if asked, spoils the reply. Boards start without an address:
 * a host sends the reset broadcast, then hands out addresses until SimJvsSense returns 1. Board 0
 * alone is wired to the simulated inputs; the others report idle switches and centred guns. One
 * mutex guards the chain, and the input module's lock may be taken inside it.
 */
#include "platform/sim_jvs_board.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/sim_inputs.h"

namespace {
enum { kPlayers = 2, kSwitchBytes = 2, kSlots = 2, kChannels = 4, kOutputs = 8 };
const char kIdText[] = "DINO SIM;GUN I/O BOARD;Ver1.00;2 guns";
const uint8_t kStandardFeatures[] = {
    0x01, kPlayers, 16, 0,     // switch input: 2 players, 16 switches
    0x02, kSlots, 0, 0,        // coin input: 2 slots
    0x03, kChannels, 16, 0,    // analog input: 4 channels, 16 bits
    0x12, kOutputs, 0, 0,      // general-purpose output: 8 slots
    0x00,
};

struct Board {
  uint8_t address;
  // The node's own counter, which the host can lower; coins_seen is the chute total at the last
  // look, and the difference between looks is what gets added.
  uint16_t coins[kSlots];
  uint16_t coins_seen[kSlots];
  uint8_t outputs[kOutputs];
  SimJvsFault fault;
  // Takes the place of the standing fault for packets that start with fault_command, while
  // command_faults_left is not 0.
  SimJvsFault command_fault;
  uint8_t fault_command;
  int command_faults_left;  // -1: for good
  // What the board announces. The limits applied to requests come from the constants above, not
  // from these bytes.
  uint8_t features[64];
  size_t feature_len;
  char id[100];
  bool eight_bit;
  // Its last two replies as they went out, the older first (replay).
  uint8_t past[2][300];
  // A length of 0 means that no such reply has gone out yet.
  int past_n[2];
};
struct Chain {
  int count;
  int resets;
  Board boards[kSimJvsMaxBoards];
  // The host's last packet as it came, still escaped.
  uint8_t last[256];
  size_t last_len;
};
std::mutex g_lock;
Chain g;

void BoardDefaults(Board* b) {
  memset(b, 0, sizeof *b);
  memcpy(b->features, kStandardFeatures, sizeof kStandardFeatures);
  b->feature_len = sizeof kStandardFeatures;
  snprintf(b->id, sizeof b->id, "%s", kIdText);
}
void Defaults() {
  memset(&g, 0, sizeof g);
  g.count = 1;
  // Boards beyond the count are set up too, so a later rise in the count finds them ready.
  for (Board& b : g.boards) BoardDefaults(&b);
}
struct Init {
  Init() { Defaults(); }
} g_init;

// Takes coins dropped into board 0's chutes since the last look.
void SyncCoins(Board* b, const SimInputState& in) {
  for (int s = 0; s < kSlots; s++) {
    // The 16-bit difference survives a wrap of the total: seen 0xFFFF and now 1 gives 2 coins.
    uint16_t added = static_cast<uint16_t>(in.coins[s] - b->coins_seen[s]);
    b->coins_seen[s] = in.coins[s];
    // After an input reset, seen 5 and now 0 gives 0xFFFB, which is skipped. coins_seen has
    // already been updated, so the next coin counts again.
    if (added > 0x3FFF) continue;  // the count went back: nothing dropped
    uint32_t c = b->coins[s] + added;
    // The counter stops at 0x3FFF instead of wrapping, which keeps the top two bits of the
    // reported word clear.
    b->coins[s] = static_cast<uint16_t>(c > 0x3FFF ? 0x3FFF : c);
  }
}

// The fault of a reply to a packet whose first command is op: the command
// fault while it lasts (one of its replies used up), else the standing one.
SimJvsFault FaultFor(Board* b, uint8_t op) {
  if (b->command_faults_left == 0 || b->fault_command != op) return b->fault;
  if (b->command_faults_left > 0) --b->command_faults_left;
  return b->command_fault;
}

// Parameter bytes of a command (opcode included); 0 = unknown, -1 = runs
// past the end.
int CommandLength(const uint8_t* p, int left) {
  switch (p[0]) {
    case 0x10: case 0x11: case 0x12: case 0x13: case 0x14:
      return 1;
    case 0x15: {
      for (int i = 1; i < left; i++)
        if (p[i] == 0) return i + 1;
      return -1;
    }
    case 0x20: return 3;
    case 0x21: case 0x22: return 2;
    case 0x30: return 4;
    // The byte after the opcode gives the number of data bytes, and left is checked before that
    // byte is read.
    case 0x32: return left >= 2 ? 2 + p[1] : -1;
    case 0xF0: case 0xF1: return 2;
    default: return 0;
  }
}

// Collects report bytes and silently drops those past 300. There is no constructor, so n must be
// set to 0 before the first Put.
struct Reply {
  uint8_t data[300];
  int n;
  void Put(uint8_t b) {
    if (n < static_cast<int>(sizeof data)) data[n++] = b;
  }
};

// Runs the commands of one packet on a board; returns the reply status.
uint8_t RunCommands(Board* b, int index, const uint8_t* cmd, int len, Reply* out) {
  // One snapshot serves the coins and analog channels of the whole packet, and taking it leaves
  // unread presses for the switch report.
  SimInputState in = SimInputGet();
  bool live = index == 0;
  if (live) SyncCoins(b, in);
  int at = 0;
  while (at < len) {
    const uint8_t* p = cmd + at;
    int n = CommandLength(p, len - at);
    // Commands before the unknown one have already run, and their reports stay in the reply.
    if (n == 0) return 2;          // unknown command
    if (n < 0 || n > len - at) {   // parameters missing
      out->Put(2);
      return 1;
    }
    switch (p[0]) {
      case 0x10:
        out->Put(1);
        for (const char* c = b->id; *c; c++) out->Put(static_cast<uint8_t>(*c));
        out->Put(0);
        break;
      case 0x11: out->Put(1); out->Put(0x13); break;
      case 0x12: out->Put(1); out->Put(0x30); break;
      case 0x13: out->Put(1); out->Put(0x10); break;
      case 0x14:
        out->Put(1);
        for (size_t i = 0; i < b->feature_len; i++) out->Put(b->features[i]);
        break;
      // The main board's identification text is acknowledged and not kept.
      case 0x15: out->Put(1); break;
      case 0x20: {
        int players = p[1], bytes = p[2];
        // A request for more than the board has gets an error report, and the loop goes on with
        // the next command.
        if (players > kPlayers || bytes > kSwitchBytes) {
          out->Put(2);
          break;
        }
        // The switch report takes the presses made since the last one.
        SimInputState sw_in = live ? SimInputRead(kSimReadJvs) : SimInputState{};
        out->Put(1);
        out->Put(sw_in.jvs_test ? 0x80 : 0x00);
        for (int pl = 0; pl < players; pl++) {
          uint16_t sw = sw_in.switches[pl];
          // High byte first: start and trigger together, 0x8200, go out as 0x82 and then 0x00.
          if (bytes > 0) out->Put(static_cast<uint8_t>(sw >> 8));
          if (bytes > 1) out->Put(static_cast<uint8_t>(sw));
        }
        break;
      }
      case 0x21: {
        if (p[1] > kSlots) {
          out->Put(2);
          break;
        }
        out->Put(1);
        for (int s = 0; s < p[1]; s++) {
          // An eight-bit board hides the high byte in its report alone: a count of 0x0123 goes out
          // as 0x00, 0x23, while the full counter is kept.
          out->Put(b->eight_bit ? 0 : static_cast<uint8_t>(b->coins[s] >> 8));
          out->Put(static_cast<uint8_t>(b->coins[s]));
        }
        break;
      }
      case 0x22: {
        if (p[1] > kChannels) {
          out->Put(2);
          break;
        }
        out->Put(1);
        for (int c = 0; c < p[1]; c++) {
          uint16_t v = live ? in.analog[c] : 0x8000;
          out->Put(static_cast<uint8_t>(v >> 8));
          out->Put(static_cast<uint8_t>(v));
        }
        break;
      }
      case 0x30: {
        // Slots are numbered from 1 on the line and from 0 here, so slot 0 becomes -1 and is
        // refused.
        int slot = p[1] - 1;
        uint16_t amount = static_cast<uint16_t>(p[2] << 8 | p[3]);
        if (slot < 0 || slot >= kSlots) {
          out->Put(2);
          break;
        }
        // Taking off more coins than are there leaves 0 instead of wrapping the unsigned counter.
        b->coins[slot] = b->coins[slot] > amount ? static_cast<uint16_t>(b->coins[slot] - amount) : 0;
        out->Put(1);
        break;
      }
      case 0x32: {
        // Data bytes past the eighth are ignored here but still skipped, because n counts them.
        for (int i = 0; i < p[1] && i < kOutputs; i++) b->outputs[i] = p[2 + i];
        out->Put(1);
        break;
      }
      default:  // reset and set address are broadcasts
        out->Put(2);
        break;
    }
    // n includes the opcode, so at lands on the next command.
    at += n;
  }
  return 1;
}

int Escape(const uint8_t* in, int n, uint8_t* out, size_t size) {
  size_t o = 0;
  for (int i = 0; i < n; i++) {
    uint8_t c = in[i];
    // Byte 0 is the real sync mark and stays bare. Later on, 0xE0 goes out as 0xD0 0xDF and 0xD0
    // as 0xD0 0xCF, so a bare 0xE0 can mean just the start of a packet.
    if (i > 0 && (c == 0xD0 || c == 0xE0)) {
      // A pair that no longer fits is left out whole, so the output does not end in half an
      // escape.
      if (o + 2 > size) break;
      out[o++] = 0xD0;
      out[o++] = static_cast<uint8_t>(c - 1);
    } else {
      if (o + 1 > size) break;
      out[o++] = c;
    }
  }
  return static_cast<int>(o);
}
}  // namespace

void SimJvsReset() {
  std::lock_guard<std::mutex> hold(g_lock);
  Defaults();
}

void SimJvsSetBoardCount(int count) {
  std::lock_guard<std::mutex> hold(g_lock);
  if (count < 0) count = 0;
  if (count > kSimJvsMaxBoards) count = kSimJvsMaxBoards;
  g.count = count;
}

int SimJvsBoardCount() {
  std::lock_guard<std::mutex> hold(g_lock);
  return g.count;
}

int SimJvsBoardAddress(int board) {
  std::lock_guard<std::mutex> hold(g_lock);
  // 0 stands both for a board that has no address yet and for one outside the chain.
  return board >= 0 && board < g.count ? g.boards[board].address : 0;
}

int SimJvsResetCount() {
  std::lock_guard<std::mutex> hold(g_lock);
  return g.resets;
}

void SimJvsRestartBoard(int board, bool keep_address) {
  // Read before g_lock is taken; the input module guards its state with a lock of its own.
  SimInputState in = SimInputGet();
  std::lock_guard<std::mutex> hold(g_lock);
  if (board < 0 || board >= kSimJvsMaxBoards) return;
  Board& b = g.boards[board];
  // Coins dropped before the restart are marked as seen first; otherwise they would turn up in the
  // cleared counter at the next look.
  if (board == 0) SyncCoins(&b, in);
  memset(b.coins, 0, sizeof b.coins);
  memset(b.outputs, 0, sizeof b.outputs);
  // Faults, features and the id text are kept in either case.
  if (!keep_address) b.address = 0;
}

void SimJvsSetFault(int board, const SimJvsFault& fault) {
  std::lock_guard<std::mutex> hold(g_lock);
  if (board >= 0 && board < kSimJvsMaxBoards) g.boards[board].fault = fault;
}

void SimJvsSetCommandFault(int board, uint8_t command, int times, const SimJvsFault& fault) {
  std::lock_guard<std::mutex> hold(g_lock);
  if (board < 0 || board >= kSimJvsMaxBoards) return;
  Board& b = g.boards[board];
  b.command_fault = fault;
  b.fault_command = command;
  // A times of 0 or less makes the fault permanent; it does not switch it off.
  b.command_faults_left = times > 0 ? times : -1;
}

void SimJvsSetFeatures(int board, const uint8_t* bytes, size_t n) {
  std::lock_guard<std::mutex> hold(g_lock);
  if (board < 0 || board >= kSimJvsMaxBoards) return;
  Board& b = g.boards[board];
  // Missing, empty or overlong bytes bring back the standard feature list.
  if (n == 0 || !bytes || n > sizeof b.features) {
    memcpy(b.features, kStandardFeatures, sizeof kStandardFeatures);
    b.feature_len = sizeof kStandardFeatures;
  } else {
    memcpy(b.features, bytes, n);
    b.feature_len = n;
  }
}

void SimJvsSetIdText(int board, const char* text) {
  std::lock_guard<std::mutex> hold(g_lock);
  if (board < 0 || board >= kSimJvsMaxBoards) return;
  // Null brings back the standard text, and a longer one is cut to 99 characters.
  snprintf(g.boards[board].id, sizeof g.boards[board].id, "%s", text ? text : kIdText);
}

void SimJvsSetEightBitCoins(int board, bool on) {
  std::lock_guard<std::mutex> hold(g_lock);
  if (board >= 0 && board < kSimJvsMaxBoards) g.boards[board].eight_bit = on;
}

uint8_t SimJvsOutputs(int board) {
  std::lock_guard<std::mutex> hold(g_lock);
  // The first output byte alone; the board stores up to eight.
  return board >= 0 && board < kSimJvsMaxBoards ? g.boards[board].outputs[0] : 0;
}

uint16_t SimJvsCoinCounter(int board, int slot) {
  SimInputState in = SimInputGet();
  std::lock_guard<std::mutex> hold(g_lock);
  if (board < 0 || board >= kSimJvsMaxBoards || slot < 0 || slot >= kSlots) return 0;
  // Taken in here as well, so a coin shows even when the host has not polled since it dropped.
  if (board == 0) SyncCoins(&g.boards[0], in);
  return g.boards[board].coins[slot];
}

size_t SimJvsLastPacket(uint8_t* out, size_t size) {
  std::lock_guard<std::mutex> hold(g_lock);
  size_t n = g.last_len < size ? g.last_len : size;
  if (out && n) memcpy(out, g.last, n);
  // The stored length, not the copied one, so a caller can tell when its buffer was too small.
  return g.last_len;
}

int SimJvsSense() {
  std::lock_guard<std::mutex> hold(g_lock);
  // Three levels: 2 with no board on the line, 3 while any board lacks an address, 1 once they all
  // have one.
  if (g.count == 0) return 2;
  for (int i = 0; i < g.count; i++)
    if (g.boards[i].address == 0) return 3;
  return 1;
}

// Returns the number of bytes put in rx, or -1 when nobody answers. A delay is reported through
// delay_us and not waited for here.
int SimJvsTransfer(const uint8_t* tx, size_t n, uint8_t* rx, size_t rx_size, uint32_t* delay_us) {
  std::lock_guard<std::mutex> hold(g_lock);
  if (delay_us) *delay_us = 0;
  g.last_len = n < sizeof g.last ? n : sizeof g.last;
  memcpy(g.last, tx, g.last_len);
  // Unescape.
  uint8_t pkt[256];
  int len = 0;
  if (n == 0 || tx[0] != 0xE0) return -1;
  pkt[len++] = 0xE0;
  for (size_t i = 1; i < n && len < static_cast<int>(sizeof pkt); i++) {
    if (tx[i] == 0xD0) {
      // An escape mark as the very last byte has lost its partner, so the packet is treated as cut
      // off.
      if (++i >= n) return -1;
      pkt[len++] = static_cast<uint8_t>(tx[i] + 1);
    } else {
      pkt[len++] = tx[i];
    }
  }
  if (len < 4) return -1;
  int count = pkt[2];
  // The count covers what follows it, checksum included. In E0 FF 03 F0 D9 CB it is 3, the
  // commands are the two bytes F0 D9, and FF + 03 + F0 + D9 ends in CB.
  if (count < 1 || 3 + count > len) return -1;  // cut off on the line
  uint8_t sum = 0;
  for (int i = 1; i < 2 + count; i++) sum = static_cast<uint8_t>(sum + pkt[i]);
  bool sum_ok = sum == pkt[2 + count];
  const uint8_t* cmd = pkt + 3;
  int cmd_len = count - 1;
  uint8_t node = pkt[1];

  int target = -1;
  Reply reply;
  reply.n = 0;
  uint8_t status = 1;
  if (node == 0xFF) {
    // A damaged broadcast is dropped without an answer, unlike a damaged packet to one node, which
    // gets status 3.
    if (!sum_ok || cmd_len < 2) return -1;
    if (cmd[0] == 0xF0 && cmd[1] == 0xD9) {
      for (int i = 0; i < g.count; i++) {
        Board& b = g.boards[i];
        bool busy = b.command_faults_left != 0 && b.fault_command == cmd[0];
        // A board with a command fault on 0xF0 misses this reset: it keeps its address, and one
        // counted fault is used up.
        if (busy) FaultFor(&b, cmd[0]);
        else b.address = 0;
      }
      g.resets++;
      return -1;  // nobody answers a reset
    }
    if (cmd[0] != 0xF1) return -1;
    // The search runs from the far end, so with three boards the first address goes to board 2,
    // the next to 1 and the last to 0.
    for (int i = g.count - 1; i >= 0; i--) {
      if (g.boards[i].address == 0) {
        target = i;
        break;
      }
    }
    if (target < 0) return -1;
    g.boards[target].address = cmd[1];
    reply.Put(1);
  } else {
    for (int i = 0; i < g.count; i++) {
      // Address 0 means not yet addressed, so a packet to node 0 must not match such a board.
      if (node != 0 && g.boards[i].address == node) {
        target = i;
        break;
      }
    }
    if (target < 0) return -1;
    // With a wrong sum no command runs, so neither coins nor unread presses are touched.
    if (!sum_ok) status = 3;
    else status = RunCommands(&g.boards[target], target, cmd, cmd_len, &reply);
  }
  // Looked up after the commands have run: a reply that is lost or damaged below does not undo
  // them, and a board whose answer to 0xF1 is lost still has its address.
  const SimJvsFault f = FaultFor(&g.boards[target], cmd[0]);
  // Leaves before the history is updated, so a reply that was not sent cannot be replayed later.
  if (f.no_reply) return -1;
  if (f.bad_status) status = 2;
  uint8_t out[300];
  int o = 0;
  out[o++] = 0xE0;
  out[o++] = f.to_node;
  int body = reply.n + 2;  // status, reports, checksum
  // A plain acknowledgement has one report byte, so body is 3 and the reply is E0 00 03 01 01 05.
  // An overlong fault raises the announced count without adding any bytes.
  out[o++] = static_cast<uint8_t>(body + f.overlong);
  out[o++] = status;
  for (int i = 0; i < reply.n && o < static_cast<int>(sizeof out) - 1; i++) out[o++] = reply.data[i];
  uint8_t rsum = 0;
  // Summed after the count and status are final, so those faults still carry a matching checksum;
  // a wrong one needs bad_checksum.
  for (int i = 1; i < o; i++) rsum = static_cast<uint8_t>(rsum + out[i]);
  if (f.bad_checksum) rsum = static_cast<uint8_t>(rsum + 1);
  out[o++] = rsum;
  int w = Escape(out, o, rx, rx_size);
  // Cut after escaping, so truncate counts bytes on the line.
  w -= f.truncate;
  if (w < 0) w = 0;
  Board& b = g.boards[target];
  uint8_t fresh[sizeof b.past[0]];
  int fresh_n = w < static_cast<int>(sizeof fresh) ? w : static_cast<int>(sizeof fresh);
  // Saved before a replay overwrites rx; the history then records the reply that was due, not the
  // old one sent in its place.
  memcpy(fresh, rx, static_cast<size_t>(fresh_n));
  // Sends the reply from two answers back, so it needs two earlier replies and enough room in rx;
  // otherwise the new one goes out.
  if (f.replay && b.past_n[0] > 0 && static_cast<size_t>(b.past_n[0]) <= rx_size) {
    memcpy(rx, b.past[0], static_cast<size_t>(b.past_n[0]));
    w = b.past_n[0];
  }
  // The newer entry moves to the older place before it is overwritten; the other order would lose
  // it.
  memcpy(b.past[0], b.past[1], sizeof b.past[0]);
  b.past_n[0] = b.past_n[1];
  memcpy(b.past[1], fresh, static_cast<size_t>(fresh_n));
  b.past_n[1] = fresh_n;
  if (delay_us) *delay_us = f.delay_us;
  return w;
}
