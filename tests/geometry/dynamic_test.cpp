// Dynamic and distance-faded draws: the distance alpha in the frame buffer, its limits, normals
// recomputed on every call, and no state left behind.
#include "geometry/dynamic.h"

#include <cmath>
#include <vector>

#include "geometry/solids.h"
#include "render/state.h"
#include "tests/support/rendertex.h"
#include "tests/support/release.h"

namespace {

// A square of half-size 1 in the plane z = -depth, facing the eye at the origin.
struct Square {
  float pos[12];
  int32_t faces[6] = {0, 1, 2, 0, 2, 3};
  explicit Square(float depth) {
    const float c[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int v = 0; v < 4; v++) pos[3 * v] = c[v][0], pos[3 * v + 1] = c[v][1], pos[3 * v + 2] = -depth;
  }
};

class Dynamic : public gltest::Context<64, 64> {
 protected:
  void SetUp() override {
    rendertex::clearwindow(64, 64);
    // Orthographic along -z so the square fills the window at any depth; the eye at the origin.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, 0.1, 1000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    vaneNotexture();
  }
  int alphaat(int x, int y) { return gltest::readframe(64, 64).at(x, y)[3]; }
};

}  // namespace

TEST(Fadealpha, OffsetPlusSlopeTimesDistanceClamped) {
  struct Case {
    float distance, a, b, alpha;
  } cases[] = {{20, -0.5f, 0.05f, 0.5f}, {10, -0.5f, 0.05f, 0}, {30, -0.5f, 0.05f, 1},
               {5, -0.5f, 0.05f, 0},     {500, 0.3f, 0, 0.3f},  {0, 1.7f, 0, 1},
               {20, 1.5f, -0.05f, 0.5f}, {2, 1.5f, -0.05f, 1},  {40, 1.5f, -0.05f, 0}};
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(vaneFadealpha(c.distance, c.a, c.b), c.alpha)
        << c.distance << " " << c.a << " " << c.b;
}

TEST_F(Dynamic, FadeAlphaLandsInTheFrameBuffer) {
  // Corners of the square at depth 20 lie sqrt(402) from the eye: -0.5 + 0.05 x 20.05 = 0.5025.
  Square sq(20);
  float d = std::sqrt(402.0f);
  struct Case {
    float a, b, lowest, highest;
    float alpha;
  } cases[] = {
      {-0.5f, 0.05f, 0, 1, -0.5f + 0.05f * d},
      {-0.5f, 0.05f, 0.7f, 1, 0.7f},
      {-0.5f, 0.05f, 0, 0.3f, 0.3f},
      {-0.5f, 0.05f, 0.9f, 0.2f, 0.2f},  // the upper limit is applied last
      {0.25f, 0, 0, 1, 0.25f},
      {2.0f, -0.06f, 0, 1, 2.0f - 0.06f * d},  // near opaque, far transparent
  };
  for (const Case& c : cases) {
    glClear(GL_COLOR_BUFFER_BIT);
    vaneDrawdynamicfade(sq.pos, nullptr, sq.faces, 4, 2, c.a, c.b, c.lowest, c.highest,
                        RF_NODEPTH);
    EXPECT_NEAR(alphaat(2, 2), c.alpha * 255, 1.5) << c.a << " " << c.b;
  }
}

TEST_F(Dynamic, MeshfadeWritesEyePositionsAndAlpha) {
  Square sq(20);
  Mesh* m = vaneBuildmesh(sq.faces, sq.pos, nullptr, 4, 2);
  SetUp();  // the progress step drew
  glTranslatef(0, 0, -10);  // now 30 units away: fully opaque
  vaneDrawmeshfade(m, -0.5f, 0.05f, RF_NODEPTH);
  EXPECT_EQ(alphaat(32, 32), 255);
  EXPECT_FLOAT_EQ(m->eyepositions[2], -30.0f);
  EXPECT_FLOAT_EQ(m->eyepositions[0], -1.0f);
  glLoadIdentity();
  glClear(GL_COLOR_BUFFER_BIT);
  vaneDrawmeshfade(m, -0.5f, 0.05f, RF_NODEPTH);
  EXPECT_NEAR(alphaat(32, 32), (-0.5f + 0.05f * std::sqrt(402.0f)) * 255, 1.5);
  EXPECT_FLOAT_EQ(m->eyepositions[2], -20.0f);

  // Under RF_ALPHA the alpha blends instead: white at 0.5 over black.
  glClear(GL_COLOR_BUFFER_BIT);
  vaneDrawmeshfade(m, -0.5f, 0.05f, RF_NODEPTH | RF_ALPHA);
  gltest::Frame f = gltest::readframe(64, 64);
  EXPECT_NEAR(f.at(32, 32)[0], 128, 2);
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  fixtures::release(m);
}

TEST_F(Dynamic, NormalsAreRecomputedOnEveryCall) {
  // A directional light along +z and a white diffuse material: brightness is the normal's z.
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  const float dir[4] = {0, 0, 1, 0}, white[4] = {1, 1, 1, 1}, none[4] = {0, 0, 0, 1};
  glLightfv(GL_LIGHT0, GL_POSITION, dir);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
  glLightfv(GL_LIGHT0, GL_AMBIENT, none);
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, none);
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, none);

  Square sq(20);
  vaneDrawdynamic(sq.pos, nullptr, sq.faces, 4, 2, RF_NODEPTH);
  gltest::Frame f = gltest::readframe(64, 64);
  EXPECT_NEAR(f.at(32, 32)[0], 255, 2);
  // The same arrays tilted 60 degrees about the y axis: brightness cos 60 = 0.5.
  for (int v = 0; v < 4; v++) sq.pos[3 * v + 2] = -20 - std::tan(float(M_PI) / 3) * sq.pos[3 * v];
  glClear(GL_COLOR_BUFFER_BIT);
  vaneDrawdynamic(sq.pos, nullptr, sq.faces, 4, 2, RF_NODEPTH);
  f = gltest::readframe(64, 64);
  EXPECT_NEAR(f.at(32, 32)[0], 128, 2);
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));
  glDisable(GL_LIGHTING);
}

TEST_F(Dynamic, TextureCoordinatesAreThreeComponentArrays) {
  // A 2 x 1 texture, red then green, bound on unit 0: texcoords u = 0.75 everywhere show green.
  Texture* t = rendertex::make(2, 1, {255, 0, 0, 255, 0, 255, 0, 255}, 1, 1, TF_NEAREST);
  Square sq(20);
  const float tex[12] = {0.75f, 0, 0, 0.75f, 0, 0, 0.75f, 1, 0, 0.75f, 1, 0};
  vaneBindtexture(t, 0);
  glColor4f(1, 1, 1, 1);
  vaneDrawdynamic(sq.pos, tex, sq.faces, 4, 2, RF_NODEPTH);
  gltest::Frame f = gltest::readframe(64, 64);
  rendertex::expectpixel(f, 10, 10, 0, 255, 0);
  vaneDrawdynamicfade(sq.pos, tex, sq.faces, 4, 2, 1, 0, 0, 1, RF_NODEPTH);
  f = gltest::readframe(64, 64);
  rendertex::expectpixel(f, 50, 50, 0, 255, 0, 255);
  fixtures::release(t);
}
