// Full-screen overlays and the level-bar pattern. The overlays are stretched over the 16:9
// picture, so they are drawn at 2:1 and shaped in screen proportions. With scale (1, 1, 1) an
// overlay shows row 0 at the bottom of the screen; the scenes also mirror them either way.
#include "content/images/images.h"

namespace images {

using namespace procedural;

namespace {

// Screen position of a pixel of a full-screen overlay: -1..1 across, -1 (row 0) to 1 (last row).
void screen_position(int x, int y, int w, int h, float* sx, float* sy) {
  *sx = 2 * (float(x) + 0.5f) / float(w) - 1;
  *sy = 2 * (float(y) + 0.5f) / float(h) - 1;
}

}  // namespace

// The vignette, multiplied over the picture: white in the middle, darkening towards the edges
// and most in the corners, with a thin soft shadow along the very border. The side of row 0 is a
// little heavier, so the scenes that turn it differently get differently weighted frames.
Image draw_frame(int w, int h) {
  Image img(w, h);
  const float aspect = 16.0f / 9.0f;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      float sx, sy;
      screen_position(x, y, w, h, &sx, &sy);
      float ex = sx * aspect / 1.5f, ey = sy;  // round in screen proportions
      float d = std::sqrt(ex * ex + ey * ey);
      float v = 1 - 0.62f * std::pow(smoothstep(0.45f, 1.55f, d), 1.4f);
      v *= 1 - 0.1f * smoothstep(0.2f, 1.0f, -sy);
      float border = std::max(std::fabs(sx), std::fabs(sy));
      v *= 1 - 0.35f * smoothstep(0.965f, 1.0f, border);
      img.at(x, y) = grey(v) * rgb8(255, 253, 250);
    }
  return img;
}

// Light added over the landscape and the lake: black in the middle, a haze of bright cool air
// along the top of the screen, strongest in the corners, and a faint warm leak in one of them.
// Row 0 is the bottom of the screen here, so the haze lies in the last rows.
Image draw_frame2(int w, int h) {
  Image img(w, h);
  const float aspect = 16.0f / 9.0f;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      float sx, sy;
      screen_position(x, y, w, h, &sx, &sy);
      float top = std::pow(smoothstep(0.1f, 1.0f, sy), 2.0f);
      float ex = sx * aspect / 1.5f;
      float corner = std::pow(smoothstep(0.8f, 1.6f, std::sqrt(ex * ex + sy * sy)), 1.5f);
      Rgb c = rgb8(200, 220, 240) * (0.28f * top) + rgb8(190, 205, 225) * (0.22f * corner);
      float lx = sx + 1.0f, ly = sy - 1.0f;  // the top left corner
      c += rgb8(255, 220, 170) * (0.16f * std::exp(-(lx * lx + ly * ly) / 0.35f));
      img.at(x, y) = c;
    }
  return img;
}

// The pattern the level bars are multiplied with: sixteen bright segments stacked along v, each
// slightly brighter at its leading edge, with dark gaps between. It is even along u, so whatever
// column of the level texture a surface samples, and wherever, it lights up in full.
Image draw_raidat(int w, int h) {
  Image img(w, h);
  const int segments = 16;
  for (int y = 0; y < h; y++) {
    float p = wrap((float(y) + 0.5f) / float(h) * segments, 1.0f);  // position in a segment
    float lit = smoothstep(0.06f, 0.2f, p) * (1 - smoothstep(0.74f, 0.88f, p));
    float shade = 0.82f + 0.18f * (1 - p);
    Rgb c = mix(grey(0.06f), rgb8(224, 238, 255) * shade, lit);
    for (int x = 0; x < w; x++) img.at(x, y) = c;
  }
  return img;
}

}  // namespace images
