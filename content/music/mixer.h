// The mixer: plays a Song through its channels, the shared delay and reverb and the master bus
// (compressor, limiter) into a stereo track of exactly track::length frames.
#pragma once
#include <vector>

#include "content/music/score.h"

namespace mixer {

struct Track {
  std::vector<float> left, right;  // track::length frames each, within -ceiling .. ceiling
  float ceiling = 0;               // the limiter's ceiling (linear)
  float least_gain = 1;            // the deepest gain reduction the limiter applied
  int stolen = 0;                  // voices cut off because a channel had too many
  // Mean square of every channel's contribution (after gain and pumping, before effects and
  // the master bus), per pattern: for balancing the mix.
  std::vector<double> channel_power[score::channel_count];
  std::vector<double> delay_power, reverb_power;  // the same for the two effect returns
  std::vector<float> least_gain_per_pattern;  // the limiter's deepest gain in every pattern
};

// The master limiter's ceiling: low enough that the lossy encoding's overshoot stays below
// -1 dBFS after decoding.
constexpr float ceiling_db = -2.6f;

Track render(const score::Song& song);

}  // namespace mixer
