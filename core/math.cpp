// Math, easing and random numbers.
#include "core/math.h"

#include <cmath>

namespace {
constexpr double PI = 3.14159265358979323846;
constexpr uint32_t RAND_MULTIPLIER = 69069;
// The largest float below 1: vaneRandf's ceiling, since state / 2^32 rounds up to 1.0f for the
// topmost 128 states.
constexpr float BELOW_ONE = 0.99999994f;
}  // namespace

float vaneClamp(float x) {
  if (x < 0.0f) return 0.0f;
  if (x > 1.0f) return 1.0f;
  return x;
}

int32_t vaneClampbyte(int32_t x) {
  if (x < 0) return 0;
  if (x > 255) return 255;
  return x;
}

float vaneEase(float x) {
  if (x < 0.0f) return 0.0f;
  if (x > 1.0f) return 1.0f;
  return float(0.5 - 0.5 * std::cos(PI * x));
}

float vaneTriangle(float x) {
  // Folds |x| into [0, 2) and then into [0, 1], so x = 2.5 gives a = 0.5 and a result of 0.
  float a = float(std::fmod(std::fabs(double(x)), 2.0));
  if (a > 1.0f) a = 2.0f - a;
  return (a - 0.5f) * 2.0f;
}

// std::fmod keeps the sign of x, so negative x also moves toward zero: x = -7, y = 3 gives -7 -
// (-1) = -6.
float vaneSnap(float x, float y) { return float(double(x) - std::fmod(double(x), double(y))); }

uint32_t randstate = 0;

int32_t vaneRand() {
  // Unsigned arithmetic wraps, so the step is taken modulo 2^32 without overflow.
  randstate = randstate * RAND_MULTIPLIER + 1;
  // Shifting right by 17 keeps the top 15 bits, the better-mixed ones of this generator.
  return int32_t(randstate >> 17);
}

float vaneRandf() {
  randstate = randstate * RAND_MULTIPLIER + 1;
  // Scales the full 32-bit state into [0, 1]; the next line pulls the values that round to 1.0f
  // back below it.
  float f = float(randstate) * (1.0f / 4294967296.0f);
  return f < 1.0f ? f : BELOW_ONE;
}

Vector vaneVector(float x, float y, float z) { return Vector{x, y, z}; }

Vector vaneMidpoint(Vector a, Vector b) {
  return Vector{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f};
}

Vector vaneCross(Vector a, Vector b) {
  return Vector{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float vaneDot(Vector a, Vector b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

void vaneNormalize(Vector* v) {
  float lengthsq = vaneDot(*v, *v);
  // A zero vector has no direction: it stays zero rather than turning into NaNs.
  if (lengthsq == 0.0f) return;
  float inverse = float(1.0 / std::sqrt(double(lengthsq)));
  v->x *= inverse;
  v->y *= inverse;
  v->z *= inverse;
}

void vaneFacenormal(const Vector* p0, const Vector* p1, const Vector* p2, Vector* normal) {
  // Both edges start at p2, so swapping p0 and p1 flips the normal.
  Vector u{p0->x - p2->x, p0->y - p2->y, p0->z - p2->z};
  Vector v{p1->x - p2->x, p1->y - p2->y, p1->z - p2->z};
  *normal = vaneCross(u, v);
  vaneNormalize(normal);
}
