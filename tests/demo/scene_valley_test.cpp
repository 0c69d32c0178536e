// The valley scene: the camera cuts and the three cameras, the floor line against the
// landscape's valley, the tubes' descent, rings and faces, and frames read back from the GL (the
// copy into a target, the cuts, the scene's memory), with pictures to look at.
#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "assets/scratch.h"
#include "demo/asset_setup.h"
#include "demo/landscape.h"
#include "demo/scene_valley.h"
#include "demo/scenes.h"
#include "render/overlay.h"
#include "render/state.h"
#include "tests/support/newcount.h"
#include "tests/support/pictures.h"
#include "tests/support/scene_fixture.h"

namespace {

const double PI = 3.14159265358979323846;

using gltest::difference;

const float* ringof(const std::vector<float>& v, int j) {
  return &v[size_t(3 * VALLEY_TUBE_SIDES * j)];
}

Vector centroid(const float* ring) {
  Vector c = {0, 0, 0};
  for (int n = 0; n < VALLEY_TUBE_SIDES; n++)
    c.x += ring[3 * n], c.y += ring[3 * n + 1], c.z += ring[3 * n + 2];
  return {c.x / VALLEY_TUBE_SIDES, c.y / VALLEY_TUBE_SIDES, c.z / VALLEY_TUBE_SIDES};
}

// The smallest and largest distance of a ring's points from its centre.
void ringspread(const float* ring, float* lo, float* hi) {
  Vector c = centroid(ring);
  *lo = 1e9f, *hi = 0;
  for (int n = 0; n < VALLEY_TUBE_SIDES; n++) {
    float dx = ring[3 * n] - c.x, dy = ring[3 * n + 1] - c.y, dz = ring[3 * n + 2] - c.z;
    float r = std::sqrt(dx * dx + dy * dy + dz * dz);
    *lo = std::fmin(*lo, r), *hi = std::fmax(*hi, r);
  }
}

// Tube k's vertices at scene time x, as the scene builds them (a quarter of q behind).
std::vector<float> tubeat(float x, int k) {
  std::vector<float> v(size_t(VALLEY_TUBE_VERTICES) * 3);
  tube_vertices(2 * x - 0.25f, k, VALLEY_SIZE, VALLEY_N, VALLEY_MEANDER, v.data());
  return v;
}

}  // namespace

// ---- cameras --------------------------------------------------------------------------------

TEST(ValleyCameras, OpensOnCAndCutsToABCEveryQuarterPattern) {
  const int A = VALLEY_CAMERA_A, B = VALLEY_CAMERA_B, C = VALLEY_CAMERA_C;
  struct Case {
    float x;
    int camera;
  } cases[] = {
      {1.0f, C},  {1.2f, C},   {std::nextafter(1.25f, 0.0f), C}, {1.25f, A}, {1.4f, A},
      {1.5f, B},  {1.74f, B},  {1.75f, C},  {2.0f, A},  {2.25f, B}, {2.5f, C},
      {2.75f, A}, {3.9f, B},   {4.0f, C},   {4.249f, C},
  };
  for (const Case& c : cases) EXPECT_EQ(valley_cameraindex(c.x), c.camera) << c.x;
  // Never out of the three, even before the scene's first frame.
  for (float x = -3; x < 1; x += 0.1f) {
    EXPECT_GE(valley_cameraindex(x), 0) << x;
    EXPECT_LE(valley_cameraindex(x), 2) << x;
  }
}

TEST(ValleyCameras, ThreeViewsInTheFrameThatMovesAlongTheValley) {
  const double q = 5.3;
  Camera a = valley_camera(float(q), VALLEY_CAMERA_A);
  EXPECT_NEAR(a.eye.x, 10 * std::sin(2.4771 * q), 1e-4);
  EXPECT_FLOAT_EQ(a.eye.y, 35.0f);  // high up, behind
  EXPECT_FLOAT_EQ(a.eye.z, -30.0f);
  EXPECT_FLOAT_EQ(a.target.y, 4.0f);
  EXPECT_FLOAT_EQ(a.fov, 50.0f);

  // Camera B stands on the valley line 40 units ahead and looks back at the frame's origin.
  Camera b = valley_camera(float(q), VALLEY_CAMERA_B);
  Vector p0 = valley_point(float(q), 512, 96, 1);
  Vector p1 = valley_point(float(q + 10.0 / 32), 512, 96, 1);
  EXPECT_NEAR(b.eye.x, p1.x - p0.x - std::sin(1.27 * PI * q), 1e-3);
  EXPECT_EQ(b.eye.y, 0.0f);
  EXPECT_NEAR(b.eye.z, 40.0f, 1e-3f);
  EXPECT_EQ(b.target.x, 0.0f);
  EXPECT_EQ(b.target.z, 0.0f);
  EXPECT_FLOAT_EQ(b.fov, 70.0f);

  // Camera C sits low over the river.
  Camera c = valley_camera(float(q), VALLEY_CAMERA_C);
  EXPECT_NEAR(c.eye.x, -std::sin(0.37 * PI * q), 1e-4);
  EXPECT_FLOAT_EQ(c.eye.y, -6.0f);
  EXPECT_NEAR(c.eye.z, 15 * std::cos(0.37 * PI * q), 1e-4);
  EXPECT_NEAR(c.target.x, 2 * std::sin(2.087 * q), 1e-4);
  EXPECT_FLOAT_EQ(c.target.y, 4.0f);
  EXPECT_NEAR(c.target.z, 2 * std::sin(1.876 * q), 1e-4);
  EXPECT_FLOAT_EQ(c.fov, 90.0f);

  for (const Camera& k : {a, b, c}) {
    EXPECT_FLOAT_EQ(k.near, 0.1f);
    EXPECT_FLOAT_EQ(k.far, 1024.0f);
    EXPECT_FLOAT_EQ(k.shift.x, -0.3334f);
    EXPECT_FLOAT_EQ(k.shift.y, 0.3334f);
    EXPECT_EQ(k.up.x, 0.0f);
    EXPECT_EQ(k.up.y, 1.0f);
    EXPECT_NEAR(k.roll, 20 * std::sin(PI * q), 1e-3);
  }
}

// ---- the valley ---------------------------------------------------------------------------------

TEST(ValleyPoint, LiesOnTheLandscapesValleyFloorForTheSameNAndMeander) {
  // The scene's valley and the lake's milder one. Across the valley, the landscape with the
  // valley carved in, less the same landscape without it, is lowest on the floor line; the
  // walls climb on both sides.
  struct Case {
    int n;
    float meander;
  } cases[] = {{96, 1.0f}, {64, 0.25f}};
  for (const Case& c : cases)
    for (float d = 0.3f; d < 9.0f; d += 0.37f) {
      Vector p = valley_point(d, 512, c.n, c.meander);
      EXPECT_EQ(p.y, 0.0f);
      EXPECT_FLOAT_EQ(p.z, 128 * d);
      float best = 1e9f, bestx = 0;
      for (int i = -400; i <= 400; i++) {
        float x = p.x + 0.125f * i;
        float h = landscape_height(x, p.z, c.n, 0.3f, c.meander, -18) -
                  landscape_height(x, p.z, c.n, 0.0f, c.meander, -18);
        if (h < best) best = h, bestx = x;
      }
      EXPECT_NEAR(bestx, p.x, 0.13f) << c.n << " " << d;
      for (float side : {-40.0f, 40.0f}) {
        EXPECT_GT(landscape_height(p.x + side, p.z, c.n, 0.3f, c.meander, -18) -
                      landscape_height(p.x + side, p.z, c.n, 0.0f, c.meander, -18),
                  best + 5);
      }
      // The size is not read.
      Vector same = valley_point(d, 0, c.n, c.meander);
      EXPECT_EQ(same.x, p.x);
    }
  // It meanders: 96 units either way in the scene's valley.
  float lo = 0, hi = 0;
  for (float d = 0; d < 40; d += 0.01f) {
    float x = valley_point(d, 512, 96, 1).x;
    lo = std::fmin(lo, x), hi = std::fmax(hi, x);
  }
  EXPECT_LT(lo, -80.0f);
  EXPECT_GT(hi, 80.0f);
}

// ---- tubes --------------------------------------------------------------------------------------

TEST(ValleyTubes, RadiusTapersToZeroAtTheEndsAndThinsToTwoTenthsWhereTheStepIsSteep) {
  struct Case {
    int j;
    float dy;
    float radius;
  } cases[] = {
      {0, 0.0f, 0.0f},       {159, 0.0f, 0.0f},     {0, 2.0f, 0.0f},
      {80, 1.0f, 0.2f},      {80, -1.0f, 0.2f},     {60, 3.5f, 0.2f},
      {8, 1.0f, 0.1f},       {155, -1.2f, 0.05f},   // the taper multiplies the thinnest too
      {40, 0.0f, float(2 * (0.2 * std::sin(8.0) + 0.8 + 0.1))},
      {8, 0.0f, float(2 * (0.2 * std::sin(1.6) + 0.8 + 0.1) * 0.5)},
      {70, 0.5f, float(2 * (0.875 * (0.2 * std::sin(14.0) + 0.8) + 0.1))},
  };
  for (const Case& c : cases) EXPECT_NEAR(tube_radius(c.j, c.dy), c.radius, 1e-5f) << c.j;
  for (int j = 16; j < 144; j++)
    for (float dy = -3; dy <= 3; dy += 0.05f) {
      ASSERT_GE(tube_radius(j, dy), 0.2f - 1e-6f) << j << " " << dy;
      ASSERT_LE(tube_radius(j, dy), 2.2f + 1e-6f);
    }
}

TEST(ValleyTubes, HangInTheSkyThenDiveIntoTheValleyOnePatternApart) {
  // At x = 1, tube 0's rings run from s / 64 = 0.875 to 1.123: all of it already coming down.
  std::vector<float> t0 = tubeat(1.0f, 0), t1 = tubeat(1.0f, 1);
  EXPECT_GT(centroid(ringof(t0, 0)).y, 220.0f);
  EXPECT_GT(centroid(ringof(t0, 159)).y, 140.0f);
  EXPECT_LT(centroid(ringof(t0, 159)).y, 200.0f);
  for (int j = 0; j < 160; j += 9) EXPECT_GT(centroid(ringof(t1, j)).y, 245.0f) << "tube 1 waits";
  // Its front end is down by x = 1.63, all of it by x = 1.875; tube 1 a pattern later.
  struct Case {
    float x;
    int k;
    int first, last;  // rings that are down in the valley
  } cases[] = {{1.63f, 0, 159, 159}, {1.875f, 0, 0, 159}, {2.63f, 1, 159, 159},
               {2.875f, 1, 0, 159}};
  for (const Case& c : cases) {
    std::vector<float> v = tubeat(c.x, c.k);
    for (int j = c.first; j <= c.last; j++) {
      ASSERT_LT(centroid(ringof(v, j)).y, 15.1f) << c.x << " " << c.k << " " << j;
    }
    if (c.first > 0) {
      EXPECT_GT(centroid(ringof(v, 0)).y, 15.1f + 5) << c.x;
    }
  }
  std::vector<float> early = tubeat(1.4f, 0);
  EXPECT_GT(centroid(ringof(early, 159)).y, 15.1f + 2);
}

TEST(ValleyTubes, OnceDownTheyFollowTheRiverAroundTheFrame) {
  // Within 10 units of the valley line across and along, at most 10 above or below 5, and
  // within 48 units of the frame's origin along the valley.
  for (float x : {2.0f, 2.9f, 3.4f, 4.2f})
    for (int k = 0; k < 2; k++) {
      if (x < 2.9f && k == 1) continue;
      std::vector<float> v = tubeat(x, k);
      Vector p0 = valley_point(2 * x, 512, 96, 1);
      for (int j = 0; j < VALLEY_TUBE_RINGS; j++) {
        float s = 32 * (2 * x - 0.25f) + 0.1f * j;
        Vector line = valley_point(s / 32, 512, 96, 1), c = centroid(ringof(v, j));
        ASSERT_LE(std::fabs(c.x - line.x), 10.01f) << x << " " << k << " " << j;
        ASSERT_LE(std::fabs(c.z - line.z), 10.01f);
        ASSERT_LE(std::fabs(c.y - 5), 10.01f);
        ASSERT_LT(std::fabs(c.z - p0.z), 48.0f);
      }
    }
}

TEST(ValleyTubes, RingsStandAcrossThePathWithTheirRadiusAndClosedEnds) {
  for (float x : {1.0f, 1.7f, 2.4f, 3.8f})
    for (int k = 0; k < 2; k++) {
      std::vector<float> v = tubeat(x, k);
      float lo, hi;
      ringspread(ringof(v, 0), &lo, &hi);
      EXPECT_LT(hi, 1e-3f) << "ring 0 is a point";
      ringspread(ringof(v, 159), &lo, &hi);
      EXPECT_LT(hi, 1e-3f) << "ring 159 is a point";
      for (int j = 16; j < 144; j++) {
        ringspread(ringof(v, j), &lo, &hi);
        ASSERT_GE(lo, 0.2f - 2e-3f) << x << " " << k << " " << j;
        ASSERT_LE(hi, 2.2f + 2e-3f);
        ASSERT_NEAR(hi - lo, 0.0f, 2e-3f) << "a circle";
      }
      // Ring 70 is centred on the path and square to the step towards the next ring.
      Vector p = tube_point(32 * (2 * x - 0.25f) + 0.1f * 70, float(k), 512, 96, 1);
      Vector q = tube_point(32 * (2 * x - 0.25f) + 0.1f * 71, float(k), 512, 96, 1);
      Vector d = {q.x - p.x, q.y - p.y, q.z - p.z};
      vaneNormalize(&d);
      const float* ring = ringof(v, 70);
      Vector c = centroid(ring);
      EXPECT_NEAR(c.x, p.x, 1e-3f);
      EXPECT_NEAR(c.y, p.y, 2e-3f);
      EXPECT_NEAR(c.z, p.z, 2e-3f);
      for (int n = 0; n < VALLEY_TUBE_SIDES; n++)
        EXPECT_NEAR((ring[3 * n] - p.x) * d.x + (ring[3 * n + 1] - p.y) * d.y +
                        (ring[3 * n + 2] - p.z) * d.z,
                    0.0f, 2e-3f);
    }
}

TEST(ValleyTubes, FacesJoinEachRingToTheNextAndFaceOutwards) {
  static int32_t faces[VALLEY_TUBE_FACES * 3];
  tube_faces(faces);
  const int32_t first[6] = {0, 1, 16, 1, 17, 16}, wrap[6] = {15, 0, 31, 0, 16, 31};
  for (int i = 0; i < 6; i++) {
    EXPECT_EQ(faces[i], first[i]);
    EXPECT_EQ(faces[6 * 15 + i], wrap[i]);  // side 15 closes the ring onto side 0
  }
  std::vector<int> uses(VALLEY_TUBE_VERTICES, 0);
  for (int f = 0; f < VALLEY_TUBE_FACES * 3; f++) {
    ASSERT_GE(faces[f], 0);
    ASSERT_LT(faces[f], VALLEY_TUBE_VERTICES);
    uses[size_t(faces[f])]++;
  }
  for (int v = 0; v < VALLEY_TUBE_VERTICES; v++)
    EXPECT_EQ(uses[size_t(v)], v < 16 || v >= VALLEY_TUBE_VERTICES - 16 ? 3 : 6) << v;

  // Counter-clockwise seen from outside, so that back-face culling keeps the outside.
  std::vector<float> v = tubeat(2.4f, 0);
  int outward = 0, faced = 0;
  for (int f = 16 * 2 * 20; f < 16 * 2 * 140; f++) {
    const int32_t* t = faces + 3 * f;
    Vector p[3];
    for (int i = 0; i < 3; i++) p[i] = {v[3 * t[i]], v[3 * t[i] + 1], v[3 * t[i] + 2]};
    Vector n;
    vaneFacenormal(&p[0], &p[1], &p[2], &n);
    Vector axis = centroid(ringof(v, t[0] / VALLEY_TUBE_SIDES));
    Vector out = {p[0].x - axis.x, p[0].y - axis.y, p[0].z - axis.z};
    faced++;
    if (n.x * out.x + n.y * out.y + n.z * out.z > 0) outward++;
  }
  EXPECT_EQ(outward, faced);
}

// ---- frames on the GL ---------------------------------------------------------------------------

class ValleyScene : public scenetest::Scene<320, 180> {};

TEST_F(ValleyScene, CopiesItsPictureIntoTheTarget) {
  scenetest::expect_picture_in_target(
      width, height, [](Texture* target) { scene_valley(2.1f, 20.1f, target); }, screentex1);

  // Without a target it leaves screentex1 alone, and no render target of its glow behind: the
  // timeline keeps the zoom's or the tunnel's picture there while the valley draws.
  gltest::Frame direct = render([] { scene_valley(2.1f, 20.1f, nullptr); });
  EXPECT_EQ(rendertarget, nullptr);
  gltest::Frame kept = render([] {
    scene_valley(3.7f, 21.7f, nullptr);
    vaneResetstate(colblack);
    vaneOverlay(screentex1, 1, 1, 1, 1, 0);
  });
  EXPECT_LT(difference(direct, kept), 2.0);
}

TEST_F(ValleyScene, TheRiverHidesTheGroundJustBeneathItThroughTheCamerasDepthRange) {
  // The ground drawn first 2 units below the water, then the water, across the river's square
  // (as the scene draws its slopes and then the river), seen by each camera. Whatever of the
  // ground shows through is the 16-bit depth buffer's coarseness: with a near plane of 0.01
  // about half the picture of camera A did.
  auto throughwater = [](float x, int camera) {
    gltest::Frame f = render([=] {
      vaneResetstate(colblack);
      vaneSetcamera(valley_camera(2 * x, camera));
      vaneRendermode(RF_NOCULL);  // opaque: a nearer fragment only, as the scene's draws
      const float levels[2] = {-16.0f, -14.0f};
      for (int k = 0; k < 2; k++) {
        glColor4f(k == 0 ? 1.0f : 0.0f, k == 1 ? 1.0f : 0.0f, 0.0f, 1.0f);
        glBegin(GL_QUADS);
        glVertex3f(-64, levels[k], -64);
        glVertex3f(64, levels[k], -64);
        glVertex3f(64, levels[k], 64);
        glVertex3f(-64, levels[k], 64);
        glEnd();
      }
    });
    int ground = 0, water = 0;
    for (size_t i = 0; i < f.rgba.size(); i += 4) {
      ground += f.rgba[i] > 128;
      water += f.rgba[i + 1] > 128;
    }
    return std::pair{ground, water};
  };
  for (int camera : {VALLEY_CAMERA_A, VALLEY_CAMERA_B, VALLEY_CAMERA_C})
    for (float x : {1.1f, 2.2f, 3.7f}) {
      auto [ground, water] = throughwater(x, camera);
      EXPECT_EQ(ground, 0) << camera << " " << x;
      if (camera == VALLEY_CAMERA_A) {
        EXPECT_GT(water, 320 * 180 / 4) << x;  // seen from above
      }
    }
}

TEST_F(ValleyScene, CutsEveryQuarterPatternAndGlidesBetween) {
  const float cuts[] = {1.25f, 1.5f, 1.75f, 2.0f};
  for (float x : cuts) {
    float before = x - 0.001f, justbefore = x - 0.0005f;
    gltest::Frame a = render([=] { scene_valley(before, before + 18, nullptr); });
    gltest::Frame b = render([=] { scene_valley(justbefore, justbefore + 18, nullptr); });
    gltest::Frame c = render([=] { scene_valley(x, x + 18, nullptr); });
    double within = difference(a, b), across = difference(b, c);
    // The ground's fine noise shimmers a little as the frame slides over it.
    EXPECT_LT(within, 5.0) << x;
    EXPECT_GT(across, 20.0) << x;
    EXPECT_GT(across, 5.0 * within) << x;
  }
}

TEST_F(ValleyScene, AFrameAllocatesOnlyInsideTheSharedDrawsAndGivesTheScratchBack) {
  for (float x : {1.0f, 1.3f, 1.6f}) scene_valley(x, x + 18, nullptr);  // first calls, 3 cameras
  void* mark = tempmalloc(0);
  for (float x : {1.1f, 1.4f, 1.7f, 3.3f}) {
    long before = newcount::allocations;
    scene_valley(x, x + 18, nullptr);
    // Normals, colours and eye positions of the two tubes, the slopes and the river.
    EXPECT_EQ(newcount::allocations - before, 4 * 3) << x;
    EXPECT_EQ(tempmalloc(0), mark);
  }
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(ValleyScene, PicturesAtTheTimelinesArguments) {
  // From 19 the valley under the zoom's flash, from 20.75 under the tunnel.
  const float moments[] = {19.05f, 19.6f, 20.3f, 20.8f, 21.4f, 22.2f};
  for (float t : moments) {
    gltest::Frame f = rendercall(t, OP_VALLEY);
    char name[64];
    std::snprintf(name, sizeof name, "scene_valley_%05.2f", t);
    gltest::writepng(f, name);
    EXPECT_GT(gltest::brightness(f), 30.0) << t;
  }
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Full-size pictures to look at, left out of the default run: run the test program with
// --gtest_also_run_disabled_tests --gtest_filter='*ValleyLarge*'.
class ValleyLarge : public scenetest::Scene<1280, 720> {};

TEST_F(ValleyLarge, DISABLED_PicturesOfBothBands) {
  const float moments[] = {19.0f,  19.3f, 19.55f, 19.9f,  20.2f,  20.5f,
                           20.75f, 21.1f, 21.45f, 21.65f, 21.95f, 22.24f};
  for (float t : moments) {
    gltest::Frame f = rendercall(t, OP_VALLEY);
    char name[64];
    std::snprintf(name, sizeof name, "scene_valley_large_%05.2f", t);
    gltest::writepng(f, name);
  }
}
