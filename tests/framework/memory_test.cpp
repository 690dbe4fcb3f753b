#include <gtest/gtest.h>

#include <vector>

#include "framework/datafile.h"

#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
#include <malloc.h>
#define DINO_HAVE_MALLINFO2 1
#endif
#if defined(__SANITIZE_ADDRESS__)
#define DINO_SANITIZED_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define DINO_SANITIZED_HEAP 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define DINO_SANITIZED_HEAP 1
#endif

// A screen's loads and frees, phase after phase: every large block freed must
// leave the next block of its size on pages of its own, so that freeing it
// hands them back instead of leaving them resident in the heap.
TEST(MemStartUp, LargeBlocksKeepTheirOwnPagesAfterEachFree) {
#if defined(DINO_HAVE_MALLINFO2) && !defined(DINO_SANITIZED_HEAP)
  MemStartUp();
  struct Case {
    size_t bytes;
    bool own_pages;
  };
  const Case kCases[] = {
      {kMemOwnPagesBytes, true},      // at the threshold
      {4u << 20, true},               // a stage texture or file buffer
      {24u << 20, true},              // below the allocator's 32 MiB ceiling
      {kMemOwnPagesBytes / 2, false}  // small blocks stay in the heap
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.bytes);
    // Free heap room of that size that earlier tests left (a freed chunk,
    // the heap's top) would serve the block whatever the threshold: take it
    // up first, so that the next block must come from the system.
    std::vector<void*> taken;
    if (c.own_pages) {
      constexpr size_t kMostTaken = 256u << 20;
      for (size_t held = 0; held < kMostTaken; held += c.bytes) {
        const size_t before = mallinfo2().hblks;
        void* room = MemAlloc(c.bytes);
        ASSERT_NE(room, nullptr);
        if (mallinfo2().hblks != before) {
          MemFree(room);
          break;
        }
        taken.push_back(room);
      }
    }
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE(round);
      const size_t before = mallinfo2().hblks;
      void* block = MemAlloc(c.bytes);
      ASSERT_NE(block, nullptr);
      EXPECT_EQ(mallinfo2().hblks, before + (c.own_pages ? 1 : 0));
      MemFree(block);
      EXPECT_EQ(mallinfo2().hblks, before);
    }
    for (void* room : taken) MemFree(room);
  }
#else
  GTEST_SKIP() << "the C library's allocator counts are not available in this build";
#endif
}
