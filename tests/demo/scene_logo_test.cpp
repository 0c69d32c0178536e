// The logo scene: the camera cuts of both variants, the blobs of the pattern, the tube's path
// and rings, the credit lines, and frames read back from the GL (no logo at scale 0, the credit
// lines' lag, the copy into a target, the scene's memory), with pictures to look at.
#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "assets/scratch.h"
#include "demo/asset_setup.h"
#include "demo/content_tables.h"
#include "demo/scene_logo.h"
#include "demo/scenes.h"
#include "render/overlay.h"
#include "render/state.h"
#include "tests/support/newcount.h"
#include "tests/support/scene_fixture.h"

namespace {

const double PI = 3.14159265358979323846;

// Pixels of the blobs' glossy red: well above both green and blue.
int redpixels(const gltest::Frame& f) {
  int n = 0;
  for (size_t i = 0; i < f.rgba.size(); i += 4)
    if (f.rgba[i] > f.rgba[i + 1] + 60 && f.rgba[i] > f.rgba[i + 2] + 60) n++;
  return n;
}

// The brightest pixel within a band of rows (NDC y from y0 to y1) left of NDC x = 0.
int brightest(const gltest::Frame& f, float y0, float y1) {
  int best = 0;
  int r0 = int((y0 + 1) / 2 * f.height), r1 = int((y1 + 1) / 2 * f.height);
  for (int y = r0; y < r1; y++)
    for (int x = 0; x < f.width / 2; x++) best = std::max(best, int(f.at(x, y)[0]));
  return best;
}

Vector centroid(const float* v) {
  Vector c = {0, 0, 0};
  for (int n = 0; n < TUBE_SIDES; n++) c.x += v[3 * n], c.y += v[3 * n + 1], c.z += v[3 * n + 2];
  return {c.x / TUBE_SIDES, c.y / TUBE_SIDES, c.z / TUBE_SIDES};
}

float ringradius(const float* v) {
  Vector c = centroid(v);
  float r = 0;
  for (int n = 0; n < TUBE_SIDES; n++)
    r = std::fmax(r, std::sqrt((v[3 * n] - c.x) * (v[3 * n] - c.x) +
                               (v[3 * n + 1] - c.y) * (v[3 * n + 1] - c.y) +
                               (v[3 * n + 2] - c.z) * (v[3 * n + 2] - c.z)));
  return r;
}

}  // namespace

// ---- cameras --------------------------------------------------------------------------------

TEST(LogoCameras, CutEveryQuarterPatternBetweenTheVariantsPairs) {
  struct Case {
    float x;
    int variant0, variant1;
  } cases[] = {
      {0.0f, 0, 1},  {0.2f, 0, 1},   {0.25f, 1, 2}, {0.49f, 1, 2}, {0.5f, 0, 1},
      {0.75f, 1, 2}, {1.0f, 0, 1},   {1.5f, 0, 1},  {1.8f, 1, 2},  {2.1f, 0, 1},
      {3.3f, 1, 2},  {3.99f, 1, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(logo_cameraindex(c.x, 0), c.variant0) << c.x;
    EXPECT_EQ(logo_cameraindex(c.x, 1), c.variant1) << c.x;
  }
}

TEST(LogoCameras, ThreeSetUps) {
  const double x = 1.3;
  // Camera 0 circles the logo at a breathing distance.
  Camera c0 = logo_camera(float(x), 0);
  double r = 4 * std::sin(1.3765 * PI * x) + 21;
  EXPECT_NEAR(c0.eye.x, r * std::sin(2.972 * x), 1e-3);
  EXPECT_NEAR(c0.eye.y, 0.5 * r * std::sin(2.291 * x), 1e-3);
  EXPECT_NEAR(c0.eye.z, r * std::cos(2.972 * x), 1e-3);
  EXPECT_NEAR(c0.target.y, 2 * std::sin(0.851 * x) - 1, 1e-4);
  EXPECT_FLOAT_EQ(c0.shift.x, -0.25f);
  EXPECT_FLOAT_EQ(c0.fov, 80.0f);
  EXPECT_FLOAT_EQ(c0.roll, 15.0f);
  // Camera 1 swings in front of it, its angle restarting at every whole pattern.
  Camera c1 = logo_camera(float(x), 1);
  double w = 1 - 0.8632 * x;
  EXPECT_NEAR(c1.eye.x, 22 * std::sin(w), 1e-3);
  EXPECT_NEAR(c1.eye.y, 7 * std::sin(-2.7612 * x) + 15, 1e-3);
  EXPECT_NEAR(c1.eye.z, 15 * std::cos(w), 1e-3);
  EXPECT_NEAR(c1.target.x, 3 * std::sin(3.7612 * x), 1e-4);
  EXPECT_FLOAT_EQ(c1.target.y, 2.0f);
  EXPECT_FLOAT_EQ(c1.fov, 60.0f);
  EXPECT_NEAR(c1.roll, 20 * std::sin(PI * x), 1e-3);
  // Camera 2 stands still for a pattern and follows the tube's smooth path at half scale.
  Camera c2 = logo_camera(float(x), 2);
  EXPECT_NEAR(c2.eye.x, 14 * std::sin(1.9729), 1e-4);
  EXPECT_FLOAT_EQ(c2.eye.y, 8.0f);
  EXPECT_NEAR(c2.eye.z, 14 * std::cos(1.9729), 1e-4);
  Vector p = logo_path_smooth(float(32 * x + 102.4));
  EXPECT_NEAR(c2.target.x, 0.5f * p.x, 1e-4);
  EXPECT_NEAR(c2.target.y, 0.5f * p.y, 1e-4);
  EXPECT_NEAR(c2.target.z, 0.5f * p.z, 1e-4);
  EXPECT_FLOAT_EQ(c2.fov, 90.0f);
  EXPECT_EQ(c2.shift.x, 0.0f);
  EXPECT_EQ(c2.roll, 0.0f);
  for (const Camera& c : {c0, c1, c2}) {
    EXPECT_FLOAT_EQ(c.near, 0.1f);
    EXPECT_FLOAT_EQ(c.far, 256.0f);
    EXPECT_EQ(c.up.y, 1.0f);
  }
}

// ---- the logo ---------------------------------------------------------------------------------

TEST(LogoBlobs, OneBlobPerFilledCellOnTheGridBreathingWithTheWave) {
  Blob blobs[LOGO_ROWS * LOGO_COLUMNS];
  const float x = 0.37f;
  int n = logo_blobs(x, 1, blobs), k = 0;
  for (int j = 0; j < LOGO_ROWS; j++)
    for (int c = 0; c < LOGO_COLUMNS; c++) {
      float a = logo_pattern[j][c];
      if (a == 0) continue;  // an empty cell draws nothing at all
      ASSERT_LT(k, n);
      EXPECT_FLOAT_EQ(blobs[k].x, 4 * (c - 4.5f));
      EXPECT_FLOAT_EQ(blobs[k].y, 4 * (2.5f - j));
      double wave = 0.4 * std::sin(0.15 * blobs[k].x + 0.15 * blobs[k].y + 8 * PI * x);
      EXPECT_NEAR(blobs[k].size, 0.8 * a + wave, 1e-4);
      k++;
    }
  EXPECT_EQ(n, k);

  // The wave runs round in a quarter pattern; the scale multiplies everything.
  Blob later[LOGO_ROWS * LOGO_COLUMNS], half[LOGO_ROWS * LOGO_COLUMNS], none[LOGO_ROWS * LOGO_COLUMNS];
  logo_blobs(x + 0.25f, 1, later);
  logo_blobs(x, 0.5f, half);
  ASSERT_EQ(logo_blobs(x, 0, none), n);
  for (int i = 0; i < n; i++) {
    EXPECT_NEAR(later[i].size, blobs[i].size, 1e-4);
    EXPECT_FLOAT_EQ(half[i].size, 0.5f * blobs[i].size);
    EXPECT_EQ(none[i].size, 0.0f);
  }
}

// ---- the tube ---------------------------------------------------------------------------------

TEST(LogoTube, PathIsTheSmoothPathWithWigglesAndALiftOutAlongZ) {
  for (float s = 0; s < 400; s += 3.7f) {
    Vector p = logo_path(s), q = logo_path_smooth(s);
    float lift = s / 64 <= 1.5f ? 256.0f : s / 64 >= 2.5f ? 0.0f : -1.0f;
    EXPECT_LE(std::fabs(p.x - q.x), 2.0f);
    EXPECT_LE(std::fabs(p.y - q.y), 2.0f);
    if (lift >= 0) {
      EXPECT_NEAR(p.z - q.z, lift, 2.0f) << s;
    }
  }
  EXPECT_NEAR(logo_path(128).z - logo_path_smooth(128).z, 128, 2.0f);  // half-way in at s / 64 = 2
}

TEST(LogoTube, RingsTaperAtBothEndsAndTheFarEndArrivesFirst) {
  static float v[TUBE_VERTICES * 3];
  // At scene time 2 (pattern 8.5) ring 0 sits at s = 64, still lifted, while the last ring, at
  // s = 166.3, is already down around the logo.
  logo_tube(2.0f, v);
  EXPECT_NEAR(ringradius(v), 0.0f, 1e-4f);  // all points on the path (centroid in float)
  EXPECT_NEAR(ringradius(v + 3 * TUBE_SIDES * (TUBE_RINGS - 1)), 0.0f, 1e-4f);
  EXPECT_GT(centroid(v).z, 200.0f);
  EXPECT_LT(std::fabs(centroid(v + 3 * TUBE_SIDES * (TUBE_RINGS - 1)).z), 16.0f);
  for (int e = 1; e < TUBE_RINGS - 1; e++) {
    float r = ringradius(v + 3 * TUBE_SIDES * e);
    float taper = e <= 15 ? e / 16.0f : e >= 1008 ? (1023 - e) / 16.0f : 1.0f;
    ASSERT_LE(r, 1.1f * taper + 1e-4f) << e;
    ASSERT_GE(r, 0.1f * taper - 1e-4f) << e;
  }
  // A ring stands across its path: its points lie in the plane normal to the step to the next.
  Vector p = logo_path(0.1f * 500 + 64), q = logo_path(0.1f * 501 + 64);
  Vector d = {q.x - p.x, q.y - p.y, q.z - p.z};
  vaneNormalize(&d);
  const float* ring = v + 3 * TUBE_SIDES * 500;
  for (int n = 0; n < TUBE_SIDES; n++)
    EXPECT_NEAR((ring[3 * n] - p.x) * d.x + (ring[3 * n + 1] - p.y) * d.y +
                    (ring[3 * n + 2] - p.z) * d.z, 0.0f, 1e-3f);
  // By scene time 5 the whole tube is down.
  logo_tube(5.0f, v);
  for (int e = 0; e < TUBE_RINGS; e += 31) EXPECT_LT(std::fabs(centroid(v + 3 * TUBE_SIDES * e).z), 16.0f);
}

// ---- credits ----------------------------------------------------------------------------------

TEST(LogoCredits, LineBFollowsLineAByAnEighthPattern) {
  struct Case {
    float x;
    bool shown;
    const char* a;
    const char* b;
  } cases[] = {
      {0.1f, false, " ", " "},           {0.125f, true, "music", " "},
      {0.2f, true, "music", " "},         {0.25f, true, "music", credit_music},
      {1.124f, true, "music", credit_music}, {1.125f, true, "visuals", credit_music},
      {1.25f, true, "visuals", credit_visuals}, {2.125f, true, " ", credit_visuals},
      {2.2f, true, " ", credit_visuals},  {2.25f, false, " ", " "},
  };
  for (const Case& c : cases) {
    Creditlines l = logo_credits(c.x);
    EXPECT_EQ(l.shown, c.shown) << c.x;
    if (!c.shown) continue;
    EXPECT_STREQ(l.a, c.a) << c.x;
    EXPECT_STREQ(l.b, c.b) << c.x;
    EXPECT_NEAR(l.phasea, std::fmod(c.x - 0.125, 1.0), 1e-6) << c.x;
    EXPECT_NEAR(l.phaseb, std::fmod(c.x - 0.25, 1.0), 1e-6) << c.x;
  }
}

// ---- frames on the GL ---------------------------------------------------------------------------

class LogoScene : public scenetest::Scene<320, 180> {};

TEST_F(LogoScene, ScaleZeroDrawsNoLogo) {
  // Camera 1 looks at the logo from in front.
  gltest::Frame none = render([] { scene_logo(1.3f, 5.8f, 0, 0, 0, nullptr); });
  gltest::Frame full = render([] { scene_logo(1.3f, 5.8f, 0, 1, 0, nullptr); });
  EXPECT_EQ(redpixels(none), 0);
  EXPECT_GT(redpixels(full), 320 * 180 / 10);
  gltest::writepng(none, "scene_logo_scale0");
}

TEST_F(LogoScene, LineBIsBlankWhileLineAShowsMusic) {
  auto credits = [](float x) {
    return render([x] {
      vaneResetstate(colblack);
      draw_credits(x);
    });
  };
  // Line A at y -0.85 .. -0.75, line B at -0.965 .. -0.835 (where the two overlap, neither is
  // read).
  gltest::Frame early = credits(0.2f), later = credits(0.6f), after = credits(2.3f);
  EXPECT_GT(brightest(early, -0.83f, -0.77f), 128) << "music";
  EXPECT_EQ(brightest(early, -0.96f, -0.86f), 0) << "line B blank";
  EXPECT_GT(brightest(later, -0.83f, -0.77f), 128) << "music, about to wipe out";
  EXPECT_GT(brightest(later, -0.96f, -0.86f), 128) << "the name typed in";
  EXPECT_EQ(brightest(after, -1.0f, -0.7f), 0);
  gltest::writepng(later, "scene_logo_credits");
}

TEST_F(LogoScene, CopiesItsPictureIntoTheTarget) {
  scenetest::expect_picture_in_target(
      width, height, [](Texture* target) { scene_logo(1.9f, 8.4f, 1, 1, 0, target); },
      screentex1);
}

TEST_F(LogoScene, AFrameAllocatesOnlyInsideTheDynamicDraws) {
  scene_logo(2.6f, 9.1f, 1, 1, 0, nullptr);  // first call of variant 1: the tube's buffers
  scene_logo(0.6f, 5.1f, 0, 1, 1, nullptr);
  void* mark = tempmalloc(0);
  Blob blobs[LOGO_ROWS * LOGO_COLUMNS];
  const int n = logo_blobs(0, 1, blobs);
  struct Case {
    float x;
    int variant, credits;
    long allocations;  // sea 3, each blob 1, tube 3
  } cases[] = {{2.7f, 1, 0, 3 + n + 3}, {0.7f, 0, 1, 3 + n}};
  for (const Case& c : cases) {
    long before = newcount::allocations;
    scene_logo(c.x, 0, c.variant, 1, c.credits, nullptr);
    EXPECT_EQ(newcount::allocations - before, c.allocations) << c.x;
    EXPECT_EQ(tempmalloc(0), mark);
  }
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(LogoScene, PicturesOfBothUses) {
  // The timeline's calls: with credits from 4.5 to 6.5, with the tube from 8.5 to 10.5. The logo
  // grows in the first and shrinks in the second; from a quarter of its size on it shows.
  for (float t : {4.6f, 5.3f, 5.8f, 6.2f, 8.6f, 9.4f, 9.9f, 10.3f}) {
    const Framecall call = scenetest::timelinecall(t, OP_LOGO);
    gltest::Frame f = render([&] { scenetest::drawcall(call); });
    char name[64];
    std::snprintf(name, sizeof name, "scene_logo_%05.2f", t);
    gltest::writepng(f, name);
    if (call.arg[3] >= 0.25f) {
      EXPECT_GT(redpixels(f), 0) << t;
    }
  }
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
