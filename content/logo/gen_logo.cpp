// Draws the setup dialog's logo, 320 x 100 pixels: a dusk sky over a glowing horizon with the
// demo's name across it. Usage: gen_logo <font.ttf> <out.png>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "content/common/imageio.h"

namespace {

constexpr int W = 320, H = 100;

struct Canvas {
  std::vector<float> rgb = std::vector<float>(W * H * 3, 0.0f);
  float* at(int x, int y) { return &rgb[(size_t(y) * W + x) * 3]; }
};

float smooth(float a, float b, float x) {
  float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// Renders `text` at pixel size `px` into a coverage mask, returning its width.
int rasterise(FT_Face face, const char* text, int px, int ox, int baseline, std::vector<float>& mask) {
  FT_Set_Pixel_Sizes(face, 0, px);
  int pen = ox;
  for (const char* c = text; *c; c++) {
    if (FT_Load_Char(face, FT_ULong(*c), FT_LOAD_RENDER)) continue;
    FT_GlyphSlot g = face->glyph;
    for (unsigned y = 0; y < g->bitmap.rows; y++)
      for (unsigned x = 0; x < g->bitmap.width; x++) {
        int dx = pen + g->bitmap_left + int(x), dy = baseline - g->bitmap_top + int(y);
        if (dx < 0 || dy < 0 || dx >= W || dy >= H) continue;
        float v = g->bitmap.buffer[y * g->bitmap.pitch + x] / 255.0f;
        mask[dy * W + dx] = std::max(mask[dy * W + dx], v);
      }
    pen += int(g->advance.x >> 6) + px / 12;
  }
  return pen - ox;
}

int measure(FT_Face face, const char* text, int px) {
  std::vector<float> scratch(W * H);
  return rasterise(face, text, px, -10000, -10000, scratch);
}

// Separable box blur, three passes: close to a Gaussian glow.
std::vector<float> blur(const std::vector<float>& in, int r) {
  std::vector<float> a = in, b(in.size());
  for (int pass = 0; pass < 3; pass++) {
    for (int y = 0; y < H; y++)
      for (int x = 0; x < W; x++) {
        float s = 0;
        for (int k = -r; k <= r; k++) s += a[y * W + std::clamp(x + k, 0, W - 1)];
        b[y * W + x] = s / float(2 * r + 1);
      }
    for (int y = 0; y < H; y++)
      for (int x = 0; x < W; x++) {
        float s = 0;
        for (int k = -r; k <= r; k++) s += b[std::clamp(y + k, 0, H - 1) * W + x];
        a[y * W + x] = s / float(2 * r + 1);
      }
  }
  return a;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: gen_logo <font.ttf> <out.png>\n");
    return 1;
  }
  FT_Library ft;
  FT_Face face;
  if (FT_Init_FreeType(&ft) || FT_New_Face(ft, argv[1], 0, &face)) {
    std::fprintf(stderr, "gen_logo: cannot load font %s\n", argv[1]);
    return 1;
  }

  Canvas c;
  const float horizon = 68.0f;
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) {
      float* p = c.at(x, y);
      float fy = float(y);
      float cx = (float(x) - W * 0.5f) / W;
      if (fy < horizon) {
        // Sky: deep blue at the top, violet, then a warm band just above the horizon.
        float t = fy / horizon;
        p[0] = 0.03f + 0.45f * t * t * t;
        p[1] = 0.04f + 0.12f * t * t;
        p[2] = 0.16f + 0.30f * t;
      } else {
        // Water: the sky mirrored darker, with horizontal ripples.
        float t = (fy - horizon) / (H - horizon);
        float ripple = 0.5f + 0.5f * std::sin(fy * 1.7f + std::sin(float(x) * 0.05f) * 2.0f);
        p[0] = 0.20f * (1 - t) + 0.02f + 0.05f * ripple * (1 - t);
        p[1] = 0.06f * (1 - t) + 0.02f;
        p[2] = 0.22f * (1 - t) + 0.08f;
      }
      // The sun's glow sitting on the horizon, centred.
      float d = std::sqrt(cx * cx * 4.0f + std::pow((fy - horizon) / H, 2.0f) * 6.0f);
      float glow = std::exp(-d * 6.0f);
      p[0] += 1.00f * glow;
      p[1] += 0.55f * glow;
      p[2] += 0.25f * glow;
      // A thin bright horizon line.
      float line = std::exp(-std::pow((fy - horizon) / 0.8f, 2.0f)) * (1.0f - smooth(0.0f, 0.5f, std::fabs(cx)));
      p[0] += 0.9f * line;
      p[1] += 0.6f * line;
      p[2] += 0.5f * line;
    }
  // A few stars in the upper sky, from a fixed integer hash.
  unsigned seed = 12345;
  for (int i = 0; i < 70; i++) {
    seed = seed * 1103515245u + 12345u;
    int x = int((seed >> 8) % W);
    seed = seed * 1103515245u + 12345u;
    int y = int((seed >> 8) % 40);
    float b = 0.3f + float((seed >> 4) % 100) / 150.0f;
    float* p = c.at(x, y);
    for (int k = 0; k < 3; k++) p[k] += b * (1.0f - float(y) / 45.0f);
  }

  // The name: chrome-like gradient letters with a warm glow behind them.
  const char* name = "ONDRISK";
  int px = 46;
  int width = measure(face, name, px);
  std::vector<float> mask(W * H, 0.0f);
  rasterise(face, name, px, (W - width) / 2, 58, mask);
  std::vector<float> glow = blur(mask, 4);
  const char* sub = "NIMBREL  NBR-04";
  std::vector<float> submask(W * H, 0.0f);
  int subw = measure(face, sub, 11);
  rasterise(face, sub, 11, (W - subw) / 2, 88, submask);

  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) {
      float* p = c.at(x, y);
      float g = glow[y * W + x] * 1.6f;
      p[0] += 0.9f * g;
      p[1] += 0.35f * g;
      p[2] += 0.15f * g;
      float m = mask[y * W + x];
      float t = (float(y) - 20.0f) / 40.0f;  // top of the letters to the baseline
      float top[3] = {0.95f, 0.97f, 1.0f}, bottom[3] = {1.0f, 0.62f, 0.28f};
      float band = 0.85f + 0.15f * std::cos(t * 9.0f);
      for (int k = 0; k < 3; k++) {
        float letter = (top[k] * (1 - t) + bottom[k] * t) * band;
        p[k] = p[k] * (1 - m) + letter * m;
      }
      float s = submask[y * W + x] * 0.85f;
      p[0] = p[0] * (1 - s) + 0.85f * s;
      p[1] = p[1] * (1 - s) + 0.88f * s;
      p[2] = p[2] * (1 - s) + 0.95f * s;
    }

  std::vector<uint8_t> out(W * H * 3);
  for (size_t i = 0; i < out.size(); i++)
    out[i] = uint8_t(std::clamp(c.rgb[i], 0.0f, 1.0f) * 255.0f + 0.5f);
  FT_Done_Face(face);
  FT_Done_FreeType(ft);
  return imageio::writepng(argv[2], out.data(), W, H, 3) ? 0 : 1;
}
