// Texture records and image loading.
#include "assets/texture.h"

int32_t vanePow2(int32_t n) {
  for (int i = 0; i < 16; i++) {
    int32_t lo = int32_t(1) << i, hi = int32_t(1) << (i + 1);
    if (lo < n && n <= hi) return hi;
  }
  return 0;
}
