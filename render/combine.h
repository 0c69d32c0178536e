// Multitexture combine modes: up to four textures mixed in one pass by the texture-combine stages
// of units 0 to 3. Each further unit gets one combine operation, named with the same bits that
// select blending in the render-flags word; the first matching rule wins:
//
//   RF_ADD        previous + texture
//   RF_MUL        previous x texture
//   RF_ADDSIGNED  previous + texture - 0.5
//   RF_ALPHA      previous x a + texture x (1 - a), a the vertex colour's alpha (colour only)
//   none          previous, the unit's texture unused
//
// Every set-up loads each unit it touches with its texture's scale in the texture matrix and the
// environment colour white. A unit whose texture is null is not touched at all.
#pragma once
#include <cstdint>

#include "render/texture.h"

// Unit 0 shows a (times the vertex colour, unless mode has RF_ALPHA), unit 1 combines b by mode;
// units 2 and 3 off. Unit 0 active afterwards.
void vaneMultitex2(const Texture* a, int32_t aflags, const Texture* b, int32_t bflags,
                   int32_t mode);
// Unit 1, 2 or 3 combines texture onto the previous result: rgb and alpha operations apart
// (alpha never interpolates). That unit is left active.
void vaneCombinestage(int32_t unit, const Texture* texture, int32_t flags, int32_t rgb,
                      int32_t alpha);
// Unit 0 shows t0 times the vertex colour; units 1 to 3 combine t1 to t3 (null: untouched) with
// operations m1 to m3 for colour and alpha alike. Unit 0 active afterwards.
void vaneMultitex4(const Texture* t0, int32_t f0, const Texture* t1, int32_t f1,
                   const Texture* t2, int32_t f2, const Texture* t3, int32_t f3, int32_t m1,
                   int32_t m2, int32_t m3);
// As vaneMultitex4 with a colour and an alpha operation for each of units 1, 2 and 3.
void vaneMultitex4sep(const Texture* t0, int32_t f0, const Texture* t1, int32_t f1,
                      const Texture* t2, int32_t f2, const Texture* t3, int32_t f3, int32_t rgb1,
                      int32_t alpha1, int32_t rgb2, int32_t alpha2, int32_t rgb3,
                      int32_t alpha3);
