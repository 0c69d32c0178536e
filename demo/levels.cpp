// Recorded level lookups and the level textures. The tables are read directly, with no
// preprocessing; each updater owns one static image and uploads it with vaneUpdatetexture, which
// leaves the texture bound on unit 0 with the other units off.
#include "demo/levels.h"

#include <cmath>
#include <cstdint>

#include "app/shell.h"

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

