// Test support: measures of read-back frames that scene tests compare, so that "the picture
// jumps", "the picture is dark" and "the two pictures agree" mean the same in every test.
#pragma once
#include <algorithm>
#include <cstdlib>

#include "tests/support/gl_fixture.h"

namespace gltest {

// Mean absolute difference of two frames of one size, over every channel (alpha too), 0 to 255.
inline double difference(const Frame& a, const Frame& b) {
  double sum = 0;
  for (size_t i = 0; i < a.rgba.size(); i++) sum += std::abs(int(a.rgba[i]) - int(b.rgba[i]));
  return sum / double(a.rgba.size());
}

// Mean absolute difference of the means of 16 x 16 blocks, per colour channel, 0 to 255: two
// pictures of the same shapes a few pixels apart come out close, a cut or a jump does not.
inline double coarsedifference(const Frame& a, const Frame& b) {
  constexpr int B = 16;
  double sum = 0;
  int blocks = 0;
  for (int by = 0; by + B <= a.height; by += B)
    for (int bx = 0; bx + B <= a.width; bx += B, blocks++)
      for (int c = 0; c < 3; c++) {
        double ma = 0, mb = 0;
        for (int y = by; y < by + B; y++)
          for (int x = bx; x < bx + B; x++) ma += a.at(x, y)[c], mb += b.at(x, y)[c];
        sum += std::abs(ma - mb) / (B * B);
      }
  return sum / (3.0 * blocks);
}

// Mean of the colour channels (alpha left out) over the whole frame, 0 to 255.
inline double brightness(const Frame& f) {
  double sum = 0;
  for (size_t i = 0; i < f.rgba.size(); i += 4) sum += f.rgba[i] + f.rgba[i + 1] + f.rgba[i + 2];
  return sum / (double(f.rgba.size() / 4) * 3);
}

// The largest colour channel value of the frame, 0 to 255.
inline int brightest(const Frame& f) {
  int m = 0;
  for (size_t i = 0; i < f.rgba.size(); i += 4)
    m = std::max({m, int(f.rgba[i]), int(f.rgba[i + 1]), int(f.rgba[i + 2])});
  return m;
}

}  // namespace gltest
