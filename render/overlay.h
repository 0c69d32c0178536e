// Screen overlays and image effects: a texture drawn over the whole picture in the 2D overlay
// state, and two effects that resample a copy of the screen through a grid of moving texture
// coordinates (vaneSmear along a flow field, vaneRipple through a height field lit by a second
// texture). All of them leave the GL state as they found it.
#pragma once
#include <cstdint>

#include "core/math.h"
#include "render/texture.h"
#include "render/state.h"

// A field function of the scenes: given the time, the point (u, v, 1) and two parameters, a
// displacement (x, y; vaneSmear) or a height (z; vaneRipple).
typedef Vector (*Field)(float time, Vector point, float p1, float p2);

// Prepare flags of vaneSmear.
constexpr int32_t SMEAR_COPY = 1;        // copy the screen into the texture first
constexpr int32_t SMEAR_CLEARCOLOR = 2;  // clear the colour buffer to (0, 0, 0, 0)
constexpr int32_t SMEAR_CLEARDEPTH = 4;  // clear the depth buffer to 1

// The texture over the screen square (0..1 onto -1..1), colour and alpha the brightness, scaled.
void vaneOverlay(const Texture* texture, float brightness, float sx, float sy, float sz,
                 int32_t flags);
// As vaneOverlay, unscaled and upside down (t runs downwards).
void vaneOverlayflip(const Texture* texture, float brightness, int32_t flags);
// Two textures in one two-unit combine (vaneMultitex2 with the combine flags), upside down,
// scaled.
void vaneOverlaycombine(const Texture* a, int32_t aflags, const Texture* b, int32_t bflags,
                        int32_t combine, float brightness, float sx, float sy, float sz,
                        int32_t flags);
// Adds 2c + 1 copies of the texture, each displaced along the field by 2 down to 0 times its
// value, at 0.5 / c brightness each, over a columns x rows grid.
void vaneSmear(const Texture* texture, float time, Field field, int32_t columns, int32_t rows,
               int32_t c, float p1, float p2, int32_t prepare, int32_t flags);
// As vaneSmear, for a texture whose picture is black with alpha 0 outside `source` (null: not
// known): layers leave out the grid's triangles that would add nothing. The same picture.
void vaneSmearwithin(const Texture* texture, const Texrect* source, float time, Field field,
                     int32_t columns, int32_t rows, int32_t c, float p1, float p2, int32_t prepare,
                     int32_t flags);
// The texture shifted by the slopes of the field's heights; the second texture (null: none),
// looked up by the slope around its centre, combined by the combine flags as a light map.
void vaneRipple(const Texture* texture, int32_t grab, const Texture* second, int32_t combine,
                float time, Field field, int32_t columns, int32_t rows, float p1, float p2,
                float slope, int32_t flags);
