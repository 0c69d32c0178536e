// The rendering core's internal helpers: shared by its own files (state, combine, passes,
// overlay) and by their tests, and by nobody else. Scenes use the public headers only.
#pragma once
#include <GL/gl.h>

#include <cstdint>

#include "render/texture.h"

// ---- texture units (state.cpp) ---------------------------------------------------------------
// Selects the unit and loads the texture into it: enabled, bound, sampled by flags with the
// texture's own flags, environment colour white and environment mode `envmode` (GL_MODULATE for
// a plain bind, GL_COMBINE_ARB for a combine stage). The texture matrix is not touched.
void loadunit(int32_t unit, const Texture* texture, int32_t flags, GLint envmode);
// The unit's texture matrix loaded with the texture's scale; matrix mode back to GL_MODELVIEW,
// the unit left active.
void texscalematrix(int32_t unit, const Texture* texture);

// ---- combine operations (combine.cpp) ----------------------------------------------------------
// The GL combine operation of a flags word: RF_ADD, RF_MUL, RF_ADDSIGNED, RF_ALPHA (interpolate),
// the first that is set, else GL_REPLACE.
uint32_t combineop(int32_t mode);

// ---- screen quads (state_view.cpp) -------------------------------------------------------------
// A corner of a screen quad: position on the square -1..1 and texture coordinates.
struct Corner {
  float x, y, s, t;
};
// The square -1..1 with 0..1 across it, counter-clockwise from the lower left.
extern const Corner SCREEN_CORNERS[4];
// One quad of four corners as `primitive` (GL_QUADS or GL_POLYGON), positions scaled by `scale`
// and texture coordinates moved by (ds, dt), on unit 0 alone (units = 1) or on units 0 and 1
// alike (units = 2).
void screenquad(GLenum primitive, const Corner corners[4], float scale, float ds, float dt,
                int units);

// ---- the effects' grid (overlay.cpp) -----------------------------------------------------------
// The effects' screen grid of columns x rows vertices: positions on the square -1..1 (3 floats a
// vertex) and 2 (columns - 1)(rows - 1) triangles, kept from one call to the next of the same
// size.
struct Screengrid {
  int32_t columns, rows;
  float* positions;
  int32_t* faces;
};
const Screengrid* screengrid(int32_t columns, int32_t rows);
// One smear layer's texture coordinates from the per-vertex field values (x, y, z per vertex):
// (clamp(u + t x), clamp(v + t y), z).
void smearlayer(const float* displacement, int32_t columns, int32_t rows, float t,
                float* texcoords);
// The ripple's two sets of texture coordinates from the heights (one row and column beyond the
// grid, 3 floats each with the height in z): unit 0 shifted by the slope, unit 1 around the
// centre by slope x scale.
void ripplecoords(const float* heights, int32_t columns, int32_t rows, float slope, float* unit0,
                  float* unit1);
