// The demo's own frames, band by band, in the state the demo draws them in: every size runs in a
// fresh process of its own (this program started again with --child), which goes through the
// real start-up (the display set-up's textures, the asset set-up with its progress bar, the black
// frame, the music started on SDL's dummy audio driver; only the dialog, the window and the
// 2000 ms pause are left out) on an offscreen context of the size at 16:9, and then draws the
// timeline at a sample of times in every band, in the order the demo plays them. A frame is what
// the demo's frame is (the timeline, the swap), with a glFinish between the two so that the GL's
// share can be told apart.
//
// Per band it prints, at each size: the mean and 95th percentile of the frame time (from the first
// call to the return of the swap and the GL error check); the time until
// the frame's last GL call returned (calls) with the main thread's CPU time within it (cpu) and
// the wait in glFinish after it (finish); minor page faults per frame. llvmpipe does part of its
// work on our thread (vertex processing, binning), so calls and cpu are a guide to our own share,
// not a measure of it: bench/gl_floor.sh replays the same frames with apitrace for that.
// The first frame of each band (its scenes' first calls make their buffers) is shown apart and
// left out of the means.
//
// Usage: build/bench/bench_frames [--samples N] [--sizes 640x360,1280x720] [--bands 3,12]
//                                 [--glibc-malloc]
//        build/bench/bench_frames --child WIDTH HEIGHT [--samples N] [--bands ...] [--glibc-malloc]
// --glibc-malloc leaves out the start-up's allocator settings (platform::memory_init), to compare.
//            one size in this process; on standard output a line per band (band <number>
//            <what plays>), then one line per frame:
//            frame <swap number> <band> <time> <frame ms> <calls ms> <cpu ms> <finish ms> <faults>
//                  <first>
//            (the swap number counts every swap since the start, progress bar included, as a
//            trace of the process numbers its frames).
#include <GL/gl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/headless.h"
#include "core/core.h"
#include "demo/asset_setup.h"
#include "demo/timeline.h"
#include "music/music.h"
#include "platform/platform.h"
#include "render/progress.h"
#include "render/texture.h"

namespace {

constexpr double END = 31.5;  // where the last band's samples end: the schedule is black after it

struct Options {
  int samples = 6;                                  // measured frames per band, after its first
  std::vector<std::pair<int, int>> sizes = {{640, 360}, {1280, 720}};
  std::vector<int> bands;                           // empty: every band
  bool child = false;
  bool glibcmalloc = false;  // leave out the start-up's allocator settings, to compare with
};

// One frame's figures.
struct Frame {
  int band;
  float t;
  double total, calls, cpu, finish;  // ms
  long faults;
  bool first;
};

double wallms() {
  return std::chrono::duration<double, std::milli>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

double cpums() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

long minorfaults() {  // the whole process's: llvmpipe's threads fault for our frames too
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

bool wanted(const Options& o, int band) {
  return o.bands.empty() || std::find(o.bands.begin(), o.bands.end(), band) != o.bands.end();
}

// The demo times drawn in band b: its start (the first frame), then `samples` times spread evenly
// across it.
std::vector<float> times(int b, int samples) {
  const double from = b == 0 ? 0.0 : timelinebands[b].from;
  const double to = b + 1 < TIMELINE_BANDS ? timelinebands[b + 1].from : END;
  std::vector<float> t{float(from)};
  // 14.9 and other limits are no floats: step inside the band.
  if (timeline_band(t[0]) != b) t[0] = std::nextafter(t[0], float(to));
  for (int i = 0; i < samples; i++) t.push_back(float(from + (to - from) * (i + 0.5) / samples));
  return t;
}

// ---- the child: one size, the real start-up, then the frames ------------------------------------

int runchild(const Options& o, int width, int height) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  if (!o.glibcmalloc) platform::memory_init();  // the start-up's first step
  platform::Glsurface* surface = demo_openheadless(width, height, 16.0f / 9.0f, 0);
  if (!surface) {
    std::fprintf(stderr, "no offscreen GL context\n");
    return 1;
  }
  int swaps = 0;  // the swaps so far: the progress bar's steps, then the black frame
  demo_startafterdisplay(MUSIC_PLAYING);
  swaps = progresscount + 1;

  for (int b = 0; b < TIMELINE_BANDS; b++)
    if (wanted(o, b)) std::printf("band %d %s\n", b, timelinebands[b].name);
  for (int b = 0; b < TIMELINE_BANDS; b++) {
    if (!wanted(o, b)) continue;
    std::vector<float> ts = times(b, o.samples);
    for (size_t i = 0; i < ts.size(); i++) {
      const long faults0 = minorfaults();
      const double wall0 = wallms(), cpu0 = cpums();
      timeline_at(ts[i]);
      const double wall1 = wallms(), cpu1 = cpums();
      glFinish();
      const double wall2 = wallms();
      vaneSwap();
      vaneCheckglerror();
      const double wall3 = wallms();
      const long faults1 = minorfaults();
      std::printf("frame %d %d %.4f %.3f %.3f %.3f %.3f %ld %d\n", swaps, b, double(ts[i]),
                  wall3 - wall0, wall1 - wall0, cpu1 - cpu0, wall2 - wall1, faults1 - faults0,
                  i == 0 ? 1 : 0);
      swaps++;
    }
    std::fflush(stdout);
  }
  vaneMusicclose();
  platform::glsurface_close(surface);
  return 0;
}

// ---- the parent: one fresh child per size, then the table ---------------------------------------

std::string childcommand(const Options& o, int width, int height) {
  std::string command = "/proc/" + std::to_string(getpid()) + "/exe --child " +
                        std::to_string(width) + " " + std::to_string(height) + " --samples " +
                        std::to_string(o.samples);
  if (o.glibcmalloc) command += " --glibc-malloc";
  if (!o.bands.empty()) {
    command += " --bands ";
    for (size_t i = 0; i < o.bands.size(); i++)
      command += (i ? "," : "") + std::to_string(o.bands[i]);
  }
  return command;
}

std::vector<Frame> runsize(const Options& o, int width, int height) {
  std::vector<Frame> frames;
  FILE* pipe = popen(childcommand(o, width, height).c_str(), "r");
  if (!pipe) return frames;
  char line[256];
  while (std::fgets(line, sizeof line, pipe)) {
    Frame f{};
    int swap = 0, first = 0;
    if (std::sscanf(line, "frame %d %d %f %lf %lf %lf %lf %ld %d", &swap, &f.band, &f.t,
                    &f.total, &f.calls, &f.cpu, &f.finish, &f.faults, &first) == 9) {
      f.first = first != 0;
      frames.push_back(f);
    }
  }
  if (pclose(pipe) != 0) std::fprintf(stderr, "the %d x %d run failed\n", width, height);
  return frames;
}

// What one band cost at one size.
struct Bandfigures {
  int n = 0;
  double mean = 0, p95 = 0, calls = 0, cpu = 0, finish = 0, faults = 0, first = 0;
};

Bandfigures figures(const std::vector<Frame>& frames, int band) {
  Bandfigures r;
  std::vector<double> total;
  for (const Frame& f : frames) {
    if (f.band != band) continue;
    if (f.first) {
      r.first = f.total;
      continue;
    }
    total.push_back(f.total);
    r.calls += f.calls;
    r.cpu += f.cpu;
    r.finish += f.finish;
    r.faults += double(f.faults);
  }
  r.n = int(total.size());
  if (r.n == 0) return r;
  for (double t : total) r.mean += t;
  r.mean /= r.n;
  r.calls /= r.n;
  r.cpu /= r.n;
  r.finish /= r.n;
  r.faults /= r.n;
  std::sort(total.begin(), total.end());
  // Nearest rank: the smallest sample with at least 95 % of the samples at or below it.
  r.p95 = total[size_t(std::max(0, int(std::ceil(0.95 * r.n)) - 1))];
  return r;
}

std::vector<int> parselist(const char* text) {
  std::vector<int> list;
  for (const char* p = text; *p;) {
    list.push_back(std::atoi(p));
    const char* comma = std::strchr(p, ',');
    if (!comma) break;
    p = comma + 1;
  }
  return list;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  int childwidth = 0, childheight = 0;
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    if (a == "--samples" && i + 1 < argc) {
      o.samples = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--bands" && i + 1 < argc) {
      o.bands = parselist(argv[++i]);
    } else if (a == "--sizes" && i + 1 < argc) {
      o.sizes.clear();
      std::vector<int> numbers;
      for (const char* p = argv[++i]; *p;) {
        int w = 0, h = 0;
        if (std::sscanf(p, "%dx%d", &w, &h) == 2) o.sizes.push_back({w, h});
        const char* comma = std::strchr(p, ',');
        if (!comma) break;
        p = comma + 1;
      }
    } else if (a == "--glibc-malloc") {
      o.glibcmalloc = true;
    } else if (a == "--child" && i + 2 < argc) {
      o.child = true;
      childwidth = std::atoi(argv[++i]);
      childheight = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr,
                   "usage: bench_frames [--samples N] [--sizes WxH,...] [--bands i,j,...] "
                   "[--glibc-malloc]\n"
                   "       bench_frames --child WIDTH HEIGHT [--samples N] [--bands i,j,...] "
                   "[--glibc-malloc]\n");
      return 2;
    }
  }
  if (chdir(ONDRISK_BUILD_DIR) != 0) {
    std::fprintf(stderr, "cannot enter %s\n", ONDRISK_BUILD_DIR);
    return 1;
  }
  if (o.child) return runchild(o, childwidth, childheight);

  std::vector<std::vector<Frame>> all;
  for (auto [w, h] : o.sizes) all.push_back(runsize(o, w, h));

  double load[3] = {0, 0, 0};
  getloadavg(load, 3);
  std::printf("The demo's frames per band: a fresh process per size through the real start-up, "
              "%d frames per band after its first%s; load average %.2f %.2f %.2f\n",
              o.samples, o.glibcmalloc ? ", glibc's allocator as it starts" : "", load[0], load[1],
              load[2]);
  std::printf("  mean, p95: frame time (calls, finish, swap); calls: until the last GL call returned; "
              "cpu: our thread's CPU time within calls;\n  finish: the glFinish after it; "
              "faults: minor page faults per frame; first: the band's first frame. All in ms.\n\n");
  for (size_t s = 0; s < o.sizes.size(); s++) {
    std::printf("%d x %d\n", o.sizes[s].first, o.sizes[s].second);
    std::printf("  %-6s %-30s %8s %8s %8s %8s %8s %7s %8s\n", "from", "what plays", "mean", "p95",
                "calls", "cpu", "finish", "faults", "first");
    for (int b = 0; b < TIMELINE_BANDS; b++) {
      if (!wanted(o, b)) continue;
      Bandfigures f = figures(all[s], b);
      if (f.n == 0) {
        std::printf("  %6.2f %-30s   no frames\n", b == 0 ? 0.0 : timelinebands[b].from,
                    timelinebands[b].name);
        continue;
      }
      std::printf("  %6.2f %-30s %8.2f %8.2f %8.2f %8.2f %8.2f %7.0f %8.2f\n",
                  b == 0 ? 0.0 : timelinebands[b].from, timelinebands[b].name, f.mean, f.p95,
                  f.calls, f.cpu, f.finish, f.faults, f.first);
    }
    std::printf("\n");
  }
  return 0;
}
