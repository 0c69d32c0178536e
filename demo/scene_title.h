// The title scene's own operations beside scene_title (declared with the other scenes in
// scenes.h): the title text, and the scene's arithmetic apart from its GL calls (the view, the
// five shells of the zooming cloud, the particles of one frame).
#pragma once
#include <cstdint>

#include "render/state.h"
#include "render/texture.h"

constexpr int32_t TITLE_SHELLS = 5;     // nested copies of the swirl cloud, each 1/3 of the next
constexpr int32_t TITLE_SPARKS = 1000;  // sparks flying out of the centre
constexpr int32_t TITLE_RANDOMS = 1024; // the sparks' table of random numbers

// The view of scene time x.
struct Titleview {
  float q;        // the cloud's zoom phase, 4x modulo 16: shell k has the scale 3^(q - k)
  Camera camera;  // swinging on a small orbit around the origin, zooming in at the end
};
Titleview title_view(float x);

// One copy of the cloud: its scale and its weight (how much of it shows, 0 to 1).
struct Cloudshell {
  float scale;
  float weight;
};
// The five shells at phase q, outermost first: the first fades out as the last fades in.
void title_shells(float q, Cloudshell shells[TITLE_SHELLS]);

// The particles of scene time x: the five shells of the swirl point set, then the sparks drawn
// from the random table; 3 floats of position and of colour and one size each. Returns the count,
// TITLE_SHELLS x swirlcount + TITLE_SPARKS.
int32_t title_particles(float x, const float* randoms, float* positions, float* colours,
                        float* sizes);

// Renders the title of scene time x into the texture (512 x 256): the large line in black, its
// alpha pulsing, and the small line in white, typed in and wiped out within each pattern.
void draw_title(float x, Texture* texture);
