// Integer 3D value noise: a shuffled permutation table, a lattice hash over it and fixed-point
// trilinear interpolation between lattice values. The point sets grow their shapes from it.
#pragma once
#include <cstdint>

constexpr int32_t NOISE_SIZE = 1024;       // entries of the permutation; also the lattice values' range
extern int32_t noiseperm[NOISE_SIZE];      // a permutation of 0..1023, shuffled by vaneNoiseinit

void vaneNoiseinit();                                     // fills and shuffles noiseperm (1024 vaneRand draws)
int32_t vaneLattice(int32_t a, int32_t b, int32_t c);     // the value 0..1023 at lattice point (a, b, c)
int32_t vaneNoise(int32_t x, int32_t y, int32_t z);       // 0..1023; fixed point, 1024 = one lattice step
