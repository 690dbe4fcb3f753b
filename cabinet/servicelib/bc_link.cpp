/*
 * Talks to the base board through its device file: commands with their replies, buffer memory and
 * SRAM transfers. bcLibInit has to come first; it opens the device and reads the firmware version,
 * which picks between two command transports and between the driver's buffer allocator and the one
 * built in here. bcCmdSend returns an id that bcWaitAck takes to fetch the reply. Commands, SRAM
 * requests and buffer memory have separate locks, so a long wait for a reply does not hold up the
 * other two. Requests are refused while no device is open.
 */
#include "cabinet/servicelib/bc_link.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/time.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "cabinet/servicelib/device_io.h"

uint32_t bcDebugMask = 0;

namespace {
enum : uint32_t {
  kWindowStart = 0x1000,
  kWindowSize = 0x7F000,
  kBufMax = 0x80000,
  kSramReadChunk = 512,
  kSramWriteChunk = 1024,
  kBlockPool = 1024,
  kNil = 0xFFFFFFFF,
};

// Buffer-memory block of the library's own allocator; the list is a ring
// that ends in a used marker block of size 0.
struct BufBlock {
  uint32_t next;
  uint32_t prev;
  uint32_t used;
  uint32_t addr;
  uint32_t size;
};

struct BcState {
  int fd;
  uint32_t version;
  uint32_t driver_buffers;
  uint32_t ioctl_transport;
  uint32_t mutexes_made;
  uint32_t allocator_ready;
  // Used by the older transport: one bit for all ids equal modulo 32, set from the send until the
  // reply is collected.
  uint32_t busy_mask;
  uint32_t done_mask;
  BC_ACK acks[128];
  uint32_t head;        // first block of the ring
  uint32_t free_nodes;  // unused pool entries, linked through next
  BufBlock pool[kBlockPool];
};
BcState g_bc = {-1, 0, 0, 0, 0, 0, 0, 0, {}, 0, 0, {}};
pthread_mutex_t g_cmd_lock = PTHREAD_MUTEX_INITIALIZER;
pthread_mutex_t g_sram_lock = PTHREAD_MUTEX_INITIALIZER;
pthread_mutex_t g_buf_lock = PTHREAD_MUTEX_INITIALIZER;

void Debug(const char* fmt, ...) {
  if (!(bcDebugMask & 1)) return;
  char text[256];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(text, sizeof text, fmt, ap);
  va_end(ap);
  printf("(BC):%s", text);
}

int64_t NowUs() {
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  return static_cast<int64_t>(tv.tv_sec) * 1000000 + tv.tv_usec;
}

// Microseconds between two readings; a jump of 2000 s or more, or
// backwards, counts as 2,000,000,000.
int64_t ElapsedUs(int64_t earlier, int64_t later) {
  // The wall clock can be set while a loop waits; counting a backward step as a very long time
  // ends the wait instead of prolonging it.
  int64_t d = later - earlier;
  if (d < 0 || d >= 2000000000LL) return 2000000000LL;
  return d;
}


// ---- allocator --------------------------------------------------------
uint32_t NodeTake() {
  uint32_t n = g_bc.free_nodes;
  if (n == kNil) return kNil;
  g_bc.free_nodes = g_bc.pool[n].next;
  memset(&g_bc.pool[n], 0, sizeof(BufBlock));
  return n;
}

void NodeGive(uint32_t n) {
  g_bc.pool[n].next = g_bc.free_nodes;
  g_bc.free_nodes = n;
}

bool AllocatorSetUp() {
  g_bc.free_nodes = kNil;
  for (uint32_t i = kBlockPool; i-- > 0;) NodeGive(i);
  uint32_t first = NodeTake(), marker = NodeTake();
  if (first == kNil || marker == kNil) return false;
  // The whole window starts as one free block in a ring of two with the marker, which counts as
  // used so that no merge goes past it.
  g_bc.pool[first] = {marker, marker, 0, kWindowStart, kWindowSize};
  g_bc.pool[marker] = {first, first, 1, 0, 0};
  g_bc.head = first;
  g_bc.allocator_ready = 1;
  return true;
}

bool IsMarker(uint32_t n) { return g_bc.pool[n].used && g_bc.pool[n].size == 0 && g_bc.pool[n].addr == 0; }

uint32_t LibAlloc(uint32_t n) {
  // Rounds up to a multiple of 16, and an exact multiple goes one further: 100 becomes 112, 16
  // becomes 32.
  uint32_t s = (n | 15) + 1;
  for (uint32_t b = g_bc.head; !IsMarker(b); b = g_bc.pool[b].next) {
    BufBlock& blk = g_bc.pool[b];
    if (blk.used || blk.size < s) continue;
    if (blk.size > s) {
      // The entry is taken before any link changes, so an exhausted pool fails with the ring
      // intact. Asking for 100 bytes of the fresh window returns 0x1000 and leaves a free block at
      // 0x1070 of size 0x7EF90.
      uint32_t rest = NodeTake();
      if (rest == kNil) return 0;
      BufBlock& r = g_bc.pool[rest];
      r = {blk.next, b, 0, blk.addr + s, blk.size - s};
      g_bc.pool[blk.next].prev = rest;
      blk.next = rest;
      blk.size = s;
    }
    blk.used = 1;
    return blk.addr;
  }
  return 0;
}

void Unlink(uint32_t n) {
  BufBlock& b = g_bc.pool[n];
  g_bc.pool[b.prev].next = b.next;
  g_bc.pool[b.next].prev = b.prev;
  if (g_bc.head == n) g_bc.head = b.next;
  NodeGive(n);
}

int LibFree(uint32_t a) {
  if (a == 0) return 0;
  uint32_t b = g_bc.head;
  for (; !IsMarker(b); b = g_bc.pool[b].next)
    if (g_bc.pool[b].used && g_bc.pool[b].addr == a) break;
  if (IsMarker(b)) return 0;
  g_bc.pool[b].used = 0;
  uint32_t next = g_bc.pool[b].next;
  // Merging with both neighbours at each free keeps two free blocks from lying side by side, so
  // LibAlloc need not join any.
  if (!g_bc.pool[next].used) {
    g_bc.pool[b].size += g_bc.pool[next].size;
    Unlink(next);
  }
  uint32_t prev = g_bc.pool[b].prev;
  if (b != g_bc.head && !g_bc.pool[prev].used) {
    g_bc.pool[prev].size += g_bc.pool[b].size;
    Unlink(b);
  }
  return 1;
}

// ---- older transport ----------------------------------------------------
void FlushAcks() {
  uint32_t ack[8];
  // Replies left over from before would otherwise be matched to new commands by their id, so this
  // has to run before the first send.
  while (DevSelectReadable(g_bc.fd, 200000) > 0) {
    if (DevIoctl(g_bc.fd, kBcIoctlOldTakeAck, reinterpret_cast<uintptr_t>(ack)) < 0) break;
  }
}

void CollectAck() {
  if (DevSelectReadable(g_bc.fd, 10) <= 0) return;
  BC_ACK ack;
  if (DevIoctl(g_bc.fd, kBcIoctlOldTakeAck, reinterpret_cast<uintptr_t>(&ack)) < 0) return;
  // Bits 24 to 30 carry the id, so 0x85000000 is id 5. The reply may belong to another caller; it
  // stays in acks until that id is waited for.
  uint32_t id = (ack.word[0] >> 24) & 0x7F;
  g_bc.acks[id] = ack;
  g_bc.done_mask |= 1u << (id % 32);
}

int CopyCount(uint32_t flags) {
  // Values 2 to 6 in the low three bits give that many reply words, while 0, 1 and 7 give one; the
  // caller's array has to hold them.
  uint32_t n = flags & 7;
  return n >= 2 && n <= 6 ? static_cast<int>(n) : 1;
}

void CloseDevice() {
  if (g_bc.fd >= 0) DevClose(g_bc.fd);
  g_bc.fd = -1;
}
}  // namespace

int bcLibInit() {
  int fd = DevOpen(kDevPathBaseBoard, O_RDWR);
  if (fd < 0) {
    Debug("bcLibInit: cannot open %s\n", kDevPathBaseBoard);
    return 0;
  }
  g_bc.fd = fd;
  g_bc.busy_mask = g_bc.done_mask = 0;
  memset(g_bc.acks, 0, sizeof g_bc.acks);
  pthread_mutex_init(&g_cmd_lock, nullptr);
  pthread_mutex_init(&g_sram_lock, nullptr);
  uint8_t v[4] = {0, 0, 0, 0};
  // A failed request counts as version 0, which selects the older transport and the library's own
  // allocator.
  if (DevIoctl(fd, kBcIoctlVersion, reinterpret_cast<uintptr_t>(v)) < 0) memset(v, 0, sizeof v);
  g_bc.version = static_cast<uint32_t>(v[0]) << 24 | static_cast<uint32_t>(v[1]) << 16 |
                 static_cast<uint32_t>(v[2]) << 8 | v[3];
  // The top two bytes decide: 0x0014 uses the older transport and the allocator here, 0x0015 the
  // ioctl transport with that allocator, 0x0100 the driver for both.
  uint32_t major = g_bc.version >> 16;
  g_bc.driver_buffers = major >= 0x0100;
  g_bc.ioctl_transport = major >= 0x0015;
  if (!g_bc.ioctl_transport) FlushAcks();
  pthread_mutex_init(&g_buf_lock, nullptr);
  g_bc.mutexes_made = 1;
  g_bc.allocator_ready = 0;
  if (!g_bc.driver_buffers && !AllocatorSetUp()) {
    CloseDevice();
    return 0;
  }
  if (g_bc.driver_buffers) return 1;
  if (DevIoctl(fd, kBcIoctlSetup, 0) != 0) {
    Debug("bcLibInit: setup request failed\n");
    CloseDevice();
    return 0;
  }
  if (g_bc.version < 0x00150000) FlushAcks();
  return 1;
}

int bcLibExit() {
  CloseDevice();
  // No other call may still be running, as destroying a held mutex is undefined; the flag keeps a
  // second exit from destroying them again.
  if (g_bc.mutexes_made) {
    pthread_mutex_destroy(&g_sram_lock);
    pthread_mutex_destroy(&g_cmd_lock);
    g_bc.allocator_ready = 0;
    pthread_mutex_destroy(&g_buf_lock);
    g_bc.mutexes_made = 0;
  }
  return 1;
}

int bcCmdSend(const BC_COMMAND* command) {
  if (!command || g_bc.fd < 0) return -1;
  pthread_mutex_lock(&g_cmd_lock);
  int result;
  if (g_bc.ioctl_transport) {
    // The driver answers in word 0, so it gets a copy: 0x80000012 there means accepted with id 18,
    // a clear top bit means refused.
    BC_COMMAND c = *command;
    DevIoctl(g_bc.fd, kBcIoctlSend, reinterpret_cast<uintptr_t>(&c));
    result = (c.word[0] & 0x80000000u) ? static_cast<int>(c.word[0] & 0x7FFFFFFF) : -1;
  } else {
    result = -1;
    // Polls without sleeping until the status is not negative; after 5000 microseconds the command
    // is given up with -21 and no id is used.
    int64_t first = NowUs();
    bool ready = false;
    for (;;) {
      int32_t status = -1;
      if (DevIoctl(g_bc.fd, kBcIoctlOldStatus, reinterpret_cast<uintptr_t>(&status)) >= 0 && status >= 0) {
        ready = true;
        break;
      }
      if (ElapsedUs(first, NowUs()) >= 5000) break;
    }
    if (!ready) {
      pthread_mutex_unlock(&g_cmd_lock);
      return -21;
    }
    uint32_t code = command->word[0];
    // Codes whose low 16 bits are at most 0x0FFF take ids from 0, others from 64. As busy bits
    // repeat every 32 ids, at most 32 commands are outstanding: with bits 0 to 4 set, a higher
    // code gets id 69.
    int lo = (code & 0xFFFF) <= 0x0FFF ? 0 : 64;
    int id = -1;
    for (int i = lo; i < lo + 64; i++) {
      if (!(g_bc.busy_mask & (1u << (i % 32)))) {
        id = i;
        break;
      }
    }
    if (id >= 0) {
      g_bc.busy_mask |= 1u << (id % 32);
      BC_COMMAND c = *command;
      // Code 0x0101 with id 5 goes out as 0x85000101; the reply brings the id back in the same
      // bits.
      c.word[0] = (code & 0xFFFFFF) | 0x80000000u | (static_cast<uint32_t>(id) << 24);
      if (DevIoctl(g_bc.fd, kBcIoctlOldSend, reinterpret_cast<uintptr_t>(&c)) < 0) {
        g_bc.busy_mask &= ~(1u << (id % 32));
      } else {
        result = id;
      }
    }
  }
  pthread_mutex_unlock(&g_cmd_lock);
  return result;
}

int bcWaitAck(int id, uint32_t* reply_words, uint32_t flags) {
  if (g_bc.fd < 0) return -11;
  int copy = CopyCount(flags);
  bool once = (flags & BC_WAIT_POLL_ONCE) != 0;
  if (g_bc.ioctl_transport && id < 0) {
    Debug("[%s] ID=%08X\n", "bcWaitAck", static_cast<unsigned>(id));
    return -11;
  }
  if (!g_bc.ioctl_transport && static_cast<unsigned>(id) > 127) return -22;
  pthread_mutex_lock(&g_cmd_lock);
  int result;
  // The command lock is held for the whole wait, so other threads' sends and waits block until
  // this reply comes, unless BC_WAIT_POLL_ONCE limits it to one look.
  do {
    if (g_bc.ioctl_transport) {
      BC_ACK ack;
      memset(&ack, 0, sizeof ack);
      ack.word[0] = static_cast<uint32_t>(id);
      if (DevIoctl(g_bc.fd, kBcIoctlPoll, reinterpret_cast<uintptr_t>(&ack)) < 0) {
        result = -11;
        break;
      }
      result = 0;
      if (ack.word[0] & 0x80000000u) {
        // Word 1 is the outcome: 0 keeps the loop going, negative values become -1, and reply
        // words are copied just for a positive one.
        result = static_cast<int32_t>(ack.word[1]);
        if (result < 0) result = -1;
        if (result > 0 && reply_words) memcpy(reply_words, &ack.word[2], copy * sizeof(uint32_t));
      }
    } else {
      CollectAck();
      result = 0;
      uint32_t bit = 1u << (id % 32);
      if (g_bc.done_mask & bit) {
        result = static_cast<int32_t>(g_bc.acks[id].word[1]);
        if (reply_words) memcpy(reply_words, &g_bc.acks[id].word[2], copy * sizeof(uint32_t));
        g_bc.busy_mask &= ~bit;
        g_bc.done_mask &= ~bit;
        g_bc.acks[id].word[0] = 0;
      }
    }
  } while (result == 0 && !once);
  pthread_mutex_unlock(&g_cmd_lock);
  return result;
}

uint32_t bcBufAlloc(uint32_t size) {
  if (size == 0 || size > kBufMax || g_bc.fd < 0) return 0;
  if (g_bc.driver_buffers) {
    uint32_t word = size;
    if (DevIoctl(g_bc.fd, kBcIoctlBufAlloc, reinterpret_cast<uintptr_t>(&word)) < 0) return 0;
    return word;
  }
  pthread_mutex_lock(&g_buf_lock);
  uint32_t a = g_bc.allocator_ready ? LibAlloc(size) : 0;
  pthread_mutex_unlock(&g_buf_lock);
  return a;
}

int bcBufFree(uint32_t buffer) {
  if (buffer == 0 || g_bc.fd < 0) return 0;
  if (g_bc.driver_buffers) {
    uint32_t word = buffer;
    if (DevIoctl(g_bc.fd, kBcIoctlBufFree, reinterpret_cast<uintptr_t>(&word)) < 0) return 0;
    return static_cast<int>(word);
  }
  pthread_mutex_lock(&g_buf_lock);
  int r = g_bc.allocator_ready ? LibFree(buffer) : 0;
  pthread_mutex_unlock(&g_buf_lock);
  return r;
}

int bcBufRead(void* host, uint32_t buffer, uint32_t length) {
  if (g_bc.fd < 0 || !host) return -1;
  pthread_mutex_lock(&g_buf_lock);
  // Seek and read use the one file position of the descriptor, so both stay under one lock, shared
  // with bcBufWrite.
  int r = -1;
  if (DevIoctl(g_bc.fd, kBcIoctlSeek, buffer) >= 0) r = static_cast<int>(DevRead(g_bc.fd, host, length));
  pthread_mutex_unlock(&g_buf_lock);
  return r;
}

int bcBufWrite(uint32_t buffer, const void* host, uint32_t length) {
  if (g_bc.fd < 0 || !host) return -1;
  pthread_mutex_lock(&g_buf_lock);
  int r = -1;
  if (DevIoctl(g_bc.fd, kBcIoctlSeek, buffer) >= 0) r = static_cast<int>(DevWrite(g_bc.fd, host, length));
  pthread_mutex_unlock(&g_buf_lock);
  return r;
}

namespace {
// One SRAM transfer in chunks; a chunk the board refuses ends it with -1.
int SramTransfer(bool write, uint8_t* host, uint32_t sram, uint32_t length) {
  if ((reinterpret_cast<uintptr_t>(host) | sram | length) & 3) return -1;
  if (g_bc.fd < 0) return -1;
  // A read of 1300 bytes goes out as 512, 512 and 276.
  uint32_t chunk_max = write ? kSramWriteChunk : kSramReadChunk;
  for (uint32_t done = 0; done < length;) {
    uint32_t n = length - done < chunk_max ? length - done : chunk_max;
    DevSramRequest req;
    req.sram_addr = sram + done;
    req.length = n;
    req.host_addr = reinterpret_cast<uintptr_t>(host + done);
    // Locked per chunk, so another thread's transfer can come between two chunks; the pause is
    // inside the lock and so spaces requests of different threads too.
    pthread_mutex_lock(&g_sram_lock);
    int r = DevIoctl(g_bc.fd, write ? kBcIoctlSramWrite : kBcIoctlSramRead, reinterpret_cast<uintptr_t>(&req));
    DevPaceBusyWait(50);
    pthread_mutex_unlock(&g_sram_lock);
    if (r < 0) {
      Debug("%s: request failed at %08X\n", write ? "bcSramWrite" : "bcSramRead", sram + done);
      return -1;
    }
    done += n;
  }
  return static_cast<int>(length);
}
}  // namespace

int bcSramRead(void* host, uint32_t sram, uint32_t length) {
  return SramTransfer(false, static_cast<uint8_t*>(host), sram, length);
}

int bcSramWrite(uint32_t sram, const void* host, uint32_t length) {
  return SramTransfer(true, const_cast<uint8_t*>(static_cast<const uint8_t*>(host)), sram, length);
}

int bcGetBoardInfo(uint8_t* out) {
  if (!out) return 0;
  uint32_t buf = bcBufAlloc(1024);
  if (!buf) return 0;
  BC_COMMAND cmd;
  memset(&cmd, 0, sizeof cmd);
  cmd.word[0] = BC_CMD_GET_BOARD_INFO;
  cmd.word[1] = buf;
  cmd.word[2] = 1024;
  int ok = 0;
  int id = bcCmdSend(&cmd);
  if (id >= 0 && bcWaitAck(id, nullptr, 0) > 0 &&
      bcBufRead(out, buf, BC_BOARD_INFO_SIZE) == BC_BOARD_INFO_SIZE) {
    static const int kWords[] = {32, 36, 40, 64, 68, 72};
    // These words arrive high byte first and are turned to the host's order in place, so bytes 00
    // 00 01 00 become the number 256.
    for (int at : kWords) {
      const uint8_t* p = out + at;
      uint32_t v = static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
                   static_cast<uint32_t>(p[2]) << 8 | p[3];
      memcpy(out + at, &v, 4);
    }
    ok = 1;
  }
  // Reached on failure too, so the board buffer is given back either way; out may then hold
  // partial data.
  bcBufFree(buf);
  return ok;
}

uint32_t bcGetFirmwareVersion() { return g_bc.version; }
bool bcUsesDriverBuffers() { return g_bc.driver_buffers != 0; }
bool bcUsesIoctlTransport() { return g_bc.ioctl_transport != 0; }
