// The sunset scene and the greetings: the orbit's shots and cameras, the wrap and cull of the
// clouds, which greeting each line shows and how far its wipe has gone, and frames drawn on
// llvmpipe with the whole asset set-up (the fade from black, the copy into a target, the text's
// place, no heap allocation per frame).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/math.h"
#include "demo/asset_setup.h"
#include "demo/content_tables.h"
#include "demo/scenes.h"
#include "demo/sunset.h"
#include "render/texture.h"
#include "tests/support/newcount.h"
#include "tests/support/scene_fixture.h"
#include "tests/support/texread.h"

namespace {

// ---- frames ------------------------------------------------------------------------------------

struct Stats {
  double mean[3] = {0, 0, 0};
  int brightest = 0;  // the largest channel value in the frame
};

Stats stats(const gltest::Frame& f) {
  Stats s;
  size_t n = size_t(f.width) * f.height;
  for (size_t i = 0; i < n; i++)
    for (int k = 0; k < 3; k++) {
      int v = f.rgba[4 * i + k];
      s.mean[k] += v;
      s.brightest = std::max(s.brightest, v);
    }
  for (double& m : s.mean) m /= double(n);
  return s;
}

// Share of the pixels in the middle half of the frame (each way) that are nearly black.
double darkmiddle(const gltest::Frame& f) {
  int n = 0, dark = 0;
  for (int y = f.height / 4; y < 3 * f.height / 4; y++)
    for (int x = f.width / 4; x < 3 * f.width / 4; x++, n++) {
      const uint8_t* p = f.at(x, y);
      dark += std::max({p[0], p[1], p[2]}) < 24;
    }
  return double(dark) / n;
}

// How many characters of a line show at all (alpha above 0), and how many fully.
int shown(const float colours[GREET_COLOURS][4], int characters) {
  int n = 0;
  for (int i = 0; i < characters; i++) n += colours[i][3] > 0.0f;
  return n;
}
int opaque(const float colours[GREET_COLOURS][4], int characters) {
  int n = 0;
  for (int i = 0; i < characters; i++) n += colours[i][3] == 1.0f;
  return n;
}

}  // namespace

// ---- the orbit -----------------------------------------------------------------------------------

TEST(SunsetOrbit, ShotsChangeEveryHalfPatternAndHoldTheLastFromThree) {
  const struct {
    float a;
    int shot;
  } cases[] = {{-0.1f, 0}, {0.0f, 0}, {0.49f, 0}, {0.5f, 1}, {1.2f, 2}, {1.75f, 3},
               {2.6f, 5},  {2.99f, 5}, {3.0f, 6}, {3.7f, 6}, {3.999f, 6}, {9.0f, 6}};
  for (const auto& c : cases) {
    Sunsetview v = sunset_view(c.a);
    EXPECT_EQ(v.shot, c.shot) << "a = " << c.a;
    // Odd shots orbit 10 units further out.
    float base = v.radius - 2.0f * std::sin(2.4678f * c.a);
    EXPECT_NEAR(base, c.shot % 2 ? 16.0f : 6.0f, 1e-4f) << "a = " << c.a;
  }
}

TEST(SunsetOrbit, CloseViewHoldsTheLastQuarterOfEveryPattern) {
  const struct {
    float a;
    bool close;
  } cases[] = {{-0.1f, false}, {0.2f, false}, {0.749f, false}, {0.75f, true}, {0.99f, true},
               {1.0f, false},  {2.8f, true},  {3.76f, true},   {3.5f, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(sunset_isclose(c.a), c.close) << "a = " << c.a;
    Sunsetview v = sunset_view(c.a);
    Camera cam = sunset_camera(c.a, v);
    EXPECT_EQ(cam.target.x, 0.0f);
    EXPECT_EQ(cam.target.y, 50.0f);
    EXPECT_EQ(cam.target.z, 0.0f);
    EXPECT_EQ(cam.up.y, 1.0f);
    EXPECT_EQ(cam.fov, 60.0f);
    EXPECT_EQ(cam.near, 0.1f);
    EXPECT_EQ(cam.far, 2048.0f);  // the sky sphere lies up to 1034 deep
    if (c.close) {
      // In front of the model, a little above it, rolling.
      EXPECT_EQ(cam.eye.x, 0.0f);
      EXPECT_EQ(cam.eye.z, 10.0f);
      EXPECT_NEAR(cam.eye.y, 55.0f + 0.3f * v.radius * std::sin(4.29182f * c.a), 1e-4f);
      EXPECT_NEAR(cam.roll, 10.0f * std::sin(2.9712f * c.a), 1e-4f);
      EXPECT_EQ(cam.shift.x, 0.0f);
    } else {
      // On the circle of the orbit radius around the model, the lens shifted off its centre.
      EXPECT_NEAR(std::hypot(cam.eye.x, cam.eye.z), v.radius, 1e-4f);
      EXPECT_NEAR(std::atan2(cam.eye.x, cam.eye.z), std::remainder(v.angle, 6.2831853f), 1e-4f);
      EXPECT_NEAR(cam.shift.x, -0.5f * std::sin(v.angle), 1e-6f);
      EXPECT_EQ(cam.roll, 0.0f);
    }
  }
}

TEST(SunsetOrbit, ModelRocksWithTheSway) {
  for (float a : {0.3f, 1.1f, 2.7f}) {
    Sunsetview v = sunset_view(a);
    float f = 1.5f * std::sin(0.46718f * a);
    EXPECT_NEAR(v.sway, f, 1e-6f);
    EXPECT_NEAR(v.yaw, -7.5f * f * std::cos(2.16f * a), 1e-5f);
    EXPECT_NEAR(v.bank, 3.0f * v.yaw, 1e-5f);
    EXPECT_NEAR(v.drift, -16.0f * f * std::sin(2.16f * a), 1e-5f);
    EXPECT_NEAR(v.travel, (a - 100.0f) * 64.0f, 1e-3f);
  }
}

// ---- the clouds ----------------------------------------------------------------------------------

TEST(SunsetClouds, WrapKeepsTheSignOfFmodAndCullsBeyondReach) {
  // Points of the cloud slab, the drift and travel of each case, and where they end up.
  const struct {
    float point[3];
    float drift, travel;
    bool kept;
    float at[3];
  } cases[] = {
      {{100, 10, -100}, 0, 0, true, {0, 30, 0}},           // the centre of the box
      {{150, 5, -50}, 0, -6400, true, {200, 15, 200}},     // travel wraps with C's fmod
      {{5, 20, -100}, -10, 0, true, {-420, 60, 0}},        // drifted below 0: stays negative
      {{205, 250, -100}, -5, 0, true, {-400, 150, 0}},     // 200 wraps to 0; y wraps too
      {{0, 0, 0}, 0, 0, false, {}},                         // (-400, 0, 400): 565 units out
      {{100, 0, 11.81f}, 0, 0, false, {}},                  // z = 447.24: just beyond reach
      {{100, 0, 11.79f}, 0, 0, true, {0, 0, 447.16f}},     // z = 447.16: just within
      {{2, 0, -100}, -13.81f, 0, false, {}},                // x = -447.24
      {{2, 0, -100}, -13.79f, 0, true, {-447.16f, 0, 0}},  // x = -447.16
  };
  const float white[3] = {1, 1, 1};
  float randoms[SUNSET_RANDOMS];
  for (int i = 0; i < SUNSET_RANDOMS; i++) randoms[i] = float(i) / SUNSET_RANDOMS;
  for (const auto& c : cases) {
    float kept[3], colour[3], rotation;
    int n = sunset_clouds(c.point, white, 1, c.drift, c.travel, randoms, kept, colour, &rotation);
    ASSERT_EQ(n, c.kept ? 1 : 0) << c.point[0] << " " << c.point[2];
    if (!n) continue;
    for (int k = 0; k < 3; k++) EXPECT_NEAR(kept[k], c.at[k], 0.05f) << c.point[0] << " " << k;
    EXPECT_EQ(colour[0], 0.68f);
    EXPECT_EQ(colour[1], 0.35f);
    EXPECT_EQ(colour[2], 0.07f);
  }
}

TEST(SunsetClouds, KeptPointsTakeTheirRotationByIndexAndTheirShadowTinted) {
  // 1100 points, every third one out of reach; rotations repeat every 1024 points.
  const int n = 1100;
  std::vector<float> points(3 * n), colours(3 * n);
  for (int i = 0; i < n; i++) {
    points[3 * i] = 100.0f;
    points[3 * i + 2] = i % 3 == 0 ? 100.0f : -100.0f;  // z 800 or 0
    colours[3 * i] = colours[3 * i + 1] = colours[3 * i + 2] = float(i % 10) / 10;
  }
  float randoms[SUNSET_RANDOMS];
  for (int i = 0; i < SUNSET_RANDOMS; i++) randoms[i] = float(i) + 0.5f;
  std::vector<float> kept(3 * n), keptcolours(3 * n), rotations(n);
  int count = sunset_clouds(points.data(), colours.data(), n, 0, 0, randoms, kept.data(),
                            keptcolours.data(), rotations.data());
  ASSERT_EQ(count, n - (n + 2) / 3);
  int k = 0;
  for (int i = 0; i < n; i++) {
    if (i % 3 == 0) continue;
    EXPECT_EQ(rotations[k], float(i % 1024) + 0.5f) << i;
    EXPECT_FLOAT_EQ(keptcolours[3 * k], 0.68f * colours[3 * i]) << i;
    EXPECT_FLOAT_EQ(keptcolours[3 * k + 2], 0.07f * colours[3 * i]) << i;
    k++;
  }
}

// ---- the greetings -------------------------------------------------------------------------------

TEST(Greetings, TableHoldsFourteenNamesBetweenBlanks) {
  const std::string blank(GREETING_LENGTH, ' ');
  for (int e : {0, 15, 16, 17}) EXPECT_EQ(greetings[e], blank) << e;
  for (int e = 1; e <= 14; e++) {
    EXPECT_EQ(std::string(greetings[e]).size(), size_t(GREETING_LENGTH)) << e;
    EXPECT_NE(greetings[e][0], ' ') << e;
  }
}

TEST(Greetings, LinesTakeTurnsOverTheFourPatterns) {
  const struct {
    float x;
    int a, b;
    float phasea, phaseb;
  } cases[] = {
      {0.0f, 0, 0, 0.0f, 0.5f},   {0.1f, 0, 0, 0.2f, 0.7f},    // both lines blank at first
      {0.25f, 0, 1, 0.5f, 0.0f},  {0.3f, 0, 1, 0.6f, 0.1f},    // entry 1 typed in from 0.25
      {0.5f, 2, 1, 0.0f, 0.5f},   {0.55f, 2, 1, 0.1f, 0.6f},   // entry 2 overwrites entry 1
      {1.9f, 6, 7, 0.8f, 0.3f},   {3.5f, 14, 13, 0.0f, 0.5f},  // the last name
      {3.8f, 14, 15, 0.6f, 0.1f}, {3.99f, 14, 15, 0.98f, 0.48f},  // ... wiped out by blanks
  };
  for (const auto& c : cases) {
    Greetinglines l = greeting_lines(c.x);
    EXPECT_EQ(l.entrya, c.a) << "x = " << c.x;
    EXPECT_EQ(l.entryb, c.b) << "x = " << c.x;
    EXPECT_NEAR(l.phasea, c.phasea, 1e-5f) << "x = " << c.x;
    EXPECT_NEAR(l.phaseb, c.phaseb, 1e-5f) << "x = " << c.x;
  }
}

TEST(Greetings, EachNameIsTypedInHeldAndOverwrittenByTheNext) {
  float header[GREET_COLOURS][4], a[GREET_COLOURS][4], b[GREET_COLOURS][4];
  // Line B's entry 1 from x = 0.25: typed in over 1/8 pattern (two characters a 1/64), held
  // 1/8, removed over 1/8 while line A types entry 2 into the same place.
  const struct {
    float x;
    int shownb, opaqueb, showna;
  } cases[] = {
      {0.25f, 1, 1, -1},      // the first letter of entry 1
      {0.3125f, 9, 9, -1},    // half-way: up to the letter under the wipe's edge
      {0.33f, 12, 11, -1},    // the soft edge between two letters
      {0.375f, 16, 16, -1},   // all 16 characters
      {0.45f, 16, 16, -1},    // held
      {0.5f, 15, 15, 1},      // overwritten from the left as line A types entry 2
      {0.5625f, 7, 7, 9},
      {0.625f, 0, 0, 16},     // entry 1 gone, entry 2 whole
  };
  for (const auto& c : cases) {
    Greetinglines l = greeting_lines(c.x);
    greeting_colours(l, header, a, b);
    EXPECT_EQ(l.entryb, 1) << "x = " << c.x;
    EXPECT_EQ(shown(b, GREETING_LENGTH), c.shownb) << "x = " << c.x;
    EXPECT_EQ(opaque(b, GREETING_LENGTH), c.opaqueb) << "x = " << c.x;
    if (c.showna < 0) continue;
    EXPECT_EQ(l.entrya, 2) << "x = " << c.x;
    EXPECT_EQ(shown(a, GREETING_LENGTH), c.showna) << "x = " << c.x;
  }
  // While entry 2 overwrites entry 1 every character position shows exactly one of the two.
  for (float x = 0.5f; x < 0.625f; x += 0.0037f) {
    greeting_colours(greeting_lines(x), header, a, b);
    for (int i = 0; i < GREETING_LENGTH; i++)
      ASSERT_FLOAT_EQ(a[i][3] + b[i][3], 1.0f) << "x = " << x << ", character " << i;
  }
}

TEST(Greetings, HeaderTypedInOverTheFirstEighthHeldAndWipedAfterThreeAndThreeQuarters) {
  float header[GREET_COLOURS][4], a[GREET_COLOURS][4], b[GREET_COLOURS][4];
  const int letters = 8;  // "peace to"
  ASSERT_EQ(std::string(greeting_header), "peace to");
  const struct {
    float x;
    int shown, opaque;
  } cases[] = {
      {0.0f, 1, 1},    {1.0f / 64, 2, 2},  {0.0625f, 5, 5}, {0.125f, 8, 8},  // one letter a 1/64
      {0.49f, 8, 8},   {0.5f, 8, 8},       {2.0f, 8, 8},    {3.749f, 8, 8},  // held
      {3.75f, 7, 7},   {3.78125f, 3, 3},   {3.8125f, 0, 0}, {3.9f, 0, 0},    // gone in 1/16
  };
  for (const auto& c : cases) {
    greeting_colours(greeting_lines(c.x), header, a, b);
    EXPECT_EQ(shown(header, letters), c.shown) << "x = " << c.x;
    EXPECT_EQ(opaque(header, letters), c.opaque) << "x = " << c.x;
  }
}

TEST(Greetings, APhaseOutsideZeroToOneHidesALine) {
  float header[GREET_COLOURS][4], a[GREET_COLOURS][4], b[GREET_COLOURS][4];
  // Before the greetings begin, line A's and the header's phases are negative; line B shows the
  // blank entry 0. Long after them the header's phase is past 1.
  Greetinglines early = greeting_lines(-0.1f);
  greeting_colours(early, header, a, b);
  EXPECT_LT(early.phasea, 0.0f);
  EXPECT_EQ(shown(a, GREET_COLOURS), 0);
  EXPECT_EQ(shown(header, GREET_COLOURS), 0);
  EXPECT_EQ(early.entryb, 0);
  Greetinglines late = greeting_lines(4.3f);
  greeting_colours(late, header, a, b);
  EXPECT_GT(late.phaseheader, 1.0f);
  EXPECT_EQ(shown(header, GREET_COLOURS), 0);
  // Entries never run past the table, whatever the time.
  for (float x : {-5.0f, -0.3f, 4.25f, 4.5f, 5.0f, 100.0f}) {
    Greetinglines l = greeting_lines(x);
    EXPECT_GE(l.entrya, 0) << x;
    EXPECT_LT(l.entrya, GREETINGS) << x;
    EXPECT_GE(l.entryb, 0) << x;
    EXPECT_LT(l.entryb, GREETINGS) << x;
  }
}

// ---- frames on llvmpipe -------------------------------------------------------------------------

class Sunset : public scenetest::Scene<320, 180> {};

TEST_F(Sunset, FadesInFromBlack) {
  // At 14.9 the timeline passes brightness 0: sky, sun, model, levels and clouds are all black,
  // and so is the glow of them.
  Stats black = stats(render([] { scene_sunset(-0.1f, 14.9f, 0.0f, nullptr); }));
  EXPECT_LE(black.brightest, 1);
  gltest::Frame half = render([] { scene_sunset(-0.05f, 14.95f, 0.5f, nullptr); });
  gltest::Frame full = render([] { scene_sunset(0.0f, 15.0f, 1.0f, nullptr); });
  gltest::writepng(half, "sunset_fadein_half");
  gltest::writepng(full, "sunset_fadein_full");
  Stats h = stats(half), f = stats(full);
  EXPECT_GT(h.mean[0], 20.0);
  EXPECT_GT(f.mean[0], 2 * h.mean[0]);
  // A sunset: warm, more red than blue.
  EXPECT_GT(f.mean[0], f.mean[2]);
}

TEST_F(Sunset, ShotsOfTheOrbitAndTheCloseView) {
  // One frame of each kind for people to look at. The sky is whole behind the model in every
  // one: nothing in the middle of the picture is black.
  const struct {
    float a;
    const char* name;
  } shots[] = {{0.3f, "sunset_shot0"}, {0.6f, "sunset_shot1_far"}, {0.85f, "sunset_close"},
               {3.2f, "sunset_shot6"}};
  std::vector<Stats> s;
  for (const auto& shot : shots) {
    gltest::Frame f = render([&] { scene_sunset(shot.a, 15.0f + shot.a, 1.0f, nullptr); });
    gltest::writepng(f, shot.name);
    s.push_back(stats(f));
    EXPECT_GT(s.back().mean[0], 10.0) << shot.name;
    EXPECT_LT(darkmiddle(f), 0.005) << shot.name;
  }
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(Sunset, CopiesItsFinishedPictureIntoTheTarget) {
  scenetest::expect_picture_in_target(
      width, height, [](Texture* target) { scene_sunset(1.3f, 16.3f, 1.0f, target); },
      screentex1);
  gltest::Frame f = render([] { scene_sunset(1.3f, 16.3f, 1.0f, nullptr); });
  EXPECT_EQ(f.at(width / 2, height / 2)[3], 255);  // alpha filled to 1
}

TEST_F(Sunset, KeptCloudCountFollowsTheTravel) {
  // The real cloud of the set-up: only a part of it lies within reach, and that part changes as
  // the clouds stream past.
  std::vector<float> kept(3 * size_t(cloudcount2)), colours(3 * size_t(cloudcount2)),
      rotations(cloudcount2);
  float randoms[SUNSET_RANDOMS] = {};
  std::vector<int> counts;
  for (float a : {0.0f, 0.01f, 0.02f, 1.0f, 2.5f}) {
    Sunsetview v = sunset_view(a);
    int n = sunset_clouds(cloudpoints2, cloudcolors2, cloudcount2, v.drift, v.travel, randoms,
                          kept.data(), colours.data(), rotations.data());
    EXPECT_GT(n, cloudcount2 / 10) << a;
    EXPECT_LT(n, cloudcount2) << a;
    for (int i = 0; i < n; i++)
      ASSERT_LT(kept[3 * i] * kept[3 * i] + kept[3 * i + 2] * kept[3 * i + 2], 200000.0f);
    counts.push_back(n);
  }
  EXPECT_NE(counts[0], counts[1]);
  EXPECT_NE(counts[1], counts[2]);
}

TEST_F(Sunset, GreetingsStandInTheLowerLeftAndOnlyWhileShown) {
  // Over black: what is lit is the text alone.
  auto lit = [&](float x, int* top, int* left, int* right) {
    gltest::Frame f = render([&] {
      vaneResetstate(colblack);
      draw_greetings(x);
    });
    int n = 0;
    *top = -1, *left = width, *right = -1;
    for (int y = 0; y < height; y++)
      for (int i = 0; i < width; i++)
        if (f.at(i, y)[0] > 40) {
          n++;
          *top = std::max(*top, y);
          *left = std::min(*left, i);
          *right = std::max(*right, i);
        }
    return n;
  };
  int top, left, right;
  EXPECT_EQ(lit(-0.1f, &top, &left, &right), 0);   // before the greetings
  EXPECT_EQ(lit(3.9f, &top, &left, &right), 0);    // the header is gone, the last name wiped
  // The header alone: a small line above the names' place, starting at x = -0.9.
  EXPECT_GT(lit(0.125f, &top, &left, &right), 20);
  EXPECT_GT(top, 0.08 * height);
  EXPECT_LT(top, 0.14 * height);
  EXPECT_NEAR(left, 0.05 * width, 0.02 * width);
  // A whole name and the header: larger letters in the bottom tenth, from the same left edge.
  int headeronly = lit(0.125f, &top, &left, &right);
  EXPECT_GT(lit(0.45f, &top, &left, &right), 2 * headeronly);
  EXPECT_LT(top, 0.14 * height);
  EXPECT_NEAR(left, 0.05 * width, 0.02 * width);
  EXPECT_GT(right, 0.3 * width);
  gltest::Frame f = render([] {
    scene_sunset(0.45f, 15.45f, 1.0f, nullptr);
    draw_greetings(0.45f);
  });
  gltest::writepng(f, "sunset_greetings");
}

TEST_F(Sunset, FrameAllocatesNothingOnTheHeapOnceWarm) {
  // The first frame makes the cloud arrays and the random table; the GL driver builds its
  // pipelines for new states on the first frames too.
  for (float a : {0.4f, 0.9f}) {
    scene_sunset(a, 15.0f + a, 1.0f, screentex1);
    draw_greetings(a);
  }
  long before = newcount::allocations;
  scene_sunset(0.41f, 15.41f, 1.0f, screentex1);
  draw_greetings(0.41f);
  EXPECT_EQ(newcount::allocations, before);
}
