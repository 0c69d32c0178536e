// The package's pictures: one drawing function per JPEG, each sized and drawn for the place where
// the demo shows it. The table in gen_images.cpp names them, with their sizes and JPEG quality.
//
// Orientation conventions the drawings follow (they come from how the demo maps each image):
// - Row 0 is the first row of the file and lands at texture coordinate t = 0.
// - Sky domes: u once around each repeat, row 0 at the zenith, the middle row on the horizon,
//   the last row at the nadir; the left and right edges meet.
// - Sphere maps: GL's sphere-map coordinates with row 0 at t = 0, so the top rows of the file
//   show what lies below the object (the ground) and the bottom rows what lies above it.
// - Full-screen overlays with scale (1, 1, 1) show row 0 at the bottom of the screen.
#pragma once
#include "content/images/procedural.h"

namespace images {

using procedural::Image;

// Sky domes.
Image draw_skyclouds3(int w, int h);
Image draw_sky2b(int w, int h);
Image draw_sky3(int w, int h);
Image draw_sky4(int w, int h);
Image draw_horizon2(int w, int h);
Image draw_space(int w, int h);

// Sphere environment maps and the refraction's light map.
Image draw_envi(int w, int h);
Image draw_invenvi(int w, int h);
Image draw_blueenvi5(int w, int h);
Image draw_sunsetenvi(int w, int h);
Image draw_redenvi(int w, int h);
Image draw_blackenvi(int w, int h);

// Tiling surfaces.
Image draw_ground(int w, int h);
Image draw_ground2(int w, int h);
Image draw_grid(int w, int h);
Image draw_noise(int w, int h);
Image draw_cloudshadows(int w, int h);

// Sprites.
Image draw_cloudsprite(int w, int h);
Image draw_flare(int w, int h);
Image draw_flare1(int w, int h);
Image draw_flare2(int w, int h);
Image draw_sun(int w, int h);

// Screen overlays and the level-bar pattern.
Image draw_frame(int w, int h);
Image draw_frame2(int w, int h);
Image draw_raidat(int w, int h);

struct Recipe {
  const char* name;  // file name without ".jpg"
  int width, height;
  int quality;
  Image (*draw)(int w, int h);
};

// Every picture of the package except the font pair, sorted by name.
extern const Recipe recipes[];
extern const int recipe_count;

}  // namespace images
