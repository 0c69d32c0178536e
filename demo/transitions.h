// The timeline's transitions: how one or two scene pictures become the frame. Each draws over the
// whole picture (the letterbox, or the rendertarget's area) in the 2D overlay state.
//
//   flash            adds grey
//   fade_black       darkens towards black
//   crossfade        one screen copy into another
//   crossfade_flash  the same with a grey flash at its middle
//   dissolve         a screen copy over the picture through a flowing noise mask
//   beat_flash       a white flash at the start of every period, decaying within it
#pragma once
#include <cstdint>

#include "render/texture.h"

// The dissolve mask's size in texels: the blanktex128x64 it is uploaded into.
constexpr int32_t DISSOLVE_WIDTH = 128;
constexpr int32_t DISSOLVE_HEIGHT = 64;

void flash(float a);       // adds (a, a, a) over the picture
void fade_black(float x);  // multiplies the picture by 1 - x
// Clears, then shows a x (1 - x) + b x x: position 0 is a alone, 1 is b alone.
void crossfade(const Texture* a, const Texture* b, float x);
// crossfade, then adds a grey of s x ease(triangle(2x)): 0 at both ends, s at x = 0.5.
void crossfade_flash(const Texture* a, const Texture* b, float x, float s);
// Draws the target (upright, blended by its alpha) over the picture where the mask at threshold
// 1 - x and phase p lets it through: nothing of it at x = 0, all of it at x = 1.
void dissolve(const Texture* target, float p, float x);
// Fills the texture (DISSOLVE_WIDTH x DISSOLVE_HEIGHT) with the mask at threshold a and phase p.
void make_dissolve_mask(const Texture* texture, float a, float p);
// The mask's pixels without the upload: white, alpha 0 everywhere at a = 1 and 255 at a = 0,
// a noise-shaped front between; DISSOLVE_WIDTH x DISSOLVE_HEIGHT RGBA, row 0 first.
void dissolve_mask_pixels(float a, float p, uint8_t* pixels);
// Adds white b x clamp(1 - (a mod 1/c) x c x d): full at the start of each period 1/c of a,
// gone after 1/d of it. Leaves its state (additive blending, no depth or culling) behind.
void beat_flash(float a, float b, float c, float d);
