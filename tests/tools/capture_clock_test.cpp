// The capture tool's frame clock over the real music clock (the sound stream in manual mode, the
// track from the build's package): the millisecond each frame shows, and the first millisecond of
// every band of the timeline, compared as the timeline compares.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "app/app.h"
#include "core/core.h"
#include "demo/timeline.h"
#include "music/music.h"
#include "platform/platform.h"
#include "tools/capture/capture.h"

namespace {

class CaptureClock : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // No device may open: a driver that does not exist would fail any attempt.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    platform::sound_setmanual(true);
    start_music();
  }
  static void TearDownTestSuite() { vaneMusicclose(); }
};

TEST_F(CaptureClock, ReadsThePositionTheToolSets) {
  EXPECT_FLOAT_EQ(capture_clockat(0), 0.0f);
  EXPECT_FLOAT_EQ(capture_clockat(60000), 6.5f);  // 60 s at 104 bpm
  EXPECT_FLOAT_EQ(capture_clockat(120000), 13.0f);
  EXPECT_FLOAT_EQ(vaneMusictime(), 13.0f) << "the clock stays where it was set";
}

TEST_F(CaptureClock, EveryBandStartsAtItsFirstMillisecond) {
  EXPECT_EQ(capture_firstms(capture_bandstart(0)), 0);
  for (int band = 1; band < CAPTURE_BANDCOUNT; band++) {
    const double limit = capture_bandstart(band);
    const int32_t ms = capture_firstms(limit);
    EXPECT_GE(double(capture_clockat(ms)), limit) << "band " << band;
    EXPECT_LT(double(capture_clockat(ms - 1)), limit) << "band " << band;
    EXPECT_GT(capture_bandstart(band), capture_bandstart(band - 1)) << "in timeline order";
  }
  // 14.9 is compared in double precision: its first millisecond reads past the double, not
  // merely past the float nearest to it.
  const int32_t ms = capture_firstms(14.9);
  EXPECT_GE(double(capture_clockat(ms)), 14.9);
}

TEST_F(CaptureClock, FrameNShowsTheFirstMillisecondAtOrAfterStartPlusNOverFps) {
  struct Case {
    Capturetime start;
    int64_t n;
    int fps;
    int32_t ms;
  } cases[] = {
      {{0, false, true}, 0, 60, 0},
      {{0, false, true}, 1, 60, 17},        // 16.67 ms
      {{0, false, true}, 3, 60, 50},        // exactly 50, not 51
      {{0, false, true}, 600, 60, 10000},
      {{41.5, true, true}, 0, 60, 41500},
      {{41.5, true, true}, 1, 30, 41534},   // 41533.3
      {{4.5, false, true}, 0, 60, 41539},   // 41538.46: the first reading at or past 4.5 patterns
      {{4.5, false, true}, 1, 60, 41556},   // 41555.13
      {{6.5, false, true}, 0, 25, 60000},
      {{13, false, true}, 4, 4, 121000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(capture_framems(c.start, c.n, c.fps), c.ms)
        << c.start.value << (c.start.seconds ? "s" : "") << " frame " << c.n << " at " << c.fps;
  }
  EXPECT_GE(double(capture_clockat(capture_timems({4.5, false, true}))), 4.5);
}

TEST_F(CaptureClock, AStoryboardShowsTheBandsOfItsRangeClippedToIt) {
  for (int band = 0; band < CAPTURE_BANDCOUNT; band++) capturebandms[band] = capture_firstms(capture_bandstart(band));
  captureendms = 309000;
  const auto ms = [](double patterns) { return capture_firstms(patterns); };
  struct Case {
    const char* what;
    int32_t from, to;
    size_t bands;
    int32_t first, last;  // the first and the last instant shown
  } cases[] = {
      {"the whole demo", 0, captureendms, CAPTURE_BANDCOUNT, 0, captureendms - 1},
      {"4.5 to 15: credits to sunset", ms(4.5), ms(15), 9, ms(4.5), ms(15) - 1},
      {"14.5 to 22.5: metaballs to tunnel", ms(14.5), ms(22.5), 5, ms(14.5), ms(22.5) - 1},
      {"inside one band", ms(7.2), ms(7.4), 1, ms(7.2), ms(7.4) - 1},
      {"band limits: no band before or after", ms(8), ms(10.5), 2, ms(8), ms(10.5) - 1},
      {"one millisecond", 1000, 1001, 1, 1000, 1000},
      {"to the end from the last band", ms(31.25), captureendms, 1, ms(31.25), captureendms - 1},
  };
  for (const Case& c : cases) {
    const std::vector<int32_t> times = capture_sheettimes(c.from, c.to);
    ASSERT_EQ(times.size(), 3 * c.bands) << c.what;
    EXPECT_EQ(times.front(), c.first) << c.what;
    EXPECT_EQ(times.back(), c.last) << c.what;
    for (size_t i = 0; i < times.size(); i += 3) {
      // Start, middle and end of one band: all inside the range and the band, in order.
      const int band = timeline_band(capture_clockat(times[i]));
      EXPECT_EQ(timeline_band(capture_clockat(times[i + 2])), band) << c.what << ", band " << band;
      EXPECT_LE(times[i], times[i + 1]) << c.what;
      EXPECT_LE(times[i + 1], times[i + 2]) << c.what;
      EXPECT_GE(times[i], c.from) << c.what;
      EXPECT_LT(times[i + 2], c.to) << c.what;
      // A band begins at its own start or at the range's.
      EXPECT_TRUE(times[i] == c.from || times[i] == capturebandms[band]) << c.what << ", band " << band;
    }
  }
}

}  // namespace
