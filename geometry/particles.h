// Particle systems: camera-facing textured squares drawn from the caller's parallel arrays,
// ordered back to front with a radix sort of their depth keys and submitted in batches of at most
// 1024, and the precalculated self-shadowing of particle clouds.
//
// Depends on the scratch pool (per-call arrays), the render state (camera, binding, modes) and
// the shared random generator (the angle table, filled on the first batch drawn).
#pragma once
#include <cstdint>

#include "core/math.h"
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

// ---- cloud shadowing --------------------------------------------------------------------------
// Grey RGB per receiver (new heap array of receivers x 3 floats, never freed): 1 darkened by
// `factor` once for every occluder of radius `radius` between the receiver and the light.
float* ps_shadow(const float* receivers, int32_t receivercount, const float* occluders,
                 int32_t occludercount, const float light[3], float radius, float factor);
