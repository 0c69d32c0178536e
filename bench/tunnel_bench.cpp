// The tunnel scene's own work, without the GL: the time to build its shape at full growth (and at
// the other amounts, to show the building stays linear in the mesh), and the scene's arithmetic
// per frame (flares, shape, rings) over its three bands. Its frames, GL and all, are measured
// with the others' by bench_frames, band by band.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/core.h"
#include "bench/bench_timeline.h"
#include "demo/kopu.h"
#include "demo/scene_tunnel.h"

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
// at the frame's amount (the timeline's) and the tunnel's rings, over frames spread across its
// three bands, one every 0.05 pattern.
std::vector<float> frametimes() {
  std::vector<float> t;
  for (const bench::Span& s : bench::timelinespans(OP_TUNNEL))
    for (double x = s.from; x < s.to; x += 0.05) t.push_back(float(x));
  return t;
}

void arithmetic() {
  const std::vector<float> times = frametimes();
  const int frames = int(times.size());
  static float flarepositions[TUNNEL_FLARES * 3], flaresizes[TUNNEL_FLARES];
  constexpr int vertices = (2 * TUNNEL_HALFRINGS + 1) * TUNNEL_SIDES;
  static float positions[vertices * 3], texcoords[vertices * 3];
  static int32_t faces[4 * TUNNEL_SIDES * TUNNEL_HALFRINGS * 3];
  double flares = 0, shapes = 0, rings = 0;
  for (int i = 0; i < frames; i++) {
    float t = times[size_t(i)];
    Framecall c;
    if (!bench::timelinecall(t, OP_TUNNEL, &c)) continue;
    Clock::time_point start = Clock::now();
    if (tunnel_flaring(t)) tunnel_flares(t, flarepositions, flaresizes);
    flares += since(start);
    start = Clock::now();
    kopu_free(shape_make(c.arg[3]));  // the amount
    shapes += since(start);
    start = Clock::now();
    tunnel_mesh(t, TUNNEL_SPEED * t, TUNNEL_SCALE, TUNNEL_SIDES, TUNNEL_HALFRINGS, TUNNEL_SPACING,
                positions, texcoords, faces);
    rings += since(start);
  }
  std::printf("The scene's arithmetic per frame, mean of the same %d frames: flares %.3f ms, shape "
              "%.3f ms, tunnel rings %.3f ms, together %.3f ms\n",
              frames, flares / frames, shapes / frames, rings / frames,
              (flares + shapes + rings) / frames);
}

}  // namespace

int main() {
  double load[3] = {};
  if (getloadavg(load, 3) == 3)
    std::printf("Load average %.2f %.2f %.2f on %ld cores\n", load[0], load[1], load[2],
                sysconf(_SC_NPROCESSORS_ONLN));
  shapebuilds();
  arithmetic();
  return 0;
}
