// The lake scene's arithmetic, apart from its GL calls, and its own draws: the frame that moves
// along the valley, the two cameras and their cuts, the eight tubes (paths, rings, the band each
// one glows with), the sparks on the water, the water line between the direct and the mirrored
// pass, and the glow composite with its lowered fourth level. For the scene itself and its tests.
#pragma once
#include <cstdint>

#include "core/math.h"
#include "render/state.h"
#include "render/texture.h"

// The landscape the lake lies in: its size, vertices per side and the valley's meander.
constexpr float LAKE_SIZE = 512.0f;
constexpr int32_t LAKE_N = 64;
constexpr float LAKE_MEANDER = 0.25f;

// ---- the frame and the cameras ----------------------------------------------------------------
// V: the point of the valley's floor line that the whole scene moves with at scene time a (128
// units along the valley per pattern). The landscape scrolls by it, the tubes are drawn at -V.
Vector lake_frame(float a);
// The camera in use at scene time a: 1 while the whole part of 2a is even, 2 while it is odd, so
// the view cuts every half pattern, camera 1 first.
int32_t lake_cameraindex(float a);
// Camera 1 (raised, looking down along the valley) or 2 (just above the water) at scene time a.
Camera lake_camera(float a, int32_t n);

// ---- the tubes --------------------------------------------------------------------------------
constexpr int32_t LAKE_TUBES = 8;
constexpr int32_t LAKE_RINGS = 60, LAKE_SIDES = 16;
constexpr int32_t LAKE_TUBE_VERTICES = LAKE_RINGS * LAKE_SIDES;             // 960
constexpr int32_t LAKE_TUBE_FACES = (LAKE_RINGS - 1) * LAKE_SIDES * 2;      // 1888
// v: how far the tubes have spread out and lengthened, 0 at a = 0 to 1 from a = 2 on.
float lake_tube_amplitude(float a);
// A point of tube k's path at s, weaving around the valley's floor line 5 units above it by up
// to 4 v units on every axis.
Vector lake_tube_point(float s, float k, float size, int32_t n, float meander, float v);
// The radius of ring j whose path runs along d: thin where the path is steep, tapered to 0 at
// both ends, and 0 where d has no length (every ring at v = 0), so a tube without length is not
// seen.
float lake_tube_radius(Vector d, int32_t j);
// Tube i's 960 vertices at time a (3 floats each), in the frame of the valley's floor line.
void lake_tube(float a, int32_t i, float size, int32_t n, float meander, float* vertices);
// The 1888 triangles of a tube (3 indices each), ring band by ring band.
void lake_tube_faces(int32_t* faces);
// Tube i's texture coordinates (3 floats a vertex): one column of the texture on unit 0, in the
// middle of the four columns of levelbars that band 2i + 4 fills, and down the tube by ring.
void lake_tube_texcoords(int32_t i, float* texcoords);
// Draws the eight tubes with the textures already set up: their distance alpha into the alpha
// channel (with depth), then their colour by screen blending (no depth, no culling). g is not
// read.
void draw_lake_tubes(float a, float g, float alphabase, float alphascale, float size, int32_t n,
                     float meander);

// ---- the glitter ------------------------------------------------------------------------------
constexpr int32_t GLITTER_SPARKS = 8192;
constexpr int32_t GLITTER_TABLE = 1024;  // random numbers the sparks are placed and sized by
// The sparks at time a (positions 3 floats, sizes 1 float each) from the random table r, in the
// plane y = y0, for a frame at x offset bx and z offset bz: they stay put on the lake while the
// frame moves, and each blinks twenty times a pattern.
void lake_glitter(float a, float bx, float y0, float bz, const float* r, float* positions,
                  float* sizes);
// Draws the sparks: darkening the alpha channel under them, then screen blending their colour,
// which fades to nothing (not to the fog's colour) where fog is on.
void draw_glitter(float a, float bx, float y0, float bz, const Camera& camera);

// ---- the water line ---------------------------------------------------------------------------
// The direct pass keeps what lies at or above the water (y >= 0); the mirrored pass keeps what
// its mirror image puts at or below it. Both planes are given in world coordinates, so the
// camera's matrices must be set first.
void lake_direct_begin();  // clip plane 0 (0, 1, 0, 0) on
void lake_direct_end();    // clip plane 0 off
void lake_mirror_begin();  // clip plane 1 (0, -1, 0, 0) on; modelview pushed, mirrored in y = 0
void lake_mirror_end();    // modelview popped, clip plane 1 off

// ---- the glow composite -----------------------------------------------------------------------
// How far level i of the composite is drawn below its place (0.1 for level 3, else 0).
float lake_composite_shift(int32_t level);
// As vaneStack: clears the colour, draws the list's first level, and lays the next ones up to
// min(n, count) - 1 over it by their alpha, the fourth lowered by lake_composite_shift.
void lake_composite(const Texlist* list, int32_t n, int32_t flags);
