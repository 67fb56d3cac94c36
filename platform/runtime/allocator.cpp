#include "platform/runtime/allocator.h"

#include <cstdlib> // names the C library, so that __GLIBC__ is known below

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace by::runtime {

void keep_heap_small() {
#if defined(__GLIBC__)
    // Left to itself the allocator raises its own thresholds as big blocks come and go, and a chapter
    // ends up holding tens of megabytes of freed pictures and textures.
    mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);
    // Each thread that allocates (decoders, the mixer, pictures made ahead) would otherwise get an arena
    // of its own, and what is freed inside one stays there.
    mallopt(M_ARENA_MAX, 2);
#endif
}

void return_free_pages() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace by::runtime
