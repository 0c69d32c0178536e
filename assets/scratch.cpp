// The scratch pool.
#include "assets/scratch.h"

#include "core/core.h"

namespace {

// Zero-initialised program data, never returned to the system: the first use of any byte sees 0.
alignas(TEMPPOOL_ALIGN) uint8_t pool[TEMPPOOL_SIZE];
uint8_t* top = pool;  // everything below is in use, everything from here to the end is free

}  // namespace

void* tempmalloc(uint32_t size) {
  size_t used = size_t(top - pool);
  top = pool + ((used + TEMPPOOL_ALIGN - 1) & ~(TEMPPOOL_ALIGN - 1));
  if (size_t(pool + TEMPPOOL_SIZE - top) < size_t(size)) vaneFatal("out of tempmalloc");
  uint8_t* block = top;
  top += size;
  return block;
}

void tmpfree(void* pointer) {
  // Compared as addresses: a pointer below the pool is as wrong as one above the top.
  uintptr_t p = reinterpret_cast<uintptr_t>(pointer);
  if (p > reinterpret_cast<uintptr_t>(top) || p < reinterpret_cast<uintptr_t>(pool))
    vaneFatal("tmpfree error");
  top = static_cast<uint8_t*>(pointer);
}
