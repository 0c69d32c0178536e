// What the benchmarks share: the clock and its milliseconds, the median of timed runs, the load
// average printed beside every figure, and the headless context they measure on (the demo's own
// display set-up on an offscreen surface).
#pragma once
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/headless.h"
#include "core/core.h"
#include "platform/platform.h"

namespace bench {

// The machine's load average over the last minute (0 where the system does not say).
inline double loadaverage() {
  double load[1] = {0};
  return getloadavg(load, 1) == 1 ? load[0] : 0;
}

using Clock = std::chrono::steady_clock;

// Milliseconds from start to now.
inline double since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The median of `runs` timings of f, in milliseconds. A run that must include the GL's own work
// ends f with glFinish.
template <typename F>
double median(int runs, F f) {
  std::vector<double> t;
  for (int i = 0; i < runs; i++) {
    Clock::time_point start = Clock::now();
    f();
    t.push_back(since(start));
  }
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

// A width x height offscreen context for a monitor of the given aspect, with the memory allocator,
// the display globals and the GL checks as the start-up makes them; the program ends when none
// opens. keepmemory false leaves glibc's allocator as it starts, to compare with.
inline platform::Glsurface* opencontext(int width, int height, float monitoraspect,
                                        bool keepmemory = true) {
  if (keepmemory) platform::memory_init();
  platform::Glsurface* surface = demo_openheadless(width, height, monitoraspect, 0);
  if (!surface) {
    std::fprintf(stderr, "no offscreen GL context\n");
    std::exit(1);
  }
  return surface;
}

// Enters the build folder, where datafile.dat and data/ lie, so that assets load as in the demo.
inline void enterbuild() {
  if (chdir(ONDRISK_BUILD_DIR) != 0) {
    std::fprintf(stderr, "cannot enter %s\n", ONDRISK_BUILD_DIR);
    std::exit(1);
  }
}

}  // namespace bench
