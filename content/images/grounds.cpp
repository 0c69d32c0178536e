// Surfaces that tile: every one of these repeats seamlessly across both edges, since the scenes
// map them many times over a landscape, a sea, a shell or a tunnel wall.
#include "content/images/images.h"

namespace images {

using namespace procedural;

// The valley's slopes. The valley maps u slowly along the ground (one repeat per 400 units) and v
// with the height (one repeat per 20 units), so rows are heights: the picture is a cliff face of
// rock strata, horizontal bands of warm stone that undulate a little, with gullies running down
// the slope. On a slope the v axis is about twenty times denser than u, so the gullies are drawn
// tall and narrow to look round on screen.
Image draw_ground(int w, int h) {
  Image img(w, h);
  // Layer colours and relative thicknesses, bottom to top of one repeat.
  struct Layer {
    Rgb colour;
    float thickness;
  };
  const Layer layers[] = {
      {rgb8(168, 86, 56), 1.4f},  {rgb8(196, 142, 86), 0.7f}, {rgb8(120, 74, 52), 0.5f},
      {rgb8(214, 186, 140), 1.0f}, {rgb8(150, 70, 44), 1.2f}, {rgb8(98, 92, 52), 0.6f},
      {rgb8(184, 112, 70), 0.9f}, {rgb8(226, 196, 150), 0.4f}, {rgb8(132, 82, 58), 1.1f},
      {rgb8(176, 128, 84), 0.8f}, {rgb8(84, 78, 46), 0.5f},  {rgb8(200, 150, 110), 0.9f},
  };
  const int count = int(sizeof(layers) / sizeof(layers[0]));
  float total = 0;
  for (const Layer& l : layers) total += l.thickness;
  std::vector<float> bounds(count + 1, 0.0f);
  for (int i = 0; i < count; i++) bounds[i + 1] = bounds[i] + layers[i].thickness / total;

  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      float u = (float(x) + 0.5f) / float(w), v = (float(y) + 0.5f) / float(h);
      // The strata undulate along the slope; the warp repeats, so the layers do too.
      float warp = 0.035f * fbm2(u * 3, v * 2, 3, 2, 4, 0.5f, 201);
      float L = wrap(v + warp, 1.0f);
      int k = 0;
      while (k < count - 1 && L >= bounds[k + 1]) k++;
      // Soft boundaries: blend into the neighbouring layer over a short distance.
      float into = (L - bounds[k]) / (bounds[k + 1] - bounds[k]);
      Rgb c = layers[k].colour;
      Rgb below = layers[(k + count - 1) % count].colour, above = layers[(k + 1) % count].colour;
      c = mix(c, below, 0.5f * (1 - smoothstep(0.0f, 0.12f, into)));
      c = mix(c, above, 0.5f * smoothstep(0.88f, 1.0f, into));
      // Fine banding inside each layer.
      float fine = std::sin((L * 40.0f + 0.6f * fbm2(u * 6, v * 6, 6, 6, 3, 0.5f, 203)) * 2 * PI);
      c = c * (1.0f + 0.03f * fine);
      // Gullies: noise stretched along v, darkening narrow streaks down the face.
      float gully = fbm2(u * 48, v * 3, 48, 3, 4, 0.55f, 205);
      c = c * (0.92f + 0.1f * gully);
      // Grain and the shading of ledges: each layer's top edge catches light.
      float grain = fbm2(u * 64, v * 16, 64, 16, 3, 0.5f, 207);
      c = c * (1.0f + 0.07f * grain);
      c = c * (1.0f + 0.12f * (1 - smoothstep(0.0f, 0.08f, 1 - into)));
      // Scrub on some ledges.
      float scrub = smoothstep(0.35f, 0.75f, fbm2(u * 24, v * 24, 24, 24, 4, 0.5f, 209));
      c = mix(c, rgb8(78, 86, 40), 0.55f * scrub * smoothstep(0.6f, 1.0f, into));
      img.at(x, y) = c;
    }
  return img;
}

// The hills of the landscape flight and the lake: a patchwork of fields, meadows and woods
// divided by hedgerows, seen from the air. The scenes repeat it every 66 landscape units and
// multiply fine grey noise and cloud shadows over it. Fields are laid out as on a map: bands of
// parcels across the tile, each band cut at its own places, some parcels cut again into strips,
// with the borders wandering a little so that nothing is ruled straight.
Image draw_ground2(int w, int h) {
  Image img(w, h);
  const Rgb crops[] = {rgb8(104, 138, 58), rgb8(126, 152, 64), rgb8(88, 122, 52),  rgb8(160, 158, 82),
                       rgb8(196, 178, 108), rgb8(138, 112, 80), rgb8(98, 134, 66), rgb8(140, 156, 72),
                       rgb8(118, 148, 80),  rgb8(80, 112, 54),  rgb8(112, 128, 60)};
  const int ncrops = int(sizeof(crops) / sizeof(crops[0]));
  const int bands = 5;
  // Band boundaries along v, jittered, repeating with period 1.
  float vb[bands + 1];
  for (int b = 0; b < bands; b++) vb[b] = (float(b) + 0.6f * (unit(hash3(b, 0, 0, 321)) - 0.5f)) / bands;
  vb[bands] = vb[0] + 1;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      float u = (float(x) + 0.5f) / float(w), v = (float(y) + 0.5f) / float(h);
      // Borders wander a little.
      float wu = u + 0.018f * fbm2(u * 4, v * 4, 4, 4, 4, 0.5f, 301);
      float wv = v + 0.018f * fbm2(u * 4 + 9, v * 4, 4, 4, 4, 0.5f, 302);
      float pv = wrap(wv - vb[0], 1.0f) + vb[0];
      int b = 0;
      while (b < bands - 1 && pv >= vb[b + 1]) b++;
      // The parcels of this band: 3 to 5, cut at their own places.
      int count = 3 + int(hash3(b, 1, 0, 323) % 3);
      float shift = unit(hash3(b, 2, 0, 325));
      float pu = wrap(wu - shift, 1.0f) * float(count);
      int j = int(pu);
      float cut = 0.35f * (unit(hash3(b, j, 3, 327)) - 0.5f);  // move this parcel's right edge
      float cut_prev = 0.35f * (unit(hash3(b, (j + count - 1) % count, 3, 327)) - 0.5f);
      float fu = pu - float(j);
      if (fu > 1 + cut) {
        fu -= 1;
        j = (j + 1) % count;
        cut_prev = cut;
        cut = 0.35f * (unit(hash3(b, j, 3, 327)) - 0.5f);
      } else if (fu < cut_prev) {
        fu += 1;
        j = (j + count - 1) % count;
        cut = cut_prev;
        cut_prev = 0.35f * (unit(hash3(b, (j + count - 1) % count, 3, 327)) - 0.5f);
      }
      float left = cut_prev, right = 1 + cut;  // the parcel spans these, in parcel units
      uint32_t id = hash3(b, j, 5, 329);
      float band_h = vb[b + 1] - vb[b];
      float in_v = (pv - vb[b]) / band_h;  // 0..1 across the band
      // Some parcels are cut into strips along the band.
      int strips = 1 + int(id % 4 == 0) + int(id % 8 == 0);
      int strip = std::min(int(in_v * float(strips)), strips - 1);
      id = hash32(id + uint32_t(strip) * 7919U);
      // Distances to the parcel's edges, in tile units.
      float du = std::min(fu - left, right - fu) / float(count);
      float sv = in_v * float(strips) - float(strip);
      float dv = std::min(sv, 1 - sv) * band_h / float(strips);
      float edge = std::min(du, dv);

      Rgb c;
      if (id % 6 == 0) {
        // Woodland: clumped canopy.
        float canopy = fbm2(u * 40, v * 40, 40, 40, 4, 0.55f, 305);
        c = mix(rgb8(38, 64, 30), rgb8(74, 104, 46), smoothstep(-0.4f, 0.6f, canopy));
      } else {
        c = crops[id % ncrops];
        // Furrows or mowing lines, along or across the band.
        float along = (id / 16) % 2 ? fu / float(count) : in_v * band_h;
        float lines = std::sin(along * 2 * PI * (120.0f + 60.0f * unit(hash32(id + 5))));
        c = c * (1.0f + 0.05f * lines);
        c = c * (1.0f + 0.08f * fbm2(u * 16, v * 16, 16, 16, 4, 0.5f, 307));
        // Pasture with scattered trees.
        if (id % 5 == 1) {
          float tree = smoothstep(0.5f, 0.62f, fbm2(u * 64, v * 64, 64, 64, 3, 0.5f, 313));
          c = mix(c, rgb8(44, 70, 32), tree);
        }
      }
      // Hedgerows with trees along most borders; a plain furrow along the rest.
      float trees = fbm2(u * 96, v * 96, 96, 96, 3, 0.5f, 309);
      bool hedged = (hash3(b, j, 9, 331) % 4) != 0 || dv < du;
      float width = hedged ? 0.006f + 0.004f * trees : 0.0025f;
      float hedge = 1 - smoothstep(width * 0.6f, width, edge);
      Rgb border = hedged ? mix(rgb8(38, 58, 26), rgb8(70, 98, 42), clamp01(0.5f + trees)) : c * 0.75f;
      c = mix(c, border, hedge);
      // Broad variations of tone across the land.
      c = c * (1.0f + 0.1f * fbm2(u * 2, v * 2, 2, 2, 3, 0.5f, 311));
      img.at(x, y) = c;
    }
  return img;
}

// A grid tile: one light panel with a dark seam around it, repeated once per cell of the sea,
// the tunnel and the shell; loaded inverted as well, where the seams become glowing lines.
Image draw_grid(int w, int h) {
  Image img(w, h);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      float u = (float(x) + 0.5f) / float(w), v = (float(y) + 0.5f) / float(h);
      // Distance to the nearest seam (the tile border), in tile units.
      float d = std::min(std::min(u, 1 - u), std::min(v, 1 - v));
      float seam = 1 - smoothstep(0.018f, 0.03f, d);
      // The panel is slightly bevelled: lighter in the middle, a shade darker near the seam.
      float bevel = smoothstep(0.03f, 0.09f, d);
      Rgb panel = mix(rgb8(198, 204, 212), rgb8(244, 246, 250), bevel);
      img.at(x, y) = mix(panel, rgb8(20, 22, 28), seam);
    }
  return img;
}

// Ripples for the lake. The lake stretches this picture twenty times wider than deep, so its
// round noise turns into long horizontal glints. Red becomes alpha through 3r - 384, so the
// values sit mostly between 128 and 213 where that ramp is steep, with a few bright crests; the
// colour multiplies the reflection, so it stays light.
Image draw_noise(int w, int h) {
  Image img(w, h);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      float u = (float(x) + 0.5f) / float(w), v = (float(y) + 0.5f) / float(h);
      float n = fbm2(u * 8, v * 8, 8, 8, 6, 0.6f, 401);
      float crest = ridged2(u * 12, v * 12, 12, 12, 4, 0.5f, 403);
      float value = 0.66f + 0.16f * n + 0.2f * std::pow(crest, 3.0f);
      img.at(x, y) = grey(value);
    }
  return img;
}

// Soft shadows of clouds, multiplied over the landscape: white (no change) where the sun shines,
// cool grey-blue under a cloud.
Image draw_cloudshadows(int w, int h) {
  Image img(w, h);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      float u = (float(x) + 0.5f) / float(w), v = (float(y) + 0.5f) / float(h);
      float n = fbm2(u * 4, v * 4, 4, 4, 6, 0.55f, 501);
      float shadow = smoothstep(0.05f, 0.55f, n);
      img.at(x, y) = mix(grey(1.0f), rgb8(146, 156, 182), shadow);
    }
  return img;
}

}  // namespace images
