// The metaball scene: its arithmetic (radius, spread, blob paths, camera cuts), the field and its
// octree, the polygoniser on small hand-made grids (closed, facing outwards, the capacity, the
// edge cache), the surfaces of the scene itself (blobs joining and parting, the densest moment,
// normals against the field), no heap traffic per frame, and whole frames on the GL.
#include "demo/metaballs.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <numeric>
#include <utility>
#include <vector>

#include "assets/pointsets.h"
#include "demo/asset_setup.h"
#include "demo/scenes.h"
#include "render/passes.h"
#include "tests/support/newcount.h"
#include "tests/support/pictures.h"
#include "tests/support/scene_fixture.h"

namespace {

// ---- surface checks -----------------------------------------------------------------------------

struct V3 {
  double x, y, z;
};
V3 sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 position(int32_t v) {
  const float* p = metasurface.positions + 3 * v;
  return {p[0], p[1], p[2]};
}
const int32_t* triangle(int32_t t) { return metasurface.triangles + 3 * t; }

// Every edge of the surface used by exactly two triangles, once in each direction: the surface
// is closed and its triangles are wound alike. Returns the number of faulty edges.
int32_t badedges() {
  std::map<std::pair<int32_t, int32_t>, int32_t> directed;
  for (int32_t t = 0; t < metasurface.trianglecount; t++) {
    const int32_t* v = triangle(t);
    for (int32_t k = 0; k < 3; k++) directed[{v[k], v[(k + 1) % 3]}]++;
  }
  int32_t bad = 0;
  for (const auto& [edge, n] : directed) {
    auto back = directed.find({edge.second, edge.first});
    if (n != 1 || back == directed.end() || back->second != 1) bad++;
  }
  return bad;
}

// The connected pieces of the surface, each with its signed volume (positive when its triangles
// face away from what they enclose).
std::vector<double> pieces() {
  std::vector<int32_t> parent(metasurface.vertexcount);
  std::iota(parent.begin(), parent.end(), 0);
  std::function<int32_t(int32_t)> root = [&](int32_t v) {
    while (parent[v] != v) v = parent[v] = parent[parent[v]];
    return v;
  };
  for (int32_t t = 0; t < metasurface.trianglecount; t++) {
    const int32_t* v = triangle(t);
    parent[root(v[1])] = root(v[0]);
    parent[root(v[2])] = root(v[0]);
  }
  std::map<int32_t, double> volume;
  for (int32_t t = 0; t < metasurface.trianglecount; t++) {
    const int32_t* v = triangle(t);
    volume[root(v[0])] += dot(position(v[0]), cross(position(v[1]), position(v[2]))) / 6;
  }
  std::vector<double> out;
  for (const auto& [r, vol] : volume) out.push_back(vol);
  return out;
}

V3 facenormal(int32_t t) {
  const int32_t* v = triangle(t);
  return cross(sub(position(v[1]), position(v[0])), sub(position(v[2]), position(v[0])));
}

int32_t gridpoint(int32_t x, int32_t y, int32_t z) { return (z * MB_GRID + y) * MB_GRID + x; }

// The corners (grid points) of the tetrahedron of the cells' decomposition that holds the point
// (x, y, z) in grid units: the cell, mirrored along each axis where its index is odd, cut into
// the central tetrahedron and the four at the corners 111, 100, 001 and 010.
void tetrahedronat(double x, double y, double z, int32_t corners[4]) {
  static const int32_t tetrahedra[5][4] = {{0, 6, 3, 5}, {7, 6, 5, 3}, {1, 0, 3, 5}, {4, 0, 6, 5}, {2, 0, 6, 3}};
  double p[3] = {x, y, z}, u[3];
  int32_t cell[3], mirror = 0;
  for (int32_t k = 0; k < 3; k++) {
    cell[k] = std::clamp(int32_t(std::floor(p[k])), 0, MB_GRID - 2);
    u[k] = p[k] - cell[k];
    if (cell[k] & 1) u[k] = 1 - u[k], mirror |= 1 << k;
  }
  int32_t t = u[0] + u[1] + u[2] > 2 ? 1 : u[0] - u[1] - u[2] > 0 ? 2 : u[2] - u[0] - u[1] > 0 ? 3 : u[1] - u[0] - u[2] > 0 ? 4 : 0;
  for (int32_t i = 0; i < 4; i++) {
    int32_t c = tetrahedra[t][i] ^ mirror;
    corners[i] = gridpoint(cell[0] + (c & 1), cell[1] + (c >> 1 & 1), cell[2] + (c >> 2));
  }
}

// Triangles of the unsmoothed surface that do not face away from the inside corners of the
// tetrahedron they cut, towards its outside ones: the triangle lies in the plane where the
// field interpolated linearly over the tetrahedron crosses the threshold, and its normal must
// point the way the interpolated field falls. Triangles without area are left out.
int32_t misfacing() {
  int32_t bad = 0;
  for (int32_t t = 0; t < metasurface.trianglecount; t++) {
    V3 n = facenormal(t);
    if (dot(n, n) < 1e-14) continue;
    const int32_t* v = triangle(t);
    V3 c{0, 0, 0};
    for (int32_t k = 0; k < 3; k++) c = {c.x + position(v[k]).x / 3, c.y + position(v[k]).y / 3, c.z + position(v[k]).z / 3};
    int32_t corners[4];
    tetrahedronat(c.x + 16, c.y + 16, c.z + 16, corners);
    int32_t pairs = 0;
    bool wrong = false;
    for (int32_t i : corners)
      for (int32_t o : corners) {
        if (!metagrid.inside[i] || metagrid.inside[o]) continue;
        const int32_t* a = metagrid.world[i];
        const int32_t* b = metagrid.world[o];
        pairs++;
        wrong |= dot(n, {double(b[0] - a[0]), double(b[1] - a[1]), double(b[2] - a[2])}) <= 0;
      }
    bad += wrong || pairs == 0;
  }
  return bad;
}

// ---- hand-made grids ----------------------------------------------------------------------------

// Fills the grid from a function of the point (values, inside flags, slice counters) as the field
// would, for the polygoniser alone.
void setvalues(const std::function<float(int32_t, int32_t, int32_t)>& f) {
  for (auto& s : metagrid.slices) std::fill(s, s + MB_GRID, 0);
  for (int32_t z = 0; z < MB_GRID; z++)
    for (int32_t y = 0; y < MB_GRID; y++)
      for (int32_t x = 0; x < MB_GRID; x++) {
        int32_t p = (z * MB_GRID + y) * MB_GRID + x;
        float v = f(x, y, z);
        metagrid.value[p] = v;
        metagrid.inside[p] = v >= MB_INSIDE;
        if (v >= MB_INSIDE) metagrid.slices[0][x]++, metagrid.slices[1][y]++, metagrid.slices[2][z]++;
      }
}

// The same on a grid made afresh, its edge cache all stale as before the first build.
void setgrid(const std::function<float(int32_t, int32_t, int32_t)>& f) {
  metaball_init();
  setvalues(f);
}

// One polygonising pass over the grid as it stands, as a build makes it.
void polygonise() {
  metasurface.vertexcount = metasurface.trianglecount = metasurface.full = 0;
  metaball_polygonise();
  edgegeneration++;
}

// A small generator of our own for random grids.
struct Lcg {
  uint32_t s;
  float next() {
    s = s * 1664525u + 1013904223u;
    return float(s >> 8) / 16777216.0f;
  }
};

// ---- blobs --------------------------------------------------------------------------------------

Blob blob(float x, float y, float z, float r) { return Blob{{x, y, z}, r, 0.0f, 0}; }

void build(const std::vector<Blob>& blobs) {
  metablobs = blobs.data();
  metablobcount = int32_t(blobs.size());
  metaball_build();
}

// The scene's own blobs at scene time a.
std::vector<Blob> sceneblobs(float a) {
  std::vector<Blob> b(MB_BLOBS);
  metaball_blobs(b.data(), a, metaball_time(a, a));
  return b;
}

// The scene times the timeline gives the scene in both of its bands, at 128 frames a pattern,
// from the first with blobs (0.5).
std::vector<float> scenetimes() {
  std::vector<float> a;
  for (int32_t i = 0; i <= 33 * 128; i++) {
    Framecalls frame;
    timeline_calls(float(i) / 128, &frame);
    for (int32_t k = 0; k < frame.count; k++)
      if (frame.calls[k].op == OP_METABALLS && frame.calls[k].arg[0] >= 0.5f)
        a.push_back(frame.calls[k].arg[0]);
  }
  return a;
}

}  // namespace

// ---- the scene's arithmetic ---------------------------------------------------------------------

TEST(MetaballTime, RadiusSpreadAndBeat) {
  struct Case {
    float a, b, radius, spread, beat;
  } cases[] = {
      {0.0f, 6.5f, 0.0f, 0.0f, 13.0f},   {0.49f, 6.99f, 0.0f, 0.0f, 13.5f},
      {0.5f, 7.0f, 0.0f, 0.0f, 14.0f},   {1.0f, 7.5f, 7.0f * std::pow(0.5f, 0.2f), 0.5f, 15.0f},
      {1.5f, 8.0f, 7.0f, 1.0f, 16.0f},   {1.75f, 8.2499f, 7.0f, 1.0f, 16.0f},   {1.75f, 8.25f, 7.0f, 1.0f, 16.5f},
      {14.2f, 14.2f, 7.0f, 1.0f, 28.0f}, {13.74f, 13.76f, 7.0f, 1.0f, 27.5f},
  };
  for (const Case& c : cases) {
    Metatime m = metaball_time(c.a, c.b);
    EXPECT_NEAR(m.radius, c.radius, 1e-5f) << c.a;
    EXPECT_FLOAT_EQ(m.spread, c.spread) << c.a;
    EXPECT_FLOAT_EQ(m.beat, c.beat) << c.b;
  }
  // The radius grows fast from nothing: a tenth of a pattern in, it is already 4.4.
  EXPECT_NEAR(metaball_time(0.6f, 0).radius, 7.0f * std::pow(0.1f, 0.2f), 1e-4f);
}

TEST(MetaballTime, BlobsStartAtTheOriginAndSpreadOverTenUnits) {
  for (const Blob& b : sceneblobs(0.5f)) {
    EXPECT_EQ(b.centre[0], 0.0f);
    EXPECT_EQ(b.centre[1], 0.0f);
    EXPECT_EQ(b.centre[2], 0.0f);
    EXPECT_EQ(b.radius, 0.0f);
    EXPECT_EQ(b.mode, 0);
  }
  float widest = 0;
  for (float a : scenetimes())
    for (const Blob& b : sceneblobs(a))
      for (float c : b.centre) {
        ASSERT_LE(std::fabs(c), 10.0f);
        widest = std::max(widest, std::fabs(c));
      }
  EXPECT_GT(widest, 9.9f);
  // Halfway through the first pattern the paths reach half as far.
  for (const Blob& b : sceneblobs(1.0f))
    for (float c : b.centre) EXPECT_LE(std::fabs(c), 5.0f);
}

TEST(MetaballTime, CameraJumpsEveryQuarterPatternAndGlidesBetween) {
  // Through both bands at 1/1024 pattern a frame: a step of the eye is small unless floor(4b)
  // changed, and then it is a jump of several units.
  for (auto [from, to, offset] : {std::tuple{6.5, 8.5, 6.5}, std::tuple{13.5, 14.9, 0.0}}) {
    int32_t jumps = 0, cuts = 0;
    for (int32_t q = int32_t(std::floor(4 * from)) + 1; q < 4 * to; q++) cuts++;
    Camera before{};
    float beforeb = 0;
    for (double t = from; t < to; t += 1.0 / 1024) {
      float a = float(t - offset), b = float(t);
      Camera c = metaball_camera(a, metaball_time(a, b));
      if (t > from) {
        float d = std::hypot(c.eye.x - before.eye.x, c.eye.y - before.eye.y, c.eye.z - before.eye.z);
        if (std::floor(4 * b) != std::floor(4 * beforeb)) {
          EXPECT_GT(d, 3.0f) << t;
          jumps++;
        } else {
          EXPECT_LT(d, 0.05f) << t;
        }
      }
      EXPECT_EQ(c.fov, 70.0f);
      before = c, beforeb = b;
    }
    EXPECT_EQ(jumps, cuts) << from;
  }
}

TEST(MetaballShell, RollsBetweenRadii20And44AroundAnOpenBottom) {
  for (float a : {0.0f, 0.7f, 1.9f, 13.8f, 14.6f}) {
    shell_build(a);
    float lo = 1e9f, hi = 0;
    for (int32_t i = 0; i < SHELL_SIDE; i++)
      for (int32_t j = 0; j < SHELL_SIDE; j++) {
        const float* p = shellpositions + 3 * (SHELL_SIDE * i + j);
        const float* t = shelltexcoords + 3 * (SHELL_SIDE * i + j);
        float r = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        lo = std::min(lo, r), hi = std::max(hi, r);
        // Ring i lies at the angle pi i / 32 from the top: 0 at the pole, 31/32 of the way down
        // for the last ring.
        EXPECT_NEAR(std::acos(std::clamp(p[1] / r, -1.0f, 1.0f)), M_PI * i / 32, 1e-3) << i;
        EXPECT_EQ(t[0], float(j));
        EXPECT_EQ(t[1], float(i));
        EXPECT_EQ(t[2], 0.0f);
      }
    EXPECT_GE(lo, 20.0f);
    EXPECT_LE(hi, 44.0f);
    EXPECT_GT(hi - lo, 8.0f) << a;  // it rolls
    // The last column comes round to the first.
    for (int32_t i = 0; i < SHELL_SIDE; i++)
      for (int32_t k = 0; k < 3; k++)
        EXPECT_NEAR(shellpositions[3 * (SHELL_SIDE * i + SHELL_SIDE - 1) + k],
                    shellpositions[3 * SHELL_SIDE * i + k], 1e-4f) << i;
  }
  // Two triangles per cell of the 32 x 32 grid, 1922 in all, every vertex used.
  std::vector<int32_t> used(SHELL_VERTICES);
  for (int32_t t = 0; t < SHELL_TRIANGLES; t++)
    for (int32_t k = 0; k < 3; k++) used.at(size_t(shelltriangles[3 * t + k]))++;
  EXPECT_EQ(std::count(used.begin(), used.end(), 0), 0);
  const int32_t first[6] = {0, 1, 32, 32, 1, 33};
  EXPECT_TRUE(std::equal(first, first + 6, shelltriangles));
  const int32_t last[6] = {990, 991, 1022, 1022, 991, 1023};
  EXPECT_TRUE(std::equal(last, last + 6, shelltriangles + 3 * SHELL_TRIANGLES - 6));
}

// ---- the polygoniser on hand-made grids -----------------------------------------------------------

TEST(MetaballPolygonise, OnePointInsideMakesAClosedOutwardPolyhedronInEveryMirroring) {
  // A point at each parity of the three axes, so that all eight mirrorings of the cells around it
  // are used.
  for (int32_t m = 0; m < 8; m++) {
    int32_t px = 10 + (m & 1), py = 10 + (m >> 1 & 1), pz = 10 + (m >> 2);
    setgrid([&](int32_t x, int32_t y, int32_t z) { return x == px && y == py && z == pz ? 1.0f : 0.0f; });
    polygonise();
    ASSERT_GT(metasurface.trianglecount, 0) << m;
    EXPECT_EQ(badedges(), 0) << m;
    std::vector<double> v = pieces();
    ASSERT_EQ(v.size(), 1u) << m;
    EXPECT_GT(v[0], 0.0) << m;
    // Every vertex 0.88 of the way from the point to an outside neighbour: (1 - 0.12) / (1 - 0).
    for (int32_t i = 0; i < metasurface.vertexcount; i++) {
      V3 d = sub(position(i), {px - 16.0, py - 16.0, pz - 16.0});
      double len = std::sqrt(dot(d, d));
      EXPECT_TRUE(std::fabs(len - 0.88) < 1e-5 || std::fabs(len - 0.88 * std::sqrt(2.0)) < 1e-5)
          << m << " vertex " << i << " at " << len;
    }
    // Every triangle faces away from the point.
    for (int32_t t = 0; t < metasurface.trianglecount; t++) {
      V3 c = position(triangle(t)[0]);
      EXPECT_GT(dot(facenormal(t), sub(c, {px - 16.0, py - 16.0, pz - 16.0})), 0.0) << m << " " << t;
    }
  }
}

TEST(MetaballPolygonise, AHoleInsideABlockFacesIntoTheHole) {
  // A 5-point block with one outside point at its centre: two closed pieces, the outer one facing
  // out (positive volume), the hole's facing into the hole (negative volume).
  setgrid([](int32_t x, int32_t y, int32_t z) {
    bool block = x >= 9 && x <= 13 && y >= 8 && y <= 12 && z >= 10 && z <= 14;
    bool hole = x == 11 && y == 10 && z == 12;
    return block && !hole ? 0.3f : 0.0f;
  });
  polygonise();
  EXPECT_EQ(badedges(), 0);
  std::vector<double> v = pieces();
  ASSERT_EQ(v.size(), 2u);
  std::sort(v.begin(), v.end());
  EXPECT_LT(v[0], 0.0);
  EXPECT_GT(v[1], 0.0);
  V3 hole{11 - 16.0, 10 - 16.0, 12 - 16.0};
  int32_t inner = 0;
  for (int32_t t = 0; t < metasurface.trianglecount; t++) {
    V3 c = position(triangle(t)[0]);
    V3 d = sub(c, hole);
    if (dot(d, d) > 2.5) continue;  // a triangle of the outer piece
    inner++;
    EXPECT_GT(dot(facenormal(t), sub(hole, c)), 0.0) << t;
  }
  EXPECT_GT(inner, 0);
}

TEST(MetaballPolygonise, RandomGridsGiveClosedSurfacesWithOneVertexPerEdge) {
  // Random values in a 12-point cube (random thresholds and crossings in every kind of
  // tetrahedron), and random flags over almost the whole grid.
  struct Case {
    const char* name;
    int32_t lo, hi;
    float scale;
    uint32_t seed;
  } cases[] = {{"values in a small cube", 10, 21, 0.24f, 1}, {"flags in a large cube", 4, 26, 1.0f, 7}};
  for (const Case& c : cases) {
    Lcg rng{c.seed};
    setgrid([&](int32_t x, int32_t y, int32_t z) {
      bool in = x >= c.lo && x <= c.hi && y >= c.lo && y <= c.hi && z >= c.lo && z <= c.hi;
      float r = rng.next();
      return in ? (c.scale < 1 ? c.scale * r : (r < 0.5f ? 1.0f : 0.0f)) : 0.0f;
    });
    polygonise();
    ASSERT_GT(metasurface.trianglecount, 1000) << c.name;
    ASSERT_EQ(metasurface.full, 0) << c.name;
    EXPECT_EQ(badedges(), 0) << c.name;
    EXPECT_EQ(misfacing(), 0) << c.name;
    // The whole surface encloses the inside region: its signed volume is positive.
    std::vector<double> v = pieces();
    EXPECT_GT(std::accumulate(v.begin(), v.end(), 0.0), 0.0) << c.name;
    // One vertex per grid edge: no two vertices at the same place.
    std::vector<std::tuple<float, float, float>> at;
    for (int32_t i = 0; i < metasurface.vertexcount; i++) {
      const float* p = metasurface.positions + 3 * i;
      at.emplace_back(p[0], p[1], p[2]);
    }
    std::sort(at.begin(), at.end());
    EXPECT_EQ(std::adjacent_find(at.begin(), at.end()), at.end()) << c.name;
  }
}

TEST(MetaballPolygonise, EdgeCacheIsNeverClearedAndAStaleEntryIsNeverReused) {
  // Two overlapping balls of different sizes and values, polygonised in turn on one cache: each
  // comes out as it did on a fresh grid, although the cache still holds the other's entries.
  using Grid = std::function<float(int32_t, int32_t, int32_t)>;
  Grid a = [](int32_t x, int32_t y, int32_t z) {
    return (x - 12) * (x - 12) + (y - 14) * (y - 14) + (z - 13) * (z - 13) < 10 ? 1.0f : 0.0f;
  };
  Grid b = [](int32_t x, int32_t y, int32_t z) {
    return (x - 13) * (x - 13) + (y - 14) * (y - 14) + (z - 13) * (z - 13) < 17 ? 0.5f : 0.0f;
  };
  using Surface = std::pair<std::vector<float>, std::vector<int32_t>>;
  auto surface = [] {
    return Surface{{metasurface.positions, metasurface.positions + 3 * metasurface.vertexcount},
                   {metasurface.triangles, metasurface.triangles + 3 * metasurface.trianglecount}};
  };
  setgrid(a);
  polygonise();
  Surface fresha = surface();
  setgrid(b);
  polygonise();
  Surface freshb = surface();
  for (int32_t round = 0; round < 3; round++) {
    int32_t g = edgegeneration;
    setvalues(a);
    polygonise();
    EXPECT_EQ(surface(), fresha) << round;
    // The cache now holds a's vertices, stamped with the generation that made them.
    int32_t current = 0, older = 0;
    for (const Edgeentry& e : edgecache) current += e.generation == g, older += e.generation >= 0 && e.generation < g;
    EXPECT_EQ(current, metasurface.vertexcount);
    EXPECT_GT(older, 0);
    setvalues(b);
    polygonise();
    EXPECT_EQ(surface(), freshb) << round;
    EXPECT_EQ(edgegeneration, g + 2);
  }
}

TEST(MetaballPolygonise, StopsAddingTrianglesAtTheCapacity) {
  // Random flags over the whole grid cross about 1.25 triangles per tetrahedron, more than the
  // surface holds.
  Lcg rng{3};
  setgrid([&](int32_t, int32_t, int32_t) { return rng.next() < 0.5f ? 1.0f : 0.0f; });
  polygonise();
  EXPECT_EQ(metasurface.full, 1);
  EXPECT_EQ(metasurface.trianglecount, MB_MAXTRIANGLES);
  EXPECT_LE(metasurface.vertexcount, MB_MAXVERTICES);
  int32_t highest = *std::max_element(metasurface.triangles, metasurface.triangles + 3 * MB_MAXTRIANGLES);
  int32_t lowest = *std::min_element(metasurface.triangles, metasurface.triangles + 3 * MB_MAXTRIANGLES);
  EXPECT_EQ(lowest, 0);
  EXPECT_EQ(highest, metasurface.vertexcount - 1);
  // The smoothing and the normals cope with the full surface; the next build starts afresh.
  metaball_smooth();
  metaball_normals();
  build({blob(0, 0, 0, 7)});
  EXPECT_EQ(metasurface.full, 0);
  EXPECT_EQ(badedges(), 0);
}

// ---- the field ------------------------------------------------------------------------------------

TEST(MetaballField, OctreeValuesEqualTheFieldAndCountTheSlices) {
  for (float a : {0.7f, 1.3f, 14.6f}) {
    std::vector<Blob> blobs = sceneblobs(a);
    build(blobs);
    int32_t slices[3][MB_GRID] = {};
    int32_t mismatched = 0;
    for (int32_t z = 0; z < MB_GRID; z++)
      for (int32_t y = 0; y < MB_GRID; y++)
        for (int32_t x = 0; x < MB_GRID; x++) {
          int32_t p = (z * MB_GRID + y) * MB_GRID + x;
          float want = metaball_value(float(x), float(y), float(z));
          // Boxes beyond 0.707 r of every blob are left at 0; the field there is at most
          // (0.5 - 0.707^2)^2 = 2.3e-8.
          if (std::fabs(metagrid.value[p] - want) > 2.4e-8f) mismatched++;
          EXPECT_EQ(metagrid.inside[p], want >= MB_INSIDE ? 1 : 0);
          if (want >= MB_INSIDE) slices[0][x]++, slices[1][y]++, slices[2][z]++;
        }
    EXPECT_EQ(mismatched, 0) << a;
    for (int32_t k = 0; k < 3; k++)
      for (int32_t i = 0; i < MB_GRID; i++) EXPECT_EQ(metagrid.slices[k][i], slices[k][i]);
    EXPECT_LT(metagrid.evaluated, MB_POINTS) << a;
  }
}

TEST(MetaballField, EvaluatesOnlyLeafBoxesNearABlob) {
  // A box of 8 points per side that a blob's cube (half-size 0.707 r) touches is split into its
  // eight 4-point leaves, and only those are evaluated: 512 points a box.
  struct Case {
    float x, y, z, r;
    int32_t boxes;
  } cases[] = {
      {-4.0f, -4.0f, -4.0f, 3.0f, 1},  // cube 9.9..14.1 on each axis: inside the box 8..15
      {-4.0f, -4.0f, 0.3f, 3.0f, 2},   // across z = 16
      {0.3f, 0.2f, 0.1f, 3.0f, 8},     // across the grid's centre on all three axes
      {0.3f, 0.2f, 0.1f, 0.0f, 0},     // no radius: nothing at all
  };
  for (const Case& c : cases) {
    build({blob(c.x, c.y, c.z, c.r)});
    EXPECT_EQ(metagrid.evaluated, 512 * c.boxes) << c.x << " " << c.z << " " << c.r;
    EXPECT_EQ(metasurface.trianglecount > 0, c.r > 0) << c.r;
  }
}

TEST(MetaballField, OneBlobIsASphereOfAbout0392Radii) {
  build({blob(0.37f, -0.21f, 0.44f, 7.0f)});
  EXPECT_EQ(badedges(), 0);
  ASSERT_EQ(pieces().size(), 1u);
  for (int32_t i = 0; i < metasurface.vertexcount; i++) {
    V3 d = sub(position(i), {0.37, -0.21, 0.44});
    // The grid's linear crossings and the smoothing pull the surface in by a few hundredths.
    EXPECT_NEAR(std::sqrt(dot(d, d)), 0.392 * 7, 0.15) << i;
  }
}

// ---- surfaces of the scene --------------------------------------------------------------------------

TEST(MetaballSurface, TwoBlobsJoinCloserThanAbout101Radii) {
  // Two blobs of radius 7 on the x axis, symmetric about grid point 16 where the field at their
  // midpoint is sampled: 2 (0.5 - (d / 2r)^2)^2 reaches 0.12 at d = 1.0102 r.
  struct Case {
    float d;  // distance in radii
    size_t pieces;
  } cases[] = {{0.6f, 1}, {0.95f, 1}, {1.0f, 1}, {1.02f, 2}, {1.1f, 2}, {1.6f, 2}};
  for (const Case& c : cases) {
    float h = 0.5f * c.d * 7.0f;
    build({blob(-h, 0, 0, 7), blob(h, 0, 0, 7)});
    EXPECT_EQ(badedges(), 0) << c.d;
    std::vector<double> v = pieces();
    EXPECT_EQ(v.size(), c.pieces) << c.d;
    for (double vol : v) EXPECT_GT(vol, 0.0) << c.d;
    EXPECT_EQ(metagrid.inside[(16 * MB_GRID + 16) * MB_GRID + 16], c.pieces == 1) << c.d;
  }
}

TEST(MetaballSurface, EveryTriangleFacesOutwards) {
  // Scene surfaces through both bands, before the smoothing: closed, every piece enclosing a
  // positive volume, every triangle facing the way the field falls across its tetrahedron.
  for (float a : {0.52f, 0.6f, 0.9f, 1.3f, 1.9f, 13.6f, 14.3f, 14.85f}) {
    std::vector<Blob> blobs = sceneblobs(a);
    metablobs = blobs.data();
    metablobcount = MB_BLOBS;
    metaball_begin();
    metaball_field(0, MB_GRID, 0, MB_GRID, 0, MB_GRID);
    metaball_polygonise();
    edgegeneration++;
    ASSERT_GT(metasurface.trianglecount, 0) << a;
    EXPECT_EQ(badedges(), 0) << a;
    for (double vol : pieces()) EXPECT_GT(vol, 0.0) << a;
    EXPECT_EQ(misfacing(), 0) << a;
  }
}

TEST(MetaballSurface, DrawnTrianglesAgreeWithTheFieldsNormals) {
  // As drawn, after the smoothing, each triangle against the normals the field gives its corners
  // (its negative gradient): all but a few agree (at most a dozen in 3800, while the blobs part).
  // The few lie in necks thinner than a grid cell, where the field turns faster than the grid
  // samples it, or are slivers the smoothing folds. Right after the blobs appear, while they are barely two cells across, the crossing
  // on a long edge can lie beyond every blob's reach, where the field and its normal are 0:
  // those triangles have no direction to agree with.
  int32_t worst = 0, triangles = 0, flat = 0;
  float lastflat = 0;
  for (float a : scenetimes()) {
    build(sceneblobs(a));
    int32_t against = 0;
    for (int32_t t = 0; t < metasurface.trianglecount; t++) {
      V3 n = facenormal(t);
      V3 g{0, 0, 0};
      for (int32_t k = 0; k < 3; k++) {
        const float* m = metasurface.normals + 3 * triangle(t)[k];
        g = {g.x + m[0], g.y + m[1], g.z + m[2]};
      }
      if (dot(g, g) == 0) {
        flat++, lastflat = a;
        continue;
      }
      against += dot(n, g) <= 0;
    }
    if (against > worst) worst = against, triangles = metasurface.trianglecount;
    EXPECT_LE(against * 100, metasurface.trianglecount) << a;
  }
  std::printf("at worst %d of %d triangles against the field's normals; %d without a normal, the "
              "last at scene time %g\n", worst, triangles, flat, double(lastflat));
  EXPECT_LT(lastflat, 0.53f);
}

TEST(MetaballSurface, StaysWithinItsCapacityAtTheDensestMoment) {
  float densest = 0;
  int32_t triangles = 0, vertices = 0;
  for (float a : scenetimes()) {
    build(sceneblobs(a));
    ASSERT_EQ(metasurface.full, 0) << a;
    if (metasurface.trianglecount > triangles)
      densest = a, triangles = metasurface.trianglecount, vertices = metasurface.vertexcount;
  }
  std::printf("densest surface at scene time %.4f: %d vertices, %d triangles\n", densest, vertices,
              triangles);
  EXPECT_LT(triangles, MB_MAXTRIANGLES);
  EXPECT_LT(vertices, MB_MAXVERTICES);
  build(sceneblobs(densest));
  EXPECT_EQ(badedges(), 0);
}

TEST(MetaballSurface, BuildAllocatesNothingOnTheHeap) {
  build(sceneblobs(1.2f));
  long before = newcount::allocations;
  for (float a : {0.6f, 1.2f, 1.8f, 14.2f}) build(sceneblobs(a));
  // sceneblobs itself makes one vector per call.
  EXPECT_EQ(newcount::allocations - before, 4);
  std::vector<Blob> blobs = sceneblobs(1.4f);
  metablobs = blobs.data();
  metablobcount = MB_BLOBS;
  before = newcount::allocations;
  metaball_build();
  EXPECT_EQ(newcount::allocations, before);
}

// ---- frames on the GL -----------------------------------------------------------------------------

class MetaballScene : public scenetest::Scene<320, 180> {};

TEST_F(MetaballScene, FlaresDoubleTheBlobPointsAndPulse) {
  int32_t n = metaball_time(1, 1).flares;
  ASSERT_EQ(n, blobcount / 2);
  ASSERT_EQ(n, 10000);
  std::vector<float> positions(3 * static_cast<size_t>(n)), sizes(static_cast<size_t>(n));
  for (float a : {0.0f, 0.3f, 14.21f}) {
    metaball_flares(positions.data(), sizes.data(), n, a);
    for (int32_t i = 0; i < 3 * n; i++) ASSERT_EQ(positions[size_t(i)], 2 * blobpoints[i]);
    for (int32_t i = 0; i < n; i++) {
      ASSERT_NEAR(sizes[size_t(i)], 0.4 * std::sin(32 * M_PI * a + i) + 0.6, 1e-6);
      ASSERT_GE(sizes[size_t(i)], 0.2f - 1e-6f);
    }
  }
}

TEST_F(MetaballScene, NoSurfaceIsBuiltBeforeSceneTimeHalf) {
  int32_t g = edgegeneration;
  render([] { scene_metaballs(0.0f, 6.5f, 1.0f, nullptr); });
  render([] { scene_metaballs(0.49f, 6.99f, 0.02f, nullptr); });
  EXPECT_EQ(edgegeneration, g);
  render([] { scene_metaballs(0.5f, 7.0f, 0.0f, nullptr); });
  EXPECT_EQ(edgegeneration, g);
  render([] { scene_metaballs(0.55f, 7.05f, 0.0f, nullptr); });
  EXPECT_EQ(edgegeneration, g + 1);
  EXPECT_GT(metasurface.trianglecount, 0);
}

TEST_F(MetaballScene, RipplesOnlyWithAStrength) {
  // The ripple works through screentex3: mark it, and see whether a frame touches it.
  auto mark = [] {
    vaneResetstate(nullptr);
    glClearColor(1, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    vaneCopyscreen(screentex3);
  };
  auto marked = [] {
    std::vector<uint8_t> px(size_t(screentex3->width) * screentex3->height * 4);
    glBindTexture(GL_TEXTURE_2D, screentex3->name);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    int32_t n = 0;
    for (int y = 0; y < 180; y++)
      for (int x = 0; x < 320; x++) {
        const uint8_t* p = &px[(size_t(y) * screentex3->width + x) * 4];
        n += p[0] == 255 && p[1] == 0 && p[2] == 255;
      }
    return n;
  };
  mark();
  gltest::Frame still = render([] { scene_metaballs(14.0f, 14.0f, 0.0f, nullptr); });
  EXPECT_EQ(marked(), 320 * 180);
  gltest::Frame rippled = render([] { scene_metaballs(14.0f, 14.0f, 0.3f, nullptr); });
  EXPECT_LT(marked(), 320 * 18);
  // With a strength the picture differs (refracted and lit); without, it is the plain one again.
  int32_t differ = 0;
  for (size_t i = 0; i < still.rgba.size(); i++) differ += std::abs(still.rgba[i] - rippled.rgba[i]) > 24;
  EXPECT_GT(differ, 320 * 180 / 10);
  gltest::Frame again = render([] { scene_metaballs(14.0f, 14.0f, 0.0f, nullptr); });
  EXPECT_EQ(again.rgba, still.rgba);
  gltest::writepng(still, "metaballs_14.0_still");
  gltest::writepng(rippled, "metaballs_14.0_rippled");
}

TEST_F(MetaballScene, TargetReceivesTheFinishedFrame) {
  scenetest::expect_picture_in_target(
      width, height, [](Texture* target) { scene_metaballs(13.75f, 13.75f, 0.0f, target); },
      screentex2);
  // Alpha is filled to 1 before the copy, and the picture is no black one: the sky, the shell and
  // the blobs are there.
  gltest::Frame f = render([] { scene_metaballs(13.75f, 13.75f, 0.0f, nullptr); });
  EXPECT_EQ(f.at(0, 0)[3], 255);
  EXPECT_GT(gltest::brightness(f), 10.0);
}

TEST_F(MetaballScene, FrameAllocatesNothingOnTheHeapOnceWarm) {
  // Frames with and without blobs and ripple; the scene's buffers are made by the first one.
  auto frames = [] {
    scene_metaballs(1.0f, 7.5f, 0.0f, screentex1);
    scene_metaballs(0.3f, 6.8f, 0.4f, screentex1);
    scene_metaballs(14.6f, 14.6f, 0.6f, nullptr);
    glFinish();
  };
  frames();
  long before = newcount::allocations;
  frames();
  EXPECT_EQ(newcount::allocations, before);
}

TEST_F(MetaballScene, PicturesThroughBothBands) {
  // Small frames of both bands with the timeline's arguments, for people to look at; none is
  // black (the sky and the shell are there before the blobs).
  for (float t : {6.75f, 7.2f, 7.6f, 8.25f, 13.75f, 14.2f, 14.7f}) {
    gltest::Frame f = rendercall(t, OP_METABALLS);
    char name[64];
    std::snprintf(name, sizeof name, "metaballs_%.2f", double(t));
    gltest::writepng(f, name);
    EXPECT_GT(gltest::brightness(f), 10.0) << t;
  }
}

// At the demo's size, for a closer look (left out of the default run):
//   build/tests/test_demo_scene_metaballs --gtest_also_run_disabled_tests --gtest_filter='*Large*'
class MetaballSceneLarge : public scenetest::Scene<1280, 720> {};

TEST_F(MetaballSceneLarge, DISABLED_Pictures) {
  // Both bands, with two neighbouring frames (60 a second) at 7.6 and 14.2 to compare.
  for (float t : {6.52f, 6.75f, 6.9f, 7.01f, 7.2f, 7.36f, 7.6f, 7.6018f, 8.0f, 8.25f, 8.45f, 13.55f,
                  13.75f, 13.9f, 14.2f, 14.2018f, 14.5f, 14.7f, 14.85f}) {
    gltest::Frame f = rendercall(t, OP_METABALLS);
    char name[64];
    std::snprintf(name, sizeof name, "metaballs_large_%.4f", double(t));
    gltest::writepng(f, name);
  }
}
