// The generated pictures of the package: each is a JPEG the demo's loader can take (baseline,
// three components, a power-of-two size), and each has the properties its use depends on: sprites
// fade out before their border, repeating pictures have no seam, skies meet their scene's fog at
// the horizon, overlays leave the middle of the picture alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "content/common/imageio.h"
#include "tests/content/images_support.h"

namespace {

using imagetest::decode;
using imagetest::Decoded;

Decoded load(const std::string& name) { return decode(imagetest::data_file(name + ".jpg")); }

bool power_of_two(int n) { return n >= 2 && (n & (n - 1)) == 0; }

TEST(ImageFiles, EveryPictureIsABaselineColourJpegOfItsSize) {
  struct Case {
    const char* name;
    int width, height;
  };
  const Case cases[] = {
      {"blackenvi", 256, 256},    {"blueenvi5", 512, 512}, {"cloudshadows", 512, 512}, {"cloudsprite", 256, 256},
      {"envi", 256, 256},         {"flare", 256, 256},     {"flare1", 128, 128},       {"flare2", 128, 128},
      {"frame", 512, 256},        {"frame2", 512, 256},    {"grid", 256, 256},         {"ground", 512, 512},
      {"ground2", 512, 512},      {"horizon2", 512, 256},  {"invenvi", 256, 256},      {"noise", 512, 512},
      {"raidat", 256, 256},       {"redenvi", 256, 256},   {"sky2b", 512, 512},        {"sky3", 512, 256},
      {"sky4", 512, 512},         {"skyclouds3", 1024, 512}, {"space", 2048, 1024},    {"sun", 256, 256},
      {"sunsetenvi", 256, 256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Decoded d = load(c.name);
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_TRUE(d.baseline);
    EXPECT_EQ(d.components, 3);
    EXPECT_EQ(d.output_components, 3);
    EXPECT_EQ(d.width, c.width);
    EXPECT_EQ(d.height, c.height);
    EXPECT_TRUE(power_of_two(d.width) && power_of_two(d.height));
  }
}

// The demo's loader ends on libjpeg's warnings about corrupt data as on its errors, so every
// picture the package ships (the font pair included) must decode without one.
TEST(ImageFiles, EveryShippedPictureDecodesWithoutAWarning) {
  int pictures = 0;
  for (const auto& file : std::filesystem::directory_iterator(imagetest::data_file(""))) {
    if (file.path().extension() != ".jpg") continue;
    SCOPED_TRACE(file.path().filename().string());
    Decoded d = decode(file.path().string());
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.warnings, 0);
    pictures++;
  }
  EXPECT_EQ(pictures, 27);
}

TEST(ImageFiles, SpritesFadeToBlackBeforeTheirBorder) {
  // A cloud puff is never opaque (thousands overlap into one cloud); the others peak near white.
  struct Sprite {
    const char* name;
    int centre;
  };
  for (auto [name, least] : {Sprite{"cloudsprite", 120}, Sprite{"flare", 160}, Sprite{"flare1", 160},
                             Sprite{"flare2", 160}, Sprite{"sun", 160}}) {
    SCOPED_TRACE(name);
    Decoded d = load(name);
    ASSERT_TRUE(d.ok) << d.error;
    int brightest = 0, centre = 0;
    for (int y = 0; y < d.height; y++)
      for (int x = 0; x < d.width; x++) {
        int border = std::min(std::min(x, d.width - 1 - x), std::min(y, d.height - 1 - y));
        if (border < 4) brightest = std::max({brightest, int(d.at(x, y)[0]), int(d.at(x, y)[1]), int(d.at(x, y)[2])});
      }
    centre = d.at(d.width / 2, d.height / 2)[0];
    EXPECT_LE(brightest, 6) << "a square edge would show around every sprite";
    EXPECT_GE(centre, least) << "the sprite's middle carries the light (or the alpha)";
  }
}

// Mean absolute difference between two columns (or rows) of a picture.
double column_step(const Decoded& d, int a, int b) {
  double sum = 0;
  for (int y = 0; y < d.height; y++)
    for (int k = 0; k < 3; k++) sum += std::abs(int(d.at(a, y)[k]) - int(d.at(b, y)[k]));
  return sum / (3.0 * d.height);
}
double row_step(const Decoded& d, int a, int b) {
  double sum = 0;
  for (int x = 0; x < d.width; x++)
    for (int k = 0; k < 3; k++) sum += std::abs(int(d.at(x, a)[k]) - int(d.at(x, b)[k]));
  return sum / (3.0 * d.width);
}

TEST(ImageFiles, RepeatingPicturesHaveNoSeam) {
  struct Case {
    const char* name;
    bool down;  // repeats down as well as across
  };
  const Case cases[] = {{"ground", true},      {"ground2", true},  {"grid", true},       {"noise", true},
                        {"cloudshadows", true}, {"raidat", true},   {"skyclouds3", false}, {"sky2b", false},
                        {"sky3", false},        {"sky4", false},    {"horizon2", false},   {"space", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Decoded d = load(c.name);
    ASSERT_TRUE(d.ok) << d.error;
    // The step across the seam must look like any step between neighbouring columns.
    double typical = 0;
    for (int x = 0; x + 1 < d.width; x++) typical += column_step(d, x, x + 1);
    typical /= d.width - 1;
    EXPECT_LE(column_step(d, d.width - 1, 0), 2.0 * typical + 1.5);
    if (c.down) {
      double typical_rows = 0;
      for (int y = 0; y + 1 < d.height; y++) typical_rows += row_step(d, y, y + 1);
      typical_rows /= d.height - 1;
      EXPECT_LE(row_step(d, d.height - 1, 0), 2.0 * typical_rows + 1.5);
    }
  }
}

TEST(ImageFiles, SkyHorizonsMeetTheirScenesFog) {
  struct Case {
    const char* name;
    int r, g, b;       // the scene's fog colour at the horizon
    bool below_too;    // the row under the horizon shows it as well (no water there)
  };
  const Case cases[] = {
      {"skyclouds3", 194, 214, 222, true},  // landscape flight fog (0.76, 0.84, 0.87)
      {"sky3", 255, 199, 31, true},         // valley haze (1, 0.78, 0.12)
      {"sky4", 156, 194, 230, false},       // hills over the lake (0.61, 0.76, 0.9)
      {"horizon2", 252, 252, 252, true},    // the logo scene's white fog
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Decoded d = load(c.name);
    ASSERT_TRUE(d.ok) << d.error;
    for (int row : {d.height / 2 - 1, d.height / 2}) {
      if (row == d.height / 2 && !c.below_too) continue;
      double sum[3] = {0, 0, 0};
      for (int x = 0; x < d.width; x++)
        for (int k = 0; k < 3; k++) sum[k] += d.at(x, row)[k];
      const int want[3] = {c.r, c.g, c.b};
      for (int k = 0; k < 3; k++) EXPECT_NEAR(sum[k] / d.width, want[k], 12.0) << "row " << row << " channel " << k;
    }
  }
}

TEST(ImageFiles, OverlaysLeaveTheMiddleOfThePictureAlone) {
  Decoded frame = load("frame"), frame2 = load("frame2"), invenvi = load("invenvi");
  ASSERT_TRUE(frame.ok && frame2.ok && invenvi.ok);
  // The vignette is multiplied: white in the middle, darker in every corner.
  for (int k = 0; k < 3; k++) EXPECT_GE(frame.at(frame.width / 2, frame.height / 2)[k], 245);
  for (int cx : {0, frame.width - 1})
    for (int cy : {0, frame.height - 1}) EXPECT_LE(frame.at(cx, cy)[0], 170);
  // The haze is added: black in the middle.
  for (int k = 0; k < 3; k++) EXPECT_LE(frame2.at(frame2.width / 2, frame2.height / 2)[k], 6);
  // The refraction's light map is read at its centre where the water is flat: white there.
  for (int k = 0; k < 3; k++) EXPECT_GE(invenvi.at(invenvi.width / 2, invenvi.height / 2)[k], 245);
}

TEST(ImageFiles, LevelPatternLightsEveryColumnAlike) {
  // The lake's tubes read single columns (u = i / 8): the pattern must be the same in all.
  Decoded d = load("raidat");
  ASSERT_TRUE(d.ok) << d.error;
  int bright_rows = 0, dark_rows = 0;
  for (int y = 0; y < d.height; y++) {
    int lo = 255, hi = 0;
    for (int x = 0; x < d.width; x++) {
      lo = std::min(lo, int(d.at(x, y)[0]));
      hi = std::max(hi, int(d.at(x, y)[0]));
    }
    EXPECT_LE(hi - lo, 6) << "row " << y;
    bright_rows += lo >= 200;
    dark_rows += hi <= 40;
  }
  EXPECT_GT(bright_rows, d.height / 3);
  EXPECT_GT(dark_rows, d.height / 16);
}

TEST(ImageFiles, ShadowsAndRipplesSitWhereTheirUseNeedsThem) {
  // Cloud shadows are multiplied over the ground: sunlit ground stays as it is.
  Decoded shadows = load("cloudshadows");
  ASSERT_TRUE(shadows.ok) << shadows.error;
  size_t sunlit = 0, shaded = 0, n = size_t(shadows.width) * shadows.height;
  for (size_t i = 0; i < n; i++) {
    const uint8_t* p = &shadows.rgb[i * 3];
    sunlit += p[0] >= 245 && p[1] >= 245 && p[2] >= 245;
    shaded += p[0] < 200;
  }
  EXPECT_GT(sunlit, n * 3 / 10);
  EXPECT_GT(shaded, n / 10);
  // The lake's ripples become alpha through 3r - 384: most values on that ramp (129..212),
  // some crests above it (full alpha).
  Decoded noise = load("noise");
  ASSERT_TRUE(noise.ok) << noise.error;
  size_t on_ramp = 0, crests = 0;
  n = size_t(noise.width) * noise.height;
  for (size_t i = 0; i < n; i++) {
    int r = noise.rgb[i * 3];
    on_ramp += r > 128 && r < 213;
    crests += r >= 213;
  }
  EXPECT_GT(on_ramp, n * 6 / 10);
  EXPECT_GT(crests, n / 200);
}

TEST(ImageFiles, ContactSheetIsDrawn) {
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  ASSERT_TRUE(imageio::readpng(std::string(ONDRISK_BUILD_DIR) + "/content/contact-sheet.png", &rgba, &w, &h));
  EXPECT_GE(w, 1024);
  EXPECT_GE(h, 1024);
}

}  // namespace
