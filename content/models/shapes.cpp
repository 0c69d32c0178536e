// Builders of the compiled-in models.
//
// Rounded cubes: six sides of 8 x 8 quads on the lattice of the cube from -1 to 1, every point
// moved part of the way from the cube towards the unit sphere.
//
// Long model: a loft across the span. Each station x (27 of them, symmetric about x = 0) is a
// closed cross-section in the y-z plane, 64 points around: the leading point, 31 points over the
// upper surface, the trailing point and the mirror image of the upper points below. The two wing
// tips close the surface as single points. The sections follow from a plan view (the leading and
// trailing edge of every station) and a half-thickness over it, which a closing factor takes to
// zero at both edges: upper and lower side meet only along the outline, so the surface stays
// closed and never folds through itself.
#include "content/models/shapes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <tuple>

namespace models {

namespace {

// ---------------------------------------------------------------------------------------------
// Rounded cubes

constexpr int SIDE = 8;  // quads along each side of each face

// One side of the cube: its outward axis and the directions of u and v on it. Seen from outside,
// u runs to the right and v upwards (v = normal x u), so quads listed u first are
// counter-clockwise. The split cube keeps one texture copy per side in this orientation; the
// orientations are chosen so that two sides never agree along a whole edge, only at some corners.
struct Side {
  int normal[3], u[3], v[3];
};
constexpr Side SIDES[6] = {
    {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},    // +x
    {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},   // -x
    {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},    // +y
    {{0, -1, 0}, {0, 0, 1}, {-1, 0, 0}},  // -y
    {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},    // +z
    {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},  // -z
};

// Lattice point (i, j) of a side, in units of 1/SIDE of the half-size: every coordinate in
// -SIDE..SIDE, even steps.
std::array<int, 3> lattice(const Side& s, int i, int j) {
  std::array<int, 3> p{};
  for (int a = 0; a < 3; a++) p[a] = s.normal[a] * SIDE + s.u[a] * (2 * i - SIDE) + s.v[a] * (2 * j - SIDE);
  return p;
}

// Pulls a cube point towards the sphere: the blend that leaves side centres at distance 1 and
// moves the corners (sqrt 3 away) in to 1.54.
void pull(const std::array<int, 3>& l, double out[3]) {
  const double corner = 1.54;
  const double t = (std::sqrt(3.0) - corner) / (std::sqrt(3.0) - 1.0);
  double c[3] = {l[0] / double(SIDE), l[1] / double(SIDE), l[2] / double(SIDE)};
  double len = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
  for (int a = 0; a < 3; a++) out[a] = c[a] * ((1 - t) + t / len);
}

// Builds the cube; `key` decides which side corners are the same vertex.
template <typename Key>
Meshdata cube(bool texcoords, const std::function<Key(int side, const std::array<int, 3>&, int i, int j)>& key) {
  Meshdata m;
  std::map<Key, int32_t> index;
  auto vertex = [&](int side, int i, int j) {
    std::array<int, 3> l = lattice(SIDES[side], i, j);
    auto [it, fresh] = index.try_emplace(key(side, l, i, j), int32_t(index.size()));
    if (fresh) {
      double p[3];
      pull(l, p);
      m.positions.insert(m.positions.end(), p, p + 3);
      if (texcoords) {
        m.texcoords.push_back((l[0] / double(SIDE) + 1) / 2);
        m.texcoords.push_back((1 - l[1] / double(SIDE)) / 2);
        m.texcoords.push_back(0);
      }
    }
    return it->second;
  };
  for (int s = 0; s < 6; s++)
    for (int j = 0; j < SIDE; j++)
      for (int i = 0; i < SIDE; i++) {
        int32_t a = vertex(s, i, j), b = vertex(s, i + 1, j);
        int32_t c = vertex(s, i + 1, j + 1), d = vertex(s, i, j + 1);
        // Diagonals point at the side's centre, so every side is symmetric about its axes.
        bool towards = (i < SIDE / 2) == (j < SIDE / 2);
        int32_t tri[6] = {a, b, c, a, c, d};
        if (!towards) {
          int32_t other[6] = {a, b, d, b, c, d};
          std::copy(other, other + 6, tri);
        }
        m.faces.insert(m.faces.end(), tri, tri + 6);
      }
  return m;
}

// ---------------------------------------------------------------------------------------------
// Long model

double smoothstep(double a, double b, double x) {
  double t = std::clamp((x - a) / (b - a), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

// The larger of a and b with the corner rounded over a width r: exactly a or b away from it.
double softmax(double a, double b, double r) {
  double d = (b - a) / r;
  if (d <= -1) return a;
  if (d >= 1) return b;
  return a + r * (d + 1) * (d + 1) / 4;
}

// A bump across a body of half-width w: 1 on its axis, falling to 0 at the sides with a flat
// tangent, so it meets the wing without a crease.
double bell(double d, double w) {
  double s = std::fabs(d) / w;
  return s >= 1 ? 0 : std::pow(1 - std::pow(s, 3.0), 2.0);
}

constexpr double NOSE_Z = 17.78, TIP_Z = -8.92, TIP_X = 9.96, HALF_HEIGHT = 2.89;
constexpr double LENGTH = NOSE_Z - TIP_Z;
constexpr double ENGINE_X = 1.55;  // the engines' axes

// Plan view: the leading edge of station x. The nose is a narrow point; the wing's leading edge
// takes over a little over 3 units out and sweeps back to the tip.
double wing_leading(double x) { return 8.0 + (TIP_Z - 8.0) * (x - 2.4) / (TIP_X - 2.4); }
double leading(double x) { return softmax(NOSE_Z - 3.6 * x, wing_leading(x), 1.6); }

// The trailing edge: the exhausts reaching furthest back near the axis, a shallow notch half-way
// out, and the tips swept back to the end of the model.
double trailing(double x) {
  double s = x / TIP_X;
  double exhaust = -0.6 * std::exp(-std::pow((x - ENGINE_X) / 0.9, 2));
  return -6.4 + (TIP_Z + 6.4) * s + 1.3 * std::pow(std::sin(M_PI * s), 1.5) + exhaust;
}

// Half-thickness at (x, z), before the edges close it: the body (an ogive nose rising to the
// canopy, then a long fall to the tail, rounded across, parting into two engine nacelles towards
// the back) merged with the thin wing by a soft maximum, which leaves a fillet at the joint, and
// the canopy raised on top. A small floor keeps every point off the middle plane.
double thickness(double x, double z) {
  double t = (NOSE_Z - z) / LENGTH;  // 0 at the nose, 1 at the wing tips' end
  double a = std::min(1.0, t / 0.42);
  double rise = std::pow(1 - (1 - a) * (1 - a), 0.85);
  double fall = 1 - 0.5 * smoothstep(0.35, 0.95, t);
  double width = 0.1 + 2.7 * std::pow(std::sin(M_PI / 2 * std::min(1.0, t / 0.6)), 0.8);
  // Behind the canopy the body parts into two engine nacelles.
  double split = smoothstep(0.42, 0.8, t);
  double side = std::sqrt(x * x + 0.09) - 0.3;  // |x| without a crease on the axis
  double body = 1.8 * rise * fall * bell(side - ENGINE_X * split, width + (1.35 - width) * split);
  double lead = wing_leading(x), chord = lead - trailing(x);
  double u = std::clamp((lead - z) / chord, -1.0, 1.0);
  double wing = 0.045 * chord * smoothstep(-0.15, 0.1, u) * (1 - 0.6 * std::max(0.0, u));
  const double p = 3;
  double hull = std::pow(std::pow(body, p) + std::pow(wing, p) + std::pow(0.06, p), 1 / p);
  double canopy = 0.45 * std::exp(-std::pow((t - 0.3) / 0.1, 2)) * bell(x, 1.1);
  return hull + canopy;
}

// Closes a section at both ends: a round leading edge (pointed at the nose) and a trailing edge
// that is blunt at the tail and fine along the wing.
double closure(double x, double u) {
  double lead = 0.01 + 0.04 * smoothstep(0.5, 2.5, x);
  double tail = 0.45 + 0.45 * smoothstep(1.2, 3.0, x);
  return std::sqrt(1 - std::exp(-u / lead)) * std::pow(1 - std::exp(-(1 - u) / 0.04), tail);
}

// Stations along the span, for k = 0..13: closer together over the body, where the sections
// change fastest; the tip itself (k = 14) is the pole.
double station(int k) {
  double s = k / 14.0;
  return TIP_X * (0.33 * s + 0.67 * s * s);
}

}  // namespace

Meshdata roundcube() {
  using Key = std::array<int, 3>;
  return cube<Key>(true, [](int, const std::array<int, 3>& l, int, int) { return l; });
}

Meshdata roundcube_split() {
  using Key = std::tuple<std::array<int, 3>, int, int>;
  return cube<Key>(false, [](int, const std::array<int, 3>& l, int i, int j) { return Key{l, i, j}; });
}

Meshdata longmodel() {
  const int half = LONG_AROUND / 2;  // points 0 (leading) .. half (trailing) on the upper side
  const int mid = LONG_STATIONS / 2;

  // Sections for k = 0..mid; the stations at -x are their mirror images.
  std::vector<std::array<double, 3>> section(size_t(mid + 1) * LONG_AROUND);
  for (int k = 0; k <= mid; k++) {
    double x = station(k), lead = leading(x), trail = trailing(x);
    for (int i = 0; i <= half; i++) {
      // Cosine spacing packs the points at both ends, where the section turns.
      double u = (1 - std::cos(M_PI * i / half)) / 2;
      double z = lead + (trail - lead) * u;
      double y = (i == 0 || i == half) ? 0 : closure(x, u) * thickness(x, z);
      section[size_t(k) * LONG_AROUND + i] = {x, y, z};
      if (i != 0 && i != half) section[size_t(k) * LONG_AROUND + LONG_AROUND - i] = {x, -y, z};
    }
  }
  double top = 0;
  for (auto& p : section) top = std::max(top, std::fabs(p[1]));
  for (auto& p : section) p[1] *= HALF_HEIGHT / top;

  Meshdata m;
  auto add = [&](double x, double y, double z) {
    m.positions.insert(m.positions.end(), {x, y, z});
    m.texcoords.insert(m.texcoords.end(), {(x + TIP_X) / (2 * TIP_X), (NOSE_Z - z) / (NOSE_Z - TIP_Z), 0.0});
  };
  // Vertices: the left tip, stations from -x to +x, the right tip.
  add(-TIP_X, 0, TIP_Z);
  for (int r = 0; r < LONG_STATIONS; r++) {
    int k = r - mid;
    for (int i = 0; i < LONG_AROUND; i++) {
      const auto& p = section[size_t(std::abs(k)) * LONG_AROUND + i];
      add(k < 0 ? -p[0] : p[0], p[1], p[2]);
    }
  }
  add(TIP_X, 0, TIP_Z);
  const int32_t lefttip = 0, righttip = 1 + LONG_STATIONS * LONG_AROUND;
  auto at = [](int r, int i) { return int32_t(1 + r * LONG_AROUND + (i % LONG_AROUND)); };
  auto pos = [&](int32_t v) { return &m.positions[size_t(v) * 3]; };
  auto dist2 = [&](int32_t a, int32_t b) {
    const double *p = pos(a), *q = pos(b);
    return (p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) + (p[2] - q[2]) * (p[2] - q[2]);
  };

  for (int i = 0; i < LONG_AROUND; i++) m.faces.insert(m.faces.end(), {lefttip, at(0, i), at(0, i + 1)});
  for (int r = 0; r + 1 < LONG_STATIONS; r++)
    for (int i = 0; i < LONG_AROUND; i++) {
      int32_t a = at(r, i), b = at(r, i + 1), cc = at(r + 1, i + 1), d = at(r + 1, i);
      // The shorter diagonal, decided on the quads of the +x, +y quarter and mirrored onto
      // the others, so that the triangles are as symmetric as the points.
      bool mirrorx = r < mid, mirrory = i >= half;
      int cr = mirrorx ? 2 * mid - 1 - r : r, ci = mirrory ? LONG_AROUND - 1 - i : i;
      bool ac = dist2(at(cr, ci), at(cr + 1, ci + 1)) <= dist2(at(cr, ci + 1), at(cr + 1, ci));
      if (mirrorx != mirrory) ac = !ac;
      if (ac) m.faces.insert(m.faces.end(), {a, cc, b, a, d, cc});
      else m.faces.insert(m.faces.end(), {a, d, b, b, d, cc});
    }
  for (int i = 0; i < LONG_AROUND; i++)
    m.faces.insert(m.faces.end(), {at(LONG_STATIONS - 1, i + 1), at(LONG_STATIONS - 1, i), righttip});
  return m;
}

}  // namespace models
