// Test support: FNV-1a digests of byte and float arrays, so that a test can pin down a whole set
// of generated values (point sets, permutations, mask pixels) that must not change.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace fixtures {

// 64-bit FNV-1a over n bytes.
inline uint64_t digest(const uint8_t* bytes, size_t n) {
  uint64_t h = 1469598103934665603ull;
  for (size_t i = 0; i < n; i++) h = (h ^ bytes[i]) * 1099511628211ull;
  return h;
}

inline uint64_t digest(const std::vector<uint8_t>& bytes) {
  return digest(bytes.data(), bytes.size());
}

// FNV-1a over the bytes of n floats.
inline uint64_t digest(const float* values, size_t n) {
  return digest(reinterpret_cast<const uint8_t*>(values), n * sizeof(float));
}

}  // namespace fixtures
