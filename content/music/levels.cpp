// Band analysis of the track for the recorded level tables, their calibration and their files.
#include "content/music/levels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <fftw3.h>

#include "content/music/track.h"

namespace levels {

namespace {

constexpr int fft_size = 4096;  // 93 ms: fine enough in frequency for the lowest bands

// Band weighting: the level of band j is its RMS amplitude times (centre / 1 kHz)^tilt, which
// lifts the upper bands towards the lower ones so that every bar of a display moves.
constexpr float tilt = 0.45f;

struct Bands {
  std::vector<int> first, last;  // inclusive FFT bins per band
  std::vector<float> weight;
};

Bands make_bands(const Tableform& s) {
  Bands b;
  const double bin_hz = double(track::rate) / fft_size;
  const double ratio = std::pow(double(s.high_hz) / s.low_hz, 1.0 / s.columns);
  for (int j = 0; j < s.columns; j++) {
    double lo = s.low_hz * std::pow(ratio, j), hi = lo * ratio;
    int a = int(std::ceil(lo / bin_hz)), z = int(std::ceil(hi / bin_hz)) - 1;
    if (z < a) a = z = int(std::lround(std::sqrt(lo * hi) / bin_hz));  // narrower than a bin
    b.first.push_back(a);
    b.last.push_back(z);
    b.weight.push_back(float(std::pow(std::sqrt(lo * hi) / 1000.0, tilt)));
  }
  return b;
}

bool in_stretch(const Tableform& s, int tick) {
  for (const auto& r : s.stretches)
    if (tick >= r.first && tick <= r.second) return true;
  return false;
}

// The read columns' values of the stretches.
std::vector<float> sample(const Tableform& s, const std::vector<float>& values) {
  std::vector<float> v;
  for (const auto& r : s.stretches)
    for (int k = r.first; k <= r.second; k++)
      for (int c = s.first_read; c <= s.last_read; c++) v.push_back(values[size_t(k) * s.columns + c]);
  return v;
}

float median_of(std::vector<float> v) {
  if (v.empty()) return 0;
  size_t m = v.size() / 2;
  std::nth_element(v.begin(), v.begin() + m, v.end());
  float hi = v[m];
  if (v.size() % 2) return hi;
  float lo = *std::max_element(v.begin(), v.begin() + m);
  return 0.5f * (lo + hi);
}

// The calibration curve, in the logarithm of the raw value relative to the raw median u:
// log(level / median) = exponent * u below the median, and exponent * u / (1 + knee * u) above
// it, which bends the loud end down (knee > 0) or up (knee < 0) while staying increasing, so that
// loud stays loud. The median maps onto the target median exactly.
double bend(const Table& t, double u) {
  if (u <= 0) return t.exponent * u;
  return t.exponent * u / (1.0 + t.knee * u);
}

// Finds the exponent and the knee that give the target mean and peak.
void calibrate(Table& t, const std::vector<float>& raw) {
  const Tableform& s = *t.form;
  std::vector<float> x = sample(s, raw);
  const double logmed = std::log(std::max(1e-20f, median_of(x)));
  std::vector<double> u;
  double umax = 0;
  for (float v : x)
    if (v > 0) {
      u.push_back(std::log(double(v)) - logmed);
      umax = std::max(umax, u.back());
    }
  const double want_mean = double(s.mean) / s.median, want_peak = std::log(double(s.peak) / s.median);
  auto mean_ratio = [&](const Table& c) {
    double sum = 0;
    for (double w : u) sum += std::exp(bend(c, w));
    return sum / double(x.size());
  };
  // For a knee, the exponent that gives the mean (the mean grows with the exponent).
  auto fit_exponent = [&](Table& c) {
    double lo = 0.05, hi = 12.0;
    for (int i = 0; i < 50; i++) {
      c.exponent = float(0.5 * (lo + hi));
      if (mean_ratio(c) < want_mean) lo = c.exponent;
      else hi = c.exponent;
    }
  };
  // The knee: the peak falls as the knee grows. It stays above -1/umax (still increasing).
  double lo = -0.9 / std::max(umax, 1e-6), hi = 4.0;
  for (int i = 0; i < 40; i++) {
    t.knee = float(0.5 * (lo + hi));
    fit_exponent(t);
    if (bend(t, umax) > want_peak) lo = t.knee;
    else hi = t.knee;
  }
  fit_exponent(t);
  t.logmedian = float(logmed);
}

}  // namespace

const std::vector<Tableform>& forms() {
  static const std::vector<Tableform> all = {
      {"rec_bands32", 7733, 32, 20.0f, 16000.0f,
       {{432, 1039}, {1471, 1558}, {1933, 2019}, {2394, 4442}, {5279, 5365}, {6202, 7269}},
       4, 19, 0.82f, 0.37f, 23.6f},
      {"rec_bands4a", 7617, 4, 30.0f, 16000.0f, {{1, 2}, {2315, 6385}}, 2, 3, 0.87f, 0.39f, 14.6f},
      {"rec_bands4b", 6348, 4, 30.0f, 16000.0f, {{4846, 4853}, {4857, 6328}, {6332, 6336}}, 1, 1,
       0.89f, 0.53f, 4.9f},
  };
  return all;
}

void statistics(const Table& t, float* mean, float* median, float* peak) {
  std::vector<float> v = sample(*t.form, t.values);
  double sum = 0;
  float top = 0;
  for (float x : v) {
    sum += x;
    top = std::max(top, x);
  }
  *mean = v.empty() ? 0 : float(sum / v.size());
  *median = median_of(v);
  *peak = top;
}

std::vector<Table> measure(const std::vector<float>& left, const std::vector<float>& right) {
  const auto& all = forms();
  int longest = 0;
  for (const Tableform& s : all) longest = std::max(longest, s.ticks);

  // Power spectrum of every tick, centred on the tick's middle, Hann-windowed.
  float* in = fftwf_alloc_real(fft_size);
  fftwf_complex* out = fftwf_alloc_complex(fft_size / 2 + 1);
  // FFTW_ESTIMATE: the plan (and so every rounding) is the same on every run.
  fftwf_plan plan = fftwf_plan_dft_r2c_1d(fft_size, in, out, FFTW_ESTIMATE);
  std::vector<float> window(fft_size);
  double wsum = 0;
  for (int i = 0; i < fft_size; i++) {
    window[i] = float(0.5 - 0.5 * std::cos(2.0 * M_PI * (i + 0.5) / fft_size));
    wsum += window[i];
  }
  const float norm = float(2.0 / wsum);  // a full-scale sine reads 1 in its bin
  const int bins = fft_size / 2 + 1;
  std::vector<float> power(size_t(longest) * bins);
  const int64_t total = int64_t(left.size());
  for (int k = 0; k < longest; k++) {
    int64_t centre = int64_t(k) * track::tick_samples + track::tick_samples / 2;
    for (int i = 0; i < fft_size; i++) {
      int64_t f = centre - fft_size / 2 + i;
      float x = (f >= 0 && f < total) ? 0.5f * (left[f] + right[f]) : 0.0f;
      in[i] = x * window[i];
    }
    fftwf_execute(plan);
    float* p = &power[size_t(k) * bins];
    for (int b = 0; b < bins; b++) {
      float re = out[b][0] * norm, im = out[b][1] * norm;
      p[b] = re * re + im * im;
    }
  }
  fftwf_destroy_plan(plan);
  fftwf_free(in);
  fftwf_free(out);

  std::vector<Table> tables;
  for (const Tableform& s : all) {
    Table t;
    t.form = &s;
    Bands bands = make_bands(s);
    std::vector<float> raw(size_t(s.ticks) * s.columns, 0.0f);
    for (int k = 0; k < s.ticks; k++) {
      if (!in_stretch(s, k)) continue;
      const float* p = &power[size_t(k) * bins];
      for (int j = 0; j < s.columns; j++) {
        double e = 0;
        for (int b = bands.first[j]; b <= bands.last[j]; b++) e += p[b];
        raw[size_t(k) * s.columns + j] = float(std::sqrt(e)) * bands.weight[j];
      }
    }
    calibrate(t, raw);
    t.values.resize(raw.size());
    for (size_t i = 0; i < raw.size(); i++)
      t.values[i] = raw[i] > 0 ? float(s.median * std::exp(bend(t, std::log(double(raw[i])) - t.logmedian))) : 0.0f;
    statistics(t, &t.mean, &t.median, &t.peak);
    tables.push_back(std::move(t));
  }
  return tables;
}

bool write_raw(const std::vector<Table>& tables, const std::string& dir) {
  for (const Table& t : tables) {
    std::string path = dir + "/" + t.form->name + ".f32";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
      std::fprintf(stderr, "gen_music: cannot write %s\n", path.c_str());
      return false;
    }
    // The build machines are little-endian: the floats are written as they are in memory.
    size_t n = std::fwrite(t.values.data(), sizeof(float), t.values.size(), f);
    bool ok = n == t.values.size();
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
      std::fprintf(stderr, "gen_music: short write on %s\n", path.c_str());
      return false;
    }
  }
  return true;
}

bool write_source(const std::vector<Table>& tables, const std::string& dir, const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) {
    std::fprintf(stderr, "gen_music: cannot write %s\n", path.c_str());
    return false;
  }
  std::fprintf(f,
               "// Generated by gen_music: the recorded level tables, the bytes of the raw float32\n"
               "// files embedded as read-only data.\n"
               "#include \"demo/recorded_levels.h\"\n\n"
               "// ELF objects name a symbol's type and size; Windows' PE/COFF objects have neither,\n"
               "// and keep read-only data in .rdata.\n"
               "#if defined(__ELF__)\n"
               "#define LEVELS_SECTION \".section .rodata\\n\"\n"
               "#define LEVELS_SYMBOL(name, bytes) \".type \" name \", @object\\n.size \" name \", \" bytes \"\\n\"\n"
               "#define LEVELS_END \".previous\\n\"\n"
               "#else\n"
               "#define LEVELS_SECTION \".section .rdata,\\\"dr\\\"\\n\"\n"
               "#define LEVELS_SYMBOL(name, bytes) \"\"\n"
               "#define LEVELS_END \".text\\n\"\n"
               "#endif\n\n"
               "asm(\n"
               "    LEVELS_SECTION\n");
  for (const Table& t : tables) {
    const char* n = t.form->name;
    size_t bytes = t.values.size() * sizeof(float);
    std::fprintf(f,
                 "    \".balign 16\\n\"\n"
                 "    \".globl %s\\n\"\n"
                 "    LEVELS_SYMBOL(\"%s\", \"%zu\")\n"
                 "    \"%s:\\n\"\n"
                 "    \".incbin \\\"%s/%s.f32\\\"\\n\"\n",
                 n, n, bytes, n, dir.c_str(), n);
  }
  std::fprintf(f, "    LEVELS_END);\n");
  return std::fclose(f) == 0;
}

}  // namespace levels
