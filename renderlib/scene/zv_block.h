// The block cursor the object and skin set-ups share: each set-up walks its
// source twice, first measuring (no destination) and then writing, and the
// first refusal fails the whole set-up with one line.
#pragma once
#include <cstddef>
#include <cstdint>

// Sizes are returned as 32-bit counts: the largest 8-aligned one.
constexpr size_t kZvMaxBlockBytes = 0xFFFFFFF8u;

struct zvBlockCursor {
  uint8_t* dst;  // null while measuring
  size_t used;
  uint32_t mode;  // the set-up's mode bits (the object set-up's)
  bool failed;
  const char* who;  // for log lines
};

// Fails the set-up with one line "<who>: <reason>"; later failures add
// none. Returns false.
bool zvBlockRefuse(zvBlockCursor* c, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
