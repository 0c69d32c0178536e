// The three kinds of run, once the demo has started: a still, a storyboard, a range of frames
// written by the output thread. Failures end the run through capture_fail.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include <unistd.h>

#include "tools/capture/capture.h"

volatile std::sig_atomic_t captureinterrupted = 0;

namespace {

std::string framename(const std::string& dir, int64_t index) {
  char name[32];
  std::snprintf(name, sizeof name, "frame-%06lld.png", (long long)index);
  return dir + "/" + name;
}

// Writes one frame of a sequence into the run's own folder `partial`.
bool writesequenceframe(const std::string& partial, const uint8_t* rgba, int64_t index,
                        std::string* error) {
  const std::string path = framename(partial, index);
  capture_ownfile(path);
  return capture_writepng(path, rgba, capture_width(), capture_height(), true, error);
}

}  // namespace

bool capture_movesequence(const std::string& partial, const std::string& dir, int64_t first,
                          int64_t frames, std::string* error) {
  // Interrupts are not looked at from here on: the run is whole, and stopping halfway through
  // would leave older frames replaced by some of the new ones.
  for (int64_t n = first; n < first + frames; n++)
    if (!capture_rename(framename(partial, n), framename(dir, n), error)) return false;
  rmdir(partial.c_str());
  return true;
}

void capture_checkinterrupt() {
  if (captureinterrupted) capture_fail("interrupted: nothing was written");
}

void capture_precalcstep(int done, int total) {
  if (done == 1) capture_progressbegin("precalc", total, false);
  capture_progress(done);
  if (done == total) capture_progressend();
  capture_checkinterrupt();
}

void capture_still(const Capturetime& at, int fps, const std::string& path) {
  std::string error;
  bool written = false;
  const Framesink sink = [&](const uint8_t* rgba, int64_t, int32_t) {
    written = capture_writepng(path, rgba, capture_width(), capture_height(), false, &error);
  };
  capture_blurframe(at, 0, fps, sink);
  capture_blurfinish(sink);
  if (!written) capture_fail(error);
}

void capture_storyboard(const Capturetime& from, const Capturetime& to, const std::string& path) {
  const int32_t fromms = from.given ? capture_timems(from) : 0;
  const int32_t toms = to.given ? std::min(capture_timems(to), captureendms) : captureendms;
  const std::vector<int32_t> times = capture_sheettimes(fromms, toms);
  if (times.empty()) capture_fail("the range holds no millisecond of the track: nothing to show");
  std::vector<std::string> labels;
  for (int32_t ms : times) {
    // Truncated, not rounded: the last frame of a band never reads as the next band's start.
    char label[64];
    std::snprintf(label, sizeof label, "%.3f  (%.3f s)", std::floor(double(capture_clockat(ms)) * 1000) / 1000,
                  ms / 1000.0);
    labels.push_back(label);
  }
  Storyboard sheet;
  capture_sheetinit(&sheet, capture_width(), capture_height(), int(times.size()));
  const Framesink sink = [&](const uint8_t* rgba, int64_t index, int32_t) {
    capture_sheetput(&sheet, int(index), rgba, labels[size_t(index)]);
  };
  capture_progressbegin("storyboard frame", int64_t(times.size()), true);
  for (size_t i = 0; i < times.size(); i++) {
    capture_frame(times[i], int64_t(i), sink);
    capture_progress(int64_t(i) + 1);
    capture_checkinterrupt();
  }
  capture_finish(sink);
  capture_progressend();
  std::string error;
  if (!capture_sheetwrite(sheet, path, &error)) capture_fail(error);
}

void capture_range(const Capturetime& start, int fps, int64_t first, int64_t frames, bool video,
                   const std::string& sequencedir) {
  const bool sequence = !sequencedir.empty();
  capture_outputbegin(size_t(capture_width()) * capture_height() * 4,
                      [&](const uint8_t* rgba, int64_t index, std::string* error) {
                        if (video && !capture_videoframe(rgba, error)) return false;
                        if (sequence && !writesequenceframe(sequencedir, rgba, index, error)) return false;
                        return true;
                      });
  bool stopped = false;  // the output thread failed: its reason comes from capture_outputend
  const Framesink sink = [&](const uint8_t* rgba, int64_t index, int32_t) {
    if (!stopped && !capture_outputput(rgba, index)) stopped = true;
  };
  capture_progressbegin("frame", frames, true);
  for (int64_t n = 0; n < frames && !stopped; n++) {
    capture_blurframe(start, first + n, fps, sink);
    capture_progress(n + 1);
    capture_checkinterrupt();
  }
  capture_blurfinish(sink);
  std::string error;
  if (!capture_outputend(&error)) capture_fail(error);
  capture_progressend();
  if (video && !capture_videoclose(&error)) capture_fail(error);
}
