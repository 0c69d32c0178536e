// The studio's instants: times typed by people, the steps and jumps of its keys, and the capture
// command lines that name an instant to the millisecond. The clock runs silent and paused here,
// so every instant is one the test set.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>

#include "demo/timeline.h"
#include "tools/studio/studio.h"

namespace {

constexpr int32_t END_MS = 309320;  // the track's length

class StudioClock : public ::testing::Test {
 protected:
  void SetUp() override {
    clock_start(true, END_MS);
    clock_play(false);
  }
};

TEST(StudioInstants, FirstMillisecondOfAPatternTime) {
  for (double p : {0.0, 1.0, 4.5, 13.7, 14.9, 20.75, 31.0}) {
    const int32_t ms = studio_firstms(p);
    EXPECT_GE(double(studio_patterns(ms)), p) << p;
    if (ms > 0) {
      EXPECT_LT(double(studio_patterns(ms - 1)), p) << p;
    }
  }
  EXPECT_EQ(studio_firstms(1.0), 9231);  // 9230.77 ms, the first whole one at or after it
}

TEST(StudioInstants, TypedTimes) {
  const struct {
    const char* text;
    bool ok;
    int32_t ms;
  } cases[] = {
      {"13.7", true, studio_firstms(13.7)},
      {"96.5s", true, 96500},
      {"0.001s", true, 1},
      {"219b", true, studio_firstms(219.0 / 16)},
      {"0", true, 0},
      {"999", true, -1},  // past the end: the end (set by the clock below)
      // Far past the end, where a millisecond count overflows 32 bits or the float clock can no
      // longer tell milliseconds apart: the end as well, at once.
      {"3e6s", true, -1},
      {"1e300s", true, -1},
      {"99999", true, -1},
      {"250000", true, -1},
      {"1e300", true, -1},
      {"4000000b", true, -1},
      {"inf", false, 0},
      {"nan", false, 0},
      {"", false, 0},
      {"abc", false, 0},
      {"-1", false, 0},
      {"5x", false, 0},
      {"5 s", false, 0},
  };
  clock_start(true, END_MS);
  for (const auto& c : cases) {
    int32_t ms = -7;
    EXPECT_EQ(studio_parsetime(c.text, &ms), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(ms, c.ms < 0 ? END_MS : c.ms) << c.text;
    }
  }
}

TEST(StudioInstants, TheFirstMillisecondOfAnyPatternTimeIsFoundInAFewSteps) {
  // Beyond the last millisecond a 32-bit count holds, the last one; far beyond the track, where
  // the float clock stands still, wherever its few steps end, but it ends.
  EXPECT_EQ(studio_firstms(1e12), INT32_MAX);
  for (double p : {250000.0, 1e6, 2e5}) {
    const int32_t ms = studio_firstms(p);
    EXPECT_GE(int64_t(ms), std::min<int64_t>(INT32_MAX, int64_t(p * 9230.0))) << p;
  }
}

TEST_F(StudioClock, RightAndLeftStepOneBeat) {
  clock_seek(studio_firstms(13.7));
  const double before = studio_beats(clock_ms());
  clock_step(1, false);
  EXPECT_NEAR(studio_beats(clock_ms()) - before, 1.0, 0.002);
  clock_step(-1, false);
  EXPECT_EQ(studio_beats(clock_ms()), before);  // Left undoes Right
  for (int i = 0; i < 16; i++) clock_step(-1, false);
  EXPECT_NEAR(studio_beats(clock_ms()) - before, -16.0, 0.002);  // no drift over a pattern
}

TEST_F(StudioClock, ShiftStepsWalkTheFramesOfA60FpsCapture) {
  clock_seek(1000);
  for (int i = 0; i < 60; i++) clock_step(1, true);
  EXPECT_EQ(clock_ms(), 2000);  // 60 frames: one second on, on the grid again
  clock_step(1, true);
  EXPECT_EQ(clock_ms(), 2017);  // 2016.67 ms, the first whole one at or after it
  clock_step(-1, true);
  EXPECT_EQ(clock_ms(), 2000);
  clock_seek(1005);  // between frames: on to the next, back to the last
  clock_step(1, true);
  EXPECT_EQ(clock_ms(), 1017);
  clock_seek(1005);
  clock_step(-1, true);
  EXPECT_EQ(clock_ms(), 1000);
  clock_seek(0);
  clock_step(-1, true);
  EXPECT_EQ(clock_ms(), 0);
}

TEST_F(StudioClock, BracketsJumpToBandStarts) {
  clock_seek(studio_firstms(13.7));  // within "flight crossfades to metaballs"
  const int band = studio_bandat(clock_ms());
  clock_band(1);
  EXPECT_EQ(clock_ms(), studio_bandms(band + 1));
  EXPECT_EQ(studio_bandat(clock_ms()), band + 1);
  clock_band(-1);
  clock_band(-1);
  EXPECT_EQ(clock_ms(), studio_bandms(band - 1));
  clock_seek(100);
  clock_band(-1);
  EXPECT_EQ(clock_ms(), 0);
  clock_seek(END_MS);
  clock_band(1);
  EXPECT_EQ(clock_ms(), studio_bandms(TIMELINE_BANDS - 1));
}

TEST_F(StudioClock, SeeksStayWithinTheTrack) {
  clock_seek(-50);
  EXPECT_EQ(clock_ms(), 0);
  clock_seek(END_MS + 5000);
  EXPECT_EQ(clock_ms(), END_MS);
}

TEST_F(StudioClock, AScrubHoldsAndPlaysOnOnlyIfItPlayed) {
  clock_scrub(true);
  clock_seek(5000);
  clock_scrub(false);
  EXPECT_FALSE(clock_playing());
  EXPECT_EQ(clock_ms(), 5000);
  clock_play(true);
  clock_scrub(true);
  EXPECT_FALSE(clock_playing());
  clock_seek(7000);
  EXPECT_EQ(clock_ms(), 7000);
  clock_scrub(false);
  EXPECT_TRUE(clock_playing());
  EXPECT_GE(clock_ms(), 7000);
  clock_play(false);
}

TEST(StudioCommands, CaptureCommandLinesNameTheMillisecond) {
  const struct {
    std::string got, want;
  } cases[] = {
      {studio_seconds(126347), "126.347s"},
      {studio_seconds(5), "0.005s"},
      {studio_stillname(64616), "ondrisk-64.616s.png"},
      {studio_stillcommand(126347, 1280, 720, "a.png"), "ondrisk-capture --at 126.347s -o a.png"},
      {studio_stillcommand(1, 640, 360, "a.png"), "ondrisk-capture --size 640x360 --at 0.001s -o a.png"},
      {studio_rangecommand(1000, 2500, 1280, 720, "r.mkv"),
       "ondrisk-capture --from 1.000s --to 2.500s -o r.mkv"},
      {studio_storyboardcommand(0, 41539, "s.png"),
       "ondrisk-capture --size 320x180 --from 0.000s --to 41.539s --storyboard s.png"},
      {studio_stillcommand(1, 1280, 720, "it's mine.png"),
       "ondrisk-capture --at 0.001s -o 'it'\\''s mine.png'"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

}  // namespace
