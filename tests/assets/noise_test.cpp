// Integer value noise: the shuffled permutation, the lattice hash and the fixed-point
// interpolation between lattice values.
#include "assets/noise.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

#include "core/math.h"

class Noise : public ::testing::Test {
 protected:
  void SetUp() override {
    randstate = 0;
    vaneNoiseinit();
  }
};

TEST_F(Noise, PermutationHoldsEveryValueOnce) {
  std::vector<int32_t> seen(noiseperm, noiseperm + NOISE_SIZE);
  std::sort(seen.begin(), seen.end());
  for (int32_t i = 0; i < NOISE_SIZE; i++) ASSERT_EQ(seen[i], i);
  // It is shuffled, not left in order.
  int32_t fixed = 0;
  for (int32_t i = 0; i < NOISE_SIZE; i++) fixed += noiseperm[i] == i;
  EXPECT_LT(fixed, 16);
}

TEST_F(Noise, ShuffleDrawsOncePerEntry) {
  uint32_t expected = 0;
  for (int i = 0; i < NOISE_SIZE; i++) expected = expected * 69069u + 1u;
  EXPECT_EQ(randstate, expected);
}

TEST_F(Noise, LatticeWrapsEveryCoordinate) {
  const int32_t cases[][3] = {{0, 0, 0}, {1, 2, 3}, {17, -5, 900}, {-1, -1, -1}, {1023, 512, 7}};
  for (auto& c : cases) {
    int32_t v = vaneLattice(c[0], c[1], c[2]);
    EXPECT_GE(v, 0);
    EXPECT_LT(v, NOISE_SIZE);
    EXPECT_EQ(vaneLattice(c[0] + 1024, c[1], c[2]), v);
    EXPECT_EQ(vaneLattice(c[0], c[1] - 1024, c[2]), v);
    EXPECT_EQ(vaneLattice(c[0], c[1], c[2] + 2048), v);
  }
  // c is looked up first, then b added, then a: (0, 0, c) is a two-level lookup of c.
  EXPECT_EQ(vaneLattice(0, 0, 5), noiseperm[noiseperm[noiseperm[5]]]);
  EXPECT_EQ(vaneLattice(3, 0, 5), noiseperm[(noiseperm[noiseperm[5]] + 3) & 1023]);
  EXPECT_EQ(vaneLattice(0, 7, 5), noiseperm[noiseperm[(noiseperm[5] + 7) & 1023]]);
}

TEST_F(Noise, LatticePointsGiveLatticeValues) {
  const int32_t cases[][3] = {{0, 0, 0}, {1, 2, 3}, {-1, 0, 0}, {-7, 12, -300}, {500, -500, 1}};
  for (auto& c : cases)
    EXPECT_EQ(vaneNoise(c[0] * 1024, c[1] * 1024, c[2] * 1024), vaneLattice(c[0], c[1], c[2]))
        << c[0] << " " << c[1] << " " << c[2];
}

TEST_F(Noise, NegativeInputsFloorTowardsMinusInfinity) {
  // x = -1 lies in the cell from -1 to 0, at fraction 1023.
  int32_t a = vaneLattice(-1, 0, 0), b = vaneLattice(0, 0, 0);
  int32_t s0 = ((a * 1 + b * 1023) * 1024) >> 15;
  EXPECT_EQ(vaneNoise(-1, 0, 0), (s0 * 1024) >> 15);
  // Halfway between -2 and -1 on y.
  int32_t c = vaneLattice(0, -2, 0), d = vaneLattice(0, -1, 0);
  int32_t s1 = (c * 1024 * 512 + d * 1024 * 512) >> 15;
  EXPECT_EQ(vaneNoise(0, -1536, 0), (s1 * 1024) >> 15);
}

TEST_F(Noise, InterpolationIsContinuousAndInRange) {
  // One fixed-point step moves the value by at most one lattice difference / 1024 plus rounding.
  int32_t worst = 0;
  for (int32_t y = -3000; y < 3000; y += 577)
    for (int32_t z = -2000; z < 2000; z += 911) {
      int32_t prev = vaneNoise(-5000, y, z);
      for (int32_t x = -4999; x < 5000; x += 1) {
        int32_t v = vaneNoise(x, y, z);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, NOISE_SIZE);
        worst = std::max(worst, std::abs(v - prev));
        prev = v;
      }
    }
  EXPECT_LE(worst, 2);
}
