// The landscape flight: its cuts and jumps at whole scene times, the lift, the cloud tile, a
// frame's memory discipline, the copy into a target, and pictures to look at.
#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "assets/scratch.h"
#include "demo/asset_setup.h"
#include "demo/scene_landscape.h"
#include "demo/scenes.h"
#include "render/overlay.h"
#include "render/state.h"
#include "tests/support/newcount.h"
#include "tests/support/pictures.h"
#include "tests/support/scene_fixture.h"

namespace {

float distance(Vector a, Vector b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                   (a.z - b.z) * (a.z - b.z));
}

}  // namespace

// ---- the flight's arithmetic -------------------------------------------------------------------

TEST(LandscapeFlight, CutsAndJumpsAheadAtWholeSceneTimesAndMovesSmoothlyWithin) {
  // The timeline's scene times: 10 to 13 in the first showing, 24 to 27.5 in the second.
  const float wholes[] = {11, 12, 13, 24, 25, 26, 27};
  for (float w : wholes) {
    Flight before = landscape_flight(std::nextafter(w, 0.0f), 1), at = landscape_flight(w, 1);
    EXPECT_NE(before.odd, at.odd) << w;
    EXPECT_NEAR(at.e - before.e, 1.0f, 1e-3f) << w;  // one unit of flight further
    EXPECT_NEAR(at.travel - before.travel, 64.0f, 0.1f) << w;
    EXPECT_NEAR(at.drift - before.drift, 80.0f, 0.1f) << w;
    Camera c0 = landscape_camera(before, 1), c1 = landscape_camera(at, 1);
    EXPECT_NEAR(std::fabs(c1.target.y - c0.target.y), 100.0f, 1e-3f) << "level and steep view";
    EXPECT_NEAR(std::fabs(c1.eye.z - c0.eye.z), 20.0f, 1e-3f);
  }
  // Within a pattern a thousandth of a pattern moves everything a little.
  for (float a = 10.0f; a < 13.0f; a += 0.0625f) {
    Flight f0 = landscape_flight(a + 0.001f, 1), f1 = landscape_flight(a + 0.002f, 1);
    EXPECT_EQ(f0.odd, f1.odd);
    EXPECT_NEAR(f1.e - f0.e, 0.001f, 1e-4f);
    EXPECT_LT(std::fabs(f1.sway - f0.sway), 0.05f);
    EXPECT_LT(std::fabs(f1.travel - f0.travel), 0.1f);
    Camera c0 = landscape_camera(f0, 1), c1 = landscape_camera(f1, 1);
    EXPECT_LT(distance(c0.eye, c1.eye), 0.05f);
    EXPECT_LT(std::fabs(c1.roll - c0.roll), 0.1f);
  }
}

TEST(LandscapeFlight, ValuesAtOneMoment) {
  // Scene time 10.25 (demo time 10.75): the level view, e = 20.25.
  Flight f = landscape_flight(10.25f, 1);
  EXPECT_EQ(f.odd, 0);
  EXPECT_FLOAT_EQ(f.e, 20.25f);
  EXPECT_NEAR(f.sway, -16 * std::sin(2.16 * 20.25), 1e-4);
  EXPECT_FLOAT_EQ(f.travel, 1296.0f);
  EXPECT_FLOAT_EQ(f.drift, 1620.0f);
  Camera c = landscape_camera(f, 0.5f);
  EXPECT_NEAR(c.eye.y, 15 + 10 * std::sin(2.5277 * 20.25), 1e-4);
  EXPECT_FLOAT_EQ(c.eye.z, 129.0f);
  EXPECT_FLOAT_EQ(c.target.y, 5.0f);
  EXPECT_NEAR(c.roll, 25 * std::cos(2.16 * 20.25), 1e-3);
  EXPECT_FLOAT_EQ(c.fov, 60.0f);
  EXPECT_FLOAT_EQ(c.near, 0.1f);
  EXPECT_FLOAT_EQ(c.far, 2048.0f);
  EXPECT_EQ(c.up.y, 1.0f);
  EXPECT_EQ(c.shift.x, 0.0f);
  // Speed scales the sway and the travel, not the cut.
  Flight slow = landscape_flight(10.25f, 0.5f);
  EXPECT_FLOAT_EQ(slow.sway, 0.5f * f.sway);
  EXPECT_FLOAT_EQ(slow.travel, 648.0f);
  EXPECT_FLOAT_EQ(slow.e, f.e);
  // Odd patterns look steeply down from higher up and nearer.
  Camera steep = landscape_camera(landscape_flight(11.5f, 1), 0);
  EXPECT_FLOAT_EQ(steep.target.y, -95.0f);
  EXPECT_FLOAT_EQ(steep.eye.z, 109.0f);
}

TEST(LandscapeFlight, LiftZeroPutsTheEyeThirtyUnitsLower) {
  for (float a : {10.0f, 10.6f, 11.3f, 24.0f, 26.9f}) {
    Flight f = landscape_flight(a, 1);
    Camera low = landscape_camera(f, 0), high = landscape_camera(f, 1);
    EXPECT_NEAR(high.eye.y - low.eye.y, 30.0f, 1e-4f) << a;
    EXPECT_EQ(high.eye.x, low.eye.x);
    EXPECT_EQ(high.eye.z, low.eye.z);
    EXPECT_EQ(high.target.y, low.target.y);
    EXPECT_EQ(high.roll, low.roll);
  }
}

TEST(LandscapeFlight, CloudsWrapIntoAnAsymmetricTile) {
  struct Case {
    float sway, drift;
    float p[3];
    float out[3];
  } cases[] = {
      {0, 0, {0, 0, 0}, {-128, 0, -128}},
      {0, 0, {63.5f, 70, 10}, {126, 12, -88}},     // up to 128 on the positive side
      {-16, 0, {2, 3, 20}, {-184, 6, -48}},        // a negative sum stays negative:
      {-16, 0, {-1.5f, 0, 0}, {-198, 0, -128}},    // (-17.5 - 32) x 4
      {-10, -60, {-53.75f, 1, -3.5f}, {-383, 2, -382}},  // nearly -384
      {3, 1620, {10, -1.5f, 100}, {-76, -3, 96}},  // 1720 = 26 x 64 + 56
  };
  for (const Case& c : cases) {
    float out[3];
    landscape_clouds(c.p, 1, c.sway, c.drift, out);
    for (int k = 0; k < 3; k++) EXPECT_FLOAT_EQ(out[k], c.out[k]) << c.p[0] << " " << k;
  }
}

// ---- frames on the GL ---------------------------------------------------------------------------

class LandscapeScene : public scenetest::Scene<320, 180> {};

TEST_F(LandscapeScene, TheWholeCloudStaysInItsTile) {
  // Over a whole showing: along the flight the drift is large and positive, so every point lies
  // in -128 .. 128; across, the sway (at most 16 either way) pushes the points near the cloud's
  // left edge below zero, and they land left of -128 instead of wrapping to the right.
  float lo = 0, hi = 0;
  static float out[3 * CLOUD_POINTS];
  for (float a = 10.0f; a < 13.0f; a += 0.05f) {
    Flight f = landscape_flight(a, 1);
    landscape_clouds(cloudpoints, cloudcount, f.sway, f.drift, out);
    for (int i = 0; i < cloudcount; i++) {
      lo = std::fmin(lo, out[3 * i]), hi = std::fmax(hi, out[3 * i]);
      ASSERT_GE(out[3 * i + 2], -128.0f);
      ASSERT_LT(out[3 * i + 2], 128.0f);
    }
  }
  EXPECT_GE(lo, -200.0f);  // (-16 - 2 - 32) x 4: the sway plus the cloud's own edge at -2
  EXPECT_LT(lo, -160.0f);
  EXPECT_LT(hi, 128.0f);
  EXPECT_GT(hi, 120.0f);
}

TEST_F(LandscapeScene, AFrameUsesNoHeapButTheLitDrawsArraysAndGivesTheScratchBack) {
  scene_landscape(10.6f, 11.1f, 0, 1, 1, nullptr);  // first call: the cloud buffer, the driver
  scene_landscape(11.6f, 12.1f, 0, 1, 1, nullptr);  // both camera set-ups
  void* mark = tempmalloc(0);
  for (float x : {10.7f, 11.7f}) {
    long before = newcount::allocations;
    scene_landscape(x, x + 0.5f, 0, 1, 1, nullptr);
    EXPECT_EQ(newcount::allocations - before, 3) << x << ": normals, colours, eye positions";
    EXPECT_EQ(tempmalloc(0), mark);
  }
  EXPECT_EQ(rendertarget, nullptr);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(LandscapeScene, JumpsAtAWholeSceneTimeAndGlidesWithin) {
  gltest::Frame a = render([] { scene_landscape(11.49f, 11.99f, 0, 1, 1, nullptr); });
  gltest::Frame b = render([] { scene_landscape(11.4905f, 11.9905f, 0, 1, 1, nullptr); });
  gltest::Frame c = render([] { scene_landscape(11.9995f, 12.4995f, 0, 1, 1, nullptr); });
  gltest::Frame d = render([] { scene_landscape(12.0f, 12.5f, 0, 1, 1, nullptr); });
  double within = gltest::difference(a, b), across = gltest::difference(c, d);
  EXPECT_LT(within, 3.0);
  EXPECT_GT(across, 8.0 * within);
  EXPECT_GT(across, 10.0);
}

TEST_F(LandscapeScene, CopiesItsPictureIntoTheTarget) {
  scenetest::expect_picture_in_target(
      width, height,
      [](Texture* target) { scene_landscape(12.3f, 12.8f, 0, 1, 1, target); }, screentex1);
}

TEST_F(LandscapeScene, PicturesOfBothShowings) {
  // The timeline's calls: level and steep views while the lift eases up at the start of the first
  // showing, then at full lift, and in the second showing.
  for (float t : {10.6f, 10.9f, 11.7f, 13.2f, 23.6f, 25.5f, 26.9f}) {
    gltest::Frame f = rendercall(t, OP_LANDSCAPE);
    char name[64];
    std::snprintf(name, sizeof name, "scene_landscape_%05.2f", t);
    gltest::writepng(f, name);
    // Never an empty picture: sky, haze or ground everywhere.
    EXPECT_GT(gltest::brightness(f), 40.0) << t;
  }
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
