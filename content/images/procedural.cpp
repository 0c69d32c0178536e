// Colours, canvas, noise and cells for the image generators: see procedural.h.
#include "content/images/procedural.h"

#include "content/common/imageio.h"

namespace procedural {

// Stops must be non-empty and sorted by at. Below the first stop or past the last, x takes that
// end's colour. Two stops sharing one at never divide by zero, because any x that reaches the
// second was already caught by the first. Example: stops at 0 and 1 with x = 0.25 give a quarter
// of the way from the first colour to the second.
Rgb ramp(const std::vector<Stop>& stops, float x) {
  if (x <= stops.front().at) return stops.front().colour;
  for (size_t i = 1; i < stops.size(); i++)
    if (x <= stops[i].at) {
      float t = (x - stops[i - 1].at) / (stops[i].at - stops[i - 1].at);
      return mix(stops[i - 1].colour, stops[i].colour, t);
    }
  return stops.back().colour;
}

// Bilinear sampling with pixel centres at half steps, wrapping at every edge so tiling pictures
// blend across their seams. Example: x = 0.25 at width 256 becomes -0.25, so x0 = -1 wraps to 255,
// fx = 0.75, and the result is three quarters pixel 0 and one quarter pixel 255.
Rgb Image::sample_wrapped(float x, float y) const {
  x -= 0.5f;
  y -= 0.5f;
  int x0 = int(std::floor(x)), y0 = int(std::floor(y));
  float fx = x - float(x0), fy = y - float(y0);
  int xa = wrapi(x0, width), xb = wrapi(x0 + 1, width);
  int ya = wrapi(y0, height), yb = wrapi(y0 + 1, height);
  Rgb top = mix(at(xa, ya), at(xb, ya), fx);
  Rgb bottom = mix(at(xa, yb), at(xb, yb), fx);
  return mix(top, bottom, fy);
}

std::vector<uint8_t> to_bytes(const Image& image) {
  // Packed RGB, three bytes per pixel, rows in order from row 0.
  std::vector<uint8_t> out(size_t(image.width) * image.height * 3);
  for (int y = 0; y < image.height; y++)
    for (int x = 0; x < image.width; x++) {
      // Half a step of triangular dither, the same pattern on every build.
      uint32_t h = hash3(x, y, 0, 0x51ed270bU);
      // Two uniform values summed, minus 1, give a triangular spread over -1..1. Halving that
      // gives a spread of half a step either way. The dither is hashed from position alone, so a
      // pixel's bytes do not depend on the thread that drew it.
      float d = (unit(h) + unit(hash32(h)) - 1.0f) * 0.5f;
      const Rgb& p = image.at(x, y);
      float c[3] = {p.r, p.g, p.b};
      for (int k = 0; k < 3; k++) {
        // Adding 0.5 rounds the value, and the second clamp catches dither that pushes it below 0
        // or above 255.
        float v = clamp01(c[k]) * 255.0f + 0.5f + d;
        out[(size_t(y) * image.width + x) * 3 + k] = uint8_t(std::clamp(v, 0.0f, 255.0f));
      }
    }
  return out;
}

bool write_jpeg(const Image& image, const std::string& path, int quality) {
  std::vector<uint8_t> bytes = to_bytes(image);
  // A false result here is what gen_images reports as an unwritable file.
  return imageio::writejpeg(path, bytes.data(), image.width, image.height, quality);
}

namespace {

// Quintic 6t^5 - 15t^4 + 10t^3, whose first and second derivatives vanish at 0 and 1, so the noise
// has no creases at lattice lines.
inline float fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }

// 16 evenly spread unit gradients for the 2D noise.
struct Gradients2 {
  float x[16], y[16];
  Gradients2() {
    for (int i = 0; i < 16; i++) {
      // The half-step offset keeps every gradient off the axes.
      x[i] = std::cos(2 * PI * (float(i) + 0.5f) / 16);
      y[i] = std::sin(2 * PI * (float(i) + 0.5f) / 16);
    }
  }
};
const Gradients2 grads2;

inline float corner2(int ix, int iy, uint32_t seed, float fx, float fy) {
  uint32_t h = hash3(ix, iy, 0, seed) & 15;
  return grads2.x[h] * fx + grads2.y[h] * fy;
}

// The 12 edge directions of a cube, repeated to 16, for the 3D noise.
const float grads3[16][3] = {{1, 1, 0}, {-1, 1, 0}, {1, -1, 0}, {-1, -1, 0}, {1, 0, 1}, {-1, 0, 1},
                             {1, 0, -1}, {-1, 0, -1}, {0, 1, 1}, {0, -1, 1}, {0, 1, -1}, {0, -1, -1},
                             {1, 1, 0}, {0, -1, 1}, {-1, 1, 0}, {0, -1, -1}};

inline float corner3(int ix, int iy, int iz, uint32_t seed, float fx, float fy, float fz) {
  // Twelve cube-edge directions are padded to sixteen so the low four bits can index them
  // directly, which makes the four repeated directions twice as likely.
  const float* g = grads3[hash3(ix, iy, iz, seed) & 15];
  return g[0] * fx + g[1] * fy + g[2] * fz;
}

}  // namespace

// The lattice corners are wrapped by px and py, but the offsets are not, so x and x + px give the
// same value and the noise tiles. Scaling by 1.41 widens the output towards -1..1.
float noise2(float x, float y, int px, int py, uint32_t seed) {
  int ix = int(std::floor(x)), iy = int(std::floor(y));
  float fx = x - float(ix), fy = y - float(iy);
  int x0 = wrapi(ix, px), x1 = wrapi(ix + 1, px);
  int y0 = wrapi(iy, py), y1 = wrapi(iy + 1, py);
  float a = corner2(x0, y0, seed, fx, fy);
  float b = corner2(x1, y0, seed, fx - 1, fy);
  float c = corner2(x0, y1, seed, fx, fy - 1);
  float d = corner2(x1, y1, seed, fx - 1, fy - 1);
  float u = fade(fx), v = fade(fy);
  return 1.41f * mix(mix(a, b, u), mix(c, d, u), v);
}

// Unlike noise2, no corner is wrapped, so this noise has no period.
float noise3(float x, float y, float z, uint32_t seed) {
  int ix = int(std::floor(x)), iy = int(std::floor(y)), iz = int(std::floor(z));
  float fx = x - float(ix), fy = y - float(iy), fz = z - float(iz);
  float u = fade(fx), v = fade(fy), w = fade(fz);
  float c000 = corner3(ix, iy, iz, seed, fx, fy, fz);
  float c100 = corner3(ix + 1, iy, iz, seed, fx - 1, fy, fz);
  float c010 = corner3(ix, iy + 1, iz, seed, fx, fy - 1, fz);
  float c110 = corner3(ix + 1, iy + 1, iz, seed, fx - 1, fy - 1, fz);
  float c001 = corner3(ix, iy, iz + 1, seed, fx, fy, fz - 1);
  float c101 = corner3(ix + 1, iy, iz + 1, seed, fx - 1, fy, fz - 1);
  float c011 = corner3(ix, iy + 1, iz + 1, seed, fx, fy - 1, fz - 1);
  float c111 = corner3(ix + 1, iy + 1, iz + 1, seed, fx - 1, fy - 1, fz - 1);
  float x00 = mix(c000, c100, u), x10 = mix(c010, c110, u);
  float x01 = mix(c001, c101, u), x11 = mix(c011, c111, u);
  return 0.95f * mix(mix(x00, x10, v), mix(x01, x11, v), w);
}

float fbm2(float x, float y, int px, int py, int octaves, float gain, uint32_t seed) {
  float sum = 0, amp = 1, norm = 0, f = 1;
  for (int o = 0; o < octaves; o++) {
    sum += amp * noise2(x * f, y * f, px * int(f), py * int(f), seed + uint32_t(o) * 101U);
    norm += amp;
    amp *= gain;
    f *= 2;
  }
  return sum / norm * 1.6f;
}

float fbm3(Vec3 p, int octaves, float gain, uint32_t seed) {
  float sum = 0, amp = 1, norm = 0, f = 1;
  for (int o = 0; o < octaves; o++) {
    sum += amp * noise3(p.x * f, p.y * f, p.z * f, seed + uint32_t(o) * 101U);
    norm += amp;
    amp *= gain;
    f *= 2;
  }
  return sum / norm * 1.6f;
}

float ridged2(float x, float y, int px, int py, int octaves, float gain, uint32_t seed) {
  float sum = 0, amp = 1, norm = 0, f = 1;
  for (int o = 0; o < octaves; o++) {
    // 1 - |n| squared peaks where the noise crosses zero, giving sharp crests in roughly 0..1.
    float n = 1 - std::fabs(noise2(x * f, y * f, px * int(f), py * int(f), seed + uint32_t(o) * 131U));
    sum += amp * n * n;
    norm += amp;
    amp *= gain;
    f *= 2;
  }
  return sum / norm;
}

Cells cells(float u, float v, int n, float jitter, uint32_t seed) {
  float x = u * float(n), y = v * float(n);
  int cx = int(std::floor(x)), cy = int(std::floor(y));
  Cells best;
  best.d1 = best.d2 = 1e9f;
  // A 5x5 search finds both the nearest and the second-nearest point even with jittered points.
  // Hashing by the wrapped cell while placing each point in unwrapped coordinates makes the cells
  // tile with period n.
  for (int j = -2; j <= 2; j++)
    for (int i = -2; i <= 2; i++) {
      int gx = cx + i, gy = cy + j;
      int wx = wrapi(gx, n), wy = wrapi(gy, n);
      uint32_t h = hash3(wx, wy, 7, seed);
      float sx = float(gx) + 0.5f + jitter * (unit(h) - 0.5f);
      float sy = float(gy) + 0.5f + jitter * (unit(hash32(h)) - 0.5f);
      float dx = x - sx, dy = y - sy;
      float d = std::sqrt(dx * dx + dy * dy);
      if (d < best.d1) {
        best.d2 = best.d1;
        best.d1 = d;
        best.id = wy * n + wx;
        best.dx = dx;
        best.dy = dy;
      } else if (d < best.d2) {
        best.d2 = d;
      }
    }
  return best;
}

Vec3 dome_direction(float u, float v) {
  // v = 0 gives +y (the zenith), 0.5 the horizon, and 1 the nadir, while u = 0 faces +z.
  float theta = 2 * PI * u, phi = PI * v;
  return {std::sin(phi) * std::sin(theta), std::cos(phi), std::sin(phi) * std::cos(theta)};
}

}  // namespace procedural
