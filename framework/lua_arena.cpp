#include "framework/lua_arena.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {
constexpr size_t kGrain = 8;         // Lua 5.1 needs no more than double or pointer alignment
constexpr size_t kSmallMax = 512;    // larger arrays go to the C heap
constexpr size_t kClasses = kSmallMax / kGrain + 1;
constexpr size_t kBlockBytes = 32 * 1024;

struct FreeObject {
  FreeObject* next;
};
struct Block {
  Block* next;
  alignas(16) unsigned char bytes[kBlockBytes];
};

bool Small(size_t n) { return n <= kSmallMax; }
size_t ClassOf(size_t n) { return (n + kGrain - 1) / kGrain; }
}  // namespace

struct LuaArena {
  FreeObject* free[kClasses];
  Block* blocks;
  unsigned char* next;  // the unused rest of the newest block
  unsigned char* end;
  size_t in_use;
};

namespace {
void* TakeSmall(LuaArena* a, size_t n) {
  const size_t c = ClassOf(n);
  if (FreeObject* o = a->free[c]) {
    a->free[c] = o->next;
    return o;
  }
  const size_t bytes = c * kGrain;
  if (a->next == nullptr || static_cast<size_t>(a->end - a->next) < bytes) {
    Block* b = static_cast<Block*>(malloc(sizeof(Block)));
    if (b == nullptr) return nullptr;
    b->next = a->blocks;
    a->blocks = b;
    a->next = b->bytes;
    a->end = b->bytes + kBlockBytes;
  }
  void* p = a->next;
  a->next += bytes;
  return p;
}

void* Take(LuaArena* a, size_t n) {
  void* p = Small(n) ? TakeSmall(a, n) : malloc(n);
  if (p != nullptr) a->in_use += n;
  return p;
}

void Give(LuaArena* a, void* p, size_t n) {
  a->in_use -= n;
  if (!Small(n)) {
    free(p);
    return;
  }
  FreeObject* o = static_cast<FreeObject*>(p);
  const size_t c = ClassOf(n);
  o->next = a->free[c];
  a->free[c] = o;
}
}  // namespace

LuaArena* LuaArenaCreate() {
  LuaArena* a = static_cast<LuaArena*>(calloc(1, sizeof(LuaArena)));
  return a;
}

void LuaArenaRelease(LuaArena* a) {
  if (a == nullptr) return;
  for (Block* b = a->blocks; b != nullptr;) {
    Block* next = b->next;
    free(b);
    b = next;
  }
  free(a);
}

void* LuaArenaAlloc(void* ud, void* ptr, size_t osize, size_t nsize) {
  LuaArena* a = static_cast<LuaArena*>(ud);
  if (nsize == 0) {
    if (ptr != nullptr) Give(a, ptr, osize);
    return nullptr;
  }
  if (ptr == nullptr) return Take(a, nsize);
  // A resize within one size class keeps its place.
  if (Small(osize) && Small(nsize) && ClassOf(osize) == ClassOf(nsize)) {
    a->in_use = a->in_use - osize + nsize;
    return ptr;
  }
  if (!Small(osize) && !Small(nsize)) {
    void* p = realloc(ptr, nsize);
    if (p != nullptr) a->in_use = a->in_use - osize + nsize;
    return p;
  }
  // Across the small/large line or between classes: move. On failure the
  // old object stays as it was, as Lua expects.
  void* p = Take(a, nsize);
  if (p == nullptr) return nullptr;
  memcpy(p, ptr, osize < nsize ? osize : nsize);
  Give(a, ptr, osize);
  return p;
}

size_t LuaArenaInUse(const LuaArena* a) { return a != nullptr ? a->in_use : 0; }
