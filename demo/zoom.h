// The zoom flash scene's arithmetic and its puff texture, apart from the scene's GL frame: the
// zoom position, the burst and the flash of a time, the four nested shells of the endless zoom,
// the particles they make, the smear's field and the puff image painted from four octaves of
// value noise. scene_zoom.cpp draws with these; tests and benchmarks call them directly.
#pragma once
#include <cstdint>

#include "core/math.h"
#include "render/state.h"
#include "render/texture.h"

// ---- the zoom ----------------------------------------------------------------------------------
// What a frame derives from the time x (patterns; the timeline runs it backwards, then forwards).
struct Zoomview {
  float p;      // zoom position fmod(4x, 16): shell k has the scale 3^(p - k)
  float burst;  // w = fmod(2x, 1)^0.5: how far the puffs have blown out, from 0 every half pattern
  float flash;  // h = fmod(2x, 1)^6: how far the sharp levels of the glow have dropped out
  float angle;  // orbit angle of the camera, radians
};
Zoomview zoom_view(float x);
Camera zoom_camera(float x, const Zoomview& view);
float zoom_smearfrequency(float x);  // p1 of the smear's field
float zoom_smearamplitude(float x);  // p2 of the smear's field: 0 when the burst restarts

constexpr int32_t ZOOM_SHELLS = 4;
constexpr int32_t ZOOM_STEP = 3;  // every third point of the blob makes a puff
// One shell of the zoom: its number k, scale and weight (the first fades out as the last fades
// in), and the slot of the particle arrays it fills. A shell keeps its slot (k mod 4) while the
// zoom renumbers the shells, so every puff keeps its place, and with it its turn, from frame to
// frame.
struct Zoomshell {
  int32_t k;
  float scale;
  float weight;
  int32_t slot;
};
void zoom_shells(float p, Zoomshell shells[ZOOM_SHELLS]);
// Particles per shell from a point set of count points.
constexpr int32_t zoom_pershell(int32_t count) { return (count + ZOOM_STEP - 1) / ZOOM_STEP; }
// Fills positions (3 floats), colours (3) and sizes (1) of every shell's particles from the
// point set (positions, weights as brightness, scales as sizes); returns the particle count,
// ZOOM_SHELLS x zoom_pershell(count).
int32_t zoom_particles(float p, float burst, const float* points, const float* weights,
                       const float* scales, int32_t count, float* positions, float* colours,
                       float* sizes);

// The smear's field: rippling waves of frequency b and amplitude c, a displacement (dx, dy, 0).
Vector pulse_warp(float a, Vector point, float b, float c);

// ---- the puff texture --------------------------------------------------------------------------
constexpr int32_t PUFF_SIZE = 128;  // the puff image is PUFF_SIZE x PUFF_SIZE
constexpr int32_t PUFF_LEVELS = 8;  // 128 x 128 down to 1 x 1
// Paints the puff at time s in the colour into a PUFF_SIZE x PUFF_SIZE RGBA buffer: four octaves
// of squared noise, each twice as fine as the one before, faded out towards the edge of a disc.
void puff_image(float s, const float colour[4], uint8_t* pixels);
// Replaces a size x size RGBA image in place by its 2 x 2 box average, (size / 2) x (size / 2).
void puff_halve(int32_t size, uint8_t* pixels);
// Repaints the 128 x 128 texture at time s in the colour and uploads it with its mipmaps.
void update_puff(const Texture* texture, float s, const float colour[4]);
// The tables the puff is painted with, built on the first call of update_puff or puff_image.
int32_t puff_falloff(int32_t i, int32_t j);  // 65535 at the disc's centre, 0 from its rim on
int32_t puff_square(int32_t n, int32_t k);   // k^2 / n for n = 4096, 2048 or 1024, from the tables
