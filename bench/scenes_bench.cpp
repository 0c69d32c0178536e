// Scene frames for people to look at, and the scenes' own arithmetic. The frames' times are
// measured by bench_frames, band by band; this program keeps what that does not show:
//
//   bench_scenes [--frames N] [scene ...]   the mean time of a scene's own per-frame arithmetic
//                                           (cameras, paths, grids; no GL), for the scenes that
//                                           list it (default 40 frames)
//   bench_scenes --shot T [T ...]           the frame at demo time T at 1280 x 720, drawn by the
//                                           scene the timeline shows at T with its arguments
//                                           and no target, written to
//                                           test-output/shots/<scene>_<T>.png
//
// Each runs in a child process with its own context and the whole asset set-up (render targets
// are sized by the surface the set-up sees).
#include <GL/gl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/headless.h"
#include "bench/bench_timeline.h"
#include "core/core.h"
#include "demo/asset_setup.h"
#include "content/common/imageio.h"
#include "core/math.h"
#include "demo/landscape.h"
#include "demo/scene_landscape.h"
#include "demo/scene_logo.h"
#include "demo/scenes.h"
#include "demo/sea.h"
#include "render/state.h"

namespace {

using Clock = std::chrono::steady_clock;
double ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// A scene with the stretches of demo time in which the timeline draws it, read from the timeline.
struct Scene {
  std::string name;  // the scene's function without "scene_"
  Callop op;
  std::vector<bench::Span> bands;
};

const std::vector<Scene>& scenes() {
  static const std::vector<Scene> list = [] {
    std::vector<Scene> l;
    for (Callop op : {OP_TITLE, OP_LOGO, OP_METABALLS, OP_LANDSCAPE, OP_SUNSET, OP_ZOOM, OP_VALLEY,
                      OP_TUNNEL, OP_LAKE})
      l.push_back({timeline_opname(op) + 6, op, bench::timelinespans(op)});
    return l;
  }();
  return list;
}

// A scene's own per-frame arithmetic at scene time x (the timeline's first argument), without
// any GL call: what the frame costs our CPU before the draws (the shared draws add their normals
// and colours on top).
struct Arithmetic {
  const char* name;
  std::function<void(float x)> work;
};

const std::vector<Arithmetic>& arithmetic() {
  static float clouds[3 * CLOUD2_POINTS], tube[3 * TUBE_VERTICES], sea[3 * SEA_VERTICES];
  static float grid[3][3 * LANDSCAPE_N * LANDSCAPE_N];
  static int32_t faces[3 * 2 * (LANDSCAPE_N - 1) * (LANDSCAPE_N - 1)];
  static const std::vector<Arithmetic> list = {
      {"landscape",
       [](float x) {
         Flight f = landscape_flight(x, 1);  // the second showing
         landscape_camera(f, 1);
         landscape_clouds(cloudpoints, cloudcount, f.sway, f.drift, clouds);
         landscape_grid(LANDSCAPE_SIZE, LANDSCAPE_N, -2 * f.sway, -2 * f.travel, 0, 0, -40, 0,
                        grid[0], grid[1], grid[2], faces);
       }},
      {"logo",
       [](float x) {
         Blob blobs[LOGO_ROWS * LOGO_COLUMNS];  // the tube's use
         logo_camera(x, logo_cameraindex(x, 1));
         logo_blobs(x, 1, blobs);
         sea_positions(x, 0, 0, sea);
         logo_tube(x, tube);
       }},
  };
  return list;
}

// Mean time of a scene's own arithmetic over the last stretch of the timeline that draws it, if
// the scene has it listed.
void timearithmetic(const Scene& scene, int frames) {
  for (const Arithmetic& a : arithmetic()) {
    if (scene.name != a.name || scene.bands.empty()) continue;
    const bench::Span& band = scene.bands.back();
    std::vector<float> x(size_t(frames), 0.0f);
    for (int i = 0; i < frames; i++) {
      Framecall call{scene.op};
      bench::timelinecall(float(band.from + (i + 0.5) / frames * (band.to - band.from)), scene.op,
                          &call);
      x[size_t(i)] = call.arg[0];
    }
    Clock::time_point t0 = Clock::now();
    for (int i = 0; i < frames; i++) a.work(x[size_t(i)]);
    std::printf("  %-10s own arithmetic, no GL:            %7.2f ms\n", scene.name.c_str(),
                ms(t0, Clock::now()) / frames);
  }
}

const Scene* findscene(const char* name) {
  for (const Scene& s : scenes())
    if (s.name == name) return &s;
  return nullptr;
}

// Opens the surface and runs the whole asset set-up from the build's package.
bool setup(int width, int height) {
  platform::memory_init();  // as the demo's start-up does
  if (!demo_openheadless(width, height, 16.0f / 9.0f, 0)) {
    std::fprintf(stderr, "no offscreen GL context\n");
    return false;
  }
  if (chdir(ONDRISK_BUILD_DIR) != 0) {
    std::fprintf(stderr, "cannot enter %s\n", ONDRISK_BUILD_DIR);
    return false;
  }
  demo_startafterdisplay(MUSIC_NONE);
  return true;
}

// The picture at demo time t is the scene the timeline draws last with no screen copy (under a
// crossfade, where both render into copies, the first); it is drawn with its timeline arguments.
void shot(double t) {
  Framecalls frame;
  timeline_calls(float(t), &frame);
  const Framecall* chosen = nullptr;
  for (int32_t i = 0; i < frame.count; i++) {
    const Framecall& c = frame.calls[i];
    if (c.op > OP_LAKE) continue;
    if (!chosen || (c.tex[0] == SLOT_NONE)) chosen = &c;
  }
  if (!chosen) {
    std::fprintf(stderr, "no scene at %.3f\n", t);
    return;
  }
  bench::drawcall(*chosen, false);
  glFinish();
  std::vector<uint8_t> rgba(size_t(1280) * 720 * 4), flipped(rgba.size());
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, 1280, 720, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  for (int y = 0; y < 720; y++)
    std::memcpy(&flipped[size_t(y) * 1280 * 4], &rgba[size_t(719 - y) * 1280 * 4], 1280 * 4);
  std::string dir = std::string(ONDRISK_BUILD_DIR) + "/test-output/shots";
  std::string mk = "mkdir -p '" + dir + "'";
  if (std::system(mk.c_str()) != 0) return;
  char name[64];
  std::snprintf(name, sizeof name, "/%s_%06.3f.png", timeline_opname(chosen->op) + 6, t);
  imageio::writepng(dir + name, flipped.data(), 1280, 720, 4);
  std::printf("%s%s\n", dir.c_str(), name);
}

// Runs body in a child process and waits for it, so that each size has a fresh context.
void inchild(const std::function<void()>& body) {
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid == 0) {
    body();
    std::fflush(stdout);
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 40;
  std::vector<const Scene*> chosen;
  std::vector<double> shots;
  for (int i = 1; i < argc; i++) {
    if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
      frames = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--shot") == 0) {
      while (i + 1 < argc && argv[i + 1][0] != '-') shots.push_back(std::atof(argv[++i]));
    } else if (const Scene* s = findscene(argv[i])) {
      chosen.push_back(s);
    } else {
      std::fprintf(stderr, "unknown scene %s; the scenes are:", argv[i]);
      for (const Scene& s : scenes()) std::fprintf(stderr, " %s", s.name.c_str());
      std::fprintf(stderr, "\n");
      return 1;
    }
  }
  if (!shots.empty()) {
    inchild([&] {
      if (!setup(1280, 720)) return;
      for (double t : shots) shot(t);
    });
    return 0;
  }
  if (chosen.empty())
    for (const Scene& s : scenes()) chosen.push_back(&s);
  double load[3] = {0, 0, 0};
  if (getloadavg(load, 3) == 3)
    std::printf("Scenes' own arithmetic per frame, %d frames, no GL; load average %.2f %.2f %.2f\n",
                frames, load[0], load[1], load[2]);
  inchild([&] {
    if (!setup(640, 360)) return;
    for (const Scene* s : chosen) timearithmetic(*s, frames);
  });
  return 0;
}
