// Sky domes. Each is drawn from inside the sphere mesh: u runs once around each repeat of the
// picture, v from the zenith (row 0) through the horizon (middle row) to the nadir (last row).
// The left and right edges meet, and the noise that draws clouds repeats across the width so that
// the seam cannot be seen. Where a scene fogs its ground, the horizon row is the fog colour.
#include "content/images/images.h"

namespace images {

using namespace procedural;

namespace {

constexpr float DEG = PI / 180.0f;

// Elevation of row y in degrees: +90 at the zenith, 0 on the horizon, -90 at the nadir.
float elevation(int y, int h) { return 90.0f - 180.0f * (float(y) + 0.5f) / float(h); }

// Distance coordinate on a flat cloud layer seen at elevation e (degrees, > 0): 0 overhead,
// falling without bound towards the horizon, so that clouds flatten into bands near it the way a
// layer of cloud does in perspective. `cells` noise cells span one radian of elevation overhead.
float layer_depth(float e, float cells) {
  float t = std::tan(std::max(e, 0.05f) * DEG * 0.5f);
  return cells * std::log(t);
}

}  // namespace

// Daylight with cumulus, for the landscape flight. Repeated twice around the dome. Below the
// horizon the landscape's fog colour (0.76, 0.84, 0.87), so that the fogged ground meets the sky.
Image draw_skyclouds3(int w, int h) {
  Image img(w, h);
  const Rgb fog = {0.76f, 0.84f, 0.87f};
  const std::vector<Stop> sky = {{0.0f, fog},
                                 {3.0f, rgb8(184, 207, 222)},
                                 {12.0f, rgb8(146, 183, 220)},
                                 {35.0f, rgb8(96, 144, 207)},
                                 {90.0f, rgb8(58, 106, 188)}};
  const int px = 7;  // noise cells across one repeat
  for (int y = 0; y < h; y++) {
    float e = elevation(y, h);
    for (int x = 0; x < w; x++) {
      float u = (float(x) + 0.5f) / float(w);
      if (e <= 0) {
        img.at(x, y) = mix(fog, fog * 0.93f, smoothstep(0.0f, -90.0f, e));
        continue;
      }
      Rgb c = ramp(sky, e);
      // Cumulus: fractal noise on the cloud layer, thresholded into puffs.
      float X = u * px, Y = layer_depth(e, 2.2f);
      float n = fbm2(X, Y + 40.0f, px, 64, 6, 0.52f, 11);
      float billow = 1 - std::fabs(noise2(2 * X, 2 * Y + 80.0f, 2 * px, 128, 12));
      float d = n + 0.25f * billow + 0.02f;
      float density = smoothstep(0.02f, 0.42f, d);
      // Lit from above: brighter where the cloud thins upwards, grey-blue at its base.
      float above = fbm2(X, Y + 40.0f + 0.12f, px, 64, 6, 0.52f, 11) + 0.25f * billow + 0.02f;
      float light = clamp01(0.62f + 2.2f * (d - above) + 0.35f * smoothstep(0.1f, 0.7f, d));
      Rgb cloud = mix(rgb8(150, 162, 184), rgb8(255, 255, 252), light);
      // Distant clouds sink into the haze; none near the zenith, where the dome pinches.
      float distance = std::cos(e * DEG) / std::max(std::sin(e * DEG), 0.02f);
      cloud = mix(cloud, mix(c, fog, 0.5f), clamp01(1 - std::exp(-0.18f * distance)));
      float cover = density * smoothstep(0.6f, 7.0f, e) * (1 - smoothstep(52.0f, 78.0f, e));
      // High thin streaks in the upper sky.
      float streak = fbm2(X * 0.5f, Y * 3.0f + 7.0f, px / 2 + 1, 64, 4, 0.5f, 13);
      float cirrus = smoothstep(0.25f, 0.8f, streak) * 0.25f * smoothstep(10.0f, 35.0f, e) *
                     (1 - smoothstep(60.0f, 80.0f, e));
      c = mix(c, rgb8(235, 242, 250), cirrus);
      img.at(x, y) = mix(c, cloud, cover);
    }
  }
  return img;
}

// Sunset, around the hovering model. Repeated three times around the dome, so the glow lies all
// along the horizon rather than in one place (the sun is a sprite of its own). Streaks of cloud
// lit from below; under the horizon a dusky sea of cloud that darkens towards the nadir.
Image draw_sky2b(int w, int h) {
  Image img(w, h);
  const std::vector<Stop> sky = {{-90.0f, rgb8(16, 8, 24)},    {-30.0f, rgb8(40, 16, 40)},
                                 {-8.0f, rgb8(105, 42, 52)},   {-2.0f, rgb8(200, 100, 64)},
                                 {0.0f, rgb8(255, 214, 150)},  {1.5f, rgb8(255, 196, 112)},
                                 {5.0f, rgb8(246, 140, 62)},   {12.0f, rgb8(196, 88, 82)},
                                 {24.0f, rgb8(112, 58, 112)},  {48.0f, rgb8(44, 36, 92)},
                                 {90.0f, rgb8(16, 18, 50)}};
  const int px = 5;
  for (int y = 0; y < h; y++) {
    float e = elevation(y, h);
    for (int x = 0; x < w; x++) {
      float u = (float(x) + 0.5f) / float(w);
      Rgb c = ramp(sky, e);
      float ae = std::fabs(e);
      float X = u * px, Y = layer_depth(ae, 1.6f);
      if (e > 0) {
        // Long streaks: the noise is stretched along the horizon.
        float n = fbm2(X, Y * 2.6f + 30.0f, px, 256, 6, 0.55f, 21);
        float density = smoothstep(0.05f, 0.55f, n) * smoothstep(0.8f, 4.0f, e) *
                        (1 - smoothstep(30.0f, 55.0f, e));
        float edge = fbm2(X, Y * 2.6f + 30.0f - 0.08f, px, 256, 6, 0.55f, 21);
        float rim = clamp01(3.0f * (n - edge));
        // Low clouds glow orange from the sun below them; higher ones turn dark violet.
        float low = 1 - smoothstep(2.0f, 22.0f, e);
        Rgb lit = mix(rgb8(255, 150, 90), rgb8(255, 205, 140), low);
        Rgb dark = mix(rgb8(70, 34, 74), rgb8(150, 62, 70), low);
        Rgb cloud = mix(dark, lit, clamp01(0.35f * low + rim));
        c = mix(c, cloud, density * 0.9f);
      } else {
        // The cloud sea: rolling tops lit from the low sun, their crests catching the light
        // and their hollows in violet shade; the light fades with the distance from the
        // horizon, and so does the contrast of the crests.
        float Yb = layer_depth(ae, 1.6f) * 2.0f + 90.0f;
        float n = fbm2(X * 2, Yb, 2 * px, 512, 6, 0.55f, 23);
        float n_far = fbm2(X * 2, Yb - 0.15f, 2 * px, 512, 6, 0.55f, 23);
        float crest = smoothstep(-0.3f, 0.7f, n);
        float lit = clamp01(0.45f + 2.5f * (n - n_far)) * crest;
        float nearh = 1 - smoothstep(0.0f, 40.0f, ae);
        Rgb shade = mix(rgb8(30, 12, 34), rgb8(90, 40, 70), nearh);
        Rgb light = mix(rgb8(120, 56, 80), rgb8(255, 150, 92), nearh * nearh);
        Rgb sea = mix(shade, light, lit);
        c = mix(sea, c, std::exp(-ae / 1.5f));  // the horizon's haze over the farthest tops
      }
      img.at(x, y) = c;
    }
  }
  return img;
}

// Orange haze over the valley, repeated three times around. The horizon is the valley's fog
// colour (1, 0.78, 0.12); upwards the haze deepens towards amber, with faint layers of dust.
Image draw_sky3(int w, int h) {
  Image img(w, h);
  const Rgb fog = {1.0f, 0.78f, 0.12f};
  const std::vector<Stop> sky = {{0.0f, fog},
                                 {6.0f, rgb8(250, 186, 36)},
                                 {20.0f, rgb8(236, 150, 34)},
                                 {50.0f, rgb8(198, 104, 30)},
                                 {90.0f, rgb8(150, 66, 24)}};
  const int px = 4;
  for (int y = 0; y < h; y++) {
    float e = elevation(y, h);
    for (int x = 0; x < w; x++) {
      float u = (float(x) + 0.5f) / float(w);
      if (e <= 0) {
        img.at(x, y) = mix(fog, fog * 0.9f, smoothstep(0.0f, -90.0f, e));
        continue;
      }
      Rgb c = ramp(sky, e);
      float X = u * px, Y = layer_depth(e, 1.4f);
      float layers = fbm2(X, Y * 4.0f + 50.0f, px, 512, 5, 0.5f, 31);
      float band = smoothstep(1.0f, 6.0f, e) * (1 - smoothstep(40.0f, 70.0f, e));
      c = c * (1.0f + 0.09f * layers * band);
      // A brighter glare a little over the horizon, which itself stays the fog's colour.
      c += rgb8(40, 30, 10) * (e / 3.0f * std::exp(1 - e / 3.0f));
      img.at(x, y) = c;
    }
  }
  return img;
}

// Pale blue over the lake, repeated three times around. The horizon is the hills' fog colour
// (0.61, 0.76, 0.9). Below the horizon the lake: the sky mirrored and darkened towards the
// reflection's fog colour, with long faint ripples.
Image draw_sky4(int w, int h) {
  Image img(w, h);
  const Rgb fog = {0.61f, 0.76f, 0.9f};
  const Rgb water = {0.40626f, 0.50616f, 0.5994f};
  const std::vector<Stop> sky = {{0.0f, fog},
                                 {8.0f, rgb8(146, 184, 226)},
                                 {30.0f, rgb8(108, 154, 214)},
                                 {90.0f, rgb8(66, 114, 194)}};
  const int px = 4;
  auto upper = [&](float u, float e) {
    Rgb c = ramp(sky, e);
    float X = u * px, Y = layer_depth(e, 1.8f);
    float streak = fbm2(X * 0.75f, Y * 3.5f + 20.0f, 3, 512, 5, 0.55f, 41);
    float wisp = smoothstep(0.15f, 0.75f, streak) * smoothstep(3.0f, 20.0f, e) *
                 (1 - smoothstep(55.0f, 80.0f, e));
    return mix(c, rgb8(240, 246, 252), 0.45f * wisp);
  };
  for (int y = 0; y < h; y++) {
    float e = elevation(y, h);
    for (int x = 0; x < w; x++) {
      float u = (float(x) + 0.5f) / float(w);
      if (e > 0) {
        img.at(x, y) = upper(u, e);
      } else {
        float ae = -e;
        Rgb mirrored = upper(u, ae) * 0.78f;
        Rgb c = mix(water, mirrored, 0.35f + 0.45f * smoothstep(0.0f, 30.0f, ae));
        float ripple = fbm2(u * px * 3, layer_depth(ae, 1.0f) * 12.0f, px * 3, 1024, 4, 0.5f, 43);
        img.at(x, y) = c * (1.0f + 0.07f * ripple);
      }
    }
  }
  return img;
}

// The logo scene's sky: white fog at the horizon, where the sea fades into the same white,
// greying softly towards a cool zenith, with slow veils of high cloud. Once around the dome.
Image draw_horizon2(int w, int h) {
  Image img(w, h);
  const std::vector<Stop> sky = {{0.0f, rgb8(252, 252, 252)},
                                 {6.0f, rgb8(240, 243, 247)},
                                 {25.0f, rgb8(206, 216, 230)},
                                 {60.0f, rgb8(176, 190, 212)},
                                 {90.0f, rgb8(160, 176, 202)}};
  const int px = 6;
  for (int y = 0; y < h; y++) {
    float e = elevation(y, h);
    for (int x = 0; x < w; x++) {
      float u = (float(x) + 0.5f) / float(w);
      if (e <= 0) {
        img.at(x, y) = rgb8(252, 252, 252);
        continue;
      }
      Rgb c = ramp(sky, e);
      float X = u * px, Y = layer_depth(e, 1.5f);
      float veil = fbm2(X, Y * 1.8f + 10.0f, px, 256, 5, 0.5f, 51);
      float amount = smoothstep(4.0f, 25.0f, e) * (1 - smoothstep(60.0f, 85.0f, e));
      c = mix(c, rgb8(248, 250, 253), 0.5f * smoothstep(0.0f, 0.7f, veil) * amount);
      img.at(x, y) = c;
    }
  }
  return img;
}

namespace {

// One star drawn on the equirectangular dome: a round spot on the sphere, however much the
// rows near the poles stretch it.
void add_star(Image& img, Vec3 d, float sigma_px, Rgb colour, float halo) {
  int w = img.width, h = img.height;
  float theta = std::atan2(d.x, d.z);
  float phi = std::acos(std::clamp(d.y, -1.0f, 1.0f));
  float cx = wrap(theta / (2 * PI), 1.0f) * float(w), cy = phi / PI * float(h);
  float sigma = sigma_px * PI / float(h);  // radians
  float reach = (halo > 0 ? 9.0f : 3.5f) * sigma_px;
  int ry = int(std::ceil(reach)) + 1;
  float s = std::max(std::sin(phi), reach / float(w) * 2.0f);
  int rx = std::min(int(std::ceil(reach / s)) + 1, w / 2);
  for (int y = int(cy) - ry; y <= int(cy) + ry; y++) {
    if (y < 0 || y >= h) continue;
    for (int x = int(cx) - rx; x <= int(cx) + rx; x++) {
      int xw = wrapi(x, w);
      Vec3 p = dome_direction((float(xw) + 0.5f) / float(w), (float(y) + 0.5f) / float(h));
      Vec3 q = p - d;
      float a2 = dot(q, q) / (sigma * sigma);
      float v = std::exp(-0.5f * a2);
      if (halo > 0) v += halo * std::exp(-0.5f * a2 / 16.0f);
      if (v < 1e-4f) continue;
      img.at(xw, y) += colour * v;
    }
  }
}

Vec3 random_direction(Random& r) {
  float z = r.range(-1, 1), a = r.range(0, 2 * PI);
  float s = std::sqrt(1 - z * z);
  return {s * std::cos(a), s * std::sin(a), z};
}

}  // namespace

// Deep space for the title and the metaballs, once around the dome: faint coloured nebulae, a
// band of milky light with dark lanes of dust across the sky, and stars of many brightnesses and
// temperatures, denser along the band. The gas is smooth, so it is computed at half resolution
// and enlarged; the stars are drawn at full resolution.
Image draw_space(int w, int h) {
  const Vec3 pole = normalize({0.35f, 0.82f, 0.45f});  // axis of the milky band
  auto band_of = [&](Vec3 d) {
    float b = dot(d, pole);
    return std::exp(-(b * b) / (2 * 0.17f * 0.17f));
  };
  Image gas(w / 2, h / 2);
  for (int y = 0; y < gas.height; y++)
    for (int x = 0; x < gas.width; x++) {
      Vec3 d = dome_direction((float(x) + 0.5f) / float(gas.width), (float(y) + 0.5f) / float(gas.height));
      float band = band_of(d);
      // Nebulae: two colours of faint gas.
      float n1 = fbm3(d * 2.2f, 5, 0.55f, 61);
      float n2 = fbm3(d * 3.1f + Vec3(5, 1, 3), 5, 0.55f, 62);
      Rgb glow_gas = rgb8(40, 70, 170) * (0.22f * std::pow(smoothstep(-0.1f, 0.9f, n1), 1.5f)) +
                     rgb8(140, 40, 120) * (0.16f * std::pow(smoothstep(0.0f, 0.9f, n2), 1.5f));
      // The band: a soft glow, clumpy, cut along its middle by darker dust.
      float clump = 0.55f + 0.55f * fbm3(d * 6.0f, 5, 0.6f, 63);
      float dust = smoothstep(0.0f, 0.45f, fbm3(d * 4.0f + Vec3(2, 7, 1), 5, 0.6f, 64));
      float lane = std::exp(-std::pow(dot(d, pole) / 0.06f, 2.0f));
      float milky = band * clump * (1 - 0.85f * dust * lane);
      gas.at(x, y) = rgb8(3, 4, 10) + glow_gas * (1 - 0.4f * band) + rgb8(170, 160, 150) * (0.3f * milky);
    }
  Image img(w, h);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      // Wrapping around, but not over the poles.
      float gy = std::clamp((float(y) + 0.5f) * 0.5f, 0.5f, float(gas.height) - 0.5f);
      img.at(x, y) = gas.sample_wrapped((float(x) + 0.5f) * 0.5f, gy);
    }

  Random r(71);
  // Temperatures from blue-white through white to yellow and orange.
  const Rgb tints[] = {rgb8(170, 195, 255), rgb8(215, 228, 255), rgb8(255, 255, 255),
                       rgb8(255, 244, 220), rgb8(255, 214, 160), rgb8(255, 180, 130)};
  for (int i = 0; i < 24000; i++) {
    Vec3 d = random_direction(r);
    // Half of the stars gather to the band.
    if (i % 2 == 1 && r.uniform() > band_of(d)) continue;
    float bright = 0.1f + 0.9f * std::pow(r.uniform(), 10.0f);
    Rgb tint = tints[r.next() % 6];
    float sigma = 0.45f + 0.5f * bright;  // pixels
    float halo = bright > 0.5f ? 0.05f * bright : 0.0f;
    add_star(img, d, sigma, tint * (bright * 1.4f), halo);
  }
  return img;
}

}  // namespace images
