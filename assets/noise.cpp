// Integer 3D value noise. Everything is 32-bit integer arithmetic: the lattice values are below
// 1024 and the interpolation weights at most 1024, so no intermediate exceeds 2^30.
#include "assets/noise.h"

#include "core/math.h"

int32_t noiseperm[NOISE_SIZE];

void vaneNoiseinit() {
  for (int32_t i = 0; i < NOISE_SIZE; i++) noiseperm[i] = i;
  // One draw per entry, in entry order: the shuffle is part of the one random sequence.
  for (int32_t i = 0; i < NOISE_SIZE; i++) {
    int32_t r = vaneRand() & (NOISE_SIZE - 1);
    int32_t t = noiseperm[i];
    noiseperm[i] = noiseperm[r];
    noiseperm[r] = t;
  }
}

int32_t vaneLattice(int32_t a, int32_t b, int32_t c) {
  const int32_t m = NOISE_SIZE - 1;  // AND with it wraps negative coordinates too
  return noiseperm[(noiseperm[(noiseperm[c & m] + b) & m] + a) & m];
}

int32_t vaneNoise(int32_t x, int32_t y, int32_t z) {
  // Arithmetic shifts floor towards minus infinity, and AND keeps the fraction positive.
  int32_t ix = x >> 10, fx = x & 1023, gx = 1024 - fx;
  int32_t iy = y >> 10, fy = y & 1023, gy = 1024 - fy;
  int32_t iz = z >> 10, fz = z & 1023, gz = 1024 - fz;
  int32_t s[2];
  for (int32_t k = 0; k < 2; k++) {
    int32_t row0 = vaneLattice(ix, iy, iz + k) * gx + vaneLattice(ix + 1, iy, iz + k) * fx;
    int32_t row1 = vaneLattice(ix, iy + 1, iz + k) * gx + vaneLattice(ix + 1, iy + 1, iz + k) * fx;
    s[k] = (row0 * gy + row1 * fy) >> 15;
  }
  return (s[0] * gz + s[1] * fz) >> 15;
}
