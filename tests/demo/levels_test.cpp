// Recorded level lookups: interpolation between the 40 ms ticks and clamping at both ends,
// checked on a small fixture table.
#include "demo/levels.h"

#include <gtest/gtest.h>

#include "app/shell.h"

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
