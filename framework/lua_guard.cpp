#include "framework/lua_guard.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "framework/lua_budget.h"
#include "framework/lua_runner.h"

namespace {
constexpr uint64_t kLiveMagic = 0x4c756147756172ddull;  // a block Lua holds
constexpr uint64_t kStateMagic = 0x4c75615374617465ull; // a guarded state's record
constexpr uint8_t kFrontByte = 0xa5;                    // canary before the data
constexpr uint8_t kBackByte = 0x5a;                     // canary after the data
constexpr uint8_t kFreedByte = 0xdb;                    // a freed block, held back
constexpr size_t kCanaryBytes = 16;                     // one Lua value either side
constexpr size_t kHeldBlocks = 1024;                    // freed blocks held back at most
constexpr size_t kHeldBytes = 8u << 20;                 // and their bytes at most

struct GuardState;

// Lies before the data; its size keeps the data 16-byte aligned.
struct BlockHead {
  BlockHead* next;
  BlockHead* prev;
  GuardState* owner;
  size_t size;  // the bytes Lua asked for
  uint64_t magic;
  uint64_t spare;
  uint8_t front[kCanaryBytes];
};
static_assert(sizeof(BlockHead) % 16 == 0, "the data must stay 16-byte aligned");

// One per guarded state: the allocator's user data.
struct GuardState {
  uint64_t magic;
  BlockHead* blocks;  // every block the state holds, newest first
  size_t live_blocks;
  size_t live_bytes;
  LuaMemoryBudget budget;  // the bound every state keeps to
};

struct HeldBlock {
  BlockHead* head;  // the whole allocation, filled with kFreedByte
  size_t total;     // its bytes, header and canaries included
};

struct GuardWork {
  std::mutex lock;  // the allocator may be reached from any thread
  bool decided;     // whether `on` has been set from the build and environment
  bool on;
  bool exit_check;  // the freed blocks are checked at exit
  size_t open_states;
  HeldBlock held[kHeldBlocks];
  size_t held_first, held_count, held_bytes;
};
GuardWork g_guard;

size_t TotalBytes(size_t size) { return sizeof(BlockHead) + size + kCanaryBytes; }
uint8_t* DataOf(BlockHead* h) { return reinterpret_cast<uint8_t*>(h + 1); }
BlockHead* HeadOf(void* data) { return static_cast<BlockHead*>(data) - 1; }

[[noreturn]] void Die(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Die(const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  fflush(stdout);
  fprintf(stderr, "LuaGuard: %s\n", text);
  fflush(stderr);
  abort();
}

// The offset of the first byte of [p, p + n) that is not `want`; n when all are.
size_t FirstOther(const uint8_t* p, size_t n, uint8_t want) {
  for (size_t i = 0; i < n; ++i)
    if (p[i] != want) return i;
  return n;
}

// What is wrong with a block of `s` that Lua says holds `size` bytes (0:
// whatever it holds); false when nothing is.
bool Broken(BlockHead* h, const GuardState* s, size_t size, char* why, size_t room) {
  const void* data = DataOf(h);
  if (h->magic != kLiveMagic) {
    snprintf(why, room, "block %p is not a live block (freed twice, or its header was overwritten)", data);
    return true;
  }
  if (h->owner != s) {
    snprintf(why, room, "block %p of %zu bytes belongs to another state", data, h->size);
    return true;
  }
  if (size != 0 && size != h->size) {
    snprintf(why, room, "block %p given back as %zu bytes holds %zu", data, size, h->size);
    return true;
  }
  size_t at = FirstOther(h->front, kCanaryBytes, kFrontByte);
  if (at != kCanaryBytes) {
    snprintf(why, room, "block %p of %zu bytes was written before its start (byte %td)", data, h->size,
             static_cast<ptrdiff_t>(at) - static_cast<ptrdiff_t>(kCanaryBytes));
    return true;
  }
  at = FirstOther(DataOf(h) + h->size, kCanaryBytes, kBackByte);
  if (at != kCanaryBytes) {
    snprintf(why, room, "block %p of %zu bytes was written past its end (byte %zu after it)", data, h->size, at);
    return true;
  }
  return false;
}

void CheckOrDie(BlockHead* h, const GuardState* s, size_t size, const char* when) {
  char why[200];
  if (Broken(h, s, size, why, sizeof why)) Die("%s: %s", when, why);
}

// Gives the oldest held block to the C library once it is checked.
void ReleaseOldest() {
  HeldBlock& b = g_guard.held[g_guard.held_first];
  const uint8_t* p = reinterpret_cast<const uint8_t*>(b.head);
  const size_t at = FirstOther(p, b.total, kFreedByte);
  if (at != b.total) {
    const ptrdiff_t offset = static_cast<ptrdiff_t>(at) - static_cast<ptrdiff_t>(sizeof(BlockHead));
    Die("a freed block of %zu bytes at %p was written after its free (byte %td: 0x%02x)",
        b.total - sizeof(BlockHead) - kCanaryBytes, static_cast<const void*>(p + sizeof(BlockHead)), offset, p[at]);
  }
  free(b.head);
  g_guard.held_bytes -= b.total;
  g_guard.held_first = (g_guard.held_first + 1) % kHeldBlocks;
  g_guard.held_count -= 1;
}

void Link(GuardState* s, BlockHead* h) {
  h->prev = nullptr;
  h->next = s->blocks;
  if (s->blocks != nullptr) s->blocks->prev = h;
  s->blocks = h;
  s->live_blocks += 1;
  s->live_bytes += h->size;
}

// Takes a checked block off its state, fills it and holds it back.
void Retire(GuardState* s, BlockHead* h) {
  if (h->prev != nullptr) h->prev->next = h->next;
  else s->blocks = h->next;
  if (h->next != nullptr) h->next->prev = h->prev;
  s->live_blocks -= 1;
  s->live_bytes -= h->size;
  const size_t total = TotalBytes(h->size);
  memset(h, kFreedByte, total);
  while (g_guard.held_count > 0 && (g_guard.held_count == kHeldBlocks || g_guard.held_bytes + total > kHeldBytes))
    ReleaseOldest();
  g_guard.held[(g_guard.held_first + g_guard.held_count) % kHeldBlocks] = HeldBlock{h, total};
  g_guard.held_count += 1;
  g_guard.held_bytes += total;
}

void* GuardAlloc(void* ud, void* ptr, size_t osize, size_t nsize) {
  GuardState* s = static_cast<GuardState*>(ud);
  std::lock_guard<std::mutex> hold(g_guard.lock);
  BlockHead* old = ptr != nullptr ? HeadOf(ptr) : nullptr;
  // Lua 5.1 gives back every block with the size it asked for.
  if (old != nullptr) CheckOrDie(old, s, osize, nsize == 0 ? "free" : "realloc");
  if (nsize == 0) {
    if (old != nullptr) Retire(s, old);
    LuaBudgetCount(&s->budget, old != nullptr ? osize : 0, 0);
    return nullptr;
  }
  if (!LuaBudgetAllows(&s->budget, old != nullptr ? osize : 0, nsize)) return nullptr;
  // Every realloc moves the block, so that a pointer kept to the old place
  // lands in a held block.
  BlockHead* h = static_cast<BlockHead*>(malloc(TotalBytes(nsize)));
  if (h == nullptr) return nullptr;  // Lua raises its memory error; the old block stays
  h->owner = s;
  h->size = nsize;
  h->magic = kLiveMagic;
  h->spare = 0;
  memset(h->front, kFrontByte, kCanaryBytes);
  memset(DataOf(h) + nsize, kBackByte, kCanaryBytes);
  Link(s, h);
  LuaBudgetCount(&s->budget, old != nullptr ? osize : 0, nsize);
  if (old != nullptr) {
    memcpy(DataOf(h), ptr, osize < nsize ? osize : nsize);
    Retire(s, old);
  }
  return DataOf(h);
}

void FlushAtExit() { LuaGuardFlushFreed(); }

GuardState* StateOf(lua_State* L) {
  void* ud = nullptr;
  if (L == nullptr || lua_getallocf(L, &ud) != GuardAlloc) return nullptr;
  return static_cast<GuardState*>(ud);
}
}  // namespace

bool LuaGuardEnabled() {
  std::lock_guard<std::mutex> hold(g_guard.lock);
  if (!g_guard.decided) {
    g_guard.decided = true;
#ifdef DINO_LUA_GUARD_DEFAULT
    g_guard.on = true;
#endif
    const char* setting = getenv("DINO_LUA_GUARD");
    if (setting != nullptr && setting[0] != '\0') g_guard.on = strcmp(setting, "0") != 0;
  }
  return g_guard.on;
}

void LuaGuardSetEnabled(bool on) {
  std::lock_guard<std::mutex> hold(g_guard.lock);
  g_guard.decided = true;
  g_guard.on = on;
}

lua_State* LuaGuardNewState() {
  GuardState* s = static_cast<GuardState*>(calloc(1, sizeof(GuardState)));
  if (s == nullptr) return nullptr;
  s->magic = kStateMagic;
  {
    std::lock_guard<std::mutex> hold(g_guard.lock);
    if (!g_guard.exit_check) {
      g_guard.exit_check = true;
      atexit(FlushAtExit);
    }
  }
  lua_State* L = lua_newstate(GuardAlloc, s);
  if (L == nullptr) {
    free(s);
    return nullptr;
  }
  s->budget.L = L;
  lua_atpanic(L, LuaPanic);
  std::lock_guard<std::mutex> hold(g_guard.lock);
  g_guard.open_states += 1;
  return L;
}

bool LuaGuardOwns(lua_State* L) { return StateOf(L) != nullptr; }

LuaMemoryBudget* LuaGuardBudget(lua_State* L) {
  GuardState* s = StateOf(L);
  return s != nullptr ? &s->budget : nullptr;
}

bool LuaGuardCheck(lua_State* L, LuaGuardReport* report) {
  GuardState* s = StateOf(L);
  if (s == nullptr) return false;
  std::lock_guard<std::mutex> hold(g_guard.lock);
  memset(report, 0, sizeof *report);
  report->live_blocks = s->live_blocks;
  report->live_bytes = s->live_bytes;
  for (BlockHead* h = s->blocks; h != nullptr; h = h->next) {
    char why[sizeof report->first];
    if (!Broken(h, s, 0, why, sizeof why)) continue;
    if (report->broken == 0) memcpy(report->first, why, sizeof why);
    report->broken += 1;
    // A broken header may hold a broken link: walk no further.
    if (h->magic != kLiveMagic) break;
  }
  return true;
}

void LuaGuardClose(lua_State* L) {
  GuardState* s = StateOf(L);
  if (s == nullptr) {
    if (L != nullptr) lua_close(L);
    return;
  }
  LuaGuardReport report;
  LuaGuardCheck(L, &report);
  if (report.broken != 0) Die("close: %s (%zu broken blocks)", report.first, report.broken);
  lua_close(L);
  std::lock_guard<std::mutex> hold(g_guard.lock);
  if (s->magic != kStateMagic || s->live_blocks != 0)
    Die("close: the state kept %zu blocks of %zu bytes after lua_close", s->live_blocks, s->live_bytes);
  s->magic = 0;
  free(s);
  g_guard.open_states -= 1;
}

size_t LuaGuardOpenStates() {
  std::lock_guard<std::mutex> hold(g_guard.lock);
  return g_guard.open_states;
}

void LuaGuardFlushFreed() {
  std::lock_guard<std::mutex> hold(g_guard.lock);
  while (g_guard.held_count > 0) ReleaseOldest();
}
