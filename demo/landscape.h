// The endless rolling landscape that the landscape flight, the valley and the lake draw, and the
// lit draw of changing triangle arrays it is drawn with.
//
// The landscape is a square grid of N x N vertices around the viewer, rebuilt every call in the
// scratch pool: its vertices sit on a lattice fixed to the ground (offsets are snapped to whole
// cells), so that the heights do not swim while the grid scrolls, and its drawn positions are
// relative to the viewer. A valley can be carved into it (ridge, meander).
#pragma once
#include <cstdint>

#include "core/math.h"

// Height of the ground at the world point (xw, zw): the rolling hills plus the valley profile of
// the given ridge depth, meandering by meander x n, plus the base height.
float landscape_height(float xw, float zw, int32_t n, float ridge, float meander,
                       float baseheight);

// Fills the arrays of one landscape grid: n x n vertices of positions (viewer-relative), texture
// set 0 and set 1 (3 floats each) and the 2 (n - 1)^2 faces (3 indices each). Texmode 0 lays both
// sets flat on the ground; otherwise set 0 follows the height.
void landscape_grid(float size, int32_t n, float offsetx, float offsetz, float ridge,
                    int32_t texmode, float baseheight, float meander, float* positions,
                    float* set0, float* set1, int32_t* faces);

// Draws the landscape grid around the viewer at (offsetx, offsetz) with vaneDrawlit; the arrays
// come from the scratch pool and are released before it returns. `time` is not read. With
// alphascale > 0 each vertex's alpha is its eye distance x alphascale + alphabase, at most
// alphamax; otherwise 1.
void draw_landscape(float time, float alphabase, float alphascale, float size, int32_t n,
                    float offsetx, float offsetz, float ridge, int32_t texmode, float baseheight,
                    float meander, float brightness, const float* light, float alphamax,
                    int32_t flags);

// Triangles lit grey by brightness x clamp(normal . light) (light as passed, not normalised),
// with smooth normals computed here, texture set 0 on unit 0 and set 1 on unit 1 (3 floats a
// vertex), and the distance alpha as in draw_landscape. Its three per-vertex arrays are heap
// arrays made and freed within the call.
void vaneDrawlit(const float* positions, const float* set0, const float* set1,
                 const int32_t* faces, int32_t vertexcount, int32_t facecount, float alphabase,
                 float alphascale, float alphamax, const float* light, float brightness,
                 int32_t flags);

// The point (x, 0, z) of the valley's floor line at distance d along it (z = 128 d): where the
// landscape drawn with the same n and meander has its valley bottom. The valley's tubes and the
// lake's moving frame follow it. `size` is not read.
Vector valley_point(float d, float size, int32_t n, float meander);
