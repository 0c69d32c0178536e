// Full-screen effects at 1280 x 720 on llvmpipe: the frame time of a 33-layer smear (32 x 16
// grid, as the tunnel scene calls it) and of a five-tap glow over the whole screen pyramid (ten
// levels from 2048 x 1024), each followed by glFinish so the rasteriser's work is counted; beside
// each, its bare quads (the same textured full-screen quads, blended the same way, with no copy,
// clear or grid), which is what the pass cannot do without. Times are the fastest of many runs,
// which the other work on a shared machine disturbs least; for the smear also our thread's CPU
// time until its calls return (the GL's vertex work and binning run there too). Last, digests of
// what the smear and the glow leave (the frame buffer, and every level of the pyramid), to
// compare two builds.
#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "bench/bench_support.h"
#include "core/core.h"
#include "core/math.h"
#include "platform/platform.h"
#include "render/overlay.h"
#include "render/passes.h"
#include "render/state.h"
#include "render/texture.h"

namespace {

// The fastest time of f with the GL's work finished, in milliseconds.
template <typename F>
double fastest(int runs, F f) {
  double best = 1e30;
  for (int i = 0; i < runs; i++) {
    bench::Clock::time_point start = bench::Clock::now();
    f();
    glFinish();
    best = std::min(best, bench::since(start));
  }
  return best;
}

// The fastest CPU time of our thread in f, without waiting for the GL, in milliseconds.
template <typename F>
double fastestcpu(int runs, F f) {
  double best = 1e30;
  for (int i = 0; i < runs; i++) {
    timespec a{}, b{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &a);
    f();
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &b);
    glFinish();
    best = std::min(best, (b.tv_sec - a.tv_sec) * 1e3 + (b.tv_nsec - a.tv_nsec) / 1e6);
  }
  return best;
}

uint64_t fnv(const std::vector<uint8_t>& bytes, uint64_t h = 1469598103934665603ull) {
  for (uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
  return h;
}

// Count full-screen quads of `texture` over the viewport of each target in turn, the first
// unblended and the others added: the taps of a pass without its copies and clears.
void barequads(const Texture* source, Texture* targets, int32_t levels, int32_t count) {
  vanePushall();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  glDepthMask(GL_FALSE);
  for (int32_t i = 0; i < levels; i++) {
    rendertarget = targets ? &targets[i] : nullptr;
    vaneOrtho();
    vaneBindtexture(source, TF_CLAMP);
    glColor4f(0.2f, 0.2f, 0.2f, 0.2f);
    for (int32_t j = 0; j < count; j++) {
      if (j == 0) {
        glDisable(GL_BLEND);
      } else {
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
      }
      vaneQuad();
    }
  }
  rendertarget = nullptr;
  vanePopall();
}

// A flow field of the kind the scenes pass: smooth, a few hundredths of the screen.
Vector flow(float time, Vector p, float p1, float p2) {
  return {0.1f * p2 * std::sin(2 * std::sin(6.9f * p1 * p.x + 3.9f * time) - 4.0f * p1 * p.y),
          0.1f * p2 * std::sin(2 * std::cos(3.9f * p1 * p.y - 1.3f * time) + 2.7f * p1 * p.x), 0};
}

// Something to copy: the screen covered with a coloured gradient.
void picture() {
  vaneResetstate(nullptr);
  vaneOverlaymode(0);
  vaneNotexture();
  glBegin(GL_QUADS);
  glColor3f(0.1f, 0.2f, 0.9f), glVertex2f(-1, -1);
  glColor3f(0.9f, 0.1f, 0.3f), glVertex2f(1, -1);
  glColor3f(0.8f, 0.9f, 0.1f), glVertex2f(1, 1);
  glColor3f(0.2f, 0.7f, 0.6f), glVertex2f(-1, 1);
  glEnd();
}

}  // namespace

int main() {
  bench::opencontext(1280, 720, 16.0f / 9.0f);
  running = 1;  // no progress bar
  Texture* screen = vaneScreentexture();
  Texlist* pyramid = vaneScreenpyramid();
  std::printf("1280 x 720 on llvmpipe, targets %d x %d, pyramid of %d levels\n", targetwidth,
              targetheight, pyramid->count);

  const int RUNS = 25;
  double base = fastest(RUNS, picture);
  double smear = fastest(RUNS, [&] {
    picture();
    vaneSmear(screen, 1.0f, flow, 32, 16, 16, 1.2f, 0.5f, 3, 0);
  }) - base;
  double smearcpu = fastestcpu(RUNS, [&] {
    picture();
    vaneSmear(screen, 1.0f, flow, 32, 16, 16, 1.2f, 0.5f, 3, 0);
  });
  double smearbare = fastest(RUNS, [&] {
    picture();
    barequads(screen, nullptr, 1, 33);
  }) - base;
  const float white[4] = {1, 1, 1, 1};
  double glow = fastest(RUNS, [&] {
    picture();
    vaneGlow(pyramid, 0, 2.0f, 5, white);
    rendertarget = nullptr;
  }) - base;
  double glowbare = fastest(RUNS, [&] {
    picture();
    barequads(pyramid->textures, pyramid->textures + 1, pyramid->count - 1, 5);
  }) - base;
  double glowsum = fastest(RUNS, [&] {
    picture();
    vaneGlow(pyramid, 0, 2.0f, 5, white);
    rendertarget = nullptr;
    vanePyramidsum(pyramid, 0, 0);
  }) - base;
  double load[3] = {0, 0, 0};
  getloadavg(load, 3);
  std::printf("  fastest of %d runs; load average %.2f %.2f %.2f\n", RUNS, load[0], load[1], load[2]);
  std::printf("  the picture alone                      %7.2f ms\n", base);
  std::printf("  vaneSmear, 33 layers, 32 x 16 grid     %7.2f ms  (bare quads %.2f ms: %.2f times)\n",
              smear, smearbare, smear / smearbare);
  std::printf("    our thread's CPU time until its calls return, picture included: %.2f ms\n",
              smearcpu);
  std::printf("  vaneGlow, 5 taps, %2d levels            %7.2f ms  (bare quads %.2f ms: %.2f times)\n",
              pyramid->count, glow, glowbare, glow / glowbare);
  std::printf("  vaneGlow + vanePyramidsum at 0         %7.2f ms\n", glowsum);

  // What the smear leaves, and what the glow leaves (the frame buffer, then every level), for
  // comparing builds.
  std::vector<uint8_t> bytes(size_t(screenwidth) * screenheight * 4);
  picture();
  vaneSmear(screen, 1.0f, flow, 32, 16, 16, 1.2f, 0.5f, 3, 0);
  glReadPixels(0, 0, screenwidth, screenheight, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
  std::printf("  after vaneSmear: frame buffer %016llx\n",
              static_cast<unsigned long long>(fnv(bytes)));
  picture();
  vaneGlow(pyramid, 0, 2.0f, 5, white);
  rendertarget = nullptr;
  glReadPixels(0, 0, screenwidth, screenheight, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
  uint64_t frame = fnv(bytes), levels = 1469598103934665603ull;
  for (int32_t i = 0; i < pyramid->count; i++) {
    const Texture& t = pyramid->textures[i];
    std::vector<uint8_t> texels(size_t(t.width) * t.height * 4);
    glBindTexture(GL_TEXTURE_2D, t.name);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    levels = fnv(texels, levels);
  }
  std::printf("  after vaneGlow: frame buffer %016llx, pyramid %016llx\n",
              static_cast<unsigned long long>(frame), static_cast<unsigned long long>(levels));
  return 0;
}
