// Mipmap chains, read back level by level from the bound texture with glGetTexImage.
#include "render/mipmap.h"

#include <cmath>
#include <vector>

#include "assets/scratch.h"
#include "tests/support/gl_fixture.h"
#include "tests/support/texread.h"

namespace {

// Builds a w by h RGBA picture with every texel set to the given colour, four bytes per texel.
std::vector<uint8_t> solid(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  std::vector<uint8_t> p(size_t(w) * h * 4);
  for (size_t i = 0; i < p.size(); i += 4) p[i] = r, p[i + 1] = g, p[i + 2] = b, p[i + 3] = a;
  return p;
}

// Fills every byte of a w by h RGBA picture from a linear congruential generator, so the same seed
// always gives the same picture.
std::vector<uint8_t> noise(int w, int h, uint32_t seed) {
  std::vector<uint8_t> p(size_t(w) * h * 4);
  for (uint8_t& v : p) {
    seed = seed * 1664525u + 1013904223u;
    // Takes the top byte of the state, because the high bits of a power-of-two-modulus generator
    // vary far more than the low bits.
    v = uint8_t(seed >> 24);
  }
  return p;
}

// An independent reading of the windowed-sinc chain in double precision, with the published
// six-decimal taps: each level is the full 2D sum over 16 x 16 taps of the previous level's
// values in linear light, samples outside the image counting as 0.
const double TAPS[16] = {-0.000391, 0.000587, 0.012856, 0.004050, -0.052123, -0.041123,
                         0.163413,  0.412731, 0.412731, 0.163413, -0.041123, -0.052123,
                         0.004050,  0.012856, 0.000587, -0.000391};

// Halves each side greater than 1 (rounding down) and keeps a side of 1, returning the sizes
// through w2 and h2. Output texel i reads source columns 2i+8 down to 2i-7, so the two equal
// centre taps fall on columns 2i and 2i+1. The taps sum to exactly 0.5 per half, 1 in all.
std::vector<uint8_t> referencelevel(const std::vector<uint8_t>& src, int w, int h, int* w2,
                                    int* h2) {
  *w2 = w > 1 ? w / 2 : 1;
  *h2 = h > 1 ? h / 2 : 1;
  std::vector<uint8_t> out(size_t(*w2) * *h2 * 4);
  for (int c = 0; c < 4; c++) {
    auto value = [&](int x, int y) {
      if (x < 0 || x >= w || y < 0 || y >= h) return 0.0;
      double v = src[(size_t(y) * w + x) * 4 + c] / 255.0;
      // Colour channels are squared into linear light and alpha is left as it is.
      return c < 3 ? v * v : v;
    };
    for (int j = 0; j < *h2; j++) {
      for (int i = 0; i < *w2; i++) {
        double sum = 0;
        for (int k = 0; k < 16; k++) {
          // A side of 1 is not filtered along that axis.
          double ky = h > 1 ? TAPS[k] : (k == 0 ? 1.0 : 0.0);
          // With a side of 1, only tap 0 gets weight 1 and it reads row j itself.
          int y = h > 1 ? 2 * j + 8 - k : j;
          if (ky == 0) continue;
          for (int l = 0; l < 16; l++) {
            double kx = w > 1 ? TAPS[l] : (l == 0 ? 1.0 : 0.0);
            int x = w > 1 ? 2 * i + 8 - l : i;
            if (kx != 0) sum += ky * kx * value(x, y);
          }
        }
        // Negative sums become 0 and colour goes back through the square root. Scaling by 255.9
        // and truncating makes full white 255. Ringing from the negative taps can exceed 1, hence
        // the clamp below.
        double b = sum < 0 ? 0 : (c < 3 ? std::sqrt(sum) : sum) * 255.9;
        out[(size_t(j) * *w2 + i) * 4 + c] = uint8_t(b > 255 ? 255 : b);
      }
    }
  }
  return out;
}

}  // namespace

class Mipmaps : public gltest::Texturetest<64, 64> {};

// Only the two centre taps land inside a 2-wide image, giving 0.825462 per axis and 0.68139 in 2D.
// Colour is sqrt(0.68139)*255.9 ≈ 211.2, so 211. Alpha is 0.68139*255.9 ≈ 174.4, so 174.
TEST_F(Mipmaps, TwoByTwoWhite) {
  auto pixels = solid(2, 2, 255, 255, 255, 255);
  vaneMipmaps(2, 2, pixels.data());
  ASSERT_EQ(texread::levels(name), 2);
  texread::Level l0 = texread::level(name, 0);
  EXPECT_EQ(l0.rgba, solid(2, 2, 255, 255, 255, 255)) << "level 0 is the unchanged input";
  texread::Level l1 = texread::level(name, 1);
  ASSERT_EQ(l1.width, 1);
  EXPECT_EQ(l1.rgba, (std::vector<uint8_t>{211, 211, 211, 174}));
  // vaneMipmaps writes its levels back into the caller's buffer, so its first texel ends up as the
  // 1 by 1 level.
  EXPECT_EQ(std::vector<uint8_t>(pixels.begin(), pixels.begin() + 4), l1.rgba)
      << "the buffer holds the last level";
}

// For texel 0 of the 4 by 2 pass, the taps at columns 0 to 3 sum to 0.947752 per axis. Colour is
// then 0.947752*255.9 ≈ 242.5, so 242.
TEST_F(Mipmaps, FourByFourWhite) {
  auto pixels = solid(4, 4, 255, 255, 255, 255);
  vaneMipmaps(4, 4, pixels.data());
  ASSERT_EQ(texread::levels(name), 3);
  texread::Level l1 = texread::level(name, 1);
  for (int i = 0; i < 4; i++)
    for (int c = 0; c < 3; c++) EXPECT_EQ(l1.rgba[i * 4 + c], 242) << "texel " << i;
  texread::Level l2 = texread::level(name, 2);
  for (int c = 0; c < 3; c++) EXPECT_EQ(l2.rgba[c], 200);
}

// Taps that fall outside the image count as 0, so edge and corner texels lose weight and come out
// darker than the interior.
TEST_F(Mipmaps, EightByEightWhiteDarkensTheBorder) {
  auto pixels = solid(8, 8, 255, 255, 255, 255);
  vaneMipmaps(8, 8, pixels.data());
  texread::Level l1 = texread::level(name, 1);
  ASSERT_EQ(l1.width, 4);
  ASSERT_EQ(l1.height, 4);
  const int expected[4][4] = {
      {233, 247, 247, 233}, {247, 255, 255, 247}, {247, 255, 255, 247}, {233, 247, 247, 233}};
  for (int y = 0; y < 4; y++)
    for (int x = 0; x < 4; x++)
      for (int c = 0; c < 3; c++)
        EXPECT_EQ(l1.at(x, y)[c], expected[y][x]) << "texel " << x << ", " << y;
}

// Each side halves on its own until it reaches 1, so a 64-tall picture gives 7 levels.
TEST_F(Mipmaps, LevelSizesOfATallChain) {
  auto pixels = solid(16, 64, 255, 255, 255, 255);
  vaneMipmaps(16, 64, pixels.data());
  const int sizes[][2] = {{16, 64}, {8, 32}, {4, 16}, {2, 8}, {1, 4}, {1, 2}, {1, 1}};
  ASSERT_EQ(texread::levels(name), 7);
  for (int i = 0; i < 7; i++) {
    texread::Level l = texread::level(name, i);
    EXPECT_EQ(l.width, sizes[i][0]) << "level " << i;
    EXPECT_EQ(l.height, sizes[i][1]) << "level " << i;
  }
}

// Random pictures of several shapes against the independent reading above, level by level
// (each level from the previous level as uploaded): at most 1 apart, from float rounding.
TEST_F(Mipmaps, MatchesTheFilterOnRandomPictures) {
  const int shapes[][2] = {{16, 16}, {32, 8}, {4, 32}, {2, 16}, {64, 2}};
  uint32_t seed = 7;
  for (const auto& shape : shapes) {
    int w = shape[0], h = shape[1];
    SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
    auto pixels = noise(w, h, seed++);
    vaneMipmaps(w, h, pixels.data());
    texread::Level previous = texread::level(name, 0);
    int maxdiff = 0;
    // The reference starts from the level as read back, not from its own previous output, so
    // rounding errors do not build up down the chain.
    for (int level = 1; previous.width > 1 || previous.height > 1; level++) {
      int w2, h2;
      auto expected = referencelevel(previous.rgba, previous.width, previous.height, &w2, &h2);
      texread::Level got = texread::level(name, level);
      ASSERT_EQ(got.width, w2) << "level " << level;
      ASSERT_EQ(got.height, h2) << "level " << level;
      for (size_t i = 0; i < expected.size(); i++)
        maxdiff = std::max(maxdiff, std::abs(int(expected[i]) - int(got.rgba[i])));
      previous = got;
    }
    EXPECT_LE(maxdiff, 1);
  }
}

// The scratch pointer must be the same after the call as before it, so vaneMipmaps has to give
// back all the temporary memory it takes.
TEST_F(Mipmaps, ScratchIsReturned) {
  void* before = tempmalloc(0);
  auto pixels = solid(128, 128, 10, 20, 30, 40);
  vaneMipmaps(128, 128, pixels.data());
  EXPECT_EQ(tempmalloc(0), before);
}

// Once the height is 1, each level is the first half of the previous level's texels, without
// averaging.
TEST_F(Mipmaps, BoxStopsAveragingOnceOneSideIsOne) {
  // 4 x 1 texels a, b, c, d.
  std::vector<uint8_t> pixels = {10, 11, 12, 13, 20, 21, 22, 23, 30, 31, 32, 33, 40, 41, 42, 43};
  vaneBoxmipmaps(4, 1, pixels.data());
  ASSERT_EQ(texread::levels(name), 3);
  EXPECT_EQ(texread::level(name, 1).rgba,
            (std::vector<uint8_t>{10, 11, 12, 13, 20, 21, 22, 23}));
  EXPECT_EQ(texread::level(name, 2).rgba, (std::vector<uint8_t>{10, 11, 12, 13}));
}

// For alpha, (255*3 + 251 + 2) >> 2 = 254.
TEST_F(Mipmaps, BoxAveragesWithRounding) {
  // Bytes 0, 1, 1, 1 in each channel: (0 + 1 + 1 + 1 + 2) >> 2 = 1; and 0, 0, 0, 2 gives 1,
  // 0, 0, 0, 1 gives 0.
  std::vector<uint8_t> pixels = {0, 0, 0, 255, 1, 0, 0, 255, 1, 0, 0, 255, 1, 2, 1, 251};
  vaneBoxmipmaps(2, 2, pixels.data());
  EXPECT_EQ(texread::level(name, 1).rgba, (std::vector<uint8_t>{1, 1, 0, 254}));
}

TEST_F(Mipmaps, BoxChainInPlace) {
  auto pixels = noise(16, 4, 99);
  vaneBoxmipmaps(16, 4, pixels.data());
  // 16 x 4 and 8 x 2 are averaged; from 4 x 1 on, the next level is the first texels as they are.
  const int sizes[][2] = {{16, 4}, {8, 2}, {4, 1}, {2, 1}, {1, 1}};
  ASSERT_EQ(texread::levels(name), 5);
  std::vector<texread::Level> levels;
  for (int level = 0; level < 5; level++) {
    levels.push_back(texread::level(name, level));
    ASSERT_EQ(levels.back().width, sizes[level][0]);
    ASSERT_EQ(levels.back().height, sizes[level][1]);
  }
  for (int level = 1; level <= 2; level++) {
    const texread::Level& from = levels[level - 1];
    const texread::Level& to = levels[level];
    for (int y = 0; y < to.height; y++)
      for (int x = 0; x < to.width; x++)
        for (int c = 0; c < 4; c++) {
          // Adding 2 before the shift rounds a quarter-sum that ends in .5 upward.
          int expected = (from.at(2 * x, 2 * y)[c] + from.at(2 * x + 1, 2 * y)[c] +
                          from.at(2 * x, 2 * y + 1)[c] + from.at(2 * x + 1, 2 * y + 1)[c] + 2) >> 2;
          ASSERT_EQ(to.at(x, y)[c], expected) << "level " << level << " at " << x << ", " << y;
        }
  }
  // From 4 by 1 on, each level must be a byte-for-byte prefix of level 2.
  for (int level = 3; level <= 4; level++)
    EXPECT_TRUE(std::equal(levels[level].rgba.begin(), levels[level].rgba.end(),
                           levels[2].rgba.begin()))
        << "level " << level;
}
