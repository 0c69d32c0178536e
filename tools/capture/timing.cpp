// The frame clock. The sound stream reports its position in whole milliseconds and the music
// clock turns them into patterns; a capture chooses, for every frame, the millisecond the
// stream reports, and the clock itself (`vaneMusictime`) makes the pattern time from it.
#include <algorithm>
#include <cmath>

#include "core/core.h"
#include "demo/timeline.h"
#include "music/music.h"
#include "platform/platform.h"
#include "tools/capture/capture.h"

namespace {

constexpr double PATTERN_BEATS = 16;
constexpr double INSTANT_TOLERANCE_MS = 1e-3;  // float noise in a product of exact values
// How far the float clock's reading can put the first millisecond from the exact one: a float
// of about 32 patterns is exact to 2^-18 patterns, a few hundredths of a millisecond, so a few
// steps always suffice; more are never taken.
constexpr int ROUNDING_STEPS = 64;

}  // namespace

// The first band takes every time below 4.5; a capture starts it at 0.
double capture_bandstart(int band) { return band == 0 ? 0.0 : timelinebands[band].from; }

double capture_patternseconds() { return PATTERN_BEATS * 60.0 / tempo; }

double capture_seconds(const Capturetime& time) {
  return time.seconds ? time.value : time.value * capture_patternseconds();
}

int32_t capture_msat(double seconds) {
  return int32_t(std::ceil(seconds * 1000.0 - INSTANT_TOLERANCE_MS));
}

float capture_clockat(int32_t ms) {
  platform::sound_manualtime(ms);
  return vaneMusictime();
}

int32_t capture_firstms(double patterns) {
  int32_t ms = std::max(0, capture_msat(patterns * capture_patternseconds()));
  // The clock rounds its reading to a float: step to the exact first millisecond at or past.
  // The float is off by a few milliseconds at most; a clock that stops moving (a track that
  // ends before the instant) or a run that is interrupted ends the search where it is.
  for (int step = 0; step < ROUNDING_STEPS && double(capture_clockat(ms)) < patterns; step++) {
    capture_checkinterrupt();
    ms++;
  }
  for (int step = 0; step < ROUNDING_STEPS && ms > 0 &&
                     double(capture_clockat(ms - 1)) >= patterns; step++) {
    capture_checkinterrupt();
    ms--;
  }
  return ms;
}

int32_t capture_timems(const Capturetime& time) {
  return time.seconds ? capture_msat(time.value) : capture_firstms(time.value);
}

int32_t capture_framems(const Capturetime& start, int64_t n, int fps) {
  if (n == 0) return capture_timems(start);
  return capture_msat(capture_seconds(start) + double(n) / fps);
}
