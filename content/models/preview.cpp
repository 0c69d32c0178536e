// Software rasteriser for the model pictures: perspective-correct interpolation, a depth
// buffer, 3 x 3 supersampling.
#include "content/models/preview.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "content/common/imageio.h"

namespace models {

namespace {

// Three doubles used alike for positions, directions and RGB colours.
struct Vec {
  double x = 0, y = 0, z = 0;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator*(Vec a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
// A zero-length vector comes back unchanged, so a degenerate normal stays zero instead of turning
// into NaN.
Vec unit(Vec a) {
  double l = std::sqrt(dot(a, a));
  return l > 0 ? a * (1 / l) : a;
}
Vec mix(Vec a, Vec b, double t) { return a + (b - a) * t; }

// render works at w*SS by h*SS and averages each SS x SS block, so every output pixel is the mean
// of 9 samples.
constexpr int SS = 3;  // supersampling per axis

// What the metal reflects: a sunset sky with a low sun ahead (towards -z) and a dark sea.
Vec environment(Vec r) {
  Vec horizon{1.0, 0.55, 0.25}, zenith{0.16, 0.2, 0.42}, sea_near{0.3, 0.16, 0.1}, sea_far{0.04, 0.04, 0.06};
  // Upward rays blend horizon to zenith by r.y to the power 0.45, which climbs quickly just above
  // the horizon; downward rays get the sea.
  Vec c = r.y >= 0 ? mix(horizon, zenith, std::pow(r.y, 0.45)) : mix(sea_near, sea_far, std::pow(-r.y, 0.35));
  Vec sun = unit({0.25, 0.12, -1});
  double s = std::max(0.0, dot(r, sun));
  // The power of 300 gives a small hard sun disc, and the power of 8 gives a broad halo around it.
  return c + Vec{1.0, 0.8, 0.5} * (2.5 * std::pow(s, 300) + 0.35 * std::pow(s, 8));
}

// Reflects the view direction about the normal, which must be unit length, then adds a weak
// diffuse term and 0.04 ambient.
Vec shade(Vec normal, Vec position, Vec eye) {
  Vec v = unit(position - eye);
  Vec r = v - normal * (2 * dot(v, normal));
  Vec light = unit({0.4, 0.8, 0.35});
  double diffuse = std::max(0.0, dot(normal, light));
  return environment(r) * 0.8 + Vec{0.85, 0.85, 0.95} * (0.22 * diffuse + 0.04);
}

// Writes w x h RGB bytes to out, with `stride` bytes between rows, so it can fill one cell of a
// larger sheet.
void render(const Meshdata& m, const std::vector<Vec>& normals, const View& view, int w, int h, uint8_t* out,
            int stride) {
  const int W = w * SS, H = h * SS;
  std::vector<Vec> colour(size_t(W) * H);
  // A larger value is nearer, so a fragment survives only if its 1/z beats the stored one.
  std::vector<double> depth(size_t(W) * H, 0);  // 1/z; 0 is infinitely far
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) colour[size_t(y) * W + x] = mix(Vec{0.1, 0.11, 0.15}, Vec{0.03, 0.03, 0.05}, double(y) / H);

  Vec eye{view.eye[0], view.eye[1], view.eye[2]};
  Vec f = unit(Vec{view.target[0], view.target[1], view.target[2]} - eye);
  // view.up must not be parallel to the view direction, or right comes out zero.
  Vec right = unit(cross(f, {view.up[0], view.up[1], view.up[2]}));
  Vec up = cross(right, f);
  // Focal length in supersampled pixels: with fov 40 and H = 900, tan 20° ≈ 0.364 gives about
  // 1236.
  double focal = (H / 2.0) / std::tan(view.fov * M_PI / 360);

  auto vertex = [&](int32_t i) { return Vec{m.positions[i * 3], m.positions[i * 3 + 1], m.positions[i * 3 + 2]}; };
  for (int t = 0; t < m.facecount(); t++) {
    int32_t idx[3] = {m.faces[t * 3], m.faces[t * 3 + 1], m.faces[t * 3 + 2]};
    double sx[3], sy[3], iz[3];
    Vec world[3];
    bool visible = true;
    for (int k = 0; k < 3; k++) {
      world[k] = vertex(idx[k]);
      Vec e = world[k] - eye;
      double z = dot(e, f);
      // There is no clipping: a triangle is dropped whole if any vertex is behind the eye or
      // nearer than 0.01.
      if (z < 0.01) visible = false;
      iz[k] = 1 / z;
      sx[k] = W / 2.0 + dot(e, right) * focal * iz[k];
      sy[k] = H / 2.0 + dot(e, up) * focal * iz[k];  // upwards; flipped when stored
    }
    if (!visible) continue;
    // Twice the signed screen area. It is positive when the triangle is counter-clockwise in these
    // y-up coordinates, which means it faces the camera.
    double area = (sx[1] - sx[0]) * (sy[2] - sy[0]) - (sx[2] - sx[0]) * (sy[1] - sy[0]);
    if (std::fabs(area) < 1e-12) continue;
    bool front = area > 0;
    int x0 = std::max(0, int(std::floor(std::min({sx[0], sx[1], sx[2]}))));
    int x1 = std::min(W - 1, int(std::ceil(std::max({sx[0], sx[1], sx[2]}))));
    int y0 = std::max(0, int(std::floor(std::min({sy[0], sy[1], sy[2]}))));
    int y1 = std::min(H - 1, int(std::ceil(std::max({sy[0], sy[1], sy[2]}))));
    double len[3];
    for (int k = 0; k < 3; k++) {
      int a = (k + 1) % 3, b = (k + 2) % 3;
      len[k] = std::hypot(sx[b] - sx[a], sy[b] - sy[a]);
    }
    for (int y = y0; y <= y1; y++)
      for (int x = x0; x <= x1; x++) {
        double px = x + 0.5, py = y + 0.5;
        double e[3];
        for (int k = 0; k < 3; k++) {
          int a = (k + 1) % 3, b = (k + 2) % 3;
          // Barycentric weight of vertex k, from the edge opposite it. Dividing by the signed area
          // keeps the weights positive inside for both windings, so back faces rasterise too.
          e[k] = ((sx[b] - sx[a]) * (py - sy[a]) - (px - sx[a]) * (sy[b] - sy[a])) / area;
        }
        if (e[0] < 0 || e[1] < 0 || e[2] < 0) continue;
        // 1/z is linear in screen space, so it can be interpolated directly.
        double z = e[0] * iz[0] + e[1] * iz[1] + e[2] * iz[2];
        size_t at = size_t(H - 1 - y) * W + x;
        if (z <= depth[at]) continue;
        depth[at] = z;
        // Back faces still write depth, so they hide what lies behind them, and they show as flat
        // red.
        if (!front) {
          colour[at] = {0.9, 0.08, 0.08};
          continue;
        }
        // Perspective-correct weights: each barycentric weight is scaled by its vertex's 1/z and
        // renormalised, so they sum to 1.
        double wgt[3] = {e[0] * iz[0] / z, e[1] * iz[1] / z, e[2] * iz[2] / z};
        Vec n, p;
        for (int k = 0; k < 3; k++) n = n + normals[idx[k]] * wgt[k], p = p + world[k] * wgt[k];
        Vec c = shade(unit(n), p, eye);
        if (view.wire) {
          double near = 1e9;
          // Twice the sub-triangle area over the edge length is the distance to that edge; samples
          // within 0.8 output pixels (2.4 samples) are darkened.
          for (int k = 0; k < 3; k++) near = std::min(near, std::fabs(e[k] * area) / len[k]);
          if (near < 0.8 * SS) c = c * 0.3;
        }
        colour[at] = c;
      }
  }
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      Vec sum;
      for (int j = 0; j < SS; j++)
        for (int i = 0; i < SS; i++) sum = sum + colour[size_t(y * SS + j) * W + x * SS + i];
      sum = sum * (1.0 / (SS * SS));
      uint8_t* px = out + size_t(y) * stride + x * 3;
      px[0] = uint8_t(std::clamp(sum.x, 0.0, 1.0) * 255 + 0.5);
      px[1] = uint8_t(std::clamp(sum.y, 0.0, 1.0) * 255 + 0.5);
      px[2] = uint8_t(std::clamp(sum.z, 0.0, 1.0) * 255 + 0.5);
    }
}

}  // namespace

bool preview(const Meshdata& m, const std::vector<View>& views, int width, int height, int columns,
             const std::string& path) {
  std::vector<Vec> normals(m.vertexcount());
  for (int t = 0; t < m.facecount(); t++) {
    int32_t i[3] = {m.faces[t * 3], m.faces[t * 3 + 1], m.faces[t * 3 + 2]};
    Vec p[3];
    for (int k = 0; k < 3; k++) p[k] = {m.positions[i[k] * 3], m.positions[i[k] * 3 + 1], m.positions[i[k] * 3 + 2]};
    // Normals are summed per vertex index, so vertices duplicated along a seam each get only their
    // own faces' normals.
    Vec n = unit(cross(p[0] - p[2], p[1] - p[2]));
    for (int k = 0; k < 3; k++) normals[i[k]] = normals[i[k]] + n;
  }
  for (Vec& n : normals) n = unit(n);

  // Ceiling division: 8 views in 2 columns give 4 rows, so 480 x 300 cells make a 960 x 1200
  // sheet.
  int rows = (int(views.size()) + columns - 1) / columns;
  int sw = width * columns, sh = height * rows;
  std::vector<uint8_t> sheet(size_t(sw) * sh * 3, 0);
  for (size_t v = 0; v < views.size(); v++) {
    int cx = int(v) % columns, cy = int(v) / columns;
    // The cell starts cy*height rows and cx*width pixels into the sheet, and the full sheet row is
    // the stride.
    render(m, normals, views[v], width, height, &sheet[(size_t(cy) * height * sw + size_t(cx) * width) * 3], sw * 3);
  }
  return imageio::writepng(path, sheet.data(), sw, sh, 3);
}

}  // namespace models
