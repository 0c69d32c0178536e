// Extruded box shapes: the cube, extrusion by masks, triangulation, the shared midpoints of the
// subdivision, smoothing, closed outward surfaces, the growing shape's counts, and its picture.
#include "demo/kopu.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include <GL/glu.h>

#include "core/math.h"
#include "render/state.h"
#include "tests/support/gl_fixture.h"

namespace {

Vector at(const Kopu* k, int32_t i) {
  return Vector{k->positions[3 * i], k->positions[3 * i + 1], k->positions[3 * i + 2]};
}
Vector normal(const Kopu* k, int32_t i) {
  return Vector{k->normals[3 * i], k->normals[3 * i + 1], k->normals[3 * i + 2]};
}
Vector sub(Vector a, Vector b) { return Vector{a.x - b.x, a.y - b.y, a.z - b.z}; }
float length(Vector a) { return std::sqrt(vaneDot(a, a)); }

#define EXPECT_VEC_NEAR(a, b, eps)  \
  do {                              \
    Vector a_ = (a), b_ = (b);      \
    EXPECT_NEAR(a_.x, b_.x, eps);   \
    EXPECT_NEAR(a_.y, b_.y, eps);   \
    EXPECT_NEAR(a_.z, b_.z, eps);   \
  } while (0)

// A Kopu in the triangle state from given points and triangles (heap arrays, as the kit's own).
Kopu* trianglekopu(const std::vector<Vector>& points, const std::vector<int32_t>& triangles) {
  Kopu* k = new Kopu{};
  k->state = KOPU_TRIANGLESTATE;
  k->vertexcount = int32_t(points.size());
  k->trianglecount = int32_t(triangles.size() / 3);
  k->positions = new float[points.size() * 3];
  std::memcpy(k->positions, points.data(), points.size() * sizeof(Vector));
  k->triangles = new int32_t[triangles.size()];
  std::memcpy(k->triangles, triangles.data(), triangles.size() * sizeof(int32_t));
  return k;
}

// The cube's side faces, the selection of the first step of the shape.
constexpr int32_t SIDES = 2 | 4 | 8 | 16;

// Checks that the triangles form one closed surface facing outwards: every edge is used once in
// each direction (closed, consistently wound), the enclosed volume is positive (wound
// counter-clockwise seen from outside), and every vertex normal is a unit vector leaning to the
// outside of the triangles around it.
void expect_closed_outward(const Kopu* k) {
  std::map<std::pair<int32_t, int32_t>, int32_t> directed;
  double volume = 0;
  std::vector<Vector> facesum(size_t(k->vertexcount), Vector{0, 0, 0});
  for (int32_t t = 0; t < k->trianglecount; t++) {
    const int32_t* c = k->triangles + 3 * t;
    for (int32_t j = 0; j < 3; j++) directed[{c[j], c[(j + 1) % 3]}]++;
    Vector p0 = at(k, c[0]), p1 = at(k, c[1]), p2 = at(k, c[2]);
    volume += vaneDot(p0, vaneCross(p1, p2)) / 6.0;
    Vector fn = vaneCross(sub(p1, p0), sub(p2, p0));  // area-weighted outward normal
    for (int32_t j = 0; j < 3; j++) {
      Vector& s = facesum[size_t(c[j])];
      s.x += fn.x, s.y += fn.y, s.z += fn.z;
    }
  }
  int32_t unpaired = 0, doubled = 0;
  for (const auto& [edge, count] : directed) {
    if (count != 1) doubled++;
    if (!directed.count({edge.second, edge.first})) unpaired++;
  }
  EXPECT_EQ(unpaired, 0) << "edges used by one triangle only";
  EXPECT_EQ(doubled, 0) << "edges used twice in the same direction";
  EXPECT_EQ(directed.size(), size_t(3 * k->trianglecount));
  EXPECT_GT(volume, 0.0);
  ASSERT_NE(k->normals, nullptr);
  int32_t inward = 0;
  for (int32_t v = 0; v < k->vertexcount; v++) {
    Vector n = normal(k, v);
    ASSERT_NEAR(length(n), 1.0f, 1e-4f) << "vertex " << v;
    if (vaneDot(n, facesum[size_t(v)]) <= 0) inward++;
  }
  EXPECT_EQ(inward, 0) << "vertex normals against their triangles";
}

}  // namespace

// ---- the cube and extrusion -------------------------------------------------------------------

TEST(Kopu, CubeHasSixOutwardQuads) {
  Kopu* k = kopu_new(2.0f);
  ASSERT_EQ(k->state, KOPU_QUADSTATE);
  ASSERT_EQ(k->vertexcount, 8);
  ASSERT_EQ(k->quadcount, 6);
  EXPECT_VEC_NEAR(at(k, 0), (Vector{2, 2, 2}), 0);
  EXPECT_VEC_NEAR(at(k, 6), (Vector{-2, -2, -2}), 0);
  const struct {
    int32_t side;
    Vector axis;
  } faces[6] = {{1, {0, 1, 0}},  {32, {0, -1, 0}}, {2, {0, 0, 1}},
                {4, {-1, 0, 0}}, {8, {0, 0, -1}},  {16, {1, 0, 0}}};
  for (int32_t q = 0; q < 6; q++) {
    const Kopuquad& quad = k->quads[q];
    EXPECT_EQ(quad.side, faces[q].side);
    EXPECT_EQ(quad.generation, 1);
    EXPECT_EQ(quad.group, 1);
    EXPECT_VEC_NEAR((Vector{quad.normal[0], quad.normal[1], quad.normal[2]}), faces[q].axis, 1e-6f);
    for (int32_t j = 0; j < 4; j++)  // every corner lies on the face the normal names
      EXPECT_FLOAT_EQ(vaneDot(at(k, quad.corners[j]), faces[q].axis), 2.0f);
  }
  kopu_free(k);
}

// At amount 0 the selected faces are replaced by caps of half their size in the face's own plane
// and four flat walls; at amount 1 the cap stands h x L out and is scaled by the inset.
TEST(Kopu, ExtrusionCapsAndWalls) {
  for (float amount : {0.0f, 1.0f}) {
    SCOPED_TRACE(amount);
    Kopu* k = kopu_new(1.0f);
    kopu_extrude(k, amount, 1.5f, 0.8f, 1, SIDES, 1, 2);
    ASSERT_EQ(k->quadcount, 6 + 4 * 4);
    ASSERT_EQ(k->vertexcount, 8 + 4 * 4);
    // Top and bottom are copied as they were; each side face becomes its cap, walls after it.
    EXPECT_EQ(k->quads[0].side, 1);
    EXPECT_EQ(k->quads[0].generation, 1);
    EXPECT_EQ(k->quads[1].side, 32);
    const float lift = amount * 1.5f * 2.0f;           // h x L, L = 2 on a cube of half-size 1
    const float scale = amount == 0 ? 0.5f : 0.8f;     // half size, or the inset
    const int32_t base[4][4] = {{0, 4, 5, 1}, {1, 5, 6, 2}, {2, 6, 7, 3}, {3, 7, 4, 0}};
    const Vector axes[4] = {{0, 0, 1}, {-1, 0, 0}, {0, 0, -1}, {1, 0, 0}};
    for (int32_t f = 0; f < 4; f++) {
      SCOPED_TRACE(f);
      const Kopuquad* made = k->quads + 2 + 5 * f;
      const int32_t b = 8 + 4 * f;
      const int32_t cap[4] = {b, b + 1, b + 2, b + 3};
      EXPECT_TRUE(std::equal(cap, cap + 4, made[0].corners));
      const int32_t* i = base[f];
      const int32_t walls[4][4] = {{i[0], i[1], b + 1, b},
                                   {i[1], i[2], b + 2, b + 1},
                                   {i[2], i[3], b + 3, b + 2},
                                   {i[3], i[0], b, b + 3}};
      for (int32_t w = 0; w < 5; w++) {
        EXPECT_EQ(made[w].side, w == 0 ? 1 : 1 << w);
        EXPECT_EQ(made[w].generation, 2);
        EXPECT_EQ(made[w].group, 2);
        if (w) {
          EXPECT_TRUE(std::equal(walls[w - 1], walls[w - 1] + 4, made[w].corners));
        }
      }
      Vector centre{axes[f].x * (1 + lift), axes[f].y * (1 + lift), axes[f].z * (1 + lift)};
      for (int32_t j = 0; j < 4; j++) {
        Vector p = at(k, i[j]);
        Vector expected{centre.x + (p.x - axes[f].x) * scale, centre.y + (p.y - axes[f].y) * scale,
                        centre.z + (p.z - axes[f].z) * scale};
        EXPECT_VEC_NEAR(at(k, b + j), expected, 1e-5f);
      }
      // The cap faces the way the face did; at amount 0 the walls lie flat in its plane.
      EXPECT_VEC_NEAR((Vector{made[0].normal[0], made[0].normal[1], made[0].normal[2]}), axes[f],
                      1e-5f);
      if (amount == 0)
        for (int32_t w = 1; w < 5; w++)
          EXPECT_VEC_NEAR((Vector{made[w].normal[0], made[w].normal[1], made[w].normal[2]}),
                          axes[f], 1e-5f);
    }
    kopu_free(k);
  }
}

// Masks select by generation, side and group together: a step that matches nothing adds nothing,
// and a repeat of the same step does not reach the caps it made (they carry generation 2, even
// when they share the group); generation mask 2 does.
TEST(Kopu, MasksSelectByGenerationSideAndGroup) {
  const struct {
    int32_t generation, side, group;
    int32_t added;  // quads the second extrusion adds after the first (1, SIDES, 1, new group 1)
  } cases[] = {
      {1, SIDES, 1, 0},      // the same masks again: only the caps and walls could match, gen 2
      {2, 1, 1, 4 * 4},      // the four caps
      {2, 2 | 8, 1, 8 * 4},  // walls 2 and 8 of each arm
      {1, 1 | 32, 1, 2 * 4}, // top and bottom, still of the cube
      {4, 63, 1, 0},         // no quad of generation 4 yet
      {2, 1, 2, 0},          // no quad of group 2
      {1, 64, 1, 0},         // no side 64
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.generation << " " << c.side << " " << c.group);
    Kopu* k = kopu_new(1.0f);
    kopu_extrude(k, 0.5f, 1, 1, 1, SIDES, 1, 1);
    std::vector<float> before(k->positions, k->positions + 3 * k->vertexcount);
    kopu_extrude(k, 0.5f, 1, 1, c.generation, c.side, c.group, 1);
    EXPECT_EQ(k->quadcount, 22 + c.added);
    EXPECT_EQ(k->vertexcount, 24 + c.added);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), k->positions)) << "old vertices moved";
    kopu_free(k);
  }
}

TEST(Kopu, TriangulationKeepsTheQuadsWinding) {
  Kopu* k = kopu_new(1.0f);
  kopu_triangulate(k);
  EXPECT_EQ(k->state, KOPU_TRIANGLESTATE);
  EXPECT_EQ(k->quads, nullptr);
  EXPECT_EQ(k->quadcount, 0);
  ASSERT_EQ(k->trianglecount, 12);
  const int32_t first[6] = {0, 2, 1, 0, 3, 2};  // the top quad (0, 1, 2, 3)
  EXPECT_TRUE(std::equal(first, first + 6, k->triangles));
  expect_closed_outward(k);
  // Every normal starts from (0, 1, 0): the top corners lean up more than the bottom ones down.
  EXPECT_GT(normal(k, 0).y, -normal(k, 4).y);
  kopu_free(k);
}

// ---- subdivision and smoothing ------------------------------------------------------------------

// Each triangle becomes four through its edge midpoints; a midpoint is made once, shared by both
// triangles of its edge, and numbered after the old vertices in the order of first use. The
// reference numbering here comes from a map walked in the same order.
TEST(Kopu, SubdivisionSharesMidpointsInOrderOfFirstUse) {
  Kopu* k = kopu_new(1.0f);
  shape_grow(k, 1.0f);
  kopu_triangulate(k);
  const std::vector<int32_t> old(k->triangles, k->triangles + 3 * k->trianglecount);
  const std::vector<float> oldpos(k->positions, k->positions + 3 * k->vertexcount);
  const int32_t nv = k->vertexcount, nt = k->trianglecount;
  kopu_subdivide(k);

  std::map<std::pair<int32_t, int32_t>, int32_t> midpoints;
  auto mid = [&](int32_t a, int32_t b) {
    auto key = std::minmax(a, b);
    auto found = midpoints.find(key);
    if (found != midpoints.end()) return found->second;
    int32_t index = nv + int32_t(midpoints.size());
    midpoints[key] = index;
    return index;
  };
  ASSERT_EQ(k->trianglecount, 4 * nt);
  int32_t wrong = 0;
  for (int32_t t = 0; t < nt; t++) {
    int32_t p = old[3 * t], q = old[3 * t + 1], r = old[3 * t + 2];
    int32_t d = mid(p, q), e = mid(q, r), f = mid(r, p);
    const int32_t expected[12] = {p, d, f, d, q, e, f, e, r, f, d, e};
    wrong += !std::equal(expected, expected + 12, k->triangles + 12 * t);
  }
  EXPECT_EQ(wrong, 0);
  ASSERT_EQ(k->vertexcount, nv + int32_t(midpoints.size()));
  EXPECT_TRUE(std::equal(oldpos.begin(), oldpos.end(), k->positions)) << "old vertices moved";
  for (const auto& [edge, index] : midpoints) {
    Vector a{oldpos[3 * edge.first], oldpos[3 * edge.first + 1], oldpos[3 * edge.first + 2]};
    Vector b{oldpos[3 * edge.second], oldpos[3 * edge.second + 1], oldpos[3 * edge.second + 2]};
    EXPECT_VEC_NEAR(at(k, index), vaneMidpoint(a, b), 0);
  }
  expect_closed_outward(k);
  kopu_free(k);
}

// Each vertex goes to the mean of the centroids of its triangles, weighted by 1 / |c| (|c| twice
// the area) for triangles with |c| >= 1 and by 1 for smaller ones. Two triangles share vertex 0:
// a small one (|c| = 0.5, weight 1) and a large one (|c| = 10, weight 0.1).
TEST(Kopu, SmoothingWeighsSmallTrianglesMore) {
  Kopu* k = trianglekopu({{0, 0, 0}, {1, 0, 0}, {0, 0.5f, 0}, {-10, 0, 0}, {0, -1, 0}},
                         {0, 1, 2, 0, 3, 4});
  kopu_smooth(k);
  Vector small{1, 0.5f, 0}, large{-10, -1, 0};  // sums of the corners
  Vector v0{(small.x + 0.1f * large.x) / 3.3f, (small.y + 0.1f * large.y) / 3.3f, 0};
  EXPECT_VEC_NEAR(at(k, 0), v0, 1e-6f);
  EXPECT_VEC_NEAR(at(k, 1), (Vector{small.x / 3, small.y / 3, 0}), 1e-6f);  // one triangle each
  EXPECT_VEC_NEAR(at(k, 4), (Vector{large.x / 3, large.y / 3, 0}), 1e-6f);
  EXPECT_EQ(k->normals, nullptr) << "smoothing leaves the normals alone";
  kopu_free(k);
}

// A vertex that no triangle uses has nothing to move towards: it stays put, no NaN.
TEST(Kopu, SmoothingLeavesUnusedVerticesAlone) {
  Kopu* k = trianglekopu({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 6, 7}}, {0, 1, 2});
  kopu_smooth(k);
  EXPECT_VEC_NEAR(at(k, 3), (Vector{5, 6, 7}), 0);
  kopu_free(k);
}

// Room for the midpoints: a closed surface like the shape's gains fewer than three vertices per
// old one, but a mesh can have up to six edges a vertex. Here every vertex v ends the edges to
// v - 1 ... v - 6 (triangles (v, v - 1, v - 2), (v, v - 3, v - 4), (v, v - 5, v - 6)): 40 vertices
// and 219 edges, far more midpoints than three times the vertices.
TEST(Kopu, SubdivisionFindsRoomForEveryMidpoint) {
  std::vector<Vector> points;
  for (int32_t v = 0; v < 40; v++)
    points.push_back({std::cos(0.7f * float(v)), std::sin(0.7f * float(v)), 0.1f * float(v)});
  std::vector<int32_t> triangles;
  for (int32_t v = 6; v < 40; v++)
    triangles.insert(triangles.end(), {v, v - 1, v - 2, v, v - 3, v - 4, v, v - 5, v - 6});
  Kopu* k = trianglekopu(points, triangles);
  std::set<std::pair<int32_t, int32_t>> edges;
  for (size_t i = 0; i < triangles.size(); i += 3)
    for (int32_t j = 0; j < 3; j++)
      edges.insert(std::minmax(triangles[i + j], triangles[i + (j + 1) % 3]));
  ASSERT_GT(edges.size(), 3 * points.size());
  kopu_subdivide(k);
  EXPECT_EQ(k->vertexcount, int32_t(points.size() + edges.size()));
  EXPECT_EQ(k->trianglecount, int32_t(4 * triangles.size() / 3));
  // The last midpoint made is that of the last triangle's last edge, (33, 39).
  EXPECT_VEC_NEAR(at(k, k->vertexcount - 1), vaneMidpoint(points[33], points[39]), 0);
  kopu_free(k);
}

// ---- the growing shape ------------------------------------------------------------------------

// Counts at each stage: the cube, the quads after the extrusions, the triangles, and after the
// two subdivisions. At c = 0 no step runs; at 0.5 eight of the ten do; at 1 all ten.
TEST(Shape, CountsFromTheCubeToFullGrowth) {
  const struct {
    float c;
    int32_t steps, vertices, quads, triangles, finalvertices, finaltriangles;
  } cases[] = {
      {0.0f, 0, 8, 6, 12, 98, 192},
      {0.5f, 8, 168, 166, 332, 2658, 5312},
      {1.0f, 10, 232, 230, 460, 3682, 7360},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.c);
    EXPECT_EQ(shape_steps(c.c), c.steps);
    Kopu* k = kopu_new(1.0f);
    shape_grow(k, c.c);
    EXPECT_EQ(k->vertexcount, c.vertices);
    EXPECT_EQ(k->quadcount, c.quads);
    kopu_triangulate(k);
    EXPECT_EQ(k->trianglecount, c.triangles);
    kopu_free(k);

    k = shape_make(c.c);
    EXPECT_EQ(k->vertexcount, c.finalvertices);
    EXPECT_EQ(k->trianglecount, c.finaltriangles);
    kopu_free(k);
  }
}

// Each step runs from its threshold on, at amount 0 there; c = 0 runs none.
TEST(Shape, StepsStartAtTheirThresholds) {
  const struct {
    float c;
    int32_t steps;
  } cases[] = {{0.0f, 0},   {1e-6f, 2},   {0.1249f, 2}, {0.125f, 3}, {0.25f, 5}, {0.375f, 6},
               {0.4999f, 6}, {0.5f, 8},   {0.625f, 9},  {0.7499f, 9}, {0.75f, 10}};
  for (const auto& c : cases) EXPECT_EQ(shape_steps(c.c), c.steps) << c.c;

  // Just at step 2's threshold its caps are step 1's caps shrunk to half size in their plane.
  auto firstcap = [](const Kopu* k, int32_t generation) -> const Kopuquad* {
    for (int32_t q = 0; q < k->quadcount; q++)
      if (k->quads[q].side == 1 && k->quads[q].group == 2 && k->quads[q].generation == generation)
        return &k->quads[q];
    return nullptr;
  };
  Kopu* before = kopu_new(1.0f);
  shape_grow(before, 0.12499f);
  Kopu* at125 = kopu_new(1.0f);
  shape_grow(at125, 0.125f);
  EXPECT_EQ(at125->quadcount, before->quadcount + 16);
  const Kopuquad* oldcap = firstcap(before, 2);
  const Kopuquad* newcap = firstcap(at125, 4);
  ASSERT_TRUE(oldcap && newcap);
  Vector centre{0, 0, 0};
  for (int32_t j = 0; j < 4; j++) {
    Vector p = at(before, oldcap->corners[j]);
    centre.x += p.x / 4, centre.y += p.y / 4, centre.z += p.z / 4;
  }
  for (int32_t j = 0; j < 4; j++) {
    Vector p = at(before, oldcap->corners[j]);
    EXPECT_VEC_NEAR(at(at125, newcap->corners[j]),
                    (Vector{centre.x + (p.x - centre.x) / 2, centre.y + (p.y - centre.y) / 2,
                            centre.z + (p.z - centre.z) / 2}),
                    1e-3f);
  }
  kopu_free(before);
  kopu_free(at125);
}

// After the subdivisions and the smoothing the shape is one closed surface facing outwards, at
// every stage of its growth.
TEST(Shape, ClosedAndOutwardAsItGrows) {
  for (float c : {0.0f, 0.125f, 0.3f, 0.5f, 0.8f, 1.0f}) {
    SCOPED_TRACE(c);
    Kopu* k = shape_make(c);
    expect_closed_outward(k);
    kopu_free(k);
  }
}

TEST(Shape, BuildReplacesTheGlobalShape) {
  build_shape(0, 0.0f, SHAPE_BUILD);
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(shape->trianglecount, 192);
  build_shape(0, 1.0f, SHAPE_BUILD);
  EXPECT_EQ(shape->trianglecount, 7360);
  build_shape(0, 0.5f, 0);  // neither bit: nothing happens
  EXPECT_EQ(shape->trianglecount, 7360);
}

// ---- failures -----------------------------------------------------------------------------------

TEST(KopuDeathTest, DrawingInTheQuadStateIsFatal) {
  EXPECT_EXIT(kopu_draw(kopu_new(1.0f), 0), ::testing::ExitedWithCode(0),
              "Nimbrel NBR-04: Ondrisk: cannot draw quadstate-kopu");
}

// Vertex 7 ends seven edges to lower indices, one more than its row of the edge table holds.
// Six are fine.
TEST(KopuDeathTest, SeventhEdgeInARowIsFatal) {
  auto fan = [](int32_t rim) {
    std::vector<Vector> points;
    for (int32_t i = 0; i < rim; i++)
      points.push_back({std::cos(float(i)), std::sin(float(i)), 0});
    points.push_back({0, 0, 1});
    std::vector<int32_t> triangles;
    for (int32_t i = 0; i + 1 < rim; i++) triangles.insert(triangles.end(), {rim, i, i + 1});
    return trianglekopu(points, triangles);
  };
  Kopu* six = fan(6);
  kopu_subdivide(six);
  EXPECT_EQ(six->vertexcount, 7 + 6 + 5);
  kopu_free(six);
  EXPECT_EXIT(kopu_subdivide(fan(7)), ::testing::ExitedWithCode(0), "kopu edge table full");
}

// ---- drawing ------------------------------------------------------------------------------------

class ShapePicture : public gltest::Context<320, 180> {};

// The shape lit from the front at four amounts, side by side in the pictures; it covers more of
// the screen as it grows, and the draw leaves no client array or state on.
TEST_F(ShapePicture, GrowsArmByArm) {
  int32_t previous = 0;
  for (float c : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
    SCOPED_TRACE(c);
    vaneResetstate(colblack);
    vanePerspective(60, 0, 0, 0.1f, 100, 0);
    gluLookAt(9, 6, 17, 0, 0, 0, 0, 1, 0);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    const float light[4] = {0.4f, 0.6f, 1.0f, 0.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, light);
    build_shape(0, c, SHAPE_BUILD | SHAPE_DRAW);
    glDisable(GL_LIGHTING);
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));
    gltest::Frame f = gltest::readframe(width, height);
    for (size_t i = 3; i < f.rgba.size(); i += 4) f.rgba[i] = 255;
    char name[64];
    std::snprintf(name, sizeof(name), "kopu_shape_c%03d", int(c * 100));
    gltest::writepng(f, name);
    int32_t covered = 0;
    for (int y = 0; y < height; y++)
      for (int x = 0; x < width; x++) covered += f.at(x, y)[0] + f.at(x, y)[1] > 0;
    EXPECT_GT(covered, previous);
    previous = covered;
    EXPECT_GT(f.at(width / 2, height / 2)[0], 0) << "the body sits at the centre";
  }
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
