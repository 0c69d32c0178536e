// Counts the program's C++ heap allocations, so that a test can show that a per-frame path
// allocates nothing: include in exactly one source file of a test program (it replaces the
// global operator new and delete).
#pragma once
#include <cstdlib>
#include <new>

// (The GL driver's own C++ code counts too: it compiles a new pipeline for every new state, so
// warm a path up once before counting.)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace newcount {
inline long allocations = 0;
}

void* operator new(std::size_t n) {
  newcount::allocations++;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
// The nothrow forms too (the GL driver's shader compiler uses them): left to the library, they
// would allocate with another allocator than the delete above frees with.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  newcount::allocations++;
  return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t& tag) noexcept { return operator new(n, tag); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
