// The timeline's transitions: flashes, fades, cross-fades, the noise dissolve and its mask, and
// the beat flash.
#include "demo/transitions.h"

#include <GL/gl.h>

#include <cmath>

#include "core/math.h"
#include "demo/asset_setup.h"
#include "render/combine.h"
#include "render/overlay.h"
#include "render/state.h"

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr int32_t WAVE = 1024;  // samples of the mask's wave table; indices wrap at this

}  // namespace

void flash(float a) {
  vaneResetstate(nullptr);
  vaneOverlaymode(RF_ADD);
  vaneNotexture();
  glColor4f(a, a, a, 0.0f);
  vaneQuad();
}

void fade_black(float x) {
  vaneResetstate(nullptr);
  vaneOverlaymode(RF_MUL);
  vaneNotexture();
  glColor4f(1.0f - x, 1.0f - x, 1.0f - x, 0.0f);
  vaneQuad();
}

void crossfade(const Texture* a, const Texture* b, float x) {
  vaneResetstate(colblack);
  vaneOverlaymode(0);
  // The combine interpolates a x alpha + b x (1 - alpha) by the vertex alpha.
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f - x);
  vaneMultitex2(a, 0, b, 0, RF_ALPHA);
  vaneQuad();
}

void crossfade_flash(const Texture* a, const Texture* b, float x, float s) {
  const float w = s * vaneEase(vaneTriangle(2.0f * x));
  crossfade(a, b, x);
  vaneRendermode(RF_NOCULL | RF_NODEPTH | RF_ADD);
  vaneNotexture();
  glColor4f(w, w, w, 0.0f);
  vaneQuad();
}

void dissolve(const Texture* target, float p, float x) {
  vaneNoalphatest();
  make_dissolve_mask(blanktex128x64, 1.0f - x, p);
  // The mask's alpha times the target's decides where the target covers the picture; the y scale
  // of -1 turns the upside-down combine overlay upright.
  vaneOverlaycombine(blanktex128x64, 0, target, 0, RF_MUL, 1.0f, 1.0f, -1.0f, 1.0f, RF_ALPHA);
}

void make_dissolve_mask(const Texture* texture, float a, float p) {
  static uint8_t pixels[DISSOLVE_HEIGHT][DISSOLVE_WIDTH][4];
  dissolve_mask_pixels(a, p, &pixels[0][0][0]);
  vaneUpdatetexture(texture, &pixels[0][0][0]);
}

void dissolve_mask_pixels(float a, float p, uint8_t* pixels) {
  // The threshold moves a soft ramp across the 256 mask levels: all 0 at a = 1, all 255 at a = 0.
  const float e = 2.0f * (a - 0.5f);
  const float f = 0.2f * p;
  int32_t ramp[256];
  for (int32_t i = 0; i < 256; i++) ramp[i] = int32_t(vaneEase(float(i) / 256.0f - e) * 255.0f);

  // Three sines that drift with the phase, between 12 and 1012.
  int32_t w[WAVE];
  for (int32_t j = 0; j < WAVE; j++)
    w[j] = int32_t(350.0 * std::sin(1.5 * f + PI * j / 512.0) +
                   130.0 * std::sin(3.0 * PI * j / 512.0 - 0.9 * f) +
                   20.0 * std::sin(13.0 * PI * j / 512.0 - 0.4 * f) + 512.0);
  // Indices wrap by their low 10 bits, negative ones included (two's complement).
  auto wave = [&w](int32_t index) { return w[index & (WAVE - 1)]; };

  // Looking the wave up by its own values folds it into a noise that flows with the phase.
  for (int32_t k = 0; k < DISSOLVE_HEIGHT; k++)
    for (int32_t l = 0; l < DISSOLVE_WIDTH; l++) {
      const int32_t h = k + wave(4 * l - 3 * k);
      const int32_t m = 3 * l + wave(2 * k + 2 * l);
      const int32_t q = wave(wave(m + h) - wave(h - m) + l);
      uint8_t* pixel = pixels + 4 * (k * DISSOLVE_WIDTH + l);
      pixel[0] = pixel[1] = pixel[2] = 255;
      pixel[3] = uint8_t(ramp[vaneClampbyte(q >> 2)]);
    }
}

void beat_flash(float a, float b, float c, float d) {
  const float w = b * vaneClamp(1.0f - float(std::fmod(double(a), 1.0 / c)) * c * d);
  // The flash ends the frame: what the overlay state leaves behind besides (depth writes off,
  // smooth shading, no normalising) the next scene's reset sets again.
  vaneOrtho();
  vaneNotexture();
  vaneOverlaymode(RF_ADD);
  glColor4f(w, w, w, 1.0f);
  vaneQuad();
}
