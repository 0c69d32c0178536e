// Sprites: camera-facing squares that the particle draws scatter by the thousand. Every sprite
// fades to black well inside its border, so no square edge ever shows, whether the picture is
// added, screened or used as alpha.
#include "content/images/images.h"

namespace images {

using namespace procedural;

namespace {

// Distance from the picture's centre, 1 at the middle of an edge.
float radius(int x, int y, int w, int h) {
  float sx = 2 * (float(x) + 0.5f) / float(w) - 1, sy = 2 * (float(y) + 0.5f) / float(h) - 1;
  return std::sqrt(sx * sx + sy * sy);
}

// 1 inside, falling smoothly to 0 before the border.
float window(float r) { return 1 - smoothstep(0.78f, 0.97f, r); }

}  // namespace

// A puff of cloud for the landscape and the sunset: its red becomes the alpha of a white sprite.
// Thousands of these overlap into one cloud, so a puff is soft all the way out: round lobes
// whose density falls off like a Gaussian, summed and saturated, thinned by noise, never opaque,
// with no outline of its own.
Image draw_cloudsprite(int w, int h) {
  Image img(w, h);
  struct Lobe {
    float x, y, r;
  };
  std::vector<Lobe> lobes;
  Random rnd(601);
  lobes.push_back({0, 0, 0.34f});
  for (int i = 0; i < 9; i++) {
    float a = (float(i) + rnd.range(-0.3f, 0.3f)) * 2 * PI / 9, d = rnd.range(0.22f, 0.34f);
    lobes.push_back({d * std::cos(a), d * std::sin(a) * 0.85f, rnd.range(0.15f, 0.22f)});
  }
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      float sx = 2 * (float(x) + 0.5f) / float(w) - 1, sy = 2 * (float(y) + 0.5f) / float(h) - 1;
      float field = 0;
      for (const Lobe& l : lobes) {
        float dx = sx - l.x, dy = sy - l.y;
        field += std::exp(-(dx * dx + dy * dy) / (l.r * l.r));
      }
      // Noise thins the puff unevenly, more at its rim than in its body.
      float n = fbm2((sx + 1) * 3, (sy + 1) * 3, 6, 6, 5, 0.55f, 603);
      float wisp = fbm2((sx + 1) * 8, (sy + 1) * 8, 16, 16, 4, 0.5f, 605);
      float density = 1 - std::exp(-1.6f * field * (0.55f + 0.6f * n));
      float a = 0.85f * density * (0.8f + 0.2f * wisp) * window(radius(x, y, w, h));
      img.at(x, y) = grey(a);
    }
  return img;
}

// The metaballs' flare, screened over space: a hot white core in a cold blue glow, faint rays
// along the axes and a thin halo ring.
Image draw_flare(int w, int h) {
  Image img(w, h);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      float sx = 2 * (float(x) + 0.5f) / float(w) - 1, sy = 2 * (float(y) + 0.5f) / float(h) - 1;
      float r = std::sqrt(sx * sx + sy * sy);
      Rgb c = grey(1.0f) * std::exp(-std::pow(r / 0.07f, 2.0f));
      c += rgb8(140, 190, 255) * (0.75f * std::exp(-r / 0.13f));
      c += rgb8(60, 110, 230) * (0.3f * std::exp(-r / 0.35f));
      float rays = std::exp(-std::fabs(sy) / 0.012f) + std::exp(-std::fabs(sx) / 0.012f);
      c += rgb8(170, 210, 255) * (0.35f * rays * std::exp(-r / 0.3f));
      c += rgb8(110, 150, 255) * (0.12f * std::exp(-std::pow((r - 0.58f) / 0.03f, 2.0f)));
      img.at(x, y) = c * window(r);
    }
  return img;
}

// The glitter on the lake: a small star of light with four long spikes and four short ones.
// Loaded with alpha 255 - 4r, so it is opaque where black and clear where it shines.
Image draw_flare1(int w, int h) {
  Image img(w, h);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      float sx = 2 * (float(x) + 0.5f) / float(w) - 1, sy = 2 * (float(y) + 0.5f) / float(h) - 1;
      float r = std::sqrt(sx * sx + sy * sy);
      float core = std::exp(-std::pow(r / 0.09f, 2.0f));
      float spikes = std::exp(-std::fabs(sy) / 0.025f) * std::exp(-std::fabs(sx) / 0.32f) +
                     std::exp(-std::fabs(sx) / 0.025f) * std::exp(-std::fabs(sy) / 0.32f);
      float d1 = (sx + sy) * 0.7071f, d2 = (sx - sy) * 0.7071f;
      float diag = std::exp(-std::fabs(d1) / 0.02f) * std::exp(-std::fabs(d2) / 0.12f) +
                   std::exp(-std::fabs(d2) / 0.02f) * std::exp(-std::fabs(d1) / 0.12f);
      float glow = 0.25f * std::exp(-r / 0.18f);
      img.at(x, y) = rgb8(235, 245, 255) * ((core + 0.8f * spikes + 0.35f * diag + glow) * window(r));
    }
  return img;
}

// A round spark, the alpha of white sprites (the title's point clouds and sparks, the tunnel's
// flare stream): a bright round centre with a soft skirt.
Image draw_flare2(int w, int h) {
  Image img(w, h);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      float r = radius(x, y, w, h);
      float a = 0.8f * std::exp(-std::pow(r / 0.2f, 2.0f)) + 0.2f * std::exp(-std::pow(r / 0.45f, 2.0f));
      img.at(x, y) = grey(std::min(1.0f, a * 1.1f) * window(r));
    }
  return img;
}

// The setting sun, screened over the sunset sky; its red is also its alpha. A white-gold disc, a
// corona fading through orange into red, and a faint horizontal streak of glare.
Image draw_sun(int w, int h) {
  Image img(w, h);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      float sx = 2 * (float(x) + 0.5f) / float(w) - 1, sy = 2 * (float(y) + 0.5f) / float(h) - 1;
      float r = std::sqrt(sx * sx + sy * sy);
      float disc = 1 - smoothstep(0.085f, 0.1f, r);
      Rgb c = rgb8(255, 250, 236) * disc;
      if (r > 0.09f) c += rgb8(255, 224, 150) * (0.9f * std::exp(-(r - 0.09f) / 0.05f) * (1 - disc));
      c += rgb8(255, 150, 60) * (0.55f * std::exp(-r / 0.2f));
      c += rgb8(210, 70, 40) * (0.3f * std::exp(-r / 0.45f));
      float streak = std::exp(-std::pow(sy / 0.02f, 2.0f)) * std::exp(-std::fabs(sx) / 0.4f);
      c += rgb8(255, 190, 120) * (0.3f * streak);
      img.at(x, y) = c * window(r);
    }
  return img;
}

}  // namespace images
