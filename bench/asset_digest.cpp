// Not a benchmark: the precalc's output in a few lines, to compare before and after a change that
// must not change it. Runs the real start-up steps (the display set-up's two textures and the
// asset set-up) on an offscreen 640 x 480 context at 4:3, then prints FNV-1a digests of every
// point set, the noise permutation, the colours of the shadowed clouds, the random generator's
// state afterwards, every level of every GL texture, read back, and the last progress bar
// drawn. Two builds whose lines agree made the same precalc.
//
// Run from anywhere: it works in the build folder, where datafile.dat lies.
#include <GL/gl.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "assets/noise.h"
#include "assets/pointsets.h"
#include "bench/bench_support.h"
#include "core/core.h"
#include "core/math.h"
#include "demo/asset_setup.h"
#include "render/progress.h"
#include "render/texture.h"

namespace {

uint64_t fnv(const void* data, size_t bytes, uint64_t h = 1469598103934665603ull) {
  const auto* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < bytes; i++) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

void line(const char* what, const void* data, size_t bytes) {
  std::printf("%-28s %016llx\n", what, static_cast<unsigned long long>(fnv(data, bytes)));
}

}  // namespace

int main() {
  bench::enterbuild();
  platform::Glsurface* surface = bench::opencontext(640, 480, 4.0f / 3.0f);
  // The last bar drawn (the 54th step), still in the front buffer's copy: read the back buffer,
  // which the swap left as it was on this surface, only as a whole, before the black frame.
  std::vector<uint8_t> screen(size_t(screenwidth) * screenheight * 4);
  demo_startafterdisplay(MUSIC_NONE, [&](Startstage stage, int32_t row) {
    if (stage == START_ASSETROW && row == ASSET_ROWS - 1)
      glReadPixels(0, 0, screenwidth, screenheight, GL_RGBA, GL_UNSIGNED_BYTE, screen.data());
  });

  line("cloudpoints", cloudpoints, sizeof(float) * 3 * size_t(cloudcount));
  line("cloudcolors", cloudcolors, sizeof(float) * 3 * size_t(cloudcount));
  line("cloudpoints2", cloudpoints2, sizeof(float) * 3 * size_t(cloudcount2));
  line("cloudcolors2", cloudcolors2, sizeof(float) * 3 * size_t(cloudcount2));
  line("blobpoints", blobpoints, sizeof(float) * 3 * size_t(blobcount));
  line("blobweights", blobweights, sizeof(float) * size_t(blobcount));
  line("blobscales", blobscales, sizeof(float) * size_t(blobcount));
  line("swirlpoints", swirlpoints, sizeof(float) * 3 * size_t(swirlcount));
  line("swirlweights", swirlweights, sizeof(float) * size_t(swirlcount));
  line("swirlscales", swirlscales, sizeof(float) * size_t(swirlcount));
  line("noiseperm", noiseperm, sizeof noiseperm);
  int32_t next[4] = {vaneRand(), vaneRand(), vaneRand(), vaneRand()};
  line("random state (next draws)", next, sizeof next);
  std::printf("%-28s %d\n", "progress steps", int(progresscount));
  line("frame buffer after the bar", screen.data(), screen.size());

  // Every texture name the set-up made, every level, read back as RGBA bytes.
  uint64_t all = 1469598103934665603ull;
  int textures = 0, levels = 0;
  for (GLuint name = 1; name < 4096; name++) {
    if (!glIsTexture(name)) continue;
    glBindTexture(GL_TEXTURE_2D, name);
    uint64_t one = 1469598103934665603ull;
    GLint w = 0, h = 0;
    int level = 0;
    for (;; level++) {
      glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &w);
      glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &h);
      if (w == 0 || h == 0) break;
      std::vector<uint8_t> texels(size_t(w) * h * 4);
      glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
      one = fnv(texels.data(), texels.size(), one);
      one = fnv(&w, sizeof w, one);
      one = fnv(&h, sizeof h, one);
    }
    std::printf("texture %-4u levels %-2d      %016llx\n", name, level,
                static_cast<unsigned long long>(one));
    all = fnv(&one, sizeof one, all);
    textures++;
    levels += level;
  }
  std::printf("%d textures, %d levels, all  %016llx\n", textures, levels,
              static_cast<unsigned long long>(all));
  platform::glsurface_close(surface);
  return 0;
}
