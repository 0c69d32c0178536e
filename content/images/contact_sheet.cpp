// Draws the contact sheet of the package's pictures, for people to look at: every picture with
// its name and size; the ones that repeat (grounds, patterns, skies) once more rolled by half, so
// that a seam would run through the middle; and lines of text set with the font pair the way the
// demo sets them, over a sunset and over white fog.
//
// Usage: contact_sheet <data dir> <label font file> <out png> <picture name>...
// (the names without .jpg, in the order the sheet shows them)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "content/common/imageio.h"
#include "content/font/font_cells.h"

namespace {

struct Picture {
  std::string name;
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;
  float at(float x, float y, int k) const {  // bilinear, clamped
    x = std::clamp(x - 0.5f, 0.0f, float(w - 1));
    y = std::clamp(y - 0.5f, 0.0f, float(h - 1));
    int x0 = int(x), y0 = int(y), x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
    float fx = x - float(x0), fy = y - float(y0);
    auto p = [&](int xx, int yy) { return float(rgb[(size_t(yy) * w + xx) * 3 + k]); };
    return (p(x0, y0) * (1 - fx) + p(x1, y0) * fx) * (1 - fy) + (p(x0, y1) * (1 - fx) + p(x1, y1) * fx) * fy;
  }
};

struct Sheet {
  int w, h;
  std::vector<uint8_t> rgb;
  Sheet(int w_, int h_) : w(w_), h(h_), rgb(size_t(w_) * h_ * 3) {
    for (size_t i = 0; i < rgb.size(); i += 3) {
      rgb[i] = 34;
      rgb[i + 1] = 35;
      rgb[i + 2] = 40;
    }
  }
  uint8_t* px(int x, int y) { return &rgb[(size_t(y) * w + x) * 3]; }
  void blend(int x, int y, float r, float g, float b, float a) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    uint8_t* p = px(x, y);
    p[0] = uint8_t(std::lround(p[0] * (1 - a) + r * a));
    p[1] = uint8_t(std::lround(p[1] * (1 - a) + g * a));
    p[2] = uint8_t(std::lround(p[2] * (1 - a) + b * a));
  }
};

// Copies a picture into a box of the sheet, scaled to tw x th: area averages when shrinking,
// bilinear when enlarging. roll_x and roll_y shift the picture by that fraction, wrapping.
void place(Sheet& sheet, const Picture& pic, int ox, int oy, int tw, int th, float roll_x, float roll_y) {
  float sx = float(pic.w) / float(tw), sy = float(pic.h) / float(th);
  for (int y = 0; y < th; y++)
    for (int x = 0; x < tw; x++) {
      float c[3] = {0, 0, 0};
      if (sx > 1 || sy > 1) {
        int x0 = int(float(x) * sx), x1 = std::max(x0 + 1, int(float(x + 1) * sx));
        int y0 = int(float(y) * sy), y1 = std::max(y0 + 1, int(float(y + 1) * sy));
        for (int yy = y0; yy < y1; yy++)
          for (int xx = x0; xx < x1; xx++) {
            int rx = (xx + int(roll_x * float(pic.w))) % pic.w, ry = (yy + int(roll_y * float(pic.h))) % pic.h;
            for (int k = 0; k < 3; k++) c[k] += pic.rgb[(size_t(ry) * pic.w + rx) * 3 + k];
          }
        for (float& v : c) v /= float((x1 - x0) * (y1 - y0));
      } else {
        float fx = std::fmod((float(x) + 0.5f) * sx + roll_x * float(pic.w), float(pic.w));
        float fy = std::fmod((float(y) + 0.5f) * sy + roll_y * float(pic.h), float(pic.h));
        for (int k = 0; k < 3; k++) c[k] = pic.at(fx, fy, k);
      }
      uint8_t* p = sheet.px(ox + x, oy + y);
      for (int k = 0; k < 3; k++) p[k] = uint8_t(std::lround(c[k]));
    }
}

void label(Sheet& sheet, FT_Face face, const std::string& text, int x, int baseline) {
  int pen = x;
  for (char ch : text) {
    if (FT_Load_Char(face, FT_ULong(static_cast<unsigned char>(ch)), FT_LOAD_RENDER)) continue;
    FT_GlyphSlot g = face->glyph;
    for (unsigned y = 0; y < g->bitmap.rows; y++)
      for (unsigned xx = 0; xx < g->bitmap.width; xx++) {
        float a = g->bitmap.buffer[y * g->bitmap.pitch + xx] / 255.0f;
        sheet.blend(pen + g->bitmap_left + int(xx), baseline - g->bitmap_top + int(y), 225, 226, 232, a);
      }
    pen += int(g->advance.x >> 6);
  }
}

// The font as the demo sets it: a glyph is a whole cell, drawn after shifting by its widened
// width g = width + 0.05 less one unit; the pen then moves by 2 g (spacing 1). One unit is half
// a cell. A space moves the pen by one unit; the first glyph is shifted by one unit first.
struct Font {
  const Picture* colour;
  const Picture* alpha;
  float widths[256] = {};
  int cellx[256] = {}, celly[256] = {};
};

void set_text(Sheet& sheet, const Font& font, const std::string& text, float x, float ymid, float cellpx,
              const float tint[3]) {
  float unit = cellpx * 0.5f;
  float pen = 0;
  for (size_t i = 0; i < text.size(); i++) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == ' ') {
      pen += 1;
      continue;
    }
    float g = font.widths[c] + 0.05f;
    if (i == 0) pen += 1;
    float left = x + (pen + g - 2) * unit, topy = ymid - unit;
    int cw = font.colour->w / 8, ch = font.colour->h / 8;
    for (int y = int(topy); y < int(topy + cellpx); y++)
      for (int xx = int(left); xx < int(left + cellpx); xx++) {
        float u = (float(xx) + 0.5f - left) / cellpx, v = (float(y) + 0.5f - topy) / cellpx;
        if (u < 0 || u >= 1 || v < 0 || v >= 1) continue;
        float fx = float(font.cellx[c] * cw) + u * float(cw), fy = float(font.celly[c] * ch) + v * float(ch);
        float a = font.alpha->at(fx, fy, 0) / 255.0f;
        sheet.blend(xx, y, font.colour->at(fx, fy, 0) * tint[0], font.colour->at(fx, fy, 1) * tint[1],
                    font.colour->at(fx, fy, 2) * tint[2], a);
      }
    pen += 2 * g;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: contact_sheet <data dir> <label font file> <out png> <picture name>...\n");
    return 1;
  }
  const std::vector<std::string> names(argv + 4, argv + argc);
  // What repeats: 'T' tiles both ways, 'S' wraps around the sky dome.
  auto repeats = [](const std::string& n) {
    if (n == "ground" || n == "ground2" || n == "grid" || n == "noise" || n == "cloudshadows" || n == "raidat")
      return 'T';
    if (n == "skyclouds3" || n == "sky2b" || n == "sky3" || n == "sky4" || n == "horizon2" || n == "space")
      return 'S';
    return ' ';
  };
  std::vector<Picture> pics;
  for (const std::string& n : names) {
    Picture p;
    p.name = n;
    if (!imageio::readjpeg(std::string(argv[1]) + "/" + n + ".jpg", &p.rgb, &p.w, &p.h)) return 1;
    pics.push_back(std::move(p));
  }
  FT_Library ft;
  FT_Face face;
  if (FT_Init_FreeType(&ft) || FT_New_Face(ft, argv[2], 0, &face)) {
    std::fprintf(stderr, "contact_sheet: cannot load font %s\n", argv[2]);
    return 1;
  }
  FT_Set_Pixel_Sizes(face, 0, 14);

  const int cols = 7, box = 256, pad = 16, labelh = 24;
  const int cellw = box + pad, cellh = box + labelh + pad;
  const int rows = (int(pics.size()) + cols - 1) / cols;
  const int seambox = 128, seamcols = 12, seamrows = 1;
  const int textrows = 6, textrowh = 64;
  const int width = cols * cellw + pad;
  const int seamtop = pad + rows * cellh + 8, texttop = seamtop + 24 + seamrows * (seambox + pad) + 8;
  Sheet sheet(width, texttop + 24 + textrows * textrowh + pad);

  for (size_t i = 0; i < pics.size(); i++) {
    const Picture& p = pics[i];
    int ox = pad + int(i % cols) * cellw, oy = pad + int(i / cols) * cellh;
    float s = std::min(float(box) / float(p.w), float(box) / float(p.h));
    int tw = std::max(1, int(float(p.w) * s)), th = std::max(1, int(float(p.h) * s));
    place(sheet, p, ox + (box - tw) / 2, oy + (box - th), tw, th, 0, 0);
    label(sheet, face, p.name + "  " + std::to_string(p.w) + "x" + std::to_string(p.h), ox, oy + box + 17);
  }

  label(sheet, face, "rolled by half: a seam would cross the middle", pad, seamtop + 14);
  int k = 0;
  for (const Picture& p : pics) {
    char r = repeats(p.name);
    if (r == ' ') continue;
    int ox = pad + (k % seamcols) * (seambox + pad);
    int oy = seamtop + 24;
    float s = std::min(float(seambox) / float(p.w), float(seambox) / float(p.h));
    int tw = int(float(p.w) * s), th = int(float(p.h) * s);
    place(sheet, p, ox, oy + (seambox - th), tw, th, 0.5f, r == 'T' ? 0.5f : 0.0f);
    k++;
  }

  // Text set with the font pair.
  const Picture* colour = nullptr;
  const Picture* alpha = nullptr;
  const Picture* sunset = nullptr;
  const Picture* fog = nullptr;
  for (const Picture& p : pics) {
    if (p.name == "neuropol") colour = &p;
    if (p.name == "neuropol_a") alpha = &p;
    if (p.name == "sky2b") sunset = &p;
    if (p.name == "horizon2") fog = &p;
  }
  Font font{colour, alpha};
  for (int j = 0; j < 8; j++)
    for (int i = 0; i < 8; i++) {
      unsigned char c = fontcells::charset[i + 8 * j];
      fontcells::Ink ink = fontcells::measure_cell(colour->rgb.data(), colour->w, colour->h, i, j);
      font.widths[c] = fontcells::passes(ink) ? fontcells::ink_width(ink, colour->w) : 0;
      font.cellx[c] = i;
      font.celly[c] = j;
    }
  label(sheet, face, "the font pair as the demo sets it (spacing 1), over the sunset sky and the white fog", pad,
        texttop + 14);
  int ty = texttop + 24;
  int half = width / 2;
  // Backgrounds: a band around each sky's horizon.
  for (int y = 0; y < textrows * textrowh; y++)
    for (int x = 0; x < width; x++) {
      const Picture* bg = x < half ? sunset : fog;
      float fx = float(x % half) / float(half) * float(bg->w);
      float fy = float(bg->h) * (0.30f + 0.22f * float(y) / float(textrows * textrowh));
      uint8_t* p = sheet.px(x, ty + y);
      for (int c = 0; c < 3; c++) p[c] = uint8_t(std::lround(bg->at(fx, fy, c)));
    }
  const float white[3] = {1, 1, 1}, black[3] = {0, 0, 0};
  const float left = 20, right = float(half) + 20;
  set_text(sheet, font, "peace to", left, float(ty + 40), 72, white);
  set_text(sheet, font, "ondrisk", right, float(ty + 40), 72, white);
  set_text(sheet, font, "abcdefghijklm", left, float(ty + 108), 40, white);
  set_text(sheet, font, "nopqrstuvwxyz \xe5\xe4\xf6", right, float(ty + 108), 40, white);
  set_text(sheet, font, "0123456789", left, float(ty + 156), 40, white);
  set_text(sheet, font, "+!\"#&/()=?@$[]{}\\*';:_,.-", right, float(ty + 156), 40, white);
  set_text(sheet, font, "music   nimbrel ondrisk 04", left, float(ty + 200), 28, white);
  set_text(sheet, font, "visuals   nimbrel ondrisk 04", right, float(ty + 200), 28, white);
  set_text(sheet, font, "nbr", left, float(ty + 300), 120, black);
  set_text(sheet, font, "04", right, float(ty + 300), 120, black);
  set_text(sheet, font, "greetings at twenty pixels a cell", left + 420, float(ty + 290), 20, white);
  set_text(sheet, font, "greetings at twenty pixels a cell", right + 420, float(ty + 290), 20, white);

  FT_Done_Face(face);
  FT_Done_FreeType(ft);
  return imageio::writepng(argv[3], sheet.rgb.data(), sheet.w, sheet.h, 3) ? 0 : 1;
}
