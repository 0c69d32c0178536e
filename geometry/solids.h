// Procedural solids and the compiled-in models: each constructor fills plain heap arrays (never
// freed, since the mesh keeps them by reference) and hands them to vaneBuildmesh, which computes
// the normals, compiles the display list and draws one progress step.
#pragma once
#include <cstdint>

#include "geometry/mesh.h"

// A cube from -s to s on every axis: 24 vertices (four per side), 12 triangles facing out.
Mesh* vaneBox(float s);
// The unit sphere: (slices + 1) x (stacks + 1) vertices from the north pole down, the last
// column repeating the first with u = 1; 2 x slices x stacks triangles facing out.
Mesh* vaneSphere(int32_t slices, int32_t stacks);
// A flat grid in y = 0, texture repeating once per cell, offset by half a cell towards -x and -z;
// 2 x columns x rows triangles facing up.
Mesh* vaneGrid(int32_t columns, int32_t rows, float cellx, float cellz);

// A compiled-in model: a header of int32 counts (vertices, faces and, when the model has texture
// coordinates, their number), then the positions, the texture coordinates if any (third
// component 0) and the faces, all as 32-bit words.
Mesh* vaneModel(const void* data, bool texcoords);
Mesh* vaneRoundcube();  // the rounded cube: 386 vertices, 768 faces, texture coordinates
Mesh* vaneSplitcube();  // the rounded cube split along its seams: 480 vertices, no texcoords
Mesh* vaneLongmodel();  // the long model: 1730 vertices, 3456 faces, texture coordinates
