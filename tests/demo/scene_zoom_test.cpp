// The zoom flash scene: the burst and flash of a time, the four shells and their seamless
// renumbering, the puff texture's tables, image and hand-made mipmaps, and frames drawn on
// llvmpipe with the whole asset set-up (the collapse at the start of each half pattern, no jump
// when the zoom renumbers its shells, the copy into a target, no heap allocation per frame).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "assets/pointsets.h"
#include "core/math.h"
#include "demo/asset_setup.h"
#include "demo/scenes.h"
#include "demo/zoom.h"
#include "render/state.h"
#include "render/texture.h"
#include "tests/support/newcount.h"
#include "tests/support/pictures.h"
#include "tests/support/scene_fixture.h"
#include "tests/support/texread.h"

namespace {

// A small point set of the blob's kind: 31 points in the cube -16..16, weights and scales.
struct Points {
  std::vector<float> positions, weights, scales;
  int count = 31;
  Points() {
    for (int i = 0; i < count; i++) {
      positions.push_back(float(i % 7) * 5 - 15);
      positions.push_back(float(i % 5) * 7 - 14);
      positions.push_back(float(i % 3) * 13 - 13);
      weights.push_back(float(i % 4) / 3);
      scales.push_back(1 + float(i % 6) / 8);
    }
  }
};

struct Puffs {
  std::vector<float> positions, colours, sizes;
  int count;
  Puffs(const Points& pts, float p, float burst) {
    int n = ZOOM_SHELLS * zoom_pershell(pts.count);
    positions.resize(3 * n), colours.resize(3 * n), sizes.resize(n);
    count = zoom_particles(p, burst, pts.positions.data(), pts.weights.data(), pts.scales.data(),
                           pts.count, positions.data(), colours.data(), sizes.data());
  }
};

using gltest::brightness;
using gltest::difference;

// Share of the pixels whose red is above the level.
double litshare(const gltest::Frame& f, int level) {
  int n = 0;
  for (size_t i = 0; i < f.rgba.size(); i += 4) n += f.rgba[i] > level;
  return double(n) / double(f.rgba.size() / 4);
}

}  // namespace

// ---- the zoom ------------------------------------------------------------------------------------

TEST(ZoomView, BurstRestartsFromTheCentreEveryHalfPattern) {
  // At the start of each half pattern the burst, the smear's amplitude and the flash are 0.
  for (float x : {0.0f, 0.5f, 1.0f, 19.0f, 19.5f}) {
    Zoomview v = zoom_view(x);
    EXPECT_EQ(v.burst, 0.0f) << x;
    EXPECT_EQ(v.flash, 0.0f) << x;
    EXPECT_EQ(zoom_smearamplitude(x), 0.0f) << x;
  }
  // In between they grow: the burst fast, the flash late.
  const struct {
    float x, burst, flash;
  } cases[] = {{0.125f, 0.5f, 0.00024414f}, {0.25f, 0.70711f, 0.015625f}, {0.45f, 0.94868f, 0.531441f},
               {19.2f, 0.63246f, 0.004096f}};
  for (const auto& c : cases) {
    Zoomview v = zoom_view(c.x);
    EXPECT_NEAR(v.burst, c.burst, 1e-4f) << c.x;
    EXPECT_NEAR(v.flash, c.flash, 1e-4f) << c.x;
    EXPECT_NEAR(zoom_smearamplitude(c.x), 0.666f * c.burst * c.burst, 1e-4f) << c.x;
  }
  // The smear's field is still where its amplitude is 0.
  for (float u : {0.0f, 0.3f, 1.0f}) {
    Vector d = pulse_warp(0.5f, vaneVector(u, 0.7f, 1.0f), zoom_smearfrequency(0.5f), 0.0f);
    EXPECT_EQ(d.x, 0.0f);
    EXPECT_EQ(d.y, 0.0f);
  }
  // With no burst every puff sits at the centre.
  Points pts;
  Puffs puffs(pts, zoom_view(0.5f).p, zoom_view(0.5f).burst);
  for (float v : puffs.positions) ASSERT_EQ(std::fabs(v), 0.0f);
}

TEST(ZoomView, PositionCameraAndSmearOfATime) {
  // The timeline runs the time backwards from 0.5 to 0 and then from 19 to 19.5.
  EXPECT_NEAR(zoom_view(0.5f).p, 2.0f, 1e-6f);
  EXPECT_NEAR(zoom_view(0.3f).p, 1.2f, 1e-6f);
  EXPECT_NEAR(zoom_view(19.25f).p, 13.0f, 1e-5f);  // fmod(77, 16)
  EXPECT_NEAR(zoom_view(4.1f).p, 0.4f, 1e-5f);
  Zoomview v = zoom_view(0.3f);
  EXPECT_NEAR(v.angle, 3.14159265f * std::sin(3.14159265f * 0.15f), 1e-5f);
  Camera c = zoom_camera(0.3f, v);
  EXPECT_NEAR(std::hypot(c.eye.x, c.eye.z), 4.0f, 1e-5f);
  EXPECT_NEAR(c.eye.y, std::sin(0.77f * v.angle), 1e-6f);
  EXPECT_EQ(c.fov, 80.0f);
  EXPECT_EQ(c.near, 0.01f);
  EXPECT_EQ(c.far, 2048.0f);
  EXPECT_NEAR(c.roll, 360.0f * std::sin(0.2f * 3.14159265f * 0.3f), 1e-3f);
  EXPECT_NEAR(zoom_smearfrequency(0.5f), 2.0f, 1e-6f);
  EXPECT_NEAR(zoom_smearfrequency(1.5f), 1.0f, 1e-6f);
}

TEST(ZoomShells, FourShellsEachThreeTimesTheNextLargestFadingOutSmallestFadingIn) {
  Zoomshell s[ZOOM_SHELLS];
  zoom_shells(2.3f, s);
  const float scale[] = {std::pow(3.0f, 0.3f), std::pow(3.0f, -0.7f), std::pow(3.0f, -1.7f),
                         std::pow(3.0f, -2.7f)};
  const float weight[] = {0.7f, 1, 1, 0.3f};
  const int slot[] = {2, 3, 0, 1};
  for (int n = 0; n < ZOOM_SHELLS; n++) {
    EXPECT_EQ(s[n].k, 2 + n);
    EXPECT_NEAR(s[n].scale, scale[n], 1e-5f * scale[n]);
    EXPECT_NEAR(s[n].weight, weight[n], 1e-5f);
    EXPECT_EQ(s[n].slot, slot[n]);
  }
  // On a whole number the smallest shell has no weight yet.
  zoom_shells(5.0f, s);
  EXPECT_EQ(s[0].k, 5);
  EXPECT_EQ(s[0].scale, 1.0f);
  EXPECT_EQ(s[0].weight, 1.0f);
  EXPECT_EQ(s[3].weight, 0.0f);
}

TEST(ZoomShells, ParticlesOfEveryThirdPointPerShell) {
  Points pts;
  const float p = 1.4f, burst = 0.8f;
  Puffs puffs(pts, p, burst);
  const int per = zoom_pershell(pts.count);
  ASSERT_EQ(per, 11);
  ASSERT_EQ(puffs.count, 44);
  Zoomshell s[ZOOM_SHELLS];
  zoom_shells(p, s);
  for (const Zoomshell& shell : s)
    for (int q = 0; q < per; q++) {
      int i = 3 * q, at = shell.slot * per + q;
      for (int k = 0; k < 3; k++) {
        // Mirrored through the centre, scaled by the shell and blown out by the burst.
        EXPECT_FLOAT_EQ(puffs.positions[3 * at + k], -shell.scale * burst * pts.positions[3 * i + k]);
        EXPECT_EQ(puffs.colours[3 * at + k], pts.weights[i]);
      }
      EXPECT_FLOAT_EQ(puffs.sizes[at], shell.scale * shell.weight * pts.scales[i]);
    }
  // The blob of the demo: 4 x 6667 = 26668 particles, within the particle draw's limit.
  EXPECT_EQ(ZOOM_SHELLS * zoom_pershell(BLOB_POINTS), 26668);
}

TEST(ZoomShells, RenumberingAtAWholeNumberMovesNoPuff) {
  // Just before and just after p crosses 3 (x = 0.75), and across the wrap of p at 16: every
  // particle stays where it was, at the size it had, in the same place of the arrays.
  Points pts;
  auto same = [](const Puffs& before, const Puffs& after, float p) {
    for (size_t i = 0; i < before.sizes.size(); i++) {
      ASSERT_NEAR(before.sizes[i], after.sizes[i], 1e-3f) << "p = " << p << ", " << i;
      // The shell that fades out leaves its slot to the one that fades in, both at no size.
      if (before.sizes[i] < 1e-3f) continue;
      for (int k = 0; k < 3; k++)
        ASSERT_NEAR(before.positions[3 * i + k], after.positions[3 * i + k], 0.01f)
            << "p = " << p << ", " << i;
    }
  };
  for (float p : {3.0f, 1.0f, 12.0f}) {
    const float e = 1e-4f;
    same(Puffs(pts, p - e, 0.9f), Puffs(pts, p + e, 0.9f), p);
  }
  same(Puffs(pts, 16.0f - 1e-4f, 0.9f), Puffs(pts, 0.0f, 0.9f), 16.0f);
}

// ---- the puff texture ----------------------------------------------------------------------------

TEST(Puff, SquareAndFalloffTables) {
  const struct {
    int n, k, square;
  } squares[] = {{4096, 0, 0},     {4096, 64, 1},    {4096, 4095, 4094}, {4096, 2048, 1024},
                 {2048, 2047, 2046}, {2048, 1024, 512}, {2048, 45, 0},     {1024, 1023, 1022},
                 {1024, 32, 1},    {1024, 512, 256}};
  for (const auto& c : squares) EXPECT_EQ(puff_square(c.n, c.k), c.square) << c.n << " " << c.k;
  EXPECT_EQ(puff_falloff(64, 64), 65535);  // the centre
  EXPECT_EQ(puff_falloff(64, 32), 32767);  // half-way to the rim
  EXPECT_EQ(puff_falloff(32, 64), 32767);
  EXPECT_EQ(puff_falloff(64, 0), 0);       // the rim
  EXPECT_EQ(puff_falloff(0, 0), 0);        // the corners, outside the disc
  EXPECT_EQ(puff_falloff(127, 127), 0);
  EXPECT_EQ(puff_falloff(64, 127), 1023);  // 1 - 63/64
}

TEST(Puff, HalvingAveragesFourTexelsWithoutRounding) {
  // A 4 x 4 image of 2 x 2 blocks: 0, 1, 1, 1 gives 0 (a rounded average would give 1).
  uint8_t px[4 * 4 * 4];
  for (int y = 0; y < 4; y++)
    for (int x = 0; x < 4; x++)
      for (int k = 0; k < 4; k++) {
        int block = (y / 2) * 2 + x / 2;
        int v = block == 0 ? ((x | y) ? 1 : 0) : block == 1 ? 255 : block == 2 ? 4 * k + x : 7;
        px[(y * 4 + x) * 4 + k] = uint8_t(v);
      }
  puff_halve(4, px);
  const uint8_t want[4][4] = {{0, 0, 0, 0}, {255, 255, 255, 255}, {0, 4, 8, 12}, {7, 7, 7, 7}};
  // Block 2 holds 4k + x for x of 0 and 1 in both rows: (4k + 4k + 1 + 4k + 4k + 1) >> 2 = 4k.
  for (int t = 0; t < 4; t++)
    for (int k = 0; k < 4; k++) EXPECT_EQ(px[t * 4 + k], want[t][k]) << t << " " << k;
}

// ---- frames on llvmpipe --------------------------------------------------------------------------

class Zoom : public scenetest::Scene<320, 180> {};

TEST_F(Zoom, PuffIsNoiseOctavesFadedOutTowardsTheRimOfADisc) {
  // (The noise's permutation comes from the asset set-up.)
  std::vector<uint8_t> a(PUFF_SIZE * PUFF_SIZE * 4), b(a.size());
  const float orange[4] = {1.0f, 0.5f, 0.2f, 1.0f};
  puff_image(0.1f, orange, a.data());
  int most = 0, outside = 0, varied = 0;
  for (int i = 0; i < PUFF_SIZE; i++)
    for (int j = 0; j < PUFF_SIZE; j++) {
      const uint8_t* px = &a[(size_t(i) * PUFF_SIZE + j) * 4];
      ASSERT_EQ(px[0], 255);
      ASSERT_EQ(px[1], 127);
      ASSERT_EQ(px[2], 51);
      most = std::max(most, int(px[3]));
      if (puff_falloff(i, j) == 0) outside += px[3];
    }
  EXPECT_EQ(outside, 0);  // nothing outside the disc
  gltest::Frame picture;  // the alpha as grey, for people
  picture.width = picture.height = PUFF_SIZE;
  for (size_t i = 3; i < a.size(); i += 4)
    picture.rgba.insert(picture.rgba.end(), {a[i], a[i], a[i], 255});
  gltest::writepng(picture, "zoom_puff");
  EXPECT_GT(most, 40);
  // The four squared octaves add up to at most 7665, that is 14 after the shift.
  EXPECT_LE(most, (14 * 65535) >> 12);
  // Another time paints another puff.
  puff_image(0.13f, orange, b.data());
  for (size_t i = 3; i < a.size(); i += 4) varied += a[i] != b[i];
  EXPECT_GT(varied, PUFF_SIZE * PUFF_SIZE / 10);
}

TEST_F(Zoom, PuffTextureGetsEightLevelsBoxFilteredByHand) {
  update_puff(blanktex128, 0.37f, colwhite);
  std::vector<uint8_t> image(PUFF_SIZE * PUFF_SIZE * 4);
  puff_image(0.37f, colwhite, image.data());
  ASSERT_EQ(texread::levels(blanktex128->name), PUFF_LEVELS);
  int size = PUFF_SIZE;
  for (int level = 0; level < PUFF_LEVELS; level++) {
    if (level > 0) {
      puff_halve(size, image.data());
      size /= 2;
    }
    texread::Level l = texread::level(blanktex128->name, level);
    ASSERT_EQ(l.width, size);
    ASSERT_EQ(l.height, size);
    ASSERT_TRUE(std::equal(l.rgba.begin(), l.rgba.end(), image.begin())) << "level " << level;
  }
}

TEST_F(Zoom, AllPuffsAtTheCentreWhenTheBurstRestarts) {
  // At x = 0.5 the burst is 0: one bright heap at the centre, no smear, every glow level summed.
  // A quarter pattern later the puffs have blown out over much of the picture.
  gltest::Frame collapsed = render([] { scene_zoom(0.5f, nullptr); });
  gltest::Frame burst = render([] { scene_zoom(0.3f, nullptr); });
  gltest::writepng(collapsed, "zoom_collapsed");
  gltest::writepng(burst, "zoom_burst");
  const uint8_t* centre = collapsed.at(width / 2, height / 2);
  const uint8_t* corner = collapsed.at(4, 4);
  EXPECT_GT(centre[0], 200);
  EXPECT_LT(corner[0], centre[0] / 4);
  EXPECT_GT(litshare(burst, 60), 2 * litshare(collapsed, 60));
  // The orange glow: red over green over blue.
  EXPECT_GT(burst.at(width / 2, height / 2)[0], burst.at(width / 2, height / 2)[2]);
}

TEST_F(Zoom, NoJumpWhenTheShellsAreRenumbered) {
  // p crosses 1 at x = 0.25. The step over the crossing changes the picture no more than a step
  // of the same length beside it.
  const float d = 0.0005f;
  gltest::Frame a = render([&] { scene_zoom(0.25f - 3 * d, nullptr); });
  gltest::Frame b = render([&] { scene_zoom(0.25f - d, nullptr); });
  gltest::Frame c = render([&] { scene_zoom(0.25f + d, nullptr); });
  gltest::writepng(b, "zoom_before_renumbering");
  gltest::writepng(c, "zoom_after_renumbering");
  double beside = difference(a, b), across = difference(b, c);
  EXPECT_LT(across, 1.5 * beside + 0.5) << "beside " << beside << ", across " << across;
  EXPECT_GT(brightness(b), 10.0);
}

TEST_F(Zoom, CopiesItsFinishedPictureIntoTheTarget) {
  scenetest::expect_picture_in_target(
      width, height, [](Texture* target) { scene_zoom(0.2f, target); }, screentex1);
}

TEST_F(Zoom, FrameAllocatesNothingOnTheHeapOnceWarm) {
  for (float x : {0.3f, 19.1f}) scene_zoom(x, screentex1);
  long before = newcount::allocations;
  scene_zoom(0.31f, screentex1);
  EXPECT_EQ(newcount::allocations, before);
}
