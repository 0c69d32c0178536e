// Writes frames of the tunnel scene at 1280 x 720 as PNG, with the arguments the timeline gives
// it, for people to look at: the colour, the alpha mask as grey, and the mask at work over a
// stand-in picture (a blue-to-orange gradient) as the timeline blends it in the band: by the
// tunnel's alpha over the valley where the tunnel renders into a screen copy, the stand-in
// through the tunnel's alpha where another scene is drawn after it, and the tunnel alone where it
// is the only scene.
//
//   build/bench/tunnel_frames [folder] [time ...]
//
// Without times it writes three moments of each band; the folder defaults to
// build/test-output/tunnel.
#include <GL/gl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/headless.h"
#include "core/core.h"
#include "demo/asset_setup.h"
#include "render/texture.h"
#include "bench/bench_timeline.h"
#include "content/common/imageio.h"
#include "demo/scenes.h"
#include "platform/platform.h"

namespace {

constexpr int W = 1280, H = 720;

void write(const std::string& path, const std::vector<uint8_t>& rgba, int components) {
  // GL rows run bottom up; PNG rows top down.
  std::vector<uint8_t> out(size_t(W) * H * components);
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++)
      for (int c = 0; c < components; c++)
        out[(size_t(y) * W + x) * components + c] = rgba[(size_t(H - 1 - y) * W + x) * 4 + c];
  imageio::writepng(path, out.data(), W, H, components);
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder = argc > 1 ? argv[1] : std::string(ONDRISK_BUILD_DIR) + "/test-output/tunnel";
  std::vector<float> times;
  for (int i = 2; i < argc; i++) times.push_back(std::strtof(argv[i], nullptr));
  if (times.empty()) times = {20.9f, 21.25f, 21.6f, 22.3f, 22.9f, 23.2f, 23.7f, 24.15f, 24.6f};
  mkdir(folder.c_str(), 0755);
  if (folder[0] != '/') {
    char cwd[4096];
    if (getcwd(cwd, sizeof(cwd))) folder = std::string(cwd) + "/" + folder;
  }
  if (chdir(ONDRISK_BUILD_DIR) != 0) return 1;
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  platform::Glsurface* surface = demo_openheadless(W, H, 16.0f / 9.0f, 0);
  if (!surface) {
    std::fprintf(stderr, "no offscreen GL context\n");
    return 1;
  }
  demo_startafterdisplay(MUSIC_NONE);

  std::vector<uint8_t> rgba(size_t(W) * H * 4);
  for (float t : times) {
    Framecall c;
    if (!bench::timelinecall(t, OP_TUNNEL, &c)) {
      std::fprintf(stderr, "the timeline draws no tunnel at %.4f\n", double(t));
      continue;
    }
    const bool over = c.tex[0] != SLOT_NONE, alone = bench::scenecount(t) == 1;
    bench::drawcall(c);
    glFinish();
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    char name[64];
    std::snprintf(name, sizeof(name), "/tunnel_%07.4f", t);
    std::string base = folder + name;
    write(base + ".png", rgba, 3);
    std::vector<uint8_t> mask(rgba.size()), blend(rgba.size());
    for (size_t i = 0; i < rgba.size(); i += 4) {
      mask[i] = mask[i + 1] = mask[i + 2] = rgba[i + 3];
      size_t p = i / 4;
      float gx = float(p % W) / W, gy = float(p / W) / H;
      const float under[3] = {40 + 200 * gx, 80 + 60 * gy, 200 - 150 * gx};
      float a = rgba[i + 3] / 255.0f;
      for (int k = 0; k < 3; k++) {
        float tunnel = rgba[i + k];
        // Into a screen copy: the tunnel over the picture by its alpha; under another scene: the
        // picture through the tunnel where its alpha is; alone, not blended by the timeline.
        float v = over ? tunnel * a + under[k] * (1 - a) : under[k] * a + tunnel * (1 - a);
        if (alone) v = tunnel;
        blend[i + k] = uint8_t(v);
      }
    }
    write(base + "_alpha.png", mask, 3);
    write(base + "_blend.png", blend, 3);
    std::printf("%7.4f %s: ramp %.3f distance %.3f amount %.3f smear %.3f -> %s.png\n", t,
                timelinebands[timeline_band(t)].name, c.arg[1], c.arg[2], c.arg[3], c.arg[4],
                base.c_str());
  }
  platform::glsurface_close(surface);
  return 0;
}
