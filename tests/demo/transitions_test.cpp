// The timeline's transitions read back from GL on known pictures: the flash adds, the fade
// multiplies, the cross-fades mix two screen copies (the second with its flash in the middle),
// the dissolve lays its target upright over the picture through the mask, and the beat flash
// decays within its beat. The dissolve mask's pixels are checked without GL as well.
#include "demo/transitions.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "core/core.h"
#include "demo/asset_setup.h"
#include "render/passes.h"
#include "render/state.h"
#include "render/texture.h"
#include "tests/support/digest.h"
#include "tests/support/texread.h"
#include "tests/support/rendertex.h"
#include "tests/support/gl_fixture.h"
#include "tests/support/release.h"

namespace {

constexpr int W = 160, H = 90;  // a 16:9 window: the letterbox is the whole of it

using fixtures::digest;

std::vector<uint8_t> mask(float a, float p) {
  std::vector<uint8_t> px(size_t(DISSOLVE_WIDTH) * DISSOLVE_HEIGHT * 4);
  dissolve_mask_pixels(a, p, px.data());
  return px;
}

int byte(float v) { return int(std::lround(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255.0f)); }

}  // namespace

class Transitions : public gltest::Context<W, H> {
 protected:
  static void SetUpTestSuite() {
    gltest::Context<W, H>::SetUpTestSuite();
    running = 1;  // textures are made without progress steps
    blanktex128x64 = vaneBlanktexture(DISSOLVE_WIDTH, DISSOLVE_HEIGHT, 1.0f, 1.0f, 1.0f, 0);
  }
  // The whole picture in one colour, alpha 1.
  static void paint(float r, float g, float b) {
    vaneResetstate(nullptr);
    rendertex::fill(r, g, b, 1.0f);
  }
  static gltest::Frame frame() {
    glFinish();
    return gltest::readframe(W, H);
  }
};

TEST_F(Transitions, FlashAddsGreyAndFadeMultipliesTowardsBlack) {
  const float base[3] = {0.2f, 0.4f, 0.6f};
  for (float a : {0.0f, 0.25f, 0.5f, 1.0f}) {
    paint(base[0], base[1], base[2]);
    flash(a);
    gltest::Frame f = frame();
    for (int c = 0; c < 3; c++) {
      EXPECT_NEAR(f.at(10, 10)[c], byte(base[c] + a), 2) << "flash " << a;
      EXPECT_NEAR(f.at(W - 1, H - 1)[c], byte(base[c] + a), 2) << "flash " << a;
    }
  }
  for (float x : {0.0f, 0.25f, 0.5f, 1.0f}) {
    paint(base[0], base[1], base[2]);
    fade_black(x);
    gltest::Frame f = frame();
    for (int c = 0; c < 3; c++) {
      EXPECT_NEAR(f.at(80, 45)[c], byte(base[c] * (1.0f - x)), 2) << "fade " << x;
      EXPECT_NEAR(f.at(0, 0)[c], byte(base[c] * (1.0f - x)), 2) << "fade " << x;
    }
  }
}

TEST_F(Transitions, CrossfadeGivesAOneMinusXPlusBX) {
  Texture* a = rendertex::solid(200, 0, 40, 255);
  Texture* b = rendertex::solid(0, 100, 240, 255);
  for (float x : {0.0f, 0.25f, 0.5f, 0.9f, 1.0f}) {
    paint(1, 0, 0);  // cleared away: the cross-fade shows only its two copies
    crossfade(a, b, x);
    gltest::Frame f = frame();
    rendertex::expectpixel(f, 5, 5, int(std::lround(200 * (1 - x))), int(std::lround(100 * x)),
                           int(std::lround(40 * (1 - x) + 240 * x)));
    rendertex::expectpixel(f, W - 5, H - 5, int(std::lround(200 * (1 - x))),
                           int(std::lround(100 * x)), int(std::lround(40 * (1 - x) + 240 * x)));
  }
  fixtures::release(a);
  fixtures::release(b);
}

TEST_F(Transitions, CrossfadeFlashAddsItsStrengthAtTheMiddleOnly) {
  Texture* a = rendertex::solid(40, 80, 20, 255);
  Texture* b = rendertex::solid(20, 60, 100, 255);
  struct Case {
    float x;
    float added;  // grey added over the plain cross-fade, 0..1
  };
  // s x ease(triangle(2x)): the triangle is 0 at x = 0.25, so the flash rises from there.
  const Case cases[] = {{0.0f, 0.0f}, {0.25f, 0.0f}, {0.375f, 0.2f}, {0.5f, 0.4f},
                        {0.625f, 0.2f}, {1.0f, 0.0f}};
  for (const Case& c : cases) {
    crossfade(a, b, c.x);
    gltest::Frame plain = frame();
    crossfade_flash(a, b, c.x, 0.4f);
    gltest::Frame flashed = frame();
    for (int k = 0; k < 3; k++)
      EXPECT_NEAR(flashed.at(80, 45)[k] - plain.at(80, 45)[k], c.added * 255.0f, 2.0f)
          << "x = " << c.x << ", channel " << k;
  }
  fixtures::release(a);
  fixtures::release(b);
}

TEST_F(Transitions, DissolveShowsNothingAtZeroAndTheWholeTargetUprightAtOne) {
  // The target: red above, green below, as a scene copies its finished picture.
  Texture* target = vaneScreentexture();
  vaneResetstate(colblack);
  vanePushall();
  vaneOverlaymode(0);
  vaneNotexture();
  glBegin(GL_QUADS);
  glColor4f(0, 1, 0, 1), glVertex2f(-1, -1), glVertex2f(1, -1), glVertex2f(1, 0), glVertex2f(-1, 0);
  glColor4f(1, 0, 0, 1), glVertex2f(-1, 0), glVertex2f(1, 0), glVertex2f(1, 1), glVertex2f(-1, 1);
  glEnd();
  vanePopall();
  vaneCopyscreen(target);

  paint(0, 0, 1);
  dissolve(target, 26.0f, 0.0f);
  gltest::Frame none = frame();
  for (int y : {2, H / 2, H - 3})
    for (int x : {2, W / 2, W - 3}) rendertex::expectpixel(none, x, y, 0, 0, 255);

  paint(0, 0, 1);
  dissolve(target, 26.0f, 1.0f);
  gltest::Frame all = frame();
  for (int x : {2, W / 2, W - 3}) {
    rendertex::expectpixel(all, x, H - 3, 255, 0, 0);  // the top stays on top
    rendertex::expectpixel(all, x, 2, 0, 255, 0);
  }

  // Half-way the front runs through the picture: on the whole it covers part of it, some pixels
  // still blue, some nearly all target.
  paint(0, 0, 1);
  dissolve(target, 26.0f, 0.5f);
  gltest::Frame half = frame();
  int blue = 0, covered = 0;
  double coverage = 0;
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) {
      blue += half.at(x, y)[2] > 250;
      covered += half.at(x, y)[2] < 25;
      coverage += 1.0 - half.at(x, y)[2] / 255.0;
    }
  coverage /= W * H;
  EXPECT_GT(coverage, 0.2);
  EXPECT_LT(coverage, 0.8);
  EXPECT_GT(blue, W * H / 100);
  EXPECT_GT(covered, W * H / 100);
  fixtures::release(target);
}

TEST(DissolveMask, ThresholdOneHidesAndZeroShowsEverything) {
  for (float p : {0.0f, 26.0f, 33.7f}) {
    const std::vector<uint8_t> hidden = mask(1.0f, p), shown = mask(0.0f, p);
    for (size_t i = 0; i < hidden.size(); i += 4) {
      ASSERT_EQ(hidden[i + 3], 0) << "pixel " << i / 4 << ", phase " << p;
      ASSERT_EQ(shown[i + 3], 255) << "pixel " << i / 4 << ", phase " << p;
      ASSERT_EQ(hidden[i] & hidden[i + 1] & hidden[i + 2] & shown[i] & shown[i + 1] & shown[i + 2],
                255);
    }
  }
}

TEST(DissolveMask, MidThresholdIsANoiseFrontThatGrowsAndFlows) {
  const std::vector<uint8_t> m = mask(0.5f, 26.0f);
  // The recorded pixels of threshold 0.5 at phase 26 (the first dissolve's start, 4 x 6.5).
  EXPECT_EQ(digest(m), 0x0c44a4a462d98d67ull);
  // Half-way the noise spans nearly the whole range of alphas.
  int low = 0, high = 0;
  for (size_t i = 3; i < m.size(); i += 4) low += m[i] < 32, high += m[i] > 223;
  EXPECT_GT(low, 100);
  EXPECT_GT(high, 100);
  // As the threshold falls no pixel ever loses coverage.
  const std::vector<uint8_t> later = mask(0.3f, 26.0f);
  int grown = 0;
  for (size_t i = 3; i < m.size(); i += 4) {
    ASSERT_GE(later[i], m[i]) << "pixel " << i / 4;
    grown += later[i] > m[i];
  }
  EXPECT_GT(grown, int(m.size() / 8));
  EXPECT_NE(digest(mask(0.5f, 26.5f)), digest(m));  // the pattern flows with the phase
}

TEST_F(Transitions, MaskIsUploadedIntoItsTexture) {
  make_dissolve_mask(blanktex128x64, 0.4f, 13.0f);
  const texread::Level level = texread::level(blanktex128x64->name, 0);
  ASSERT_EQ(level.width, DISSOLVE_WIDTH);
  ASSERT_EQ(level.height, DISSOLVE_HEIGHT);
  EXPECT_EQ(level.rgba, mask(0.4f, 13.0f));
}

TEST_F(Transitions, BeatFlashIsFullAtTheBeatHalfWayThroughItsDecayAndGoneAfter) {
  struct Case {
    float a;
    float added;
  };
  // Strength 0.5, one period a pattern, gone after a sixteenth of it.
  const Case cases[] = {{19.0f, 0.5f}, {19.0f + 1.0f / 32.0f, 0.25f}, {19.0625f, 0.0f},
                        {19.5f, 0.0f}, {6.0f, 0.5f}, {6.0f + 3.0f / 64.0f, 0.125f}};
  for (const Case& c : cases) {
    paint(0.1f, 0.1f, 0.1f);
    beat_flash(c.a, 0.5f, 1.0f, 16.0f);
    gltest::Frame f = frame();
    for (int k = 0; k < 3; k++)
      EXPECT_NEAR(f.at(W / 3, H / 3)[k], byte(0.1f + c.added), 2) << "a = " << c.a;
  }
}
