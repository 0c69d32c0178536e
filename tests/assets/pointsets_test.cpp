// The point sets grown from the noise: counts, bounds, weights, that they draw no progress step
// (the set-up's table does), and a digest of every set made from a fixed generator state, so
// that any change to the order of the random draws shows.
#include "assets/pointsets.h"

#include <array>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <set>
#include <vector>

#include "assets/noise.h"
#include "core/core.h"
#include "core/math.h"
#include "render/progress.h"
#include "tests/support/digest.h"
#include "tests/support/gl_fixture.h"

namespace {

using fixtures::digest;

float length(const float* p) { return std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]); }

// How many different positions a set holds: points grown in randomly picked lattice cells are
// jittered within their cell, so no two coincide.
size_t distinct(const float* points, int32_t count) {
  std::set<std::array<float, 3>> seen;
  for (int32_t i = 0; i < count; i++) seen.insert({points[3 * i], points[3 * i + 1], points[3 * i + 2]});
  return seen.size();
}

// A picture of a point set for people to look at: axes a and b of every point mapped from
// lo..hi onto a square of n pixels, each point adding to its pixel's brightness. Returns how many
// pixels the set lights.
int scatter(const float* points, int32_t count, int a, int b, float lo, float hi, const char* name) {
  const int n = 256;
  gltest::Frame f;
  f.width = f.height = n;
  f.rgba.assign(size_t(n) * n * 4, 0);
  for (int32_t i = 0; i < count; i++) {
    int x = int((points[3 * i + a] - lo) / (hi - lo) * n), y = int((points[3 * i + b] - lo) / (hi - lo) * n);
    if (x < 0 || y < 0 || x >= n || y >= n) continue;
    uint8_t* p = &f.rgba[(size_t(y) * n + x) * 4];
    for (int k = 0; k < 3; k++) p[k] = uint8_t(std::min(255, p[k] + 64));
    p[3] = 255;
  }
  gltest::writepng(f, name);
  int lit = 0;
  for (size_t i = 3; i < f.rgba.size(); i += 4) lit += f.rgba[i] != 0;
  return lit;
}

}  // namespace

// Point sets are bytes alone: no GL context. The sets are made once, in the set-up's order, from
// the generator's start state.
class PointSets : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    randstate = 0;
    vaneNoiseinit();
    cloud.resize(3 * 10000);
    cloud2.resize(3 * 32000);
    int32_t before = progresscount;
    vaneCloud(cloud.data(), &count, 23, 1.0f, 10000);
    vaneCloud(cloud2.data(), &count2, 10, 1.25f, 32000);
    cloudsteps = progresscount - before;
    vaneBlob(14, 16);
    vaneSwirl(14, 16);
  }
  static std::vector<float> cloud, cloud2;
  static int32_t count, count2, cloudsteps;
};
std::vector<float> PointSets::cloud, PointSets::cloud2;
int32_t PointSets::count, PointSets::count2, PointSets::cloudsteps;

TEST_F(PointSets, ExactCounts) {
  EXPECT_EQ(count, 10000);
  EXPECT_EQ(count2, 32000);
  EXPECT_EQ(blobcount, BLOB_POINTS);
  EXPECT_EQ(swirlcount, SWIRL_POINTS);
  EXPECT_EQ(cloudsteps, 0);  // the set-up's table draws the clouds' steps
}

TEST_F(PointSets, CloudsLieInTheirSlab) {
  for (const std::vector<float>* c : {&cloud, &cloud2})
    for (size_t i = 0; i < c->size(); i += 3) {
      const float* p = &(*c)[i];
      ASSERT_GE(p[0], -2.0f);
      ASSERT_LE(p[0], 200.0f);
      ASSERT_GE(p[1], -2.0f);
      ASSERT_LE(p[1], 20.0f);
      ASSERT_GE(p[2], -2.0f);
      ASSERT_LE(p[2], 200.0f);
    }
}

TEST_F(PointSets, BlobFillsItsCubeWithWeightsInRange) {
  float lo = 1e9f, hi = -1e9f;
  int32_t whole = 0, none = 0;
  for (int32_t i = 0; i < blobcount; i++) {
    const float* p = blobpoints + 3 * i;
    for (int k = 0; k < 3; k++) {
      ASSERT_GE(p[k], -16.5f);
      ASSERT_LT(p[k], 15.5f);
      lo = std::min(lo, p[k]);
      hi = std::max(hi, p[k]);
    }
    ASSERT_GE(blobweights[i], 0.0f);
    ASSERT_LE(blobweights[i], 1.0f);
    whole += blobweights[i] > 0.9f;
    none += blobweights[i] < 0.1f;
    EXPECT_FLOAT_EQ(blobscales[i], length(p) * 0.03125f + 1.0f);
  }
  // Both bands are hit: weights near 1 (first band's middle) and near 0 (second band's middle).
  EXPECT_GT(whole, 100);
  EXPECT_GT(none, 100);
}

TEST_F(PointSets, SwirlWeightsAreZeroOrOneWithTheirScales) {
  int32_t ones = 0;
  for (int32_t i = 0; i < swirlcount; i++) {
    const float* p = swirlpoints + 3 * i;
    float w = swirlweights[i];
    ASSERT_TRUE(w == 0.0f || w == 1.0f) << w;
    ones += w == 1.0f;
    float expected = w == 1.0f ? length(p) * 0.03125f + 1.0f : length(p) + 1.0f;
    EXPECT_NEAR(swirlscales[i], expected, 1e-5f * expected);
    // Arms and disc turn around the y axis: radius 0.125 d R, d < 32, R < 16.
    ASSERT_LE(std::hypot(p[0], p[2]), 0.125f * 31.0f * 16.0f);
    ASSERT_GE(p[1], -8.0f);
    ASSERT_LT(p[1], 8.0f);
  }
  EXPECT_GT(ones, 0);
  EXPECT_LT(ones, swirlcount);
}

TEST_F(PointSets, DigestsOfTheSetsFromTheStartState) {
  // Made from generator state 0: the permutation, then the two clouds, the blob and the swirl.
  // A different order of draws, or a different rounding, changes these.
  EXPECT_EQ(digest(cloud.data(), cloud.size()), 14830501266548049591ull);
  EXPECT_EQ(digest(cloud2.data(), cloud2.size()), 17435347061386061855ull);
  EXPECT_EQ(digest(blobpoints, 3 * BLOB_POINTS), 11859437433832502242ull);
  EXPECT_EQ(digest(blobweights, BLOB_POINTS), 7679412218782074120ull);
  EXPECT_EQ(digest(swirlpoints, 3 * SWIRL_POINTS), 6716501966992120984ull);
  EXPECT_EQ(digest(swirlscales, SWIRL_POINTS), 9622996694052023692ull);
}

// Every set spreads over its volume: no two points coincide, and its pictures (written for people
// to look at) light many pixels, not a few piles.
TEST_F(PointSets, PointsAreApartAndSpread) {
  EXPECT_EQ(distinct(cloud.data(), count), size_t(count));
  EXPECT_EQ(distinct(cloud2.data(), count2), size_t(count2));
  EXPECT_EQ(distinct(blobpoints, blobcount), size_t(blobcount));
  EXPECT_EQ(distinct(swirlpoints, swirlcount), size_t(swirlcount));
  struct View {
    const float* points;
    int32_t count;
    int a, b;
    float lo, hi;
    const char* name;
    int lit;  // about half of what the sets light today
  };
  const View views[] = {
      {cloud.data(), count, 0, 2, -2.0f, 200.0f, "pointsets-cloud-top", 2700},
      {cloud2.data(), count2, 0, 2, -2.0f, 200.0f, "pointsets-cloud2-top", 8000},
      {blobpoints, blobcount, 0, 1, -17.0f, 17.0f, "pointsets-blob-front", 3000},
      {swirlpoints, swirlcount, 0, 2, -40.0f, 40.0f, "pointsets-swirl-top", 2300},
      {swirlpoints, swirlcount, 0, 1, -40.0f, 40.0f, "pointsets-swirl-front", 1000},
  };
  for (const View& v : views)
    EXPECT_GE(scatter(v.points, v.count, v.a, v.b, v.lo, v.hi, v.name), v.lit) << v.name;
}

TEST_F(PointSets, EmptyCloudDrawsNothing) {
  float unused[3] = {7.0f, 7.0f, 7.0f};
  int32_t n = 99;
  uint32_t state = randstate;
  int32_t before = progresscount;
  vaneCloud(unused, &n, 23, 1.0f, 0);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(progresscount, before);
  EXPECT_EQ(randstate, state);  // no candidate drawn
  EXPECT_EQ(unused[0], 7.0f);
}
