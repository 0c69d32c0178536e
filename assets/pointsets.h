// Point sets grown from the value noise: the two particle clouds, the noisy blob and the swirl.
// Each generator tests random lattice cells against bands of a noise density and keeps the
// cells that fall inside, jittered within the cell. They draw from the one random generator,
// so the points depend on everything drawn before them.
#pragma once
#include <cstdint>

constexpr int32_t BLOB_POINTS = 20000;
constexpr int32_t SWIRL_POINTS = 8192;

// ---- the blob (vaneBlob) -----------------------------------------------------------------
extern float* blobpoints;   // BLOB_POINTS positions, 3 floats each, in the cube -16.5..15.5
extern float* blobweights;  // 0..1: rising to 1 inside the first band, falling to 0 in the second
extern float* blobscales;   // |position| / 32 + 1
extern int32_t blobcount;   // BLOB_POINTS once made

// ---- the swirl (vaneSwirl) ---------------------------------------------------------------
extern float* swirlpoints;   // SWIRL_POINTS positions, 3 floats each
extern float* swirlweights;  // 1 for points of the first band, 0 for the second
extern float* swirlscales;   // |position| / 32 + 1 in the first band, |position| + 1 in the second
extern int32_t swirlcount;   // SWIRL_POINTS once made

// Fills positions (3 floats per point) with exactly n points of the cloud density band
// a*10000 .. (a+w)*10000, in the slab x, z in -2..200, y in -2..20; count ends at n.
void vaneCloud(float* positions, int32_t* count, int32_t a, float w, int32_t n);
void vaneBlob(int32_t a, int32_t b);   // allocates and fills the blob arrays
void vaneSwirl(int32_t a, int32_t b);  // allocates and fills the swirl arrays
