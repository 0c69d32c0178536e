// The scratch pool: one fixed 32 MiB arena for temporaries whose lifetime is one call. Memory is
// handed out by bumping the top and given back all at once by resetting the top to a mark:
//
//   void* mark = tempmalloc(0);      // allocates nothing, returns the aligned top
//   float* a = (float*)tempmalloc(n * sizeof(float));
//   ...
//   tmpfree(mark);                   // releases a and everything after it
//
// Main thread only; no allocation outlives the frame that made it.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr size_t TEMPPOOL_SIZE = 33554432;  // 32 MiB
constexpr size_t TEMPPOOL_ALIGN = 16;       // every block starts on a multiple of this

// A block of at least `size` bytes aligned to 16; fatal "out of tempmalloc" when it does not fit.
void* tempmalloc(uint32_t size);
// Releases `pointer` and everything allocated after it; fatal "tmpfree error" for a pointer
// above the top or below the pool.
void tmpfree(void* pointer);
