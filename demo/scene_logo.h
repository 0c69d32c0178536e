// The logo scene's arithmetic, apart from its GL calls: the camera cuts, the blobs of the logo,
// the tube's path and rings, and which credit line shows what. For the scene itself and its
// tests.
#pragma once
#include <cstdint>

#include "core/math.h"
#include "render/state.h"

// ---- cameras --------------------------------------------------------------------------------
// The camera in use at scene time x: a new cut every quarter pattern, alternating between
// cameras 0 and 1, or 1 and 2 for variant 1.
int32_t logo_cameraindex(float x, int32_t variant);
// Camera n (0, 1 or 2) at scene time x.
Camera logo_camera(float x, int32_t n);

// ---- the logo -------------------------------------------------------------------------------
// One blob of the logo: its centre in the plane z = 0 and its size (the rounded cube's scale).
struct Blob {
  float x, y;
  float size;
};
constexpr int32_t LOGO_ROWS = 5, LOGO_COLUMNS = 9;
// The blobs at scene time x and logo scale s, row by row from the top: one per cell of the
// pattern with a value above 0, breathing with a wave that runs across the logo. Returns the
// count.
int32_t logo_blobs(float x, float scale, Blob* blobs);

// ---- the tube of variant 1 ------------------------------------------------------------------
constexpr int32_t TUBE_RINGS = 1024, TUBE_SIDES = 16;
constexpr int32_t TUBE_VERTICES = TUBE_RINGS * TUBE_SIDES;            // 16384
constexpr int32_t TUBE_FACES = (TUBE_RINGS - 1) * TUBE_SIDES * 2;     // 32736
// A point of the tube's path at s: wandering around the logo and, while s / 64 < 2.5, lifted out
// along z (256 units while s / 64 < 1.5).
Vector logo_path(float s);
// The smooth part of the same path.
Vector logo_path_smooth(float s);
// The tube's vertices at scene time x: 1024 rings of 16, thinning where the path is steep and
// tapering to a point at both ends (3 floats a vertex).
void logo_tube(float x, float* vertices);

// ---- credits --------------------------------------------------------------------------------
// The two credit lines at scene time x: the role word (line A) and the name (line B, 1/8 pattern
// behind), each with its wipe phase. Outside 0.125 <= x < 2.25 nothing is drawn.
struct Creditlines {
  bool shown;
  const char* a;
  const char* b;
  float phasea, phaseb;
};
Creditlines logo_credits(float x);
// Draws the credit lines at the lower left of the viewport.
void draw_credits(float x);
