// The tunnel scene's own parts, for the scene and its tests: the arithmetic of each frame as
// plain functions of time (tunnel shape, cameras and cuts, flare stream, smear switch, alpha
// ramp), and the drawing steps the frame is made of. scene_tunnel itself is declared with the
// other scenes in demo/scenes.h.
#pragma once
#include <cstdint>

#include "core/math.h"
#include "render/state.h"
#include "render/texture.h"

// ---- constants of the scene ---------------------------------------------------------------------
constexpr float TUNNEL_FLARESFROM = 22.75f;  // the flare stream runs from this time on
constexpr float TUNNEL_FLARESNORMAL = 23.0f; // the flares' swell ends here
constexpr int32_t TUNNEL_FLARES = 4096;
constexpr float TUNNEL_SMEARFROM = 0.05f;    // smear amounts below this draw the shape sharp
constexpr int32_t TUNNEL_SIDES = 32;         // vertices per ring
constexpr int32_t TUNNEL_HALFRINGS = 64;     // rings before and after the current one
constexpr float TUNNEL_SPACING = 8.0f;       // units between rings
constexpr float TUNNEL_SCALE = 64.0f;        // radius scale
constexpr float TUNNEL_SPEED = 192.0f;       // rings passing per pattern

// ---- the tunnel -------------------------------------------------------------------------------
// Radius factor (about 2, wobbling by up to 1.5) of ring n at angle fraction s of the ring, time a.
float tunnel_radius(float a, float s, float unused, int32_t n);
// The tunnel's 2e + 1 rings of d vertices around ring floor(b), radius c x tunnel_radius, f apart
// along z: positions and texture coordinates (j, n, 0), 3 floats a vertex, and 4 d e triangles.
void tunnel_mesh(float a, float b, float c, int32_t d, int32_t e, float f, float* positions,
                 float* texcoords, int32_t* faces);
// The same built in the scratch pool and drawn with fresh normals under the render flags.
void draw_tunnel(float a, float b, float c, int32_t d, int32_t e, float f, int32_t flags);

// ---- the shape's echo -------------------------------------------------------------------------
// The smear's displacement field at time a: frequency b, amplitude c (0.1 c at most).
Vector shape_warp(float a, Vector point, float b, float c);
// Whether smear amount e replaces the sharp shape by its smear.
bool tunnel_smearing(float e);
// The smear's frequency at time t, between 0.6 and 1.4.
float tunnel_smearfrequency(float t);

// ---- cameras ------------------------------------------------------------------------------------
// The wide orbit (1) and the closer view (2) at time t, distances scaled by k.
Camera tunnel_camera1(float t, float k);
Camera tunnel_camera2(float t, float k);
// Which camera is in use: 1 while the whole part of 2t is even, 2 while it is odd.
int32_t tunnel_shot(float t);

// ---- flares -------------------------------------------------------------------------------------
// Whether the flare stream is computed and drawn at time t.
bool tunnel_flaring(float t);
// The flares' size factor: swelling from 0 to 2 over the first quarter pattern, then 1.
float tunnel_flareswell(float t);
// The 4096 flare positions (3 floats each) and sizes at time t, pushed out of the central sphere.
void tunnel_flares(float t, float* positions, float* sizes);

// ---- the alpha mask ---------------------------------------------------------------------------
// How alpha_ramp changes the frame's alpha: below 0.5 multiplied (RF_MUL) by 2x, from 0.5 on
// raised (RF_ADD) by 2 (x - 0.5).
struct Alpharamp {
  int32_t flags;
  float alpha;
};
Alpharamp tunnel_alpharamp(float x);
// Scales or raises the alpha channel of the viewport by x; the colour channels are untouched.
void alpha_ramp(float x);

// ---- the drawing steps of a frame -----------------------------------------------------------
// The shape into screentex3's area with the camera, then sharp or smeared (from smear 0.05) into
// the first level of the screen pyramid. The shape's pixels get alpha 1, the rest keeps 0.
// `cleared`: the frame buffer under screentex3's area holds only the clear before the shape, so
// that the smear may leave out what would add nothing.
void tunnel_shape(float t, float amount, float smear, const Camera& camera, bool cleared = false);
// The whole frame up to its alpha mask: shape, tunnel, flares, glow and the frame overlay, into
// the target's area (the letterbox when none). scene_tunnel adds alpha_ramp and the copy.
void tunnel_picture(float t, float distance, float amount, float smear, Texture* target);
