// Sphere environment maps. GL's sphere-map generation looks a picture up by the reflection
// vector in eye space: the centre shows what lies behind the viewer, the rim what lies behind the
// object, and (with row 0 uploaded at t = 0) the top rows show reflections pointing down. Each
// map is drawn by reflecting the view direction off the sphere that the pixel stands for and
// asking a small environment what it sees that way: a sky over a horizon, a floor, and a few
// soft rectangular lights, which give glossy objects their highlights.
#include "content/images/images.h"

namespace images {

using namespace procedural;

namespace {

// A rectangular soft light: centre direction, half extents in tangent units, colour.
struct Softbox {
  Vec3 dir;
  float half_w, half_h;
  Rgb colour;
};

float softbox(const Softbox& box, Vec3 r) {
  Vec3 d = normalize(box.dir);
  Vec3 up0 = std::fabs(d.y) > 0.9f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
  // right = up0 x d, up = d x right
  Vec3 right = normalize({up0.y * d.z - up0.z * d.y, up0.z * d.x - up0.x * d.z, up0.x * d.y - up0.y * d.x});
  Vec3 up = {d.y * right.z - d.z * right.y, d.z * right.x - d.x * right.z, d.x * right.y - d.y * right.x};
  float c = dot(r, d);
  if (c <= 0.05f) return 0;
  float a = dot(r, right) / c, b = dot(r, up) / c;
  float fx = 1 - smoothstep(box.half_w * 0.75f, box.half_w, std::fabs(a));
  float fy = 1 - smoothstep(box.half_h * 0.75f, box.half_h, std::fabs(b));
  return fx * fy;
}

// Draws a sphere map of `env` with 2 x 2 samples per pixel. Outside the disc the rim's colour
// continues, so that filtering at the edge never reaches a foreign colour.
template <typename Env>
Image sphere_map(int w, int h, Env env) {
  Image img(w, h);
  const int n = 2;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      Rgb sum;
      for (int j = 0; j < n; j++)
        for (int i = 0; i < n; i++) {
          float nx = 2 * (float(x) + (float(i) + 0.5f) / n) / float(w) - 1;
          float ny = 2 * (float(y) + (float(j) + 0.5f) / n) / float(h) - 1;
          float r2 = nx * nx + ny * ny;
          if (r2 > 0.998f) {
            float s = std::sqrt(0.998f / r2);
            nx *= s;
            ny *= s;
            r2 = 0.998f;
          }
          float nz = std::sqrt(1 - r2);
          Vec3 r = {2 * nz * nx, 2 * nz * ny, 2 * nz * nz - 1};
          sum += env(normalize(r));
        }
      img.at(x, y) = sum * (1.0f / float(n * n));
    }
  return img;
}

// Elevation of a direction in degrees.
float elevation_of(Vec3 r) { return std::asin(std::clamp(r.y, -1.0f, 1.0f)) * 180.0f / PI; }

}  // namespace

// Neutral daylight studio: a cool grey sky, a bright horizon, a dim floor and white lights. The
// demo also loads it contrast-stretched (2v - 256), which keeps only the highlights, so the lights
// and the horizon sit well above middle grey and everything else below it.
Image draw_envi(int w, int h) {
  const std::vector<Stop> ramp_sky = {{-90.0f, rgb8(58, 60, 66)},   {-20.0f, rgb8(92, 94, 100)},
                                      {-2.0f, rgb8(128, 130, 136)}, {0.0f, rgb8(246, 246, 248)},
                                      {3.0f, rgb8(226, 230, 236)},  {25.0f, rgb8(176, 186, 202)},
                                      {90.0f, rgb8(138, 150, 172)}};
  const Softbox boxes[] = {{{-0.55f, 0.55f, 0.62f}, 0.42f, 0.26f, grey(1.0f)},
                           {{0.75f, 0.35f, -0.55f}, 0.22f, 0.45f, grey(0.95f)},
                           {{0.1f, 1.0f, 0.15f}, 0.9f, 0.12f, grey(0.9f)}};
  return sphere_map(w, h, [&](Vec3 r) {
    float e = elevation_of(r);
    Rgb c = ramp(ramp_sky, e);
    if (e > 0) c = mix(c, rgb8(236, 240, 246), 0.3f * smoothstep(0.1f, 0.8f, fbm3(r * 2.5f, 5, 0.5f, 81)));
    for (const Softbox& b : boxes) c = mix(c, b.colour, softbox(b, r));
    return c;
  });
}

// The refraction's light map, read by the slope of the rippling surface around its centre: flat
// water shows the centre, which is white, so the picture passes unchanged; slopes facing the
// light stay bright, slopes turned away darken into a cool shade.
Image draw_invenvi(int w, int h) {
  Image img(w, h);
  const Vec3 light = normalize({-0.45f, -0.55f, 1.0f});
  const float steep = 2.6f;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      float sx = 2 * (float(x) + 0.5f) / float(w) - 1, sy = 2 * (float(y) + 0.5f) / float(h) - 1;
      Vec3 n = normalize({-steep * sx, -steep * sy, 1});
      float lit = dot(n, light) / light.z;  // 1 on flat water
      float r = std::sqrt(sx * sx + sy * sy);
      float shade = clamp01(0.25f + 0.75f * lit) * (1 - 0.25f * smoothstep(0.6f, 1.0f, r));
      Rgb c = mix(rgb8(70, 84, 120), grey(1.0f), shade);
      // A glint where the slope mirrors the light.
      c = screen(c, grey(0.35f * std::exp(-std::pow((lit - 1.25f) / 0.08f, 2.0f))));
      img.at(x, y) = c;
    }
  return img;
}

// Blue chrome for the metaballs, the title's cube and the tunnel walls: a deep blue sky over a
// glowing cyan horizon, a dark floor ruled with faint light lines, cold white lights.
Image draw_blueenvi5(int w, int h) {
  const std::vector<Stop> sky = {{0.0f, rgb8(190, 232, 255)}, {2.5f, rgb8(112, 186, 246)},
                                 {14.0f, rgb8(48, 118, 214)}, {40.0f, rgb8(18, 56, 150)},
                                 {90.0f, rgb8(6, 18, 74)}};
  const std::vector<Stop> floor = {{-90.0f, rgb8(1, 3, 12)}, {-25.0f, rgb8(4, 12, 34)},
                                   {-3.0f, rgb8(18, 44, 92)}, {0.0f, rgb8(120, 190, 240)}};
  const Softbox boxes[] = {{{-0.6f, 0.55f, 0.6f}, 0.40f, 0.22f, rgb8(235, 246, 255)},
                           {{0.8f, 0.3f, -0.5f}, 0.18f, 0.5f, rgb8(150, 210, 255)},
                           {{0.5f, 0.7f, 0.4f}, 0.12f, 0.12f, rgb8(255, 255, 255)}};
  return sphere_map(w, h, [&](Vec3 r) {
    float e = elevation_of(r);
    Rgb c;
    if (e >= 0) {
      c = ramp(sky, e);
      float cloud = smoothstep(0.0f, 0.8f, fbm3(r * 3.0f, 6, 0.55f, 91));
      c = mix(c, rgb8(150, 200, 250), 0.25f * cloud * (1 - smoothstep(20.0f, 70.0f, e)));
    } else {
      c = ramp(floor, e);
      // Light lines on the floor, fading with distance.
      float t = -1.0f / std::min(r.y, -1e-3f);
      float gx = r.x * t, gz = r.z * t;
      float lx = std::fabs(wrap(gx * 1.5f, 1.0f) - 0.5f), lz = std::fabs(wrap(gz * 1.5f, 1.0f) - 0.5f);
      float line = std::max(1 - smoothstep(0.0f, 0.04f, 0.5f - lx), 1 - smoothstep(0.0f, 0.04f, 0.5f - lz));
      c += rgb8(60, 140, 220) * (0.5f * line * std::exp(-0.08f * t));
    }
    c += rgb8(200, 235, 255) * std::exp(-std::pow(e / 1.2f, 2.0f));
    for (const Softbox& b : boxes) c = mix(c, b.colour, softbox(b, r));
    return c;
  });
}

// Sunset for the hovering model: violet sky, an orange and gold horizon, streaks of cloud and
// the low sun behind the object, over a dusky sea of cloud.
Image draw_sunsetenvi(int w, int h) {
  const std::vector<Stop> sky = {{-90.0f, rgb8(22, 10, 26)},  {-20.0f, rgb8(56, 22, 46)},
                                 {-3.0f, rgb8(150, 64, 56)},  {0.0f, rgb8(255, 210, 140)},
                                 {3.0f, rgb8(255, 168, 80)},  {10.0f, rgb8(232, 104, 74)},
                                 {24.0f, rgb8(140, 62, 106)}, {50.0f, rgb8(58, 40, 98)},
                                 {90.0f, rgb8(22, 22, 60)}};
  const Vec3 sun = normalize({0.18f, 0.16f, -1.0f});
  return sphere_map(w, h, [&](Vec3 r) {
    float e = elevation_of(r);
    Rgb c = ramp(sky, e);
    // Streaks: noise squeezed vertically so it runs along the horizon.
    Vec3 q = {r.x * 2.0f, r.y * 9.0f, r.z * 2.0f};
    float streak = smoothstep(0.1f, 0.7f, fbm3(q, 5, 0.55f, 101));
    if (e > 0) c = mix(c, mix(rgb8(90, 40, 80), rgb8(255, 150, 96), 1 - smoothstep(0.0f, 20.0f, e)),
                       0.6f * streak * smoothstep(1.0f, 4.0f, e) * (1 - smoothstep(25.0f, 45.0f, e)));
    else c = c * (0.8f + 0.4f * streak);
    float s = dot(r, sun);
    c += rgb8(255, 236, 200) * (1.4f * smoothstep(0.9975f, 0.9995f, s));
    c += rgb8(255, 170, 80) * (0.7f * std::pow(clamp01(s), 60.0f));
    c += rgb8(255, 120, 50) * (0.3f * std::pow(clamp01(s), 40.0f));
    return c;
  });
}

// Red gloss for the logo's blobs, the valley's second tube and the tunnel's shape: a red sky
// that warms to coral at the horizon, a maroon floor, white lights.
Image draw_redenvi(int w, int h) {
  const std::vector<Stop> sky = {{-90.0f, rgb8(22, 0, 4)},     {-20.0f, rgb8(58, 4, 12)},
                                 {-2.0f, rgb8(118, 14, 22)},   {0.0f, rgb8(255, 196, 170)},
                                 {3.0f, rgb8(250, 110, 84)},   {20.0f, rgb8(200, 34, 38)},
                                 {90.0f, rgb8(120, 8, 20)}};
  const Softbox boxes[] = {{{-0.55f, 0.55f, 0.62f}, 0.40f, 0.24f, rgb8(255, 250, 248)},
                           {{0.75f, 0.35f, -0.55f}, 0.2f, 0.45f, rgb8(255, 220, 210)},
                           {{0.35f, 0.9f, 0.3f}, 0.1f, 0.1f, grey(1.0f)}};
  return sphere_map(w, h, [&](Vec3 r) {
    float e = elevation_of(r);
    Rgb c = ramp(sky, e);
    if (e > 0) c = c * (0.9f + 0.2f * fbm3(r * 2.5f, 5, 0.5f, 111));
    for (const Softbox& b : boxes) c = mix(c, b.colour, softbox(b, r));
    return c;
  });
}

// Black gloss for the dark tube: nearly black everywhere but for a thin bright horizon and a
// few lights, so the shape reads from its highlights alone.
Image draw_blackenvi(int w, int h) {
  const std::vector<Stop> sky = {{-90.0f, rgb8(2, 2, 3)},   {-10.0f, rgb8(6, 6, 8)},
                                 {-1.0f, rgb8(18, 18, 22)}, {0.0f, rgb8(210, 212, 220)},
                                 {1.5f, rgb8(90, 92, 100)}, {12.0f, rgb8(30, 31, 36)},
                                 {90.0f, rgb8(10, 10, 13)}};
  const Softbox boxes[] = {{{-0.55f, 0.55f, 0.62f}, 0.38f, 0.22f, grey(0.95f)},
                           {{0.8f, 0.3f, -0.5f}, 0.16f, 0.45f, grey(0.7f)}};
  return sphere_map(w, h, [&](Vec3 r) {
    Rgb c = ramp(sky, elevation_of(r));
    for (const Softbox& b : boxes) c = mix(c, b.colour, softbox(b, r));
    return c;
  });
}

}  // namespace images
