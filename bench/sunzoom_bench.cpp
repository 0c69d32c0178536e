// Parts of the sunset and zoom flash scenes on llvmpipe, at 640 x 360 and at 1280 x 720: the
// sunset's arithmetic and its clouds drawn alone, the greetings alone, the zoom's arithmetic, and
// update_puff on its own (painting the puff, then the upload of its eight levels); each split into
// the CPU time until the calls return and the GL's remaining work (glFinish). The scenes' whole
// frames are measured with the others' by bench_frames, band by band. Each size runs in a child
// process of its own with the whole asset set-up from the build's package.
//
//   build/bench/bench_sunzoom                 the figures
//   build/bench/bench_sunzoom --frames [DIR]  pictures of the band from 14.9 to 19.5 at
//                                             1280 x 720, composed as the timeline composes them
//                                             (default DIR: build/test-output/sunzoom)
#include <GL/gl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "app/headless.h"
#include "assets/pointsets.h"
#include "content/common/imageio.h"
#include "core/core.h"
#include "demo/asset_setup.h"
#include "demo/scenes.h"
#include "demo/timeline.h"
#include "demo/sunset.h"
#include "demo/zoom.h"
#include "geometry/particles.h"
#include "platform/platform.h"
#include "render/overlay.h"
#include "render/state.h"
#include "render/texture.h"

namespace {

using Clock = std::chrono::steady_clock;
double since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void setup(int width, int height) {
  if (chdir(ONDRISK_BUILD_DIR) != 0) {
    std::fprintf(stderr, "cannot enter %s\n", ONDRISK_BUILD_DIR);
    std::exit(1);
  }
  platform::memory_init();  // as the demo's start-up does
  if (!demo_openheadless(width, height, 16.0f / 9.0f, 0)) {
    std::fprintf(stderr, "no offscreen GL context\n");
    std::exit(1);
  }
  demo_startafterdisplay(MUSIC_NONE);
}

// The frame of the timeline at demo time t, composed as the demo composes it: from 14.9 the zoom
// rendered into screentex1 and added upside down over the sunset and its greetings; after 19
// over the valley, fading in from black.
void band(double t) { timeline_at(float(t)); }

struct Timing {
  double cpu = 0, wait = 0;
  double work = 0;  // CPU time of all the process's threads (llvmpipe's rasterisers included)
};

double processcpu() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

// Mean of `frames` calls of draw(i), each timed until it returns and then until glFinish.
template <typename F>
Timing timed(int frames, F draw) {
  draw(0);  // warm: first-call buffers and the GL's pipelines for new states
  glFinish();
  Timing t;
  for (int i = 0; i < frames; i++) {
    double work = processcpu();
    Clock::time_point start = Clock::now();
    draw(i);
    t.cpu += since(start);
    Clock::time_point gl = Clock::now();
    glFinish();
    t.wait += since(gl);
    t.work += processcpu() - work;
  }
  t.cpu /= frames, t.wait /= frames, t.work /= frames;
  return t;
}

void row(const char* what, Timing t) {
  std::printf("  %-48s %8.2f %8.2f %8.2f %8.2f\n", what, t.cpu, t.wait, t.cpu + t.wait, t.work);
}

void figures(int width, int height) {
  setup(width, height);
  const int frames = 40;
  std::printf("%d x %d (targets %d x %d), %d frames each, mean ms:\n", width, height,
              targetwidth, targetheight, frames);
  GLint depthbits = 0;
  glGetIntegerv(GL_DEPTH_BITS, &depthbits);
  std::printf("%d depth bits. CPU: until the calls return (the screen copies inside a scene wait\n"
              "for the GL's drawing before them); GL wait: glFinish after; work: CPU time of all\n"
              "threads, llvmpipe's included, which the machine's load does not inflate\n",
              depthbits);
  std::printf("  %-48s %8s %8s %8s %8s\n", "", "CPU", "GL wait", "total", "work");
  // Times spread over each band, none repeated, so the clouds and shots vary.
  static float kept[CLOUD2_POINTS * 3], keptcolours[CLOUD2_POINTS * 3], rotations[CLOUD2_POINTS];
  static float randoms[SUNSET_RANDOMS];
  long clouds = 0;
  row("sunset's arithmetic: view, cloud wrap and cull", timed(frames, [&](int i) {
        float a = 3.75f * float(i) / frames;
        Sunsetview v = sunset_view(a);
        clouds += sunset_clouds(cloudpoints2, cloudcolors2, cloudcount2, v.drift, v.travel,
                                randoms, kept, keptcolours, rotations);
      }));
  int kept_now = 0;
  row("sunset's clouds alone: sorted sprites, no passes", timed(frames, [&](int i) {
        float a = 3.75f * float(i) / frames;
        Sunsetview v = sunset_view(a);
        kept_now = sunset_clouds(cloudpoints2, cloudcolors2, cloudcount2, v.drift, v.travel,
                                 randoms, kept, keptcolours, rotations);
        Camera camera = sunset_camera(a, v);
        vaneResetstate(colblack);
        rendertarget = &screenpyramid->textures[0];
        vaneSetcamera(camera);
        vaneDrawparticles(kept, rotations, nullptr, keptcolours, kept_now, camera,
                          cloudspritetex, 11.0f, 1.0f, PF_SORT | PF_ROTATE,
                          RF_ALPHA | RF_NOZWRITE);
        glDisable(GL_ALPHA_TEST);
      }));
  row("draw_greetings alone", timed(frames, [&](int i) {
        draw_greetings(4.0f * float(i) / frames);
      }));
  constexpr int puffs = ZOOM_SHELLS * zoom_pershell(BLOB_POINTS);
  static float puffpositions[puffs * 3], puffcolours[puffs * 3], puffsizes[puffs];
  row("zoom's arithmetic: shells and particles", timed(frames, [&](int i) {
        Zoomview v = zoom_view(0.5f * float(i) / frames);
        zoom_particles(v.p, v.burst, blobpoints, blobweights, blobscales, blobcount,
                       puffpositions, puffcolours, puffsizes);
      }));
  static uint8_t pixels[PUFF_SIZE * PUFF_SIZE * 4];
  row("update_puff: the puff painted (CPU only)", timed(frames, [&](int i) {
        puff_image(0.1f * float(i), colwhite, pixels);
      }));
  row("update_puff: painted, halved and uploaded", timed(frames, [&](int i) {
        update_puff(blanktex128, 0.1f * float(i), colwhite);
      }));
  std::printf("  clouds kept by the sunset: %ld of %d on average\n", clouds / (frames + 1),
              cloudcount2);
}

void frames(const std::string& dir) {
  setup(1280, 720);
  mkdir(dir.c_str(), 0755);
  // The float nearest 14.9 lies below it, in the band before: the first picture is just after.
  const double times[] = {14.905, 14.95, 15.0,  15.3,  15.55, 16.1, 16.4,  16.85, 17.3,
                          18.2,  18.7,  18.76, 18.8,  18.9,  18.99, 19.0, 19.05, 19.2,
                          19.3,  19.45};
  // The screen shows colour only: its alpha, which the additive overlays raise, is left out.
  std::vector<uint8_t> rgb(1280 * 720 * 3), flipped(rgb.size());
  for (double t : times) {
    band(t);
    glFinish();
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 1280, 720, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    for (int y = 0; y < 720; y++)
      std::memcpy(&flipped[size_t(y) * 1280 * 3], &rgb[size_t(719 - y) * 1280 * 3], 1280 * 3);
    char name[64];
    std::snprintf(name, sizeof name, "/band_%.2f.png", t);
    imageio::writepng(dir + name, flipped.data(), 1280, 720, 3);
    std::printf("%s%s\n", dir.c_str(), name);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--frames") == 0) {
    frames(argc > 2 ? argv[2] : std::string(ONDRISK_BUILD_DIR) + "/test-output/sunzoom");
    return 0;
  }
  double load[3] = {0, 0, 0};
  if (getloadavg(load, 3) > 0)
    std::printf("load average %.2f %.2f %.2f, llvmpipe\n", load[0], load[1], load[2]);
  const int sizes[2][2] = {{640, 360}, {1280, 720}};
  for (const auto& s : sizes) {
    std::fflush(stdout);
    pid_t child = fork();
    if (child == 0) {
      figures(s[0], s[1]);
      std::fflush(stdout);
      _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
  }
  return 0;
}
