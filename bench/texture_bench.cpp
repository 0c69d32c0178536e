// Texture creation and mipmap chains: throughput of vaneMipmaps and vaneBoxmipmaps (uploads
// included), vaneMipmaps beside the former chain that filtered every source position and kept
// half (with a check that both upload the same bytes at every level), and the time to create
// every texture of the asset set-up, in its order, with the progress bar drawn at each step. Runs on an offscreen 640 x 480 context (4:3, targets
// 1024 x 512).
//
// The textures are read from the build's datafile.dat, as the demo reads them.
#include <GL/gl.h>
#include <GL/glext.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "assets/scratch.h"
#include "bench/bench_support.h"
#include "core/core.h"
#include "core/math.h"
#include "demo/asset_setup.h"
#include "platform/platform.h"
#include "render/mipmap.h"
#include "render/progress.h"
#include "render/state.h"
#include "render/texture.h"

namespace {

using bench::Clock;
using bench::since;

// ---- the former windowed-sinc chain, kept to compare with --------------------------------------
// One channel at a time; each pass filters at every source position, tap by tap over the whole
// line into an accumulator, then keeps every second sample.
namespace former {

constexpr int TAPS = 16;

void kernel(float k[TAPS]) {
  const float pi = 3.14159265358979323846f;
  float sum = 0.0f;
  for (int i = 0; i < TAPS; i++) {
    float x = float(i) - 7.5f;
    float u = std::fabs(x * pi / 2.2f);
    float sinc = u < 0.0001f ? 1.0f : std::sin(u) / u;
    float window = std::cos(x * pi / 16.0f);
    k[i] = sinc * window * window;
    sum += k[i];
  }
  float scale = 1.0f / sum;
  for (int i = 0; i < TAPS; i++) k[i] *= scale;
}

void halve(const float* k, float* v, int32_t count, int32_t length, int32_t step, int32_t stride,
           float* acc) {
  int32_t acclength = length + TAPS;
  std::memset(acc, 0, sizeof(float) * size_t(acclength) * size_t(count));
  for (int t = 0; t < TAPS; t++)
    for (int32_t line = 0; line < count; line++) {
      const float* source = v + size_t(line) * stride;
      float* target = acc + size_t(line) * acclength + t;
      for (int32_t i = 0; i < length; i++) target[i] += k[t] * source[size_t(i) * step];
    }
  for (int32_t line = 0; line < count; line++) {
    float* out = v + size_t(line) * stride;
    const float* in = acc + size_t(line) * acclength + TAPS / 2;
    for (int32_t j = 0; j < length / 2; j++) out[size_t(j) * step] = in[2 * j];
  }
}

uint8_t tobyte(float v, bool colour) {
  if (v < 0.0f) return 0;
  float scaled = (colour ? std::sqrt(v) : v) * 255.9f;
  return scaled >= 255.0f ? 255 : uint8_t(scaled);
}

void mipmaps(int32_t width, int32_t height, uint8_t* pixels) {
  float k[TAPS];
  kernel(k);
  void* mark = tempmalloc(0);
  float* v = static_cast<float*>(tempmalloc(uint32_t(sizeof(float) * width * height)));
  float* acc = static_cast<float*>(tempmalloc(uint32_t(sizeof(float) * (width + TAPS) * (height + TAPS))));
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  int32_t w = width, h = height;
  for (int level = 1;; level++) {
    int32_t w2 = w > 1 ? w / 2 : 1, h2 = h > 1 ? h / 2 : 1;
    for (int c = 0; c < 4; c++) {
      bool colour = c < 3;
      for (int32_t i = 0; i < w * h; i++) {
        float f = float(pixels[size_t(i) * 4 + c]) / 255.0f;
        v[i] = colour ? f * f : f;
      }
      if (h > 1) halve(k, v, w, h, w, 1, acc);
      if (w > 1) halve(k, v, h2, w, 1, w, acc);
      for (int32_t y = 0; y < h2; y++)
        for (int32_t x = 0; x < w2; x++)
          pixels[(size_t(y) * w2 + x) * 4 + c] = tobyte(v[size_t(y) * w + x], colour);
    }
    glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, w2, h2, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    if (w2 <= 1 && h2 <= 1) break;
    w = w2;
    h = h2;
  }
  tmpfree(mark);
}

}  // namespace former

// Every level of the bound texture, read back.
std::vector<uint8_t> levels() {
  std::vector<uint8_t> all;
  for (int level = 0;; level++) {
    GLint w = 0, h = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &h);
    if (w == 0 || h == 0) break;
    size_t at = all.size();
    all.resize(at + size_t(w) * h * 4);
    glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, all.data() + at);
  }
  return all;
}

// Both chains on random pictures of every shape from 1 x 1 to 256 x 256 (powers of two), bright,
// dark and mixed: every level's bytes must agree. Prints how many pictures and levels agreed.
void compareformer() {
  int pictures = 0, differing = 0;
  size_t bytes = 0;
  GLuint names[2];
  glGenTextures(2, names);
  for (int lw = 0; lw <= 8; lw++)
    for (int lh = 0; lh <= 8; lh++)
      for (int kind = 0; kind < 3; kind++) {
        int w = 1 << lw, h = 1 << lh;
        std::vector<uint8_t> source(size_t(w) * h * 4);
        for (uint8_t& b : source) {
          int r = vaneRand() & 255;
          b = uint8_t(kind == 0 ? r : kind == 1 ? r / 8 : (r < 128 ? 0 : 255));
        }
        std::vector<uint8_t> work = source;
        glBindTexture(GL_TEXTURE_2D, names[0]);
        former::mipmaps(w, h, work.data());
        std::vector<uint8_t> a = levels();
        work = source;
        glBindTexture(GL_TEXTURE_2D, names[1]);
        vaneMipmaps(w, h, work.data());
        std::vector<uint8_t> b = levels();
        pictures++;
        bytes += a.size();
        if (a != b) {
          differing++;
          std::printf("  DIFFERENT: %d x %d, kind %d\n", w, h, kind);
        }
      }
  glDeleteTextures(2, names);
  std::printf("  vaneMipmaps against the former chain: %d pictures (1 x 1 to 256 x 256), %zu bytes "
              "of levels, %d differing\n", pictures, bytes, differing);
}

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
  double load[3] = {};
  if (getloadavg(load, 3) == 3)
    std::printf("Load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
  bench::enterbuild();
  platform::Glsurface* surface = bench::opencontext(640, 480, 4.0f / 3.0f);

  std::printf("Mipmap chains (every level uploaded; %s):\n",
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  for (int size : {32, 64, 128, 256}) {
    throughput("former chain", size, size, former::mipmaps);
    throughput("vaneMipmaps", size, size, vaneMipmaps);
  }
  compareformer();
  const std::pair<int, int> boxsizes[] = {{64, 16}, {16, 64}, {128, 128}, {256, 256}};
  for (auto [w, h] : boxsizes)
    throughput("vaneBoxmipmaps", w, h, vaneBoxmipmaps);

  createall();

  platform::glsurface_close(surface);
  return 0;
}
