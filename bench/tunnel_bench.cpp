// The tunnel scene on llvmpipe: the time to build its shape at full growth (and at the other
// amounts, to show the building stays linear in the mesh), and the scene's mean frame time at
// 640 x 360 and 1280 x 720 over its three bands, split into the CPU time of the call and the wait
// for the GL to finish it (glFinish after). Each size runs in a child process of its own, with its
// own context and the whole asset set-up from the build's package. On llvmpipe every screen copy
// waits for the drawing before it, so most of the GL's work shows in the CPU time of the call; the
// scene's own arithmetic is timed apart, without the GL.
#include <GL/gl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/core.h"
#include "app/headless.h"
#include "demo/asset_setup.h"
#include "assets/texture.h"
#include "bench/tunnel_bands.h"
#include "demo/kopu.h"
#include "demo/scene_tunnel.h"
#include "demo/scenes.h"
#include "platform/platform.h"

namespace {

using Clock = std::chrono::steady_clock;
double since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void shapebuilds() {
  std::printf("Shape builds (cube, extrusions, triangulation, two subdivisions, smoothing, "
              "normals), median of 201:\n");
  for (float c : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
    std::vector<double> times;
    int32_t triangles = 0;
    for (int i = 0; i < 201; i++) {
      Clock::time_point start = Clock::now();
      Kopu* k = shape_make(c);
      times.push_back(since(start));
      triangles = k->trianglecount;
      kopu_free(k);
    }
    std::sort(times.begin(), times.end());
    double ms = times[times.size() / 2];
    std::printf("  amount %.2f: %5d triangles  %7.3f ms  (%.0f ns a triangle)\n", c, triangles, ms,
                ms * 1e6 / triangles);
  }
}

// The scene's own arithmetic per frame, without the GL: the flare stream (from 22.75), the shape
// at the frame's amount and the tunnel's rings, over the frames the frame timing below draws.
constexpr int FRAMES = 85;  // one frame every 0.05 pattern from 20.75 to 24.95
float frametime(int i) { return 20.75f + 0.05f * float(i); }

void arithmetic() {
  static float flarepositions[TUNNEL_FLARES * 3], flaresizes[TUNNEL_FLARES];
  constexpr int vertices = (2 * TUNNEL_HALFRINGS + 1) * TUNNEL_SIDES;
  static float positions[vertices * 3], texcoords[vertices * 3];
  static int32_t faces[4 * TUNNEL_SIDES * TUNNEL_HALFRINGS * 3];
  double flares = 0, shapes = 0, rings = 0;
  for (int i = 0; i < FRAMES; i++) {
    float t = frametime(i);
    Tunnelcall c = tunnel_call(t);
    Clock::time_point start = Clock::now();
    if (tunnel_flaring(t)) tunnel_flares(t, flarepositions, flaresizes);
    flares += since(start);
    start = Clock::now();
    kopu_free(shape_make(c.amount));
    shapes += since(start);
    start = Clock::now();
    tunnel_mesh(t, TUNNEL_SPEED * t, TUNNEL_SCALE, TUNNEL_SIDES, TUNNEL_HALFRINGS, TUNNEL_SPACING,
                positions, texcoords, faces);
    rings += since(start);
  }
  std::printf("The scene's arithmetic per frame, mean of the same %d frames: flares %.3f ms, shape "
              "%.3f ms, tunnel rings %.3f ms, together %.3f ms\n",
              FRAMES, flares / FRAMES, shapes / FRAMES, rings / FRAMES,
              (flares + shapes + rings) / FRAMES);
}

// Frames spread evenly over the three bands, each timed twice: until scene_tunnel returns (CPU)
// and until glFinish returns after it (the GL's wait).
void frames(int width, int height) {
  platform::Glsurface* surface = demo_openheadless(width, height, 16.0f / 9.0f, 0);
  if (!surface) {
    std::fprintf(stderr, "no offscreen GL context\n");
    std::exit(1);
  }
  vaneDisplaytextures();
  vaneSetupassets();
  running = 1;

  for (int warm = 0; warm < 3; warm++) {
    Tunnelcall c = tunnel_call(21 + warm);
    scene_tunnel(21 + warm, c.ramp, c.distance, c.amount, c.smear, c.target ? screentex1 : nullptr);
    glFinish();
  }
  double cpu[4] = {}, wait[4] = {};
  int n[4] = {};
  for (int i = 0; i < FRAMES; i++) {
    float t = frametime(i);
    Tunnelcall c = tunnel_call(t);
    Clock::time_point start = Clock::now();
    scene_tunnel(t, c.ramp, c.distance, c.amount, c.smear, c.target ? screentex1 : nullptr);
    double a = since(start);
    start = Clock::now();
    glFinish();
    double b = since(start);
    for (int slot : {0, c.band}) cpu[slot] += a, wait[slot] += b, n[slot]++;
    platform::glsurface_swap(surface);
  }
  std::printf("Frames at %d x %d (targets %d x %d), mean of %d frames from 20.75 to 24.95:\n",
              width, height, targetwidth, targetheight, n[0]);
  const char* names[4] = {"all bands", "band 1 (20.75 to 22.25)", "band 2 (22.25 to 23.5)",
                          "band 3 (23.5 to 25)"};
  for (int b = 0; b < 4; b++)
    std::printf("  %-24s CPU %6.2f ms  GL wait %6.2f ms  frame %6.2f ms\n", names[b], cpu[b] / n[b],
                wait[b] / n[b], (cpu[b] + wait[b]) / n[b]);
  std::fflush(stdout);
  platform::glsurface_close(surface);
}

}  // namespace

int main() {
  if (chdir(ONDRISK_BUILD_DIR) != 0) {
    std::fprintf(stderr, "cannot enter %s\n", ONDRISK_BUILD_DIR);
    return 1;
  }
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  double load[3] = {};
  if (getloadavg(load, 3) == 3)
    std::printf("Load average %.2f %.2f %.2f on %ld cores\n", load[0], load[1], load[2],
                sysconf(_SC_NPROCESSORS_ONLN));
  shapebuilds();
  arithmetic();
  std::fflush(stdout);
  // A context and asset set-up per size: each in a process of its own.
  const int sizes[2][2] = {{640, 360}, {1280, 720}};
  for (const auto& size : sizes) {
    pid_t child = fork();
    if (child == 0) {
      frames(size[0], size[1]);
      std::_Exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
  }
  return 0;
}
