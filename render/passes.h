// Screen copies and full-screen passes: render-to-texture through the frame buffer. A pass makes
// a texture the rendertarget (the viewport becomes the texture's used area at the lower left of
// the frame buffer), draws full-screen quads sampled from other textures, and copies that area
// into the texture with vaneCopyscreen.
//
//   vaneBlurchain    four-level blur whose alpha keeps thresholds of the picture's alpha
//   vaneGlow         pyramid of ring blurs, first level optionally sharpened
//   vanePyramidsum   the pyramid's levels added back, sharp ones faded out by an amount
//   vaneStack        a list's levels laid over each other by their alpha
//   vaneGhosting     the pyramid's levels scaled and mirrored, added
//
// All filtering is texture sampling and blending on the GL; no pixel goes through the processor.
#pragma once
#include <cstdint>

#include "render/texture.h"

// Sizes of the ghosts, indexed by level number modulo 16; negative ones turn the level by 180
// degrees.
extern const float ghostscales[16];

// The frame buffer's rectangle of the texture's used size, from the window's origin, into the
// texture's lower-left corner; leaves the texture bound on unit 0.
void vaneCopyscreen(const Texture* texture);
// Units 0 and 1: colour = a x grey, alpha = max(0, b's alpha - threshold). Unit 0 active.
void vaneBlurcombine(const Texture* a, const Texture* b, float grey, float threshold,
                     int32_t flags);
// Copies the screen into list[0], then blurs it down into list[1] to list[3]. rendertarget is
// left at list[3]. A list of fewer than four textures is blurred as far as it goes.
void vaneBlurchain(const Texlist* list);
// Copies the screen into pyramid[0], then blurs every level into the next with n taps on a ring of
// the given radius (texels of the smaller level), tinted by colour at the first level; passes > 0
// raises level 1 to the power passes + 1. rendertarget is left at the last level.
void vaneGlow(const Texlist* pyramid, int32_t passes, float radius, int32_t n,
              const float colour[4]);
// Clears, then adds the pyramid's levels from amount x count on (the first at its fraction).
void vanePyramidsum(const Texlist* pyramid, float amount, int32_t flags);
// Clears colour, draws list[0], then lays list[1] to list[n - 1] over it by their alpha.
void vaneStack(const Texlist* list, int32_t n, int32_t flags);
// Clears colour, draws level 0, then adds the other levels at their ghost scales, brightness b.
void vaneGhosting(const Texlist* pyramid, float brightness, int32_t flags);
