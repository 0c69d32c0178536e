// Particles and cloud shadowing: CPU time per frame of vaneDrawparticles for 42000 sorted
// particles, step by step (depth keys, radix sort, kept list, vertex building) apart from the
// GL; then the whole call with its GL submission on llvmpipe at 1280 x 720, from the first frame
// on, in a fresh process with the start-up's allocator settings and in one with glibc's as they
// start (this program again, with --draws), with the minor page faults per frame; and ps_shadow
// on clouds of the demo's sizes with their lights.
#include <GL/gl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "assets/scratch.h"
#include "bench/bench_support.h"
#include "core/core.h"
#include "core/math.h"
#include "geometry/particles.h"
#include "geometry/particles_local.h"
#include "platform/platform.h"
#include "render/state.h"
#include "render/texture.h"

namespace {

using bench::median;

// A cloud in the demo's slab (x and z from -2 to 200, y from -2 to 20): lattice cells picked at
// random, each point jittered within its cell.
std::vector<float> cloud(int n) {
  std::vector<float> p;
  for (int i = 0; i < n; i++) {
    int c = vaneRand() % 100, d = vaneRand() % 10, e = vaneRand() % 100;
    p.push_back(2.0f * c + 4 * vaneRandf() - 2);
    p.push_back(2.0f * d + 4 * vaneRandf() - 2);
    p.push_back(2.0f * e + 4 * vaneRandf() - 2);
  }
  return p;
}

long minorfaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

constexpr int N = 42000;
constexpr int DRAWS = 15;  // frames drawn by each fresh process

// The draws alone, from the first on, as a fresh process makes them: prints the median frame
// time and the mean page faults per frame, on one line.
int draws(bool keepmemory) {
  bench::opencontext(1280, 720, 16.0f / 9.0f, keepmemory);
  running = 1;
  std::vector<float> pos = cloud(N), col(3 * N, 0.8f), rot(N), size(N, 1.0f);
  for (int i = 0; i < N; i++) rot[i] = vaneRandf();
  Camera cam = vaneDefaultcamera(1.0f);
  cam.eye = {-60, 40, -80};
  cam.target = {100, 5, 100};
  cam.fov = 70;
  vaneResetstate(nullptr);
  vaneSetcamera(cam);
  Texture* sprite = vaneSolidtexture(32, 32, 255, 255, 255, 255, 1, 1, 1, TF_NOMIPMAP);
  std::vector<double> ms;
  long faults = minorfaults();
  for (int i = 0; i < DRAWS; i++) {
    bench::Clock::time_point start = bench::Clock::now();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    vaneDrawparticles(pos.data(), rot.data(), size.data(), col.data(), N, cam, sprite, 1.0f, 1.0f,
                      PF_SORT | PF_ROTATE, RF_ADD | RF_NOZWRITE);
    glFinish();
    ms.push_back(bench::since(start));
  }
  faults = minorfaults() - faults;
  std::sort(ms.begin(), ms.end());
  std::printf("%.3f %.0f\n", ms[ms.size() / 2], double(faults) / DRAWS);
  return 0;
}

// Runs this program with --draws in a fresh process; false when it gave no figures.
bool freshdraws(const char* self, bool keepmemory, double* ms, double* faults) {
  std::string command = std::string(self) + " --draws" + (keepmemory ? "" : " --glibc-malloc");
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return false;
  bool ok = std::fscanf(pipe, "%lf %lf", ms, faults) == 2;
  return pclose(pipe) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--draws") == 0)
    return draws(!(argc > 2 && std::strcmp(argv[2], "--glibc-malloc") == 0));
  bench::opencontext(1280, 720, 16.0f / 9.0f);
  running = 1;  // no progress bar
  std::vector<float> pos = cloud(N), col(3 * N, 0.8f), rot(N), size(N, 1.0f);
  for (int i = 0; i < N; i++) rot[i] = vaneRandf();
  Camera cam = vaneDefaultcamera(1.0f);
  cam.eye = {-60, 40, -80};
  cam.target = {100, 5, 100};
  cam.fov = 70;
  vaneResetstate(nullptr);
  vaneSetcamera(cam);
  Texture* sprite = vaneSolidtexture(32, 32, 255, 255, 255, 255, 1, 1, 1, TF_NOMIPMAP);

  std::printf("vaneDrawparticles, %d particles, PF_SORT | PF_ROTATE, 1280 x 720 llvmpipe\n", N);
  Vector right, up;
  ps_axes(&right, &up);
  ps_angles();
  void* mark = tempmalloc(0);
  int32_t* idx = static_cast<int32_t*>(tempmalloc(N * 4));
  float* keys = static_cast<float*>(tempmalloc(N * 4));
  float* corners = static_cast<float*>(tempmalloc(PS_BATCH * 12 * 4));
  float* tex = static_cast<float*>(tempmalloc(PS_BATCH * 8 * 4));
  float* rgba = static_cast<float*>(tempmalloc(PS_BATCH * 16 * 4));
  int32_t kept = 0;
  double tkeys = median(51, [&] { ps_keys(pos.data(), N, cam); });
  double tsort = median(51, [&] {
    ps_keys(pos.data(), N, cam);
    vaneRadixsort(N);
  }) - tkeys;
  double tkeep = median(51, [&] { kept = ps_keep(N, PF_SORT, idx, keys); });
  double tbuild = median(51, [&] {
    for (int32_t first = 0; first < kept; first += PS_BATCH)
      ps_build(pos.data(), rot.data(), size.data(), col.data(), idx + first,
               std::min<int32_t>(PS_BATCH, kept - first), right, up, 1.0f, 1.0f, PF_ROTATE,
               corners, tex, rgba);
  });
  tmpfree(mark);
  std::printf("  depth keys          %7.3f ms\n", tkeys);
  std::printf("  radix sort          %7.3f ms\n", tsort);
  std::printf("  kept list           %7.3f ms  (%d kept)\n", tkeep, kept);
  std::printf("  vertex building     %7.3f ms  (%d batches)\n", tbuild,
              (kept + PS_BATCH - 1) / PS_BATCH);
  std::printf("  CPU total           %7.3f ms per frame\n", tkeys + tsort + tkeep + tbuild);

  auto draw = [&] {
    vaneDrawparticles(pos.data(), rot.data(), size.data(), col.data(), N, cam, sprite, 1.0f,
                      1.0f, PF_SORT | PF_ROTATE, RF_ADD | RF_NOZWRITE);
  };
  double submit = median(21, [&] {
    draw();
    glFlush();
  });
  double full = median(21, [&] {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    draw();
    glFinish();
  });
  std::printf("  whole call, submitted (glFlush)      %7.3f ms\n", submit);
  std::printf("  whole call, rasterised (glFinish)    %7.3f ms\n", full);

  // The same draw from the first frame on in fresh processes, twice each way, alternating.
  double load[3] = {0, 0, 0};
  getloadavg(load, 3);
  std::printf("  fresh process, %d frames (median frame, page faults per frame); load average "
              "%.2f %.2f %.2f:\n", DRAWS, load[0], load[1], load[2]);
  std::fflush(stdout);
  for (int round = 0; round < 2; round++)
    for (bool keep : {false, true}) {
      double ms = 0, faults = 0;
      if (freshdraws(("/proc/" + std::to_string(getpid()) + "/exe").c_str(), keep, &ms, &faults))
        std::printf("    %-34s %8.3f ms %9.0f faults\n",
                    keep ? "start-up's allocator settings" : "glibc's allocator as it starts", ms,
                    faults);
    }

  struct Shadow {
    const char* name;
    int points;
    float light[3], radius, factor;
  } shadows[] = {{"first cloud", 10000, {0, 1000, 0}, 2, 0.95f},
                 {"second cloud", 32000, {0, 200, -800}, 1, 0.98f}};
  std::printf("ps_shadow (cloud as receivers and occluders)\n");
  for (const Shadow& s : shadows) {
    std::vector<float> c = cloud(s.points);
    float* grey = nullptr;
    double t = median(5, [&] {
      grey = ps_shadow(c.data(), s.points, c.data(), s.points, s.light, s.radius, s.factor);
    });
    double mean = 0;
    for (int i = 0; i < s.points; i++) mean += grey[3 * i];
    std::printf("  %-13s %5d points  %8.2f ms  (mean light %.3f)\n", s.name, s.points, t,
                mean / s.points);
  }
  return 0;
}
