// The proportional bitmap font: an image of 8 x 8 glyph cells with a separate alpha image. The
// width of every glyph is measured from the colour image when the font is loaded; strings are
// drawn as one textured quad per glyph, advancing by the measured width.
#pragma once
#include <cstdint>

#include "render/texture.h"

struct Font {
  Texture* texture;         // the glyph image with its alpha
  float widths[256];        // per code: ink width as a fraction of the cell width; 0 if not in the set
  float origins[256][3];    // per code: (u, v) of the cell's corner at texture row 0, and 0
};

// The 64 codes of the glyph cells in row-major order (Latin-1): lower-case letters, the three
// Nordic letters, digits and punctuation. There are no capitals; the space has no cell.
extern const char FONT_CHARSET[65];

constexpr int32_t TEXT_BUFFER = 8000;  // bytes of the formatted text, the terminating zero included

// Loads the glyph texture (one progress step) and measures every glyph of the 64-code set.
Font* vaneLoadfont(const char* colour, const char* alpha, Pixelfunc callback, const char* set);
// Measures the glyphs of an RGB image of w x h pixels into the font's widths and origins; a cell
// without ink, or with ink in one column only, is fatal.
void font_measure(Font* font, const uint8_t* rgb, int32_t w, int32_t h, const char* set);

// Formats printf-style (a text longer than 7999 bytes is cut) and draws it in the 2D overlay
// state: rotated by angle degrees, then moved to (x, y), then scaled by size.
void vaneText(Font* font, float x, float y, float angle, float size, float spacing, int32_t centre,
              const float (*colours)[4], int32_t flags, const char* format, ...)
    __attribute__((format(printf, 10, 11)));
// Draws a string in the current modelview frame, one unit being half a glyph cell; colours, if
// given, hold one entry per character position, spaces included. Leaves the colour opaque white.
void vaneDrawstring(Font* font, float spacing, int32_t centre, const float (*colours)[4], const char* text);
