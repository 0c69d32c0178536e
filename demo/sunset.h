// The sunset scene's and the greetings' arithmetic, apart from their GL calls: the sway, the
// shots and the two cameras of the orbit around the long model, the wrap and cull of the streaming
// clouds, and which greeting each text line shows at which phase of its wipe. scene_sunset.cpp
// and greetings.cpp draw with these; tests check them without rendering.
#pragma once
#include <cstdint>

#include "render/state.h"

// ---- the orbit ------------------------------------------------------------------------------
// What a frame derives from the scene time a (patterns since the scene began).
struct Sunsetview {
  float sway;        // f = 1.5 sin(0.46718 a)
  int32_t shot;      // g: the whole part of 2a, 0..6; a new shot every half pattern
  float angle;       // orbit angle, radians
  float radius;      // orbit radius; odd shots are 10 units further out
  float drift;       // X: sideways drift of the clouds and the level layer
  float travel;      // Z: how far the clouds have streamed past
  float yaw, bank;   // the model's rocking about y and z, degrees
};
Sunsetview sunset_view(float a);

constexpr float SUNSET_CENTRE = 50.0f;  // height of the model, the orbit's target and the levels
// The close view holds the last quarter of every pattern.
bool sunset_isclose(float a);
Camera sunset_orbitcamera(float a, const Sunsetview& view);
Camera sunset_closecamera(float a, const Sunsetview& view);
Camera sunset_camera(float a, const Sunsetview& view);  // the one the frame uses

// ---- the clouds ------------------------------------------------------------------------------
// A cloud is drawn only when its wrapped position lies within this squared distance (about 447
// units) of the vertical axis through the model.
constexpr float SUNSET_CLOUDREACH2 = 200000.0f;
constexpr int32_t SUNSET_RANDOMS = 1024;  // rotation values, reused every 1024 clouds
// Wraps every cloud point into the 800-unit box around the model that the drift and the travel
// stream it through, and appends those within reach: position, colour tinted orange and rotation
// value randoms[i mod 1024]. Returns how many it kept.
int32_t sunset_clouds(const float* points, const float* colours, int32_t count, float drift,
                      float travel, const float* randoms, float* keptpoints, float* keptcolours,
                      float* keptrotations);

// ---- the greetings ---------------------------------------------------------------------------
constexpr int32_t GREET_COLOURS = 32;  // per-character colour entries of a text line
// The three text lines at greetings time x: lines A and B share one place and take turns, each
// revealed and then removed by its wipe a quarter pattern after the other.
struct Greetinglines {
  int32_t entrya;      // greetings entry of line A (even entries)
  int32_t entryb;      // greetings entry of line B (odd entries, a quarter pattern later)
  float phasea;        // wipe phases; outside 0..1 a line is invisible
  float phaseb;
  float phaseheader;
  bool headerheld;     // between the header's wipe in and its wipe out: opaque white
};
Greetinglines greeting_lines(float x);
// The per-character colours of the header and of lines A and B.
void greeting_colours(const Greetinglines& lines, float header[GREET_COLOURS][4],
                      float linea[GREET_COLOURS][4], float lineb[GREET_COLOURS][4]);
extern const char greeting_header[];  // "peace to"
