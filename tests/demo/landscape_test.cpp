// The shared landscape: the grid's lattice under scrolling (the heights must not swim), its
// faces, its texture sets, the scratch and heap discipline of the draw, and the grey and alpha
// of the lit draw read back from the GL.
#include "demo/landscape.h"

#include <GL/gl.h>

#include <cmath>
#include <vector>

#include "assets/scratch.h"
#include "core/math.h"
#include "render/state.h"
#include "tests/support/gl_fixture.h"
#include "tests/support/newcount.h"

namespace {

// One grid as draw_landscape builds it.
struct Grid {
  int n;
  std::vector<float> positions, set0, set1;
  std::vector<int32_t> faces;
  const float* p(int i, int j) const { return &positions[3 * (n * i + j)]; }
  const float* s0(int i, int j) const { return &set0[3 * (n * i + j)]; }
  const float* s1(int i, int j) const { return &set1[3 * (n * i + j)]; }
};

// The landscape set-ups of the scenes that draw it.
struct Terrain {
  const char* name;
  float size;
  int n;
  float ridge;
  int texmode;
  float base;
  float meander;
};
const Terrain terrains[] = {
    {"flight", 512, 64, 0.0f, 0, -40.0f, 0.0f},
    {"valley", 512, 96, 0.3f, 1, -18.0f, 1.0f},
    {"lake", 512, 64, 0.5f, 0, -3.0f, 0.25f},
};

Grid grid(const Terrain& t, float ox, float oz) {
  Grid g;
  g.n = t.n;
  size_t v = size_t(t.n) * t.n * 3;
  g.positions.resize(v), g.set0.resize(v), g.set1.resize(v);
  g.faces.resize(size_t(2) * (t.n - 1) * (t.n - 1) * 3);
  landscape_grid(t.size, t.n, ox, oz, t.ridge, t.texmode, t.base, t.meander, g.positions.data(),
                 g.set0.data(), g.set1.data(), g.faces.data());
  return g;
}

}  // namespace

TEST(LandscapeGrid, FacesRunRowByRowAndFaceUpwards) {
  Terrain t = terrains[0];
  t.n = 4;
  Grid g = grid(t, 0.0f, 0.0f);
  ASSERT_EQ(g.faces.size(), 18u * 3u);
  const int32_t first[12] = {0, 4, 1, 4, 5, 1, 1, 5, 2, 5, 6, 2};
  for (int k = 0; k < 12; k++) EXPECT_EQ(g.faces[k], first[k]) << k;
  EXPECT_EQ(g.faces[17 * 3], 14);  // the last triangle: (b, b + 1, c) of the last cell
  EXPECT_EQ(g.faces[17 * 3 + 1], 15);
  EXPECT_EQ(g.faces[17 * 3 + 2], 11);
  // Culling keeps front faces: every triangle of every landscape must face the sky.
  for (const Terrain& terrain : terrains) {
    Grid h = grid(terrain, -1234.5f, 987.25f);
    const Vector* p = reinterpret_cast<const Vector*>(h.positions.data());
    for (size_t f = 0; f < h.faces.size(); f += 3) {
      Vector n;
      vaneFacenormal(&p[h.faces[f]], &p[h.faces[f + 1]], &p[h.faces[f + 2]], &n);
      ASSERT_GT(n.y, 0.0f) << terrain.name << " face " << f / 3;
    }
  }
}

TEST(LandscapeGrid, IsCentredOnTheViewerAndCarriesTheHeightField) {
  for (const Terrain& t : terrains) {
    const float ox = 300.5f, oz = -777.0f, cell = t.size / float(t.n);
    Grid g = grid(t, ox, oz);
    for (int i = 0; i < t.n; i += 7)
      for (int j = 0; j < t.n; j += 5) {
        const float* p = g.p(i, j);
        // Drawn relative to the viewer: the world point minus the offset.
        float xw = p[0] + ox, zw = p[2] + oz;
        EXPECT_NEAR(p[0], float(j - t.n / 2) * cell - std::fmod(ox, cell), 1e-3f);
        EXPECT_NEAR(p[2], float(i - t.n / 2) * cell - std::fmod(oz, cell), 1e-3f);
        EXPECT_NEAR(p[1], landscape_height(xw, zw, t.n, t.ridge, t.meander, t.base), 1e-3f);
        EXPECT_NEAR(g.s1(i, j)[0], 0.015f * xw, 1e-4f);
        EXPECT_NEAR(g.s1(i, j)[1], 0.015f * zw, 1e-4f);
        EXPECT_EQ(g.s1(i, j)[2], 0.0f);
        if (t.texmode == 0) {
          EXPECT_EQ(g.s0(i, j)[0], g.s1(i, j)[0]);
          EXPECT_EQ(g.s0(i, j)[1], g.s1(i, j)[1]);
        } else {  // the first set climbs with the height
          EXPECT_NEAR(g.s0(i, j)[0], 0.0025f * xw, 1e-5f);
          EXPECT_NEAR(g.s0(i, j)[1], 0.05f * p[1], 1e-5f);
        }
        EXPECT_EQ(g.s0(i, j)[2], 0.0f);
      }
  }
}

TEST(LandscapeGrid, OneCellFurtherEveryVertexTakesItsNeighboursPlace) {
  // Offsets on both sides of zero, never crossing it within one step.
  const float offsets[][2] = {{13.25f, 100.5f}, {-37.25f, -6001.0f}, {-300.0f, 2.5f}};
  for (const Terrain& t : terrains) {
    const float cell = t.size / float(t.n);
    for (const auto& o : offsets) {
      Grid before = grid(t, o[0], o[1]);
      Grid across = grid(t, o[0] + cell, o[1]);
      Grid along = grid(t, o[0], o[1] + cell);
      for (int i = 0; i + 1 < t.n; i++)
        for (int j = 0; j + 1 < t.n; j++) {
          // Height and both texture sets move one column (or row) towards the viewer; the drawn
          // x and z of a grid place stay as they were. (Exact for cells of whole units; a cell
          // of 512 / 96 rounds in the last bits.)
          for (int k = 0; k < 3; k++) {
            float was = k == 1 ? before.p(i, j + 1)[1] : before.p(i, j)[k];
            ASSERT_NEAR(across.p(i, j)[k], was, 2e-3f) << t.name << " " << o[0] << " " << i << "," << j;
            ASSERT_NEAR(across.s0(i, j)[k], before.s0(i, j + 1)[k], 1e-4f) << t.name;
            ASSERT_NEAR(across.s1(i, j)[k], before.s1(i, j + 1)[k], 1e-4f) << t.name;
            was = k == 1 ? before.p(i + 1, j)[1] : before.p(i, j)[k];
            ASSERT_NEAR(along.p(i, j)[k], was, 2e-3f) << t.name << " " << o[1] << " " << i << "," << j;
            ASSERT_NEAR(along.s0(i, j)[k], before.s0(i + 1, j)[k], 1e-4f) << t.name;
            ASSERT_NEAR(along.s1(i, j)[k], before.s1(i + 1, j)[k], 1e-4f) << t.name;
          }
        }
    }
  }
}

TEST(LandscapeGrid, ScrollingByAnyAmountKeepsTheGroundWhereItIs) {
  // Steps of a fraction of a cell, also across zero (where the truncating fmod moves the grid's
  // edge by a whole cell): wherever two grids share a world point, they give it the same height.
  const Terrain& t = terrains[1];
  const float cell = t.size / float(t.n);
  const float steps[][2] = {{-3.0f, 5.0f}, {0.75f, -2.5f}, {1000.125f, 1003.5f}};
  for (const auto& s : steps) {
    Grid a = grid(t, s[0], s[0]), b = grid(t, s[1], s[1]);
    int shared = 0;
    for (int i = 0; i < t.n; i++)
      for (int j = 0; j < t.n; j++) {
        // b's vertex (i, j) lies at the world point a's vertex (i + di, j + dj) has, if any.
        float xw = b.p(i, j)[0] + s[1], zw = b.p(i, j)[2] + s[1];
        float ja = (xw - s[0] - a.p(0, 0)[0]) / cell, ia = (zw - s[0] - a.p(0, 0)[2]) / cell;
        int jj = int(std::lround(ja)), ii = int(std::lround(ia));
        ASSERT_NEAR(ja, float(jj), 1e-3f);
        if (ii < 0 || jj < 0 || ii >= t.n || jj >= t.n) continue;
        shared++;
        // (Far from the valley floor its walls climb hundreds of units: compare relatively.)
        float h = b.p(i, j)[1];
        ASSERT_NEAR(a.p(ii, jj)[1], h, 1e-3f + 1e-5f * std::fabs(h)) << s[0] << " -> " << s[1];
        ASSERT_NEAR(a.s0(ii, jj)[1], b.s0(i, j)[1], 1e-4f);
      }
    EXPECT_GT(shared, t.n * (t.n - 2));
  }
}

// ---- the lit draw on the GL ------------------------------------------------------------------

class LitDraw : public gltest::Context<64, 64> {
 protected:
  // A flat 2 x 2 landscape patch facing +y, turned towards the viewer 10 units away, drawn with
  // vaneDrawlit and no texture; returns the centre pixel.
  static const uint8_t* patch(const float* light, float brightness, float alphabase,
                              float alphascale, float alphamax) {
    static gltest::Frame frame;
    const float positions[] = {-0.5f, 0, -0.5f, 0.5f, 0, -0.5f, -0.5f, 0, 0.5f, 0.5f, 0, 0.5f};
    const float set[12] = {};
    const int32_t faces[] = {0, 2, 1, 2, 3, 1};
    vaneResetstate(colblack);
    vaneNotexture();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, 1, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0, 0, -10);
    glRotatef(90, 1, 0, 0);  // +y towards the viewer
    vaneDrawlit(positions, set, set, faces, 4, 2, alphabase, alphascale, alphamax, light,
                brightness, 0);
    glFinish();
    frame = gltest::readframe(64, 64);
    return frame.at(32, 32);
  }
};

TEST_F(LitDraw, GreyIsTheClampedDotWithTheLightAsPassed) {
  struct Case {
    float light[3];
    float brightness;
    int grey;
  } cases[] = {
      {{0, 0.5f, 0}, 1, 128},      // not normalised: half the light
      {{0, 1000, 0}, 0.666f, 170}, // the flight's sun saturates, brightness scales
      {{0, -1, 0}, 1, 0},          // lit from below: clamped to black
      {{1, 0.25f, 7}, 1, 64},      // only the normal's component counts
  };
  for (const Case& c : cases) {
    const uint8_t* px = patch(c.light, c.brightness, 0, 0, 1);
    EXPECT_NEAR(px[0], c.grey, 1) << c.light[1];
    EXPECT_EQ(px[0], px[1]);
    EXPECT_EQ(px[0], px[2]);
    EXPECT_EQ(px[3], 255) << "alpha scale 0 gives alpha 1";
  }
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(LitDraw, AlphaFollowsTheEyeDistanceUpToItsMaximum) {
  const float light[3] = {0, 1, 0};
  // 10 units away: 10 x 0.05 - 0.2 = 0.3.
  EXPECT_NEAR(patch(light, 1, -0.2f, 0.05f, 1)[3], 77, 2);
  EXPECT_NEAR(patch(light, 1, -0.2f, 0.05f, 0.2f)[3], 51, 1);  // lowered to the maximum
  EXPECT_EQ(patch(light, 1, -0.6f, 0.05f, 1)[3], 0);          // clamped below
}

TEST_F(LitDraw, LandscapeUsesTheScratchOnlyForItsCallAndTheHeapOnlyForTheLitArrays) {
  const float light[3] = {0, 1, 0};
  vaneResetstate(colblack);
  draw_landscape(0, 0, 0, 512, 64, 10, 20, 0, 0, -40, 0, 1, light, 1, 0);  // warm the driver
  void* mark = tempmalloc(0);
  long before = newcount::allocations;
  draw_landscape(0, -2, 0.05f, 512, 96, 1234.5f, -77, 0.3f, 1, -18, 1, 1, light, 1, 0);
  EXPECT_EQ(newcount::allocations - before, 3) << "normals, colours and eye positions";
  EXPECT_EQ(tempmalloc(0), mark);
  GLint arrays = 0;
  glGetIntegerv(GL_VERTEX_ARRAY, &arrays);
  EXPECT_EQ(arrays, GL_FALSE);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
