// The game's allocator settings: a big block freed goes back to the system rather than staying in the
// process for the next one.
#include "platform/runtime/allocator.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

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

// RssAnon of this process in kB.
[[maybe_unused]] long resident_anonymous_kb() {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "RssAnon: %ld", &kb) == 1) break;
    std::fclose(f);
    return kb;
}

// Freed space below a block still in use is not at the top of the heap, so only the walk of the whole
// heap hands its pages back.
TEST(Allocator, FreedSpaceInTheMiddleOfTheHeapIsHandedBack) {
#if !defined(__GLIBC__) || defined(BY_TEST_OWN_ALLOCATOR)
    GTEST_SKIP() << "the C library's allocator is not the one in use here";
#else
    by::runtime::keep_heap_small();
    constexpr int count = 2000;
    constexpr std::size_t each = 16u << 10; // far below the size that gets pages of its own
    std::vector<void*> blocks;
    for (int i = 0; i < count; ++i) {
        blocks.push_back(std::malloc(each));
        ASSERT_TRUE(blocks.back());
        std::memset(blocks.back(), 1, each);
    }
    void* top = std::malloc(each); // holds the heap's top in place
    ASSERT_TRUE(top);
    std::memset(top, 1, each);
    for (void* b : blocks)
        std::free(b);
    const long before = resident_anonymous_kb();
    by::runtime::return_free_pages();
    const long after = resident_anonymous_kb();
    std::free(top);
    ASSERT_GT(before, 0);
    // 31 MB were freed; most of it must leave.
    EXPECT_LT(after, before - 20 * 1024) << "before " << before << " kB, after " << after << " kB";
#endif
}

} // namespace
