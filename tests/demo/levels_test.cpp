// Recorded level lookups: interpolation between the 40 ms ticks and clamping at both ends, on a
// small fixture table and on the compiled-in tables; the four level textures read back.
#include "demo/levels.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

#include "assets/package.h"
#include "core/core.h"
#include "core/math.h"
#include "demo/asset_setup.h"
#include "demo/recorded_levels.h"
#include "render/texture.h"
#include "tests/support/gl_fixture.h"
#include "tests/support/release.h"
#include "render/overlay.h"
#include "render/state.h"
#include "tests/support/rendertex.h"
#include "tests/support/texread.h"

namespace {

// 5 ticks of 2 columns.
const float fixture[5][2] = {{1, 10}, {2, 20}, {4, 40}, {8, 80}, {16, 160}};
const Leveltable table{&fixture[0][0], 5, 2};

// The time in patterns of a tick position: 16 beats of 60000 / tempo ms, 40 ms a tick.
float at_tick(double tick) { return float(tick * 40.0 / (60000.0 / tempo) / 16.0); }

}  // namespace

TEST(LevelLookup, ReadsTicksAndInterpolatesBetweenThem) {
  ASSERT_EQ(tempo, 104.0f);
  struct Case {
    double tick;
    int column;
    float level;
  };
  const Case cases[] = {
      {0.0, 0, 1.0f},   {1.0, 0, 2.0f},  {2.0, 1, 40.0f},   {3.0, 1, 80.0f},
      {0.5, 0, 1.5f},   {2.25, 0, 5.0f}, {3.75, 1, 140.0f}, {1.5, 1, 30.0f},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(level_lookup(table, at_tick(c.tick), c.column), c.level, 1e-3f * c.level)
        << "tick " << c.tick << " column " << c.column;
}

TEST(LevelLookup, ClampsBeforeTheStartAndAfterTheEnd) {
  const double ticks[] = {-0.5, -1.0, -3.7, -1e6};
  for (double t : ticks) EXPECT_EQ(level_lookup(table, at_tick(t), 1), 10.0f) << t;
  const double late[] = {4.0, 4.5, 5.0, 99.25, 1e9};
  for (double t : late) EXPECT_EQ(level_lookup(table, at_tick(t), 0), 16.0f) << t;
  EXPECT_EQ(level_lookup(table, 1e30f, 0), 16.0f);
  EXPECT_EQ(level_lookup(table, -1e30f, 0), 1.0f);
}

TEST(LevelLookup, APatternIsAbout230Ticks) {
  // 16 beats at 104 per minute: 9230.77 ms, 230.77 ticks. Pattern 1 lies between ticks 230
  // and 231 of a ramp table, at fraction 0.77.
  static float ramp[300][1];
  for (int i = 0; i < 300; i++) ramp[i][0] = float(i);
  const Leveltable r{&ramp[0][0], 300, 1};
  EXPECT_NEAR(level_lookup(r, 1.0f, 0), 230.769f, 1e-3f);
}

// ---- the real tables and the level textures ------------------------------------------------------

namespace {

int32_t ticks_of(const float* t, int32_t width, int32_t ticks, int32_t column, bool nonzero) {
  int32_t n = 0;
  for (int32_t i = 0; i < ticks; i++) n += (t[i * width + column] != 0.0f) == nonzero;
  return n;
}

// A tick of rec_bands32 that holds a level (inside the long stretch 2394-4442).
constexpr int32_t LOUD_TICK = 3461;

}  // namespace

TEST(RecordedLevels, LookupsReadTheirTables) {
  // At a tick the level is the record's; half way it is the mean of the two.
  for (int32_t column : {4, 11, 19}) {
    float a = rec_bands32[LOUD_TICK][column], b = rec_bands32[LOUD_TICK + 1][column];
    EXPECT_NEAR(rec_level32(at_tick(LOUD_TICK), column), a, 1e-3f * (1 + a));
    EXPECT_NEAR(rec_level32(at_tick(LOUD_TICK + 0.5), column), 0.5f * (a + b), 1e-3f * (1 + a + b));
  }
  EXPECT_NEAR(rec_level4a(at_tick(3000.25), 3), 0.75f * rec_bands4a[3000][3] + 0.25f * rec_bands4a[3001][3],
              1e-3f);
  EXPECT_NEAR(rec_level4b(at_tick(5000), 1), rec_bands4b[5000][1], 1e-3f);
  // Before 0 the first record, after the end the last.
  EXPECT_EQ(rec_level32(-3.0f, 7), rec_bands32[0][7]);
  EXPECT_EQ(rec_level32(40.0f, 7), rec_bands32[7732][7]);
  EXPECT_EQ(rec_level4a(-0.01f, 2), rec_bands4a[0][2]);
  EXPECT_EQ(rec_level4a(40.0f, 2), rec_bands4a[7616][2]);
  EXPECT_EQ(rec_level4b(-1.0f, 1), rec_bands4b[0][1]);
  EXPECT_EQ(rec_level4b(29.0f, 1), rec_bands4b[6347][1]);
  // The tables hold levels where the lookups are used.
  EXPECT_GT(ticks_of(&rec_bands32[0][0], 32, 7733, 10, true), 2000);
  EXPECT_GT(ticks_of(&rec_bands4b[0][0], 4, 6348, 1, true), 1000);
}


namespace {

uint8_t byte_of(float v) { return uint8_t(std::floor(255.0f * vaneClamp(v))); }

}  // namespace

class LevelTextures : public gltest::Context<64, 48> {
 protected:
  static void SetUpTestSuite() {
    gltest::Context<64, 48>::SetUpTestSuite();
    // The three textures as the asset set-up makes them.
    running = 1;  // no progress bar here
    levelbars = vaneBlanktexture(64, 16, 1.0f, 1.0f, 1.0f, 0);
    levelhistory = vaneBlanktexture(16, 64, 1.0f, 1.0f, 1.0f, 0);
    blanktex32 = vaneBlanktexture(32, 32, 0.03125f, 0.03125f, 0.03125f, 0);
  }
  // The next suite of this program makes levelbars again.
  static void TearDownTestSuite() {
    fixtures::release(levelbars);
    fixtures::release(levelhistory);
    fixtures::release(blanktex32);
    levelbars = levelhistory = blanktex32 = nullptr;
    gltest::Context<64, 48>::TearDownTestSuite();
  }
};

TEST_F(LevelTextures, BarsAreGreyColumnsOfTheBands) {
  const float t = at_tick(LOUD_TICK + 0.3);
  update_levelbars(t, 0.7f, 0.3f);
  texread::Level l = texread::level(levelbars->name, 0);
  ASSERT_EQ(l.width, 64);
  ASSERT_EQ(l.height, 16);
  int lit = 0;
  for (int x = 0; x < 64; x++) {
    uint8_t expected = byte_of((rec_level32(t, 4 + x / 4) - 0.1f) * 0.7f + 0.3f);
    lit += expected > 0;
    for (int y = 0; y < 16; y++)
      for (int k = 0; k < 4; k++) ASSERT_EQ(l.at(x, y)[k], expected) << x << " " << y;
  }
  EXPECT_GT(lit, 32);
  // Where the table is silent, offset 0 gives (0 - 0.1) x scale: transparent black.
  update_levelbars(at_tick(100), 0.02f, 0.0f);
  l = texread::level(levelbars->name, 0);
  for (int x = 0; x < 64; x++) ASSERT_EQ(l.at(x, 7)[3], 0);
}

TEST_F(LevelTextures, HistoryRowsFollowTheLevelsAroundTheTime) {
  // The valley's arguments, and a scale that lights most rows.
  const float t = at_tick(4000), step = 0.0005f, colour[3] = {1.0f, 0.78f, 0.12f};
  for (auto [scale, offset] : {std::pair{0.2f, -1.0f}, std::pair{1.0f, 0.0f}}) {
    update_levelhistory(t, scale, offset, step, colour);
    texread::Level l = texread::level(levelhistory->name, 0);
    ASSERT_EQ(l.width, 16);
    ASSERT_EQ(l.height, 64);
    int lit = 0;
    for (int y = 0; y < 64; y++) {
      float u = t + float(y - 32) * step;  // 32 steps before t to 31 after
      int v = byte_of((rec_level4a(u, 3) + rec_level4a(u, 2)) * scale + offset);
      lit += v > 0;
      for (int x = 0; x < 16; x += 5) {
        ASSERT_EQ(l.at(x, y)[0], int(std::floor(float(v) * 1.0f))) << y;
        ASSERT_EQ(l.at(x, y)[1], int(std::floor(float(v) * 0.78f))) << y;
        ASSERT_EQ(l.at(x, y)[2], int(std::floor(float(v) * 0.12f))) << y;
        ASSERT_EQ(l.at(x, y)[3], 255);
      }
    }
    if (scale == 1.0f) {
      EXPECT_GT(lit, 32);
    }
  }
}

TEST_F(LevelTextures, GridIsWarmAndReplacesTheBarsUntilTheirNextUpdate) {
  const float t = at_tick(LOUD_TICK), step = 1.0f / 512.0f;
  update_levelbars(t, 0.7f, 0.3f);
  update_levelgrid(t, 0.05f, -0.1f, step);
  texread::Level l = texread::level(levelbars->name, 0);
  int lit = 0;
  for (int y = 0; y < 16; y++)
    for (int x = 0; x < 64; x++) {
      int r = byte_of(-0.1f + 0.05f * (rec_level32(t + float(y) * step, 4 + x / 4) - 0.3f));
      lit += r > 0;
      const uint8_t* p = l.at(x, y);
      ASSERT_EQ(p[0], r);
      ASSERT_EQ(p[1], int(std::floor(0.8f * float(r))));
      ASSERT_EQ(p[2], int(std::floor(0.7f * float(r))));
      ASSERT_EQ(p[3], r);
    }
  EXPECT_GT(lit, 0);
  // The bars after the grid leave the bars.
  update_levelbars(t, 0.7f, 0.3f);
  l = texread::level(levelbars->name, 0);
  for (int y = 0; y < 16; y++) ASSERT_EQ(l.at(9, y)[1], l.at(9, y)[0]);
}

TEST_F(LevelTextures, NoiseCellsChangeOnlyAtQuarterPatterns) {
  // Inside rec_bands4b's stretch (patterns 21.0 to 27.4). 22.05 and 22.2 share the quarter
  // k = 88; 22.3 is k = 89, whose cells are those of k = 88 moved on by 75.
  auto mask = [](float t) {
    update_levelnoise(t, 0.1f, 0.0f);
    texread::Level l = texread::level(blanktex32->name, 0);
    std::vector<int> lit(1024);
    uint8_t g = byte_of(0.1f * rec_level4b(t, 1));
    for (int i = 0; i < 1024; i++) {
      const uint8_t* p = l.at(i % 32, i / 32);
      EXPECT_EQ(p[3], 255);
      EXPECT_TRUE(p[0] == 0 || p[0] == g) << i;
      EXPECT_EQ(p[0], p[1]);
      lit[i] = p[0] != 0;
    }
    return lit;
  };
  uint32_t state = randstate;
  std::vector<int> a = mask(22.05f);
  uint32_t expected = state;
  for (int i = 0; i < 1024; i++) expected = expected * 69069u + 1u;
  EXPECT_EQ(randstate, expected);  // the 1024 random numbers of the first call
  ASSERT_GT(byte_of(0.1f * rec_level4b(22.05f, 1)), 0) << "pick a louder time";
  std::vector<int> b = mask(22.2f);
  std::vector<int> c = mask(22.3f);
  EXPECT_EQ(randstate, expected);  // drawn once only
  EXPECT_EQ(a, b);
  int on = 0;
  for (int i = 0; i < 1024; i++) {
    on += a[i];
    if (i + 75 < 1024 && byte_of(0.1f * rec_level4b(22.3f, 1)) > 0) {
      EXPECT_EQ(c[i], a[i + 75]) << i;
    }
  }
  EXPECT_GT(on, 300);  // about half the cells
  EXPECT_LT(on, 724);
  // Times before 0 pick their cells too (k negative), without reading outside the table.
  update_levelnoise(-0.3f, 0.1f, 0.5f);
}

// ---- the level bars over the picture --------------------------------------------------------

class LevelBarsOverlay : public gltest::Context<320, 180> {
 protected:
  static void SetUpTestSuite() {
    gltest::Context<320, 180>::SetUpTestSuite();
    running = 1;
    levelbars = vaneBlanktexture(64, 16, 1.0f, 1.0f, 1.0f, 0);
    // A light map with detail everywhere, so that a column drawn or left out shows.
    std::vector<uint8_t> px;
    for (int y = 0; y < 32; y++)
      for (int x = 0; x < 32; x++)
        px.insert(px.end(), {uint8_t(40 + 6 * x), uint8_t(250 - 7 * y), uint8_t(90 + 5 * ((x + y) % 32)), 255});
    light = rendertex::make(32, 32, px);
  }
  static Texture* light;
};
Texture* LevelBarsOverlay::light;

TEST_F(LevelBarsOverlay, DrawnOnlyWhereLitIsTheWholePassesPicture) {
  // The bars over a grey picture, by the full pass and by overlay_levelbars, at the demo's scale
  // (few columns lit), a loud scale (most), silence (none; the pass is left out) and offsets
  // that light the columns at either edge, where the texture wraps; on the window and on the
  // viewports of a target's area, one of them smaller than the bars' texture.
  struct Case {
    double tick;
    float scale, offset;
  } cases[] = {{LOUD_TICK + 0.3, 0.02f, 0}, {LOUD_TICK + 40.7, 0.02f, 0}, {LOUD_TICK + 0.3, 0.7f, 0},
               {100, 0.02f, 0}, {LOUD_TICK + 0.3, 0.9f, -0.35f}, {LOUD_TICK + 12.5, 2.0f, -0.9f}};
  Texture big{0, 1.0f, 1.0f, 1.0f, 320, 180, 0}, odd{0, 0.5f, 0.25f, 1.0f, 256, 128, 0},
      tiny{0, 0.125f, 0.125f, 1.0f, 256, 64, 0};
  int lefts = 0, quiet = 0;
  for (Texture* target : {&big, &odd, &tiny}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "tick " << c.tick << " scale " << c.scale << " offset " << c.offset
                                      << " viewport " << target->width * target->s);
      update_levelbars(at_tick(c.tick), c.scale, c.offset);
      rendertarget = target;
      int32_t first = 0, last = 0;
      int32_t viewport[4];
      vaneViewportrect(viewport);
      if (!levelbars_span(viewport[2], viewport[3], &first, &last)) quiet++;
      else if (last - first + 1 < viewport[2]) lefts++;
      rendertex::fill(0.3f, 0.3f, 0.3f, 1);
      vaneOverlaycombine(levelbars, 0, light, 0, RF_MUL, 1.0f, 1.0f, 1.0f, 1.0f, RF_ADD);
      const gltest::Frame whole = gltest::readframe(320, 180);
      rendertex::fill(0.3f, 0.3f, 0.3f, 1);
      overlay_levelbars(light);
      const gltest::Frame part = gltest::readframe(320, 180);
      rendertarget = nullptr;
      int differ = 0;
      for (int y = 0; y < 180; y++)
        for (int x = 0; x < 320; x++)
          for (int k = 0; k < 4; k++) differ += part.at(x, y)[k] != whole.at(x, y)[k];
      EXPECT_EQ(differ, 0);
      EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    }
  }
  EXPECT_GT(lefts, 0) << "some case draws only part of the viewport";
  EXPECT_GT(quiet, 0) << "some case leaves the pass out";
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
