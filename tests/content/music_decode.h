// Shared by the soundtrack's tests: decoding the built track with libvorbisfile, and the track's
// time units as the tests measure them (independent of the generator's own code).
#pragma once
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace musictest {

constexpr double rate = 44100.0;
constexpr double beat_seconds = 60.0 / 104.0;
constexpr double pattern_seconds = 16 * beat_seconds;

inline std::string tune_path() { return std::string(ONDRISK_BUILD_DIR) + "/data/tune.ogg"; }

struct Decoded {
  bool ok = false;
  int channels = 0;
  long rate = 0;
  std::vector<float> left, right;
  double seconds() const { return double(left.size()) / double(rate ? rate : 1); }
  float mono(size_t i) const { return 0.5f * (left[i] + right[i]); }
};

inline Decoded decode(const std::string& path) {
  Decoded d;
  OggVorbis_File vf;
  if (ov_fopen(path.c_str(), &vf) != 0) return d;
  vorbis_info* vi = ov_info(&vf, -1);
  d.channels = vi->channels;
  d.rate = vi->rate;
  float** pcm = nullptr;
  int section = 0;
  for (;;) {
    long n = ov_read_float(&vf, &pcm, 4096, &section);
    if (n < 0) {
      ov_clear(&vf);
      return d;
    }
    if (n == 0) break;
    for (long i = 0; i < n; i++) {
      d.left.push_back(pcm[0][i]);
      d.right.push_back(pcm[d.channels > 1 ? 1 : 0][i]);
    }
  }
  ov_clear(&vf);
  d.ok = true;
  return d;
}

// RMS in dBFS of the stereo frames between two times in seconds.
inline double rms_db(const Decoded& d, double from, double to) {
  size_t a = size_t(std::max(0.0, from * d.rate)), b = std::min(d.left.size(), size_t(to * d.rate));
  double sum = 0;
  for (size_t i = a; i < b; i++) sum += 0.5 * (double(d.left[i]) * d.left[i] + double(d.right[i]) * d.right[i]);
  return 10.0 * std::log10(sum / double(b > a ? b - a : 1) + 1e-30);
}

// Second-order Butterworth low or high pass (bilinear transform).
struct Biquad {
  double b0, b1, b2, a1, a2, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  Biquad(double cutoff, double rate, bool high) {
    const double w = std::tan(M_PI * cutoff / rate), n = 1.0 / (1.0 + M_SQRT2 * w + w * w);
    b0 = high ? n : w * w * n;
    b1 = high ? -2 * b0 : 2 * b0;
    b2 = b0;
    a1 = 2 * (w * w - 1) * n;
    a2 = (1 - M_SQRT2 * w + w * w) * n;
  }
  double run(double x) {
    double v = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = v;
    return v;
  }
};

// |mono mix between lo and hi Hz|, each edge `order` second-order stages steep.
inline std::vector<float> band(const Decoded& d, double lo, double hi, int order) {
  std::vector<Biquad> stages;
  for (int i = 0; i < order; i++) stages.emplace_back(lo, double(d.rate), true);
  for (int i = 0; i < order; i++) stages.emplace_back(hi, double(d.rate), false);
  std::vector<float> y(d.left.size());
  for (size_t i = 0; i < y.size(); i++) {
    double x = d.mono(i);
    for (Biquad& f : stages) x = f.run(x);
    y[i] = float(std::fabs(x));
  }
  return y;
}

}  // namespace musictest
