// The precalc: the start-up from the open window to the music, without the fixed 2000 ms pause,
// on an offscreen 640 x 480 context at the 4:3 choice (targets 1024 x 512). Prints the whole time,
// the share of each kind of work (from the 53 rows of the asset set-up, timed one by one), what
// the progress bar's swaps cost within it, and the peak memory of the process.
//
// Run from anywhere: it works in the build folder, where datafile.dat and data/ lie.
#include <GL/gl.h>
#include <GL/glext.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "assets/package.h"
#include "bench/bench_support.h"
#include "core/core.h"
#include "demo/asset_setup.h"
#include "geometry/particles.h"
#include "music/music.h"
#include "platform/platform.h"
#include "render/progress.h"
#include "render/state.h"
#include "render/texture.h"

namespace {

using bench::Clock;
using bench::since;

long peak_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

long current_kib() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

}  // namespace

int main() {
  double load[3] = {};
  if (getloadavg(load, 3) == 3)
    std::printf("Load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
  bench::enterbuild();
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  platform::Glsurface* surface = bench::opencontext(640, 480, 4.0f / 3.0f);
  const long memory_before = current_kib();

  // The start-up from the end of the display set-up, step by step as the program takes it.
  std::map<std::string, double> kinds;
  std::vector<std::string> order;
  auto account = [&](const std::string& kind, double ms) {
    if (!kinds.count(kind)) order.push_back(kind);
    kinds[kind] += ms;
  };
  const Clock::time_point start = Clock::now();
  Clock::time_point t = Clock::now();
  double slowest = 0;
  int slowestrow = 0;
  loopmusic = 0;
  demo_startafterdisplay(MUSIC_PLAYING, [&](Startstage stage, int32_t row) {
    switch (stage) {
      case START_DISPLAYTEXTURES: account("generated texture", since(t)); break;
      case START_ASSETROW: {
        const double ms = since(t);
        account(assetrows[row].kind, ms);
        if (ms > slowest) slowest = ms, slowestrow = row + 1;
        break;
      }
      case START_BLACKFRAME:
        glFinish();
        account("black frame", since(t));
        break;
      case START_MUSIC: account("music start", since(t)); break;
    }
    t = Clock::now();
  });
  const double whole = since(start);
  const long memory_peak = peak_kib();

  // What the progress bar's clears and swaps cost within that: 54 more steps of it, drawn now.
  running = 0;
  int32_t count = progresscount;
  progresscount = 0;
  t = Clock::now();
  for (int i = 0; i < PROGRESS_STEPS; i++) vaneProgress();
  glFinish();
  const double bar = since(t);
  progresscount = count;

  // The cloud shadowing inside the cloud rows, timed again on the same points (it draws no random
  // numbers and changes nothing): shown apart from the point sets.
  t = Clock::now();
  const float high[3] = {0.0f, 1000.0f, 0.0f}, sun[3] = {0.0f, 200.0f, -800.0f};
  ps_shadow(cloudpoints, cloudcount, cloudpoints, cloudcount, high, 2.0f, 0.95f);
  ps_shadow(cloudpoints2, cloudcount2, cloudpoints2, cloudcount2, sun, 1.0f, 0.98f);
  const double shadow = since(t);
  kinds["point set"] -= shadow;
  order.push_back("cloud shadowing");
  kinds["cloud shadowing"] = shadow;

  std::printf("Precalc, 640 x 480 at 4:3, %s, assets from datafile.dat:\n",
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  std::printf("  whole precalc (window open to music start, without the 2000 ms pause): %8.1f ms\n", whole);
  for (const std::string& kind : order)
    std::printf("  %-22s %8.1f ms  %5.1f %%\n", kind.c_str(), kinds[kind], 100.0 * kinds[kind] / whole);
  std::printf("  of all this, the progress bar's 54 clears and swaps: %.1f ms (%.1f %%)\n", bar,
              100.0 * bar / whole);
  std::printf("  slowest row: %d (%.1f ms)\n", slowestrow, slowest);
  std::printf("  memory: %.1f MiB resident before, peak %.1f MiB (%.1f MiB more)\n",
              memory_before / 1024.0, memory_peak / 1024.0, (memory_peak - memory_before) / 1024.0);
  vaneMusicclose();
  platform::glsurface_close(surface);
  return 0;
}
