// Screen copies and full-screen passes.
#include "render/passes.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>

#include "core/core.h"
#include "render/render_local.h"
#include "render/state.h"

const float ghostscales[16] = {1.0f, 1.75f, -1.5f, -1.0f, 1.5f, -1.75f, -1.25f, 1.25f,
                               1.0f, 1.0f,  1.0f,  1.0f,  1.0f, 1.0f,   1.0f,   1.0f};

namespace {

// One GL_POLYGON of half-size c, counter-clockwise from the lower left, showing the texture's
// 0..1 moved by (dx, dy): on unit 0 (units = 1) or on units 0 and 1 (units = 2).
void polygon(float c, float dx, float dy, int units) {
  screenquad(GL_POLYGON, SCREEN_CORNERS, c, dx, dy, units);
}

// What a full-screen pass needs off: lighting, fog, depth, culling, coordinate generation.
void passstate() {
  glDisable(GL_LIGHTING);
  glDisable(GL_FOG);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_TEXTURE_GEN_S);
  glDisable(GL_TEXTURE_GEN_T);
}

// Blending off for the first tap of a pass, (ONE, ONE) for the others.
void tapblend(int32_t j) {
  if (j == 0) {
    glDisable(GL_BLEND);
  } else {
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
  }
}

void clearcolour() {
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
}

}  // namespace

void vaneCopyscreen(const Texture* texture) {
  vaneBindtexture(texture, 0);
  glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, GLsizei(float(texture->width) * texture->s),
                      GLsizei(float(texture->height) * texture->t));
}

void vaneBlurcombine(const Texture* a, const Texture* b, float grey, float threshold,
                     int32_t flags) {
  glColor4f(grey, grey, grey, threshold);

  loadunit(0, b, flags, GL_COMBINE_ARB);
  glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_REPLACE);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB_ARB, GL_TEXTURE);
  glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB_ARB, GL_SRC_COLOR);
  glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA_ARB, GL_SUBTRACT_ARB);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA_ARB, GL_TEXTURE);
  glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA_ARB, GL_SRC_ALPHA);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_ALPHA_ARB, GL_PRIMARY_COLOR_ARB);
  glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA_ARB, GL_SRC_ALPHA);

  loadunit(1, a, flags, GL_COMBINE_ARB);
  glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_MODULATE);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB_ARB, GL_TEXTURE);
  glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB_ARB, GL_SRC_COLOR);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB_ARB, GL_PRIMARY_COLOR_ARB);
  glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB_ARB, GL_SRC_COLOR);
  glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA_ARB, GL_REPLACE);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA_ARB, GL_PREVIOUS_ARB);
  glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA_ARB, GL_SRC_ALPHA);
  glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA_ARB, GL_SRC_ALPHA);

  texscalematrix(1, a);
  texscalematrix(0, b);
}

void vaneBlurchain(const Texlist* list) {
  Texture* level = list->textures;
  // Three blurred levels after the copy; a shorter list gets as many as it has room for.
  int32_t levels = list->count - 1 < 3 ? list->count - 1 : 3;
  if (levels < 0) return;
  vaneCopyscreen(&level[0]);
  vanePushall();
  for (int32_t i = 0; i < levels; i++) {
    rendertarget = &level[i + 1];
    vaneOrtho();
    vaneBlurcombine(&level[i], &level[0], 0.25f, 0.25f * float(i + 1), TF_CLAMP);
    passstate();
    for (int32_t j = 0; j < 4; j++) {
      double theta = j * M_PI / 2 + M_PI / 4;
      float dx = float(std::sin(theta)) / float(level[i + 1].width);
      float dy = float(std::cos(theta)) / float(level[i + 1].height);
      tapblend(j);
      polygon(1.0f, dx, dy, 2);
    }
    vaneCopyscreen(&level[i + 1]);
  }
  vanePopall();
}

void vaneGlow(const Texlist* pyramid, int32_t passes, float radius, int32_t n,
              const float colour[4]) {
  Texture* level = pyramid->textures;
  vaneCopyscreen(&level[0]);
  vanePushall();
  float w = 1.0f / float(n);
  for (int32_t i = 0; i + 1 < pyramid->count; i++) {
    rendertarget = &level[i + 1];
    vaneOrtho();
    // The first tap, unblended over the whole target area, sets every texel that the copy takes,
    // so the clear only decides what the frame buffer holds outside the last level's area when
    // the glow returns: nothing. One clear of the frame buffer before the last level leaves it as
    // a clear before every level would, without clearing the whole buffer for each tiny level.
    if (i + 2 == pyramid->count) clearcolour();
    vaneBindtexture(&level[i], TF_CLAMP);
    passstate();
    glDepthMask(GL_FALSE);
    if (i == 0)
      glColor4f(colour[0] * w, colour[1] * w, colour[2] * w, colour[3] * w);
    else
      glColor4f(w, w, w, w);
    for (int32_t j = 0; j < n; j++) {
      double theta = 2 * M_PI * j / n;
      float dx = float(std::sin(theta)) * radius / float(level[i + 1].width);
      float dy = float(std::cos(theta)) * radius / float(level[i + 1].height);
      tapblend(j);
      polygon(1.0f, dx, dy, 1);
    }
    vaneCopyscreen(&level[i + 1]);
    if (i == 0 && passes > 0) {
      for (int32_t p = 0; p < passes; p++) {
        vaneBindtexture(&level[1], 0);
        glColor4f(1, 1, 1, 1);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ZERO, GL_SRC_COLOR);
        polygon(1.0f, 0, 0, 1);
      }
      vaneCopyscreen(&level[1]);
    }
  }
  vanePopall();
}

void vanePyramidsum(const Texlist* pyramid, float amount, int32_t flags) {
  float v = vaneClamp(amount) * float(pyramid->count);
  int32_t k = int32_t(v);
  float w = 1.0f - std::fmod(v, 1.0f);
  vanePushall();
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  vaneOrtho();
  for (int32_t i = k; i < pyramid->count; i++) {
    vaneBindtexture(&pyramid->textures[i], TF_CLAMP);
    vaneRendermode(flags | RF_ADD | RF_NOCULL | RF_NODEPTH);
    if (i == k)
      glColor4f(w, w, w, w);
    else
      glColor4f(1, 1, 1, 1);
    polygon(1.0f, 0, 0, 1);
  }
  vanePopall();
}

void vaneStack(const Texlist* list, int32_t n, int32_t flags) {
  int32_t m = list->count < n ? list->count : n;
  vanePushall();
  clearcolour();
  vaneOrtho();
  for (int32_t i = 0; i < m; i++) {
    vaneBindtexture(&list->textures[i], flags | TF_CLAMP);
    vaneRendermode(flags | RF_NOCULL | RF_NODEPTH | (i > 0 ? RF_ALPHA : 0));
    glColor4f(1, 1, 1, 1);
    polygon(1.0f, 0, 0, 1);
  }
  vanePopall();
}

void vaneGhosting(const Texlist* pyramid, float brightness, int32_t flags) {
  vanePushall();
  clearcolour();
  vaneOrtho();
  for (int32_t i = 0; i < pyramid->count; i++) {
    float c = ghostscales[i % 16];
    int32_t mode = flags | RF_NOCULL | RF_NODEPTH;
    if (i == 0) {
      glColor4f(1, 1, 1, 1);
    } else {
      glColor4f(brightness, brightness, brightness, 1);
      mode |= RF_ADD;
    }
    vaneBindtexture(&pyramid->textures[i], TF_CLAMP);
    vaneRendermode(mode);
    polygon(c, 0, 0, 1);
  }
  vanePopall();
}
