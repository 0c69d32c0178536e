// Texture records: creating, uploading and re-uploading GL textures.
//
// Every picture lives in a Texture: a GL texture name with the texture-matrix scale that maps
// coordinates 0..1 onto the part of the (power-of-two, padded) texture that holds the picture,
// the stored size, and the flags every bind adds. Textures are created during the start-up, from
// JPEG assets, filled with one colour, cleared, filled with grey noise, or as render targets for
// screen copies; they are never freed. vaneUpdatetexture re-uploads pixels every frame.
//
// Pixels are 4 bytes per texel, R, G, B, A, rows tightly packed, row 0 first; row 0 is uploaded
// at texture coordinate t = 0. Sizes are powers of two. Creation flags keep only TF_NOMIPMAP and
// TF_REFLECTION. Main thread only, GL context current.
#pragma once
#include <cstdint>

#include <GL/gl.h>

#include "assets/picture.h"

struct Texture {
  uint32_t name;    // GL texture name
  float s, t, r;    // texture-matrix scale: the picture's share of the texture, times repeats
  int32_t width;    // stored level 0 in texels (a power of two)
  int32_t height;
  int32_t flags;    // render-flags bits that every bind ORs in
};

// A count and a contiguous array of that many records: screen pyramids and lists.
struct Texlist {
  int32_t count;
  Texture* textures;
};

// ---- images (the pictures come from assets/picture.h) ---------------------------------------
// A texture from a colour asset, an alpha asset (its red channel becomes alpha), or both, with
// an optional pixel callback; a and b repeat the picture across and down, r is the third scale.
// One progress step.
Texture* vaneLoadtexture(const char* colour, const char* alpha, Pixelfunc callback, float a,
                         float b, float r, int32_t flags);

// ---- generated textures (width and height are powers of two, used as given) -----------------
Texture* vaneSolidtexture(int32_t width, int32_t height, int32_t red, int32_t green, int32_t blue,
                          int32_t alpha, float s, float t, float r, int32_t flags);
Texture* vaneBlanktexture(int32_t width, int32_t height, float s, float t, float r,
                          int32_t flags);  // filled with (0, 0, 0, 0)
// Greys low + (vaneRand() mod (high - low)), opaque, drawn texel by texel from the generator.
Texture* vaneNoisetexture(int32_t width, int32_t height, int32_t low, int32_t high, float s,
                          float t, float r, int32_t flags);

// ---- render targets --------------------------------------------------------------------------
GLint vaneScreenformat();       // GL_RGBA8 when the frame buffer has 32 bits or more, else GL_RGB8
Texture* vaneScreentexture();   // targetwidth x targetheight, clamped, no mipmaps
Texlist* vaneScreenpyramid();   // halving levels from the target size down to w + h <= 5
Texlist* vaneScreenlist(int32_t count, const float colour[4]);  // the screen at 1/1 .. 1/count

// Replaces a texture's pixels (the buffer may be overwritten by the mipmap chain).
void vaneUpdatetexture(const Texture* texture, uint8_t* pixels);
// Uploads one level of the bound texture from width x height RGBA pixels: for textures whose
// levels their owner makes itself.
void vaneUploadlevel(int32_t level, int32_t width, int32_t height, const uint8_t* pixels);

// The two 128 x 128 textures of (0, 0, 0, 0) that end the display set-up: the progress bar's
// first two steps. No scene uses them.
void vaneDisplaytextures();
