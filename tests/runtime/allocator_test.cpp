// The game's allocator settings: a big block freed goes back to the system rather than staying in the
// process for the next one.
#include "platform/runtime/allocator.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define BY_TEST_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BY_TEST_OWN_ALLOCATOR 1
#endif
#endif

namespace {

void* volatile kept; // keeps the compiler from leaving out a block nobody reads

TEST(Allocator, ABigBlockFreedTwiceOverIsGivenBackEachTime) {
#if !defined(__GLIBC__) || defined(BY_TEST_OWN_ALLOCATOR)
    GTEST_SKIP() << "the C library's allocator is not the one in use here";
#else
    by::runtime::keep_heap_small();
    constexpr std::size_t big = 6u << 20;
    // Left to itself the allocator would raise its threshold past this size at the first free, and
    // serve the second block from the heap, where it stays once freed.
    for (int i = 0; i < 2; ++i) {
        const std::size_t before = mallinfo2().hblkhd;
        kept = std::malloc(big);
        ASSERT_TRUE(kept);
        std::memset(kept, 1, big);
        EXPECT_GE(mallinfo2().hblkhd, before + big) << "block " << i << " came from the heap";
        std::free(kept);
        EXPECT_LE(mallinfo2().hblkhd, before) << "block " << i << " stayed in the process";
    }
#endif
}

} // namespace
