// Building blocks of the image generators: colours, a float RGB canvas that becomes a JPEG,
// integer hashing, gradient noise (tiling in 2D, free in 3D), fractal sums and tiling cells.
//
// Everything is a pure function of its arguments and of fixed seeds: the same program always
// draws the same pixels, so the JPEG bytes are the same on every build.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace procedural {

constexpr float PI = 3.14159265358979f;

// ---- Scalars --------------------------------------------------------------------------------

inline float clamp01(float x) { return std::clamp(x, 0.0f, 1.0f); }
inline float mix(float a, float b, float t) { return a + (b - a) * t; }
inline float smoothstep(float e0, float e1, float x) {
  float t = clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}
// Positive remainder: wraps x into [0, m).
inline float wrap(float x, float m) {
  float r = std::fmod(x, m);
  return r < 0 ? r + m : r;
}
inline int wrapi(int x, int m) {
  int r = x % m;
  return r < 0 ? r + m : r;
}

// ---- Colours --------------------------------------------------------------------------------

struct Rgb {
  float r = 0, g = 0, b = 0;
  Rgb() = default;
  constexpr Rgb(float r_, float g_, float b_) : r(r_), g(g_), b(b_) {}
  Rgb operator+(Rgb o) const { return {r + o.r, g + o.g, b + o.b}; }
  Rgb operator-(Rgb o) const { return {r - o.r, g - o.g, b - o.b}; }
  Rgb operator*(Rgb o) const { return {r * o.r, g * o.g, b * o.b}; }
  Rgb operator*(float s) const { return {r * s, g * s, b * s}; }
  Rgb& operator+=(Rgb o) { r += o.r; g += o.g; b += o.b; return *this; }
  Rgb& operator*=(float s) { r *= s; g *= s; b *= s; return *this; }
};
inline Rgb grey(float v) { return {v, v, v}; }
inline Rgb mix(Rgb a, Rgb b, float t) { return a + (b - a) * t; }
// A colour from 0..255 components.
inline constexpr Rgb rgb8(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f}; }
// Screen blend: light added without passing white.
inline Rgb screen(Rgb a, Rgb b) {
  return {1 - (1 - a.r) * (1 - b.r), 1 - (1 - a.g) * (1 - b.g), 1 - (1 - a.b) * (1 - b.b)};
}

// A piecewise-linear colour ramp over positions in increasing order.
struct Stop {
  float at;
  Rgb colour;
};
Rgb ramp(const std::vector<Stop>& stops, float x);

// ---- Vectors --------------------------------------------------------------------------------

struct Vec3 {
  float x = 0, y = 0, z = 0;
  Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
};
inline float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline float length(Vec3 a) { return std::sqrt(dot(a, a)); }
inline Vec3 normalize(Vec3 a) {
  float l = length(a);
  return l > 0 ? a * (1.0f / l) : a;
}

// ---- Canvas ---------------------------------------------------------------------------------

// A float RGB picture, row 0 first (the top of the file). Values are 0..1 when written; anything
// outside is clamped.
struct Image {
  int width = 0, height = 0;
  std::vector<Rgb> pixels;
  Image() = default;
  Image(int w, int h) : width(w), height(h), pixels(size_t(w) * h) {}
  Rgb& at(int x, int y) { return pixels[size_t(y) * width + x]; }
  const Rgb& at(int x, int y) const { return pixels[size_t(y) * width + x]; }
  // Bilinear sample at pixel coordinates (pixel centres at integer + 0.5), wrapping on both axes.
  Rgb sample_wrapped(float x, float y) const;
};

// 8-bit RGB bytes, with a tiny fixed dither so that smooth gradients do not band.
std::vector<uint8_t> to_bytes(const Image& image);
// Writes the picture as a baseline three-component JPEG; false on failure.
bool write_jpeg(const Image& image, const std::string& path, int quality);

// ---- Hashing --------------------------------------------------------------------------------

inline uint32_t hash32(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}
inline uint32_t hash3(int a, int b, int c, uint32_t seed) {
  return hash32(uint32_t(a) * 0x8da6b343U ^ hash32(uint32_t(b) * 0xd8163841U ^
                hash32(uint32_t(c) * 0xcb1ab31fU ^ seed)));
}
// A float in [0, 1) from a hash.
inline float unit(uint32_t h) { return float(h >> 8) * (1.0f / 16777216.0f); }

// A small deterministic generator for scattering things (stars, puffs, seeds).
struct Random {
  uint32_t state;
  explicit Random(uint32_t seed) : state(hash32(seed ^ 0x9e3779b9U)) {}
  uint32_t next() {
    state = state * 747796405U + 2891336453U;
    uint32_t word = ((state >> ((state >> 28) + 4)) ^ state) * 277803737U;
    return (word >> 22) ^ word;
  }
  float uniform() { return unit(next()); }
  float range(float a, float b) { return a + (b - a) * uniform(); }
};

// ---- Noise ----------------------------------------------------------------------------------

// Gradient noise in 2D that repeats every px lattice cells along x and py along y (both >= 1).
// Values about -1..1.
float noise2(float x, float y, int px, int py, uint32_t seed);
// Gradient noise in 3D without repetition. Values about -1..1.
float noise3(float x, float y, float z, uint32_t seed);

// Fractal sums: octave o has twice the frequency (and period) of octave o - 1 and `gain` times
// its amplitude. The result is normalised to about -1..1.
float fbm2(float x, float y, int px, int py, int octaves, float gain, uint32_t seed);
float fbm3(Vec3 p, int octaves, float gain, uint32_t seed);
// Ridged variant: sharp crests where the noise crosses zero. Values 0..1.
float ridged2(float x, float y, int px, int py, int octaves, float gain, uint32_t seed);

// Tiling cells: n x n jittered seed points over the unit square, repeating with period 1.
struct Cells {
  int id = 0;        // index of the nearest seed (0 .. n*n - 1)
  float d1 = 0;      // distance to the nearest seed, in cell units
  float d2 = 0;      // distance to the second nearest
  float dx = 0, dy = 0;  // offset from the nearest seed to the point, in cell units
};
Cells cells(float u, float v, int n, float jitter, uint32_t seed);

// ---- Directions -----------------------------------------------------------------------------

// The direction a sky dome pixel shows: u once around (0..1), v from the zenith (0) to the nadir
// (1), the same layout as the sphere mesh's texture coordinates.
Vec3 dome_direction(float u, float v);

}  // namespace procedural
