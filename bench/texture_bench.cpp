// Texture creation and mipmap chains: throughput of vaneMipmaps and vaneBoxmipmaps (uploads
// included) and the time to create every texture of the asset set-up, in its order, with the
// progress bar drawn at each step. Runs on an offscreen 640 x 480 context (4:3, targets
// 1024 x 512).
//
// The textures are read from the build's datafile.dat, as the demo reads them.
#include <GL/gl.h>
#include <GL/glext.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/bench_support.h"
#include "assets/mipmap.h"
#include "assets/progress.h"
#include "assets/texture.h"
#include "core/core.h"
#include "demo/asset_setup.h"
#include "geometry/math.h"
#include "platform/platform.h"
#include "render/state.h"

namespace {

using bench::Clock;
using bench::since;

// Every texture row of the asset set-up, in its order, from the real package, with the progress
// bar drawn at each step.
void createall() {
  std::printf("\nCreating the start-up's textures in order (progress bar drawn at each step):\n");
  double total = 0;
  int made = 0;
  for (int row = 0; row < ASSET_ROWS; row++) {
    const Assetrow& r = assetrows[row];
    if (!std::strstr(r.kind, "texture") && !std::strstr(r.kind, "render target")) continue;
    auto start = Clock::now();
    r.make();
    glFinish();
    double ms = since(start);
    total += ms;
    made++;
    std::printf("  row %2d  %-22s %8.2f ms\n", row + 1, r.kind, ms);
  }
  std::printf("  %d texture rows: %.2f ms (%d progress steps drawn)\n", made, total, progresscount);
}

// Runs make(pixels) on fresh copies of a w x h buffer until about 0.5 s have passed.
template <typename F>
void throughput(const char* what, int w, int h, F make) {
  std::vector<uint8_t> source(size_t(w) * h * 4);
  for (uint8_t& b : source) b = uint8_t(vaneRand());
  std::vector<uint8_t> work;
  GLuint name;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  int calls = 0;
  double ms = 0;
  while (ms < 500 || calls < 3) {
    work = source;
    auto start = Clock::now();
    make(w, h, work.data());
    glFinish();
    ms += since(start);
    calls++;
  }
  glDeleteTextures(1, &name);
  double per = ms / calls;
  std::printf("  %-16s %4d x %-4d %9.3f ms/call %9.2f Mtexel/s (level 0)\n", what, w, h, per,
              double(w) * h / per / 1000.0);
}

}  // namespace

int main() {
  bench::enterbuild();
  platform::Glsurface* surface = bench::opencontext(640, 480, 4.0f / 3.0f);

  std::printf("Mipmap chains (every level uploaded; %s):\n",
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  for (int size : {32, 64, 128, 256})
    throughput("vaneMipmaps", size, size, vaneMipmaps);
  const std::pair<int, int> boxsizes[] = {{64, 16}, {16, 64}, {128, 128}, {256, 256}};
  for (auto [w, h] : boxsizes)
    throughput("vaneBoxmipmaps", w, h, vaneBoxmipmaps);

  createall();

  platform::glsurface_close(surface);
  return 0;
}
