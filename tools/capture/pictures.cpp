// Pictures: frames as PNG files (libpng, straight from GL's bottom-first RGBA rows), and the
// storyboard sheet with its labels drawn in a small dot font of its own.
#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <functional>
#include <algorithm>

#include "tools/capture/capture.h"

namespace {

// ---- PNG --------------------------------------------------------------------------------------

struct Pngerror {
  std::jmp_buf jump;
  char text[200];
  int writeerror;  // errno of a failed write, 0 while every write succeeded
};

void pngfail(png_structp png, png_const_charp message) {
  Pngerror* e = static_cast<Pngerror*>(png_get_error_ptr(png));
  std::snprintf(e->text, sizeof e->text, "%s", message);
  std::longjmp(e->jump, 1);
}

// libpng's writes, keeping the system's reason when one fails.
void pngwrite(png_structp png, png_bytep bytes, png_size_t length) {
  FILE* file = static_cast<FILE*>(png_get_io_ptr(png));
  if (std::fwrite(bytes, 1, length, file) != length) {
    static_cast<Pngerror*>(png_get_error_ptr(png))->writeerror = errno ? errno : EIO;
    png_error(png, "Write Error");
  }
}

void pngflush(png_structp png) { std::fflush(static_cast<FILE*>(png_get_io_ptr(png))); }

// ---- the label font: 5 x 7 dots a character -----------------------------------------------------

struct Glyph {
  char c;
  const char* rows[7];
};
const Glyph GLYPHS[] = {
    {'0', {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "}},
    {'1', {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
    {'3', {"#####", "   # ", "  #  ", "   # ", "    #", "#   #", " ### "}},
    {'4', {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "}},
    {'5', {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "}},
    {'6', {"  ## ", " #   ", "#    ", "#### ", "#   #", "#   #", " ### "}},
    {'7', {"#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "}},
    {'8', {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "}},
    {'9', {" ### ", "#   #", "#   #", " ####", "    #", "   # ", " ##  "}},
    {'.', {"     ", "     ", "     ", "     ", "     ", " ##  ", " ##  "}},
    {':', {"     ", " ##  ", " ##  ", "     ", " ##  ", " ##  ", "     "}},
    {'-', {"     ", "     ", "     ", "#####", "     ", "     ", "     "}},
    {'(', {"   # ", "  #  ", " #   ", " #   ", " #   ", "  #  ", "   # "}},
    {')', {" #   ", "  #  ", "   # ", "   # ", "   # ", "  #  ", " #   "}},
    {'s', {"     ", "     ", " ####", "#    ", " ### ", "    #", "#### "}},
    {'p', {"     ", "     ", "#### ", "#   #", "#### ", "#    ", "#    "}},
};
constexpr int GLYPH_W = 5, GLYPH_H = 7, GLYPH_ADVANCE = 6;

const uint8_t SHEET_BACKGROUND[3] = {24, 24, 24};
const uint8_t LABEL_INK[3] = {220, 220, 220};

const Glyph* glyphof(char c) {
  for (const Glyph& g : GLYPHS)
    if (g.c == c) return &g;
  return nullptr;  // a space, or a character the font lacks: left blank
}

int labelheight(int scale) { return (GLYPH_H + 4) * scale; }
int gapof(int scale) { return 2 * scale; }

// Where a cell's picture goes: columns in two groups of three (a band each), rows of two bands.
void cellplace(const Storyboard& s, int cell, int* x, int* y) {
  const int gap = gapof(s.scale);
  const int column = cell % CAPTURE_SHEETCOLUMNS, row = cell / CAPTURE_SHEETCOLUMNS;
  *x = gap + column * (s.cellwidth + gap) + (column >= CAPTURE_SHEETCOLUMNS / 2 ? 2 * gap : 0);
  *y = gap + row * (s.cellheight + labelheight(s.scale) + gap);
}

void drawtext(Storyboard* s, int x, int y, const std::string& text) {
  for (char c : text) {
    if (const Glyph* g = glyphof(c)) {
      for (int gy = 0; gy < GLYPH_H; gy++) {
        for (int gx = 0; gx < GLYPH_W; gx++) {
          if (g->rows[gy][gx] != '#') continue;
          for (int dy = 0; dy < s->scale; dy++) {
            for (int dx = 0; dx < s->scale; dx++) {
              int px = x + gx * s->scale + dx, py = y + gy * s->scale + dy;
              if (px < 0 || py < 0 || px >= s->width || py >= s->height) continue;
              std::memcpy(&s->rgb[(size_t(py) * s->width + px) * 3], LABEL_INK, 3);
            }
          }
        }
      }
    }
    x += GLYPH_ADVANCE * s->scale;
  }
}

}  // namespace

namespace {

// Writes a PNG of RGB rows; `row(y)` gives the top-down row y with `components` bytes a pixel
// (3, or 4 whose last byte is dropped).
bool writerows(const std::string& path, int width, int height, int components, bool fast,
               const std::function<const uint8_t*(int)>& row, std::string* error) {
  // Messages name the output, not the partial file it is written as, and the system's reason
  // for a failed write ("No space left on device"), not libpng's "Write Error".
  const std::string name = capture_outputname(path);
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    *error = "cannot write " + name + ": " + std::strerror(errno);
    return false;
  }
  Pngerror e{};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &e, pngfail, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    std::fclose(file);
    *error = "cannot write " + name + ": out of memory";
    return false;
  }
  if (setjmp(e.jump)) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    *error = "cannot write " + name + ": " + (e.writeerror ? std::strerror(e.writeerror) : e.text);
    return false;
  }
  png_set_write_fn(png, file, pngwrite, pngflush);
  if (fast) png_set_compression_level(png, 1);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  if (components == 4) png_set_filler(png, 0, PNG_FILLER_AFTER);
  for (int y = 0; y < height; y++) png_write_row(png, const_cast<png_bytep>(row(y)));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  const bool written = !std::ferror(file);
  if (std::fclose(file) != 0 || !written) {
    *error = "cannot write " + name + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace

bool capture_writepng(const std::string& path, const uint8_t* rgba, int width, int height, bool fast,
                      std::string* error) {
  // GL's rows come bottom first; the file's top first.
  return writerows(path, width, height, 4, fast,
                   [&](int y) { return rgba + size_t(height - 1 - y) * width * 4; }, error);
}

void capture_sheetinit(Storyboard* s, int cellwidth, int cellheight, int cells) {
  s->cellwidth = cellwidth;
  s->cellheight = cellheight;
  s->cells = cells;
  s->scale = std::max(1, (cellheight + 60) / 120);
  const int gap = gapof(s->scale);
  const int rows = (cells + CAPTURE_SHEETCOLUMNS - 1) / CAPTURE_SHEETCOLUMNS;
  s->width = gap + CAPTURE_SHEETCOLUMNS * (cellwidth + gap) + 2 * gap;
  s->height = gap + rows * (cellheight + labelheight(s->scale) + gap);
  s->rgb.resize(size_t(s->width) * s->height * 3);
  for (size_t i = 0; i < s->rgb.size(); i += 3) std::memcpy(&s->rgb[i], SHEET_BACKGROUND, 3);
}

void capture_sheetput(Storyboard* s, int cell, const uint8_t* rgba, const std::string& label) {
  int x0, y0;
  cellplace(*s, cell, &x0, &y0);
  for (int y = 0; y < s->cellheight; y++) {
    const uint8_t* from = rgba + size_t(s->cellheight - 1 - y) * s->cellwidth * 4;  // GL rows: bottom first
    uint8_t* to = &s->rgb[(size_t(y0 + y) * s->width + x0) * 3];
    for (int x = 0; x < s->cellwidth; x++) {
      to[3 * x] = from[4 * x];
      to[3 * x + 1] = from[4 * x + 1];
      to[3 * x + 2] = from[4 * x + 2];
    }
  }
  drawtext(s, x0 + s->scale, y0 + s->cellheight + 2 * s->scale, label);
}

bool capture_sheetwrite(const Storyboard& s, const std::string& path, std::string* error) {
  return writerows(path, s.width, s.height, 3, false,
                   [&](int y) { return &s.rgb[size_t(y) * s.width * 3]; }, error);
}

std::vector<int32_t> capture_sheettimes(int32_t fromms, int32_t toms) {
  std::vector<int32_t> times;
  for (int band = 0; band < CAPTURE_BANDCOUNT; band++) {
    const int32_t bandend = band + 1 < CAPTURE_BANDCOUNT ? capturebandms[band + 1] : captureendms;
    const int32_t start = std::max(capturebandms[band], fromms);
    const int32_t end = std::min(bandend, toms) - 1;  // the last millisecond shown
    if (end < start) continue;  // the band lies outside the range
    times.push_back(start);
    times.push_back(start + (end - start) / 2);
    times.push_back(end);
  }
  return times;
}
