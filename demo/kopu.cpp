// Extruded box shapes: the Kopu kit (cube, extrusion, triangulation, subdivision, smoothing,
// normals, drawing) and the tunnel scene's growing shape built with it.
#include "demo/kopu.h"

#include <GL/gl.h>

#include <cmath>
#include <cstring>

#include "core/core.h"
#include "core/math.h"
#include "geometry/mesh.h"
#include "render/state.h"

namespace {

Vector& vertex(float* positions, int32_t i) { return reinterpret_cast<Vector*>(positions)[i]; }

float distance(Vector a, Vector b) {
  Vector d{a.x - b.x, a.y - b.y, a.z - b.z};
  return float(std::sqrt(double(vaneDot(d, d))));
}

// ---- the edge table ---------------------------------------------------------------------------
// A slot holds an edge's code, min + 65536 max (0: empty), and its midpoint's vertex index. The
// code is unsigned: with indices up to 65534 it needs all 32 bits.
struct Edgeslot {
  uint32_t code;
  int32_t index;
};
Edgeslot edgetable[KOPU_EDGEROWS][KOPU_EDGESLOTS];

// The subdivision in progress: the new positions and the next free vertex index.
struct Splitting {
  float* positions;
  int32_t vertexcount;
};

// The midpoint vertex of edge (a, b): found in the row of the larger index, or appended with the
// next free index and remembered there.
int32_t kopu_midpoint(Splitting* s, int32_t a, int32_t b) {
  int32_t lo = a < b ? a : b, hi = a < b ? b : a;
  uint32_t code = uint32_t(lo) + 65536u * uint32_t(hi);
  Edgeslot* row = edgetable[hi];
  for (int32_t slot = 0; slot < KOPU_EDGESLOTS; slot++) {
    if (row[slot].code == code) return row[slot].index;
    if (row[slot].code == 0) {
      int32_t index = s->vertexcount++;
      vertex(s->positions, index) =
          vaneMidpoint(vertex(s->positions, a), vertex(s->positions, b));
      row[slot] = Edgeslot{code, index};
      return index;
    }
  }
  vaneFatal("kopu edge table full");
}

// ---- the shape's steps ------------------------------------------------------------------------
// One extrusion of the growing shape. It runs from amount `from` on (never at 0), at its own
// amount vaneClamp(rate x (c - from)).
struct Shapestep {
  float from, rate;
  float height, inset;
  int32_t generationmask, sidemask, groupmask, newgroup;
};

// Steps 1 to 7 grow four arms out of the cube's sides, lengthen them (the caps of steps 1, 3
// and 5) and branch them sideways (walls 2 and 8, then 4, then 2); steps 8 to 10 grow the top and
// bottom and branch them (walls 4 and 16).
constexpr Shapestep shapesteps[] = {
    {0.0f, 8, 1.5f, 0.8f, 1, 30, 1, 2},    {0.125f, 8, 1, 1, 2, 1, 2, 2},
    {0.25f, 8, 1, 1, 4, 10, 2, 2},         {0.375f, 8, 1, 1, 8, 1, 2, 2},
    {0.5f, 8, 1, 1, 16, 4, 2, 2},          {0.625f, 8, 1, 1, 32, 1, 2, 2},
    {0.75f, 4, 3, 1, 64, 2, 2, 2},         {0.0f, 4, 2, 0.8f, 1, 33, 1, 4},
    {0.25f, 4, 1, 1, 2, 1, 4, 4},          {0.5f, 4, 2, 1, 4, 20, 4, 4},
};
constexpr float SHAPE_HALFSIZE = 1.0f;  // the cube the shape grows from

bool reaches(const Shapestep& step, float c) { return c > 0.0f && c >= step.from; }

}  // namespace

// ---- the kit ----------------------------------------------------------------------------------

Kopu* kopu_new(float a) {
  static const float corners[8][3] = {{1, 1, 1},  {-1, 1, 1},  {-1, 1, -1},  {1, 1, -1},
                                      {1, -1, 1}, {-1, -1, 1}, {-1, -1, -1}, {1, -1, -1}};
  static const Kopuquad faces[6] = {
      {{0, 1, 2, 3}, {}, 1, 1, 1},  {{7, 6, 5, 4}, {}, 32, 1, 1}, {{0, 4, 5, 1}, {}, 2, 1, 1},
      {{1, 5, 6, 2}, {}, 4, 1, 1},  {{2, 6, 7, 3}, {}, 8, 1, 1},  {{3, 7, 4, 0}, {}, 16, 1, 1},
  };
  Kopu* k = new Kopu{};
  k->vertexcount = 8;
  k->quadcount = 6;
  k->state = KOPU_QUADSTATE;
  k->positions = new float[8 * 3];
  for (int32_t i = 0; i < 8; i++)
    for (int32_t c = 0; c < 3; c++) k->positions[3 * i + c] = a * corners[i][c];
  k->quads = new Kopuquad[6];
  std::memcpy(k->quads, faces, sizeof(faces));
  kopu_facenormals(k);
  return k;
}

void kopu_facenormals(Kopu* k) {
  for (int32_t q = 0; q < k->quadcount; q++) {
    Kopuquad& quad = k->quads[q];
    Vector n;
    vaneFacenormal(&vertex(k->positions, quad.corners[2]), &vertex(k->positions, quad.corners[1]),
                   &vertex(k->positions, quad.corners[0]), &n);
    quad.normal[0] = n.x, quad.normal[1] = n.y, quad.normal[2] = n.z;
  }
}

void kopu_extrude(Kopu* k, float a, float h, float s, int32_t generationmask, int32_t sidemask,
                  int32_t groupmask, int32_t newgroup) {
  auto matches = [&](const Kopuquad& q) {
    return (q.generation & generationmask) && (q.side & sidemask) && (q.group & groupmask);
  };
  int32_t n = 0;
  for (int32_t q = 0; q < k->quadcount; q++) n += matches(k->quads[q]);

  Kopuquad* quads = new Kopuquad[size_t(k->quadcount + 4 * n)];
  float* positions = new float[size_t(k->vertexcount + 4 * n) * 3];
  std::memcpy(positions, k->positions, size_t(k->vertexcount) * 3 * sizeof(float));

  // At amount 0 the cap is the face shrunk to half size; at 1 it stands h x L out, scaled by s.
  const float scale = 0.5f * (1.0f - a) + a * s;
  int32_t b = k->vertexcount, out = 0;
  for (int32_t q = 0; q < k->quadcount; q++) {
    const Kopuquad& quad = k->quads[q];
    if (!matches(quad)) {
      quads[out++] = quad;
      continue;
    }
    const int32_t* i = quad.corners;
    Vector P[4];
    for (int32_t j = 0; j < 4; j++) P[j] = vertex(positions, i[j]);
    float L = 0.5f * (distance(P[0], P[1]) + distance(P[1], P[2]));
    float lift = a * h * L;
    Vector W[4], C{0, 0, 0};
    for (int32_t j = 0; j < 4; j++) {
      W[j] = Vector{P[j].x + lift * quad.normal[0], P[j].y + lift * quad.normal[1],
                    P[j].z + lift * quad.normal[2]};
      C.x += 0.25f * W[j].x, C.y += 0.25f * W[j].y, C.z += 0.25f * W[j].z;
    }
    for (int32_t j = 0; j < 4; j++)
      vertex(positions, b + j) = Vector{C.x + (W[j].x - C.x) * scale,
                                        C.y + (W[j].y - C.y) * scale,
                                        C.z + (W[j].z - C.z) * scale};
    // The cap takes the quad's place; the walls, one per base edge, follow it.
    const int32_t generation = 2 * quad.generation;
    const Kopuquad made[5] = {
        {{b, b + 1, b + 2, b + 3}, {}, 1, generation, newgroup},
        {{i[0], i[1], b + 1, b}, {}, 2, generation, newgroup},
        {{i[1], i[2], b + 2, b + 1}, {}, 4, generation, newgroup},
        {{i[2], i[3], b + 3, b + 2}, {}, 8, generation, newgroup},
        {{i[3], i[0], b, b + 3}, {}, 16, generation, newgroup},
    };
    for (const Kopuquad& m : made) quads[out++] = m;
    b += 4;
  }

  delete[] k->quads;
  delete[] k->positions;
  k->quads = quads;
  k->positions = positions;
  k->quadcount += 4 * n;
  k->vertexcount += 4 * n;
  kopu_facenormals(k);
}

void kopu_triangulate(Kopu* k) {
  int32_t* triangles = new int32_t[size_t(k->quadcount) * 6];
  for (int32_t q = 0; q < k->quadcount; q++) {
    const int32_t* i = k->quads[q].corners;
    const int32_t pair[6] = {i[0], i[2], i[1], i[0], i[3], i[2]};
    std::memcpy(triangles + 6 * q, pair, sizeof(pair));
  }
  delete[] k->quads;
  k->quads = nullptr;
  k->triangles = triangles;
  k->trianglecount = 2 * k->quadcount;
  k->quadcount = 0;
  k->state = KOPU_TRIANGLESTATE;
  kopu_normals(k);
}

void kopu_normals(Kopu* k) {
  delete[] k->normals;
  k->normals = new float[size_t(k->vertexcount) * 3];
  // The start value is part of the sum: every normal leans slightly upwards.
  for (int32_t v = 0; v < k->vertexcount; v++) vertex(k->normals, v) = Vector{0, 1, 0};
  for (int32_t t = 0; t < k->trianglecount; t++) {
    const int32_t* c = k->triangles + 3 * t;
    Vector fn;
    vaneFacenormal(&vertex(k->positions, c[0]), &vertex(k->positions, c[1]),
                   &vertex(k->positions, c[2]), &fn);
    for (int32_t j = 0; j < 3; j++) {
      Vector& n = vertex(k->normals, c[j]);
      n.x += fn.x, n.y += fn.y, n.z += fn.z;
    }
  }
  for (int32_t v = 0; v < k->vertexcount; v++) vaneNormalize(&vertex(k->normals, v));
}

void kopu_subdivide(Kopu* k) {
  // Every edge's row is its larger index, so the rows below the vertex count are all that this
  // subdivision can read; emptying just those keeps the work linear in the mesh.
  if (k->vertexcount > KOPU_EDGEROWS) vaneFatal("kopu too large to subdivide");
  std::memset(edgetable, 0, size_t(k->vertexcount) * sizeof(edgetable[0]));

  // A closed surface of genus 0 gains fewer than three vertices per old one, but a mesh with
  // handles or loose triangles can gain up to one per triangle edge: room for that many.
  const int32_t room = k->vertexcount + 3 * k->trianglecount;
  Splitting s{new float[size_t(room) * 3], k->vertexcount};
  std::memcpy(s.positions, k->positions, size_t(k->vertexcount) * 3 * sizeof(float));
  int32_t* triangles = new int32_t[size_t(k->trianglecount) * 12];
  for (int32_t t = 0; t < k->trianglecount; t++) {
    const int32_t p = k->triangles[3 * t], q = k->triangles[3 * t + 1], r = k->triangles[3 * t + 2];
    const int32_t d = kopu_midpoint(&s, p, q);
    const int32_t e = kopu_midpoint(&s, q, r);
    const int32_t f = kopu_midpoint(&s, r, p);
    const int32_t four[12] = {p, d, f, d, q, e, f, e, r, f, d, e};
    std::memcpy(triangles + 12 * t, four, sizeof(four));
  }
  delete[] k->positions;
  delete[] k->triangles;
  k->positions = s.positions;
  k->triangles = triangles;
  k->vertexcount = s.vertexcount;
  k->trianglecount *= 4;
  kopu_normals(k);
}

void kopu_smooth(Kopu* k) {
  const int32_t nv = k->vertexcount;
  float* sums = new float[size_t(nv) * 4]();  // x, y, z and the weight of each vertex
  for (int32_t t = 0; t < k->trianglecount; t++) {
    const int32_t* c = k->triangles + 3 * t;
    Vector p0 = vertex(k->positions, c[0]), p1 = vertex(k->positions, c[1]),
           p2 = vertex(k->positions, c[2]);
    Vector cross = vaneCross(Vector{p1.x - p0.x, p1.y - p0.y, p1.z - p0.z},
                             Vector{p2.x - p0.x, p2.y - p0.y, p2.z - p0.z});
    float area2 = vaneDot(cross, cross);
    float w = area2 >= 1.0f ? float(1.0 / std::sqrt(double(area2))) : 1.0f;
    Vector sum{p0.x + p1.x + p2.x, p0.y + p1.y + p2.y, p0.z + p1.z + p2.z};
    for (int32_t j = 0; j < 3; j++) {
      float* acc = sums + 4 * c[j];
      acc[0] += w * sum.x, acc[1] += w * sum.y, acc[2] += w * sum.z;
      acc[3] += 3.0f * w;
    }
  }
  // The positions are read unchanged during the whole sum; a vertex no triangle uses has no
  // centroids to move to and stays where it is.
  for (int32_t v = 0; v < nv; v++) {
    const float* acc = sums + 4 * v;
    if (acc[3] > 0.0f)
      vertex(k->positions, v) = Vector{acc[0] / acc[3], acc[1] / acc[3], acc[2] / acc[3]};
  }
  delete[] sums;
}

void kopu_draw(const Kopu* k, int32_t flags) {
  if (k->state != KOPU_TRIANGLESTATE) vaneFatal("cannot draw quadstate-kopu");
  vanePushattrib(GL_ALL_ATTRIB_BITS);
  vanePushclientattrib(GL_CLIENT_ALL_ATTRIB_BITS);
  vaneRendermode(flags);
  vaneDisablearrays();
  glVertexPointer(3, GL_FLOAT, 0, k->positions);
  vaneEnablearray(GL_VERTEX_ARRAY);
  glNormalPointer(GL_FLOAT, 0, k->normals);
  vaneEnablearray(GL_NORMAL_ARRAY);
  glDrawElements(GL_TRIANGLES, 3 * k->trianglecount, GL_UNSIGNED_INT, k->triangles);
  vanePopclientattrib();
  vanePopattrib();
}

void kopu_free(Kopu* k) {
  if (!k) return;
  delete[] k->quads;
  delete[] k->positions;
  delete[] k->normals;
  delete[] k->triangles;
  delete k;
}

// ---- the growing shape ------------------------------------------------------------------------

Kopu* shape = nullptr;

void shape_grow(Kopu* k, float c) {
  for (const Shapestep& step : shapesteps)
    if (reaches(step, c))
      kopu_extrude(k, vaneClamp(step.rate * (c - step.from)), step.height, step.inset,
                   step.generationmask, step.sidemask, step.groupmask, step.newgroup);
}

int32_t shape_steps(float c) {
  int32_t n = 0;
  for (const Shapestep& step : shapesteps) n += reaches(step, c);
  return n;
}

Kopu* shape_make(float c) {
  Kopu* k = kopu_new(SHAPE_HALFSIZE);
  shape_grow(k, c);
  kopu_triangulate(k);
  kopu_subdivide(k);
  kopu_subdivide(k);
  kopu_smooth(k);
  kopu_normals(k);
  return k;
}

void build_shape(float t, float c, int32_t flags) {
  (void)t;
  if (flags & SHAPE_BUILD) {
    kopu_free(shape);
    shape = shape_make(c);
  }
  if ((flags & SHAPE_DRAW) && shape) kopu_draw(shape, flags);
}
