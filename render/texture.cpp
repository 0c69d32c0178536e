// Texture records: textures from JPEG pictures, the generated textures (solid, blank, noise),
// per-frame re-uploads and the two textures that end the display set-up.
#include "render/texture.h"

#include <GL/glu.h>
#include <cstdlib>
#include <cstring>

#include "core/math.h"
#include "render/mipmap.h"
#include "render/progress.h"
#include "render/state.h"
#include "render/texture_create.h"

// The new texture stays bound to GL_TEXTURE_2D, which lets each caller upload straight after this
// call; binding another texture in between would send the pixels elsewhere.
Texture* newtexture(int32_t width, int32_t height, float s, float t, float r, int32_t flags) {
  Texture* texture = new Texture;
  glGenTextures(1, &texture->name);
  texture->s = s;
  texture->t = t;
  texture->r = r;
  texture->width = width;
  texture->height = height;
  texture->flags = flags;
  glBindTexture(GL_TEXTURE_2D, texture->name);
  return texture;
}

// Reads width x height x 4 bytes at the record's stored size; format chooses only the internal
// format, while the source is always RGBA bytes.
void uploadlevel0(const Texture* texture, GLint format, const uint8_t* pixels) {
  glTexImage2D(GL_TEXTURE_2D, 0, format, texture->width, texture->height, 0, GL_RGBA,
               GL_UNSIGNED_BYTE, pixels);
}

namespace {

// Chooses the mipmap builder for generated: SINC_CHAIN calls vaneMipmaps and GLU_CHAIN calls
// gluBuild2DMipmaps; in this file only vaneNoisetexture takes GLU_CHAIN.
enum Chain { SINC_CHAIN, GLU_CHAIN };

// The shared end of the generated textures: record, upload, one progress step.
Texture* generated(int32_t width, int32_t height, uint8_t* pixels, float s, float t, float r,
                   int32_t flags, Chain chain) {
  // TF_NOMIPMAP is tested on the masked flags, so the caller's bits outside TF_CREATEMASK never
  // affect the upload or the stored record.
  Texture* texture = newtexture(width, height, s, t, r, flags & TF_CREATEMASK);
  if (texture->flags & TF_NOMIPMAP) uploadlevel0(texture, GL_RGBA8, pixels);
  else if (chain == SINC_CHAIN) vaneMipmaps(width, height, pixels);
  else gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA8, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  vaneProgress();
  // The pixels are freed only after the upload, so they must come from malloc, as texels gives
  // them, and callers must not touch them afterwards.
  std::free(pixels);
  return texture;
}

uint8_t* texels(int32_t width, int32_t height) {
  // Sizes multiply in size_t because in int32_t 32768 x 32768 x 4 would pass 2^31. The bytes are
  // not cleared, so each caller writes all of them.
  return static_cast<uint8_t*>(std::malloc(size_t(width) * size_t(height) * 4));
}

Texture* displaytextures[2];  // made at the end of the display set-up; no scene uses them

}  // namespace

Texture* vaneSolidtexture(int32_t width, int32_t height, int32_t red, int32_t green, int32_t blue,
                          int32_t alpha, float s, float t, float r, int32_t flags) {
  uint8_t* pixels = texels(width, height);
  for (size_t i = 0; i < size_t(width) * size_t(height); i++) {
    pixels[i * 4 + 0] = uint8_t(red);
    pixels[i * 4 + 1] = uint8_t(green);
    pixels[i * 4 + 2] = uint8_t(blue);
    pixels[i * 4 + 3] = uint8_t(alpha);
  }
  return generated(width, height, pixels, s, t, r, flags, SINC_CHAIN);
}

Texture* vaneBlanktexture(int32_t width, int32_t height, float s, float t, float r,
                          int32_t flags) {
  uint8_t* pixels = texels(width, height);
  std::memset(pixels, 0, size_t(width) * size_t(height) * 4);
  return generated(width, height, pixels, s, t, r, flags, SINC_CHAIN);
}

Texture* vaneNoisetexture(int32_t width, int32_t height, int32_t low, int32_t high, float s,
                          float t, float r, int32_t flags) {
  uint8_t* pixels = texels(width, height);
  for (size_t i = 0; i < size_t(width) * size_t(height); i++) {
    // With low 64 and high 192, a non-negative vaneRand() adds 0 to 127, giving greys 64 to 191;
    // high itself is never reached.
    uint8_t grey = uint8_t(low + vaneRand() % (high - low));
    pixels[i * 4 + 0] = grey;
    pixels[i * 4 + 1] = grey;
    pixels[i * 4 + 2] = grey;
    pixels[i * 4 + 3] = 255;
  }
  return generated(width, height, pixels, s, t, r, flags, GLU_CHAIN);
}

Texture* vaneLoadtexture(const char* colour, const char* alpha, Pixelfunc callback, float a,
                         float b, float r, int32_t flags) {
  // Pictures are held to what this GL can take, within the loader's own bound.
  GLint largest = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
  // A failed or zero query leaves largest at 0 and the limit at LARGEST_PICTURE; a GL reporting
  // 2048, below that bound, gets 2048.
  picturelimit = largest > 0 && largest < LARGEST_PICTURE ? largest : LARGEST_PICTURE;

  int32_t w = 0, h = 0;
  uint8_t* pixels = vaneLoadpicture(colour, alpha, callback, &w, &h);
  int32_t W = vanePow2(w), H = vanePow2(h);
  // s keeps the picture's share of the padded width times the repeats: w 640 in W 1024 with a 2
  // gives 0.625 x 2 = 1.25.
  Texture* texture = newtexture(W, H, float(w) / float(W) * a, float(h) / float(H) * b, r,
                                flags & TF_CREATEMASK);
  // Both uploads read W x H texels, so the loaded buffer must already span the padded size.
  if (texture->flags & TF_NOMIPMAP) uploadlevel0(texture, GL_RGBA8, pixels);
  else gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA8, W, H, GL_RGBA, GL_UNSIGNED_BYTE, pixels);

  vaneProgress();
  return texture;
}

void vaneUpdatetexture(const Texture* texture, uint8_t* pixels) {
  // Binding on unit 0 makes the upload land in this texture; a mipmapped texture gets its chain
  // rebuilt by vaneBoxmipmaps.
  vaneBindtexture(texture, 0);
  if (texture->flags & TF_NOMIPMAP) uploadlevel0(texture, GL_RGBA8, pixels);
  else vaneBoxmipmaps(texture->width, texture->height, pixels);
}

void vaneUploadlevel(int32_t level, int32_t width, int32_t height, const uint8_t* pixels) {
  glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               pixels);
}

void vaneDisplaytextures() {
  // Flags 0 send both through vaneMipmaps, and each adds its own progress step through generated.
  for (Texture*& texture : displaytextures)
    texture = vaneSolidtexture(128, 128, 0, 0, 0, 0, 1.0f, 1.0f, 1.0f, 0);
}
