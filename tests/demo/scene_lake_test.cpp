// The lake: its cuts, the tubes (no length at the start, above the water, one band each), the
// sparks that stay put on the lake, the water line between the two passes, the composite's lowered
// fourth level, a frame's memory discipline, the copy into a target, and pictures to look at.
#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "assets/scratch.h"
#include "demo/asset_setup.h"
#include "demo/levels.h"
#include "demo/scene_lake.h"
#include "demo/scenes.h"
#include "render/combine.h"
#include "render/overlay.h"
#include "render/passes.h"
#include "render/state.h"
#include "tests/support/newcount.h"
#include "tests/support/pictures.h"
#include "tests/support/scene_fixture.h"

namespace {

constexpr double PI = 3.14159265358979323846;

float distance(Vector a, Vector b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                   (a.z - b.z) * (a.z - b.z));
}

Vector vertex(const float* vertices, int index) {
  return vaneVector(vertices[3 * index], vertices[3 * index + 1], vertices[3 * index + 2]);
}

// The centre of ring j of a tube: the mean of its points.
Vector ringcentre(const float* vertices, int j) {
  Vector c = {0, 0, 0};
  for (int m = 0; m < LAKE_SIDES; m++) {
    Vector p = vertex(vertices, LAKE_SIDES * j + m);
    c.x += p.x / LAKE_SIDES, c.y += p.y / LAKE_SIDES, c.z += p.z / LAKE_SIDES;
  }
  return c;
}

// The length of a tube along its ring centres.
float tubelength(const float* vertices) {
  float length = 0;
  for (int j = 0; j + 1 < LAKE_RINGS; j++)
    length += distance(ringcentre(vertices, j), ringcentre(vertices, j + 1));
  return length;
}

// Pixels whose colour is not black.
int litpixels(const gltest::Frame& f) {
  int n = 0;
  for (size_t i = 0; i < f.rgba.size(); i += 4) n += (f.rgba[i] | f.rgba[i + 1] | f.rgba[i + 2]) != 0;
  return n;
}

}  // namespace

// ---- the frame and the cameras -----------------------------------------------------------------

TEST(LakeCameras, CutEveryHalfPatternCameraOneFirst) {
  struct Case {
    float a;
    int camera;
  } cases[] = {{0.0f, 1}, {0.25f, 1}, {0.4999f, 1}, {0.5f, 2}, {0.99f, 2}, {1.0f, 1},
               {1.49f, 1}, {1.5f, 2}, {2.0f, 1}, {2.75f, 2}, {3.0f, 1}, {3.5f, 2},
               {3.75f, 2}, {3.999f, 2}};
  for (const Case& c : cases) EXPECT_EQ(lake_cameraindex(c.a), c.camera) << c.a;
  // Each cut swaps the view from high to low or back; within a shot the camera glides.
  for (float cut = 0.5f; cut < 4.0f; cut += 0.5f) {
    float before = std::nextafter(cut, 0.0f);
    EXPECT_NE(lake_cameraindex(before), lake_cameraindex(cut)) << cut;
    Camera c0 = lake_camera(before, lake_cameraindex(before));
    Camera c1 = lake_camera(cut, lake_cameraindex(cut));
    EXPECT_GT(std::fabs(c0.eye.y - c1.eye.y), 8.0f) << cut;
  }
  for (float a = 0.0f; a < 4.0f; a += 0.03125f)
    for (int n : {1, 2}) {
      Camera c0 = lake_camera(a, n), c1 = lake_camera(a + 0.001f, n);
      EXPECT_LT(distance(c0.eye, c1.eye), 0.1f) << a;
      EXPECT_LT(distance(c0.target, c1.target), 0.05f) << a;
      EXPECT_LT(std::fabs(c0.roll - c1.roll), 0.02f) << a;
    }
}

TEST(LakeCameras, TwoSetUps) {
  const double a = 1.3;
  Camera c1 = lake_camera(float(a), 1);
  EXPECT_NEAR(c1.eye.x, 12 * std::sin(PI * std::sin(0.47626 * PI * a)), 1e-4);
  EXPECT_NEAR(c1.eye.y, 12 + 2 * std::sin(1.8 * a), 1e-4);
  EXPECT_FLOAT_EQ(c1.eye.z, -50.0f);
  EXPECT_EQ(c1.target.x, 0.0f);
  EXPECT_FLOAT_EQ(c1.target.y, -20.0f);
  EXPECT_NEAR(c1.target.z, 5 * std::sin(2.5 * PI * a) - 25, 1e-4);
  Camera c2 = lake_camera(float(a), 2);
  EXPECT_NEAR(c2.eye.x, 6 * std::sin(5.09187 * a), 1e-4);
  EXPECT_FLOAT_EQ(c2.eye.y, 1.0f);  // just above the water
  EXPECT_FLOAT_EQ(c2.eye.z, -50.0f);
  EXPECT_FLOAT_EQ(c2.target.y, 4.0f);
  EXPECT_FLOAT_EQ(c2.target.z, -45.0f);
  for (const Camera& c : {c1, c2}) {
    EXPECT_FLOAT_EQ(c.fov, 90.0f);
    EXPECT_FLOAT_EQ(c.near, 0.1f);
    EXPECT_FLOAT_EQ(c.far, 2048.0f);
    EXPECT_FLOAT_EQ(c.shift.x, 0.333f);
    EXPECT_EQ(c.shift.y, 0.0f);
    EXPECT_EQ(c.up.y, 1.0f);
    EXPECT_NEAR(c.roll, 10 * std::sin(0.5 * PI * a), 1e-4);
  }
}

TEST(LakeFrame, FollowsTheValleysFloorLine) {
  // 128 units along the valley per pattern, swinging across by the meander: 64 x 0.25 = 16 at
  // most, nothing at the start.
  EXPECT_EQ(lake_frame(0).x, 0.0f);
  EXPECT_EQ(lake_frame(0).z, 0.0f);
  for (float a : {0.3f, 1.0f, 2.7f, 3.9f}) {
    Vector v = lake_frame(a);
    double z = 128.0 * a;
    EXPECT_FLOAT_EQ(v.z, float(z));
    EXPECT_NEAR(v.x, -16 * std::sin(0.02 * z) * std::sin(0.00387 * z), 1e-4);
    EXPECT_EQ(v.y, 0.0f);
  }
}

// ---- the tubes ---------------------------------------------------------------------------------

TEST(LakeTubes, HaveNoLengthAtTheStartAndGrowAndSpreadOverTwoPatterns) {
  static float t0[3 * LAKE_TUBE_VERTICES], t4[3 * LAKE_TUBE_VERTICES];
  // At a = 0 every vertex of every tube lies on one point, 5 above the floor line 12 path units
  // (three eighths of a pattern) behind the frame.
  Vector floor = lake_frame(-12.0f / 32.0f);
  for (int i = 0; i < LAKE_TUBES; i++) {
    lake_tube(0, i, LAKE_SIZE, LAKE_N, LAKE_MEANDER, t0);
    for (int n = 0; n < LAKE_TUBE_VERTICES; n++) {
      Vector p = vertex(t0, n);
      ASSERT_EQ(p.x, floor.x) << i << " " << n;
      ASSERT_EQ(p.y, 5.0f);
      ASSERT_EQ(p.z, floor.z);
    }
  }
  // Then they lengthen and spread apart until v reaches 1 at a = 2, and keep that from then on.
  struct Step {
    float a, v;
  } steps[] = {{0.1f, 0.05f}, {0.5f, 0.25f}, {1.0f, 0.5f}, {2.0f, 1.0f}, {3.5f, 1.0f}};
  float lastlength = 0, lastspread = 0;
  for (const Step& s : steps) {
    EXPECT_FLOAT_EQ(lake_tube_amplitude(s.a), s.v);
    lake_tube(s.a, 0, LAKE_SIZE, LAKE_N, LAKE_MEANDER, t0);
    lake_tube(s.a, 4, LAKE_SIZE, LAKE_N, LAKE_MEANDER, t4);
    float length = tubelength(t0);
    float spread = distance(ringcentre(t0, 30), ringcentre(t4, 30));
    EXPECT_GT(length, 5.9f * s.v) << s.a;  // 59 steps of 0.1 v along the path, at least
    if (s.v < 1) {
      EXPECT_GT(length, lastlength) << s.a;
      EXPECT_GT(spread, lastspread) << s.a;
    }
    lastlength = length, lastspread = spread;
  }
  EXPECT_EQ(lake_tube_amplitude(-0.5f), 0.0f);
}

TEST(LakeTubes, WeaveAroundTheFloorLineAndNeverTouchTheWater) {
  for (float s = -20.0f; s < 130.0f; s += 0.37f)
    for (float k = 0; k < 8; k++) {
      Vector floor = lake_frame(s / 32.0f);
      Vector still = lake_tube_point(s, k, LAKE_SIZE, LAKE_N, LAKE_MEANDER, 0);
      ASSERT_EQ(still.x, floor.x);
      ASSERT_EQ(still.y, 5.0f);
      ASSERT_EQ(still.z, floor.z);
      Vector p = lake_tube_point(s, k, LAKE_SIZE, LAKE_N, LAKE_MEANDER, 1);
      ASSERT_LE(std::fabs(p.x - floor.x), 4.0f);
      ASSERT_LE(std::fabs(p.y - 5.0f), 4.0f);
      ASSERT_LE(std::fabs(p.z - floor.z), 4.0f);
    }
  // The direct pass draws the tubes unclipped: over the whole scene every vertex stays above
  // the water (the path 1 above it at the lowest, the rings 0.55 thick at most).
  static float t[3 * LAKE_TUBE_VERTICES];
  float lowest = 100;
  for (float a = 0.0f; a < 4.0f; a += 0.0625f)
    for (int i = 0; i < LAKE_TUBES; i++) {
      lake_tube(a, i, LAKE_SIZE, LAKE_N, LAKE_MEANDER, t);
      for (int n = 0; n < LAKE_TUBE_VERTICES; n++) lowest = std::fmin(lowest, t[3 * n + 1]);
    }
  EXPECT_GT(lowest, 0.4f);
}

TEST(LakeTubes, RingsThinWhereSteepAndTaperAtBothEnds) {
  const Vector flat = {0, 0, 0.1f}, steep = {0, 1.5f, 0.1f}, none = {0, 0, 0};
  const double body = 0.2 * std::sin(0.2 * 30) + 0.8;
  struct Case {
    Vector d;
    int j;
    double radius;
  } cases[] = {
      {flat, 30, 0.5 * (body + 0.1)},
      {steep, 30, 0.5 * 0.1},                                      // |D.y| >= 1: only the 0.1 left
      {flat, 0, 0},                                                // tapered to a point
      {flat, 8, 0.5 * (vaneClamp(0.2f * std::sin(1.6f) + 0.8f) + 0.1) * 8 / 16},
      {flat, 16, 0.5 * (vaneClamp(0.2f * std::sin(3.2f) + 0.8f) + 0.1)},
      {flat, 43, 0.5 * (vaneClamp(0.2f * std::sin(8.6f) + 0.8f) + 0.1)},
      {flat, 44, 0.5 * (vaneClamp(0.2f * std::sin(8.8f) + 0.8f) + 0.1) * 15 / 16},
      {flat, 59, 0},
      {none, 30, 0},                                               // no direction: no ring
  };
  for (const Case& c : cases) EXPECT_NEAR(lake_tube_radius(c.d, c.j), c.radius, 1e-6) << c.j;
}

TEST(LakeTubes, FacesJoinNeighbouringRingsAndWrapAround) {
  static int32_t faces[3 * LAKE_TUBE_FACES];
  lake_tube_faces(faces);
  const int32_t first[] = {0, 1, 16, 1, 17, 16};
  for (int k = 0; k < 6; k++) EXPECT_EQ(faces[k], first[k]);
  const int32_t wrap[] = {15, 0, 31, 0, 16, 31};  // the last side closes the ring
  for (int k = 0; k < 6; k++) EXPECT_EQ(faces[6 * 15 + k], wrap[k]);
  int32_t highest = 0;
  for (int32_t f : faces) highest = std::max(highest, f);
  EXPECT_EQ(highest, LAKE_TUBE_VERTICES - 1);
}

TEST(LakeTubes, EachTubeShowsItsOwnBandOfTheLevelBars) {
  // levelbars is 64 texels across, band b in columns 4 (b - 4) to 4 (b - 4) + 3. Every vertex of
  // tube i samples band 2i + 4 at least 1.5 texels from the band's edges, so linear filtering
  // never reaches the neighbours (at level 0, nor at 32 or 16 texels across).
  static float c[3 * LAKE_TUBE_VERTICES];
  for (int i = 0; i < LAKE_TUBES; i++) {
    lake_tube_texcoords(i, c);
    for (int n = 0; n < LAKE_TUBE_VERTICES; n++) {
      float column = 64 * c[3 * n];
      ASSERT_GE(column, 8 * i + 1.5f) << i;
      ASSERT_LE(column, 8 * i + 4 - 1.5f) << i;
      ASSERT_FLOAT_EQ(c[3 * n + 1], float(n / LAKE_SIDES) / LAKE_RINGS);
      ASSERT_EQ(c[3 * n + 2], 0.0f);
    }
  }
}

// ---- the glitter -------------------------------------------------------------------------------

TEST(LakeGlitter, SparksStayPutOnTheLakeAndBlinkTwentyTimesAPattern) {
  static float r[GLITTER_TABLE];
  for (int k = 0; k < GLITTER_TABLE; k++) r[k] = float((k * 379) % GLITTER_TABLE) / GLITTER_TABLE;
  static float p0[3 * GLITTER_SPARKS], p1[3 * GLITTER_SPARKS];
  static float s0[GLITTER_SPARKS], s1[GLITTER_SPARKS];
  // Two frames a little apart: the frame moved 3 units along and 0.7 across.
  const float a0 = 1.2f, a1 = 1.25f;
  Vector v0 = lake_frame(a0), v1 = {v0.x + 0.7f, 0, v0.z + 3};
  lake_glitter(a0, v0.x, 0, v0.z + 256, r, p0, s0);
  lake_glitter(a1, v1.x, 0, v1.z + 256, r, p1, s1);
  int wrapped = 0;
  for (int i = 0; i < GLITTER_SPARKS; i++) {
    // In the water plane, in the tile in front of and around the cameras.
    ASSERT_EQ(p0[3 * i + 1], 0.0f);
    ASSERT_GT(p0[3 * i], -96.0f);
    ASSERT_LT(p0[3 * i], 32.0f);
    ASSERT_GT(p0[3 * i + 2], -64.0f);
    ASSERT_LE(p0[3 * i + 2], 64.0f);
    // The same place on the lake, or wrapped by a whole tile.
    double dx = (p1[3 * i] + v1.x) - (p0[3 * i] + v0.x);
    double dz = (p1[3 * i + 2] + v1.z) - (p0[3 * i + 2] + v0.z);
    bool still = std::fabs(dx) < 1e-3 && std::fabs(dz) < 1e-3;
    bool wrap = std::fabs(std::fabs(dx) - 64) < 1e-3 || std::fabs(std::fabs(dz) - 128) < 1e-3;
    ASSERT_TRUE(still || wrap) << i << " " << dx << " " << dz;
    wrapped += !still;
    // One blink later (a twentieth of a pattern) every spark has its size again.
    ASSERT_NEAR(s1[i], s0[i], 2e-3) << i;
    ASSERT_GE(s0[i], 0.0f);
    ASSERT_LE(s0[i], 1.0f);
  }
  EXPECT_LT(wrapped, GLITTER_SPARKS / 20);
  // Halfway through a blink the lit sparks are dark and the dark ones lit.
  lake_glitter(a0 + 0.025f, v0.x, 0, v0.z + 256, r, p1, s1);
  int both = 0, lit = 0;
  for (int i = 0; i < GLITTER_SPARKS; i++) both += s0[i] > 0.05f && s1[i] > 0.05f, lit += s0[i] > 0;
  EXPECT_EQ(both, 0);
  EXPECT_GT(lit, GLITTER_SPARKS / 3);
  EXPECT_LT(lit, 2 * GLITTER_SPARKS / 3);
}

// ---- frames on the GL --------------------------------------------------------------------------

class LakeScene : public scenetest::Scene<320, 180> {};

namespace {

// Which pixels of a frame are lit.
std::vector<bool> mask(const gltest::Frame& f) {
  std::vector<bool> m(size_t(f.width) * f.height);
  for (int y = 0; y < f.height; y++)
    for (int x = 0; x < f.width; x++) m[size_t(y) * f.width + x] = f.at(x, y)[0] > 127;
  return m;
}

}  // namespace

TEST_F(LakeScene, MirrorAndDirectPassesMeetAtTheWaterLineWithoutOverlap) {
  // A wall standing in the water, the same above and below it (y from -4 to 4), seen from the
  // low camera so the water line runs across the picture: the direct pass shows the upper half,
  // the mirrored pass its image where the lower half stands. Together they must be the whole
  // wall, every pixel drawn once, the upper half above the lower in every column.
  auto wall = [](int pass) {
    return render([pass] {
      vaneResetstate(colblack);
      vaneSetcamera(lake_camera(0.7f, 2));
      vaneNotexture();
      vaneRendermode(RF_NOCULL | RF_NODEPTH);
      glColor4f(1, 1, 1, 1);
      if (pass == 1) lake_direct_begin();
      if (pass == 2) lake_mirror_begin();
      glBegin(GL_QUADS);
      glVertex3f(-4, -4, -36), glVertex3f(3, -4, -42), glVertex3f(3, 4, -42);
      glVertex3f(-4, 4, -36);
      glEnd();
      if (pass == 1) lake_direct_end();
      if (pass == 2) lake_mirror_end();
    });
  };
  std::vector<bool> whole = mask(wall(0)), above = mask(wall(1)), below = mask(wall(2));
  int overlap = 0, gaps = 0, strays = 0, nabove = 0, nbelow = 0;
  for (size_t i = 0; i < whole.size(); i++) {
    overlap += above[i] && below[i];
    gaps += whole[i] && !above[i] && !below[i];
    strays += !whole[i] && (above[i] || below[i]);
    nabove += above[i], nbelow += below[i];
  }
  EXPECT_EQ(overlap, 0);
  EXPECT_EQ(gaps, 0);
  EXPECT_EQ(strays, 0);
  EXPECT_GT(nabove, 500);
  EXPECT_GT(nbelow, 500);
  for (int x = 0; x < width; x++) {
    int lowestabove = height, highestbelow = -1;
    for (int y = 0; y < height; y++) {
      if (above[size_t(y) * width + x]) lowestabove = std::min(lowestabove, y);
      if (below[size_t(y) * width + x]) highestbelow = std::max(highestbelow, y);
    }
    EXPECT_LT(highestbelow, lowestabove) << x;
  }
  EXPECT_EQ(glIsEnabled(GL_CLIP_PLANE0), GL_FALSE);
  EXPECT_EQ(glIsEnabled(GL_CLIP_PLANE1), GL_FALSE);
}

TEST_F(LakeScene, TubesAreNotSeenAtTheStartAndGlowLater) {
  auto tubesonly = [](float a) {
    return render([a] {
      vaneResetstate(colblack);
      vaneSetcamera(lake_camera(a, lake_cameraindex(a)));
      update_levelbars(27 + a, 0.7f, 0.3f);
      vaneMultitex4(levelbars, 0, raidattex, 0, envicontrasttex, TF_SPHEREMAP, nullptr, 0, RF_MUL,
                    RF_MUL, 0);
      Vector v = lake_frame(a);
      glPushMatrix();
      glTranslatef(-v.x, -v.y, -v.z);
      draw_lake_tubes(a, 27 + a, -1.5f, 0.025f, LAKE_SIZE, LAKE_N, LAKE_MEANDER);
      glPopMatrix();
    });
  };
  gltest::Frame start = tubesonly(0);
  size_t touched = 0;
  for (uint8_t b : start.rgba) touched += b != 0;
  EXPECT_EQ(touched, 0u);
  gltest::writepng(tubesonly(1.3f), "scene_lake_tubes_1.3");
  EXPECT_GT(litpixels(tubesonly(1.3f)), 300);
  EXPECT_GT(litpixels(tubesonly(2.7f)), 300);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(LakeScene, SparksFadeIntoTheHazeNotIntoSquaresOfIt) {
  // The low camera looks over the sparks to the far end of their tile. In the scene the haze
  // (40 to 100 units) is on while they are drawn: the far ones must fade away, not turn into
  // grey squares, and with the fog ending before the nearest spark nothing may show at all.
  auto sparks = [](float start, float end) {
    return render([=] {
      vaneResetstate(colblack);
      Camera camera = lake_camera(0.6f, 2);
      vaneSetcamera(camera);
      const float haze[4] = {0.75f, 0.75f, 0.75f, 0};
      if (end > 0) vaneFog(haze, start, end);
      Vector v = lake_frame(0.6f);
      draw_glitter(0.6f, v.x, v.y, v.z + 256, camera);
    });
  };
  EXPECT_EQ(litpixels(sparks(0, 0.05f)), 0);
  gltest::Frame hazy = sparks(40, 100), clear = sparks(0, 0);
  gltest::writepng(hazy, "scene_lake_sparks_haze");
  EXPECT_GT(litpixels(hazy), 50);
  // Fog or not, the sparks only ever brighten by their own light, and the haze dims them.
  long dimmed = 0;
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++) {
      ASSERT_LE(hazy.at(x, y)[0], clear.at(x, y)[0] + 1);
      dimmed += clear.at(x, y)[0] - hazy.at(x, y)[0];
    }
  EXPECT_GT(dimmed, 1000);
}

TEST_F(LakeScene, CompositeLowersTheFourthLevelOnlyWhenThereIsOne) {
  // Fills the list: level 0 opaque black, the others transparent except `level`, whose upper half
  // is opaque white. Then finds the white rows of the composite in the middle column.
  auto composite = [](int level, int count, int n) {
    return render([=] {
      for (int i = 0; i < screenlist->count; i++) {
        rendertarget = &screenlist->textures[i];
        vaneOverlaymode(0);
        glClearColor(0, 0, 0, i == 0 ? 1 : 0);
        glClear(GL_COLOR_BUFFER_BIT);
        if (i == level) {
          vaneNotexture();
          glColor4f(1, 1, 1, 1);
          glRectf(-1, 0, 1, 1);
        }
        vaneCopyscreen(&screenlist->textures[i]);
      }
      vaneResetstate(nullptr);
      Texlist list = {count, screenlist->textures};
      lake_composite(&list, n, 0);
    });
  };
  struct Case {
    int level, count, n;
    int from, to;  // the white rows, or -1 for none
  } cases[] = {
      {3, 4, 4, 81, 170},   // a twentieth of the height lower: 9 rows of 180
      {3, 4, 9, 81, 170},   // more levels asked for than there are
      {3, 4, 3, -1, -1},    // three levels: the fourth is not drawn
      {3, 3, 4, -1, -1},    // a list of three
      {1, 4, 4, 90, 179},   // the other levels in place
      {2, 4, 4, 90, 179},
      {2, 3, 4, 90, 179},
  };
  for (const Case& c : cases) {
    gltest::Frame f = composite(c.level, c.count, c.n);
    int from = -1, to = -1;
    for (int y = 0; y < f.height; y++)
      if (f.at(width / 2, y)[0] > 127) {
        if (from < 0) from = y;
        to = y;
      }
    if (c.from < 0) {
      EXPECT_EQ(from, -1) << c.level << " " << c.count << " " << c.n;
      continue;
    }
    EXPECT_NEAR(from, c.from, 1) << c.level << " " << c.count << " " << c.n;
    EXPECT_NEAR(to, c.to, 1) << c.level << " " << c.count << " " << c.n;
  }
  EXPECT_FLOAT_EQ(lake_composite_shift(3), 0.1f);
  for (int i : {0, 1, 2, 4}) EXPECT_EQ(lake_composite_shift(i), 0.0f);
}

TEST_F(LakeScene, AFrameAllocatesOnlyInsideTheSharedDrawsAndGivesTheScratchBack) {
  scene_lake(0.3f, 27.3f, nullptr);  // first calls: the tubes' faces, the glitter, the driver
  scene_lake(0.8f, 27.8f, nullptr);  // both cameras
  void* mark = tempmalloc(0);
  for (float a : {0.4f, 0.9f, 3.2f}) {
    long before = newcount::allocations;
    scene_lake(a, 27 + a, nullptr);
    // Two lit landscape draws of 3 arrays, 32 tube draws (8 tubes, alpha and colour, mirrored
    // and direct) of 3.
    EXPECT_EQ(newcount::allocations - before, 2 * 3 + 32 * 3) << a;
    EXPECT_EQ(tempmalloc(0), mark);
  }
  EXPECT_EQ(rendertarget, nullptr);
  EXPECT_EQ(glIsEnabled(GL_CLIP_PLANE0), GL_FALSE);
  EXPECT_EQ(glIsEnabled(GL_CLIP_PLANE1), GL_FALSE);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(LakeScene, CutsEveryHalfPatternAndGlidesWithin) {
  gltest::Frame a = render([] { scene_lake(1.2f, 28.2f, nullptr); });
  gltest::Frame b = render([] { scene_lake(1.2005f, 28.2005f, nullptr); });
  gltest::Frame c = render([] { scene_lake(1.4995f, 28.4995f, nullptr); });
  gltest::Frame d = render([] { scene_lake(1.5f, 28.5f, nullptr); });
  double within = gltest::difference(a, b), across = gltest::difference(c, d);
  EXPECT_LT(within, 3.0);
  EXPECT_GT(across, 8.0 * within);
  EXPECT_GT(across, 10.0);
}

TEST_F(LakeScene, CopiesItsPictureIntoTheTarget) {
  scenetest::expect_picture_in_target(
      width, height, [](Texture* target) { scene_lake(3.8f, 30.8f, target); }, screentex1);
}

TEST_F(LakeScene, PicturesAcrossTheScene) {
  // The timeline's calls of the lake, in its own band and under the crossfade to the title.
  for (float t : {27.1f, 27.7f, 28.3f, 29.2f, 29.8f, 30.6f, 30.9f}) {
    gltest::Frame f = rendercall(t, OP_LAKE);
    char name[64];
    std::snprintf(name, sizeof name, "scene_lake_%05.2f", t);
    gltest::writepng(f, name);
    // Never an empty picture: sky, hills or water everywhere.
    EXPECT_GT(gltest::brightness(f), 40.0) << t;
  }
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
