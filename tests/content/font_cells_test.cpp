// The font picture pair: two baseline colour JPEGs of one power-of-two size whose 8 x 8 cells
// all pass the demo's width measurement, with widths that follow the glyphs, ink centred in every
// cell (the demo spaces glyphs as if it were), the alpha picture shaping what the colour picture
// paints, and nothing reaching across a cell's edge. The generator writes the same bytes twice.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "content/font/font_cells.h"
#include "tests/content/images_support.h"

namespace {

using imagetest::Decoded;

class FontPair : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    colour = new Decoded(imagetest::decode(imagetest::data_file("neuropol.jpg")));
    alpha = new Decoded(imagetest::decode(imagetest::data_file("neuropol_a.jpg")));
  }
  static void TearDownTestSuite() {
    delete colour;
    delete alpha;
  }
  void SetUp() override {
    ASSERT_TRUE(colour->ok) << colour->error;
    ASSERT_TRUE(alpha->ok) << alpha->error;
  }
  // Measured width of each character, as the demo's font loader computes it.
  static std::map<unsigned char, float> widths() {
    std::map<unsigned char, float> w;
    for (int j = 0; j < 8; j++)
      for (int k = 0; k < 8; k++) {
        fontcells::Ink ink = fontcells::measure_cell(colour->rgb.data(), colour->width, colour->height, k, j);
        w[fontcells::charset[k + 8 * j]] = fontcells::ink_width(ink, colour->width);
      }
    return w;
  }
  static Decoded* colour;
  static Decoded* alpha;
};
Decoded* FontPair::colour = nullptr;
Decoded* FontPair::alpha = nullptr;

TEST_F(FontPair, BothAreBaselineColourJpegsOfOnePowerOfTwoSize) {
  for (const Decoded* d : {colour, alpha}) {
    EXPECT_TRUE(d->baseline);
    EXPECT_EQ(d->components, 3);
    EXPECT_EQ(d->width, 512);
    EXPECT_EQ(d->height, 512);
  }
  // Cells of w / 8 pixels start at multiples of 0.125 only when the size divides by 8.
  EXPECT_EQ(colour->width % 8, 0);
  EXPECT_EQ(colour->height % 8, 0);
}

TEST_F(FontPair, EveryCellPassesTheWidthMeasurement) {
  for (int j = 0; j < 8; j++)
    for (int k = 0; k < 8; k++) {
      fontcells::Ink ink = fontcells::measure_cell(colour->rgb.data(), colour->width, colour->height, k, j);
      EXPECT_TRUE(fontcells::passes(ink)) << "character 0x" << std::hex << int(fontcells::charset[k + 8 * j])
                                          << std::dec << " start " << ink.start << " end " << ink.end;
    }
}

TEST_F(FontPair, WidthsFollowTheGlyphs) {
  std::map<unsigned char, float> w = widths();
  for (auto [c, width] : w) {
    EXPECT_GT(width, 0.03f) << c;
    EXPECT_LT(width, 0.95f) << c;
  }
  // Thin signs are narrow, round letters and digits wide.
  const unsigned char narrow[] = {'i', 'l', '!', '\'', ',', '.', ':', ';'};
  const unsigned char wide[] = {'m', 'w', 'o', 'a', '0', 0xF6};
  for (unsigned char c : narrow) EXPECT_LT(w[c], 0.3f) << c;
  for (unsigned char c : wide) EXPECT_GT(w[c], 0.55f) << c;
  EXPECT_GT(w['m'], w['i'] + 0.3f);
  // Letters with and without diacritics are the same width.
  EXPECT_NEAR(w[0xE5], w['a'], 0.03f);
  EXPECT_NEAR(w[0xE4], w['a'], 0.03f);
  EXPECT_NEAR(w[0xF6], w['o'], 0.03f);
}

TEST_F(FontPair, InkIsCentredInEveryCell) {
  int cw = colour->width / 8;
  for (int j = 0; j < 8; j++)
    for (int k = 0; k < 8; k++) {
      fontcells::Ink ink = fontcells::measure_cell(colour->rgb.data(), colour->width, colour->height, k, j);
      EXPECT_NEAR((ink.start + ink.end) * 0.5, (cw - 1) * 0.5, 2.0) << "cell " << k << "," << j;
    }
}

TEST_F(FontPair, AlphaShapesWhatTheColourPaints) {
  size_t n = size_t(colour->width) * colour->height, painted = 0, covered = 0;
  for (size_t i = 0; i < n; i++) {
    int c = colour->rgb[i * 3], a = alpha->rgb[i * 3];
    if (c > 64) {
      EXPECT_GE(a, 160) << "pixel " << i % colour->width << "," << i / colour->width;
    }
    if (a <= 8) {
      EXPECT_LE(c, 24) << "pixel " << i % colour->width << "," << i / colour->width;
    }
    painted += c > 8;
    covered += a > 8;
  }
  // The alpha reaches a little beyond the paint: the dark halo around every glyph.
  EXPECT_GT(covered, painted + painted / 10);
}

TEST_F(FontPair, NothingReachesAcrossACellEdge) {
  int cw = colour->width / 8, ch = colour->height / 8;
  for (const Decoded* d : {colour, alpha})
    for (int y = 0; y < d->height; y++)
      for (int x = 0; x < d->width; x++) {
        int ex = std::min(x % cw, cw - 1 - x % cw), ey = std::min(y % ch, ch - 1 - y % ch);
        if (std::min(ex, ey) < 2) {
          ASSERT_LE(d->at(x, y)[0], 8) << (d == colour ? "colour" : "alpha") << " pixel " << x << "," << y;
        }
      }
}

TEST(FontDeterminism, TwoRunsOfTheFontGeneratorWriteIdenticalBytes) {
  std::string a = imagetest::fresh_folder("font-a"), b = imagetest::fresh_folder("font-b");
  ASSERT_FALSE(a.empty() || b.empty());
  ASSERT_EQ(imagetest::run("'" + std::string(ONDRISK_GEN_FONT) + "' '" + a + "'"), 0);
  ASSERT_EQ(imagetest::run("'" + std::string(ONDRISK_GEN_FONT) + "' '" + b + "'"), 0);
  for (const char* file : {"neuropol.jpg", "neuropol_a.jpg"}) {
    std::vector<uint8_t> first = imagetest::read_file(a + "/" + file), second = imagetest::read_file(b + "/" + file);
    ASSERT_FALSE(first.empty()) << file;
    EXPECT_TRUE(first == second) << file;
    EXPECT_TRUE(first == imagetest::read_file(imagetest::data_file(file))) << file;
  }
  imagetest::remove_folder(a);
  imagetest::remove_folder(b);
}

}  // namespace
