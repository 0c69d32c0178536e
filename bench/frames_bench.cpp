// The demo's own frames: the timeline drawn at a sample of times in every band of its table,
// through the real asset set-up, at 640 x 360 and 1280 x 720 (16:9) on an offscreen context.
// For each band it prints the mean time until the frame's last GL call returns, the main
// thread's CPU time within that (our code and the driver's work on our thread), and the wait in a
// glFinish after it (what the rasteriser still had to do). Each size runs in a child process of
// its own, so that both set-ups start from the same state, as the demo's does.
//
// Run from anywhere: it works in the build folder, where datafile.dat lies.
#include <GL/gl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "app/headless.h"
#include "core/core.h"
#include "demo/asset_setup.h"
#include "assets/texture.h"
#include "demo/timeline.h"
#include "platform/platform.h"

namespace {

constexpr int SAMPLES = 8;          // times per band, spread evenly across it
constexpr double OPENING = 0.0;     // where the first band's samples start
constexpr double END = 31.5;        // where the last band's samples end: black from here on

struct Size {
  int width, height;
};
constexpr Size SIZES[] = {{640, 360}, {1280, 720}};

// What one band cost, means over its samples in milliseconds.
struct Figures {
  double calls;   // until the last call returned
  double cpu;     // the main thread's CPU time within that
  double finish;  // the glFinish after it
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

// The demo times sampled in band b.
std::vector<float> samples(int b) {
  const double from = b == 0 ? OPENING : timelinebands[b].from;
  const double to = b + 1 < TIMELINE_BANDS ? timelinebands[b + 1].from : END;
  std::vector<float> t;
  for (int i = 0; i < SAMPLES; i++) t.push_back(float(from + (to - from) * (i + 0.5) / SAMPLES));
  return t;
}

// In the child: the set-up at this size, then every band; figures written to fd.
void measure(const Size& size, int fd) {
  platform::Glsurface* surface = demo_openheadless(size.width, size.height, 16.0f / 9.0f, 0);
  if (!surface) {
    std::fprintf(stderr, "no offscreen GL context\n");
    std::_Exit(1);
  }
  vaneDisplaytextures();
  vaneSetupassets();
  running = 1;

  // Every band once first: the scenes' first calls make their buffers.
  for (int b = 0; b < TIMELINE_BANDS; b++) timeline_at(samples(b)[0]);
  glFinish();

  Figures figures[TIMELINE_BANDS];
  for (int b = 0; b < TIMELINE_BANDS; b++) {
    Figures sum{0, 0, 0};
    for (float t : samples(b)) {
      const double wall0 = wallms(), cpu0 = cpums();
      timeline_at(t);
      const double wall1 = wallms(), cpu1 = cpums();
      glFinish();
      const double wall2 = wallms();
      sum.calls += wall1 - wall0;
      sum.cpu += cpu1 - cpu0;
      sum.finish += wall2 - wall1;
    }
    figures[b] = {sum.calls / SAMPLES, sum.cpu / SAMPLES, sum.finish / SAMPLES};
  }
  if (write(fd, figures, sizeof figures) != ssize_t(sizeof figures)) std::_Exit(1);
  platform::glsurface_close(surface);
  std::_Exit(0);
}

}  // namespace

int main() {
  if (chdir(ONDRISK_BUILD_DIR) != 0) {
    std::fprintf(stderr, "cannot enter %s\n", ONDRISK_BUILD_DIR);
    return 1;
  }
  setenv("SDL_AUDIODRIVER", "dummy", 0);

  Figures all[2][TIMELINE_BANDS];
  for (int s = 0; s < 2; s++) {
    int pipefd[2];
    if (pipe(pipefd) != 0) return 1;
    const pid_t child = fork();
    if (child == 0) {
      close(pipefd[0]);
      measure(SIZES[s], pipefd[1]);
    }
    close(pipefd[1]);
    size_t got = 0;
    char* into = reinterpret_cast<char*>(all[s]);
    while (got < sizeof all[s]) {
      const ssize_t n = read(pipefd[0], into + got, sizeof all[s] - got);
      if (n <= 0) break;
      got += size_t(n);
    }
    close(pipefd[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (got != sizeof all[s]) {
      std::fprintf(stderr, "the %d x %d run gave no figures\n", SIZES[s].width, SIZES[s].height);
      return 1;
    }
  }

  double load[3] = {0, 0, 0};
  getloadavg(load, 3);
  std::printf("Timeline frames, %d times per band, means in ms; load average %.2f %.2f %.2f\n",
              SAMPLES, load[0], load[1], load[2]);
  std::printf("  calls: until the frame's last GL call returns; cpu: the main thread's CPU time "
              "within it; finish: the glFinish after it\n\n");
  std::printf("  %-6s %-32s %28s   %28s\n", "band", "", "640 x 360", "1280 x 720");
  std::printf("  %-6s %-32s %9s %8s %9s   %9s %8s %9s\n", "from", "what plays", "calls", "cpu",
              "finish", "calls", "cpu", "finish");
  for (int b = 0; b < TIMELINE_BANDS; b++) {
    std::printf("  %6.2f %-32s", b == 0 ? OPENING : timelinebands[b].from, timelinebands[b].name);
    for (int s = 0; s < 2; s++)
      std::printf(" %9.2f %8.2f %9.2f  ", all[s][b].calls, all[s][b].cpu, all[s][b].finish);
    std::printf("\n");
  }
  return 0;
}
