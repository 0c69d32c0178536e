// Math, easing and random numbers: the three-float vector, clamps, the shaping curves that fades
// and motion are built from, and the one pseudo-random generator of the whole program.
//
// Everything here is pure except the random functions, which advance one global state. Nothing
// allocates: these run per vertex and per pixel.
#pragma once
#include <cstdint>

// Three packed floats; arrays of Vector are tightly packed (meshes and particles rely on it).
struct Vector {
  float x, y, z;
};
static_assert(sizeof(Vector) == 12, "Vector is three packed floats");

// ---- clamps and curves ---------------------------------------------------------------------
float vaneClamp(float x);            // x limited to [0, 1]
int32_t vaneClampbyte(int32_t x);    // x limited to [0, 255]
float vaneEase(float x);             // cosine ease: 0 below 0, 1 above 1, zero slope at both ends
float vaneTriangle(float x);         // triangle wave of period 2: -1 at even x, +1 at odd x
float vaneSnap(float x, float y);    // x moved to a multiple of y, toward zero

// ---- random numbers ------------------------------------------------------------------------
// The generator's state: 0 at process start and never reseeded, so every run makes the same
// content. Each call of a random function advances it once: state = state * 69069 + 1.
extern uint32_t randstate;
int32_t vaneRand();   // advances; the state's top 15 bits (0 to 32767)
float vaneRandf();    // advances; state / 2^32 in [0, 1)

// ---- vectors -------------------------------------------------------------------------------
Vector vaneVector(float x, float y, float z);
Vector vaneMidpoint(Vector a, Vector b);  // component-wise mean
Vector vaneCross(Vector a, Vector b);     // a x b
float vaneDot(Vector a, Vector b);
void vaneNormalize(Vector* v);  // unit length in place; a zero vector stays zero
// The unit normal (p0 - p2) x (p1 - p2): towards the viewer for counter-clockwise corners.
void vaneFacenormal(const Vector* p0, const Vector* p1, const Vector* p2, Vector* normal);
