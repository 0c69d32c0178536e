// Shared scene helpers: the texture-matrix nudges, the text wipe, ring placement, the ripple
// field and the push-out of points from spheres.
#include "demo/scene_helpers.h"

#include <cmath>

#include "core/core.h"
#include "tests/support/gl_fixture.h"

namespace {

struct Matrix {
  float m[16];
};

Matrix texmatrix(int unit) {
  Matrix r;
  vanegl::glActiveTextureARB(GL_TEXTURE0_ARB + unit);
  glGetFloatv(GL_TEXTURE_MATRIX, r.m);
  return r;
}

GLint integer(GLenum what) {
  GLint v = 0;
  glGetIntegerv(what, &v);
  return v;
}

}  // namespace

class TextureMatrices : public gltest::Context<64, 48> {
 protected:
  void SetUp() override {
    glMatrixMode(GL_TEXTURE);
    for (int u = 0; u < 4; u++) {
      vanegl::glActiveTextureARB(GL_TEXTURE0_ARB + u);
      glLoadIdentity();
      glTranslatef(0.25f * float(u + 1), 0.0f, 0.0f);  // something to multiply onto
    }
    vanegl::glActiveTextureARB(GL_TEXTURE0_ARB);
  }
};

TEST_F(TextureMatrices, ScaleActsOnItsUnitOnly) {
  glMatrixMode(GL_PROJECTION);
  vaneTexscale(3, 2.0f, 3.0f, 4.0f);
  EXPECT_EQ(integer(GL_MATRIX_MODE), GL_PROJECTION);  // the mode it found
  EXPECT_EQ(integer(GL_ACTIVE_TEXTURE_ARB), GL_TEXTURE0_ARB);
  Matrix u0 = texmatrix(0), u3 = texmatrix(3);
  EXPECT_FLOAT_EQ(u0.m[0], 1.0f);
  EXPECT_FLOAT_EQ(u0.m[12], 0.25f);
  // translate(1, 0, 0) * scale(2, 3, 4): the scale is multiplied on the right.
  EXPECT_FLOAT_EQ(u3.m[0], 2.0f);
  EXPECT_FLOAT_EQ(u3.m[5], 3.0f);
  EXPECT_FLOAT_EQ(u3.m[10], 4.0f);
  EXPECT_FLOAT_EQ(u3.m[12], 1.0f);
}

TEST_F(TextureMatrices, TranslateActsOnItsUnitAndLeavesItSelected) {
  glMatrixMode(GL_PROJECTION);
  vaneTextranslate(2, 0.5f, -1.0f, 0.0f);
  EXPECT_EQ(integer(GL_MATRIX_MODE), GL_MODELVIEW);
  EXPECT_EQ(integer(GL_ACTIVE_TEXTURE_ARB), GL_TEXTURE0_ARB + 2);
  Matrix u0 = texmatrix(0), u2 = texmatrix(2);
  EXPECT_FLOAT_EQ(u0.m[12], 0.25f);
  EXPECT_FLOAT_EQ(u0.m[13], 0.0f);
  EXPECT_FLOAT_EQ(u2.m[12], 0.75f + 0.5f);
  EXPECT_FLOAT_EQ(u2.m[13], -1.0f);
}

TEST_F(TextureMatrices, UnitsOutsideTheFourChangeNothing) {
  vaneTexscale(4, 9.0f, 9.0f, 9.0f);
  vaneTexscale(-1, 9.0f, 9.0f, 9.0f);
  EXPECT_EQ(integer(GL_ACTIVE_TEXTURE_ARB), GL_TEXTURE0_ARB);
  vaneTextranslate(7, 9.0f, 9.0f, 9.0f);
  EXPECT_EQ(integer(GL_ACTIVE_TEXTURE_ARB), GL_TEXTURE0_ARB);
  EXPECT_EQ(integer(GL_MATRIX_MODE), GL_MODELVIEW);
  for (int u = 0; u < 4; u++) {
    Matrix m = texmatrix(u);
    EXPECT_FLOAT_EQ(m.m[0], 1.0f) << u;
    EXPECT_FLOAT_EQ(m.m[12], 0.25f * float(u + 1)) << u;
  }
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(WipeColors, PhasesAroundTheLine) {
  struct Case {
    float phase;
    float alpha[6];
    float rgb;
  };
  const Case cases[] = {
      {-0.01f, {0, 0, 0, 0, 0, 0}, 0.0f},            // before: invisible
      {0.0f, {1, 0, 0, 0, 0, 0}, 1.0f},              // the edge at character 0
      {0.25f, {1, 1, 1, 1, 0, 0}, 1.0f},             // b = 3: revealed up to character 3
      {2.5f / 12.0f, {1, 1, 1, 0.5f, 0, 0}, 1.0f},  // b = 2.5: a soft edge
      {0.5f, {0, 1, 1, 1, 1, 1}, 1.0f},              // b = 0: removal starts from the left
      {0.75f, {0, 0, 0, 0, 1, 1}, 1.0f},             // b = 3
      {1.01f, {0, 0, 0, 0, 0, 0}, 0.0f},             // after: invisible
  };
  for (const Case& c : cases) {
    float colours[6][4];
    for (auto& e : colours) e[0] = e[1] = e[2] = e[3] = 0.3f;
    wipe_colors(colours, c.phase, 6);
    for (int i = 0; i < 6; i++) {
      EXPECT_NEAR(colours[i][3], c.alpha[i], 1e-5f) << "phase " << c.phase << " char " << i;
      EXPECT_EQ(colours[i][0], c.rgb);
      EXPECT_EQ(colours[i][2], c.rgb);
    }
  }
}

namespace {

float dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The frame place_ring uses, read back from what it does to the three unit ring points.
void frame_of(Vector d, float side[3], float up[3], float dir[3]) {
  const float ring[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  float out[9];
  place_ring(d, vaneVector(0, 0, 0), ring, out, 3);
  for (int k = 0; k < 3; k++) side[k] = out[k], up[k] = out[3 + k], dir[k] = out[6 + k];
}

}  // namespace

TEST(PlaceRing, FramesAreOrthonormalAndFollowTheDirection) {
  const Vector dirs[] = {{0, 0, 1}, {3, 0, 0}, {1, 2, 3}, {-0.2f, -5, 0.1f}, {0, 0, -2}};
  for (Vector d : dirs) {
    float s[3], u[3], w[3];
    frame_of(d, s, u, w);
    float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    EXPECT_NEAR(w[0], d.x / len, 1e-6f);
    EXPECT_NEAR(w[1], d.y / len, 1e-6f);
    EXPECT_NEAR(w[2], d.z / len, 1e-6f);
    EXPECT_NEAR(dot3(s, s), 1.0f, 1e-5f);
    EXPECT_NEAR(dot3(u, u), 1.0f, 1e-5f);
    EXPECT_NEAR(dot3(s, u), 0.0f, 1e-5f);
    EXPECT_NEAR(dot3(s, w), 0.0f, 1e-5f);
    EXPECT_NEAR(dot3(u, w), 0.0f, 1e-5f);
    EXPECT_NEAR(s[1], 0.0f, 1e-6f);  // the side vector stays horizontal
  }
}

TEST(PlaceRing, OffsetsByThePosition) {
  const float ring[6] = {1, 2, 3, -1, 0, 0};
  float out[6];
  place_ring(vaneVector(0, 0, 1), vaneVector(10, 20, 30), ring, out, 2);
  // Facing +z: side = dir x (0, 1, 0) = (-1, 0, 0), up = side x dir = (0, 1, 0).
  const float expected[6] = {10 - 1, 20 + 2, 30 + 3, 10 + 1, 20, 30};
  for (int k = 0; k < 6; k++) EXPECT_FLOAT_EQ(out[k], expected[k]);
}

TEST(PlaceRing, ZeroAndVerticalDirectionsStillGiveAFrame) {
  const Vector dirs[] = {{0, 0, 0}, {0, 1, 0}, {0, -4, 0}};
  for (Vector d : dirs) {
    float s[3], u[3], w[3];
    frame_of(d, s, u, w);
    for (int k = 0; k < 3; k++) ASSERT_TRUE(std::isfinite(s[k]) && std::isfinite(u[k]) && std::isfinite(w[k]));
    EXPECT_NEAR(dot3(s, s), 1.0f, 1e-6f);
    EXPECT_NEAR(dot3(u, u), 1.0f, 1e-6f);
    EXPECT_NEAR(dot3(w, w), 1.0f, 1e-6f);
    EXPECT_NEAR(dot3(s, u), 0.0f, 1e-6f);
    EXPECT_NEAR(dot3(u, w), 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(s[0], -1.0f);  // the side vector a +z direction has
  }
  float s[3], u[3], w[3];
  frame_of(vaneVector(0, 0, 0), s, u, w);
  EXPECT_FLOAT_EQ(w[2], 1.0f);  // no direction faces along +z
}

TEST(RippleHeight, KeepsThePointAndAddsTheHeight) {
  Vector r = ripple_height(0.0f, vaneVector(0.0f, 0.0f, 1.0f), 4.0f, 1.0f);
  EXPECT_EQ(r.x, 0.0f);
  EXPECT_EQ(r.y, 0.0f);
  EXPECT_EQ(r.z, 0.0f);  // every wave passes through 0 at the origin at time 0
  // a = 0, u = 0, v = 0.5, p1 = 1: h1 = sin(1.46305), L = sin(2 h1), h2 = 0,
  // R = sin(1.1846): h = 0.1 sin(2 sin 1.46305) + 0.2 sin 1.1846 = 0.276676.
  r = ripple_height(0.0f, vaneVector(0.0f, 0.5f, 1.0f), 1.0f, 1.0f);
  EXPECT_EQ(r.y, 0.5f);
  EXPECT_NEAR(r.z, 0.276676f, 1e-5f);
  // The amplitude is at most 0.3 p2.
  for (float a = 0.0f; a < 3.0f; a += 0.37f)
    for (float u = -1.0f; u <= 1.0f; u += 0.25f) {
      Vector h = ripple_height(a, vaneVector(u, -u * 0.5f, 1.0f), 3.0f, 0.5f);
      ASSERT_LE(std::fabs(h.z), 0.15f + 1e-6f);
    }
}

TEST(PushParticles, PointsInsideMoveOutToTheEffectiveRadius) {
  // Metaball blobs: mode 0, size factor 1.5, strength 1: out to 0.75 of the radius.
  Sphere blob{{1.0f, 2.0f, 3.0f}, 4.0f, 0.0f, 0};
  float points[] = {
      1.0f, 2.0f + 1.0f, 3.0f,  // 1 above the centre: inside 3
      1.0f + 2.0f, 2.0f, 3.0f,  // 2 along x: inside
      1.0f, 2.0f, 3.0f + 3.5f,  // 3.5 along z: outside 3, untouched
  };
  push_particles(&blob, 1, points, 3, 1.5f, 1.0f);
  EXPECT_FLOAT_EQ(points[1], 5.0f);
  EXPECT_FLOAT_EQ(points[0], 1.0f);
  EXPECT_FLOAT_EQ(points[3], 4.0f);
  EXPECT_FLOAT_EQ(points[8], 6.5f);
}

TEST(PushParticles, ModeStrengthAndOrder) {
  // Mode 1 uses the whole radius; strength 0.5 moves half way out.
  Sphere full{{0, 0, 0}, 8.0f, 0.0f, 1};
  float p[3] = {2.0f, 0.0f, 0.0f};
  push_particles(&full, 1, p, 1, 1.0f, 0.5f);
  EXPECT_FLOAT_EQ(p[0], 5.0f);
  // Spheres in order: pushed out of the first into the second, and out of that one too.
  Sphere two[2] = {{{0, 0, 0}, 2.0f, 0.0f, 1}, {{3, 0, 0}, 2.0f, 0.0f, 1}};
  float q[3] = {1.5f, 0.0f, 0.0f};
  push_particles(two, 2, q, 1, 1.0f, 1.0f);
  EXPECT_FLOAT_EQ(q[0], 1.0f);  // to 2 by the first, then back to 1 by the second
}

TEST(PushParticles, APointAtTheCentreGoesUp) {
  Sphere s{{1.0f, 1.0f, 1.0f}, 2.0f, 0.0f, 0};
  float p[3] = {1.0f, 1.0f, 1.0f};
  push_particles(&s, 1, p, 1, 1.0f, 1.0f);
  EXPECT_FLOAT_EQ(p[0], 1.0f);
  EXPECT_FLOAT_EQ(p[1], 2.0f);  // half the radius (mode 0) straight up
  EXPECT_FLOAT_EQ(p[2], 1.0f);
}
