// Scene frames for people to look at, and the scenes' own arithmetic. The frames' times are
// measured by bench_frames, band by band; this program keeps what that does not show:
//
//   bench_scenes [--frames N] [scene ...]   the mean time of a scene's own per-frame arithmetic
//                                           (cameras, paths, grids; no GL), for the scenes that
//                                           list it (default 40 frames)
//   bench_scenes --shot T [T ...]           the frame at demo time T at 1280 x 720, drawn by the
//                                           scene whose band holds T with the timeline's
//                                           arguments and no target, written to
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
#include "core/core.h"
#include "demo/asset_setup.h"
#include "content/common/imageio.h"
#include "demo/landscape.h"
#include "demo/scene_landscape.h"
#include "demo/scene_logo.h"
#include "demo/scenes.h"
#include "demo/sea.h"
#include "geometry/math.h"
#include "render/state.h"

namespace {

constexpr double PI = 3.14159265358979323846;

using Clock = std::chrono::steady_clock;
double ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// A stretch of demo time in which the timeline draws a scene, and the scene's call there (with no
// target: under a transition the scene's own picture).
struct Band {
  double from, to;
  std::function<void(float t)> draw;
};
struct Scene {
  const char* name;
  std::vector<Band> bands;
};

float tunnel_smear(float t) {
  float s = 0.5f + 0.5f * std::sin(float(2 * PI) * t + float(PI / 2 + PI / 8));
  return s * s;
}
float title_time(float t) { return 4.5f - (1.75f * (t - 30.75f)) * (1.75f * (t - 30.75f)); }

// The timeline's calls of each scene, with no target; a demo time in two scenes' bands belongs to
// the first listed.
const std::vector<Scene>& scenes() {
  static const std::vector<Scene> list = {
      {"title",
       {{0.0, 4.5,
         [](float t) { scene_title(t, t, vaneClamp(t), vaneClamp(4 * (t - 4.25f)), nullptr); }},
        {31.0, 31.5, [](float t) {
           scene_title(title_time(t), t, vaneClamp(2 * (31.5f - t)), std::sqrt(vaneClamp(t - 31)),
                       nullptr);
         }}}},
      {"logo",
       {{4.5, 6.5, [](float t) { scene_logo(t - 4.5f, t, 0, vaneEase(t - 4.5f), 1, nullptr); }},
        {6.5, 7.0, [](float t) { scene_logo(t - 4.5f, t, 0, 1, 0, nullptr); }},
        {8.0, 8.5, [](float t) { scene_logo(t - 6.5f, t, 1, 1, 0, nullptr); }},
        {8.5, 10.5,
         [](float t) { scene_logo(t - 6.5f, t, 1, vaneEase(11 - t), 0, nullptr); }}}},
      {"metaballs",
       {{7.0, 8.0, [](float t) { scene_metaballs(t - 6.5f, t, 0, nullptr); }},
        {14.0, 14.9, [](float t) { scene_metaballs(t, t, t - 14, nullptr); }}}},
      {"landscape",
       {{10.5, 13.5,
         [](float t) {
           scene_landscape(t - 0.5f, t, 0, vaneEase(2 * (t - 10.5f)), 1, nullptr);
         }},
        {23.5, 27.0, [](float t) { scene_landscape(t + 0.5f, t, 1, 1, 1, nullptr); }}}},
      {"sunset", {{15.0, 18.75, [](float t) { scene_sunset(t - 15, t, 1, nullptr); }}}},
      {"zoom", {{19.0, 19.5, [](float t) { scene_zoom(t, nullptr); }}}},
      {"valley", {{19.0, 22.25, [](float t) { scene_valley(t - 18, t, nullptr); }}}},
      {"tunnel",
       {{22.25, 23.5, [](float t) {
          scene_tunnel(t, 1, 1.5f - (t - 20.75f) / 8, 1, tunnel_smear(t), nullptr);
        }}}},
      {"lake",
       {{27.0, 30.75, [](float t) { scene_lake(t - 27, t, nullptr); }},
        {30.75, 31.0, [](float t) { scene_lake(t - 27, t, screentex1); }}}},
  };
  return list;
}

// A scene's own per-frame arithmetic at demo time t, without any GL call: what the frame costs
// our CPU before the draws (the shared draws add their normals and colours on top).
struct Arithmetic {
  const char* name;
  std::function<void(float t)> work;
};

const std::vector<Arithmetic>& arithmetic() {
  static float clouds[3 * CLOUD2_POINTS], tube[3 * TUBE_VERTICES], sea[3 * SEA_VERTICES];
  static float grid[3][3 * LANDSCAPE_N * LANDSCAPE_N];
  static int32_t faces[3 * 2 * (LANDSCAPE_N - 1) * (LANDSCAPE_N - 1)];
  static const std::vector<Arithmetic> list = {
      {"landscape",
       [](float t) {
         Flight f = landscape_flight(t + 0.5f, 1);  // the second showing
         landscape_camera(f, 1);
         landscape_clouds(cloudpoints, cloudcount, f.sway, f.drift, clouds);
         landscape_grid(LANDSCAPE_SIZE, LANDSCAPE_N, -2 * f.sway, -2 * f.travel, 0, 0, -40, 0,
                        grid[0], grid[1], grid[2], faces);
       }},
      {"logo",
       [](float t) {
         Blob blobs[LOGO_ROWS * LOGO_COLUMNS];  // the tube's use
         logo_camera(t - 6.5f, logo_cameraindex(t - 6.5f, 1));
         logo_blobs(t - 6.5f, 1, blobs);
         sea_positions(t - 6.5f, 0, 0, sea);
         logo_tube(t - 6.5f, tube);
       }},
  };
  return list;
}

// Mean time of a scene's own arithmetic over its bands, if the scene has it listed.
void timearithmetic(const Scene& scene, int frames) {
  for (const Arithmetic& a : arithmetic()) {
    if (std::strcmp(a.name, scene.name) != 0) continue;
    const Band& band = scene.bands.back();
    Clock::time_point t0 = Clock::now();
    for (int i = 0; i < frames; i++) a.work(float(band.from + (i + 0.5) / frames * (band.to - band.from)));
    std::printf("  %-10s own arithmetic, no GL:            %7.2f ms\n", scene.name,
                ms(t0, Clock::now()) / frames);
  }
}

const Scene* findscene(const char* name) {
  for (const Scene& s : scenes())
    if (std::strcmp(s.name, name) == 0) return &s;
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

void shot(double t) {
  for (const Scene& s : scenes())
    for (const Band& b : s.bands) {
      if (t < b.from || t >= b.to) continue;
      b.draw(float(t));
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
      std::snprintf(name, sizeof name, "/%s_%06.3f.png", s.name, t);
      imageio::writepng(dir + name, flipped.data(), 1280, 720, 4);
      std::printf("%s%s\n", dir.c_str(), name);
      return;
    }
  std::fprintf(stderr, "no scene at %.3f\n", t);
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
      for (const Scene& s : scenes()) std::fprintf(stderr, " %s", s.name);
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
