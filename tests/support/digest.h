// Test support: FNV-1a digests of float arrays, so that a test can pin down a whole set of
// generated values (point sets, permutations) that must not change.
#pragma once
#include <cstddef>
#include <cstdint>

namespace fixtures {

// FNV-1a over the bytes of n floats.
inline uint64_t digest(const float* values, size_t n) {
  uint64_t h = 1469598103934665603ull;
  const auto* bytes = reinterpret_cast<const uint8_t*>(values);
  for (size_t i = 0; i < n * sizeof(float); i++) h = (h ^ bytes[i]) * 1099511628211ull;
  return h;
}

}  // namespace fixtures
