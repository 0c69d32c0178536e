// The process's memory allocator, set once at the start of the program.
//
// glibc's allocator hands a block above its mmap threshold (128 KiB at first) out as a mapping of
// its own and unmaps it when it is freed, and gives the free top of a heap back to the system once
// more than the trim threshold lies there. The GL driver allocates and frees buffers of hundreds
// of kilobytes to megabytes for many draws (the vertex data of the particle clouds, the screen
// copies), so with those settings each such buffer is mapped, faulted in page by page, cleared
// by the kernel and unmapped again, in every frame: a frame of 42000 particles on llvmpipe took
// 93 ms instead of 35 ms, with 433 000 page faults instead of 16 000. glibc does raise both
// thresholds by itself when a mapped block is freed, which is why some runs were fast and others
// not: it depends on which blocks happen to be freed first, and the raised threshold still
// leaves larger blocks to the storm. Fixed settings make every run alike: blocks up to 32 MiB
// (the largest threshold glibc takes) come from the heaps and go back to them, and a heap keeps
// up to 1 GiB of free memory at its top instead of returning it. The demo's memory stays at its
// peak, a few hundred megabytes, for the run.
#include "platform/platform.h"

#include <malloc.h>

namespace platform {

namespace {

constexpr int MMAP_THRESHOLD = 32 * 1024 * 1024;  // glibc refuses more on 64-bit systems
constexpr int TRIM_THRESHOLD = 1024 * 1024 * 1024;

}  // namespace

void memory_init() {
  mallopt(M_MMAP_THRESHOLD, MMAP_THRESHOLD);
  mallopt(M_TRIM_THRESHOLD, TRIM_THRESHOLD);
}

}  // namespace platform
