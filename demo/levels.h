// The music as light: lookups into the recorded level tables (one record per 40 ms tick of the
// track) and the four small textures refilled from them every frame.
#pragma once
#include <cstdint>

struct Texture;

// A recorded level table: ticks records of width floats each, one record per 40 ms.
struct Leveltable {
  const float* values;
  int32_t ticks;
  int32_t width;
};

// The level of one column at time t (patterns), interpolated between the two ticks around it;
// times before the first tick read the first record, times after the last the last record.
float level_lookup(const Leveltable& table, float t, int32_t column);

float rec_level32(float t, int32_t column);  // bands of rec_bands32 (columns 4 to 19 are read)
float rec_level4a(float t, int32_t column);  // rec_bands4a (columns 2 and 3)
float rec_level4b(float t, int32_t column);  // rec_bands4b (column 1)

// Grey bars of bands 4..19 into levelbars (four columns each), transparent where quiet.
void update_levelbars(float t, float scale, float offset);
// The columns of a viewport `width` x `height` pixels where the bars of the last update_levelbars,
// drawn across it from s = 0 to 1, can be other than zero: first to last. False when nowhere
// (every column quiet).
bool levelbars_span(int32_t width, int32_t height, int32_t* first, int32_t* last);
// The bars of the last update_levelbars times `light` (the two-texture combine RF_MUL), added
// over the viewport (vaneOverlaycombine, brightness 1, unscaled), drawn only where they are lit.
void overlay_levelbars(const Texture* light);
// The sum of rec_level4a columns 2 and 3 over 64 steps of `step` patterns around t (32 before,
// 31 after) into the rows of levelhistory, tinted by colour.
void update_levelhistory(float t, float scale, float offset, float step, const float colour[3]);
// Bands 4..19 over 16 steps of `step` patterns from t into levelbars, warm and alpha by level.
void update_levelgrid(float t, float scale, float offset, float step);
// Random cells of blanktex32 lit by rec_level4b column 1; a new set of cells every quarter pattern.
void update_levelnoise(float t, float scale, float offset);
