// Full-screen effects at 1280 x 720 on llvmpipe: the frame time of a 33-layer smear (32 x 16
// grid, as the tunnel scene calls it) and of a five-tap glow over the whole screen pyramid (ten
// levels from 2048 x 1024), each followed by glFinish so the rasteriser's work is counted.
#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/bench_support.h"
#include "assets/texture.h"
#include "core/core.h"
#include "geometry/math.h"
#include "platform/platform.h"
#include "render/overlay.h"
#include "render/passes.h"
#include "render/state.h"

namespace {

// The median time of f with the GL's work finished, in milliseconds.
template <typename F>
double median(int runs, F f) {
  return bench::median(runs, [&] {
    f();
    glFinish();
  });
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

  double base = median(21, picture);
  double smear = median(21, [&] {
    picture();
    vaneSmear(screen, 1.0f, flow, 32, 16, 16, 1.2f, 0.5f, 3, 0);
  }) - base;
  const float white[4] = {1, 1, 1, 1};
  double glow = median(21, [&] {
    picture();
    vaneGlow(pyramid, 0, 2.0f, 5, white);
    rendertarget = nullptr;
  }) - base;
  double glowsum = median(21, [&] {
    picture();
    vaneGlow(pyramid, 0, 2.0f, 5, white);
    rendertarget = nullptr;
    vanePyramidsum(pyramid, 0, 0);
  }) - base;
  std::printf("  the picture alone                      %7.2f ms\n", base);
  std::printf("  vaneSmear, 33 layers, 32 x 16 grid     %7.2f ms\n", smear);
  std::printf("  vaneGlow, 5 taps, %2d levels            %7.2f ms\n", pyramid->count, glow);
  std::printf("  vaneGlow + vanePyramidsum at 0         %7.2f ms\n", glowsum);
  return 0;
}
