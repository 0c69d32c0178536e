// The title scene: its arithmetic (field of view, the shells' renumbering, the particles) without
// GL, then whole frames through the asset set-up: what shows at scene time 0, no jump where the
// shells are renumbered, the title only from 2 to 4 (opening and closing), no refraction without
// ripple. Pictures for people at 640 x 480 (4:3) go to build/test-output/; the same at 1280 x 720
// come from the disabled suite, run by hand:
//   build/tests/test_demo_scene_title --gtest_also_run_disabled_tests --gtest_filter='*720*'
#include "demo/scene_title.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "assets/pointsets.h"
#include "core/math.h"
#include "demo/asset_setup.h"
#include "demo/scenes.h"
#include "demo/timeline.h"
#include "render/font.h"
#include "tests/support/pictures.h"
#include "tests/support/scene_fixture.h"

namespace {

// The title as the timeline's opening calls it at demo time x (its scene time too), without the
// flash over it.
void opening(float x) { scenetest::drawcall(scenetest::timelinecall(x, OP_TITLE)); }

using gltest::brightest;
using gltest::coarsedifference;
using gltest::difference;

}  // namespace

// ---- the arithmetic ---------------------------------------------------------------------------

TEST(TitleView, ZoomsFromEightyDegreesToAnExtremeCloseUp) {
  struct Case {
    float x, fov;
  };
  const Case cases[] = {{0.0f, 80.0f}, {2.0f, 80.0f}, {3.75f, 80.0f}, {4.0f, 71.25f},
                        {4.25f, 45.0f}, {4.5f, 1.25f}};
  for (const Case& c : cases) EXPECT_NEAR(title_view(c.x).camera.fov, c.fov, 1e-4f) << c.x;
  // At 0 the camera stands high above the cloud, on the orbit's start, and descends.
  const Camera start = title_view(0.0f).camera;
  EXPECT_NEAR(start.eye.x, 0.0f, 1e-6f);
  EXPECT_NEAR(start.eye.y, 9.0f, 1e-5f);
  EXPECT_NEAR(start.eye.z, 2.0f, 1e-6f);
  EXPECT_LT(title_view(2.0f).camera.eye.y, title_view(1.0f).camera.eye.y);
}

TEST(TitleShells, EachIsAThirdOfTheNextAndTheyRenumberSeamlessly) {
  // Across every whole phase, and across the wrap from 16 to 0 at scene time 4: the shells just
  // after are those just before, less the outermost (faded out) and plus a new innermost (not
  // yet faded in).
  std::vector<std::pair<float, float>> crossings;
  for (int n = 1; n < 16; n++) crossings.push_back({float(n) - 1e-4f, float(n) + 1e-4f});
  crossings.push_back({title_view(3.99997f).q, title_view(4.0f).q});
  for (auto [q0, q1] : crossings) {
    Cloudshell before[TITLE_SHELLS], after[TITLE_SHELLS];
    title_shells(q0, before);
    title_shells(q1, after);
    EXPECT_NEAR(before[0].weight, 0.0f, 1e-3f) << q0;
    EXPECT_NEAR(after[TITLE_SHELLS - 1].weight, 0.0f, 1e-3f) << q1;
    for (int k = 0; k < TITLE_SHELLS - 1; k++) {
      EXPECT_NEAR(after[k].scale, before[k + 1].scale, 1e-3f * before[k + 1].scale) << q0;
      EXPECT_NEAR(after[k].weight, before[k + 1].weight, 1e-3f) << q0;
    }
    for (int k = 1; k < TITLE_SHELLS; k++)
      EXPECT_NEAR(after[k].scale * 3.0f, after[k - 1].scale, 1e-5f) << q1;
  }
}

TEST(TitleShells, WeightsStayBetweenZeroAndOneBeforeTheStart) {
  // A negative phase (scene times below 0: a seek before the start, the end of the closing).
  for (float q : {-0.25f, -3.5f, -15.75f, 0.0f, 7.25f}) {
    Cloudshell shells[TITLE_SHELLS];
    title_shells(q, shells);
    float total = 0;
    for (const Cloudshell& s : shells) {
      EXPECT_GE(s.weight, 0.0f) << q;
      EXPECT_LE(s.weight, 1.0f) << q;
      EXPECT_GT(s.scale, 0.0f) << q;
      total += s.weight;
    }
    EXPECT_NEAR(total, 4.0f, 1e-5f) << q;  // one shell's worth is always fading across
  }
}

TEST(TitleParticles, ShellsThenSparksAllFiniteAndNeverNegative) {
  // A small swirl fixture in place of the set-up's 8192 points.
  float points[] = {1.0f, 2.0f, 3.0f, -4.0f, 0.5f, 0.0f};
  float weights[] = {1.0f, 0.0f};
  float scales[] = {1.1f, 5.0f};
  swirlpoints = points, swirlweights = weights, swirlscales = scales, swirlcount = 2;
  std::vector<float> randoms(TITLE_RANDOMS);
  for (int i = 0; i < TITLE_RANDOMS; i++) randoms[size_t(i)] = float((i * 7919) % 1024) / 1024.0f;
  const int capacity = TITLE_SHELLS * 2 + TITLE_SPARKS;
  const size_t n = size_t(capacity);
  std::vector<float> pos(n * 3), col(n * 3), sizes(n);

  for (float x : {-2.0f, -0.3f, 0.0f, 1.3f, 2.5f, 4.49f, 4.5f}) {
    ASSERT_EQ(title_particles(x, randoms.data(), pos.data(), col.data(), sizes.data()), capacity);
    for (int i = 0; i < capacity; i++) {
      EXPECT_TRUE(std::isfinite(pos[3 * i]) && std::isfinite(pos[3 * i + 1]) &&
                  std::isfinite(pos[3 * i + 2]))
          << "particle " << i << " at x = " << x;
      EXPECT_GE(sizes[size_t(i)], 0.0f) << "particle " << i << " at x = " << x;
    }
    // The shells mirror the swirl through the centre at their scale; colours are the weights.
    Cloudshell shells[TITLE_SHELLS];
    title_shells(std::fmod(4.0f * x, 16.0f), shells);
    EXPECT_FLOAT_EQ(pos[3 * 2 + 0], -shells[1].scale * 1.0f);
    EXPECT_FLOAT_EQ(sizes[3], 5.0f * shells[1].scale * shells[1].weight);
    EXPECT_EQ(col[3 * 1], 0.0f);
  }
  // Sparks: unit directions times their run outwards (below 1), white for odd j.
  title_particles(0.2f, randoms.data(), pos.data(), col.data(), sizes.data());
  for (int j = 0; j < TITLE_SPARKS; j++) {
    const float* p = &pos[size_t(3 * (10 + j))];
    const float r = std::fmod(0.01f * float(j) + 0.4f, 1.0f);
    EXPECT_NEAR(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]), r, 1e-5f) << j;
    EXPECT_EQ(col[size_t(3 * (10 + j))], float(j & 1));
    EXPECT_NEAR(sizes[size_t(10 + j)], (1.0f - r) * 0.25f, 1e-6f);
  }
  // A table without any spread gives sparks without a direction: they stay at the centre.
  std::vector<float> flat(TITLE_RANDOMS, 0.5f);
  title_particles(0.2f, flat.data(), pos.data(), col.data(), sizes.data());
  for (size_t i = 30; i < pos.size(); i++) ASSERT_EQ(pos[i], 0.0f) << i;
  swirlcount = 0;
}

// ---- whole frames -----------------------------------------------------------------------------

class TitleScene : public scenetest::Scene<640, 360> {};

TEST_F(TitleScene, AtZeroOnlyTheLevelDiscShows) {
  // Brightness 0: sky, cube and sparks are black. With levels recorded at the global time the
  // disc (and its glow) shows; where the tables hold nothing the whole frame is black.
  gltest::Frame silent = render([] { scene_title(0.0f, 0.5f, 0.0f, 0.0f, nullptr); });
  EXPECT_EQ(brightest(silent), 0);
  gltest::Frame loud = render([] { scene_title(0.0f, 3.0f, 0.0f, 0.0f, nullptr); });
  EXPECT_GT(brightest(loud), 0);
}

TEST_F(TitleScene, NoJumpWhereTheShellsAreRenumbered) {
  // q = 4x crosses 9 at x = 2.25 and 15 at 3.75; at 4 it wraps from 16 to 0. Frames just before
  // and just after differ no more than two frames before it do. (Earlier crossings are left out:
  // there the spinning cube, close to the camera, changes every frame more than a jump would.)
  const float step = 0.001f;
  for (float x0 : {2.25f, 3.75f, 4.0f}) {
    gltest::Frame early = render([&] { opening(x0 - 3 * step); });
    gltest::Frame before = render([&] { opening(x0 - step); });
    gltest::Frame after = render([&] { opening(x0 + step); });
    const double neighbours = coarsedifference(early, before),
                 across = coarsedifference(before, after);
    EXPECT_GT(neighbours, 0.0) << "the picture moves at " << x0;
    EXPECT_LE(across, 1.5 * neighbours + 0.05) << "at x = " << x0 << ": across " << across
                                               << ", neighbours " << neighbours;
  }
}

TEST_F(TitleScene, TitleShowsOnlyFromTwoToFourInTheOpeningAndTheClosing) {
  // Each frame twice: with the font, and with a transparent stand-in for its glyph image (the
  // title texture then stays empty). They differ exactly where the title shows.
  Texture* glyphs = font->texture;
  auto shows = [&](const std::function<void()>& draw) {
    font->texture = glyphs;
    gltest::Frame with = render(draw);
    font->texture = blanktex128;  // (0, 0, 0, 0) everywhere
    gltest::Frame without = render(draw);
    font->texture = glyphs;
    return difference(with, without) > 0.0;
  };
  struct Case {
    float x;
    bool shown;
  };
  // 1.9 and 4.25 refresh the title texture (with letters in it) but do not show it.
  const Case opening_cases[] = {{1.9f, false}, {2.5f, true}, {3.5f, true}, {4.25f, false}};
  for (const Case& c : opening_cases)
    EXPECT_EQ(shows([&] { opening(c.x); }), c.shown) << "opening, x = " << c.x;
  // The closing through the timeline: x = 4.43 at 30.9, 4.31 at 31.0, 3.88 at 31.2.
  const Case closing_cases[] = {{30.9f, false}, {31.0f, false}, {31.2f, true}};
  for (const Case& c : closing_cases)
    EXPECT_EQ(shows([&] { timeline_at(c.x); }), c.shown) << "closing, t = " << c.x;
}

TEST_F(TitleScene, NoRefractionWithoutRipple) {
  gltest::Frame zero = render([] { scene_title(4.3f, 4.3f, 1.0f, 0.0f, nullptr); });
  gltest::Frame negative = render([] { scene_title(4.3f, 4.3f, 1.0f, -0.5f, nullptr); });
  gltest::Frame refracted = render([] { scene_title(4.3f, 4.3f, 1.0f, 0.5f, nullptr); });
  EXPECT_EQ(difference(zero, negative), 0.0);
  EXPECT_GT(difference(zero, refracted), 1.0);
}

// ---- pictures for people ----------------------------------------------------------------------

namespace {

// Written opaque: outside the letterbox the frame's alpha is 0, which viewers show as paper.
void look(gltest::Frame frame, const std::string& name) {
  for (size_t i = 3; i < frame.rgba.size(); i += 4) frame.rgba[i] = 255;
  gltest::writepng(frame, name);
}

template <typename Fixture>
void writepictures(Fixture* fixture, const std::string& size) {
  // 2.3 and 3.3 show both names whole; at 2.5 and 3.5 the small line's wipe is taking the first
  // letter away.
  for (float x : {0.5f, 1.5f, 2.3f, 2.5f, 3.3f, 3.5f, 4.25f, 4.49f}) {
    char name[64];
    std::snprintf(name, sizeof name, "title-%s-x%.2f", size.c_str(), x);
    look(fixture->render([x] { opening(x); }), name);
  }
  for (float t : {30.9f, 31.0f, 31.2f, 31.45f}) {
    char name[64];
    std::snprintf(name, sizeof name, "closing-%s-t%.2f", size.c_str(), t);
    look(fixture->render([t] { timeline_at(t); }), name);
  }
}

}  // namespace

// On a 4:3 monitor, inside the letterbox; a suite of pictures only (label "pictures").
class Title4x3Pictures : public scenetest::Scene<640, 480> {
 public:
  using scenetest::Scene<640, 480>::render;
};

TEST_F(Title4x3Pictures, OpeningAndClosing) { writepictures(this, "640x480"); }

class DISABLED_TitlePictures720 : public scenetest::Scene<1280, 720> {
 public:
  using scenetest::Scene<1280, 720>::render;
};

TEST_F(DISABLED_TitlePictures720, OpeningAndClosing) { writepictures(this, "1280x720"); }

