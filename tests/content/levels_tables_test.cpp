// The recorded level tables compiled into the program: their shapes, their zero stretches, their
// statistics over the columns the scenes read, their raw copies in the build tree, and that they
// follow the music (loud where the decoded track is loud).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "demo/recorded_levels.h"
#include "tests/content/music_decode.h"

namespace {

struct Shape {
  const char* name;
  const float* data;
  int ticks, columns;
  std::vector<std::pair<int, int>> stretches;  // inclusive
  int first_read, last_read;
  float mean, median, peak;
};

const std::vector<Shape>& shapes() {
  static const std::vector<Shape> all = {
      {"rec_bands32", &rec_bands32[0][0], 7733, 32,
       {{432, 1039}, {1471, 1558}, {1933, 2019}, {2394, 4442}, {5279, 5365}, {6202, 7269}}, 4, 19,
       0.82f, 0.37f, 23.6f},
      {"rec_bands4a", &rec_bands4a[0][0], 7617, 4, {{1, 2}, {2315, 6385}}, 2, 3, 0.87f, 0.39f, 14.6f},
      {"rec_bands4b", &rec_bands4b[0][0], 6348, 4, {{4846, 4853}, {4857, 6328}, {6332, 6336}}, 1, 1,
       0.89f, 0.53f, 4.9f},
  };
  return all;
}

bool inside(const Shape& s, int tick) {
  for (const auto& r : s.stretches)
    if (tick >= r.first && tick <= r.second) return true;
  return false;
}

std::vector<float> read_columns(const Shape& s) {
  std::vector<float> v;
  for (int k = 0; k < s.ticks; k++)
    if (inside(s, k))
      for (int c = s.first_read; c <= s.last_read; c++) v.push_back(s.data[k * s.columns + c]);
  return v;
}

}  // namespace

TEST(LevelTables, SizesOfTheCompiledTables) {
  EXPECT_EQ(sizeof(rec_bands32), 7733u * 32 * sizeof(float));
  EXPECT_EQ(sizeof(rec_bands4a), 7617u * 4 * sizeof(float));
  EXPECT_EQ(sizeof(rec_bands4b), 6348u * 4 * sizeof(float));
}

TEST(LevelTables, RawCopiesMatchTheCompiledTables) {
  for (const Shape& s : shapes()) {
    std::string path = std::string(ONDRISK_BUILD_DIR) + "/content/levels/" + s.name + ".f32";
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr) << path;
    std::vector<float> raw(size_t(s.ticks) * s.columns + 1);
    size_t n = std::fread(raw.data(), sizeof(float), raw.size(), f);
    std::fclose(f);
    ASSERT_EQ(n, size_t(s.ticks) * s.columns) << path << ": wrong size";
    EXPECT_EQ(std::memcmp(raw.data(), s.data, n * sizeof(float)), 0) << path;
  }
}

TEST(LevelTables, ZeroOutsideTheStretchesLevelsInside) {
  for (const Shape& s : shapes()) {
    int outside_nonzero = 0, inside_ticks = 0, inside_silent_ticks = 0, bad = 0;
    for (int k = 0; k < s.ticks; k++) {
      bool any = false;
      for (int c = 0; c < s.columns; c++) {
        float v = s.data[k * s.columns + c];
        if (!std::isfinite(v) || v < 0) bad++;
        if (v != 0) any = true;
      }
      if (!inside(s, k)) {
        outside_nonzero += any;
      } else {
        inside_ticks++;
        bool read_any = false;
        for (int c = s.first_read; c <= s.last_read; c++) read_any |= s.data[k * s.columns + c] > 0;
        inside_silent_ticks += !read_any;
      }
    }
    EXPECT_EQ(bad, 0) << s.name << ": negative or non-finite values";
    EXPECT_EQ(outside_nonzero, 0) << s.name << ": levels outside the stretches";
    EXPECT_EQ(inside_silent_ticks, 0) << s.name << ": silent ticks inside the stretches";
    // Every stretch, even the shortest, holds levels at both of its ends.
    for (const auto& r : s.stretches) {
      for (int k : {r.first, r.second}) {
        float sum = 0;
        for (int c = 0; c < s.columns; c++) sum += s.data[k * s.columns + c];
        EXPECT_GT(sum, 0) << s.name << " tick " << k;
      }
      if (r.first > 0) {
        EXPECT_EQ(s.data[(r.first - 1) * s.columns + s.first_read], 0) << s.name;
      }
      if (r.second + 1 < s.ticks) {
        EXPECT_EQ(s.data[(r.second + 1) * s.columns + s.first_read], 0) << s.name;
      }
    }
  }
}

TEST(LevelTables, StatisticsOfTheReadColumns) {
  for (const Shape& s : shapes()) {
    std::vector<float> v = read_columns(s);
    ASSERT_FALSE(v.empty());
    double sum = 0;
    for (float x : v) sum += x;
    float peak = *std::max_element(v.begin(), v.end());
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    float median = v[v.size() / 2];
    EXPECT_NEAR(sum / v.size(), s.mean, 0.05 * s.mean) << s.name;
    EXPECT_NEAR(median, s.median, 0.05 * s.median) << s.name;
    EXPECT_NEAR(peak, s.peak, 0.05 * s.peak) << s.name;
  }
}

// Levels rise where the music is loud. Tick by tick over the stretches, the read columns' level
// follows the loudness of their frequency range in the decoded track (measured here with plain
// filters, not with the analysis that made the tables); and the quiet opening reads lower than
// the main drop.
TEST(LevelTables, LevelsFollowTheMusic) {
  musictest::Decoded tune = musictest::decode(musictest::tune_path());
  ASSERT_TRUE(tune.ok);
  // The read columns' frequency ranges: 32 bands over 20 Hz .. 16 kHz, 4 over 30 Hz .. 16 kHz.
  const double r32 = std::pow(800.0, 1.0 / 32), r4 = std::pow(16000.0 / 30.0, 1.0 / 4);
  const double ranges[3][2] = {{20 * std::pow(r32, 4), 20 * std::pow(r32, 20)},
                               {30 * r4 * r4, 16000},
                               {30 * r4, 30 * r4 * r4}};
  for (size_t t = 0; t < shapes().size(); t++) {
    const Shape& s = shapes()[t];
    std::vector<float> x = musictest::band(tune, ranges[t][0], std::min(ranges[t][1], 18000.0), 2);
    std::vector<double> level, loud;
    for (int k = 0; k < s.ticks; k++) {
      if (!inside(s, k)) continue;
      double l = 0;
      for (int c = s.first_read; c <= s.last_read; c++) l += s.data[k * s.columns + c];
      // The band's energy over the tick's analysis window (about 90 ms around its middle).
      const size_t mid = size_t((k + 0.5) * 0.04 * tune.rate), half = size_t(0.045 * tune.rate);
      double e = 0;
      for (size_t i = mid > half ? mid - half : 0; i < std::min(x.size(), mid + half); i++) e += double(x[i]) * x[i];
      level.push_back(std::log(l + 1e-9));
      loud.push_back(std::log(e + 1e-12));
    }
    if (level.size() < 100) continue;
    double ml = 0, mo = 0;
    for (size_t i = 0; i < level.size(); i++) ml += level[i], mo += loud[i];
    ml /= level.size();
    mo /= level.size();
    double cov = 0, vl = 0, vo = 0;
    for (size_t i = 0; i < level.size(); i++) {
      cov += (level[i] - ml) * (loud[i] - mo);
      vl += (level[i] - ml) * (level[i] - ml);
      vo += (loud[i] - mo) * (loud[i] - mo);
    }
    EXPECT_GT(cov / std::sqrt(vl * vo), 0.7) << s.name << ": levels do not follow the music";
  }
  auto mean_level = [](int from, int to) {
    double sum = 0;
    for (int k = from; k <= to; k++)
      for (int c = 4; c <= 19; c++) sum += rec_bands32[k][c];
    return sum / ((to - from + 1) * 16);
  };
  // Ticks 432-1039: the title over the quiet opening; 2423-3346: patterns 10.5 to 14.5.
  EXPECT_LT(1.5 * mean_level(432, 1039), mean_level(2423, 3346));
}
