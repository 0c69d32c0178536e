// Screen overlays and image effects: orientation, scale and brightness of the overlays; the
// smear's layers and clamps; the ripple's refraction and light map.
#include "render/overlay.h"

#include <cmath>
#include <set>
#include <vector>

#include "render/passes.h"
#include "render/render_local.h"
#include "render/state.h"
#include "tests/support/newcount.h"
#include "tests/support/rendertex.h"
#include "tests/support/release.h"

namespace {

constexpr int W = 128, H = 128;

// 2 x 2 texels: (0, 0) red, (1, 0) green, (0, 1) blue, (1, 1) white; row 0 is t = 0.
Texture* quarters() {
  return rendertex::make(2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255},
                         1, 1, TF_NEAREST);
}

// Pixel at normalised device coordinates (x, y) of the whole window.
const uint8_t* ndc(const gltest::Frame& f, float x, float y) {
  return f.at(int((x + 1) * 0.5f * W), int((y + 1) * 0.5f * H));
}

Vector zerofield(float, Vector, float, float) { return {0, 0, 0}; }
Vector pushright(float, Vector, float p1, float) { return {p1, 0, 0}; }
Vector flatheight(float, Vector p, float, float p2) { return {p.x, p.y, p2}; }
Vector swirl(float time, Vector p, float p1, float p2) {
  float dx = p.x - 0.5f, dy = p.y - 0.5f;
  return {-dy * p2 * std::sin(time + p1 * dx), dx * p2 * std::cos(time - p1 * dy), 0};
}
Vector waves(float time, Vector p, float p1, float p2) {
  return {p.x, p.y, 0.02f * p2 * std::sin(p1 * 6.28f * p.x + time) * std::cos(p1 * 3.14f * p.y)};
}

// The screen filled with a smooth, asymmetric picture.
void drawpicture() {
  vanePushall();
  vaneOverlaymode(0);
  vaneNotexture();
  glBegin(GL_QUADS);
  glColor4f(0.1f, 0.2f, 0.9f, 1);
  glVertex2f(-1, -1);
  glColor4f(0.9f, 0.1f, 0.3f, 1);
  glVertex2f(1, -1);
  glColor4f(0.8f, 0.9f, 0.1f, 1);
  glVertex2f(1, 1);
  glColor4f(0.2f, 0.7f, 0.6f, 1);
  glVertex2f(-1, 1);
  glEnd();
  vanePopall();
}

class Overlay : public gltest::Context<W, H> {
 protected:
  static void SetUpTestSuite() {
    gltest::Context<W, H>::SetUpTestSuite();
    screen = rendertex::make(W, H, std::vector<uint8_t>(W * H * 4, 0), 1, 1, TF_CLAMP);
  }
  void SetUp() override {
    rendertex::clearwindow(W, H);
  }
  static Texture* screen;
};
Texture* Overlay::screen;

}  // namespace

TEST_F(Overlay, PlainIsRightWayUpFlipAndCombineUpsideDown) {
  Texture* t = quarters();
  Texture* white = rendertex::solid(255, 255, 255, 255);
  vaneOverlay(t, 1, 1, 1, 1, 0);
  gltest::Frame f = gltest::readframe(W, H);
  gltest::writepng(f, "overlay-plain");
  rendertex::expectpixel(f, 32, 32, 255, 0, 0);  // lower left: texel (0, 0)
  rendertex::expectpixel(f, 96, 32, 0, 255, 0);
  rendertex::expectpixel(f, 32, 96, 0, 0, 255);

  vaneOverlayflip(t, 1, 0);
  f = gltest::readframe(W, H);
  rendertex::expectpixel(f, 32, 96, 255, 0, 0);  // upper left
  rendertex::expectpixel(f, 96, 96, 0, 255, 0);
  rendertex::expectpixel(f, 32, 32, 0, 0, 255);

  vaneOverlaycombine(t, TF_NEAREST, white, 0, RF_MUL, 1, 1, 1, 1, 0);
  f = gltest::readframe(W, H);
  rendertex::expectpixel(f, 32, 96, 255, 0, 0);
  rendertex::expectpixel(f, 96, 32, 255, 255, 255);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  fixtures::release(t);
  fixtures::release(white);
}

TEST_F(Overlay, ScaleBelowOneCoversTheBorderWithEdgeTexels) {
  Texture* t = quarters();
  vaneOverlay(t, 1, 0.8f, 0.8f, 1, 0);
  gltest::Frame f = gltest::readframe(W, H);
  const uint8_t* p = ndc(f, -0.95f, -0.95f);  // beyond the picture: clamped texel (0, 0)
  EXPECT_EQ(p[0], 255);
  EXPECT_EQ(p[2], 0);
  p = ndc(f, 0.95f, -0.95f);
  EXPECT_EQ(p[1], 255);
  p = ndc(f, -0.1f, 0.85f);  // inside 0.8 on x, in the border on y
  EXPECT_EQ(p[2], 255);
  p = ndc(f, 0.05f, 0.05f);
  EXPECT_EQ(p[0] + p[1] + p[2], 3 * 255);
  fixtures::release(t);
}

TEST_F(Overlay, BrightnessIsAlsoTheAlpha) {
  Texture* white = rendertex::solid(255, 255, 255, 255);
  rendertex::fill(0, 0, 1, 1);
  vaneOverlay(white, 0.5f, 1, 1, 1, RF_ALPHA);
  gltest::Frame f = gltest::readframe(W, H);
  rendertex::expectpixel(f, 64, 64, 64, 64, 191);

  rendertex::fill(0, 0, 1, 1);
  vaneOverlay(white, 0.0f, 1, 1, 1, RF_ADD);
  f = gltest::readframe(W, H);
  rendertex::expectpixel(f, 64, 64, 0, 0, 255);
  vaneOverlayflip(white, 0.25f, RF_ADD);
  f = gltest::readframe(W, H);
  rendertex::expectpixel(f, 10, 120, 64, 64, 255);
  fixtures::release(white);
}

// ---- smear ----------------------------------------------------------------------------------

TEST(Smearlayer, DisplacesByTTimesTheFieldAndClamps) {
  // A 3 x 2 grid; per-vertex field values (x, y, z).
  const float field[6 * 3] = {0.1f,  0.2f, 7, -0.3f, 0, 7, 0.6f, 0.6f, 7,
                              -0.1f, 0,    7, 0.2f,  -0.4f, 7, 0, 0, 7};
  float tc[18];
  smearlayer(field, 3, 2, 0.0f, tc);  // t = 0: the undisturbed copy
  const float plain[6][2] = {{0, 0}, {0.5f, 0}, {1, 0}, {0, 1}, {0.5f, 1}, {1, 1}};
  for (int v = 0; v < 6; v++) {
    EXPECT_FLOAT_EQ(tc[3 * v], plain[v][0]);
    EXPECT_FLOAT_EQ(tc[3 * v + 1], plain[v][1]);
    EXPECT_EQ(tc[3 * v + 2], 7.0f) << "z passes as the third coordinate";
  }
  smearlayer(field, 3, 2, 2.0f, tc);  // t = 2: twice the field, clamped to [0, 1]
  const float twice[6][2] = {{0.2f, 0.4f}, {0, 0}, {1, 1}, {0, 1}, {0.9f, 0.2f}, {1, 1}};
  for (int v = 0; v < 6; v++) {
    EXPECT_FLOAT_EQ(tc[3 * v], twice[v][0]) << v;
    EXPECT_FLOAT_EQ(tc[3 * v + 1], twice[v][1]) << v;
  }
}

TEST_F(Overlay, SmearOfAFlatFieldIsTheCopyAtLayerWeight) {
  // 2c + 1 layers of 0.5 / c: 13/12 of the texture for c = 6, 33/32 for c = 16. The frame buffer
  // holds bytes, so each layer adds its share rounded one way or the other.
  struct Case {
    int prepare, c;
    float screen, texture;  // grey of the screen before, and of the texture before
    bool copied, cleared;
  } cases[] = {
      {SMEAR_COPY | SMEAR_CLEARCOLOR, 6, 0.4f, 0.8f, true, true},
      {SMEAR_COPY | SMEAR_CLEARCOLOR | SMEAR_CLEARDEPTH, 16, 0.4f, 0.8f, true, true},
      {SMEAR_CLEARCOLOR, 6, 0.4f, 0.6f, false, true},
      {0, 6, 0.2f, 0.6f, false, false},
      {SMEAR_COPY, 1, 0.3f, 0.0f, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "prepare " << c.prepare << " c " << c.c);
    rendertex::fill(c.texture, c.texture, c.texture, 1);
    vaneCopyscreen(screen);
    rendertex::fill(c.screen, c.screen, c.screen, 1);
    vaneSmear(screen, 0, zerofield, 24, 12, c.c, 0, 0, c.prepare, 0);
    gltest::Frame f = gltest::readframe(W, H);
    float texel = std::round((c.copied ? c.screen : c.texture) * 255);
    float base = c.cleared ? 0 : std::round(c.screen * 255);
    float share = texel * 0.5f / float(c.c), layers = float(2 * c.c + 1);
    float lo = std::min(255.0f, base + layers * std::floor(share));
    float hi = std::min(255.0f, base + layers * std::ceil(share));
    for (int k = 0; k < 3; k++) {
      EXPECT_GE(f.at(64, 64)[k], lo - 1);
      EXPECT_LE(f.at(64, 64)[k], hi);
      EXPECT_EQ(f.at(1, 126)[k], f.at(64, 64)[k]);
    }
  }
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(Overlay, SmearClampsCoordinatesToTheUsedArea) {
  // A row of 8 texels whose used area is 4.5 of them: texels 0 to 4 grey 50, 5 to 7 grey 250.
  // Coordinates pushed past 1 are clamped to 1 (texel 4.5 of 8), so 250 never shows.
  std::vector<uint8_t> px;
  for (int i = 0; i < 8; i++) {
    uint8_t g = i < 5 ? 50 : 250;
    px.insert(px.end(), {g, g, g, 255});
  }
  Texture* row = rendertex::make(8, 1, px, 0.5625f, 1.0f);
  for (float push : {0.5f, -0.5f, 3.0f}) {
    vaneSmear(row, 0, pushright, 24, 12, 1, push, 0, SMEAR_CLEARCOLOR, TF_NEAREST);
    gltest::Frame f = gltest::readframe(W, H);
    int hot = 0;
    for (int x = 0; x < W; x++) hot += f.at(x, 64)[0] > 100;
    EXPECT_EQ(hot, 0) << "push " << push;
    rendertex::expectpixel(f, 127, 64, 75, 75, 75, -1, 2);
  }
  fixtures::release(row);
}

TEST_F(Overlay, SmearLooksLikeAFlow) {
  drawpicture();
  vaneSmear(screen, 0.7f, swirl, 32, 16, 16, 2.0f, 0.15f, SMEAR_COPY | SMEAR_CLEARCOLOR, 0);
  gltest::Frame f = gltest::readframe(W, H);
  gltest::writepng(f, "overlay-smear-swirl");
  // The centre does not move: 33 layers of the same texel, each rounded.
  drawpicture();
  gltest::Frame before = gltest::readframe(W, H);
  for (int k = 0; k < 3; k++) EXPECT_NEAR(f.at(64, 64)[k], before.at(64, 64)[k] * 33 / 32, 17);
  EXPECT_NE(f.at(10, 10)[0], before.at(10, 10)[0]) << "the rest flows";
}

TEST_F(Overlay, SmearWithinTheSourceRectangleIsTheSamePicture) {
  // A bright blob on black in the middle of the copy; the smear flows it over the screen. Told
  // where the blob lies, the layers leave out the triangles that read only black: the same bytes.
  // Told a rectangle that misses part of the blob, the picture changes: the bound is used.
  auto blob = [] {
    rendertex::fill(0, 0, 0, 0);
    vanePushall();
    vaneOverlaymode(0);
    vaneNotexture();
    glColor4f(0.9f, 0.6f, 0.3f, 1);
    glBegin(GL_QUADS);
    glVertex2f(-0.25f, -0.125f);
    glVertex2f(0.125f, -0.125f);
    glVertex2f(0.125f, 0.25f);
    glVertex2f(-0.25f, 0.25f);
    glEnd();
    vanePopall();
  };
  struct Case {
    const char* what;
    Texrect within;
    bool same;
  } cases[] = {
      {"the blob's pixels, two more each way", {0.375f - 2.0f / W, 0.4375f - 2.0f / H, 0.5625f + 2.0f / W, 0.625f + 2.0f / H}, true},
      {"the whole texture", {0, 0, 1, 1}, true},
      {"the blob's left half only", {0.3f, 0.3f, 0.46f, 0.7f}, false},
  };
  for (float strength : {0.05f, 0.15f, 0.4f}) {
    blob();
    vaneSmear(screen, 0.7f, swirl, 32, 16, 16, 2.0f, strength, SMEAR_COPY | SMEAR_CLEARCOLOR, 0);
    const gltest::Frame all = gltest::readframe(W, H);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << ", strength " << strength);
      blob();
      vaneSmearwithin(screen, &c.within, 0.7f, swirl, 32, 16, 16, 2.0f, strength,
                      SMEAR_COPY | SMEAR_CLEARCOLOR, 0);
      const gltest::Frame part = gltest::readframe(W, H);
      int differ = 0;
      for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++)
          for (int k = 0; k < 4; k++) differ += part.at(x, y)[k] != all.at(x, y)[k];
      if (c.same)
        EXPECT_EQ(differ, 0);
      else
        EXPECT_GT(differ, 0);
    }
  }
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// ---- ripple ---------------------------------------------------------------------------------

TEST(Ripplecoords, SlopesShiftUnitZeroAndLookUpTheLightMap) {
  // A 3 x 2 grid and heights one column and row beyond it: H = 0.01 i + 0.05 j.
  float heights[4 * 3 * 3];
  for (int j = 0; j <= 2; j++)
    for (int i = 0; i <= 3; i++) heights[3 * (j * 4 + i) + 2] = 0.01f * i + 0.05f * j;
  float u0[18], u1[18];
  ripplecoords(heights, 3, 2, 4.0f, u0, u1);
  // dx = -0.01, dy = -0.05 everywhere.
  const float plain[6][2] = {{0, 0}, {0.5f, 0}, {1, 0}, {0, 1}, {0.5f, 1}, {1, 1}};
  for (int v = 0; v < 6; v++) {
    EXPECT_FLOAT_EQ(u0[3 * v], std::max(0.0f, plain[v][0] - 0.01f)) << v;
    EXPECT_FLOAT_EQ(u0[3 * v + 1], std::max(0.0f, plain[v][1] - 0.05f)) << v;
    EXPECT_FLOAT_EQ(u1[3 * v], 0.5f - 0.02f);
    EXPECT_FLOAT_EQ(u1[3 * v + 1], 0.5f - 0.1f);
    EXPECT_EQ(u0[3 * v + 2], 0.0f);
  }
  ripplecoords(heights, 3, 2, 40.0f, u0, u1);  // steep slopes clamp the light lookup
  EXPECT_FLOAT_EQ(u1[0], 0.3f);
  EXPECT_FLOAT_EQ(u1[1], 0.0f);
}

TEST_F(Overlay, RippleOverAFlatFieldIsTheCopyLitByTheCentreTexel) {
  // Light map: its centre 2 x 2 texels grey 128, the rest white; linear sampling at (0.5, 0.5)
  // reads exactly the centre grey.
  std::vector<uint8_t> light;
  for (int y = 0; y < 4; y++)
    for (int x = 0; x < 4; x++) {
      uint8_t g = (x == 1 || x == 2) && (y == 1 || y == 2) ? 128 : 255;
      light.insert(light.end(), {g, g, g, 255});
    }
  Texture* lightmap = rendertex::make(4, 4, light);
  drawpicture();
  gltest::Frame before = gltest::readframe(W, H);
  vaneRipple(screen, 1, lightmap, RF_MUL, 1.0f, flatheight, 32, 16, 3, 0.3f, 4, 0);
  gltest::Frame f = gltest::readframe(W, H);
  int off = 0;
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++)
      for (int k = 0; k < 3; k++)
        off += std::abs(f.at(x, y)[k] - before.at(x, y)[k] * 128 / 255.0) > 1.5;
  EXPECT_EQ(off, 0);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  fixtures::release(lightmap);
}

TEST_F(Overlay, RippleWithAlphaBlendsOverThePicture) {
  Texture* red = rendertex::solid(255, 0, 0, 128);
  rendertex::fill(0, 0, 1, 1);
  vaneRipple(red, 0, nullptr, 0, 0, flatheight, 32, 16, 0, 0, 4, RF_ALPHA);
  gltest::Frame f = gltest::readframe(W, H);
  rendertex::expectpixel(f, 64, 64, 128, 0, 127);
  rendertex::fill(0, 0, 1, 1);
  vaneRipple(red, 0, nullptr, 0, 0, flatheight, 32, 16, 0, 0, 4, 0);
  f = gltest::readframe(W, H);
  rendertex::expectpixel(f, 64, 64, 255, 0, 0, 128);
  fixtures::release(red);
}

// Waves over the picture: the copy still covers the whole screen (no hole where a coordinate
// left the texture), and the light map, looked up by the slope, lights it unevenly.
TEST_F(Overlay, RippleLooksLikeWater) {
  Texture* lightmap = rendertex::make(
      2, 2, {60, 60, 80, 255, 255, 255, 255, 255, 200, 200, 220, 255, 120, 120, 140, 255});
  drawpicture();
  gltest::Frame before = gltest::readframe(W, H);
  vaneRipple(screen, 1, lightmap, RF_MUL, 0.5f, waves, 32, 16, 3, 2, 40, 0);
  gltest::Frame f = gltest::readframe(W, H);
  gltest::writepng(f, "overlay-ripple-waves");
  int black = 0;
  std::set<int> light;  // the brightness against the picture's, in steps of 5 %
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) {
      const uint8_t *p = f.at(x, y), *q = before.at(x, y);
      black += p[0] + p[1] + p[2] < 10;
      light.insert(int(20.0 * (p[0] + p[1] + p[2]) / (q[0] + q[1] + q[2])));
    }
  EXPECT_EQ(black, 0);
  EXPECT_GE(light.size(), 6u) << "the light map's four texels, and blends between them";
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  fixtures::release(lightmap);
}

TEST_F(Overlay, EffectsOfTheSameSizeAgainAllocateNothingOnTheHeap) {
  drawpicture();
  vaneSmear(screen, 0.5f, swirl, 32, 16, 16, 2, 0.1f, SMEAR_COPY | SMEAR_CLEARCOLOR, 0);
  vaneRipple(screen, 1, nullptr, 0, 0.5f, waves, 32, 16, 3, 1, 4, 0);
  long before = newcount::allocations;
  vaneSmear(screen, 0.6f, swirl, 32, 16, 16, 2, 0.1f, SMEAR_COPY | SMEAR_CLEARCOLOR, 0);
  vaneRipple(screen, 1, nullptr, 0, 0.6f, waves, 32, 16, 3, 1, 4, 0);
  EXPECT_EQ(newcount::allocations, before);
  vaneSmear(screen, 0.6f, swirl, 24, 12, 6, 2, 0.1f, SMEAR_CLEARCOLOR, 0);
  EXPECT_GT(newcount::allocations, before) << "another size builds its grid once";
}
