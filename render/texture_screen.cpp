// Render-target textures: the screen texture, the halving screen pyramid and the list of
// fractional screen sizes that screen copies go into.
#include <cstdlib>
#include <cstring>

#include "core/core.h"
#include "render/progress.h"
#include "render/state.h"
#include "render/texture.h"
#include "render/texture_create.h"

namespace {

// The share of a target-sized texture that a copy of the letterboxed screen fills: the exact
// letterbox height, not whole rows.
float screenscale_s() { return float(screenwidth) / float(targetwidth); }
float screenscale_t() { return vaneLetterboxexact() / float(targetheight); }

uint8_t* zeros(int32_t width, int32_t height) {
  return static_cast<uint8_t*>(std::calloc(size_t(width) * size_t(height), 4));
}

}  // namespace

GLint vaneScreenformat() {
  GLint red = 0, green = 0, blue = 0, alpha = 0;
  glGetIntegerv(GL_RED_BITS, &red);
  glGetIntegerv(GL_GREEN_BITS, &green);
  glGetIntegerv(GL_BLUE_BITS, &blue);
  glGetIntegerv(GL_ALPHA_BITS, &alpha);
  return red + green + blue + alpha >= 32 ? GL_RGBA8 : GL_RGB8;
}

Texture* vaneScreentexture() {
  uint8_t* pixels = zeros(targetwidth, targetheight);
  // Render targets are always clamped and never mipmapped: the flags are stored as they are.
  Texture* texture = newtexture(targetwidth, targetheight, screenscale_s(), screenscale_t(), 1.0f,
                                TF_CLAMP | TF_NOMIPMAP);
  uploadlevel0(texture, vaneScreenformat(), pixels);
  vaneProgress();
  std::free(pixels);
  return texture;
}

Texlist* vaneScreenpyramid() {
  int32_t w = targetwidth, h = targetheight;
  GLint format = vaneScreenformat();
  uint8_t* pixels = zeros(w, h);  // one buffer of zeros serves every level

  int32_t count = 0;
  for (int32_t lw = w, lh = h; lw + lh > 5; lw /= 2, lh /= 2) count++;
  Texlist* list = new Texlist{count, new Texture[size_t(count)]};
  for (int32_t i = 0; i < count; i++, w /= 2, h /= 2) {
    // Every level keeps the screen's share of the full-size target.
    Texture* level = newtexture(w, h, screenscale_s(), screenscale_t(), 1.0f, TF_NOMIPMAP);
    uploadlevel0(level, format, pixels);
    list->textures[i] = *level;
    delete level;
  }
  std::free(pixels);
  return list;
}

Texlist* vaneScreenlist(int32_t count, const float colour[4]) {
  int32_t sw = screenwidth, sh = vaneLetterboxheight();
  int32_t bw = vanePow2(sw), bh = vanePow2(sh);
  uint8_t* pixels = static_cast<uint8_t*>(std::malloc(size_t(bw) * size_t(bh) * 4));
  uint8_t fill[4];
  for (int c = 0; c < 4; c++) fill[c] = uint8_t(int32_t(colour[c] * 255.0f));
  for (size_t i = 0; i < size_t(bw) * size_t(bh); i++) std::memcpy(pixels + i * 4, fill, 4);

  GLint format = vaneScreenformat();
  Texlist* list = new Texlist{count, new Texture[size_t(count)]};
  for (int32_t i = 1; i <= count; i++) {
    int32_t wi = int32_t(float(sw) / float(i)), hi = int32_t(float(sh) / float(i));
    int32_t width = vanePow2(wi), height = vanePow2(hi);
    Texture* texture = newtexture(width, height, float(wi) / float(width),
                                  float(hi) / float(height), 1.0f, TF_NOMIPMAP);
    uploadlevel0(texture, format, pixels);
    list->textures[i - 1] = *texture;
    delete texture;
  }
  std::free(pixels);
  return list;
}
