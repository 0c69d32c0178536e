// The wavy sea: its grid and waves, and the grid offset that keeps the waves fixed to a moving
// frame (the valley scene's river).
#include "demo/sea.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST(Sea, GridTwoUnitsApartAroundTheOriginWithRollingHeights) {
  std::vector<float> p(SEA_VERTICES * 3);
  const double x = 0.7;
  sea_positions(float(x), 0, 0, p.data());
  double lo = 1e9, hi = -1e9;
  for (int i = 0; i < SEA_SIDE; i++)
    for (int j = 0; j < SEA_SIDE; j++) {
      const float* v = &p[3 * (SEA_SIDE * i + j)];
      EXPECT_EQ(v[0], 2.0f * j - 64);
      EXPECT_EQ(v[2], 2.0f * i - 64);
      lo = std::fmin(lo, v[1]), hi = std::fmax(hi, v[1]);
    }
  // One vertex against the wave trains written out.
  const int i = 10, j = 20;
  double h = std::sin(4.1982 * x - 0.3682 * j);
  double m = std::sin(3.929 * x + 0.28172 * i + 2 * h);
  double o = std::sin(2.1523 * x + 0.1862 * j + std::sin(3.9972 * x - 0.4582 * i));
  EXPECT_NEAR(p[3 * (SEA_SIDE * i + j) + 1], 2 * m - 14 + 2 * o, 1e-4);
  // Around -14, never more than 4 above or below, and not flat.
  EXPECT_GE(lo, -18.0);
  EXPECT_LE(hi, -10.0);
  EXPECT_GT(hi - lo, 4.0);
}

TEST(Sea, TheGridOffsetMovesTheWavesByWholeVertices) {
  std::vector<float> a(SEA_VERTICES * 3), b(SEA_VERTICES * 3);
  sea_positions(1.25f, 10, -3, a.data());
  sea_positions(1.25f, 11, -1, b.data());
  // One column across and two rows along: b's vertex (i, j) has a's height at (i + 2, j + 1).
  for (int i = 0; i + 2 < SEA_SIDE; i++)
    for (int j = 0; j + 1 < SEA_SIDE; j++)
      ASSERT_NEAR(b[3 * (SEA_SIDE * i + j) + 1], a[3 * (SEA_SIDE * (i + 2) + j + 1) + 1], 1e-5f);
}
