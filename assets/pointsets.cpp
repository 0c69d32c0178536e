// Point sets grown from the value noise. The order of the random draws inside each generator is
// fixed: a different order would give other points on every run.
#include "assets/pointsets.h"

#include <climits>
#include <cmath>
#include <cstdlib>

#include "assets/noise.h"
#include "assets/scratch.h"
#include "core/math.h"

float* blobpoints = nullptr;
float* blobweights = nullptr;
float* blobscales = nullptr;
int32_t blobcount = 0;

float* swirlpoints = nullptr;
float* swirlweights = nullptr;
float* swirlscales = nullptr;
int32_t swirlcount = 0;

namespace {

// The cloud's lattice: c and e in 0..99, d (the layer) in 0..9.
constexpr int32_t CLOUD_ACROSS = 100, CLOUD_LAYERS = 10;
constexpr int32_t CLOUD_CELLS = CLOUD_ACROSS * CLOUD_LAYERS * CLOUD_ACROSS;
constexpr int32_t UNKNOWN_DENSITY = INT32_MIN;  // no density comes near it

// The density of cloud cell (c, d, e): four noise values, dense low down and thinning with
// height (d is the layer), with a boost for the lowest four layers.
int32_t cloud_density(int32_t c, int32_t d, int32_t e) {
  int32_t n1 = vaneNoise(201 * c + 105, 57 * d - 471, 141 * e + 471);
  int32_t n2 = vaneNoise(123 * c + 573, 72 * d - 489, 180 * e - 281);
  int32_t n3 = vaneNoise(168 * c - 417, 36 * d + 182, 294 * e + 312);
  int32_t n4 = vaneNoise(243 * c + 187, 33 * d - 712, 243 * e - 692);
  return n1 * n2 - n3 * n4 - 32000 * d + 10000 * (d < 4 ? 4 - d : 0);
}

}  // namespace

void vaneCloud(float* positions, int32_t* count, int32_t a, float w, int32_t n) {
  *count = 0;
  const float lo = float(a) * 10000.0f, hi = (float(a) + w) * 10000.0f;
  // The density depends on the cell alone, and most cells are drawn many times over before n
  // candidates fall inside the band: each cell's density is worked out at its first draw and
  // kept for the call. The draws, and so the points, are those of evaluating every candidate.
  void* mark = tempmalloc(0);
  int32_t* density = static_cast<int32_t*>(tempmalloc(uint32_t(sizeof(int32_t) * CLOUD_CELLS)));
  for (int32_t i = 0; i < CLOUD_CELLS; i++) density[i] = UNKNOWN_DENSITY;
  while (*count < n) {
    int32_t c = vaneRand() % CLOUD_ACROSS;
    int32_t d = vaneRand() % CLOUD_LAYERS;
    int32_t e = vaneRand() % CLOUD_ACROSS;
    int32_t& cell = density[(d * CLOUD_ACROSS + c) * CLOUD_ACROSS + e];
    if (cell == UNKNOWN_DENSITY) cell = cloud_density(c, d, e);
    if (!(lo < float(cell) && float(cell) < hi)) continue;
    float* p = positions + 3 * *count;
    p[0] = float(2 * c) + 4.0f * vaneRandf() - 2.0f;  // x first, then y, then z
    p[1] = float(2 * d) + 4.0f * vaneRandf() - 2.0f;
    p[2] = float(2 * e) + 4.0f * vaneRandf() - 2.0f;
    ++*count;
  }
  tmpfree(mark);
}

namespace {

// One candidate of the blob and the swirl: a random cell of a 32 x 32 x 32 cube and its density,
// a ball of radius 16 around the centre roughened by four noise terms.
struct Cell {
  int32_t d, f, h;
  float v;
};

constexpr int32_t CUBE_SIDE = 32;
constexpr int32_t CUBE_CELLS = CUBE_SIDE * CUBE_SIDE * CUBE_SIDE;

float cell_density(int32_t d, int32_t f, int32_t h) {
  int32_t dx = d - 16, dy = f - 16, dz = h - 16;
  double r = std::sqrt(double(dx * dx + dy * dy + dz * dz));
  float ball = float((1.0 - r * 0.0625) * 1024.0);
  int32_t m1 = vaneNoise(334 * d + 105, 144 * f - 471, 94 * h + 171);
  int32_t m2 = vaneNoise(282 * d + 573, 562 * f - 489, 320 * h - 181);
  int32_t m3 = vaneNoise(312 * d - 417, 96 * f + 182, 396 * h + 212);
  int32_t m4 = vaneNoise(162 * d + 187, 316 * f - 712, 222 * h - 192);
  return ball * 8.0f + float(4 * (m1 + m2 + m3 + m4));
}

// The densities of the cube's cells, each worked out at its cell's first draw (as for the
// clouds: a cell is drawn many times over). Lives in the scratch pool for one generator call.
struct Cube {
  float* v;
  uint8_t* known;
};

Cube cube_begin() {
  Cube cube;
  cube.v = static_cast<float*>(tempmalloc(uint32_t(sizeof(float) * CUBE_CELLS)));
  cube.known = static_cast<uint8_t*>(tempmalloc(uint32_t(CUBE_CELLS)));
  for (int32_t i = 0; i < CUBE_CELLS; i++) cube.known[i] = 0;
  return cube;
}

Cell draw_cell(Cube& cube) {
  Cell k;
  k.d = vaneRand() & 31;
  k.f = vaneRand() & 31;
  k.h = vaneRand() & 31;
  int32_t i = (k.d * CUBE_SIDE + k.f) * CUBE_SIDE + k.h;
  if (!cube.known[i]) {
    cube.v[i] = cell_density(k.d, k.f, k.h);
    cube.known[i] = 1;
  }
  k.v = cube.v[i];
  return k;
}

float length(const float* p) {
  return float(std::sqrt(double(p[0]) * p[0] + double(p[1]) * p[1] + double(p[2]) * p[2]));
}

float* heap_floats(int32_t n) { return static_cast<float*>(std::malloc(sizeof(float) * size_t(n))); }

}  // namespace

void vaneBlob(int32_t a, int32_t b) {
  blobpoints = heap_floats(3 * BLOB_POINTS);
  blobweights = heap_floats(BLOB_POINTS);
  blobscales = heap_floats(BLOB_POINTS);
  blobcount = 0;
  void* mark = tempmalloc(0);
  Cube cube = cube_begin();
  while (blobcount < BLOB_POINTS) {
    Cell k = draw_cell(cube);
    float weight;
    if (float(a) * 1000.0f < k.v && k.v < float(a + 2) * 1000.0f)
      weight = 1.0f - std::fabs(float(a + 1) * 1000.0f - k.v) / 1000.0f;
    else if (float(b) * 1000.0f < k.v && k.v < float(b + 2) * 1000.0f)
      weight = std::fabs(float(b + 1) * 1000.0f - k.v) / 1000.0f;
    else
      continue;
    float* p = blobpoints + 3 * blobcount;
    p[0] = float(float(k.d - 16) + vaneRandf() - 0.5);
    p[1] = float(float(k.f - 16) + vaneRandf() - 0.5);
    p[2] = float(float(k.h - 16) + vaneRandf() - 0.5);
    blobweights[blobcount] = vaneClamp(weight);
    blobscales[blobcount] = float(length(p) * 0.03125 + 1.0);
    blobcount++;
  }
  tmpfree(mark);
}

void vaneSwirl(int32_t a, int32_t b) {
  swirlpoints = heap_floats(3 * SWIRL_POINTS);
  swirlweights = heap_floats(SWIRL_POINTS);
  swirlscales = heap_floats(SWIRL_POINTS);
  swirlcount = 0;
  void* mark = tempmalloc(0);
  Cube cube = cube_begin();
  while (swirlcount < SWIRL_POINTS) {
    Cell k = draw_cell(cube);
    // The first band makes the bright arms, the second, three thousand wide, a flatter dark disc.
    bool arm = float(a) * 1000.0f < k.v && k.v < float(a + 2) * 1000.0f;
    if (!arm && !(float(b) * 1000.0f < k.v && k.v < float(b + 3) * 1000.0f)) continue;
    double theta = 0.5 * k.d + 0.2 * k.h + 0.5 * vaneRandf();
    double radius = 0.5 * k.h + 0.5 * vaneRandf();
    float* p = swirlpoints + 3 * swirlcount;
    p[0] = float(0.125 * k.d * radius * std::sin(theta));
    p[1] = float(0.5 * (k.f - 16) + (arm ? 0.5 : 0.1) * vaneRandf());
    p[2] = float(0.125 * k.d * radius * std::cos(theta));
    swirlweights[swirlcount] = arm ? 1.0f : 0.0f;
    swirlscales[swirlcount] = arm ? float(length(p) * 0.03125 + 1.0) : float(length(p) + 1.0);
    swirlcount++;
  }
  tmpfree(mark);
}
