// The zoom flash scene: an endless zoom through four nested copies of the blob's point cloud, each
// three times larger than the next, drawn as soft puffs into a 256 x 128 corner of the screen,
// blown out from the centre every half pattern, spread over the screen by a rippling smear and
// flooded by an orange glow whose sharp levels drop out towards the end of each half pattern.
// Also the puff texture, repainted every frame from four octaves of value noise.
//
// Sections: the zoom (view, camera, shells, particles, field) · the puff texture · the frame.
#include <cmath>
#include <cstddef>

#include "assets/noise.h"
#include "assets/pointsets.h"
#include "core/math.h"
#include "demo/asset_setup.h"
#include "demo/scenes.h"
#include "demo/zoom.h"
#include "geometry/particles.h"
#include "render/overlay.h"
#include "render/passes.h"
#include "render/state.h"

namespace {

constexpr float PI = 3.14159265358979f;

constexpr float ZOOM_CYCLE = 16.0f;  // the zoom position wraps here; any multiple of 1 is seamless
constexpr float SHELL_RATIO = 3.0f;  // each shell is this much larger than the next

// The smear of the small picture over the screen: a 24 x 12 grid, 13 layers.
constexpr int32_t SMEAR_COLUMNS = 24, SMEAR_ROWS = 12, SMEAR_HALFCOUNT = 6;
const float GLOW_ORANGE[4] = {1.0f, 0.65f, 0.35f, 1.0f};

// The fraction of a number of half patterns, in 0..1 also before time 0.
float fraction(float v, float period) {
  float f = std::fmod(v, period);
  return f < 0.0f ? f + period : f;
}

}  // namespace

// ---- the zoom ----------------------------------------------------------------------------------

Zoomview zoom_view(float x) {
  Zoomview v;
  v.p = fraction(4.0f * x, ZOOM_CYCLE);
  float half = fraction(2.0f * x, 1.0f);
  v.burst = float(std::pow(half, 0.5));
  v.flash = float(std::pow(half, 6.0));
  v.angle = PI * std::sin(PI * x / 2.0f);
  return v;
}

Camera zoom_camera(float x, const Zoomview& v) {
  Camera c = vaneDefaultcamera(1.0f);
  c.eye = vaneVector(4.0f * std::sin(v.angle), std::sin(0.77f * v.angle), 4.0f * std::cos(v.angle));
  c.target = vaneVector(0.0f, 0.0f, 0.0f);
  c.fov = 80.0f;
  c.near = 0.01f;
  c.far = 2048.0f;
  c.roll = 360.0f * std::sin(0.2f * PI * x);
  return c;
}

float zoom_smearfrequency(float x) { return 0.5f * std::sin(PI * x) + 1.5f; }
float zoom_smearamplitude(float x) { return 0.666f * fraction(2.0f * x, 1.0f); }

void zoom_shells(float p, Zoomshell shells[ZOOM_SHELLS]) {
  int32_t first = int32_t(std::floor(p));
  float f = p - float(first);
  for (int32_t n = 0; n < ZOOM_SHELLS; n++) {
    Zoomshell& s = shells[n];
    s.k = first + n;
    s.scale = float(std::pow(double(SHELL_RATIO), double(p) - double(s.k)));
    // The largest shell fades out while the smallest fades in.
    s.weight = n == 0 ? 1.0f - f : n == ZOOM_SHELLS - 1 ? f : 1.0f;
    s.slot = ((s.k % ZOOM_SHELLS) + ZOOM_SHELLS) % ZOOM_SHELLS;
  }
}

int32_t zoom_particles(float p, float burst, const float* points, const float* weights,
                       const float* scales, int32_t count, float* positions, float* colours,
                       float* sizes) {
  Zoomshell shells[ZOOM_SHELLS];
  zoom_shells(p, shells);
  int32_t pershell = zoom_pershell(count);
  for (const Zoomshell& s : shells) {
    int32_t q = s.slot * pershell;
    // The shell is mirrored through the centre and blown out by the burst.
    float spread = -s.scale * burst;
    for (int32_t i = 0; i < count; i += ZOOM_STEP, q++) {
      const float* point = points + 3 * i;
      float* o = positions + 3 * q;
      o[0] = spread * point[0], o[1] = spread * point[1], o[2] = spread * point[2];
      float* c = colours + 3 * q;
      c[0] = c[1] = c[2] = weights[i];
      sizes[q] = s.scale * s.weight * scales[i];
    }
  }
  return ZOOM_SHELLS * pershell;
}

Vector pulse_warp(float a, Vector point, float b, float c) {
  float u = point.x, v = point.y;
  float dx = 0.1f * c *
             std::sin(2.0f * std::sin(6.92772f * b * u + 3.9276f * a) + 7.3441f * a -
                      3.97612f * b * v);
  float dy = 0.1f * c *
             std::sin(2.0f * std::cos(3.92612f * b * v - 1.2761f * a) + 5.9712f * a +
                      2.71724f * b * u);
  return vaneVector(dx, dy, 0.0f);
}

// ---- the puff texture --------------------------------------------------------------------------

namespace {

// Built on the first call and kept: the disc's falloff, the squares of the four octaves, and the
// image, which the mipmap levels then overwrite in place.
bool puffready = false;
int32_t falloff[PUFF_SIZE][PUFF_SIZE];
int32_t square4096[4096], square2048[2048], square1024[1024];
uint8_t puffpixels[PUFF_SIZE * PUFF_SIZE * 4];

void puff_tables() {
  if (puffready) return;
  for (int32_t i = 0; i < PUFF_SIZE; i++)
    for (int32_t j = 0; j < PUFF_SIZE; j++) {
      float di = float(i - 64) / 64.0f, dj = float(j - 64) / 64.0f;
      falloff[i][j] = int32_t(vaneClamp(1.0f - std::sqrt(di * di + dj * dj)) * 65535.0f);
    }
  auto squares = [](int32_t* table, int32_t n) {
    for (int32_t k = 0; k < n; k++) {
      double r = double(k) / double(n);
      table[k] = int32_t(r * r * double(n));
    }
  };
  squares(square4096, 4096);
  squares(square2048, 2048);
  squares(square1024, 1024);
  puffready = true;
}

}  // namespace

int32_t puff_falloff(int32_t i, int32_t j) {
  puff_tables();
  return falloff[i][j];
}

int32_t puff_square(int32_t n, int32_t k) {
  puff_tables();
  return n == 4096 ? square4096[k] : n == 2048 ? square2048[k] : square1024[k];
}

void puff_image(float s, const float colour[4], uint8_t* pixels) {
  puff_tables();
  float c = 256.0f * s, e = 128.0f * s;
  uint8_t r = uint8_t(colour[0] * 255.0f), g = uint8_t(colour[1] * 255.0f),
          b = uint8_t(colour[2] * 255.0f);
  // The octaves' depths and row offsets do not change along a row.
  int32_t z1 = int32_t(32.0f * c), z2 = int32_t(64.0f * c + 510.0f),
          z3 = int32_t(128.0f * c + 680.0f), z4 = int32_t(65536.0f * s + 850.0f);
  for (int32_t i = 0; i < PUFF_SIZE; i++) {
    int32_t y1 = 962 + 32 * i, y2 = 859 + 64 * i, y3 = 172 + 128 * i, y4 = 912 + 256 * i;
    uint8_t* row = pixels + size_t(i) * PUFF_SIZE * 4;
    for (int32_t j = 0; j < PUFF_SIZE; j++) {
      float fj = float(j);
      int32_t q1 = vaneNoise(int32_t(32.0f * fj + e), y1, z1);
      int32_t q2 = vaneNoise(int32_t(64.0f * fj + e + 510.0f), y2, z2);
      int32_t q3 = vaneNoise(int32_t(128.0f * fj + e + 680.0f), y3, z3);
      int32_t q4 = vaneNoise(int32_t(256.0f * fj + 128.0f * s + 850.0f), y4, z4);
      int32_t sum = square4096[4 * q1] + square2048[2 * q2] + square2048[q3] + square1024[q4];
      uint8_t* px = row + 4 * j;
      px[0] = r, px[1] = g, px[2] = b;
      px[3] = uint8_t(vaneClampbyte(((sum >> 9) * falloff[i][j]) >> 12));
    }
  }
}

void puff_halve(int32_t size, uint8_t* pixels) {
  int32_t half = size / 2;
  // Each texel is written at or before the first texel it is read from, so in place is safe.
  for (int32_t y = 0; y < half; y++)
    for (int32_t x = 0; x < half; x++) {
      const uint8_t* a = pixels + (size_t(2 * y) * size + 2 * x) * 4;
      const uint8_t* b = a + size_t(size) * 4;
      uint8_t* o = pixels + (size_t(y) * half + x) * 4;
      for (int k = 0; k < 4; k++) o[k] = uint8_t((a[k] + a[k + 4] + b[k] + b[k + 4]) >> 2);
    }
}

void update_puff(const Texture* texture, float s, const float colour[4]) {
  puff_image(s, colour, puffpixels);
  vaneBindtexture(texture, 0);
  int32_t size = PUFF_SIZE;
  for (int32_t level = 0; level < PUFF_LEVELS; level++) {
    if (level > 0) {
      puff_halve(size, puffpixels);
      size /= 2;
    }
    vaneUploadlevel(level, size, size, puffpixels);
  }
}

// ---- the frame ---------------------------------------------------------------------------------

namespace {

// Made on the first call and kept: room for four shells of the blob's puffs.
float* puffpositions = nullptr;
float* puffcolours = nullptr;
float* puffsizes = nullptr;

void zoom_firstcall() {
  if (puffpositions) return;
  size_t n = size_t(ZOOM_SHELLS) * size_t(zoom_pershell(blobcount));
  puffpositions = new float[n * 3];
  puffcolours = new float[n * 3];
  puffsizes = new float[n];
}

}  // namespace

void scene_zoom(float x, Texture* target) {
  Zoomview v = zoom_view(x);
  zoom_firstcall();

  vaneResetstate(colblack);
  Camera camera = zoom_camera(x, v);
  // The puffs are drawn small, into the 256 x 128 corner that the smear then spreads.
  rendertarget = blanktex256;
  vaneSetcamera(camera);

  int32_t n = zoom_particles(v.p, v.burst, blobpoints, blobweights, blobscales, blobcount,
                             puffpositions, puffcolours, puffsizes);
  update_puff(blanktex128, 0.2f * x, colwhite);
  vaneDrawparticles(puffpositions, nullptr, puffsizes, puffcolours, n, camera, blanktex128, 0.3f,
                    1.0f, PF_SORT | PF_ROTATE | PF_BEHIND, RF_ALPHA | RF_NODEPTH);
  vaneNoalphatest();

  // Spread the small picture over the screen along the rippling field.
  rendertarget = &screenpyramid->textures[0];
  vaneSmear(blanktex256, x, pulse_warp, SMEAR_COLUMNS, SMEAR_ROWS, SMEAR_HALFCOUNT,
            zoom_smearfrequency(x), zoom_smearamplitude(x), SMEAR_COPY | SMEAR_CLEARCOLOR, 0);

  // The orange glow; towards the end of each half pattern only the blurriest levels remain.
  vaneGlow(screenpyramid, 1, 2.0f, 5, GLOW_ORANGE);
  rendertarget = target;
  vanePyramidsum(screenpyramid, v.flash, 0);

  vaneAlphafill(1.0f, 0);
  if (target) vaneCopyscreen(target);
}
