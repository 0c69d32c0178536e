// Small operations that several scenes share: texture-matrix nudges for one unit, the
// per-character colour wipe of text lines, rings of points placed along a path, the ripple
// height field, and the push-out of points from spheres. None keeps state.
#pragma once
#include <cstdint>

#include "core/math.h"

// A sphere that push_particles moves points out of. The metaball scene's blobs use this record.
struct Sphere {
  float centre[3];
  float radius;
  float spare;   // not read by push_particles
  int32_t mode;  // 1: full radius; anything else: half of it
};

// Multiplies the texture matrix of unit 0..3 by a scale; unit 0 is selected and the matrix mode
// is what it was afterwards. Another unit changes nothing.
void vaneTexscale(int32_t unit, float x, float y, float z);
// Multiplies the texture matrix of unit 0..3 by a translation; leaves that unit selected and the
// matrix mode at modelview. Another unit changes no matrix.
void vaneTextranslate(int32_t unit, float x, float y, float z);

// Fills count RGBA colours for a text line at wipe phase p: revealed from the left while p < 0.5,
// removed from the left from 0.5 on, all zero (invisible) outside 0..1.
void wipe_colors(float (*colors)[4], float p, int32_t count);

// Places count ring points (x, y across the path, z along it) at position p facing along d,
// writing 3 floats per point to out. A zero d faces along +z; a d along the y axis takes -x as
// its side vector.
void place_ring(Vector d, Vector p, const float* ring, float* out, int32_t count);

// The ripple field: (u, v, h) with h the height of two crossing wave trains at time a; p1 sets
// their frequency, p2 their amplitude (0.3 p2 at most).
Vector ripple_height(float a, Vector point, float p1, float p2);

// Moves every point that lies within b x radius (half that unless mode is 1) of a sphere by
// c x the depth it lies inside, away from the centre; spheres are visited in order for every
// point. A point exactly at a centre is pushed along +y.
void push_particles(const Sphere* spheres, int32_t spherecount, float* points, int32_t pointcount,
                    float b, float c);
