// The compiled-in models: layout, counts, closed and outward-facing surfaces, the rounded cube's
// proportions, the split cube's seams, the long model's extents and symmetry.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <map>
#include <set>
#include <vector>

#include "geometry/models.h"

namespace {

using Vec = std::array<double, 3>;

Vec sub(Vec a, Vec b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec cross(Vec a, Vec b) { return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]}; }
double dot(Vec a, Vec b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double length(Vec a) { return std::sqrt(dot(a, a)); }

struct Model {
  const char* name;
  Modeldata data;
  int vertices, faces;
  bool texcoords;
  bool seams;  // vertices doubled at one position along texture seams
};

const Model MODELS[] = {
    {"rounded cube", modeldata(model_roundcube), 386, 768, true, false},
    {"split rounded cube", modeldata(model_roundcube_split), 480, 768, false, true},
    {"long model", modeldata(model_long), 1730, 3456, true, false},
};

Vec vertex(const Modeldata& m, int i) {
  return {m.positions[i * 3], m.positions[i * 3 + 1], m.positions[i * 3 + 2]};
}
std::array<float, 3> key(const Modeldata& m, int i) {
  return {m.positions[i * 3], m.positions[i * 3 + 1], m.positions[i * 3 + 2]};
}

// One index per distinct position: vertices at the same place count as one.
std::vector<int> welded(const Modeldata& m) {
  std::map<std::array<float, 3>, int> first;
  std::vector<int> out(m.vertexcount);
  for (int v = 0; v < m.vertexcount; v++) out[v] = first.try_emplace(key(m, v), v).first->second;
  return out;
}

std::vector<int> identity(const Modeldata& m) {
  std::vector<int> out(m.vertexcount);
  for (int v = 0; v < m.vertexcount; v++) out[v] = v;
  return out;
}

// Directed edges: a closed, consistently wound surface uses every edge once in each direction.
std::map<std::pair<int, int>, int> edges(const Modeldata& m, const std::vector<int>& id) {
  std::map<std::pair<int, int>, int> count;
  for (int t = 0; t < m.facecount; t++)
    for (int k = 0; k < 3; k++) count[{id[m.faces[t * 3 + k]], id[m.faces[t * 3 + (k + 1) % 3]]}]++;
  return count;
}

double volume(const Modeldata& m) {
  double v = 0;
  for (int t = 0; t < m.facecount; t++)
    v += dot(vertex(m, m.faces[t * 3]), cross(vertex(m, m.faces[t * 3 + 1]), vertex(m, m.faces[t * 3 + 2]))) / 6;
  return v;
}

}  // namespace

TEST(Models, StoredAsCountsPositionsTexcoordsFaces) {
  // The counts lead, then the arrays follow without gaps, as the model data is laid out.
  EXPECT_EQ(offsetof(Roundcube, positions), 12u);
  EXPECT_EQ(offsetof(Roundcube, texcoords), 12u + 386 * 12);
  EXPECT_EQ(offsetof(Roundcube, faces), 12u + 2 * 386 * 12);
  EXPECT_EQ(offsetof(Roundcubesplit, positions), 8u);
  EXPECT_EQ(offsetof(Roundcubesplit, faces), 8u + 480 * 12);
  EXPECT_EQ(offsetof(Longmodel, texcoords), 12u + 1730 * 12);
  EXPECT_EQ(offsetof(Longmodel, faces), 12u + 2 * 1730 * 12);

  EXPECT_EQ(model_roundcube.texcoordcount, model_roundcube.vertexcount);
  EXPECT_EQ(model_long.texcoordcount, model_long.vertexcount);
  for (const Model& c : MODELS) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.data.vertexcount, c.vertices);
    EXPECT_EQ(c.data.facecount, c.faces);
    EXPECT_EQ(c.data.texcoords != nullptr, c.texcoords);
  }
}

TEST(Models, TrianglesAreProperAndDistinct) {
  for (const Model& c : MODELS) {
    SCOPED_TRACE(c.name);
    const Modeldata& m = c.data;
    std::set<std::array<int, 3>> seen;
    std::vector<bool> used(m.vertexcount, false);
    double smallest = 1e30;
    for (int t = 0; t < m.facecount; t++) {
      std::array<int, 3> f = {m.faces[t * 3], m.faces[t * 3 + 1], m.faces[t * 3 + 2]};
      for (int i : f) {
        ASSERT_GE(i, 0);
        ASSERT_LT(i, m.vertexcount);
        used[i] = true;
      }
      Vec a = vertex(m, f[0]), b = vertex(m, f[1]), cc = vertex(m, f[2]);
      smallest = std::min(smallest, length(cross(sub(a, cc), sub(b, cc))) / 2);
      std::rotate(f.begin(), std::min_element(f.begin(), f.end()), f.end());
      EXPECT_TRUE(seen.insert(f).second) << "triangle " << t << " repeats an earlier one";
    }
    // Every face has a direction: none has collapsed to a line or a point.
    EXPECT_GT(smallest, 1e-5);
    EXPECT_EQ(std::count(used.begin(), used.end(), false), 0) << "vertices that no triangle uses";
  }
}

TEST(Models, ClosedAndWoundOutwards) {
  for (const Model& c : MODELS) {
    SCOPED_TRACE(c.name);
    const Modeldata& m = c.data;
    // The split cube's seam vertices are separate indices at one position: count by position.
    std::vector<int> id = c.seams ? welded(m) : identity(m);
    auto count = edges(m, id);
    int faults = 0;
    for (const auto& [e, n] : count)
      if (n != 1 || !count.count({e.second, e.first})) faults++;
    EXPECT_EQ(faults, 0) << "edges not shared by exactly two triangles of opposite direction";

    // A sphere-like surface: vertices - edges + faces = 2, all in one piece.
    int distinct = int(std::set<int>(id.begin(), id.end()).size());
    EXPECT_EQ(distinct - int(count.size()) / 2 + m.facecount, 2);
    std::vector<int> parent(m.vertexcount);
    for (int i = 0; i < m.vertexcount; i++) parent[i] = i;
    auto root = [&](int i) {
      while (parent[i] != i) i = parent[i] = parent[parent[i]];
      return i;
    };
    for (const auto& [e, n] : count) parent[root(e.first)] = root(e.second);
    std::set<int> pieces;
    for (int i : id) pieces.insert(root(i));
    EXPECT_EQ(pieces.size(), 1u);

    // Consistent winding with a positive enclosed volume means every face looks outwards.
    EXPECT_GT(volume(m), 0);
  }
}

TEST(Models, TexcoordsInUnitSquareWithZeroThird) {
  for (const Model& c : MODELS) {
    if (!c.texcoords) continue;
    SCOPED_TRACE(c.name);
    const float* t = c.data.texcoords;
    for (int v = 0; v < c.data.vertexcount; v++) {
      EXPECT_GE(t[v * 3], 0.0f);
      EXPECT_LE(t[v * 3], 1.0f);
      EXPECT_GE(t[v * 3 + 1], 0.0f);
      EXPECT_LE(t[v * 3 + 1], 1.0f);
      EXPECT_EQ(t[v * 3 + 2], 0.0f);
    }
  }
}

TEST(Models, RoundedCubeBetweenSphereAndBox) {
  const Modeldata m = modeldata(model_roundcube);
  double nearest = 1e9, farthest = 0;
  for (int v = 0; v < m.vertexcount; v++) {
    Vec p = vertex(m, v);
    for (double x : p) EXPECT_LE(std::fabs(x), 1.0);
    nearest = std::min(nearest, length(p));
    farthest = std::max(farthest, length(p));
  }
  EXPECT_NEAR(nearest, 1.0, 1e-4);   // side centres
  EXPECT_NEAR(farthest, 1.54, 2e-4);  // corners
  // The six side centres lie on the axes, the eight corners on the diagonals.
  int centres = 0, corners = 0;
  for (int v = 0; v < m.vertexcount; v++) {
    Vec p = vertex(m, v);
    int zeros = int(std::count(p.begin(), p.end(), 0.0));
    if (zeros == 2) centres++;
    if (zeros == 0 && std::fabs(std::fabs(p[0]) - std::fabs(p[1])) < 1e-6 &&
        std::fabs(std::fabs(p[1]) - std::fabs(p[2])) < 1e-6 && length(p) > 1.5)
      corners++;
  }
  EXPECT_EQ(centres, 6);
  EXPECT_EQ(corners, 8);
  // Nearly a sphere seen from its centre: every face looks away from it.
  for (int t = 0; t < m.facecount; t++) {
    Vec a = vertex(m, m.faces[t * 3]), b = vertex(m, m.faces[t * 3 + 1]), c = vertex(m, m.faces[t * 3 + 2]);
    Vec n = cross(sub(a, c), sub(b, c));
    EXPECT_GT(dot(n, a), 0) << "triangle " << t;
  }
}

TEST(Models, SplitCubeIsTheSameSurfaceWithSeams) {
  const Modeldata whole = modeldata(model_roundcube), split = modeldata(model_roundcube_split);
  std::set<std::array<float, 3>> a, b;
  for (int v = 0; v < whole.vertexcount; v++) a.insert(key(whole, v));
  for (int v = 0; v < split.vertexcount; v++) b.insert(key(split, v));
  EXPECT_EQ(a.size(), 386u);
  EXPECT_EQ(a, b);  // 480 vertices at 386 places: 94 seam duplicates

  // The same triangles, by position and in the same turning direction.
  auto triangles = [](const Modeldata& m) {
    std::multiset<std::array<std::array<float, 3>, 3>> out;
    for (int t = 0; t < m.facecount; t++) {
      std::array<std::array<float, 3>, 3> tri = {key(m, m.faces[t * 3]), key(m, m.faces[t * 3 + 1]),
                                                 key(m, m.faces[t * 3 + 2])};
      std::rotate(tri.begin(), std::min_element(tri.begin(), tri.end()), tri.end());
      out.insert(tri);
    }
    return out;
  };
  EXPECT_EQ(triangles(whole), triangles(split));

  // The seams are real: by index alone the split cube has open edges.
  auto count = edges(split, identity(split));
  int open = 0;
  for (const auto& [e, n] : count)
    if (!count.count({e.second, e.first})) open++;
  EXPECT_GT(open, 0);
}

TEST(Models, LongModelExtents) {
  const Modeldata m = modeldata(model_long);
  Vec lo = {1e9, 1e9, 1e9}, hi = {-1e9, -1e9, -1e9};
  for (int v = 0; v < m.vertexcount; v++)
    for (int a = 0; a < 3; a++) lo[a] = std::min(lo[a], vertex(m, v)[a]), hi[a] = std::max(hi[a], vertex(m, v)[a]);
  EXPECT_NEAR(lo[0], -9.96, 1e-4);
  EXPECT_NEAR(hi[0], 9.96, 1e-4);
  EXPECT_NEAR(lo[1], -2.89, 1e-4);
  EXPECT_NEAR(hi[1], 2.89, 1e-4);
  EXPECT_NEAR(lo[2], -8.92, 1e-4);
  EXPECT_NEAR(hi[2], 17.78, 1e-4);
}

TEST(Models, LongModelMirrorsInXAndY) {
  const Modeldata m = modeldata(model_long);
  std::map<std::array<float, 3>, int> at;
  for (int v = 0; v < m.vertexcount; v++) at[key(m, v)] = v;
  ASSERT_EQ(int(at.size()), m.vertexcount) << "two vertices at one position";
  std::set<std::array<int, 3>> faces;
  for (int t = 0; t < m.facecount; t++) {
    std::array<int, 3> f = {m.faces[t * 3], m.faces[t * 3 + 1], m.faces[t * 3 + 2]};
    std::rotate(f.begin(), std::min_element(f.begin(), f.end()), f.end());
    faces.insert(f);
  }
  for (int axis : {0, 1}) {
    SCOPED_TRACE(axis == 0 ? "mirrored in x" : "mirrored in y");
    std::vector<int> mirror(m.vertexcount);
    for (int v = 0; v < m.vertexcount; v++) {
      std::array<float, 3> p = key(m, v);
      p[axis] = -p[axis];
      auto it = at.find(p);
      ASSERT_NE(it, at.end()) << "vertex " << v << " has no mirror image";
      mirror[v] = it->second;
    }
    // A mirror image turns the other way round, so its corners come in reverse order.
    int unmatched = 0;
    for (int t = 0; t < m.facecount; t++) {
      std::array<int, 3> f = {mirror[m.faces[t * 3 + 2]], mirror[m.faces[t * 3 + 1]], mirror[m.faces[t * 3]]};
      std::rotate(f.begin(), std::min_element(f.begin(), f.end()), f.end());
      if (!faces.count(f)) unmatched++;
    }
    EXPECT_EQ(unmatched, 0);
  }
}

// A surface that folds through itself still passes the edge and volume checks; look for any two
// triangles without a shared corner whose interiors cross.
TEST(Models, SurfacesDoNotCrossThemselves) {
  auto segment_hits = [](Vec p, Vec q, Vec a, Vec b, Vec c) {
    Vec d = sub(q, p), e1 = sub(b, a), e2 = sub(c, a);
    Vec h = cross(d, e2);
    double det = dot(e1, h);
    if (std::fabs(det) < 1e-12) return false;
    Vec s = sub(p, a);
    double u = dot(s, h) / det;
    if (u < 0 || u > 1) return false;
    Vec qq = cross(s, e1);
    double v = dot(d, qq) / det;
    if (v < 0 || u + v > 1) return false;
    double t = dot(e2, qq) / det;
    return t > 0 && t < 1;
  };
  for (const Model& c : MODELS) {
    if (c.seams) continue;  // the split cube has the rounded cube's triangles
    SCOPED_TRACE(c.name);
    const Modeldata& m = c.data;
    struct Tri {
      Vec p[3], lo, hi;
      int v[3];
    };
    std::vector<Tri> tris(m.facecount);
    for (int t = 0; t < m.facecount; t++) {
      Tri& r = tris[t];
      r.lo = {1e9, 1e9, 1e9}, r.hi = {-1e9, -1e9, -1e9};
      for (int k = 0; k < 3; k++) {
        r.v[k] = m.faces[t * 3 + k];
        r.p[k] = vertex(m, r.v[k]);
        for (int a = 0; a < 3; a++) r.lo[a] = std::min(r.lo[a], r.p[k][a]), r.hi[a] = std::max(r.hi[a], r.p[k][a]);
      }
    }
    int crossings = 0;
    for (int i = 0; i < m.facecount; i++)
      for (int j = i + 1; j < m.facecount; j++) {
        const Tri &a = tris[i], &b = tris[j];
        if (a.lo[0] > b.hi[0] || b.lo[0] > a.hi[0] || a.lo[1] > b.hi[1] || b.lo[1] > a.hi[1] ||
            a.lo[2] > b.hi[2] || b.lo[2] > a.hi[2])
          continue;
        bool shared = false;
        for (int x : a.v)
          for (int y : b.v) shared |= x == y;
        if (shared) continue;
        bool hit = false;
        for (int k = 0; k < 3 && !hit; k++) {
          hit |= segment_hits(a.p[k], a.p[(k + 1) % 3], b.p[0], b.p[1], b.p[2]);
          hit |= segment_hits(b.p[k], b.p[(k + 1) % 3], a.p[0], a.p[1], a.p[2]);
        }
        if (hit) crossings++;
      }
    EXPECT_EQ(crossings, 0);
  }
}
