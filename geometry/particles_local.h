// Particle systems, internal: the steps of vaneDrawparticles apart from the GL, and the
// recursion of the cloud shadowing. Shared by particles.cpp and its tests and benchmark only.
#pragma once
#include <cstdint>

#include "core/math.h"
#include "geometry/particles.h"
#include "render/state.h"

struct Texture;

// One shadow record: where the light is seen from a point, and how far.
struct Shadowrecord {
  Vector direction;  // unit vector from the point towards the light
  float distance;    // the point's distance from the light
};

// ---- the steps of vaneDrawparticles, apart from the GL -----------------------------------------
// Right and up axes of the camera in world space, from the current modelview matrix.
void ps_axes(Vector* right, Vector* up);
// Fills the depth list with each particle's key and index (count <= 100000).
void ps_keys(const float* positions, int32_t count, const Camera& camera);
// Walks the depth list from its last entry to its first and copies the entries to draw (all with
// PF_BEHIND, else those with a key above 0); returns how many were kept.
int32_t ps_keep(int32_t count, int32_t pflags, int32_t* indices, float* keys);
// Fills the angle tables from the shared random generator; only the first call does anything.
void ps_angles();
// The quad corners (12 floats), texture coordinates (8) and colours (16) of n <= 1024 kept
// particles, in the order given. ps_angles must have run.
void ps_build(const float* positions, const float* rotations, const float* sizes,
              const float* colours, const int32_t* indices, int32_t n, Vector right, Vector up,
              float size, float brightness, int32_t pflags, float* corners, float* texcoords,
              float* rgba);
// One batch: builds the quads of n <= 1024 kept particles and submits them in one draw.
void ps_batch(const float* positions, const float* rotations, const float* sizes,
              const float* colours, const int32_t* indices, int32_t n, Vector right, Vector up,
              const Texture* texture, float size, float brightness, int32_t pflags,
              int32_t flags);
// How many batches the last vaneDrawparticles call submitted.
extern int32_t ps_batches;

// ---- the cloud shadowing's recursion -------------------------------------------------------------
// Splits receivers and occluders by planes through the light until groups are small, then
// shadows each group by ps_xleaf; multiplies values (one per receiver) in place.
void ps_xrecurse(const Shadowrecord* receivers, int32_t receivercount,
                 const Shadowrecord* occluders, int32_t occludercount, float* values,
                 float radius, int32_t depth, float factor);
// Every occluder against every receiver.
void ps_xleaf(const Shadowrecord* receivers, int32_t receivercount, const Shadowrecord* occluders,
              int32_t occludercount, float* values, float radius, float factor);
