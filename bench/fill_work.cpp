// The work a frame asks of the GL, band by band: the demo's frames drawn through the capture
// tool's frame path (the real start-up, every band in timeline order, the band-start frames
// first) and finished with glFinish, timed by the wall clock and by the CPU time of the whole
// process: our thread and llvmpipe's rasteriser threads together. On a shared machine the wall
// clock moves with everybody's load; the process's CPU time is the work itself and moves far
// less, so it is the figure to compare two builds by.
//
//   fill_work [--size WxH] [--samples N]
//
// A line per band: its start (patterns), what plays, the mean wall time and the mean CPU time
// of its N frames after its first (spread evenly over the band), in ms.
#include <GL/gl.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/bench_support.h"
#include "bench/capture_start.h"
#include "core/core.h"
#include "demo/timeline.h"
#include "tools/capture/capture.h"

namespace {

double cpums() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return (double(u.ru_utime.tv_sec) + double(u.ru_stime.tv_sec)) * 1e3 +
         (double(u.ru_utime.tv_usec) + double(u.ru_stime.tv_usec)) * 1e-3;
}

double wallms() {
  using clock = std::chrono::steady_clock;
  return std::chrono::duration<double, std::milli>(clock::now().time_since_epoch()).count();
}

}  // namespace

int main(int argc, char** argv) {
  Captureoptions o;
  o.width = 640;
  o.height = 360;
  int samples = 4;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--size" && std::sscanf(argv[i + 1], "%dx%d", &o.width, &o.height) == 2) continue;
    if (a == "--samples" && (samples = std::atoi(argv[i + 1])) > 0) continue;
    std::fprintf(stderr, "usage: fill_work [--size WxH] [--samples N]\n");
    return 2;
  }
  bench::startcapture("fill_work", &o);
  std::printf("%d x %d, %d frames per band after its first; load average %.2f at the start\n", o.width,
              o.height, samples, bench::loadaverage());
  std::printf("  %6s  %-34s %9s %9s\n", "from", "what plays", "wall ms", "cpu ms");
  double totalwall = 0, totalcpu = 0;
  for (int band = 0; band < CAPTURE_BANDCOUNT; band++) {
    const int32_t s = capturebandms[band];
    const int32_t e = band + 1 < CAPTURE_BANDCOUNT ? capturebandms[band + 1] : captureendms;
    double wall = 0, cpu = 0;
    for (int k = 0; k <= samples; k++) {
      const int32_t ms = s + int32_t(int64_t(e - s) * k / (samples + 1));
      const double w0 = wallms(), c0 = cpums();
      capture_discardframe(ms);
      glFinish();
      if (k == 0) continue;  // the band's first frame makes its scenes' buffers
      wall += wallms() - w0;
      cpu += cpums() - c0;
    }
    std::printf("  %6.2f  %-34s %9.1f %9.1f\n", capture_bandstart(band), timelinebands[band].name,
                wall / samples, cpu / samples);
    totalwall += wall / samples;
    totalcpu += cpu / samples;
  }
  std::printf("  %6s  %-34s %9.1f %9.1f\n", "", "sum of the bands' means", totalwall, totalcpu);
  std::printf("load average %.2f at the end\n", bench::loadaverage());
  capture_stop();
  return 0;
}
