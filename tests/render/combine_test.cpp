// Combine modes: the colour each set-up produces from two (or four) known textures and a vertex
// colour, read back from the frame buffer.
#include "render/combine.h"

#include <GL/glext.h>

#include <algorithm>
#include <cmath>

#include "core/core.h"
#include "render/render_local.h"
#include "render/state.h"
#include "tests/support/rendertex.h"
#include "tests/support/release.h"

namespace {

float clamp01(float x) { return std::min(1.0f, std::max(0.0f, x)); }
int byte(float x) { return int(std::lround(clamp01(x) * 255.0f)); }

struct Rgba {
  float r, g, b, a;
};

class Combine : public gltest::Context<32, 32> {
 protected:
  static void SetUpTestSuite() {
    gltest::Context<32, 32>::SetUpTestSuite();
    A = rendertex::solid(204, 102, 51, 255);   // (0.8, 0.4, 0.2, 1)
    B = rendertex::solid(51, 153, 25, 153);    // (0.2, 0.6, ~0.1, 0.6)
    C = rendertex::solid(0, 0, 102, 51);       // (0, 0, 0.4, 0.2)
    D = rendertex::solid(25, 0, 0, 0);         // (~0.1, 0, 0, 0)
  }
  void SetUp() override {
    vaneResetstate(nullptr);
    vaneNotexture();
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    vaneOverlaymode(0);
  }
  // Draws the full-viewport quad with vertex colour c over the set-up already made.
  gltest::Frame draw(Rgba c) {
    glColor4f(c.r, c.g, c.b, c.a);
    vaneQuad();
    return gltest::readframe(width, height);
  }
  // The first texel of t; binds t on the active unit, so call it before a set-up.
  static Rgba texel(const Texture* t) {
    GLubyte px[16 * 4];
    glBindTexture(GL_TEXTURE_2D, t->name);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    return {px[0] / 255.0f, px[1] / 255.0f, px[2] / 255.0f, px[3] / 255.0f};
  }
  static Texture *A, *B, *C, *D;
};
Texture *Combine::A, *Combine::B, *Combine::C, *Combine::D;

}  // namespace

TEST_F(Combine, TwoTexturesByEveryOperation) {
  Rgba a = texel(A), b = texel(B);
  Rgba col = {0.5f, 1.0f, 0.75f, 0.25f};
  Rgba m = {a.r * col.r, a.g * col.g, a.b * col.b, a.a * col.a};  // unit 0: A x vertex colour
  struct Case {
    const char* name;
    int32_t mode;
    Rgba expect;
  } cases[] = {
      {"none: A times the colour only", 0, m},
      {"add", RF_ADD, {m.r + b.r, m.g + b.g, m.b + b.b, m.a + b.a}},
      {"modulate", RF_MUL, {m.r * b.r, m.g * b.g, m.b * b.b, m.a * b.a}},
      {"signed add",
       RF_ADDSIGNED,
       {m.r + b.r - 0.5f, m.g + b.g - 0.5f, m.b + b.b - 0.5f, m.a + b.a - 0.5f}},
      {"interpolate by the vertex alpha, colour not applied",
       RF_ALPHA,
       {a.r * col.a + b.r * (1 - col.a), a.g * col.a + b.g * (1 - col.a),
        a.b * col.a + b.b * (1 - col.a), a.a * col.a + b.a * (1 - col.a)}},
      {"add wins over modulate", RF_ADD | RF_MUL, {m.r + b.r, m.g + b.g, m.b + b.b, m.a + b.a}},
      {"modulate wins over interpolate",
       RF_MUL | RF_ALPHA,
       {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vaneMultitex2(A, TF_NEAREST, B, TF_NEAREST, c.mode);
    gltest::Frame f = draw(col);
    rendertex::expectpixel(f, 16, 16, byte(c.expect.r), byte(c.expect.g), byte(c.expect.b),
                           byte(c.expect.a));
  }
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(Combine, CrossfadeShowsOneTextureAtEachEnd) {
  for (float alpha : {1.0f, 0.0f}) {
    vaneMultitex2(A, 0, B, 0, RF_ALPHA);
    gltest::Frame f = draw({0.1f, 0.2f, 0.3f, alpha});  // the colour's RGB has no effect
    const Texture* shown = alpha == 1.0f ? A : B;
    Rgba t = texel(shown);
    rendertex::expectpixel(f, 5, 5, byte(t.r), byte(t.g), byte(t.b), byte(t.a));
  }
}

TEST_F(Combine, SetupLeavesUnitsScaledAndUnitZeroActive) {
  // A 2 x 1 texture, red then green, scaled to its left half: every unit that samples it sees red.
  Texture* half = rendertex::make(2, 1, {255, 0, 0, 255, 0, 255, 0, 255}, 0.5f, 1.0f);
  vaneMultitex2(A, TF_NEAREST, half, TF_NEAREST, RF_ADD);
  GLint active = 0;
  glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
  EXPECT_EQ(active, GL_TEXTURE0_ARB);
  GLint mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_MODELVIEW);
  gltest::Frame f = draw({1, 1, 1, 1});
  Rgba a = texel(A);
  rendertex::expectpixel(f, 28, 16, 255, byte(a.g), byte(a.b));  // right edge still red added

  vanegl::glActiveTextureARB(GL_TEXTURE1_ARB);
  GLfloat env[4];
  glGetTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, env);
  EXPECT_EQ(env[0] + env[1] + env[2] + env[3], 4.0f);
  GLfloat m[16];
  glGetFloatv(GL_TEXTURE_MATRIX, m);
  EXPECT_EQ(m[0], 0.5f);
  vanegl::glActiveTextureARB(GL_TEXTURE0_ARB);
  fixtures::release(half);
}

TEST_F(Combine, StageInterpolatesColourAndPassesAlpha) {
  // Unit 1 with colour operation RF_ALPHA and alpha operation 0: colour = prev x a + B x (1 - a),
  // alpha = the previous alpha (A's alpha times the vertex alpha).
  Rgba a = texel(A), b = texel(B);
  Rgba col = {1.0f, 0.5f, 1.0f, 0.75f};
  vaneMultitex4sep(A, TF_NEAREST, B, TF_NEAREST, nullptr, 0, nullptr, 0, RF_ALPHA, 0, 0, 0, 0,
                   0);
  gltest::Frame f = draw(col);
  Rgba p = {a.r * col.r, a.g * col.g, a.b * col.b, a.a * col.a};
  rendertex::expectpixel(f, 16, 16, byte(p.r * col.a + b.r * (1 - col.a)),
                         byte(p.g * col.a + b.g * (1 - col.a)),
                         byte(p.b * col.a + b.b * (1 - col.a)), byte(p.a));
  GLint active = 0;
  glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
  EXPECT_EQ(active, GL_TEXTURE0_ARB);

  // Separate operations per unit: colour added, alpha multiplied.
  vaneMultitex4sep(A, TF_NEAREST, B, TF_NEAREST, nullptr, 0, nullptr, 0, RF_ADD, RF_MUL, 0, 0, 0,
                   0);
  f = draw({1, 1, 1, 1});
  rendertex::expectpixel(f, 16, 16, byte(a.r + b.r), byte(a.g + b.g), byte(a.b + b.b),
                         byte(a.a * b.a));
}

TEST_F(Combine, UnitWithoutTextureKeepsItsEarlierState) {
  // Unit 2 set up beforehand to add C; vaneMultitex4 with T2 none and T3 given leaves unit 2
  // alone and sets up unit 3.
  Rgba a = texel(A), b = texel(B), c = texel(C), d = texel(D);  // (binds on unit 0)
  vaneCombinestage(2, C, TF_NEAREST, RF_ADD, RF_ADD);
  GLint active = 0;
  glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
  EXPECT_EQ(active, GL_TEXTURE2_ARB) << "vaneCombinestage leaves its unit active";

  vaneMultitex4(A, TF_NEAREST, B, TF_NEAREST, nullptr, 0, D, TF_NEAREST, RF_MUL, RF_MUL, RF_ADD);
  vanegl::glActiveTextureARB(GL_TEXTURE2_ARB);
  GLint bound = 0, rgb = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  glGetTexEnviv(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, &rgb);
  EXPECT_EQ(GLuint(bound), C->name);
  EXPECT_EQ(rgb, GL_ADD);
  vanegl::glActiveTextureARB(GL_TEXTURE0_ARB);

  gltest::Frame f = draw({1, 1, 1, 1});
  // A x B, + C (unit 2 as before), + D (unit 3).
  rendertex::expectpixel(f, 16, 16, byte(a.r * b.r + c.r + d.r), byte(a.g * b.g + c.g + d.g),
                         byte(a.b * b.b + c.b + d.b), byte(a.a * b.a + c.a + d.a));
  gltest::writepng(f, "combine-four-units");
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(Combineop, FirstMatchingBitWins) {
  struct Case {
    int32_t mode;
    uint32_t op;
  } cases[] = {{0, GL_REPLACE},
               {RF_ADD, GL_ADD},
               {RF_MUL, GL_MODULATE},
               {RF_ADDSIGNED, GL_ADD_SIGNED_ARB},
               {RF_ALPHA, GL_INTERPOLATE_ARB},
               {RF_ADD | RF_MUL | RF_ALPHA, GL_ADD},
               {RF_ADDSIGNED | RF_ALPHA, GL_ADD_SIGNED_ARB},
               {RF_SCREEN | RF_MULINV, GL_REPLACE}};
  for (const Case& c : cases) EXPECT_EQ(combineop(c.mode), c.op) << std::hex << c.mode;
}
