// Renders the demo's font picture pair with FreeType: "neuropol.jpg" (colour) and
// "neuropol_a.jpg" (alpha, in the red channel), 512 x 512 pixels, the 64 characters in 8 x 8
// cells of 64 pixels, so every cell edge falls on a multiple of 0.125 in texture coordinates.
//
// Each glyph is centred on its cell: the demo advances by the measured ink width plus a fixed
// gap and draws the whole cell centred on that advance, so only centred ink gives even spacing.
// All glyphs share one size and one baseline. The alpha picture is the glyph with a soft dark
// halo around it, which keeps light text readable over light skies; the colour picture holds the
// glyph alone in a cool metallic gradient on black, so the demo's width measurement (red above 8)
// sees the glyph and not the halo.
//
// Usage: gen_font <out dir> [font file]   (the font of the build by default)
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BBOX_H

#include "content/common/imageio.h"
#include "content/font/font_cells.h"

namespace {

constexpr int size = 512;                     // picture width and height
constexpr int cell = size / fontcells::grid;  // 64
constexpr int margin = 5;                     // kept clear inside every cell edge (halo, mipmaps)
constexpr float halo_radius = 1.6f;           // pixels the dark halo reaches beyond the ink
constexpr float halo_blur = 1.3f;             // softness of the halo (Gaussian sigma, pixels)
constexpr float halo_strength = 0.72f;        // alpha of the halo next to the glyph
constexpr int quality = 95;

struct Box {
  float x0, y0, x1, y1;  // outline units scaled to pixels, y up
};

bool load(FT_Face face, unsigned char c) {
  FT_UInt index = FT_Get_Char_Index(face, FT_ULong(c));  // Latin-1 is the start of Unicode
  if (index == 0) return false;
  return FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0 &&
         face->glyph->format == FT_GLYPH_FORMAT_OUTLINE;
}

Box outline_box(FT_Face face) {
  FT_BBox b;
  FT_Outline_Get_BBox(&face->glyph->outline, &b);
  return {b.xMin / 64.0f, b.yMin / 64.0f, b.xMax / 64.0f, b.yMax / 64.0f};
}

// Separable Gaussian blur of one cell's square of a coverage map, kept inside the cell.
void blur_cell(std::vector<float>& map, int cx, int cy, float sigma) {
  int r = int(std::ceil(3 * sigma));
  std::vector<float> kernel(2 * r + 1);
  float sum = 0;
  for (int i = -r; i <= r; i++) sum += kernel[i + r] = std::exp(-0.5f * float(i * i) / (sigma * sigma));
  for (float& k : kernel) k /= sum;
  std::vector<float> tmp(cell * cell);
  auto at = [&](int x, int y) -> float& { return map[size_t(cy + y) * size + cx + x]; };
  for (int y = 0; y < cell; y++)
    for (int x = 0; x < cell; x++) {
      float s = 0;
      for (int i = -r; i <= r; i++)
        if (x + i >= 0 && x + i < cell) s += kernel[i + r] * at(x + i, y);
      tmp[y * cell + x] = s;
    }
  for (int y = 0; y < cell; y++)
    for (int x = 0; x < cell; x++) {
      float s = 0;
      for (int i = -r; i <= r; i++)
        if (y + i >= 0 && y + i < cell) s += kernel[i + r] * tmp[(y + i) * cell + x];
      at(x, y) = s;
    }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: gen_font <out dir> [font file]\n");
    return 1;
  }
  const char* font_file = argc == 3 ? argv[2] : ONDRISK_GLYPH_FONT;
  FT_Library ft;
  FT_Face face;
  if (FT_Init_FreeType(&ft) || FT_New_Face(ft, font_file, 0, &face)) {
    std::fprintf(stderr, "gen_font: cannot load font %s\n", font_file);
    return 1;
  }
  FT_Select_Charmap(face, FT_ENCODING_UNICODE);

  // Measure the letters and digits at a large reference size (outlines scale linearly without
  // hinting): their common extent and their widest glyph set the one size of the font.
  const float reference = 1000.0f;
  FT_Set_Char_Size(face, 0, FT_F26Dot6(reference * 64), 72, 72);
  float widest = 0, top = -1e9f, bottom = 1e9f;
  for (unsigned char c : fontcells::charset) {
    if (!load(face, c)) {
      std::fprintf(stderr, "gen_font: the font has no outline for character 0x%02X\n", c);
      return 1;
    }
    if (!std::isalnum(c) && c < 0x80) continue;
    Box b = outline_box(face);
    widest = std::max(widest, b.x1 - b.x0);
    top = std::max(top, b.y1);
    bottom = std::min(bottom, b.y0);
  }
  const float room = float(cell - 2 * margin);
  const FT_F26Dot6 em = FT_F26Dot6(std::floor(reference * 64 * std::min(room / widest, room / (top - bottom))));
  const float scale = float(em) / 64.0f / reference;
  FT_Set_Char_Size(face, 0, em, 72, 72);
  // The common extent in pixels, y up from the baseline, and the baseline's row in a cell.
  const float box_top = top * scale, box_bottom = bottom * scale;
  const float baseline = float(margin) + (room - (box_top - box_bottom)) * 0.5f + box_top;

  // The x-height, for the colour gradient.
  float xheight = 0.5f * float(em) / 64.0f;
  if (load(face, 'x')) xheight = outline_box(face).y1;

  std::vector<float> coverage(size * size, 0.0f);
  for (int i = 0; i < 64; i++) {
    int cx = (i % fontcells::grid) * cell, cy = (i / fontcells::grid) * cell;
    load(face, fontcells::charset[i]);
    FT_Outline* outline = &face->glyph->outline;
    Box b = outline_box(face);
    // A sign taller than the letters (brackets) shrinks to their extent; one wider than the
    // room (the at sign) is condensed to fit.
    float sy = std::min(1.0f, (box_top - box_bottom) / (b.y1 - b.y0));
    float sx = std::min(sy, room / (b.x1 - b.x0));
    if (sx < 1 || sy < 1) {
      FT_Matrix m = {FT_Fixed(std::lround(sx * 65536)), 0, 0, FT_Fixed(std::lround(sy * 65536))};
      FT_Outline_Transform(outline, &m);
      b = outline_box(face);
    }
    // Vertically: inside the common extent (a sign that sticks out, like the underscore, moves
    // in); centred there if it was shrunk.
    float shift = 0;
    if (sy < 1) shift = (box_top + box_bottom) * 0.5f - (b.y0 + b.y1) * 0.5f;
    else if (b.y0 < box_bottom) shift = box_bottom - b.y0;
    else if (b.y1 > box_top) shift = box_top - b.y1;
    // Translate the outline so its ink is centred across the cell and sits on the baseline.
    float tx = float(cx) + float(cell) * 0.5f - (b.x0 + b.x1) * 0.5f;
    float by = float(cy) + baseline - shift;
    float ix = std::floor(tx), iy = std::floor(by);
    FT_Outline_Translate(outline, FT_Pos(std::lround((tx - ix) * 64)), FT_Pos(std::lround(-(by - iy) * 64)));
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL)) {
      std::fprintf(stderr, "gen_font: cannot render character 0x%02X\n", fontcells::charset[i]);
      return 1;
    }
    const FT_Bitmap& bm = face->glyph->bitmap;
    for (unsigned y = 0; y < bm.rows; y++)
      for (unsigned x = 0; x < bm.width; x++) {
        uint8_t v = bm.buffer[y * bm.pitch + x];
        if (!v) continue;
        int px = int(ix) + face->glyph->bitmap_left + int(x);
        int py = int(iy) - face->glyph->bitmap_top + int(y);
        if (px < cx + 1 || px >= cx + cell - 1 || py < cy + 1 || py >= cy + cell - 1) {
          std::fprintf(stderr, "gen_font: character 0x%02X leaves its cell\n", fontcells::charset[i]);
          return 1;
        }
        coverage[size_t(py) * size + px] = float(v) / 255.0f;
      }
  }

  // Alpha: the glyph, widened a little and blurred into a halo, under the glyph itself.
  std::vector<float> halo(size * size, 0.0f);
  int reach = int(std::ceil(halo_radius));
  for (int y = 0; y < size; y++)
    for (int x = 0; x < size; x++) {
      float m = 0;
      int cx = x / cell * cell, cy = y / cell * cell;
      for (int j = -reach; j <= reach; j++)
        for (int i = -reach; i <= reach; i++) {
          int sx = x + i, sy = y + j;
          if (sx < cx || sx >= cx + cell || sy < cy || sy >= cy + cell) continue;
          float d = std::sqrt(float(i * i + j * j));
          if (d > halo_radius + 0.5f) continue;
          float weight = std::min(1.0f, halo_radius + 0.5f - d);
          m = std::max(m, weight * coverage[size_t(sy) * size + sx]);
        }
      halo[size_t(y) * size + x] = m;
    }
  for (int cy = 0; cy < size; cy += cell)
    for (int cx = 0; cx < size; cx += cell) blur_cell(halo, cx, cy, halo_blur);
  // The halo dies out before the cell's edge, so that nothing bleeds into the next cell when
  // the picture is filtered or mipmapped.
  for (int y = 0; y < size; y++)
    for (int x = 0; x < size; x++) {
      int edge = std::min(std::min(x % cell, cell - 1 - x % cell), std::min(y % cell, cell - 1 - y % cell));
      halo[size_t(y) * size + x] *= std::clamp((float(edge) - 1.5f) / 2.5f, 0.0f, 1.0f);
    }

  std::vector<uint8_t> colour(size * size * 3), alpha(size * size * 3);
  for (int y = 0; y < size; y++) {
    // Height above the baseline in x-heights: the gradient runs from white at the top of the
    // letters to a steel blue at the baseline and lightens again in the descenders.
    float above = (baseline - float(y % cell) - 0.5f) / xheight;
    float t = std::clamp(above, -0.6f, 1.4f);
    float r, g, b;
    if (t >= 0) {
      float s = std::min(t / 1.1f, 1.0f);
      r = 150 + 105 * s;
      g = 172 + 83 * s;
      b = 212 + 43 * s;
    } else {
      float s = -t / 0.6f;
      r = 150 + 40 * s;
      g = 172 + 33 * s;
      b = 212 + 20 * s;
    }
    for (int x = 0; x < size; x++) {
      size_t i = size_t(y) * size + x;
      float c = coverage[i];
      float a = std::max(c, halo_strength * std::min(1.0f, halo[i] * 1.6f));
      uint8_t av = uint8_t(std::lround(std::clamp(a, 0.0f, 1.0f) * 255));
      alpha[i * 3] = alpha[i * 3 + 1] = alpha[i * 3 + 2] = av;
      colour[i * 3] = uint8_t(std::lround(r * c));
      colour[i * 3 + 1] = uint8_t(std::lround(g * c));
      colour[i * 3 + 2] = uint8_t(std::lround(b * c));
    }
  }

  std::string dir = argv[1];
  bool ok = imageio::writejpeg(dir + "/neuropol.jpg", colour.data(), size, size, quality) &&
            imageio::writejpeg(dir + "/neuropol_a.jpg", alpha.data(), size, size, quality);
  FT_Done_Face(face);
  FT_Done_FreeType(ft);
  if (!ok) {
    std::fprintf(stderr, "gen_font: cannot write the font pictures into %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
