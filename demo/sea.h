// The wavy sea: a 64 x 64 grid of vertices, 2 units apart, whose heights roll in three crossing
// wave trains. The logo scene draws it under its blobs and the valley scene as its river. The
// grid's faces and texture coordinates (column, row, 0) are made on the first call and kept; the
// positions are recomputed in every call.
#pragma once
#include <cstdint>

constexpr int32_t SEA_SIDE = 64;                                       // vertices per side
constexpr int32_t SEA_VERTICES = SEA_SIDE * SEA_SIDE;                  // 4096
constexpr int32_t SEA_FACES = 2 * (SEA_SIDE - 1) * (SEA_SIDE - 1);     // 7938

// The sea's vertex positions at time x (3 floats a vertex, row by row), its waves shifted by the
// grid offset (ox across, oz along) so that they can stay fixed to a moving frame.
void sea_positions(float x, float ox, float oz, float* positions);

// Recomputes and draws the sea with fresh normals and the distance alpha vaneClamp(a + b x
// distance). oy is accepted and not read. The textures and combine set-up are the caller's: unit
// 0 sees the grid coordinates, every unit the same ones.
void draw_sea(float x, float a, float b, float ox, float oy, float oz);

