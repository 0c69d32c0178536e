/*
 * Table-checks vanePow2: inputs below 2 give 0, others round up to the next power of two through
 * 65536, and 65537 gives 0.
 */
#include <gtest/gtest.h>

#include "render/texture.h"

TEST(Pow2, Table) {
  struct Case { int32_t n, expected; };
  const Case cases[] = {
      {-5, 0}, {0, 0}, {1, 0}, {2, 2}, {3, 4}, {4, 4}, {5, 8}, {360, 512}, {480, 512},
      {576, 1024}, {640, 1024}, {1024, 1024}, {1025, 2048}, {65536, 65536}, {65537, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(vanePow2(c.n), c.expected) << "n = " << c.n;
}
