// Particle systems: camera-facing textured squares drawn from the caller's parallel arrays,
// ordered back to front with a radix sort of their depth keys and submitted in batches of at most
// 1024, and the precalculated self-shadowing of particle clouds.
//
// Depends on the scratch pool (per-call arrays), the render state (camera, binding, modes) and
// the shared random generator (the angle table, filled on the first batch drawn).
#pragma once
#include <cstdint>

#include "geometry/math.h"
#include "render/state.h"

struct Texture;

// ---- particle flags ---------------------------------------------------------------------------
constexpr int32_t PF_SORT = 0x08;    // order the particles back to front
constexpr int32_t PF_ROTATE = 0x10;  // turn each sprite by its rotation value (or a random angle)
constexpr int32_t PF_BEHIND = 0x20;  // keep particles whose depth key is 0 or negative

// ---- the depth list ---------------------------------------------------------------------------
constexpr int32_t PS_MAXPARTICLES = 100000;  // the most particles one call handles
constexpr int32_t PS_BATCH = 1024;           // the most particles one batch submits

struct Depthpair {
  float key;      // (position - eye) . view / |view|^2: 1 at the target's distance
  int32_t index;  // the particle
};
extern Depthpair depthlist[PS_MAXPARTICLES];  // vaneRadixsort sorts its first entries in place

// One shadow record: where the light is seen from a point, and how far.
struct Shadowrecord {
  Vector direction;  // unit vector from the point towards the light
  float distance;    // the point's distance from the light
};

// ---- drawing ----------------------------------------------------------------------------------
// Draws count particles as sprites of `size` (times sizes[p]) coloured brightness (times
// colours[p]); the camera's matrices must be set with the same camera. Rotations, sizes and
// colours may be null. More than 100000 particles is fatal.
void vaneDrawparticles(const float* positions, const float* rotations, const float* sizes,
                       const float* colours, int32_t count, const Camera& camera,
                       const Texture* texture, float size, float brightness, int32_t pflags,
                       int32_t flags);
// Stable ascending sort of the first count pairs of the depth list by key.
void vaneRadixsort(uint32_t count);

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

// ---- cloud shadowing --------------------------------------------------------------------------
// Grey RGB per receiver (new heap array of receivers x 3 floats, never freed): 1 darkened by
// `factor` once for every occluder of radius `radius` between the receiver and the light.
float* ps_shadow(const float* receivers, int32_t receivercount, const float* occluders,
                 int32_t occludercount, const float light[3], float radius, float factor);
// Splits receivers and occluders by planes through the light until groups are small, then
// shadows each group by ps_xleaf; multiplies values (one per receiver) in place.
void ps_xrecurse(const Shadowrecord* receivers, int32_t receivercount,
                 const Shadowrecord* occluders, int32_t occludercount, float* values,
                 float radius, int32_t depth, float factor);
// Every occluder against every receiver.
void ps_xleaf(const Shadowrecord* receivers, int32_t receivercount, const Shadowrecord* occluders,
              int32_t occludercount, float* values, float radius, float factor);
