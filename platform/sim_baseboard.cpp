/*
 * Answers the device calls from one Board record, an array of buffer memory and a mapped SRAM
 * file. A command is sent through an ioctl and its result collected later by id: Execute does the
 * work during the send, and only the due time in ready_us holds the result back. Both transports
 * draw on the same table of command slots, but each collects only its own commands. One mutex
 * covers all of this state; the public functions take it and the helpers in the namespace rely on
 * it being held.
 */
#include "platform/sim_baseboard.h"

#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "cabinet/servicelib/device_io.h"
#include "framework/clock.h"
#include "platform/sim_jvs_board.h"
#include "platform/sim_state.h"

namespace {
// The older transport carries its id in 7 bits, which is exactly 128 slots; a smaller
// kCommandSlots would let that id index past the table. kWindowStart is the lowest address the
// allocator hands out, which leaves 0 free to mean failure.
enum { kCommandSlots = 128, kAllocations = 256, kWindowStart = 0x1000 };

// One slot of the command table; its index is the command's id.
struct Command {
  uint8_t used;
  uint8_t older;   // came in on the older transport
  // 1 when the command worked, -1 when it did not.
  int32_t result;
  uint32_t words[6];
  // Clock time in microseconds from which the result may be shown; 0 is due at once.
  uint64_t ready_us;
};
struct Allocation {
  uint32_t addr;
  uint32_t size;
};
// Defaults clears this with memset, so the members must stay plain data.
struct Board {
  bool present;
  bool open;
  bool version_fails;
  bool zero_result;
  uint32_t version;
  uint32_t latency_us;
  char board_id[17];
  // Above 0 it counts down one per failed request, below 0 requests fail without end, 0 is off.
  int sram_fail;
  long sram_crash_after;
  int sense_stuck;
  uint32_t position;
  Command commands[kCommandSlots];
  Allocation allocations[kAllocations];
  int allocation_count;
  SimBaseboardStats stats;
};
// Not recursive: a public function that called another one here would lock up, so shared work
// belongs in the helpers.
std::mutex g_lock;
Board g;
uint8_t g_memory[kSimBufferMemory];
unsigned char* g_sram;

void Defaults() {
  memset(&g, 0, sizeof g);
  g.present = true;
  g.version = kSimDefaultVersion;
  // 0 would mean ending at the next write, so off needs its own value.
  g.sram_crash_after = -1;
  // Fills 16 of the 17 bytes; the last stays 0 from the memset and ends the text.
  memcpy(g.board_id, "SIMBB-0000000001", 16);
}
struct Init {
  Init() { Defaults(); }
} g_init;

// The program's clock: a reply's due time and the host's wait for it are
// read off the same one, which a test can move by hand.
uint64_t NowUs() {
  struct timeval tv;
  ClockNow(&tv);
  return static_cast<uint64_t>(tv.tv_sec) * 1000000u + static_cast<uint64_t>(tv.tv_usec);
}

// A new SRAM reads zeros.
void SramFactoryBytes(unsigned char* out, size_t, size_t n) { memset(out, 0, n); }

// Maps the file on first use, and again after a reset or release has cleared the pointer. A null
// result is not remembered, so the next call tries again.
unsigned char* Sram() {
  if (!g_sram) g_sram = SimStateMap(kSimSramFile, kSimSramSize, SramFactoryBytes);
  return g_sram;
}

// Subtracts instead of adding, so a huge n can not wrap round: addr 0x7FFF0 leaves 0x10 bytes, so
// n = 0x10 passes and 0x11 fails.
bool InMemory(uint32_t addr, uint32_t n) { return addr <= kSimBufferMemory && n <= kSimBufferMemory - addr; }

void PutBe32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

// Runs a command at once; the result shows after its ready time.
void Execute(Command* c, const uint32_t* w, uint32_t code) {
  uint32_t delay = 0;
  // Failure is the starting point: an unknown code, a range outside buffer memory or a failed
  // transfer leaves -1, and the command still completes.
  c->result = -1;
  memset(c->words, 0, sizeof c->words);
  switch (code) {
    case 0x120: {  // board information into a buffer
      uint8_t info[240];
      memset(info, 0, sizeof info);
      PutBe32(info + 32, 0x00010002);
      PutBe32(info + 36, 0x20240101);
      PutBe32(info + 40, kSimSramSize);
      PutBe32(info + 64, 0x00000001);
      PutBe32(info + 68, kSimBufferMemory);
      PutBe32(info + 72, g.version);
      memcpy(info + 96, g.board_id, strnlen(g.board_id, 16));
      // The host may ask for less than the whole block, never more: 64 copies 64 bytes, 1000
      // copies 240.
      uint32_t n = w[2] < sizeof info ? w[2] : sizeof info;
      if (InMemory(w[1], n)) {
        memcpy(g_memory + w[1], info, n);
        c->result = 1;
      }
      break;
    }
    case 0x210:
      c->words[0] = static_cast<uint32_t>(g.sense_stuck ? g.sense_stuck : SimJvsSense());
      c->result = 1;
      break;
    case 0x220: {
      uint32_t tx = w[1], tx_len = w[2], rx = w[3], rx_len = w[4];
      // Both lengths are clipped before the range checks; rx_len must not exceed the size of
      // reply.
      if (tx_len > 256) tx_len = 256;
      if (rx_len > 256) rx_len = 256;
      if (!InMemory(tx, tx_len) || !InMemory(rx, rx_len)) break;
      uint8_t reply[256];
      int n = SimJvsTransfer(g_memory + tx, tx_len, reply, rx_len, &delay);
      if (n >= 0) {
        memcpy(g_memory + rx, reply, static_cast<size_t>(n));
        c->words[0] = rx;
        c->words[1] = static_cast<uint32_t>(n);
        c->result = 1;
      }
      break;
    }
    default:
      break;
  }
  // With a latency of 500 and a board delay of 200 the command is due 700 microseconds from now.
  c->ready_us = NowUs() + g.latency_us + delay;
}

bool Ready(const Command& c) { return c.used && NowUs() >= c.ready_us; }

// Applied when the result is read, not when it is stored, so switching the fault also changes
// commands already pending.
int32_t ShownResult(const Command& c) { return g.zero_result ? 0 : c.result; }

int Fail(int err) {
  errno = err;
  return -1;
}

// First fit over the sorted rows. On an empty table sizes 20 and 16 give 0x1000 (rounded up to 32
// bytes) and 0x1020. Once the first is freed, a request for 40 (rounded to 48) does not fit the
// gap of 32 and goes to 0x1030, while one for 16 goes back to 0x1000. Returns 0 for size 0, a full
// table or no room.
uint32_t BufAlloc(uint32_t size) {
  if (size == 0 || size > kSimBufferMemory || g.allocation_count >= kAllocations) return 0;
  uint32_t want = (size + 15) & ~15u;
  uint32_t at = kWindowStart;
  int i = 0;
  for (; i < g.allocation_count; i++) {  // kept sorted by address
    if (g.allocations[i].addr - at >= want) break;
    at = g.allocations[i].addr + g.allocations[i].size;
  }
  if (at > kSimBufferMemory || kSimBufferMemory - at < want) return 0;
  memmove(&g.allocations[i + 1], &g.allocations[i], (g.allocation_count - i) * sizeof(Allocation));
  g.allocations[i] = {at, want};
  g.allocation_count++;
  return at;
}

// Takes only the exact start address of a block; any other address gives 0.
uint32_t BufFree(uint32_t addr) {
  for (int i = 0; i < g.allocation_count; i++) {
    if (g.allocations[i].addr == addr) {
      memmove(&g.allocations[i], &g.allocations[i + 1], (g.allocation_count - i - 1) * sizeof(Allocation));
      g.allocation_count--;
      return 1;
    }
  }
  return 0;
}

// The counters are raised before the fault and range checks, so failed requests count too, and the
// largest length recorded can exceed the SRAM.
int Sram(bool write, DevSramRequest* r) {
  if (!r) return Fail(EFAULT);
  if (write) g.stats.sram_write_requests++;
  else g.stats.sram_read_requests++;
  uint32_t& largest = write ? g.stats.sram_largest_write : g.stats.sram_largest_read;
  if (r->length > largest) largest = r->length;
  if (g.sram_fail != 0) {
    if (g.sram_fail > 0) g.sram_fail--;
    return Fail(EIO);
  }
  unsigned char* sram = Sram();
  if (!sram) return Fail(EIO);
  if (r->sram_addr > kSimSramSize || r->length > kSimSramSize - r->sram_addr) return Fail(EFAULT);
  uint8_t* host = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(r->host_addr));
  if (!host && r->length) return Fail(EFAULT);
  if (!write) {
    memcpy(host, sram + r->sram_addr, r->length);
    return 0;
  }
  // The request that reaches the limit stores only the bytes left. With 100 set, a write of 64
  // leaves 36; a second write of 64 stores 36 bytes and ends the process.
  if (g.sram_crash_after >= 0 && static_cast<long>(r->length) >= g.sram_crash_after) {
    memcpy(sram + r->sram_addr, host, static_cast<size_t>(g.sram_crash_after));
    _exit(77);
  }
  // Battery-backed: what is stored is on the disk before the request ends.
  bool changed = r->length && memcmp(sram + r->sram_addr, host, r->length) != 0;
  // The comparison has to come before this copy: afterwards both sides are equal and the sync
  // below would never run.
  memcpy(sram + r->sram_addr, host, r->length);
  if (g.sram_crash_after > 0) g.sram_crash_after -= r->length;
  if (changed) SimStateSync(sram, r->sram_addr, r->length);
  return 0;
}
}  // namespace

// Pending commands, allocations and stats go too, as they live in the cleared record.
void SimBaseboardReset() {
  std::lock_guard<std::mutex> hold(g_lock);
  Defaults();
  memset(g_memory, 0, sizeof g_memory);
  SimStateUnmap(g_sram, kSimSramSize);
  g_sram = nullptr;
}

// Lets go of the mapping alone; settings, pending commands and buffer memory stay.
void SimBaseboardReleaseFiles() {
  std::lock_guard<std::mutex> hold(g_lock);
  SimStateUnmap(g_sram, kSimSramSize);
  g_sram = nullptr;
}

void SimBaseboardSetPresent(bool present) {
  std::lock_guard<std::mutex> hold(g_lock);
  g.present = present;
}

void SimBaseboardSetVersion(uint32_t version) {
  std::lock_guard<std::mutex> hold(g_lock);
  g.version = version;
}

void SimBaseboardSetVersionFails(bool fails) {
  std::lock_guard<std::mutex> hold(g_lock);
  g.version_fails = fails;
}

// Null gives an empty id, and a text longer than 16 characters is cut.
void SimBaseboardSetBoardId(const char* text) {
  std::lock_guard<std::mutex> hold(g_lock);
  memset(g.board_id, 0, sizeof g.board_id);
  if (text) memcpy(g.board_id, text, strnlen(text, 16));
}

void SimBaseboardSetLatency(uint32_t usec) {
  std::lock_guard<std::mutex> hold(g_lock);
  g.latency_us = usec;
}

void SimBaseboardFailSram(int count) {
  std::lock_guard<std::mutex> hold(g_lock);
  g.sram_fail = count;
}

void SimBaseboardSetSramCrashAfter(long bytes) {
  std::lock_guard<std::mutex> hold(g_lock);
  g.sram_crash_after = bytes;
}

void SimBaseboardSetSenseStuck(int value) {
  std::lock_guard<std::mutex> hold(g_lock);
  g.sense_stuck = value;
}

void SimBaseboardSetZeroResult(bool on) {
  std::lock_guard<std::mutex> hold(g_lock);
  g.zero_result = on;
}

// Takes free slots from id 0 up and stops early when the table is full. The zero ready_us makes
// them collectable at once. Until collected each one holds its id, so an older send with that id
// gets EBUSY.
void SimBaseboardQueueStaleAcks(int count) {
  std::lock_guard<std::mutex> hold(g_lock);
  for (int id = 0; id < kCommandSlots && count > 0; id++) {
    if (g.commands[id].used) continue;
    g.commands[id] = Command{};
    g.commands[id].used = 1;
    g.commands[id].older = 1;
    g.commands[id].result = 1;
    count--;
  }
}

SimBaseboardStats SimBaseboardGetStats() {
  std::lock_guard<std::mutex> hold(g_lock);
  return g.stats;
}

void SimBaseboardClearStats() {
  std::lock_guard<std::mutex> hold(g_lock);
  memset(&g.stats, 0, sizeof g.stats);
}

bool SimSramKept() {
  std::lock_guard<std::mutex> hold(g_lock);
  return SimStateKept(Sram());
}

void SimSramKeepInMemory(const char* why) {
  std::lock_guard<std::mutex> hold(g_lock);
  SimStateKeepInMemory(Sram(), why);
}

bool SimSramPeek(uint32_t addr, void* out, size_t n) {
  std::lock_guard<std::mutex> hold(g_lock);
  unsigned char* sram = Sram();
  if (!sram || addr > kSimSramSize || n > kSimSramSize - addr) return false;
  memcpy(out, sram + addr, n);
  return true;
}

// Goes around the fault settings and the request counters.
bool SimSramPoke(uint32_t addr, const void* in, size_t n) {
  std::lock_guard<std::mutex> hold(g_lock);
  unsigned char* sram = Sram();
  if (!sram || addr > kSimSramSize || n > kSimSramSize - addr) return false;
  memcpy(sram + addr, in, n);
  return true;
}

int SimBaseboardOpen() {
  std::lock_guard<std::mutex> hold(g_lock);
  if (!g.present) return Fail(ENOENT);
  g.open = true;
  // Maps the SRAM early, but the open succeeds even when that fails; SRAM requests then try again.
  Sram();
  return 0;
}

void SimBaseboardClose() {
  std::lock_guard<std::mutex> hold(g_lock);
  g.open = false;
}

// Reads and writes share one position. Near the end the count comes up short: from 0x7FFF0 a
// request for 64 returns 16, and the next returns 0.
long SimBaseboardRead(void* buf, size_t n) {
  std::lock_guard<std::mutex> hold(g_lock);
  if (!buf) return Fail(EFAULT);
  if (g.position >= kSimBufferMemory) return 0;
  size_t left = kSimBufferMemory - g.position;
  if (n > left) n = left;
  memcpy(buf, g_memory + g.position, n);
  g.position += static_cast<uint32_t>(n);
  return static_cast<long>(n);
}

long SimBaseboardWrite(const void* buf, size_t n) {
  std::lock_guard<std::mutex> hold(g_lock);
  if (!buf) return Fail(EFAULT);
  if (g.position >= kSimBufferMemory) return 0;
  size_t left = kSimBufferMemory - g.position;
  if (n > left) n = left;
  memcpy(g_memory + g.position, buf, n);
  g.position += static_cast<uint32_t>(n);
  return static_cast<long>(n);
}

// Looks at the older transport only. With a command due in 300 microseconds, a time-out of 500
// sleeps 300 and returns 1, while one of 200 returns 0 without sleeping.
int SimBaseboardReadable(long timeout_us) {
  std::lock_guard<std::mutex> hold(g_lock);
  g.stats.selects++;
  uint64_t now = NowUs(), soonest = UINT64_MAX;
  for (const Command& c : g.commands) {
    if (!c.used || !c.older) continue;
    if (now >= c.ready_us) return 1;
    if (c.ready_us < soonest) soonest = c.ready_us;
  }
  // Only a command due within the time-out is worth the wait.
  if (soonest != UINT64_MAX && timeout_us > 0 && soonest - now <= static_cast<uint64_t>(timeout_us)) {
    usleep(static_cast<useconds_t>(soonest - now));
    return 1;
  }
  return 0;
}

int SimBaseboardIoctl(unsigned long request, uintptr_t arg) {
  std::lock_guard<std::mutex> hold(g_lock);
  uint32_t* w = reinterpret_cast<uint32_t*>(arg);
  switch (request) {
    case kBcIoctlVersion: {
      if (!w) return Fail(EFAULT);
      if (g.version_fails) return Fail(EIO);
      uint8_t* b = reinterpret_cast<uint8_t*>(arg);
      b[0] = static_cast<uint8_t>(g.version >> 24);
      b[1] = static_cast<uint8_t>(g.version >> 16);
      b[2] = static_cast<uint8_t>(g.version >> 8);
      b[3] = static_cast<uint8_t>(g.version);
      return 0;
    }
    // When no slot is free the call still returns 0, so the host has to test bit 31 of w[0] to
    // know the command was taken.
    case kBcIoctlSend: {
      if (!w) return Fail(EFAULT);
      for (int id = 0; id < kCommandSlots; id++) {
        if (g.commands[id].used) continue;
        Command& c = g.commands[id];
        c = Command{};
        c.used = 1;
        // Reads its arguments from w, so it must run before the id overwrites w[0].
        Execute(&c, w, w[0]);
        g.stats.commands++;
        w[0] = 0x80000000u | static_cast<uint32_t>(id);
        return 0;
      }
      w[0] = 0;  // every id busy: not accepted
      return 0;
    }
    case kBcIoctlPoll: {
      if (!w) return Fail(EFAULT);
      // The id goes in without bit 31. A result not yet due gives eight zero words, so the host
      // has to write the id again for its next poll.
      uint32_t id = w[0];
      if (id >= kCommandSlots || !g.commands[id].used || g.commands[id].older) return Fail(EINVAL);
      Command& c = g.commands[id];
      memset(w, 0, 32);
      if (!Ready(c)) return 0;
      w[0] = 0x80000000u | id;
      w[1] = static_cast<uint32_t>(ShownResult(c));
      memcpy(w + 2, c.words, sizeof c.words);
      // With the zero-result fault on, the slot stays taken and the same id can be polled again.
      if (!g.zero_result) c.used = 0;
      return 0;
    }
    case kBcIoctlBufAlloc: {
      if (!w) return Fail(EFAULT);
      w[0] = BufAlloc(w[0]);
      return 0;
    }
    case kBcIoctlBufFree: {
      if (!w) return Fail(EFAULT);
      w[0] = BufFree(w[0]);
      return 0;
    }
    case kBcIoctlSetup:
      g.stats.setup_requests++;
      return 0;
    case kBcIoctlSeek:
      // Here arg is the offset itself, not a pointer. The very end is allowed; reads and writes
      // there return 0.
      if (arg > kSimBufferMemory) return Fail(EINVAL);
      g.position = static_cast<uint32_t>(arg);
      return 0;
    case kBcIoctlSramWrite:
      return Sram(true, reinterpret_cast<DevSramRequest*>(arg));
    case kBcIoctlSramRead:
      return Sram(false, reinterpret_cast<DevSramRequest*>(arg));
    case kBcIoctlOldSend: {
      if (!w) return Fail(EFAULT);
      // The host picks the id: 0x85000120 is id 5 with command 0x120. The mask keeps it inside the
      // table.
      uint32_t id = (w[0] >> 24) & 0x7F;
      if (!(w[0] & 0x80000000u) || g.commands[id].used) return Fail(EBUSY);
      Command& c = g.commands[id];
      c = Command{};
      c.used = 1;
      c.older = 1;
      Execute(&c, w, w[0] & 0xFFFFFF);
      g.stats.commands++;
      return 0;
    }
    case kBcIoctlOldStatus:
      if (!w) return Fail(EFAULT);
      w[0] = 0;
      return 0;
    case kBcIoctlOldTakeAck: {
      if (!w) return Fail(EFAULT);
      // Goes by lowest id, not by the order sent, and takes one per call.
      for (uint32_t id = 0; id < kCommandSlots; id++) {
        Command& c = g.commands[id];
        if (!c.older || !Ready(c)) continue;
        memset(w, 0, 32);
        w[0] = 0x80000000u | (id << 24);
        w[1] = static_cast<uint32_t>(ShownResult(c));
        memcpy(w + 2, c.words, sizeof c.words);
        c.used = 0;
        g.stats.acks_taken++;
        return 0;
      }
      return Fail(EAGAIN);
    }
    default:
      return Fail(ENOTTY);
  }
}
