// Mipmap chains: the windowed-sinc chain for creation time and the box chain for re-uploads.
#include "assets/mipmap.h"

#include <GL/gl.h>
#include <cmath>
#include <cstring>

#include "assets/scratch.h"

namespace {

constexpr int TAPS = 16;
constexpr int HALFTAPS = TAPS / 2;  // the accumulator's margin on each side
constexpr float PI = 3.14159265358979323846f;

void upload(int level, int32_t width, int32_t height, const uint8_t* pixels) {
  glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               pixels);
}

// 16 symmetric taps of sinc(x pi / 2.2) under a cos^2(x pi / 16) window, at x = i - 7.5, scaled
// to sum to 1: each output sample sits halfway between two source samples, so the chain stays
// centred.
void sinckernel(float kernel[TAPS]) {
  float sum = 0.0f;
  for (int i = 0; i < TAPS; i++) {
    float x = float(i) - 7.5f;
    float u = std::fabs(x * PI / 2.2f);
    float sinc = u < 0.0001f ? 1.0f : std::sin(u) / u;
    float window = std::cos(x * PI / 16.0f);
    kernel[i] = sinc * window * window;
    sum += kernel[i];
  }
  float scale = 1.0f / sum;
  for (int i = 0; i < TAPS; i++) kernel[i] *= scale;
}

// One channel down by two along one axis. `count` lines of `length` samples each, samples
// `step` apart within a line and lines `stride` apart; samples outside a line count as 0. The
// taps are accumulated one after another over the whole line into acc, which must hold
// length + TAPS floats per line; output sample j of a line is acc[2j + 8].
void halve(const float* kernel, float* v, int32_t count, int32_t length, int32_t step,
           int32_t stride, float* acc) {
  int32_t acclength = length + TAPS;
  std::memset(acc, 0, sizeof(float) * size_t(acclength) * size_t(count));
  for (int k = 0; k < TAPS; k++) {
    for (int32_t line = 0; line < count; line++) {
      const float* source = v + size_t(line) * stride;
      float* target = acc + size_t(line) * acclength + k;
      for (int32_t i = 0; i < length; i++) target[i] += kernel[k] * source[size_t(i) * step];
    }
  }
  for (int32_t line = 0; line < count; line++) {
    float* out = v + size_t(line) * stride;
    const float* in = acc + size_t(line) * acclength + HALFTAPS;
    for (int32_t j = 0; j < length / 2; j++) out[size_t(j) * step] = in[2 * j];
  }
}

uint8_t tobyte(float v, bool colour) {
  if (v < 0.0f) return 0;
  float scaled = (colour ? std::sqrt(v) : v) * 255.9f;
  return scaled >= 255.0f ? 255 : uint8_t(scaled);
}

}  // namespace

void vaneMipmaps(int32_t width, int32_t height, uint8_t* pixels) {
  float kernel[TAPS];
  sinckernel(kernel);
  void* mark = tempmalloc(0);
  float* v = static_cast<float*>(tempmalloc(uint32_t(sizeof(float) * width * height)));
  float* acc = static_cast<float*>(
      tempmalloc(uint32_t(sizeof(float) * (width + TAPS) * (height + TAPS))));

  upload(0, width, height, pixels);
  int32_t w = width, h = height;
  for (int level = 1;; level++) {
    int32_t w2 = w > 1 ? w / 2 : 1, h2 = h > 1 ? h / 2 : 1;
    for (int c = 0; c < 4; c++) {
      bool colour = c < 3;  // colour is filtered in linear light (squared), alpha as it is
      for (int32_t i = 0; i < w * h; i++) {
        float f = float(pixels[size_t(i) * 4 + c]) / 255.0f;
        v[i] = colour ? f * f : f;
      }
      // The image stays laid out with row stride w while it shrinks: first the columns
      // (h rows to h2), then the h2 rows (w columns to w2).
      if (h > 1) halve(kernel, v, w, h, w, 1, acc);
      if (w > 1) halve(kernel, v, h2, w, 1, w, acc);
      for (int32_t y = 0; y < h2; y++)
        for (int32_t x = 0; x < w2; x++)
          pixels[(size_t(y) * w2 + x) * 4 + c] = tobyte(v[size_t(y) * w + x], colour);
    }
    upload(level, w2, h2, pixels);
    if (w2 <= 1 && h2 <= 1) break;
    w = w2;
    h = h2;
  }
  tmpfree(mark);
}

void vaneBoxmipmaps(int32_t width, int32_t height, uint8_t* pixels) {
  upload(0, width, height, pixels);
  int32_t w = width, h = height;
  for (int level = 1;; level++) {
    int32_t w2, h2;
    if (w > 1 && h > 1) {
      w2 = w / 2;
      h2 = h / 2;
      // In place: output texel (x, y) only reads source rows 2y and 2y + 1, which lie at or
      // after it in the buffer.
      for (int32_t y = 0; y < h2; y++) {
        const uint8_t* row0 = pixels + size_t(2 * y) * w * 4;
        const uint8_t* row1 = row0 + size_t(w) * 4;
        uint8_t* out = pixels + size_t(y) * w2 * 4;
        for (int32_t x = 0; x < w2; x++)
          for (int c = 0; c < 4; c++)
            out[x * 4 + c] = uint8_t((row0[(2 * x) * 4 + c] + row0[(2 * x + 1) * 4 + c] +
                                      row1[(2 * x) * 4 + c] + row1[(2 * x + 1) * 4 + c] + 2) >>
                                     2);
      }
    } else {
      // One side is already 1: the next level is the first texels of the buffer as they are.
      w2 = (w + 1) / 2;
      h2 = (h + 1) / 2;
    }
    upload(level, w2, h2, pixels);
    if (w2 <= 1 && h2 <= 1) break;
    w = w2;
    h = h2;
  }
}
