// The metaball scene: sixteen blobs growing out of one point and drifting apart, merging and
// splitting, their surface polygonised anew every frame and shaded with a spherical environment
// map; around them a huge wobbling shell with a grid and the music's level bars; a cloud of
// flares pushed aside by the blobs; all of it glowed, framed by a vignette and, while the scene
// fades in or out, rippled.
//
// Sections:
//   1. state            the grid, the surface, the edge cache, the shell, the scene's buffers
//   2. the field        one blob's term, the field at a point, the octree of boxes
//   3. polygonising     the cell cases of marching tetrahedra, edge vertices, the cell walk
//   4. smooth, normals  the averaging pass and the normals from the field
//   5. build and draw   metaball_build, metaballs
//   6. the shell        its triangles, its rolling vertices, draw_shell
//   7. arithmetic       radius and spread, blob paths, camera, flares
//   8. the scene        the sharp picture over the glow, scene_metaballs
#include <GL/gl.h>

#include <cmath>
#include <cstring>

#include "assets/pointsets.h"
#include "assets/scratch.h"
#include "demo/asset_setup.h"
#include "demo/scene_helpers.h"
#include "demo/levels.h"
#include "demo/metaballs.h"
#include "demo/scenes.h"
#include "geometry/mesh.h"
#include "geometry/particles.h"
#include "render/combine.h"
#include "render/overlay.h"
#include "render/passes.h"
#include "render/state.h"

// ---- 1. state ---------------------------------------------------------------------------------

Metagrid metagrid;
Metasurface metasurface;
Edgeentry edgecache[MB_KEYMAX - MB_KEYMIN + 1];
// Static storage starts the cache zeroed, at generation 0, which no build has: the first build
// finds every entry stale without the 2 MiB being written first.
int32_t edgegeneration = 1;
const Blob* metablobs = nullptr;
int32_t metablobcount = 0;

int32_t shelltriangles[SHELL_TRIANGLES * 3];
float shellpositions[SHELL_VERTICES * 3];
float shelltexcoords[SHELL_VERTICES * 3];

namespace {

constexpr int32_t ROW = MB_GRID;               // step between grid points along y
constexpr int32_t SLAB = MB_GRID * MB_GRID;    // step along z
constexpr int32_t LEAF = 5;                    // a box narrower than this is evaluated
constexpr float CUBE = 0.707f;                 // half-size of a blob's box test, in radii
constexpr float NORMALSTEP = 0.01f;            // grid units between the normals' samples

bool gridmade = false;  // world coordinates filled

// A blob as the field reads it: centre in grid units, 1 / r^2, the half-size of its box test
// and the square of its reach r / sqrt 2 (beyond which it adds nothing).
struct Fieldblob {
  float cx, cy, cz;
  float inverse;
  float cube;
  float reach2;
};
Fieldblob fieldblobs[MB_BLOBS];
int32_t fieldblobcount = 0;

// The scene's own state, made on its first call.
Blob* sceneblobs = nullptr;
float* flarepositions = nullptr;
float* flaresizes = nullptr;
int32_t flarecount = 0;

}  // namespace

// ---- 2. the field -----------------------------------------------------------------------------

namespace {

// One blob's share at squared distance d2: (0.5 - q)^2 inside its reach, else nothing.
inline float blobterm(float d2, float inverse) {
  float q = d2 * inverse;
  if (q < 0.5f) {
    float w = 0.5f - q;
    return w * w;
  }
  return 0.0f;
}

// A blob of radius 0 (or less) has no reach at all and is left out.
bool fieldblob(const Blob& b, Fieldblob* f) {
  if (!(b.radius > 0.0f)) return false;
  f->cx = b.centre[0] + 16.0f;
  f->cy = b.centre[1] + 16.0f;
  f->cz = b.centre[2] + 16.0f;
  f->inverse = 1.0f / (b.radius * b.radius);
  f->cube = CUBE * b.radius;
  f->reach2 = 0.5f * b.radius * b.radius;
  return true;
}

// Squared distance from (x, y, z) to the box of points [x0, x1 - 1] x ... (0 inside it).
inline float boxdistance2(float x, float y, float z, int32_t x0, int32_t x1, int32_t y0,
                          int32_t y1, int32_t z0, int32_t z1) {
  float dx = x < float(x0) ? float(x0) - x : (x > float(x1 - 1) ? x - float(x1 - 1) : 0.0f);
  float dy = y < float(y0) ? float(y0) - y : (y > float(y1 - 1) ? y - float(y1 - 1) : 0.0f);
  float dz = z < float(z0) ? float(z0) - z : (z > float(z1 - 1) ? z - float(z1 - 1) : 0.0f);
  return dx * dx + dy * dy + dz * dz;
}

// A leaf box: every point evaluated over the blobs that can reach the box at all (the others
// would add exactly nothing), in blob order.
void fieldleaf(int32_t x0, int32_t x1, int32_t y0, int32_t y1, int32_t z0, int32_t z1) {
  Fieldblob near[MB_BLOBS];
  int32_t n = 0;
  for (int32_t i = 0; i < fieldblobcount; i++) {
    const Fieldblob& b = fieldblobs[i];
    // A little margin: rounding must never drop a blob that reaches a point.
    if (boxdistance2(b.cx, b.cy, b.cz, x0, x1, y0, y1, z0, z1) < b.reach2 * 1.0001f + 1e-4f)
      near[n++] = b;
  }
  metagrid.evaluated += (x1 - x0) * (y1 - y0) * (z1 - z0);
  for (int32_t z = z0; z < z1; z++)
    for (int32_t y = y0; y < y1; y++) {
      int32_t row = (z * MB_GRID + y) * MB_GRID;
      for (int32_t x = x0; x < x1; x++) {
        float v = 0.0f;
        for (int32_t i = 0; i < n; i++) {
          float dx = float(x) - near[i].cx, dy = float(y) - near[i].cy, dz = float(z) - near[i].cz;
          v += blobterm(dx * dx + dy * dy + dz * dz, near[i].inverse);
        }
        metagrid.value[row + x] = v;
        uint8_t in = v >= MB_INSIDE;
        metagrid.inside[row + x] = in;
        if (in) {
          metagrid.slices[0][x]++;
          metagrid.slices[1][y]++;
          metagrid.slices[2][z]++;
        }
      }
    }
}

void prepareblobs() {
  fieldblobcount = 0;
  int32_t n = metablobcount < MB_BLOBS ? metablobcount : MB_BLOBS;
  for (int32_t i = 0; i < n; i++)
    if (fieldblob(metablobs[i], &fieldblobs[fieldblobcount])) fieldblobcount++;
}

}  // namespace

float metaball_value(float px, float py, float pz) {
  float v = 0.0f;
  int32_t n = metablobcount < MB_BLOBS ? metablobcount : MB_BLOBS;
  for (int32_t i = 0; i < n; i++) {
    Fieldblob b;
    if (!fieldblob(metablobs[i], &b)) continue;
    float dx = px - b.cx, dy = py - b.cy, dz = pz - b.cz;
    v += blobterm(dx * dx + dy * dy + dz * dz, b.inverse);
  }
  return v;
}

void metaball_init() {
  for (int32_t z = 0; z < MB_GRID; z++)
    for (int32_t y = 0; y < MB_GRID; y++)
      for (int32_t x = 0; x < MB_GRID; x++) {
        int32_t* w = metagrid.world[(z * MB_GRID + y) * MB_GRID + x];
        w[0] = x - 16, w[1] = y - 16, w[2] = z - 16;
      }
  // The surface's arrays are written before they are read, and every cache entry is older than
  // the current generation, so neither is cleared: writing the 14 MiB of arrays here made the
  // first frame with blobs fault in every page of them in one go.
  metasurface.vertexcount = metasurface.trianglecount = metasurface.full = 0;
  gridmade = true;
}

void metaball_field(int32_t x0, int32_t x1, int32_t y0, int32_t y1, int32_t z0, int32_t z1) {
  if (x1 - x0 < LEAF) {
    fieldleaf(x0, x1, y0, y1, z0, z1);
    return;
  }
  bool near = false;
  for (int32_t i = 0; i < fieldblobcount && !near; i++) {
    const Fieldblob& b = fieldblobs[i];
    near = float(x0) <= b.cx + b.cube && float(x1) >= b.cx - b.cube &&
           float(y0) <= b.cy + b.cube && float(y1) >= b.cy - b.cube &&
           float(z0) <= b.cz + b.cube && float(z1) >= b.cz - b.cube;
  }
  if (near) {
    int32_t xm = (x0 + x1) / 2, ym = (y0 + y1) / 2, zm = (z0 + z1) / 2;
    metaball_field(x0, xm, y0, ym, z0, zm);
    metaball_field(xm, x1, y0, ym, z0, zm);
    metaball_field(x0, xm, ym, y1, z0, zm);
    metaball_field(xm, x1, ym, y1, z0, zm);
    metaball_field(x0, xm, y0, ym, zm, z1);
    metaball_field(xm, x1, y0, ym, zm, z1);
    metaball_field(x0, xm, ym, y1, zm, z1);
    metaball_field(xm, x1, ym, y1, zm, z1);
    return;
  }
  // No blob near: the whole box is outside, nothing evaluated.
  for (int32_t z = z0; z < z1; z++)
    for (int32_t y = y0; y < y1; y++) {
      int32_t row = (z * MB_GRID + y) * MB_GRID;
      for (int32_t x = x0; x < x1; x++) {
        metagrid.value[row + x] = 0.0f;
        metagrid.inside[row + x] = 0;
      }
    }
}

// ---- 3. polygonising --------------------------------------------------------------------------
//
// Corners of a cell are numbered by their offsets from its lowest grid point: bit 0 x, bit 1 y,
// bit 2 z. A cell with an odd index along an axis is mirrored along that axis, so that its
// "low" corner there is the upper grid point: then the five tetrahedra cut every face shared by
// two cells along the same diagonal from both sides, and the surface has no cracks.

namespace {

// The five tetrahedra of a cell in its mirrored frame: the central one and the four at the
// corners 111, 100, 001 and 010, each with that corner's three neighbours along the cell's edges.
constexpr uint8_t TETRAHEDRA[5][4] = {
    {0, 6, 3, 5}, {7, 6, 5, 3}, {1, 0, 3, 5}, {4, 0, 6, 5}, {2, 0, 6, 3}};

// The triangles of a cell, for each mirroring (bit 0 x odd, bit 1 y odd, bit 2 z odd) and each
// set of inside corners: three edges per triangle, each from an inside to an outside corner.
struct Cellcase {
  uint8_t count;          // triangles, at most two per tetrahedron
  uint8_t in[10 * 3];     // the edges' inside corners
  uint8_t out[10 * 3];    // and outside corners
};
Cellcase cellcases[8][256];
bool casesmade = false;

// Sign of the volume of the tetrahedron of four cell corners.
int32_t orientation(const uint8_t c[4]) {
  int32_t v[4][3];
  for (int32_t i = 0; i < 4; i++) v[i][0] = c[i] & 1, v[i][1] = (c[i] >> 1) & 1, v[i][2] = c[i] >> 2;
  int32_t a[3], b[3], d[3];
  for (int32_t k = 0; k < 3; k++) a[k] = v[1][k] - v[0][k], b[k] = v[2][k] - v[0][k], d[k] = v[3][k] - v[0][k];
  int32_t det = a[0] * (b[1] * d[2] - b[2] * d[1]) - a[1] * (b[0] * d[2] - b[2] * d[0]) +
                a[2] * (b[0] * d[1] - b[1] * d[0]);
  return det > 0 ? 1 : -1;
}

void addtriangle(Cellcase* c, const uint8_t w[4], int32_t i0, int32_t o0, int32_t i1, int32_t o1,
                 int32_t i2, int32_t o2) {
  uint8_t* in = c->in + 3 * c->count;
  uint8_t* out = c->out + 3 * c->count;
  in[0] = w[i0], out[0] = w[o0];
  in[1] = w[i1], out[1] = w[o1];
  in[2] = w[i2], out[2] = w[o2];
  c->count++;
}

// One tetrahedron's triangles, wound to face its outside corners. The corners are first put in
// an order of positive volume with the inside ones first (w0 .. w3); in that order the triangle
// across the edges from w0 faces away from w0, which fixes all three cases.
void tetrahedron(Cellcase* c, const uint8_t corners[4], int32_t mask) {
  int32_t order[4], n = 0;
  for (int32_t i = 0; i < 4; i++)
    if (mask >> i & 1) order[n++] = i;
  int32_t inside = n;
  for (int32_t i = 0; i < 4; i++)
    if (!(mask >> i & 1)) order[n++] = i;
  if (inside == 0 || inside == 4) return;
  uint8_t w[4];
  for (int32_t i = 0; i < 4; i++) w[i] = corners[order[i]];
  if (orientation(w) < 0) {
    // Swap two corners of the same kind: two outside ones, unless only one is outside.
    int32_t s = inside == 3 ? 0 : 2;
    uint8_t t = w[s];
    w[s] = w[s + 1];
    w[s + 1] = t;
  }
  if (inside == 1) {
    addtriangle(c, w, 0, 1, 0, 2, 0, 3);
  } else if (inside == 3) {
    // (w3, w2, w1, w0) is also of positive volume: its triangle faces away from w3, reversed here.
    addtriangle(c, w, 2, 3, 0, 3, 1, 3);
  } else {
    // The quad w0w2, w0w3, w1w3, w1w2, cut along its first diagonal.
    addtriangle(c, w, 0, 2, 0, 3, 1, 3);
    addtriangle(c, w, 0, 2, 1, 3, 1, 2);
  }
}

void makecases() {
  for (int32_t mirror = 0; mirror < 8; mirror++)
    for (int32_t mask = 0; mask < 256; mask++) {
      Cellcase* c = &cellcases[mirror][mask];
      c->count = 0;
      for (const auto& t : TETRAHEDRA) {
        uint8_t corners[4];
        int32_t m = 0;
        for (int32_t i = 0; i < 4; i++) {
          corners[i] = uint8_t(t[i] ^ mirror);
          m |= (mask >> corners[i] & 1) << i;
        }
        tetrahedron(c, corners, m);
      }
    }
  casesmade = true;
}

// Grid point and edge-key offsets of the eight corners of a cell.
constexpr int32_t CORNERPOINT[8] = {0, 1, ROW, ROW + 1, SLAB, SLAB + 1, SLAB + ROW, SLAB + ROW + 1};
constexpr int32_t CORNERKEY[8] = {0, 1, 64, 65, 4096, 4097, 4160, 4161};

// The vertex on the edge from inside point p (value f) to outside point q (value g): made once
// per build, where the field crosses the threshold, and found in the edge cache after that.
// -1 when the surface holds no more vertices.
inline int32_t edgevertex(int32_t p, int32_t q, int32_t key) {
  Edgeentry& entry = edgecache[key - MB_KEYMIN];
  if (entry.generation == edgegeneration) return entry.vertex;
  int32_t v = metasurface.vertexcount;
  if (v >= MB_MAXVERTICES) return -1;
  float f = metagrid.value[p], g = metagrid.value[q];
  float e = (f - MB_INSIDE) / (f - g);
  const int32_t* a = metagrid.world[p];
  const int32_t* b = metagrid.world[q];
  float* out = metasurface.positions + 3 * v;
  out[0] = float(a[0]) + e * float(b[0] - a[0]);
  out[1] = float(a[1]) + e * float(b[1] - a[1]);
  out[2] = float(a[2]) + e * float(b[2] - a[2]);
  entry = {v, edgegeneration};
  metasurface.vertexcount = v + 1;
  return v;
}

// First and last cell of an axis: from the first slice with inside points minus one to the last
// such slice, so that cells (k, k + 1) stay inside the grid; the whole axis when none has any.
void cellrange(const int32_t* slices, int32_t* first, int32_t* last) {
  int32_t lo = -1, hi = -1;
  for (int32_t k = 0; k < MB_GRID; k++)
    if (slices[k]) {
      if (lo < 0) lo = k;
      hi = k;
    }
  if (lo < 0) {
    *first = 0, *last = MB_GRID - 2;
    return;
  }
  *first = lo - 1 < 0 ? 0 : lo - 1;
  *last = hi + 1 > MB_GRID - 1 ? MB_GRID - 2 : hi;
}

}  // namespace

void metaball_polygonise() {
  if (!casesmade) makecases();
  int32_t x0, x1, y0, y1, z0, z1;
  cellrange(metagrid.slices[0], &x0, &x1);
  cellrange(metagrid.slices[1], &y0, &y1);
  cellrange(metagrid.slices[2], &z0, &z1);
  const uint8_t* in = metagrid.inside;
  int32_t* tri = metasurface.triangles + 3 * metasurface.trianglecount;
  for (int32_t z = z0; z <= z1; z++)
    for (int32_t y = y0; y <= y1; y++) {
      int32_t row = (z * MB_GRID + y) * MB_GRID;
      // Twice the edge key of the row's first point: the key of an edge is the sum of its ends'.
      int32_t rowkey = 2 * (((z - 16) * 64 + (y - 16)) * 64 - 16);
      int32_t mirroryz = ((y & 1) << 1) | ((z & 1) << 2);
      for (int32_t x = x0; x <= x1; x++) {
        int32_t p = row + x;
        int32_t mask = in[p] | in[p + 1] << 1 | in[p + ROW] << 2 | in[p + ROW + 1] << 3 |
                       in[p + SLAB] << 4 | in[p + SLAB + 1] << 5 | in[p + SLAB + ROW] << 6 |
                       in[p + SLAB + ROW + 1] << 7;
        if (mask == 0 || mask == 255) continue;
        const Cellcase& c = cellcases[mirroryz | (x & 1)][mask];
        int32_t key = rowkey + 2 * x;
        for (int32_t t = 0; t < c.count; t++) {
          // The surface's capacity: at the limit no further triangle is added and the build
          // stops here, leaving the surface as far as it got (far beyond anything 16 blobs of
          // radius 7 make on this grid).
          if (metasurface.trianglecount >= MB_MAXTRIANGLES ||
              metasurface.vertexcount > MB_MAXVERTICES - 3) {
            metasurface.full = 1;
            return;
          }
          for (int32_t k = 0; k < 3; k++) {
            int32_t a = c.in[3 * t + k], b = c.out[3 * t + k];
            tri[k] = edgevertex(p + CORNERPOINT[a], p + CORNERPOINT[b],
                                key + CORNERKEY[a] + CORNERKEY[b]);
          }
          tri += 3;
          metasurface.trianglecount++;
        }
      }
    }
}

// ---- 4. smooth, normals -----------------------------------------------------------------------

void metaball_smooth() {
  int32_t nv = metasurface.vertexcount, nt = metasurface.trianglecount;
  void* mark = tempmalloc(0);
  float* sum = static_cast<float*>(tempmalloc(uint32_t(nv) * 3 * sizeof(float)));
  int32_t* count = static_cast<int32_t*>(tempmalloc(uint32_t(nv) * sizeof(int32_t)));
  std::memset(sum, 0, size_t(nv) * 3 * sizeof(float));
  std::memset(count, 0, size_t(nv) * sizeof(int32_t));
  float* pos = metasurface.positions;
  const int32_t* tri = metasurface.triangles;
  for (int32_t t = 0; t < nt; t++, tri += 3) {
    const float* a = pos + 3 * tri[0];
    const float* b = pos + 3 * tri[1];
    const float* c = pos + 3 * tri[2];
    float s[3] = {a[0] + b[0] + c[0], a[1] + b[1] + c[1], a[2] + b[2] + c[2]};
    for (int32_t k = 0; k < 3; k++) {
      float* d = sum + 3 * tri[k];
      d[0] += s[0], d[1] += s[1], d[2] += s[2];
      count[tri[k]] += 3;
    }
  }
  for (int32_t v = 0; v < nv; v++)
    if (count[v]) {
      float n = float(count[v]);
      pos[3 * v] = sum[3 * v] / n;
      pos[3 * v + 1] = sum[3 * v + 1] / n;
      pos[3 * v + 2] = sum[3 * v + 2] / n;
    }
  tmpfree(mark);
}

void metaball_normals() {
  // Blobs farther than their reach plus the step from a vertex add nothing to any of its four
  // samples and are skipped; the sums are those of metaball_value at the four points.
  float reach2[MB_BLOBS];
  for (int32_t i = 0; i < fieldblobcount; i++) {
    float r = std::sqrt(fieldblobs[i].reach2) + 2 * NORMALSTEP;
    reach2[i] = r * r;
  }
  for (int32_t v = 0; v < metasurface.vertexcount; v++) {
    const float* p = metasurface.positions + 3 * v;
    float px = p[0] + 16.0f, py = p[1] + 16.0f, pz = p[2] + 16.0f;
    float sx = px + NORMALSTEP, sy = py + NORMALSTEP, sz = pz + NORMALSTEP;
    float f = 0, fx = 0, fy = 0, fz = 0;
    for (int32_t i = 0; i < fieldblobcount; i++) {
      const Fieldblob& b = fieldblobs[i];
      float dx = px - b.cx, dy = py - b.cy, dz = pz - b.cz;
      float dx2 = dx * dx, dy2 = dy * dy, dz2 = dz * dz;
      if (dx2 + dy2 + dz2 > reach2[i]) continue;
      float ex = sx - b.cx, ey = sy - b.cy, ez = sz - b.cz;
      f += blobterm(dx2 + dy2 + dz2, b.inverse);
      fx += blobterm(ex * ex + dy2 + dz2, b.inverse);
      fy += blobterm(dx2 + ey * ey + dz2, b.inverse);
      fz += blobterm(dx2 + dy2 + ez * ez, b.inverse);
    }
    float* n = metasurface.normals + 3 * v;
    n[0] = (f - fx) * 100.0f;
    n[1] = (f - fy) * 100.0f;
    n[2] = (f - fz) * 100.0f;
  }
}

// ---- 5. build and draw ------------------------------------------------------------------------

void metaball_begin() {
  if (!gridmade) metaball_init();
  std::memset(metagrid.slices, 0, sizeof metagrid.slices);
  metagrid.evaluated = 0;
  metasurface.vertexcount = metasurface.trianglecount = metasurface.full = 0;
  prepareblobs();
}

void metaball_build() {
  metaball_begin();
  metaball_field(0, MB_GRID, 0, MB_GRID, 0, MB_GRID);
  metaball_polygonise();
  metaball_smooth();
  metaball_normals();
  // A new generation makes every cached edge vertex stale without touching the cache.
  edgegeneration++;
}

void metaballs() {
  metaball_build();
  vaneRendermode(0);
  vanePushattrib(GL_ALL_ATTRIB_BITS);
  vanePushclientattrib(GL_CLIENT_ALL_ATTRIB_BITS);
  vaneDisablearrays();
  glVertexPointer(3, GL_FLOAT, 0, metasurface.positions);
  vaneEnablearray(GL_VERTEX_ARRAY);
  glNormalPointer(GL_FLOAT, 0, metasurface.normals);
  vaneEnablearray(GL_NORMAL_ARRAY);
  glDrawElements(GL_TRIANGLES, 3 * metasurface.trianglecount, GL_UNSIGNED_INT,
                 metasurface.triangles);
  vanePopclientattrib();
  vanePopattrib();
}

// ---- 6. the shell -----------------------------------------------------------------------------

namespace {
bool shellmade = false;
}

void shell_build(float a) {
  if (!shellmade) {
    int32_t* t = shelltriangles;
    for (int32_t i = 0; i < SHELL_SIDE - 1; i++)
      for (int32_t j = 0; j < SHELL_SIDE - 1; j++) {
        int32_t v = SHELL_SIDE * i + j;
        t[0] = v, t[1] = v + 1, t[2] = v + SHELL_SIDE;
        t[3] = v + SHELL_SIDE, t[4] = v + 1, t[5] = v + SHELL_SIDE + 1;
        t += 6;
      }
    shellmade = true;
  }
  // Rings run from the top pole down to 31/32 of the way, columns once around (the last column
  // meets the first); the radius rolls in waves between 20 and 44.
  for (int32_t i = 0; i < SHELL_SIDE; i++) {
    float phi = float(M_PI * i / 32);
    for (int32_t j = 0; j < SHELL_SIDE; j++) {
      float theta = float(2 * M_PI * j / 31);
      double e = std::sin(std::sin(4.513 * a + 3 * double(theta)) + 5 * double(phi) - 2.812 * a);
      double f = std::sin(2.1872 * a + 7 * double(phi));
      double g = std::sin(4.2879 * a + 4 * double(theta) - f);
      float rho = float(8 * e - 4 * g + 32);
      int32_t v = SHELL_SIDE * i + j;
      float* p = shellpositions + 3 * v;
      p[0] = rho * std::sin(phi) * std::sin(theta);
      p[1] = rho * std::cos(phi);
      p[2] = rho * std::sin(phi) * std::cos(theta);
      float* t = shelltexcoords + 3 * v;
      t[0] = float(j), t[1] = float(i), t[2] = 0.0f;
    }
  }
}

void draw_shell(float a, int32_t flags) {
  shell_build(a);
  vaneDrawarrays(shellpositions, nullptr, shelltexcoords, nullptr, shelltriangles,
                 SHELL_VERTICES, SHELL_TRIANGLES, flags);
}

// ---- 7. arithmetic ----------------------------------------------------------------------------

Metatime metaball_time(float a, float b) {
  Metatime m;
  m.radius = a >= 0.5f ? 7.0f * vaneClamp(float(std::pow(double(a - 0.5f), 0.2))) : 0.0f;
  m.spread = vaneClamp(a - 0.5f);
  m.flares = blobcount / 2;
  m.beat = float(std::floor(4.0 * double(b))) * 0.5f;
  return m;
}

void metaball_blobs(Blob* blobs, float a, const Metatime& m) {
  float s = 10.0f * m.spread;
  for (int32_t i = 0; i < MB_BLOBS; i++) {
    float fi = float(i);
    blobs[i].centre[0] = s * std::sin(4.175f * a + 2.7f * fi);
    blobs[i].centre[1] = s * std::sin(3.871f * a + 1.3f * fi);
    blobs[i].centre[2] = s * std::sin(5.752f * a + 8.7f * fi);
    blobs[i].radius = m.radius;
    blobs[i].spare = 0.0f;
    blobs[i].mode = 0;
  }
}

Camera metaball_camera(float a, const Metatime& m) {
  Camera c = vaneDefaultcamera(10.0f);
  float k = m.beat;
  c.eye = vaneVector(15.0f * std::sin(k + 0.2f * a), 15.0f * 0.7f * std::sin(k + 0.3f * a),
                     15.0f * 1.2f * std::cos(k + 0.2f * a));
  c.target = vaneVector(8.0f * std::sin(1.937f * a), 4.0f * std::sin(2.182f * a),
                        8.0f * std::sin(3.222f * a));
  c.fov = 70.0f;
  c.shift = vaneVector(-0.2f, 0.1f, 0.0f);
  c.roll = float(15 * std::sin(0.2 * M_PI * a));
  return c;
}

void metaball_flares(float* positions, float* sizes, int32_t n, float a) {
  for (int32_t i = 0; i < n; i++) {
    positions[3 * i] = 2.0f * blobpoints[3 * i];
    positions[3 * i + 1] = 2.0f * blobpoints[3 * i + 1];
    positions[3 * i + 2] = 2.0f * blobpoints[3 * i + 2];
    sizes[i] = float(0.4 * std::sin(32 * M_PI * a + i) + 0.6);
  }
}

// ---- 8. the scene -----------------------------------------------------------------------------

namespace {

// The glow is summed from the levels of the pyramid from this fraction of its count on: only the
// wide, soft halo of the brightest parts.
constexpr float GLOWFROM = 0.5f;

// The sharp picture (the pyramid's first level, the frame as drawn) added over the glow in the
// current viewport. The sum above starts half-way down the pyramid and would leave nothing but a
// blur of a few dozen pixels across.
void add_sharp(const Texlist* pyramid) {
  vanePushall();
  vaneOrtho();
  vaneBindtexture(&pyramid->textures[0], TF_CLAMP);
  vaneRendermode(RF_ADD | RF_NOCULL | RF_NODEPTH);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  vaneQuad();
  vanePopall();
}

}  // namespace

void scene_metaballs(float x, float g, float ripple, Texture* target) {
  Metatime m = metaball_time(x, g);
  if (!sceneblobs) {
    sceneblobs = new Blob[MB_BLOBS];
    flarecount = m.flares;
    flarepositions = new float[3 * size_t(flarecount)];
    flaresizes = new float[size_t(flarecount)];
  }
  vaneResetstate(colblack);

  Camera camera = metaball_camera(x, m);
  rendertarget = &screenpyramid->textures[0];
  vaneSetcamera(camera);

  metaball_blobs(sceneblobs, x, m);
  metablobs = sceneblobs;
  metablobcount = MB_BLOBS;

  // Sky: the space picture on the inside of a huge sphere, behind everything.
  glColor4f(0.666f, 0.666f, 0.666f, 0.0f);
  glPushMatrix();
  glScalef(200.0f, 200.0f, 200.0f);
  vaneBindtexture(spacetex, 0);
  vaneDrawmesh(spheremesh, RF_CULLFRONT | RF_NODEPTH);
  glPopMatrix();

  // The shell: the grid multiplied over the sky, then the level bars through the raidat
  // picture added.
  vaneBindtexture(gridtex, 0);
  draw_shell(x, RF_MUL | RF_NODEPTH | RF_NOCULL);
  update_levelbars(g, 0.05f, 0.0f);
  vaneMultitex2(levelbars, 0, raidattex, 0, RF_MUL);
  vaneTexscale(0, 0.125f, 0.125f, 0.125f);
  vaneTexscale(1, 0.0625f, 0.0625f, 0.0625f);
  draw_shell(x, RF_ADD | RF_NODEPTH | RF_NOCULL);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);

  vaneBindtexture(blueenvi5tex, TF_SPHEREMAP);
  if (m.radius > 0.0f) metaballs();

  int32_t n = flarecount < m.flares ? flarecount : m.flares;
  metaball_flares(flarepositions, flaresizes, n, x);
  if (m.radius > 0.0f) push_particles(sceneblobs, MB_BLOBS, flarepositions, n, 1.5f, 1.0f);
  vaneDrawparticles(flarepositions, nullptr, flaresizes, nullptr, n, camera, flaretex,
                    0.4f * vaneClamp(x), 0.75f, 0, RF_SCREEN | RF_NOZWRITE);

  vaneGlow(screenpyramid, 2, 2.0f, 5, colwhite);
  rendertarget = ripple > 0.0f ? screentex3 : target;
  vanePyramidsum(screenpyramid, GLOWFROM, 0);
  add_sharp(screenpyramid);
  rendertarget = target;
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);

  if (ripple > 0.0f)
    vaneRipple(screentex3, 1, invenvitex, RF_MUL, x, ripple_height, 32, 16, 2.5f, ripple, 4.0f, 0);

  // The vignette, mirrored left to right.
  vaneOverlay(frametex, 1.0f, -1.0f, 1.0f, 1.0f, RF_MUL);
  vaneAlphafill(1.0f, 0);
  if (target) vaneCopyscreen(target);
}
