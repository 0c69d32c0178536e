// Math, easing and random numbers.
#include "core/math.h"

#include <cmath>
#include <gtest/gtest.h>

// Runs first in this program: the generator starts from state 0 at process start.
TEST(Random, FirstDrawsFromProcessStart) {
  // The generator advances by state = state * 69069 + 1 modulo 2^32, and vaneRand returns the
  // state shifted right by 17. This check only holds if nothing has drawn a number earlier in the
  // process.
  ASSERT_EQ(randstate, 0u);
  EXPECT_EQ(vaneRand(), 0);  // state 1, shifted right by 17
  EXPECT_EQ(randstate, 1u);
  // The second state is 69070. Shifted by 17 (that is, divided by 131072) this is still 0.
  EXPECT_EQ(vaneRand(), int32_t((69069u + 1u) >> 17));
  EXPECT_EQ(randstate, 69070u);
}

TEST(Random, FirstRandfIsOneOver2To32) {
  randstate = 0;
  // vaneRandf divides the already advanced state by 2^32, so from state 0 it sees state 1.
  EXPECT_EQ(vaneRandf(), 1.0f / 4294967296.0f);
}

// Both functions take one step of the same sequence, so mixing calls never skips or repeats a
// state.
TEST(Random, EveryCallAdvancesOnce) {
  randstate = 12345;
  uint32_t expected = 12345u * 69069u + 1u;
  vaneRandf();
  EXPECT_EQ(randstate, expected);
  expected = expected * 69069u + 1u;
  EXPECT_EQ(vaneRand(), int32_t(expected >> 17));
}

TEST(Random, RangesHoldOverManyDraws) {
  randstate = 0;
  // The start values lie outside 0..32767, so the first draw sets both of them.
  int32_t lowest = 1 << 30, highest = -1;
  for (int i = 0; i < 200000; i++) {
    int32_t r = vaneRand();
    lowest = std::min(lowest, r);
    highest = std::max(highest, r);
    float f = vaneRandf();
    ASSERT_GE(f, 0.0f);
    ASSERT_LT(f, 1.0f);
  }
  EXPECT_EQ(lowest, 0);
  // A 32-bit state shifted right by 17 leaves 15 bits, so the range is 0 to 32767. 200000 draws
  // are expected to reach both ends.
  EXPECT_EQ(highest, 32767);
}

// The topmost states divided by 2^32 round up to 1.0f; the result must stay below 1.
TEST(Random, RandfStaysBelowOneAtTheTopState) {
  // The state before 0xFFFFFFFF: (0xFFFFFFFF - 1) times the inverse of 69069 modulo 2^32.
  uint32_t inverse = 1;
  // Because 69069 is 1 modulo 4, the start value 1 is already right in the low 2 bits. Each step
  // doubles that, so four steps reach 32 bits and the fifth is margin.
  for (int i = 0; i < 5; i++) inverse *= 2u - 69069u * inverse;  // Newton's iteration mod 2^32
  ASSERT_EQ(69069u * inverse, 1u);
  // The next step gives 0xFFFFFFFE + 1 = 0xFFFFFFFF, the largest state.
  randstate = 0xFFFFFFFEu * inverse;
  float f = vaneRandf();
  EXPECT_EQ(randstate, 0xFFFFFFFFu);
  EXPECT_LT(f, 1.0f);
  // The largest float below 1 is 1 - 2^-24, about 0.99999994, so the result sits at the top of the
  // range.
  EXPECT_GT(f, 0.9999999f);
}

TEST(Shaping, Table) {
  struct Case { const char* what; float got, expected; };
  const Case cases[] = {
      {"ease(-0.1)", vaneEase(-0.1f), 0.0f},
      {"ease(0)", vaneEase(0.0f), 0.0f},
      {"ease(0.5)", vaneEase(0.5f), 0.5f},
      {"ease(1)", vaneEase(1.0f), 1.0f},
      {"ease(1.2)", vaneEase(1.2f), 1.0f},
      {"triangle(0)", vaneTriangle(0.0f), -1.0f},
      {"triangle(0.5)", vaneTriangle(0.5f), 0.0f},
      {"triangle(1)", vaneTriangle(1.0f), 1.0f},
      {"triangle(1.5)", vaneTriangle(1.5f), 0.0f},
      {"triangle(2)", vaneTriangle(2.0f), -1.0f},
      {"triangle(-0.5)", vaneTriangle(-0.5f), 0.0f},
      {"triangle(-0.25)", vaneTriangle(-0.25f), vaneTriangle(0.25f)},
      {"triangle(-3.75)", vaneTriangle(-3.75f), vaneTriangle(3.75f)},
      {"snap(5.3, 2)", vaneSnap(5.3f, 2.0f), 4.0f},
      {"snap(-5.3, 2)", vaneSnap(-5.3f, 2.0f), -4.0f},
      {"snap(6, 2)", vaneSnap(6.0f, 2.0f), 6.0f},
      {"snap(0.7, 0.25)", vaneSnap(0.7f, 0.25f), 0.5f},
      {"clamp(-0.5)", vaneClamp(-0.5f), 0.0f},
      {"clamp(0.3)", vaneClamp(0.3f), 0.3f},
      {"clamp(7)", vaneClamp(7.0f), 1.0f},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.got, c.expected, 1e-6f) << c.what;
  // ease is a half cosine, 0.5 - 0.5 cos(pi x). At 0.25 this is about 0.1464, not the linear 0.25.
  EXPECT_NEAR(vaneEase(0.25f), 0.5f - 0.5f * std::cos(3.14159265f * 0.25f), 1e-6f);
}

TEST(Shaping, Clampbyte) {
  const int32_t in[] = {-3, 0, 128, 255, 256, 300};
  const int32_t out[] = {0, 0, 128, 255, 255, 255};
  for (int i = 0; i < 6; i++) EXPECT_EQ(vaneClampbyte(in[i]), out[i]) << in[i];
}

TEST(Vectors, Operations) {
  Vector a = vaneVector(1, 2, 3), b = vaneVector(-4, 5, 0.5f);
  Vector m = vaneMidpoint(a, b);
  EXPECT_FLOAT_EQ(m.x, -1.5f);
  EXPECT_FLOAT_EQ(m.y, 3.5f);
  EXPECT_FLOAT_EQ(m.z, 1.75f);
  // The dot product here is 7.5.
  EXPECT_FLOAT_EQ(vaneDot(a, b), -4 + 10 + 1.5f);
  Vector c = vaneCross(vaneVector(1, 0, 0), vaneVector(0, 1, 0));
  EXPECT_EQ(c.x, 0.0f);
  EXPECT_EQ(c.y, 0.0f);
  EXPECT_EQ(c.z, 1.0f);
  Vector d = vaneCross(a, b);  // perpendicular to both
  EXPECT_NEAR(vaneDot(d, a), 0.0f, 1e-5f);
  EXPECT_NEAR(vaneDot(d, b), 0.0f, 1e-5f);
}

TEST(Vectors, PackedArrays) {
  Vector v[3];
  // Twelve bytes means three floats with no padding, so a Vector array can be read as a packed
  // float array.
  EXPECT_EQ(reinterpret_cast<char*>(&v[1]) - reinterpret_cast<char*>(&v[0]), 12);
  EXPECT_EQ(reinterpret_cast<float*>(v) + 4, &v[1].y);
}

TEST(Vectors, Normalize) {
  Vector v = vaneVector(3, 0, 4);
  vaneNormalize(&v);
  EXPECT_FLOAT_EQ(v.x, 0.6f);
  EXPECT_FLOAT_EQ(v.y, 0.0f);
  EXPECT_FLOAT_EQ(v.z, 0.8f);
  Vector tiny = vaneVector(0, 1e-10f, 0);
  vaneNormalize(&tiny);
  // Even a length of 1e-10 is scaled up to unit length. Only exact zero is left alone.
  EXPECT_FLOAT_EQ(tiny.y, 1.0f);
}

TEST(Vectors, NormalizeOfZeroStaysZero) {
  Vector v = vaneVector(0, 0, 0);
  vaneNormalize(&v);
  EXPECT_EQ(v.x, 0.0f);
  EXPECT_EQ(v.y, 0.0f);
  EXPECT_EQ(v.z, 0.0f);
  // A degenerate triangle has no normal: zero, not NaN.
  Vector p = vaneVector(1, 1, 1), n;
  // With three identical points both edges are zero, so the cross product is zero.
  vaneFacenormal(&p, &p, &p, &n);
  EXPECT_EQ(n.x, 0.0f);
  EXPECT_EQ(n.y, 0.0f);
  EXPECT_EQ(n.z, 0.0f);
}

TEST(Vectors, FacenormalPointsAtViewerForCounterClockwise) {
  // Counter-clockwise seen from +z.
  Vector p0 = vaneVector(0, 0, 0), p1 = vaneVector(2, 0, 0), p2 = vaneVector(0, 3, 0), n;
  vaneFacenormal(&p0, &p1, &p2, &n);
  EXPECT_FLOAT_EQ(n.x, 0.0f);
  EXPECT_FLOAT_EQ(n.y, 0.0f);
  EXPECT_FLOAT_EQ(n.z, 1.0f);
  // Swapping two vertices reverses the winding and flips the cross product.
  vaneFacenormal(&p1, &p0, &p2, &n);  // the other winding faces away
  EXPECT_FLOAT_EQ(n.z, -1.0f);
}
