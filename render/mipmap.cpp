// Mipmap chains: the windowed-sinc chain for creation time and the box chain for re-uploads.
#include "render/mipmap.h"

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

// The pixels' four channels down by two along one axis. `count` lines of `length` texels each,
// texels `step` floats apart within a line and lines `stride` floats apart, 4 floats (R, G, B, A)
// a texel; texels outside a line count as 0. Output texel j of a line, written to `out` with the
// same layout, is the sum of K[k] x texel 2j + 8 - k, added in the order k = 0..15: each output
// sits between two source texels, and only the kept positions are filtered.
void halve(const float* kernel, const float* in, float* out, int32_t count, int32_t length,
           int32_t step, int32_t stride) {
  const int32_t half = length / 2;
  for (int32_t line = 0; line < count; line++) {
    const float* source = in + size_t(line) * stride;
    float* target = out + size_t(line) * stride;
    for (int32_t j = 0; j < half; j++) {
      float sum[4] = {0.0f, 0.0f, 0.0f, 0.0f};
      // Taps whose texel lies outside the line add nothing.
      int32_t kfirst = 2 * j + HALFTAPS - (length - 1), klast = 2 * j + HALFTAPS;
      if (kfirst < 0) kfirst = 0;
      if (klast > TAPS - 1) klast = TAPS - 1;
      for (int32_t k = kfirst; k <= klast; k++) {
        const float* texel = source + size_t(2 * j + HALFTAPS - k) * step;
        for (int c = 0; c < 4; c++) sum[c] += kernel[k] * texel[c];
      }
      float* o = target + size_t(j) * step;
      for (int c = 0; c < 4; c++) o[c] = sum[c];
    }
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
  // The level in floats (4 a texel), and a second buffer for a pass's result: the columns' pass
  // halves the rows, and a single row is halved along itself.
  float* v = static_cast<float*>(tempmalloc(uint32_t(sizeof(float) * 4 * width * height)));
  float* columns = static_cast<float*>(
      tempmalloc(uint32_t(sizeof(float) * 4 * width * (height > 1 ? height / 2 : 1))));

  upload(0, width, height, pixels);
  int32_t w = width, h = height;
  for (int level = 1;; level++) {
    int32_t w2 = w > 1 ? w / 2 : 1, h2 = h > 1 ? h / 2 : 1;
    // Colour is filtered in linear light (squared), alpha as it is.
    for (int32_t i = 0; i < w * h * 4; i++) {
      float f = float(pixels[i]) / 255.0f;
      v[i] = (i & 3) != 3 ? f * f : f;
    }
    // First the columns (h rows to h2) into the second buffer, then the h2 rows (w columns to
    // w2) back into the first, rows w texels apart in both; never in place, since an output
    // texel overwrites a source that later outputs read.
    const float* result = v;
    if (h > 1) {
      halve(kernel, v, columns, w, h, 4 * w, 4);
      result = columns;
    }
    if (w > 1) {
      float* into = result == v ? columns : v;
      halve(kernel, result, into, h2, w, 4, 4 * w);
      result = into;
    }
    for (int32_t y = 0; y < h2; y++)
      for (int32_t x = 0; x < w2; x++)
        for (int c = 0; c < 4; c++)
          pixels[(size_t(y) * w2 + x) * 4 + c] = tobyte(result[(size_t(y) * w + x) * 4 + c], c < 3);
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
