// The metaball scene's own CPU work, without the GL's: per frame over both of its bands, the
// surface, the shell, the flares and their sprite quads and the level bars, as the scene does
// them; and the build of the surface alone at several scene times, step by step, with its vertex
// and triangle counts. The scene's frames, GL and all, are measured with the others' by
// bench_frames, band by band.
//
// Runs on an offscreen 640 x 360 context with the whole asset set-up (the blob point set and the
// level textures), in the build folder where datafile.dat lies.
#include <GL/gl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/headless.h"
#include "bench/bench_support.h"
#include "bench/bench_timeline.h"
#include "assets/pointsets.h"
#include "assets/scratch.h"
#include "core/core.h"
#include "demo/asset_setup.h"
#include "demo/levels.h"
#include "demo/metaballs.h"
#include "demo/scene_helpers.h"
#include "demo/scenes.h"
#include "geometry/particles.h"
#include "geometry/particles_local.h"
#include "platform/platform.h"
#include "render/state.h"
#include "render/texture.h"

namespace {

using bench::Clock;
using bench::median;
using bench::since;

// One frame of the timeline's calls of the scene at demo time t: scene time, global time and
// ripple strength.
struct Call {
  float a, b, c;
};
Call call(float t) {
  Framecall k{OP_METABALLS};
  bench::timelinecall(t, OP_METABALLS, &k);
  return {k.arg[0], k.arg[1], k.arg[2]};
}

// The demo times of both of the scene's stretches in the timeline, 64 frames a pattern.
std::vector<float> frames() {
  std::vector<float> t;
  for (const bench::Span& s : bench::timelinespans(OP_METABALLS))
    for (int i = 0; s.from + i / 64.0 < s.to; i++) t.push_back(float(s.from + i / 64.0));
  return t;
}

Blob blobs[MB_BLOBS];
std::vector<float> flarepositions, flaresizes;

// Our own CPU work of one frame, as the scene does it, without its GL calls.
struct Work {
  double surface = 0, shell = 0, flares = 0, sprites = 0, levels = 0;
  double total() const { return surface + shell + flares + sprites + levels; }
};

Work ourwork(const Call& k) {
  Work w;
  Metatime m = metaball_time(k.a, k.b);
  metaball_blobs(blobs, k.a, m);
  metablobs = blobs;
  metablobcount = MB_BLOBS;
  Clock::time_point s = Clock::now();
  if (m.radius > 0) metaball_build();
  w.surface = since(s);
  s = Clock::now();
  shell_build(k.a);
  shell_build(k.a);
  w.shell = since(s);
  int32_t n = m.flares;
  s = Clock::now();
  metaball_flares(flarepositions.data(), flaresizes.data(), n, k.a);
  if (m.radius > 0) push_particles(blobs, MB_BLOBS, flarepositions.data(), n, 1.5f, 1.0f);
  w.flares = since(s);
  // The sprite quads of vaneDrawparticles: depth keys, the kept list and the corners.
  Camera camera = metaball_camera(k.a, m);
  vaneResetstate(nullptr);
  vaneSetcamera(camera);
  void* mark = tempmalloc(0);
  int32_t* idx = static_cast<int32_t*>(tempmalloc(uint32_t(n) * 4));
  float* keys = static_cast<float*>(tempmalloc(uint32_t(n) * 4));
  float* corners = static_cast<float*>(tempmalloc(PS_BATCH * 12 * 4));
  float* tex = static_cast<float*>(tempmalloc(PS_BATCH * 8 * 4));
  float* rgba = static_cast<float*>(tempmalloc(PS_BATCH * 16 * 4));
  s = Clock::now();
  Vector right, up;
  ps_axes(&right, &up);
  ps_keys(flarepositions.data(), n, camera);
  int32_t kept = ps_keep(n, 0, idx, keys);
  for (int32_t first = 0; first < kept; first += PS_BATCH)
    ps_build(flarepositions.data(), nullptr, flaresizes.data(), nullptr, idx + first,
             std::min<int32_t>(PS_BATCH, kept - first), right, up, 0.4f, 0.75f, 0, corners, tex,
             rgba);
  w.sprites = since(s);
  tmpfree(mark);
  s = Clock::now();
  update_levelbars(k.b, 0.05f, 0.0f);
  w.levels = since(s);
  return w;
}

void workbench() {
  std::vector<float> times = frames();
  Work ours;
  for (float t : times) {
    Work w = ourwork(call(t));
    ours.surface += w.surface, ours.shell += w.shell, ours.flares += w.flares;
    ours.sprites += w.sprites, ours.levels += w.levels;
  }
  double n = double(times.size());
  std::printf("our CPU work per frame, mean of %zu frames over 6.5-8.5 and 13.5-14.9 (timeline "
              "arguments)\n", times.size());
  std::printf("  all of it                    %8.2f ms\n", ours.total() / n);
  std::printf("    surface build              %8.2f ms\n", ours.surface / n);
  std::printf("    shell vertices (2 passes)  %8.2f ms\n", ours.shell / n);
  std::printf("    flares and push-out        %8.2f ms\n", ours.flares / n);
  std::printf("    sprite quads               %8.2f ms\n", ours.sprites / n);
  std::printf("    level bars (with upload)   %8.2f ms\n", ours.levels / n);
}

void surfacebench() {
  std::printf("surface build, median of 21 (field / polygonise / smooth / normals)\n");
  std::printf("  scene time  vertices  triangles  evaluated   field  polygon  smooth  normals   total ms\n");
  // The densest moment of both bands first, then a few moments of each.
  float densest = 0;
  int32_t most = 0;
  for (float t : frames()) {
    Call k = call(t);
    for (int i = 0; i < 2; i++) {
      float a = k.a + float(i) / 128;
      metaball_blobs(blobs, a, metaball_time(a, a));
      metablobs = blobs;
      metablobcount = MB_BLOBS;
      metaball_build();
      if (metasurface.trianglecount > most) most = metasurface.trianglecount, densest = a;
    }
  }
  for (float a : {densest, 0.52f, 0.6f, 0.75f, 1.0f, 1.5f, 2.0f, 13.5f, 14.0f, 14.5f, 14.9f}) {
    metaball_blobs(blobs, a, metaball_time(a, a));
    metablobs = blobs;
    metablobcount = MB_BLOBS;
    double field = median(21, [] {
      metaball_begin();
      metaball_field(0, MB_GRID, 0, MB_GRID, 0, MB_GRID);
    });
    double polygon = median(21, [] {
      metasurface.vertexcount = metasurface.trianglecount = 0;
      metaball_polygonise();
      edgegeneration++;
    });
    double smooth = median(21, [] {
      metasurface.vertexcount = metasurface.trianglecount = 0;
      metaball_polygonise();
      edgegeneration++;
      metaball_smooth();
    }) - polygon;
    double normals = median(21, metaball_normals);
    double total = median(21, metaball_build);
    std::printf("  %9.4f%s %9d %10d %10d %7.3f %8.3f %7.3f %8.3f %10.3f\n", double(a),
                a == densest ? "*" : " ", metasurface.vertexcount, metasurface.trianglecount,
                metagrid.evaluated, field, polygon, smooth, normals, total);
  }
  std::printf("  (* the densest moment of both bands, sampled at 128 frames a pattern)\n");
}

}  // namespace

int main() {
  if (chdir(ONDRISK_BUILD_DIR) != 0) {
    std::fprintf(stderr, "cannot enter %s\n", ONDRISK_BUILD_DIR);
    return 1;
  }
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  double load[3] = {0, 0, 0};
  if (getloadavg(load, 3) == 3) std::printf("load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
  platform::memory_init();  // as the demo's start-up does
  if (!demo_openheadless(640, 360, 16.0f / 9.0f, 0)) {
    std::fprintf(stderr, "no offscreen GL context\n");
    return 1;
  }
  demo_startafterdisplay(MUSIC_NONE);
  flarepositions.resize(3 * size_t(blobcount / 2));
  flaresizes.resize(size_t(blobcount / 2));
  workbench();
  surfacebench();
  return 0;
}
