// Texture creation and mipmap chains: throughput of vaneMipmaps and vaneBoxmipmaps (uploads
// included) and the time to create every texture of the asset set-up, in its order, with the
// progress bar drawn at each step. Runs on an offscreen 640 x 480 context (4:3, targets
// 1024 x 512).
//
// The package's 27 images are stood in for by JPEGs written here, at the sizes in the table
// below; the asset names are read through bench_fileopen.cpp.
#include <GL/gl.h>
#include <GL/glext.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/display.h"
#include "app/glcaps.h"
#include "app/headless.h"
#include "app/shell.h"
#include "assets/mipmap.h"
#include "assets/progress.h"
#include "assets/texture.h"
#include "content/common/imageio.h"
#include "geometry/math.h"
#include "platform/platform.h"
#include "render/state.h"

std::string benchassets;  // the folder bench_fileopen.cpp opens names from

namespace {

using Clock = std::chrono::steady_clock;
double since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Image {
  const char* name;
  int width, height;
};
const Image IMAGES[] = {
    {"data/blackenvi.jpg", 128, 128},   {"data/blueenvi5.jpg", 256, 256},
    {"data/cloudshadows.jpg", 256, 256}, {"data/cloudsprite.jpg", 64, 64},
    {"data/envi.jpg", 128, 128},         {"data/flare.jpg", 256, 256},
    {"data/flare1.jpg", 64, 64},         {"data/flare2.jpg", 128, 128},
    {"data/frame.jpg", 256, 256},        {"data/frame2.jpg", 256, 256},
    {"data/grid.jpg", 64, 64},           {"data/ground.jpg", 256, 256},
    {"data/ground2.jpg", 256, 256},      {"data/horizon2.jpg", 16, 256},
    {"data/invenvi.jpg", 128, 128},      {"data/neuropol.jpg", 512, 512},
    {"data/neuropol_a.jpg", 512, 512},   {"data/noise.jpg", 512, 512},
    {"data/raidat.jpg", 64, 64},         {"data/redenvi.jpg", 128, 128},
    {"data/sky2b.jpg", 512, 256},        {"data/sky3.jpg", 256, 128},
    {"data/sky4.jpg", 256, 128},         {"data/skyclouds3.jpg", 512, 256},
    {"data/space.jpg", 512, 512},        {"data/sun.jpg", 128, 128},
    {"data/sunsetenvi.jpg", 256, 256},
};

void writeimages() {
  for (const Image& image : IMAGES) {
    std::vector<uint8_t> rgb(size_t(image.width) * image.height * 3);
    for (int y = 0; y < image.height; y++)
      for (int x = 0; x < image.width; x++) {
        uint8_t* p = &rgb[(size_t(y) * image.width + x) * 3];
        int grain = vaneRand() & 63;
        p[0] = uint8_t((x * 255 / image.width + grain) & 255);
        p[1] = uint8_t((y * 255 / image.height + grain) & 255);
        p[2] = uint8_t(((x ^ y) + grain) & 255);
      }
    std::filesystem::path path = std::filesystem::path(benchassets) / image.name;
    std::filesystem::create_directories(path.parent_path());
    imageio::writejpeg(path.string(), rgb.data(), image.width, image.height, 85);
  }
}

// The shaping callbacks of the asset set-up, as the loads below use them.
uint32_t clampbyte(int v) { return uint32_t(vaneClampbyte(v)); }
uint32_t pix_white(uint32_t p) { return (p & 0xFF000000u) | 0x00FFFFFFu; }
uint32_t pix_fadealpha(uint32_t p) {
  return (p & 0x00FFFFFFu) | clampbyte(255 - 4 * int(p & 255)) << 24;
}
uint32_t pix_cutalpha(uint32_t p) {
  return (p & 0x00FFFFFFu) | clampbyte(3 * int(p & 255) - 384) << 24;
}
uint32_t pix_invert(uint32_t p) { return (~p & 0x00FFFFFFu) | 0xFF000000u; }
uint32_t pix_contrast(uint32_t p) {
  uint32_t out = 0xFF000000u;
  for (int c = 0; c < 3; c++) out |= clampbyte(2 * int((p >> (8 * c)) & 255) - 256) << (8 * c);
  return out;
}

struct Row {
  const char* what;
  std::function<void()> make;
};

void createall() {
  const float clear[4] = {1, 1, 1, 0};
  auto load = [](const char* c, const char* a, Pixelfunc f, float sa, float sb) {
    return [=] { vaneLoadtexture(c, a, f, sa, sb, 1, 0); };
  };
  const Row rows[] = {
      {"display: solid 128 x 128", [] { vaneSolidtexture(128, 128, 0, 0, 0, 0, 1, 1, 1, 0); }},
      {"display: solid 128 x 128", [] { vaneSolidtexture(128, 128, 0, 0, 0, 0, 1, 1, 1, 0); }},
      {"solid 2 x 2", [] { vaneSolidtexture(2, 2, 255, 255, 255, 255, 1, 1, 1, 0); }},
      {"blank 128 x 128", [] { vaneBlanktexture(128, 128, 1, 1, 1, 0); }},
      {"noise 256 x 256", [] { vaneNoisetexture(256, 256, 180, 255, 2, 2, 1, 0); }},
      {"noise.jpg cutalpha", load("data/noise.jpg", nullptr, pix_cutalpha, 1, 1)},
      {"blank 64 x 16", [] { vaneBlanktexture(64, 16, 1, 1, 1, 0); }},
      {"blank 64 x 64", [] { vaneBlanktexture(64, 64, 1, 1, 1, 0); }},
      {"blank 16 x 64", [] { vaneBlanktexture(16, 64, 1, 1, 1, 0); }},
      {"blank 32 x 32", [] { vaneBlanktexture(32, 32, 0.03125f, 0.03125f, 0.03125f, 0); }},
      {"skyclouds3.jpg", load("data/skyclouds3.jpg", nullptr, nullptr, 2, 1)},
      {"sky2b.jpg", load("data/sky2b.jpg", nullptr, nullptr, 3, 1)},
      {"sky3.jpg", load("data/sky3.jpg", nullptr, nullptr, 3, 1)},
      {"sky4.jpg", load("data/sky4.jpg", nullptr, nullptr, 3, 1)},
      {"sun.jpg colour + alpha", load("data/sun.jpg", "data/sun.jpg", nullptr, 1, 1)},
      {"space.jpg", load("data/space.jpg", nullptr, nullptr, 1, 1)},
      {"flare.jpg", load("data/flare.jpg", nullptr, nullptr, 1, 1)},
      {"flare1.jpg fadealpha", load("data/flare1.jpg", nullptr, pix_fadealpha, 1, 1)},
      {"flare2.jpg alpha, white", load(nullptr, "data/flare2.jpg", pix_white, 1, 1)},
      {"ground.jpg", load("data/ground.jpg", nullptr, nullptr, 1, 1)},
      {"ground2.jpg", load("data/ground2.jpg", nullptr, nullptr, 1, 1)},
      {"grid.jpg", load("data/grid.jpg", nullptr, nullptr, 1, 1)},
      {"grid.jpg invert", load("data/grid.jpg", nullptr, pix_invert, 1, 1)},
      {"cloudshadows.jpg", load("data/cloudshadows.jpg", nullptr, nullptr, 1, 1)},
      {"cloudsprite.jpg alpha", load(nullptr, "data/cloudsprite.jpg", nullptr, 1, 1)},
      {"blank 128 x 64", [] { vaneBlanktexture(128, 64, 1, 1, 1, 0); }},
      {"horizon2.jpg", load("data/horizon2.jpg", nullptr, nullptr, 1, 1)},
      {"envi.jpg", load("data/envi.jpg", nullptr, nullptr, 1, 1)},
      {"envi.jpg contrast", load("data/envi.jpg", nullptr, pix_contrast, 1, 1)},
      {"invenvi.jpg", load("data/invenvi.jpg", nullptr, nullptr, 1, 1)},
      {"blueenvi5.jpg", load("data/blueenvi5.jpg", nullptr, nullptr, 1, 1)},
      {"sunsetenvi.jpg", load("data/sunsetenvi.jpg", nullptr, nullptr, 1, 1)},
      {"redenvi.jpg", load("data/redenvi.jpg", nullptr, nullptr, 1, 1)},
      {"blackenvi.jpg", load("data/blackenvi.jpg", nullptr, nullptr, 1, 1)},
      {"raidat.jpg", load("data/raidat.jpg", nullptr, nullptr, 1, 1)},
      {"frame.jpg", load("data/frame.jpg", nullptr, nullptr, 1, 1)},
      {"frame2.jpg", load("data/frame2.jpg", nullptr, nullptr, 1, 1)},
      {"neuropol.jpg + neuropol_a.jpg (the font's texture)",
       load("data/neuropol.jpg", "data/neuropol_a.jpg", nullptr, 1, 1)},
      {"screen pyramid", [] { vaneScreenpyramid(); }},
      {"screen texture 1", [] { vaneScreentexture(); }},
      {"screen texture 2", [] { vaneScreentexture(); }},
      {"screen texture 3", [] { vaneScreentexture(); }},
      {"screen list of 4", [&] { vaneScreenlist(4, clear); }},
      {"blank 256 x 128", [] { vaneBlanktexture(256, 128, 1, 1, 1, TF_NOMIPMAP); }},
      {"blank 512 x 256", [] { vaneBlanktexture(512, 256, 1, 1, 1, TF_NOMIPMAP); }},
  };
  std::printf("\nCreating the start-up's textures in order (progress bar drawn at each step):\n");
  double total = 0;
  for (const Row& row : rows) {
    auto start = Clock::now();
    row.make();
    glFinish();
    double ms = since(start);
    total += ms;
    std::printf("  %-52s %8.2f ms\n", row.what, ms);
  }
  std::printf("  %-52s %8.2f ms (%d progress steps)\n", "all textures", total, progresscount);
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
  platform::Glsurface* surface = demo_openheadless(640, 480, 4.0f / 3.0f, 0);
  if (!surface) {
    std::fprintf(stderr, "no offscreen GL context\n");
    return 1;
  }

  std::string folder = (std::filesystem::temp_directory_path() / "ondrisk-bench-XXXXXX").string();
  if (!mkdtemp(folder.data())) return 1;
  benchassets = folder;
  writeimages();

  std::printf("Mipmap chains (every level uploaded; %s):\n",
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  for (int size : {32, 64, 128, 256})
    throughput("vaneMipmaps", size, size, vaneMipmaps);
  const std::pair<int, int> boxsizes[] = {{64, 16}, {16, 64}, {128, 128}, {256, 256}};
  for (auto [w, h] : boxsizes)
    throughput("vaneBoxmipmaps", w, h, vaneBoxmipmaps);

  createall();

  std::filesystem::remove_all(folder);
  platform::glsurface_close(surface);
  return 0;
}
