// Font loading, glyph measuring and text drawing.
#include "render/font.h"

#include <GL/gl.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "core/core.h"
#include "render/state.h"

const char FONT_CHARSET[65] =
    "abcdefghijklmnopqrstuvwxyz"
    "\xE5\xE4\xF6"
    "0123456789"
    "+!\"#&/()=?@$[]{}\\*';:_,.-";

namespace {

char textbuffer[TEXT_BUFFER];

// A pixel has ink when its red byte is above this.
constexpr uint8_t INK = 8;

bool column_has_ink(const uint8_t* rgb, int32_t w, int32_t x, int32_t y0, int32_t rows) {
  for (int32_t y = y0; y < y0 + rows; y++)
    if (rgb[(size_t(y) * w + x) * 3] > INK) return true;
  return false;
}

}  // namespace

void font_measure(Font* font, const uint8_t* rgb, int32_t w, int32_t h, const char* set) {
  for (int32_t c = 0; c < 256; c++) {
    font->widths[c] = 0.0f;
    font->origins[c][0] = font->origins[c][1] = font->origins[c][2] = 0.0f;
  }
  const int32_t cellw = w / 8, cellh = h / 8;
  for (int32_t j = 0; j < 8; j++)
    for (int32_t k = 0; k < 8; k++) {
      int32_t c = uint8_t(set[k + 8 * j]);
      font->origins[c][0] = float(k) * 0.125f;
      font->origins[c][1] = float(j) * 0.125f;
      font->origins[c][2] = 0.0f;
      const int32_t x0 = int32_t(int64_t(k) * w / 8), y0 = int32_t(int64_t(j) * h / 8);
      int32_t start = -1, end = -1;
      for (int32_t l = 0; l < cellw && start < 0; l++)
        if (column_has_ink(rgb, w, x0 + l, y0, cellh)) start = l;
      for (int32_t l = cellw - 1; l >= 0 && end < 0; l--)
        if (column_has_ink(rgb, w, x0 + l, y0, cellh)) end = l;
      if (start == -1 || end == -1 || start == end)
        vaneFatalf("les erreurs du not finding le start/end of font no %i, start=%i, end=%i", c, start,
                   end);
      font->widths[c] = float(end - start) / (float(w) * 0.125f);
    }
}

Font* vaneLoadfont(const char* colour, const char* alpha, Pixelfunc callback, const char* set) {
  Font* font = static_cast<Font*>(std::malloc(sizeof(Font)));
  font->texture = vaneLoadtexture(colour, alpha, callback, 1.0f, 1.0f, 1.0f, 0);
  // Only the colour image is measured; the alpha image just shapes the glyphs on screen.
  int32_t w = 0, h = 0;
  uint8_t* rgb = vaneLoadjpeg(colour, &w, &h);
  font_measure(font, rgb, w, h, set);
  std::free(rgb);
  return font;
}

void vaneText(Font* font, float x, float y, float angle, float size, float spacing, int32_t centre,
              const float (*colours)[4], int32_t flags, const char* format, ...) {
  vanePushall();
  vaneOverlaymode(flags | RF_NOCULL | RF_NODEPTH);
  glRotatef(angle, 0.0f, 0.0f, 1.0f);
  glTranslatef(x, y, 0.0f);
  glScalef(size, size, 1.0f);
  vaneBindtexture(font->texture, flags);
  // Bounded: a longer text is cut at the buffer's end rather than written past it.
  va_list args;
  va_start(args, format);
  std::vsnprintf(textbuffer, sizeof textbuffer, format, args);
  va_end(args);
  vaneDrawstring(font, spacing, centre, colours, textbuffer);
  vanePopall();
  // The attribute stack brings back the caller's colour; text always leaves opaque white, as
  // vaneDrawstring does, so what is drawn next does not depend on the driver.
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

void vaneDrawstring(Font* font, float spacing, int32_t centre, const float (*colours)[4], const char* text) {
  if (centre) {
    // Half the advance of the whole string, summed in float as it goes.
    float sum = 0.0f;
    for (const char* s = text; *s; s++) {
      uint8_t c = uint8_t(*s);
      sum += c == ' ' ? 0.5f : (font->widths[c] + 0.05f) * spacing;
    }
    glTranslatef(-sum, 0.0f, 0.0f);
  }
  for (int32_t i = 0; text[i]; i++) {
    uint8_t c = uint8_t(text[i]);
    if (c == ' ') {
      glTranslatef(1.0f, 0.0f, 0.0f);
      continue;
    }
    float g = font->widths[c] + 0.05f;
    float u = font->origins[c][0], v = font->origins[c][1];
    if (colours) glColor4fv(colours[i]);
    if (i == 0) glTranslatef(1.0f, 0.0f, 0.0f);
    glPushMatrix();
    glTranslatef(g - 1.0f, 0.0f, 0.0f);
    glBegin(GL_QUADS);
    glTexCoord2f(u, v);
    glVertex2f(-1.0f, 1.0f);
    glTexCoord2f(u + 0.125f, v);
    glVertex2f(1.0f, 1.0f);
    glTexCoord2f(u + 0.125f, v + 0.125f);
    glVertex2f(1.0f, -1.0f);
    glTexCoord2f(u, v + 0.125f);
    glVertex2f(-1.0f, -1.0f);
    glEnd();
    glPopMatrix();
    glTranslatef(2.0f * spacing * g, 0.0f, 0.0f);
  }
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}
