// The landscape flight's arithmetic, apart from its GL calls: what one scene time makes of the
// flight (the camera set-up, how far along it is, the sway) and the clouds wrapped into a tile
// around the viewer. For the scene itself and its tests.
#pragma once
#include <cstdint>

#include "render/state.h"

// What the scene time a and the speed make of one frame.
struct Flight {
  int32_t odd;  // whole part of a, modulo 2: 0 shows the level view, 1 the steep one
  float e;      // a + whole part of a: runs with a and jumps ahead by one at every new pattern
  float sway;   // X: sideways sway of the viewer
  float travel; // Z: distance flown forwards
  float drift;  // Zc: where the clouds are along the flight (they drift faster than the ground)
};
Flight landscape_flight(float a, float speed);

// The camera of the frame; lift 0..1 raises the eye by up to 30 units.
Camera landscape_camera(const Flight& f, float lift);

// Wraps count cloud points into the tile around the viewer (3 floats each, in and out). Negative
// sums stay negative under fmod: a point lands anywhere from -384 to 128 across and along, the
// tile being offset to the negative side rather than centred.
void landscape_clouds(const float* points, int32_t count, float sway, float drift, float* out);

// The landscape's size and vertices per side in this scene, and how far lift 1 raises the eye.
constexpr float LANDSCAPE_SIZE = 512.0f;
constexpr int32_t LANDSCAPE_N = 64;
constexpr float LANDSCAPE_LIFT = 30.0f;
