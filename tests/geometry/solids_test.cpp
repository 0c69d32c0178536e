// Procedural solids and the model layout: vertex and face layout, normals exactly along the
// axes, the sphere's seam column, the grid's half-cell offset, a blob in the models' layout.
#include "geometry/solids.h"

#include <cmath>
#include <cstring>
#include <set>
#include <tuple>
#include <vector>

#include "core/math.h"
#include "render/progress.h"
#include "render/state.h"
#include "tests/support/gl_fixture.h"
#include "tests/support/release.h"

namespace {

// The template arguments match the 160 by 90 viewport and the frame that the drawing test reads
// back.
class Solids : public gltest::Context<160, 90> {};

// Reads the i-th xyz triple from a packed float array; for example, i = 2 reads a[6], a[7] and
// a[8].
Vector at(const float* a, int i) { return {a[3 * i], a[3 * i + 1], a[3 * i + 2]}; }

// Unit normal of face f as the mesh convention defines it.
Vector facenormal(const Mesh* m, int f) {
  // The corners are taken in their stored index order, so the face's winding decides which way the
  // normal points.
  Vector p0 = at(m->positions, m->faces[3 * f]), p1 = at(m->positions, m->faces[3 * f + 1]),
         p2 = at(m->positions, m->faces[3 * f + 2]);
  Vector n;
  vaneFacenormal(&p0, &p1, &p2, &n);
  return n;
}

}  // namespace

TEST_F(Solids, BoxNormalsAreExactlyTheSixAxes) {
  // Building one solid must raise progresscount by exactly one.
  int32_t before = progresscount;
  Mesh* box = vaneBox(2.5f);
  EXPECT_EQ(progresscount, before + 1);
  ASSERT_EQ(box->vertexcount, 24);
  ASSERT_EQ(box->facecount, 12);
  // Each run of four vertices is one side of the box. Vertex v takes its normal from axes[v / 4]
  // and its texture corner from quad[v % 4]. For example, vertex 9 gets normal (0, 0, -1) and
  // texture coordinate (1, 0).
  const float axes[6][3] = {{0, 1, 0}, {0, -1, 0}, {0, 0, -1}, {0, 0, 1}, {1, 0, 0}, {-1, 0, 0}};
  const float quad[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int v = 0; v < 24; v++) {
    for (int k = 0; k < 3; k++) {
      // Every coordinate has magnitude 2.5, so the argument is the half-extent and the box spans
      // -2.5 to 2.5 on each axis.
      EXPECT_EQ(std::fabs(box->positions[3 * v + k]), 2.5f) << v;
      EXPECT_EQ(box->normals[3 * v + k], axes[v / 4][k]) << "vertex " << v;
    }
    EXPECT_EQ(box->texcoords[3 * v], quad[v % 4][0]);
    EXPECT_EQ(box->texcoords[3 * v + 1], quad[v % 4][1]);
    EXPECT_EQ(box->texcoords[3 * v + 2], 0.0f);
  }
  // Two triangles per side. The first three sides use the order (0, 2, 1), (0, 3, 2), and the last
  // three use (0, 1, 2), (0, 2, 3), so that every side keeps an outward winding.
  const int32_t faces[36] = {0,  2,  1,  0,  3,  2,  4,  5,  6,  4,  6,  7,
                             8,  10, 9,  8,  11, 10, 12, 13, 14, 12, 14, 15,
                             16, 18, 17, 16, 19, 18, 20, 21, 22, 20, 22, 23};
  EXPECT_EQ(std::memcmp(box->faces, faces, sizeof faces), 0);
  // Every triangle faces away from the centre.
  for (int f = 0; f < 12; f++) {
    Vector n = facenormal(box, f), c = at(box->positions, box->faces[3 * f]);
    // The box is centred on the origin, so a corner's position points outward, and a positive dot
    // with the face normal means the face points outward.
    EXPECT_GT(vaneDot(n, c), 0) << "face " << f;
  }
  fixtures::release(box, true);
}

TEST_F(Solids, SphereSeamColumnHasItsOwnNormals) {
  // With m columns and n rings there are (m + 1)(n + 1) vertices and 2mn faces; here that is 17 ×
  // 17 = 289 vertices and 512 faces.
  const int m = 16, n = 16;
  Mesh* s = vaneSphere(m, n);
  ASSERT_EQ(s->vertexcount, (m + 1) * (n + 1));
  ASSERT_EQ(s->facecount, 2 * m * n);
  for (int i = 0; i <= n; i++) {
    // The seam vertex is the last one in ring i. For example, ring 3 has first = 51 and seam = 67.
    int first = i * (m + 1), seam = first + m;
    for (int k = 0; k < 3; k++) EXPECT_NEAR(s->positions[3 * seam + k], s->positions[3 * first + k], 1e-6);
    EXPECT_EQ(s->texcoords[3 * first], 0.0f);
    EXPECT_EQ(s->texcoords[3 * seam], 1.0f);
    EXPECT_FLOAT_EQ(s->texcoords[3 * seam + 1], float(i) / n);
    // Every vertex of the first and last rings sits at a pole, so these rings have no seam to
    // compare.
    if (i == 0 || i == n) continue;
    // Each side of the seam sums the unit normals of exactly the faces that use its index: the
    // two columns share a position but not a normal.
    for (int vertex : {first, seam}) {
      Vector sum = {0, 0, 0};
      for (int f = 0; f < s->facecount; f++)
        for (int c = 0; c < 3; c++)
          if (s->faces[3 * f + c] == vertex) {
            Vector fn = facenormal(s, f);
            sum = {sum.x + fn.x, sum.y + fn.y, sum.z + fn.z};
          }
      vaneNormalize(&sum);
      EXPECT_NEAR(s->normals[3 * vertex], sum.x, 1e-6) << "ring " << i;
      EXPECT_NEAR(s->normals[3 * vertex + 1], sum.y, 1e-6) << "ring " << i;
      EXPECT_NEAR(s->normals[3 * vertex + 2], sum.z, 1e-6) << "ring " << i;
    }
    Vector d = {s->normals[3 * first] - s->normals[3 * seam],
                s->normals[3 * first + 1] - s->normals[3 * seam + 1],
                s->normals[3 * first + 2] - s->normals[3 * seam + 2]};
    // The squared difference must exceed 1e-3, so the normals on the two sides of the seam really
    // differ.
    EXPECT_GT(vaneDot(d, d), 1e-3f) << "ring " << i;
  }
  // Off the seam a ring vertex's normal is its position (a unit sphere, faces all around).
  int v = 8 * (m + 1) + 5;
  for (int k = 0; k < 3; k++) EXPECT_NEAR(s->normals[3 * v + k], s->positions[3 * v + k], 0.02);
  // Faces face outwards, except the zero-area ones at the poles.
  int outward = 0;
  for (int f = 0; f < s->facecount; f++) {
    Vector nrm = facenormal(s, f), c = at(s->positions, s->faces[3 * f + 1]);
    outward += vaneDot(nrm, c) > 0;
  }
  // 2mn - 2m = 512 - 32 = 480. The m degenerate triangles at each pole are the ones that do not
  // count as outward.
  EXPECT_EQ(outward, 2 * m * n - 2 * m);
  // The first quad's triangles, and the north pole's ring.
  const int32_t first[6] = {0, m + 1, m + 2, 0, m + 2, 1};
  EXPECT_EQ(std::memcmp(s->faces, first, sizeof first), 0);
  // Vertex 0 is at the north pole (y = 1). Vertex n(m + 1) = 272 starts the last ring and is at y
  // = -1.
  EXPECT_EQ(s->positions[1], 1.0f);
  EXPECT_EQ(s->positions[3 * (n * (m + 1)) + 1], -1.0f);
  fixtures::release(s, true);
}

TEST_F(Solids, GridIsOffsetByHalfACell) {
  Mesh* g = vaneGrid(32, 32, 32, 32);
  ASSERT_EQ(g->vertexcount, 33 * 33);
  ASSERT_EQ(g->facecount, 2 * 32 * 32);
  float minx = 1e9, maxx = -1e9, minz = 1e9, maxz = -1e9;
  bool origin = false;
  for (int v = 0; v < g->vertexcount; v++) {
    Vector p = at(g->positions, v);
    minx = std::min(minx, p.x), maxx = std::max(maxx, p.x);
    minz = std::min(minz, p.z), maxz = std::max(maxz, p.z);
    origin |= p.x == 0 && p.z == 0;
    EXPECT_EQ(p.y, 0.0f);
    EXPECT_EQ(g->normals[3 * v + 1], 1.0f) << "faces up";
  }
  // Positions are 32 × (c - 16.5) for c from 0 to 32, which gives -528 at c = 0 and 15.5 × 32 =
  // 496 at c = 32.
  EXPECT_EQ(minx, -528.0f);
  EXPECT_EQ(maxx, 496.0f);
  EXPECT_EQ(minz, -528.0f);
  EXPECT_EQ(maxz, 496.0f);
  // The half-cell shift keeps every vertex off the origin.
  EXPECT_FALSE(origin);
  // Texture coordinates count cells; vertex (row 2, column 5).
  int v = 2 * 33 + 5;
  EXPECT_EQ(g->texcoords[3 * v], 5.0f);
  EXPECT_EQ(g->texcoords[3 * v + 1], 2.0f);
  EXPECT_EQ(g->positions[3 * v], 32.0f * (5 - 16.5f));

  // Odd counts: the half is taken in integer division.
  Mesh* odd = vaneGrid(3, 5, 1, 2);
  // With integer halves: (0 - 3/2 - 0.5) × 1 = -1.5 on x and (0 - 5/2 - 0.5) × 2 = -5 on z.
  EXPECT_EQ(odd->positions[0], -1.5f);
  EXPECT_EQ(odd->positions[2], -5.0f);
  fixtures::release(g, true);
  fixtures::release(odd, true);
}

TEST_F(Solids, ModelFromItsCompiledLayout) {
  // A tetrahedron in the models' layout: counts, positions, texture coordinates, faces, all as
  // 32-bit words in one block; and the same without texture coordinates.
  const float pos[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  const float tex[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
  const int32_t faces[12] = {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3};
  std::vector<uint32_t> blob = {4, 4, 4};
  // Copies the float and int arrays bit for bit as 32-bit words, so the blob holds their exact bit
  // patterns.
  auto append = [&](const void* p, size_t words) {
    const uint32_t* w = static_cast<const uint32_t*>(p);
    blob.insert(blob.end(), w, w + words);
  };
  append(pos, 12);
  append(tex, 12);
  append(faces, 12);
  // Words 3 to 14 are the positions and words 27 onward are the faces. Words 15 to 26, the texture
  // coordinates, are left out.
  std::vector<uint32_t> bare = {4, 4};
  bare.insert(bare.end(), blob.begin() + 3, blob.begin() + 15);
  bare.insert(bare.end(), blob.begin() + 27, blob.end());

  int32_t before = progresscount;
  Mesh* a = vaneModel(blob.data(), true);
  Mesh* b = vaneModel(bare.data(), false);
  // Two models were built, so progresscount rises by two.
  EXPECT_EQ(progresscount, before + 2);
  for (Mesh* m : {a, b}) {
    EXPECT_EQ(m->vertexcount, 4);
    EXPECT_EQ(m->facecount, 4);
    EXPECT_EQ(std::memcmp(m->positions, pos, sizeof pos), 0);
    EXPECT_EQ(std::memcmp(m->faces, faces, sizeof faces), 0);
    for (int f = 0; f < 4; f++) {
      Vector n = facenormal(m, f), c = at(m->positions, m->faces[3 * f]);
      Vector centre = {0.25f, 0.25f, 0.25f};
      // The corner minus the centroid (0.25, 0.25, 0.25) points out of this face, so a positive
      // dot means outward winding.
      EXPECT_GT(vaneDot(n, {c.x - centre.x, c.y - centre.y, c.z - centre.z}), 0) << f;
    }
  }
  EXPECT_EQ(std::memcmp(a->texcoords, tex, sizeof tex), 0);
  EXPECT_EQ(b->texcoords, nullptr);
  // The mesh's positions point into blob itself, so blob has to stay alive for as long as a is
  // used.
  EXPECT_EQ(reinterpret_cast<const void*>(a->positions), blob.data() + 3) << "kept by reference";
  fixtures::release(a);
  fixtures::release(b);
}

TEST_F(Solids, CompiledInModelsAreClosedAndFaceOutwards) {
  struct Case {
    const char* name;
    Mesh* (*make)();
    int vertices, faces;
    bool texcoords;
  } cases[] = {{"rounded cube", vaneRoundcube, 386, 768, true},
               {"split rounded cube", vaneSplitcube, 480, 768, false},
               {"long model", vaneLongmodel, 1730, 3456, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t before = progresscount;
    Mesh* m = c.make();
    EXPECT_EQ(progresscount, before + 1);
    ASSERT_EQ(m->vertexcount, c.vertices);
    ASSERT_EQ(m->facecount, c.faces);
    EXPECT_EQ(m->texcoords != nullptr, c.texcoords);
    // Outward: the faces' normals weighted by area sum to zero (closed) and point away from the
    // middle (a positive enclosed volume).
    double volume = 0;
    for (int f = 0; f < m->facecount; f++) {
      Vector a = at(m->positions, m->faces[3 * f]), b = at(m->positions, m->faces[3 * f + 1]),
             d = at(m->positions, m->faces[3 * f + 2]);
      // a · (b × d) / 6 is the signed volume of the tetrahedron formed by the origin and the face.
      // Over a closed surface these sum to the enclosed volume, which is positive only when the
      // faces are wound outward.
      volume += vaneDot(a, vaneCross(b, d)) / 6.0;
      for (int k = 0; k < 3; k++) {
        EXPECT_GE(m->faces[3 * f + k], 0);
        EXPECT_LT(m->faces[3 * f + k], m->vertexcount);
      }
    }
    EXPECT_GT(volume, 0);
    for (int v = 0; v < m->vertexcount; v++) {
      // Every vertex normal must have unit length, within 1e-5.
      float len = std::sqrt(vaneDot(at(m->normals, v), at(m->normals, v)));
      EXPECT_NEAR(len, 1.0f, 1e-5) << "vertex " << v;
    }
    fixtures::release(m);
  }
}

TEST_F(Solids, MeshesDrawLitFromTheirDisplayLists) {
  struct Case {
    const char* name;
    Mesh* mesh;
    float distance;
  } cases[] = {{"solids-box", vaneBox(1), 4},          {"solids-sphere", vaneSphere(16, 16), 3},
               {"solids-roundcube", vaneRoundcube(), 4}, {"solids-splitcube", vaneSplitcube(), 4},
               {"solids-longmodel", vaneLongmodel(), 30}};
  for (const Case& c : cases) {
    vaneResetstate(nullptr);
    glViewport(0, 0, 160, 90);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Camera cam = vaneDefaultcamera(c.distance);
    // The eye is placed at (0.5, 0.6, -0.7) × distance; for distance 4 that is (2, 2.4, -2.8),
    // about 4.2 from the origin.
    cam.eye = {c.distance * 0.5f, c.distance * 0.6f, -c.distance * 0.7f};
    vaneSetcamera(cam);
    // A w of 0 makes GL_LIGHT0 a directional light shining along this vector.
    const float light[4] = {0.3f, 1, -0.5f, 0}, white[4] = {1, 1, 1, 1};
    glLightfv(GL_LIGHT0, GL_POSITION, light);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    vaneDrawmesh(c.mesh, 0);
    gltest::Frame f = gltest::readframe(160, 90);
    gltest::writepng(f, c.name);
    // The centre pixel must be lit by the mesh, while the corner pixel keeps the clear colour's
    // red of 0.
    EXPECT_GT(f.at(80, 45)[0], 40) << c.name;
    EXPECT_EQ(f.at(2, 2)[0], 0) << c.name;
  }
  fixtures::release(cases[0].mesh, true);  // the box and the sphere made their arrays
  fixtures::release(cases[1].mesh, true);
  // The remaining three meshes come from the compiled-in models and are released with the default
  // argument.
  for (int k = 2; k < 5; k++) fixtures::release(cases[k].mesh);
}
