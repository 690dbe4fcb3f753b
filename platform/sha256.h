// SHA-256 (FIPS 180-4), for names that must not collide: a fallback state
// folder is named by the hash of its data root's real path.
#pragma once
#include <cstddef>
#include <cstdint>

enum { kSha256Bytes = 32, kSha256HexSize = 2 * kSha256Bytes + 1 };

void Sha256(const void* data, size_t size, uint8_t out[kSha256Bytes]);
// The hash in lower-case hex, NUL-terminated.
void Sha256Hex(const void* data, size_t size, char out[kSha256HexSize]);
