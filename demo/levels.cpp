// Recorded level lookups and the level textures. The tables are read directly, with no
// preprocessing; each updater owns one static image and uploads it with vaneUpdatetexture, which
// leaves the texture bound on unit 0 with the other units off.
#include "demo/levels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/core.h"
#include "core/math.h"
#include "demo/asset_setup.h"
#include "demo/recorded_levels.h"
#include "render/texture.h"
#include "render/overlay.h"
#include "render/state.h"

namespace {

// The three tables as they are compiled in: ticks records of width floats.
template <int32_t TICKS, int32_t WIDTH>
constexpr Leveltable table_of(const float (&values)[TICKS][WIDTH]) {
  return {&values[0][0], TICKS, WIDTH};
}

const Leveltable bands32 = table_of(rec_bands32);
const Leveltable bands4a = table_of(rec_bands4a);
const Leveltable bands4b = table_of(rec_bands4b);

uint8_t tobyte(float v) { return uint8_t(std::floor(255.0f * vaneClamp(v))); }

}  // namespace

float level_lookup(const Leveltable& table, float t, int32_t column) {
  // Patterns of 16 beats to ticks of 40 ms.
  float b = t * 16.0f / tempo * 60000.0f / 40.0f;
  float f = std::fmod(b, 1.0f);
  float fi = std::floor(b);
  // Clamped while still a float, so that no time, however far off, overflows the index.
  float last = float(table.ticks - 1);
  int32_t i0 = int32_t(std::fmin(std::fmax(fi, 0.0f), last));
  int32_t i1 = int32_t(std::fmin(std::fmax(fi + 1.0f, 0.0f), last));
  if (i0 == i1) return table.values[i0 * table.width + column];
  return (1.0f - f) * table.values[i0 * table.width + column] +
         f * table.values[i1 * table.width + column];
}

float rec_level32(float t, int32_t column) { return level_lookup(bands32, t, column); }
float rec_level4a(float t, int32_t column) { return level_lookup(bands4a, t, column); }
float rec_level4b(float t, int32_t column) { return level_lookup(bands4b, t, column); }

namespace {

uint8_t barcolumns[64];  // the grey of every column of the last update_levelbars

}  // namespace

void update_levelbars(float t, float scale, float offset) {
  static uint8_t image[16][64][4];
  for (int32_t x = 0; x < 64; x++) {
    uint8_t g = tobyte((rec_level32(t, 4 + x / 4) - 0.1f) * scale + offset);
    barcolumns[x] = g;
    for (int32_t y = 0; y < 16; y++)
      for (int32_t k = 0; k < 4; k++) image[y][x][k] = g;
  }
  vaneUpdatetexture(levelbars, &image[0][0][0]);
}

bool levelbars_span(int32_t width, int32_t height, int32_t* first, int32_t* last) {
  // Smaller than the texture, the bars would be read from its smaller mipmap levels: no span.
  if (width < 64 || height < 16) {
    *first = 0, *last = width - 1;
    return true;
  }
  // Pixel x reads the two columns around u = (x + 0.5) / width * 64 - 0.5, wrapping; one more
  // column each way covers the rounding of the GL's own arithmetic.
  *first = width, *last = -1;
  for (int32_t x = 0; x < width; x++) {
    const int32_t u = int32_t(std::floor((float(x) + 0.5f) / float(width) * 64.0f - 0.5f));
    bool lit = false;
    for (int32_t c = u - 1; c <= u + 2 && !lit; c++) lit = barcolumns[(c % 64 + 64) % 64] != 0;
    if (!lit) continue;
    *first = std::min(*first, x);
    *last = x;
  }
  return *last >= 0;
}

void overlay_levelbars(const Texture* light) {
  // Quiet columns are zero and add nothing: the pass keeps to the span of the others, or is
  // left out.
  int32_t viewport[4], first = 0, last = 0;
  vaneViewportrect(viewport);
  if (!levelbars_span(viewport[2], viewport[3], &first, &last)) return;
  vaneScissorcolumns(first, last + 1);
  vaneOverlaycombine(levelbars, 0, light, 0, RF_MUL, 1.0f, 1.0f, 1.0f, 1.0f, RF_ADD);
  vaneScissoroff();
}

void update_levelhistory(float t, float scale, float offset, float step, const float colour[3]) {
  static uint8_t image[64][16][4];
  for (int32_t y = 0; y < 64; y++) {
    float u = t + float(y - 32) * step;
    float level = rec_level4a(u, 3) + rec_level4a(u, 2);
    int32_t v = tobyte(level * scale + offset);
    uint8_t rgba[4] = {uint8_t(std::floor(float(v) * colour[0])),
                       uint8_t(std::floor(float(v) * colour[1])),
                       uint8_t(std::floor(float(v) * colour[2])), 255};
    for (int32_t x = 0; x < 16; x++)
      for (int32_t k = 0; k < 4; k++) image[y][x][k] = rgba[k];
  }
  vaneUpdatetexture(levelhistory, &image[0][0][0]);
}

void update_levelgrid(float t, float scale, float offset, float step) {
  static uint8_t image[16][64][4];
  for (int32_t y = 0; y < 16; y++)
    for (int32_t x = 0; x < 64; x++) {
      float level = rec_level32(t + float(y) * step, 4 + x / 4);
      int32_t r = tobyte(offset + scale * (level - 0.3f));
      uint8_t* p = image[y][x];
      p[0] = uint8_t(r);
      p[1] = uint8_t(std::floor(0.8f * float(r)));
      p[2] = uint8_t(std::floor(0.7f * float(r)));
      p[3] = uint8_t(r);
    }
  vaneUpdatetexture(levelbars, &image[0][0][0]);
}

void update_levelnoise(float t, float scale, float offset) {
  static uint8_t image[32][32][4];
  static float cells[1024];
  static bool drawn = false;
  if (!drawn) {
    for (float& r : cells) r = vaneRandf();
    drawn = true;
  }
  // A new choice of lit cells every quarter pattern; within it only their brightness follows
  // the music. The shift is taken modulo 1024 the positive way, so times before 0 work too.
  int64_t k = int64_t(std::floor(4.0f * t));
  int64_t shift = ((75 * k) % 1024 + 1024) % 1024;
  uint8_t g = tobyte(offset + scale * rec_level4b(t, 1));
  for (int32_t y = 0; y < 32; y++)
    for (int32_t x = 0; x < 32; x++) {
      bool lit = cells[(x + 32 * y + shift) % 1024] > 0.5f;
      uint8_t* p = image[y][x];
      p[0] = p[1] = p[2] = lit ? g : 0;
      p[3] = 255;
    }
  vaneUpdatetexture(blanktex32, &image[0][0][0]);
}
