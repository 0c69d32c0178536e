// Texture records and image loading.
#pragma once
#include <cstdint>

// The smallest power of two p with 2 <= p <= 65536 and p >= n; 0 when n <= 1 or n > 65536.
int32_t vanePow2(int32_t n);
