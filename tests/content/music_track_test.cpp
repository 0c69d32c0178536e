// The built soundtrack, data/tune.ogg, decoded with libvorbisfile and measured: its format and
// length, its headroom, the kick on the 104 bpm grid, the hits on the picture's flashes, and the
// loud and quiet sections where the arrangement puts them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/content/music_decode.h"

using namespace musictest;

namespace {

class Tune : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { tune = new Decoded(decode(tune_path())); }
  static void TearDownTestSuite() {
    delete tune;
    tune = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(tune->ok) << "cannot decode " << tune_path(); }
  static Decoded* tune;
};

Decoded* Tune::tune = nullptr;

double pattern_time(double p) { return p * pattern_seconds; }

// Running maximum over the last `hold` frames (a monotonic queue of candidates).
std::vector<float> peak_hold(const std::vector<float>& x, size_t hold) {
  std::vector<float> y(x.size());
  std::vector<size_t> queue(x.size());
  size_t head = 0, tail = 0;
  for (size_t i = 0; i < x.size(); i++) {
    while (tail > head && x[queue[tail - 1]] <= x[i]) tail--;
    queue[tail++] = i;
    while (queue[head] + hold < i) head++;
    y[i] = x[queue[head]];
  }
  return y;
}

}  // namespace

TEST_F(Tune, FormatAndLength) {
  EXPECT_EQ(tune->rate, 44100);
  EXPECT_EQ(tune->channels, 2);
  EXPECT_NEAR(tune->seconds(), 309.32, 0.1);
  EXPECT_EQ(tune->left.size(), size_t(7733) * 1764) << "exactly 7733 ticks of 40 ms";
}

TEST_F(Tune, HeadroomAndCleanEnding) {
  float peak = 0;
  for (size_t i = 0; i < tune->left.size(); i++)
    peak = std::max(peak, std::max(std::fabs(tune->left[i]), std::fabs(tune->right[i])));
  EXPECT_LE(20 * std::log10(peak), -1.0) << "peak above -1 dBFS";
  EXPECT_GT(20 * std::log10(peak), -4.0) << "the mix wastes headroom";
  const double end = tune->seconds();
  EXPECT_LT(rms_db(*tune, end - 0.5, end), -50.0) << "the last half second is not silent";
  float last = 0;
  for (size_t i = tune->left.size() - 441; i < tune->left.size(); i++)
    last = std::max(last, std::max(std::fabs(tune->left[i]), std::fabs(tune->right[i])));
  EXPECT_LT(last, 1e-3f) << "the track does not end at silence";
}

// The kicks are found without looking at the grid. A kick starts with a loud sweep from about
// 700 Hz down to 50 Hz that crosses 150-400 Hz within its first milliseconds while everything
// else is ducked: no other event makes that band jump as much in 4 ms (the acid line of the dark
// half comes close, so its bars are left out). The onset is where the band's level has made half
// of that jump.
TEST_F(Tune, KickOnsetsFallOnTheBeatGrid) {
  const double rate = tune->rate;
  const std::vector<float> level = peak_hold(band(*tune, 150, 400, 2), size_t(0.001 * rate));
  const size_t step = size_t(0.004 * rate), settle = size_t(0.015 * rate);
  // Bars with a straight four-on-the-floor kick and no fills off the beat.
  const double regions[][2] = {{18, 40}, {42, 57}, {76, 80}, {100, 106}, {108, 122}};
  for (const auto& r : regions) {
    const size_t a = size_t(r[0] * 4 * beat_seconds * rate), b = size_t(r[1] * 4 * beat_seconds * rate);
    std::vector<float> growth(b - a - settle);
    for (size_t i = 0; i < growth.size(); i++) growth[i] = level[a + i + step] - level[a + i];
    std::vector<float> sorted = growth;
    const size_t q = sorted.size() * 999 / 1000;
    std::nth_element(sorted.begin(), sorted.begin() + q, sorted.end());
    const float threshold = 0.65f * sorted[q];
    std::vector<double> onsets;
    for (size_t i = 0; i < growth.size(); i++) {
      if (growth[i] < threshold) continue;
      const float base = level[a + i];
      const float top = *std::max_element(level.begin() + a + i, level.begin() + a + i + settle);
      size_t k = a + i;
      while (level[k] < base + 0.2f * (top - base)) k++;
      onsets.push_back(double(k) / rate);
      i += size_t(0.25 * rate);  // one onset per event
    }
    const int beats = int((r[1] - r[0]) * 4);
    EXPECT_GE(int(onsets.size()), beats - 1) << "bars " << r[0] << "-" << r[1];
    EXPECT_LE(int(onsets.size()), beats) << "bars " << r[0] << "-" << r[1];
    double worst = 0;
    for (double t : onsets) {
      double off = t - std::round(t / beat_seconds) * beat_seconds;
      worst = std::max(worst, std::fabs(off));
    }
    EXPECT_LT(worst, 0.004) << "bars " << r[0] << "-" << r[1];
  }
}

// Every flash of the picture lands on a hit: the 100 ms after the flash are much louder than the
// 100 ms before it.
TEST_F(Tune, HitsOnTheFlashes) {
  const double flashes[] = {4.5, 6.5, 8.5, 10.5, 12.5, 19, 21, 23, 25, 27, 29, 31};
  for (double p : flashes) {
    double t = pattern_time(p);
    double before = rms_db(*tune, t - 0.1, t), after = rms_db(*tune, t, t + 0.1);
    EXPECT_GT(after - before, 3.0) << "pattern " << p;
  }
}

TEST_F(Tune, LoudAndQuietSectionsFollowTheArrangement) {
  auto pattern_db = [&](double from, double to) { return rms_db(*tune, pattern_time(from), pattern_time(to)); };
  const double drop = pattern_db(10.5, 14.5);
  // The opening builds: quiet at first, louder when the title shows, the beat louder still.
  EXPECT_LT(pattern_db(0, 2), drop - 4.0);
  EXPECT_LT(pattern_db(0, 2), pattern_db(2, 4.5) - 2.0);
  EXPECT_LT(pattern_db(2, 4.5), drop - 1.0);
  // The fade into the break, and the outro fading to silence.
  EXPECT_LT(pattern_db(14.6, 14.9), drop - 3.0);
  EXPECT_LT(pattern_db(32.5, 33.5), drop - 12.0);
  EXPECT_LT(pattern_db(31.5, 32.5), drop - 2.0);
  // Even loudness across the main sections: every pattern within 2 dB of the drop.
  const double main_sections[][2] = {{5, 6.5}, {6.5, 8.5}, {8.5, 10.5}, {15, 18.75}, {19, 20.75},
                                     {20.75, 25}, {25, 27}, {27, 30.75}};
  for (const auto& s : main_sections) EXPECT_NEAR(pattern_db(s[0], s[1]), drop, 2.0) << s[0];
}
