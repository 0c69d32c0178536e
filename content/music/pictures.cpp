// Spectrogram and level-table pictures, drawn with FFTW and written with libpng.
#include "content/music/pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <fftw3.h>

#include "content/common/imageio.h"
#include "content/music/track.h"

namespace pictures {

namespace {

struct Image {
  int w, h;
  std::vector<uint8_t> rgb;
  Image(int width, int height) : w(width), h(height), rgb(size_t(width) * height * 3, 0) {}
  void put(int x, int y, const uint8_t* c) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    uint8_t* p = &rgb[(size_t(y) * w + x) * 3];
    p[0] = c[0];
    p[1] = c[1];
    p[2] = c[2];
  }
};

// Black, violet, red, orange, yellow, white over 0 .. 1.
void heat(float v, uint8_t* c) {
  static const float stops[6][3] = {{0, 0, 0}, {60, 10, 110}, {180, 30, 70},
                                    {240, 120, 20}, {250, 220, 60}, {255, 255, 255}};
  v = std::clamp(v, 0.0f, 1.0f) * 5.0f;
  int i = std::min(4, int(v));
  float f = v - i;
  for (int k = 0; k < 3; k++) c[k] = uint8_t(stops[i][k] + (stops[i + 1][k] - stops[i][k]) * f);
}

constexpr int fft_size = 2048;
constexpr float low_hz = 30.0f, high_hz = 18000.0f;
constexpr float floor_db = -100.0f, top_db = -5.0f;

// Draws a spectrogram of frames [from, to) into the rectangle (x0, y0, w, h) of the picture,
// log frequency upwards.
void spectrogram(Image& img, const std::vector<float>& l, const std::vector<float>& r, int64_t from,
                 int64_t to, int x0, int y0, int w, int h) {
  float* in = fftwf_alloc_real(fft_size);
  fftwf_complex* out = fftwf_alloc_complex(fft_size / 2 + 1);
  fftwf_plan plan = fftwf_plan_dft_r2c_1d(fft_size, in, out, FFTW_ESTIMATE);
  std::vector<float> power(fft_size / 2 + 1);
  const double bin_hz = double(track::rate) / fft_size;
  for (int x = 0; x < w; x++) {
    int64_t centre = from + (to - from) * x / w;
    for (int i = 0; i < fft_size; i++) {
      int64_t f = centre - fft_size / 2 + i;
      float s = (f >= 0 && f < int64_t(l.size())) ? 0.5f * (l[f] + r[f]) : 0.0f;
      in[i] = s * float(0.5 - 0.5 * std::cos(2.0 * M_PI * (i + 0.5) / fft_size));
    }
    fftwf_execute(plan);
    for (size_t b = 0; b < power.size(); b++)
      power[b] = (out[b][0] * out[b][0] + out[b][1] * out[b][1]) * (4.0f / (fft_size * fft_size / 4.0f));
    for (int y = 0; y < h; y++) {
      // Rows cover a log-frequency slice; take the strongest bin inside it.
      double f0 = low_hz * std::pow(high_hz / low_hz, double(y) / h);
      double f1 = low_hz * std::pow(high_hz / low_hz, double(y + 1) / h);
      int b0 = int(f0 / bin_hz), b1 = std::max(b0, int(f1 / bin_hz));
      float p = 0;
      int count = 0;
      for (int b = b0; b <= b1 && b < int(power.size()); b++, count++) p += power[b];
      p /= float(std::max(1, count));
      float db = 10.0f * std::log10(p + 1e-20f);
      uint8_t c[3];
      heat((db - floor_db) / (top_db - floor_db), c);
      img.put(x0 + x, y0 + h - 1 - y, c);
    }
  }
  fftwf_destroy_plan(plan);
  fftwf_free(in);
  fftwf_free(out);
}

int64_t bar_frame(double bar) { return track::beat_frame(bar * track::beats_per_bar); }

}  // namespace

bool write_spectrogram(const std::vector<float>& left, const std::vector<float>& right,
                       const std::string& path) {
  // Top: the whole track, ten columns a bar, pattern lines below. Then eight close-ups of four
  // bars each, two per row.
  const int bars = 134, wide = bars * 10, tall = 240;
  const double closeups[8] = {10, 20, 28, 46, 64, 88, 112, 125};
  const int cw = 660, ch = 220, gap = 20;
  Image img(wide, tall + 12 + 4 * (ch + gap));
  spectrogram(img, left, right, 0, track::length, 0, 0, wide, tall);
  const uint8_t white[3] = {255, 255, 255}, grey[3] = {110, 110, 110};
  for (int p = 0; p <= bars / 4; p++)
    for (int y = tall; y < tall + (p % 2 ? 6 : 12); y++) img.put(p * 40, y, p % 2 ? grey : white);
  for (int i = 0; i < 8; i++) {
    int x0 = (i % 2) * (cw + gap), y0 = tall + 12 + gap / 2 + (i / 2) * (ch + gap);
    spectrogram(img, left, right, bar_frame(closeups[i]), bar_frame(closeups[i] + 4), x0, y0, cw, ch);
    for (int b = 0; b <= 4; b++)
      for (int y = y0 - 6; y < y0; y++) img.put(x0 + std::min(cw - 1, b * cw / 4), y, white);
  }
  return imageio::writepng(path, img.rgb.data(), img.w, img.h, 3);
}

bool write_levels(const std::vector<levels::Table>& tables, const std::string& path) {
  // Each table as a heat map: time to the right (four ticks a column), columns upwards, four
  // pixels per column, the value on a log scale (0.01 .. 30).
  const int wide = (7733 + 3) / 4, band = 4, gap = 12;
  int height = 0;
  for (const auto& t : tables) height += t.form->columns * band + gap;
  Image img(wide, height);
  int y0 = 0;
  for (const auto& t : tables) {
    const int cols = t.form->columns;
    for (int x = 0; x * 4 < t.form->ticks; x++) {
      for (int c = 0; c < cols; c++) {
        float v = 0;
        for (int k = x * 4; k < std::min(t.form->ticks, x * 4 + 4); k++)
          v = std::max(v, t.values[size_t(k) * cols + c]);
        uint8_t col[3];
        heat(v > 0 ? (std::log10(v) + 2.0f) / 3.5f : 0.0f, col);
        bool read = c >= t.form->first_read && c <= t.form->last_read;
        if (!read)
          for (uint8_t& k : col) k = uint8_t(k / 2);
        for (int y = 0; y < band; y++) img.put(x, y0 + (cols - 1 - c) * band + y, col);
      }
    }
    y0 += cols * band + gap;
  }
  return imageio::writepng(path, img.rgb.data(), img.w, img.h, 3);
}

}  // namespace pictures
