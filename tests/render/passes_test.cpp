// Screen copies and full-screen passes: copies of known frames, the blur chain's alpha
// thresholds, the glow's ring taps and sharpening, and the composites' sums and mirrors.
#include "render/passes.h"

#include <GL/glext.h>

#include <cmath>
#include <vector>

#include "render/state.h"
#include "tests/support/texread.h"
#include "tests/support/rendertex.h"
#include "tests/support/release.h"

namespace {

constexpr int W = 256, H = 128;

// A frame with a different value in every pixel: (x, y, x xor y, 255).
std::vector<uint8_t> pattern() {
  std::vector<uint8_t> px(size_t(W) * H * 4);
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) {
      uint8_t* p = &px[(size_t(y) * W + x) * 4];
      p[0] = uint8_t(x), p[1] = uint8_t(y * 2), p[2] = uint8_t((x ^ y) * 3), p[3] = 255;
    }
  return px;
}

void drawpattern(const std::vector<uint8_t>& px) {
  glViewport(0, 0, W, H);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glRasterPos2f(-1, -1);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glDrawPixels(W, H, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
}

// A list of 4 x 4 textures of one colour each (nearest filtering in their own flags).
Texlist* solidlist(const std::vector<std::vector<uint8_t>>& colours, int32_t flags = 0) {
  Texlist* list = new Texlist{int32_t(colours.size()), new Texture[colours.size()]};
  for (size_t i = 0; i < colours.size(); i++) {
    const auto& c = colours[i];
    list->textures[i] = fixtures::value(rendertex::solid(c[0], c[1], c[2], c[3], flags));
  }
  return list;
}

// A 2 x 2 opaque black texture whose texel (0, 0) is (r, g, 0), sampled nearest: shows where a
// level lands and whether it is turned.
Texture corner(uint8_t r, uint8_t g) {
  std::vector<uint8_t> px(16, 0);
  px[0] = r, px[1] = g;
  for (int i = 0; i < 4; i++) px[4 * i + 3] = 255;
  return fixtures::value(rendertex::make(2, 2, px, 1, 1, TF_NEAREST));
}

class Passes : public gltest::Context<W, H> {
 protected:
  void SetUp() override {
    rendertex::clearwindow(W, H);
  }
};

}  // namespace

TEST_F(Passes, CopyscreenCopiesExactlyTheUsedArea) {
  // 256 x 256 with scale 0.625 x 0.5: the used area is 160 x 128 texels.
  std::vector<uint8_t> marker(256 * 256 * 4, 0x11);
  Texture* t = rendertex::make(256, 256, marker, 0.625f, 0.5f);
  std::vector<uint8_t> px = pattern();
  drawpattern(px);
  vaneCopyscreen(t);
  texread::Level l = texread::level(t->name, 0);
  int copied = 0, kept = 0;
  for (int y = 0; y < 256; y++)
    for (int x = 0; x < 256; x++) {
      const uint8_t* got = l.at(x, y);
      if (x < 160 && y < 128) {
        const uint8_t* want = &px[(size_t(y) * W + x) * 4];
        copied += got[0] == want[0] && got[1] == want[1] && got[2] == want[2];
      } else {
        kept += got[0] == 0x11 && got[1] == 0x11 && got[2] == 0x11 && got[3] == 0x11;
      }
    }
  EXPECT_EQ(copied, 160 * 128);
  EXPECT_EQ(kept, 256 * 256 - 160 * 128);
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(GLuint(bound), t->name) << "the texture stays bound";
  fixtures::release(t);
}

TEST_F(Passes, BlurchainKeepsAlphaAboveEachLevelsThreshold) {
  const float white[4] = {1, 1, 1, 1};
  Texlist* list = vaneScreenlist(4, white);
  for (float alpha : {0.3f, 0.6f, 0.8f, 1.0f}) {
    SCOPED_TRACE(alpha);
    rendertarget = nullptr;
    rendertex::fill(0.4f, 0.4f, 0.4f, alpha);
    vaneBlurchain(list);
    EXPECT_EQ(rendertarget, &list->textures[3]);
    float a = std::round(alpha * 255) / 255;
    for (int i = 1; i <= 3; i++) {
      const Texture& t = list->textures[i];
      texread::Level l = texread::level(t.name, 0);
      int used_w = int(t.width * t.s), used_h = int(t.height * t.t);
      const uint8_t* p = l.at(used_w / 2, used_h / 2);
      float want = std::min(1.0f, 4.0f * std::max(0.0f, a - 0.25f * i));
      EXPECT_NEAR(p[3], want * 255, 6) << "level " << i;  // four taps, each rounded
      EXPECT_NEAR(p[0], 102, 2) << "four quarter samples of the grey, level " << i;
    }
  }
  fixtures::release(list);
}

TEST_F(Passes, BlurchainLevelsAreFourTapBlurs) {
  // A white column on black: level 1 shows it half the width, spread over neighbouring texels.
  const float black[4] = {0, 0, 0, 1};
  Texlist* list = vaneScreenlist(4, black);
  rendertex::fill(0, 0, 0, 1);
  glEnable(GL_SCISSOR_TEST);
  glScissor(120, 0, 16, H);
  rendertex::fill(1, 1, 1, 1);
  glDisable(GL_SCISSOR_TEST);
  vaneBlurchain(list);
  texread::Level l = texread::level(list->textures[1].name, 0);
  EXPECT_NEAR(l.at(64, 32)[0], 255, 2);
  EXPECT_NEAR(l.at(40, 32)[0], 0, 2);
  int partial = 0;
  for (int x = 50; x < 80; x++) partial += l.at(x, 32)[0] > 20 && l.at(x, 32)[0] < 235;
  EXPECT_GE(partial, 2) << "soft edges";
  rendertarget = nullptr;
  fixtures::release(list);
}

TEST_F(Passes, BlurchainOnAShortListStopsAtItsLastTexture) {
  // Three levels need four textures; with two, only the first blur is made and nothing is read
  // or written past the end.
  const float white[4] = {1, 1, 1, 1};
  Texlist* full = vaneScreenlist(2, white);
  Texlist shortlist{2, full->textures};
  rendertex::fill(0.4f, 0.4f, 0.4f, 0.6f);
  vaneBlurchain(&shortlist);
  EXPECT_EQ(rendertarget, &shortlist.textures[1]);
  texread::Level l = texread::level(shortlist.textures[1].name, 0);
  EXPECT_NEAR(l.at(20, 20)[3], 255, 2);
  Texlist empty{0, nullptr};
  rendertarget = nullptr;
  vaneBlurchain(&empty);
  EXPECT_EQ(rendertarget, nullptr);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  fixtures::release(full);
}

TEST_F(Passes, GlowWithOneTapIsAHalfSizeCopyShiftedByTheRadius) {
  Texlist* pyramid = vaneScreenpyramid();
  ASSERT_EQ(pyramid->count, 7);  // 256 x 128 down to 4 x 2
  std::vector<uint8_t> px = pattern();
  drawpattern(px);
  const float white[4] = {1, 1, 1, 1};
  const int r = 3;
  vaneGlow(pyramid, 0, float(r), 1, white);
  EXPECT_EQ(rendertarget, &pyramid->textures[6]);
  rendertarget = nullptr;

  texread::Level l = texread::level(pyramid->textures[1].name, 0);
  ASSERT_EQ(l.width, 128);
  int good = 0, total = 0;
  for (int y = 0; y + r < 64; y++)
    for (int x = 0; x < 128; x++) {
      for (int c = 0; c < 3; c++) {
        int sum = 0;
        for (int dy = 0; dy < 2; dy++)
          for (int dx = 0; dx < 2; dx++)
            sum += px[(size_t(2 * (y + r) + dy) * W + 2 * x + dx) * 4 + c];
        good += std::abs(l.at(x, y)[c] - sum / 4.0) <= 1.5;
        total++;
      }
    }
  EXPECT_EQ(good, total);
  gltest::writepng(gltest::readframe(W, H), "passes-glow-one-tap");
  fixtures::release(pyramid);
}

TEST_F(Passes, GlowTintsTheFirstLevelAndSharpensIt) {
  Texlist* pyramid = vaneScreenpyramid();
  struct Case {
    int passes, n;
    float colour[4];
    float expect[3];  // level 1 for a screen of grey 0.5
  } cases[] = {
      {0, 5, {1, 1, 1, 1}, {0.5f, 0.5f, 0.5f}},
      {0, 1, {1, 0.5f, 0.25f, 1}, {0.5f, 0.25f, 0.125f}},
      {1, 5, {1, 1, 1, 1}, {0.25f, 0.25f, 0.25f}},
      {2, 1, {1, 1, 0.5f, 1}, {0.125f, 0.125f, 0.015625f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "passes " << c.passes << " taps " << c.n);
    rendertarget = nullptr;
    rendertex::fill(0.5f, 0.5f, 0.5f, 1);
    vaneGlow(pyramid, c.passes, 2.0f, c.n, c.colour);
    for (int level : {1, 4}) {
      texread::Level l = texread::level(pyramid->textures[level].name, 0);
      const uint8_t* p = l.at(l.width / 4, l.height / 4);
      for (int k = 0; k < 3; k++) EXPECT_NEAR(p[k], c.expect[k] * 255, 3) << "level " << level;
    }
  }
  rendertarget = nullptr;
  fixtures::release(pyramid);
}

TEST_F(Passes, GlowSummedBackIsAHalo) {
  // A small white square; its glow pyramid added back spreads light well beyond its edges,
  // falling off with distance.
  Texlist* pyramid = vaneScreenpyramid();
  rendertex::fill(0, 0, 0, 1);
  glEnable(GL_SCISSOR_TEST);
  glScissor(120, 56, 16, 16);
  rendertex::fill(1, 1, 1, 1);
  glDisable(GL_SCISSOR_TEST);
  const float warm[4] = {1, 0.8f, 0.5f, 1};
  vaneGlow(pyramid, 1, 1.5f, 5, warm);
  rendertarget = nullptr;
  vaneViewport();
  vanePyramidsum(pyramid, 0, 0);
  gltest::Frame f = gltest::readframe(W, H);
  gltest::writepng(f, "passes-glow-halo");
  EXPECT_EQ(f.at(128, 64)[0], 255);
  int near = f.at(128 + 20, 64)[0], far = f.at(128 + 50, 64)[0];
  EXPECT_GT(near, 10);
  EXPECT_GT(near, far);
  EXPECT_LT(f.at(5, 5)[0], 8);
  EXPECT_GT(f.at(128 + 20, 64)[0], f.at(128 + 20, 64)[2]) << "tinted warm";
  fixtures::release(pyramid);
}

TEST_F(Passes, PyramidsumFadesOutTheSharpLevels) {
  Texlist* pyramid = solidlist({{10, 0, 0, 255}, {20, 0, 0, 255}, {40, 0, 0, 255},
                                {80, 0, 0, 255}});
  struct Case {
    float amount;
    int red;
  } cases[] = {{0, 150}, {-0.5f, 150}, {0.375f, 10 + 40 + 80}, {0.5f, 120},
               {0.3f, 16 + 40 + 80}, {0.99f, 3}, {1, 0}, {2, 0}};
  for (const Case& c : cases) {
    rendertex::fill(1, 1, 1, 1);
    vanePyramidsum(pyramid, c.amount, 0);
    gltest::Frame f = gltest::readframe(W, H);
    EXPECT_NEAR(f.at(30, 30)[0], c.red, 1) << "amount " << c.amount;
    EXPECT_EQ(f.at(30, 30)[1], 0) << "cleared first";
  }
  fixtures::release(pyramid);
}

TEST_F(Passes, StackLaysLevelsOverByTheirAlpha) {
  Texlist* list = solidlist({{255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 128},
                             {255, 255, 255, 0}});
  struct Case {
    int n;
    int r, g, b;
  } cases[] = {{1, 255, 0, 0}, {2, 127, 128, 0}, {3, 63, 64, 128}, {4, 63, 64, 128},
               {100, 63, 64, 128}, {0, 0, 0, 0}};
  for (const Case& c : cases) {
    rendertex::fill(0.2f, 0.2f, 0.2f, 1);
    vaneStack(list, c.n, 0);
    gltest::Frame f = gltest::readframe(W, H);
    rendertex::expectpixel(f, 100, 60, c.r, c.g, c.b);
  }
  fixtures::release(list);
}

TEST_F(Passes, GhostingMirrorsTheNegativeLevels) {
  // Level 0 black; levels 1 and 2 each have one lit texel at (0, 0) of a 2 x 2 texture: level 1
  // (scale 1.75) shows it in the lower-left quarter, level 2 (scale -1.5, turned) upper right.
  Texlist pyramid{3, new Texture[3]{fixtures::value(rendertex::solid(0, 0, 0, 255)), corner(255, 0),
                                     corner(0, 255)}};
  rendertex::fill(1, 1, 1, 1);
  vaneGhosting(&pyramid, 0.5f, 0);
  gltest::Frame f = gltest::readframe(W, H);
  gltest::writepng(f, "passes-ghosting");
  rendertex::expectpixel(f, 64, 32, 128, 0, 0);   // lower left: level 1
  rendertex::expectpixel(f, 192, 96, 0, 128, 0);  // upper right: level 2, mirrored
  rendertex::expectpixel(f, 192, 32, 0, 0, 0);
  rendertex::expectpixel(f, 64, 96, 0, 0, 0);
  // Level 1 at 1.75: its lit texel reaches from the centre to beyond the lower-left corner.
  EXPECT_GT(f.at(127 - 10, 64 - 10)[0], 100);
  EXPECT_GT(f.at(0, 0)[0], 100);
  delete[] pyramid.textures;
}

// The ghost scales repeat every 16 levels: level 10 (scale 1) is drawn upright, level 18 takes
// level 2's scale (-1.5) and is turned by 180 degrees.
TEST_F(Passes, GhostingRepeatsTheScalesEverySixteenLevels) {
  Texlist pyramid{19, new Texture[19]};
  for (int i = 0; i < 19; i++) pyramid.textures[i] = fixtures::value(rendertex::solid(0, 0, 0, 255));
  pyramid.textures[10] = corner(255, 0);
  pyramid.textures[18] = corner(0, 255);
  vaneGhosting(&pyramid, 1.0f, 0);
  gltest::Frame f = gltest::readframe(W, H);
  rendertex::expectpixel(f, 64, 32, 255, 0, 0);   // lower left: level 10, upright
  rendertex::expectpixel(f, 192, 96, 0, 255, 0);  // upper right: level 18, turned
  rendertex::expectpixel(f, 192, 32, 0, 0, 0);
  rendertex::expectpixel(f, 64, 96, 0, 0, 0);
  delete[] pyramid.textures;
}
