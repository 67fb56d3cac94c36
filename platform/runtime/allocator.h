#pragma once

namespace by::runtime {

// Tells the C library's allocator to hand memory the game has freed back to the system: freed space
// above 128 KiB at the top of a heap is returned, and blocks of 4 MiB or more (whole-screen pictures,
// their rasters) get pages of their own that go back when freed. Blocks below that (a clip's picture
// planes, reused every frame) stay on the heap, so decoding pays no fresh page faults. Threads share
// two arenas. Does nothing where the allocator offers no such settings.
void keep_heap_small();

// Hands back the pages of freed space anywhere in the heaps, not only at their tops: what a screen or a
// clip freed in the middle of a heap otherwise stays resident for the run. Takes about a millisecond
// (up to a few), so the window calls it now and then in the time a quick frame leaves before the next.
void return_free_pages();

} // namespace by::runtime
