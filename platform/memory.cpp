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
//
// The precalc's textures are the other half: the GL driver allocates each texture's storage (about
// 110 MiB in all) and clears it before the upload, so most of a JPEG texture's time was the first
// touch of new memory, one page fault per 4 KiB page. The heap's first HUGE_HEAP bytes are
// therefore reserved at once and marked for transparent huge pages, where the system offers them
// (its setting "madvise" or "always"): the same memory is then faulted in 2 MiB at a time. The
// reservation is address space only; memory is taken as it is touched, as before.
#include "platform/platform.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace platform {

namespace {

constexpr int MMAP_THRESHOLD = 32 * 1024 * 1024;  // glibc refuses more on 64-bit systems
constexpr int TRIM_THRESHOLD = 1024 * 1024 * 1024;
constexpr int HUGE_HEAP = 256 * 1024 * 1024;      // more than the whole precalc allocates
constexpr int TOP_PAD = 128 * 1024;               // glibc's own step of heap growth
constexpr uintptr_t HUGE_PAGE = 2 * 1024 * 1024;
// An allocation larger than the free top a heap can have before the settings above (glibc trims
// it beyond its own trim threshold), below the mmap threshold: it makes the heap grow.
constexpr size_t GROW = 16 * 1024 * 1024;

// Grows the heap by HUGE_HEAP in one step (the allocator's top pad for one allocation) and
// marks the new part for huge pages. Nothing happens where the heap cannot grow by brk: the
// allocator then maps its memory as before.
void reservehugeheap() {
  mallopt(M_TOP_PAD, HUGE_HEAP);
  const uintptr_t before = reinterpret_cast<uintptr_t>(sbrk(0));
  // Past what the heap has free, so that it grows by the pad; volatile, or the compiler drops an
  // allocation that nothing uses.
  void* volatile grow = std::malloc(GROW);
  const uintptr_t after = reinterpret_cast<uintptr_t>(sbrk(0));
  std::free(grow);
  mallopt(M_TOP_PAD, TOP_PAD);
  const uintptr_t from = (before + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
  const uintptr_t to = after & ~(HUGE_PAGE - 1);
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

}  // namespace

void memory_init() {
  mallopt(M_MMAP_THRESHOLD, MMAP_THRESHOLD);
  mallopt(M_TRIM_THRESHOLD, TRIM_THRESHOLD);
  reservehugeheap();
}

}  // namespace platform
