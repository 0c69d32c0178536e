// Test helpers for the rendering toolkit: small textures of known texels made directly with GL
// (no mipmaps, no progress steps), and pixel checks on read-back frames.
#pragma once
#include <GL/gl.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "render/state.h"
#include "render/texture.h"
#include "tests/support/gl_fixture.h"

namespace rendertex {

// A width x height texture from RGBA bytes (row 0 first), stored without mipmaps; `flags` are
// the record's own bits (TF_NOMIPMAP is always added), s and t its scale.
inline Texture* make(int width, int height, const std::vector<uint8_t>& rgba, float s = 1.0f,
                     float t = 1.0f, int32_t flags = 0) {
  Texture* tex = new Texture{0, s, t, 1.0f, width, height, flags | TF_NOMIPMAP};
  glGenTextures(1, &tex->name);
  glBindTexture(GL_TEXTURE_2D, tex->name);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               rgba.data());
  return tex;
}

// A 4 x 4 texture of one colour.
inline Texture* solid(uint8_t r, uint8_t g, uint8_t b, uint8_t a, int32_t flags = 0) {
  std::vector<uint8_t> px;
  for (int i = 0; i < 16; i++) px.insert(px.end(), {r, g, b, a});
  return make(4, 4, px, 1.0f, 1.0f, flags);
}

// Fills the whole current viewport with one colour, no texture, no blending.
inline void fill(float r, float g, float b, float a) {
  vanePushall();
  vaneOverlaymode(0);
  vaneNotexture();
  glColor4f(r, g, b, a);
  vaneQuad();
  vanePopall();
}

// The default state with no render target, the whole w x h window as the viewport, colour and
// depth cleared to 0: where each rendering test starts.
inline void clearwindow(int w, int h) {
  vaneResetstate(nullptr);
  glViewport(0, 0, w, h);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Expects the pixel at (x, y) to be (r, g, b, a) within tol; a < 0 skips alpha.
inline void expectpixel(const gltest::Frame& f, int x, int y, int r, int g, int b, int a = -1,
                        int tol = 2) {
  const uint8_t* p = f.at(x, y);
  EXPECT_NEAR(p[0], r, tol) << "red at " << x << "," << y;
  EXPECT_NEAR(p[1], g, tol) << "green at " << x << "," << y;
  EXPECT_NEAR(p[2], b, tol) << "blue at " << x << "," << y;
  if (a >= 0) {
    EXPECT_NEAR(p[3], a, tol) << "alpha at " << x << "," << y;
  }
}

}  // namespace rendertex
