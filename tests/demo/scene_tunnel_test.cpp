// The tunnel scene: its per-time arithmetic (tunnel rings, cameras and cuts, the flare stream and
// its swell, the smear switch, the alpha ramp) checked directly, and frames drawn with the whole
// asset set-up and read back: the smear replacing the sharp shape, the flares appearing at 22.75,
// the alpha mask scaled or raised by the ramp.
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "assets/scratch.h"
#include "demo/asset_setup.h"
#include "demo/kopu.h"
#include "demo/scene_tunnel.h"
#include "demo/scenes.h"
#include "geometry/particles.h"
#include "geometry/particles_local.h"
#include "render/overlay.h"
#include "render/state.h"
#include "tests/support/scene_fixture.h"

namespace {

float length(const float* p) { return std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]); }

constexpr int32_t RINGVERTICES = (2 * TUNNEL_HALFRINGS + 1) * TUNNEL_SIDES;
constexpr int32_t RINGTRIANGLES = 4 * TUNNEL_SIDES * TUNNEL_HALFRINGS;

struct Tunnel {
  std::vector<float> positions, texcoords;
  std::vector<int32_t> faces;
};

Tunnel tunnel(float a, float b) {
  Tunnel m{std::vector<float>(RINGVERTICES * 3), std::vector<float>(RINGVERTICES * 3),
           std::vector<int32_t>(RINGTRIANGLES * 3)};
  tunnel_mesh(a, b, TUNNEL_SCALE, TUNNEL_SIDES, TUNNEL_HALFRINGS, TUNNEL_SPACING,
              m.positions.data(), m.texcoords.data(), m.faces.data());
  return m;
}

}  // namespace

// ---- the tunnel -------------------------------------------------------------------------------

TEST(TunnelRadius, WobblesAroundTwo) {
  EXPECT_FLOAT_EQ(tunnel_radius(0, 0, 0, 0), 2.0f);  // every wobble term starts at sin 0
  float lowest = 10, highest = 0;
  for (int32_t n = -200; n < 200; n += 7)
    for (float s = 0; s < 1; s += 1.0f / 32)
      for (float a : {20.75f, 22.1f, 24.9f}) {
        float r = tunnel_radius(a, s, 0, n);
        lowest = std::fmin(lowest, r), highest = std::fmax(highest, r);
      }
  EXPECT_GE(lowest, 0.5f);
  EXPECT_LE(highest, 3.5f);
  EXPECT_LT(lowest, 1.4f) << "the walls should wobble visibly";
  EXPECT_GT(highest, 2.6f);
  EXPECT_EQ(tunnel_radius(21, 0.3f, 0, 5), tunnel_radius(21, 0.3f, 99, 5)) << "third not read";
}

// 129 rings of 32 vertices, 8 units apart; a ring keeps its number and shape while it slides
// along z, and when b passes a whole number the rings move up one place and a new one appears at
// the far end.
TEST(TunnelMesh, RingsSlideAndKeepTheirShape) {
  const float t = 22.0f, b = TUNNEL_SPEED * t + 0.25f;
  Tunnel now = tunnel(t, b), later = tunnel(t, b + 0.5f), next = tunnel(t, b + 1.0f);
  const int32_t d = TUNNEL_SIDES;
  int32_t bad = 0;
  for (int32_t v = 0; v < RINGVERTICES; v++) {
    const float* p = &now.positions[3 * v];
    const float* q = &later.positions[3 * v];
    bad += p[0] != q[0] || p[1] != q[1] || std::fabs(p[2] - q[2] - 0.5f * TUNNEL_SPACING) > 1e-3f;
    if (v + d < RINGVERTICES) {  // ring i + 1 now is ring i one step later
      const float* r = &next.positions[3 * v];
      bad += p[3 * d] != r[0] || p[3 * d + 1] != r[1] || now.texcoords[3 * (v + d) + 1] !=
                                                             next.texcoords[3 * v + 1];
    }
  }
  EXPECT_EQ(bad, 0);
  // Texture coordinates (j, n, 0) count cells around and along; ring 64 is ring floor(b).
  const int32_t middle = TUNNEL_HALFRINGS * d;
  EXPECT_EQ(now.texcoords[3 * (middle + 5)], 5.0f);
  EXPECT_EQ(now.texcoords[3 * (middle + 5) + 1], std::floor(b));
  EXPECT_EQ(now.texcoords[3 * (middle + 5) + 2], 0.0f);
  // Rings reach 64 rings ahead and behind; the radius is 64 times the radius factor.
  EXPECT_NEAR(now.positions[2], -TUNNEL_SPACING * (TUNNEL_HALFRINGS + 0.25f), 1e-2f);
  EXPECT_NEAR(length(&now.positions[3 * (middle + 3)]) / TUNNEL_SCALE,
              std::hypot(tunnel_radius(t, 3.0f / d, 0, int32_t(std::floor(b))),
                         0.25f * TUNNEL_SPACING / TUNNEL_SCALE),
              1e-4f);
}

// Every face joins two neighbouring rings, the ring closing on itself; every vertex is used and
// every edge is shared by at most two triangles.
TEST(TunnelMesh, FacesCloseEachRing) {
  Tunnel m = tunnel(21, 4000.5f);
  const int32_t d = TUNNEL_SIDES;
  std::vector<int32_t> used(RINGVERTICES, 0);
  for (int32_t f = 0; f < RINGTRIANGLES; f++) {
    const int32_t* c = &m.faces[3 * f];
    int32_t lowring = std::min({c[0], c[1], c[2]}) / d, highring = std::max({c[0], c[1], c[2]}) / d;
    EXPECT_EQ(highring - lowring, 1) << f;
    for (int32_t k = 0; k < 3; k++) used[c[k]]++;
  }
  for (int32_t v = 0; v < RINGVERTICES; v++) EXPECT_GT(used[v], 0) << v;
  // The first ring's last quad wraps to vertex 0.
  const int32_t* last = &m.faces[6 * (d - 1)];
  EXPECT_EQ(last[0], d - 1);
  EXPECT_EQ(last[1], 2 * d - 1);
  EXPECT_EQ(last[2], 0);
  EXPECT_EQ(last[4], d);
}

// ---- the shape's echo -------------------------------------------------------------------------

TEST(TunnelSmear, SwitchesAtFiveHundredths) {
  EXPECT_FALSE(tunnel_smearing(0));
  EXPECT_FALSE(tunnel_smearing(0.0499f));
  EXPECT_TRUE(tunnel_smearing(0.05f));
  EXPECT_TRUE(tunnel_smearing(1));
  for (float t = 20.75f; t < 25; t += 0.013f) {
    float p1 = tunnel_smearfrequency(t);
    ASSERT_GE(p1, 0.6f - 1e-6f);
    ASSERT_LE(p1, 1.4f + 1e-6f);
  }
}

TEST(TunnelSmear, WarpIsASmallDisplacement) {
  float largest = 0;
  for (float u = 0; u <= 1; u += 0.1f)
    for (float v = 0; v <= 1; v += 0.1f) {
      Vector w = shape_warp(21.3f, Vector{u, v, 1}, 1.2f, 0.8f);
      EXPECT_EQ(w.z, 0.0f);
      largest = std::fmax(largest, std::fmax(std::fabs(w.x), std::fabs(w.y)));
      Vector none = shape_warp(21.3f, Vector{u, v, 1}, 1.2f, 0);
      EXPECT_EQ(none.x, 0.0f);
      EXPECT_EQ(none.y, 0.0f);
    }
  EXPECT_LE(largest, 0.08f + 1e-6f);
  EXPECT_GT(largest, 0.04f);
}

// ---- cameras ------------------------------------------------------------------------------------

// The cut comes every half pattern: the wide orbit while the whole part of 2t is even.
TEST(TunnelCameras, CutEveryHalfPattern) {
  const struct {
    float t;
    int32_t shot;
  } cases[] = {{20.75f, 2}, {20.99f, 2}, {21.0f, 1}, {21.49f, 1}, {21.5f, 2},
               {22.0f, 1},  {23.75f, 2}, {24.0f, 1}, {24.49f, 1}, {24.99f, 2}};
  for (const auto& c : cases) EXPECT_EQ(tunnel_shot(c.t), c.shot) << c.t;
}

TEST(TunnelCameras, OrbitAndCloserView) {
  for (float t : {20.8f, 22.3f, 24.6f}) {
    Camera one = tunnel_camera1(t, 1.5f), two = tunnel_camera2(t, 1.5f);
    EXPECT_EQ(one.fov, 90.0f);
    EXPECT_EQ(two.fov, 60.0f);
    for (const Camera& c : {one, two}) {
      EXPECT_EQ(c.target.x, 0.0f);
      EXPECT_EQ(c.up.y, 1.0f);
      EXPECT_EQ(c.near, 0.01f);
      EXPECT_EQ(c.far, 1024.0f);
      EXPECT_EQ(c.shift.x, 0.333f);
      EXPECT_FLOAT_EQ(c.roll, 20 * std::sin(3.14159265f * t));
    }
    EXPECT_FLOAT_EQ(two.eye.z, 16.5f);  // 11 k
    // Distances scale with k.
    Camera half = tunnel_camera1(t, 0.75f);
    EXPECT_FLOAT_EQ(half.eye.x * 2, one.eye.x);
    EXPECT_FLOAT_EQ(half.eye.z * 2, one.eye.z);
  }
}

// ---- flares -------------------------------------------------------------------------------------

TEST(TunnelFlares, AppearAtTheirTimeAndSwell) {
  EXPECT_FALSE(tunnel_flaring(22.7499f));
  EXPECT_TRUE(tunnel_flaring(22.75f));
  const struct {
    float t, swell;
  } cases[] = {{22.75f, 0}, {22.8125f, 0.125f}, {22.875f, 0.5f}, {22.9375f, 1.125f},
               {22.9999f, 2}, {23.0f, 1}, {24.9f, 1}};
  for (const auto& c : cases) EXPECT_NEAR(tunnel_flareswell(c.t), c.swell, 2e-3f) << c.t;
}

// At 22.75 every flare has size 0; later the sizes lie between 0.1 and 0.9 times the swell.
// Every flare stays out of the sphere of radius 8 around the shape, and the stream runs along z
// between -64 and 64.
TEST(TunnelFlares, StreamPartsAroundTheShape) {
  std::vector<float> p(TUNNEL_FLARES * 3), s(TUNNEL_FLARES);
  tunnel_flares(22.75f, p.data(), s.data());
  for (float size : s) ASSERT_EQ(size, 0.0f);
  for (float t : {22.9f, 23.4f, 24.7f}) {
    SCOPED_TRACE(t);
    tunnel_flares(t, p.data(), s.data());
    const float g = tunnel_flareswell(t);
    int32_t pushed = 0;
    for (int32_t i = 0; i < TUNNEL_FLARES; i++) {
      ASSERT_GE(s[i], 0.1f * g - 1e-5f);
      ASSERT_LE(s[i], 0.9f * g + 1e-5f);
      ASSERT_GE(length(&p[3 * i]), 8.0f - 1e-4f) << i;
      ASSERT_GT(p[3 * i + 2], -64.0f - 8);
      ASSERT_LE(p[3 * i + 2], 64.0f + 8);
      pushed += std::fabs(length(&p[3 * i]) - 8.0f) < 1e-3f;
    }
    EXPECT_GT(pushed, 0) << "some flares pass close to the shape and are pushed aside";
  }
  // A flare far from the shape moves 192 units a pattern towards negative z.
  std::vector<float> q(TUNNEL_FLARES * 3), r(TUNNEL_FLARES);
  tunnel_flares(23.0f, p.data(), s.data());
  tunnel_flares(23.0f + 1.0f / 192, q.data(), r.data());
  int32_t moved = 0;
  for (int32_t i = 0; i < TUNNEL_FLARES; i++)
    if (length(&p[3 * i]) > 12 && std::fabs(p[3 * i + 2]) < 60)
      moved += std::fabs(p[3 * i + 2] - q[3 * i + 2] - 1.0f) < 1e-2f;
  EXPECT_GT(moved, 1000);
}

// ---- the alpha mask ---------------------------------------------------------------------------

TEST(TunnelAlphaRamp, MultipliesBelowHalfAndAddsAbove) {
  const struct {
    float x;
    int32_t flags;
    float alpha;
  } cases[] = {{0, RF_MUL, 0},     {0.25f, RF_MUL, 0.5f}, {0.4999f, RF_MUL, 0.9998f},
               {0.5f, RF_ADD, 0},  {0.75f, RF_ADD, 0.5f}, {1, RF_ADD, 1}};
  for (const auto& c : cases) {
    Alpharamp r = tunnel_alpharamp(c.x);
    EXPECT_EQ(r.flags, c.flags) << c.x;
    EXPECT_NEAR(r.alpha, c.alpha, 1e-5f) << c.x;
  }
}

// ---- frames -------------------------------------------------------------------------------------

class TunnelScene : public scenetest::Scene<320, 180> {
 protected:
  // The distance the timeline gives the scene at demo time t.
  static float distance(float t) { return scenetest::timelinecall(t, OP_TUNNEL).arg[2]; }
  static gltest::Frame picture(float t, float d, float e) {
    const float v = distance(t);
    return render([&] { tunnel_picture(t, v, d, e, nullptr); });
  }
  static gltest::Frame scene(float t, float x, float d, float e) {
    const float v = distance(t);
    return render([&] { scene_tunnel(t, x, v, d, e, nullptr); });
  }
  static int32_t partialalpha(const gltest::Frame& f) {
    int32_t n = 0;
    for (size_t i = 3; i < f.rgba.size(); i += 4) n += f.rgba[i] > 0 && f.rgba[i] < 255;
    return n;
  }
};

// Below 0.05 the shape is drawn once and sharp: its pixels have alpha 1, the rest 0, nothing in
// between. From 0.05 on the 33 displaced copies blend at its edges.
TEST_F(TunnelScene, SmearReplacesTheSharpShapeFromFiveHundredths) {
  const float t = 21.6f;
  auto shapeonly = [&](float e) {
    return render([&] {
      vaneResetstate(colblack);
      tunnel_shape(t, 0.7f, e, tunnel_camera1(t, 1.2f));
    });
  };
  gltest::Frame sharp = shapeonly(0.0499f), smeared = shapeonly(0.05f), strong = shapeonly(1);
  gltest::writepng(sharp, "tunnel_shape_sharp");
  gltest::writepng(strong, "tunnel_shape_smear1");
  int32_t covered = 0;
  for (size_t i = 3; i < sharp.rgba.size(); i += 4) covered += sharp.rgba[i] == 255;
  EXPECT_GT(covered, 1000) << "the shape should fill a good part of the picture";
  EXPECT_EQ(partialalpha(sharp), 0);
  EXPECT_GT(partialalpha(smeared), 0);
  EXPECT_GT(partialalpha(strong), partialalpha(smeared));
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Ramp 0 clears the mask, 1 fills it, 0.5 leaves it as drawn; 0.25 halves it and 0.75 raises it
// by a half. The colour channels never change.
TEST_F(TunnelScene, AlphaRampScalesOrRaisesTheMask) {
  const float t = 23.3f, d = 1, e = 0.6f;
  gltest::Frame drawn = picture(t, d, e);
  int32_t inside = 0, outside = 0;
  for (size_t i = 3; i < drawn.rgba.size(); i += 4)
    inside += drawn.rgba[i] == 255, outside += drawn.rgba[i] < 32;
  EXPECT_GT(inside, 500) << "the shape's mask";
  EXPECT_GT(outside, 500) << "the walls around it, under the glow of the flares";

  const struct {
    float x;
    int (*expected)(int drawn);
  } cases[] = {
      {0.0f, [](int) { return 0; }},
      {0.25f, [](int a) { return (a + 1) / 2; }},
      {0.5f, [](int a) { return a; }},
      {0.75f, [](int a) { return std::min(255, a + 128); }},
      {1.0f, [](int) { return 255; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    gltest::Frame f = scene(t, c.x, d, e);
    int32_t wrongalpha = 0, wrongcolour = 0;
    for (size_t i = 0; i < f.rgba.size(); i += 4) {
      wrongalpha += std::abs(f.rgba[i + 3] - c.expected(drawn.rgba[i + 3])) > 1;
      for (int k = 0; k < 3; k++) wrongcolour += f.rgba[i + k] != drawn.rgba[i + k];
    }
    EXPECT_EQ(wrongalpha, 0);
    EXPECT_EQ(wrongcolour, 0);
    if (c.x == 0.5f) {
      EXPECT_EQ(f.rgba, drawn.rgba) << "0.5 leaves the frame exactly as drawn";
    }
  }
}

// The flare stream is drawn from 22.75 on (at size 0 first), never before.
TEST_F(TunnelScene, FlaresStartAtTheirTime) {
  ps_batches = -1;
  picture(22.7499f, 1, 0);
  EXPECT_EQ(ps_batches, -1) << "no flares before 22.75";
  picture(22.75f, 1, 0);
  EXPECT_GT(ps_batches, 0);
}

// The scene cleans up after itself: the scratch pool is back where it was, and a target gets
// the finished picture.
TEST_F(TunnelScene, ReleasesScratchAndFillsTheTarget) {
  void* before = tempmalloc(0);
  scenetest::expect_picture_in_target(
      width, height, [](Texture* target) { scene_tunnel(22.5f, 1, 1.3f, 1, 0.4f, target); },
      screentex1);
  EXPECT_EQ(tempmalloc(0), before);
}

// Frames of the three bands with the timeline's arguments, for people to look at (colour, and
// the alpha mask as grey); a suite of pictures only (label "pictures").
class TunnelPictures : public TunnelScene {};

TEST_F(TunnelPictures, OfTheThreeBands) {
  for (float t : {21.0f, 22.0f, 23.0f, 24.2f}) {
    gltest::Frame f = rendercall(t, OP_TUNNEL);
    gltest::Frame mask = f;
    for (size_t i = 0; i < f.rgba.size(); i += 4) {
      mask.rgba[i] = mask.rgba[i + 1] = mask.rgba[i + 2] = f.rgba[i + 3];
      mask.rgba[i + 3] = 255;
      f.rgba[i + 3] = 255;
    }
    char name[64];
    std::snprintf(name, sizeof(name), "tunnel_%05d", int(t * 1000));
    gltest::writepng(f, name);
    gltest::writepng(mask, std::string(name) + "_alpha");
  }
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
