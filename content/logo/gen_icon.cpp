// Draws the program's icon at the sizes desktops ask for: the logo's scene made square, a dusk
// sky over still water with the sun half set on a bright horizon, in the logo's colours, on a
// tile with rounded corners (transparent outside them). Every size is drawn from the same
// shapes in tile coordinates, 8 x 8 samples a pixel, so small sizes stay clean rather than
// being scaled down from a big one. Usage: gen_icon <outdir> <size>...; writes
// <outdir>/<size>x<size>/ondrisk.png for each size.
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "content/common/imageio.h"

namespace {

constexpr int SAMPLES = 8;            // per pixel, each way
constexpr float CORNER = 0.18f;       // corner radius, in tile widths
constexpr float HORIZON = 0.60f;      // from the top
constexpr float SUNRADIUS = 0.25f;
constexpr float SUNX = 0.5f;

struct Colour {
  float r, g, b, a;
};

float smooth(float a, float b, float x) {
  float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// Inside the tile with rounded corners: x and y in 0..1.
bool intile(float x, float y) {
  float dx = std::max({CORNER - x, x - (1 - CORNER), 0.0f});
  float dy = std::max({CORNER - y, y - (1 - CORNER), 0.0f});
  return dx * dx + dy * dy <= CORNER * CORNER;
}

// The scene at one point of the tile, without the tile's edge. `px` is one pixel in tile units,
// so that lines keep at least a pixel's width at small sizes.
Colour scene(float x, float y, float px) {
  float r, g, b;
  const float cx = x - SUNX;
  if (y < HORIZON) {
    // Sky: deep blue at the top, violet, then a warm band just above the horizon.
    float t = y / HORIZON;
    r = 0.03f + 0.50f * t * t * t;
    g = 0.04f + 0.14f * t * t;
    b = 0.18f + 0.32f * t;
  } else {
    // Water: the sky mirrored darker, with horizontal ripples that thin out towards the shore.
    float t = (y - HORIZON) / (1 - HORIZON);
    r = 0.22f * (1 - t) + 0.02f;
    g = 0.06f * (1 - t) + 0.02f;
    b = 0.24f * (1 - t) + 0.08f;
  }
  // The glow around the sun, wider along the horizon.
  float d = std::sqrt(cx * cx * 1.5f + (y - HORIZON) * (y - HORIZON) * 3.0f);
  float glow = std::exp(-d * 5.0f);
  r += 1.00f * glow;
  g += 0.50f * glow;
  b += 0.22f * glow;

  // The sun's upper half: the logo's letters, white at the top to orange at the horizon, with
  // the same soft bands.
  float sy = y - HORIZON;
  float sd = std::sqrt(cx * cx + sy * sy);
  if (y < HORIZON && sd < SUNRADIUS) {
    float t = std::clamp(1 + sy / SUNRADIUS, 0.0f, 1.0f);  // 0 at the top of the disc
    float band = 0.88f + 0.12f * std::cos(t * 9.0f);
    r = (0.97f * (1 - t) + 1.00f * t) * band;
    g = (0.97f * (1 - t) + 0.58f * t) * band;
    b = (1.00f * (1 - t) + 0.26f * t) * band;
  }
  // Its reflection: broken bars of the sun's colour on the water, shorter with depth.
  if (y >= HORIZON) {
    float depth = (y - HORIZON) / (1 - HORIZON);
    float rows = std::floor((y - HORIZON) / std::max(0.055f, 2.5f * px));
    float half = SUNRADIUS * (1.0f - 0.55f * depth) * (0.75f + 0.25f * std::cos(rows * 2.3f));
    float lit = std::fmod((y - HORIZON) / std::max(0.055f, 2.5f * px), 1.0f) < 0.6f ? 1.0f : 0.0f;
    if (std::fabs(cx) < half && lit > 0) {
      float fade = (1 - depth) * 0.85f;
      r = r * (1 - fade) + 1.00f * fade;
      g = g * (1 - fade) + 0.55f * fade;
      b = b * (1 - fade) + 0.25f * fade;
    }
  }
  // The thin bright horizon line, at least a pixel wide.
  float width = std::max(0.012f, 0.6f * px);
  float line = std::exp(-std::pow((y - HORIZON) / width, 2.0f)) * (1.0f - smooth(0.2f, 0.5f, std::fabs(cx)));
  r += 0.9f * line;
  g += 0.6f * line;
  b += 0.5f * line;
  return {r, g, b, 1};
}

// A few stars in the upper sky, from a fixed integer hash, only where they are more than a dot.
void stars(std::vector<float>& rgba, int size) {
  if (size < 48) return;
  unsigned seed = 12345;
  for (int i = 0; i < 24; i++) {
    seed = seed * 1103515245u + 12345u;
    float x = 0.12f + 0.76f * float((seed >> 8) % 1000) / 1000.0f;
    seed = seed * 1103515245u + 12345u;
    float y = 0.08f + 0.28f * float((seed >> 8) % 1000) / 1000.0f;
    float bright = 0.35f + float((seed >> 4) % 100) / 180.0f;
    int px = int(x * size), py = int(y * size);
    if (std::fabs(x - SUNX) < SUNRADIUS + 0.08f && y > HORIZON - SUNRADIUS - 0.08f) continue;
    float* p = &rgba[(size_t(py) * size + px) * 4];
    if (p[3] < 1) continue;
    for (int k = 0; k < 3; k++) p[k] += bright * (1.0f - y / 0.45f);
  }
}

std::vector<uint8_t> draw(int size) {
  std::vector<float> rgba(size_t(size) * size * 4, 0.0f);
  const float px = 1.0f / float(size);
  for (int j = 0; j < size; j++)
    for (int i = 0; i < size; i++) {
      float sum[3] = {0, 0, 0}, cover = 0;
      for (int sj = 0; sj < SAMPLES; sj++)
        for (int si = 0; si < SAMPLES; si++) {
          float x = (float(i) + (float(si) + 0.5f) / SAMPLES) * px;
          float y = (float(j) + (float(sj) + 0.5f) / SAMPLES) * px;
          if (!intile(x, y)) continue;
          Colour c = scene(x, y, px);
          sum[0] += std::clamp(c.r, 0.0f, 1.0f);
          sum[1] += std::clamp(c.g, 0.0f, 1.0f);
          sum[2] += std::clamp(c.b, 0.0f, 1.0f);
          cover += 1;
        }
      float* p = &rgba[(size_t(j) * size + i) * 4];
      if (cover > 0)
        for (int k = 0; k < 3; k++) p[k] = sum[k] / cover;  // colour unpremultiplied
      p[3] = cover / float(SAMPLES * SAMPLES);
    }
  stars(rgba, size);
  std::vector<uint8_t> out(rgba.size());
  for (size_t k = 0; k < out.size(); k++) out[k] = uint8_t(std::clamp(rgba[k], 0.0f, 1.0f) * 255.0f + 0.5f);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: gen_icon <outdir> <size>...\n");
    return 1;
  }
  const std::string outdir = argv[1];
  mkdir(outdir.c_str(), 0777);
  for (int a = 2; a < argc; a++) {
    int size = std::atoi(argv[a]);
    if (size < 16 || size > 1024) {
      std::fprintf(stderr, "gen_icon: size %s is not 16 to 1024\n", argv[a]);
      return 1;
    }
    const std::string dir = outdir + "/" + std::to_string(size) + "x" + std::to_string(size);
    mkdir(dir.c_str(), 0777);
    std::vector<uint8_t> pixels = draw(size);
    if (!imageio::writepng((dir + "/ondrisk.png").c_str(), pixels.data(), size, size, 4)) return 1;
  }
  return 0;
}
