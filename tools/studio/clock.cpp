// Instants and the shown instant. The demo clock turns the music's position in milliseconds into
// patterns (music_patterns); the studio keeps every instant in milliseconds, so that what it
// shows is a position the music can have and a still names it exactly.
#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "core/core.h"
#include "music/music.h"
#include "tools/studio/studio.h"

namespace {

constexpr double PATTERN_BEATS = 16;
constexpr double FRAME_SECONDS = 1.0 / 60.0;  // Shift + arrow: one frame at 60 fps
// How far the float clock's reading can put the first millisecond of a pattern time from the
// exact one: a float of about 32 patterns is exact to 2^-18 patterns, a few hundredths of a
// millisecond, so a few steps always suffice within the track.
constexpr int ROUNDING_STEPS = 64;

using Wall = std::chrono::steady_clock;

bool silent = false;     // no audio device: the wall clock stands in for the music
bool playing = false;
bool scrubbing = false;
bool playedbefore = false;  // playing when the drag began
int32_t heldms = 0;      // the instant while not playing
int32_t endms = 0;
Wall::time_point wallstart;  // silent and playing: when it played from wallms
int32_t wallms = 0;
double stepfrom = 0;   // the pattern time the last beat step aimed at
int32_t stepms = -1;   // and the millisecond it landed on

double patternms() { return PATTERN_BEATS * 60000.0 / tempo; }

int32_t clampms(int64_t ms) { return int32_t(std::clamp<int64_t>(ms, 0, endms)); }

// Where the music is now, while playing.
int32_t playingms() {
  if (!silent) return music_position();
  const double elapsed = std::chrono::duration<double, std::milli>(Wall::now() - wallstart).count();
  return clampms(wallms + int64_t(elapsed));
}

}  // namespace

float studio_patterns(int32_t ms) { return music_patterns(ms); }

int32_t studio_firstms(double patterns) {
  // In double precision and clamped before the conversion: a time far past any track is the
  // last millisecond there is, not an overflow.
  const double exact = std::ceil(patterns * patternms() - 1e-3);
  int32_t ms = exact >= double(INT32_MAX) ? INT32_MAX : exact > 0 ? int32_t(exact) : 0;
  // The clock rounds its reading to a float: step to the exact first millisecond at or past. The
  // float is off by a few milliseconds within a track; far beyond one it cannot tell them apart
  // at all, so the search ends after a few steps wherever it is.
  for (int step = 0; step < ROUNDING_STEPS && ms < INT32_MAX && double(studio_patterns(ms)) < patterns; step++) ms++;
  for (int step = 0; step < ROUNDING_STEPS && ms > 0 && double(studio_patterns(ms - 1)) >= patterns; step++) ms--;
  return ms;
}

int32_t studio_bandms(int band) { return band == 0 ? 0 : studio_firstms(timelinebands[band].from); }

int32_t studio_bandat(int32_t ms) { return timeline_band(studio_patterns(ms)); }

double studio_beats(int32_t ms) { return double(studio_patterns(ms)) * PATTERN_BEATS; }

bool studio_parsetime(const std::string& text, int32_t* ms) {
  if (text.empty()) return false;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || !std::isfinite(value) || value < 0) return false;
  const std::string unit(end);
  // Every time is clamped to the track while it is still a double: past the end is the end.
  if (unit == "s") {
    const double exact = std::ceil(value * 1000.0 - 1e-3);
    *ms = exact >= double(endms) ? endms : int32_t(std::max(exact, 0.0));
  } else if (unit == "b" || unit.empty()) {
    const double patterns = unit == "b" ? value / PATTERN_BEATS : value;
    *ms = patterns >= double(studio_patterns(endms)) ? endms : std::min(studio_firstms(patterns), endms);
  } else {
    return false;
  }
  return true;
}

// ---- the shown instant ----------------------------------------------------------------------------

void clock_start(bool nodevice, int32_t trackend) {
  silent = nodevice;
  endms = trackend;
  playing = true;
  wallstart = Wall::now();
  wallms = 0;
}

int32_t clock_ms() {
  if (!playing) return heldms;
  const int32_t ms = playingms();
  // At the end of the track the studio stops there rather than ending.
  if (ms >= endms || quitflag != 0) {
    quitflag = 0;
    clock_play(false);
    heldms = endms;
    return heldms;
  }
  return ms;
}

int32_t clock_endms() { return endms; }
bool clock_playing() { return playing; }
bool clock_silent() { return silent; }
bool clock_scrubbing() { return scrubbing; }

void clock_play(bool play) {
  if (play == playing) return;
  if (play) {
    if (heldms >= endms) heldms = 0;  // play after the end starts again from the top
    if (silent) {
      wallstart = Wall::now();
      wallms = heldms;
    } else {
      music_setposition(heldms);
      music_hold(false);
    }
    playing = true;
  } else {
    heldms = playingms();
    if (!silent) music_hold(true);
    playing = false;
  }
}

void clock_seek(int32_t ms) {
  ms = clampms(ms);
  studio_trace("seek %d", ms);
  if (playing) {
    if (silent) {
      wallstart = Wall::now();
      wallms = ms;
    } else {
      music_setposition(ms);
    }
  }
  heldms = ms;
}

void clock_scrub(bool dragging) {
  if (dragging == scrubbing) return;
  scrubbing = dragging;
  if (dragging) {
    playedbefore = playing;
    clock_play(false);
  } else if (playedbefore) {
    clock_play(true);
  }
}

void clock_step(int direction, bool frame) {
  const int32_t now = clock_ms();
  int32_t ms;
  if (frame) {
    // The frames of a 60 fps capture from 0: the next one after now, or the last one before.
    auto framems = [](int64_t n) { return int32_t(std::ceil(n * FRAME_SECONDS * 1000.0 - 1e-3)); };
    int64_t n = int64_t(now / (FRAME_SECONDS * 1000.0));
    if (direction > 0) {
      while (framems(n) <= now) n++;
    } else {
      while (n > 0 && framems(n) >= now) n--;
    }
    ms = framems(n);
  } else {
    // The millisecond nearest to one beat on or back. Steps in a row count beats from where the
    // first one started, so that Left undoes Right and many steps do not drift by their roundings.
    if (now != stepms) stepfrom = double(studio_patterns(now));
    stepfrom = std::clamp(stepfrom + direction / PATTERN_BEATS, 0.0, double(studio_patterns(endms)));
    ms = int32_t(std::llround(stepfrom * patternms()));
    stepms = clampms(ms);
  }
  clock_seek(ms);
}

void clock_band(int direction) {
  const int band = std::clamp(studio_bandat(clock_ms()) + direction, 0, TIMELINE_BANDS - 1);
  clock_seek(studio_bandms(band));
}
