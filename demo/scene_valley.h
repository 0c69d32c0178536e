// The valley scene's arithmetic, apart from its GL calls: the three cameras and their cuts, and the two tubes' paths and rings. For
// the scene itself, the lake and the tests.
#pragma once
#include <cstdint>

#include "core/math.h"
#include "render/state.h"

// ---- the valley ---------------------------------------------------------------------------------
// What the scene passes for the landscape and the valley line.
constexpr float VALLEY_SIZE = 512.0f;
constexpr int32_t VALLEY_N = 96;
constexpr float VALLEY_MEANDER = 1.0f;

// ---- cameras ----------------------------------------------------------------------------------
// Camera A looks down from high behind, B up the valley from 40 units ahead, C from close above
// the river.
enum { VALLEY_CAMERA_A = 0, VALLEY_CAMERA_B = 1, VALLEY_CAMERA_C = 2 };
// The camera in use at scene time x: a cut every quarter pattern, C, A, B, C, ... from x = 1.
int32_t valley_cameraindex(float x);
// Camera n at q = 2x, placed in the frame that moves with the valley point of q.
Camera valley_camera(float q, int32_t n);

// ---- tubes ------------------------------------------------------------------------------------
constexpr int32_t VALLEY_TUBE_RINGS = 160, VALLEY_TUBE_SIDES = 16;
constexpr int32_t VALLEY_TUBE_VERTICES = VALLEY_TUBE_RINGS * VALLEY_TUBE_SIDES;        // 2560
constexpr int32_t VALLEY_TUBE_FACES = (VALLEY_TUBE_RINGS - 1) * VALLEY_TUBE_SIDES * 2;  // 5088

// A point of tube k's path (k 0 or 1) at path parameter s: wandering around the valley line at
// s / 32, held 256 units up until s / 64 = k + 0.75 and brought down by s / 64 = k + 1.75.
Vector tube_point(float s, float k, float size, int32_t n, float meander);
// The radius of ring j whose step to the next ring rises or falls by dy: thinner where the path
// is steep (0.2 where |dy| >= 1), swelling slowly along the tube, tapered to 0 at both ends.
float tube_radius(int32_t j, float dy);
// The 5088 faces of a tube (3 indices each), ring by ring.
void tube_faces(int32_t* faces);
// Tube k's 2560 vertices at time a (3 floats each): ring j sits at s = 32 a + 0.1 j.
void tube_vertices(float a, int32_t k, float size, int32_t n, float meander, float* vertices);
// Draws both tubes, black then red, glossy, faded in with the eye distance (alphabase +
// alphascale x distance).
void draw_tubes(float a, float alphabase, float alphascale, float size, int32_t n, float meander);
