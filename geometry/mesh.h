// Static meshes: the Mesh record, built once with smooth vertex normals and compiled into a
// display list, and the small vertex-array utilities that the geometry, overlay and scene code
// share (indexed draws straight from arrays, points into eye space, all client arrays off).
//
// Arrays are tightly packed: positions, normals and texture coordinates 3 floats per vertex,
// faces 3 int32 indices per triangle, counter-clockwise seen from the front.
#pragma once
#include <GL/gl.h>

#include <cstdint>

struct Mesh {
  GLuint list;              // the compiled draw of the whole mesh
  int32_t vertexcount;
  int32_t facecount;
  const float* positions;   // the caller's array, kept by reference
  float* normals;           // unit vertex normals, owned
  const float* texcoords;   // (u, v, w) per vertex or null; the caller's array
  float* eyepositions;      // owned scratch: the fade draw's eye-space positions
  const int32_t* faces;     // the caller's array
};

// Builds a mesh from the caller's arrays (kept by reference: they must live for the whole run),
// compiles its display list and draws one step of the precalc progress bar.
Mesh* vaneBuildmesh(const int32_t* faces, const float* positions, const float* texcoords,
                    int32_t vertexcount, int32_t facecount);
// Draws the mesh's display list under the render bits of flags; leaves no state behind.
void vaneDrawmesh(const Mesh* mesh, int32_t flags);
// Indexed triangles straight from arrays (normals, texcoords, RGBA colours may be null) under the
// current matrices; restores attributes and client arrays.
void vaneDrawarrays(const float* positions, const float* normals, const float* texcoords,
                    const float* colours, const int32_t* faces, int32_t vertexcount,
                    int32_t facecount, int32_t flags);
// Points into eye space under the current modelview matrix (w = 1, nothing projected).
void vaneTransform(const float* source, float* destination, int32_t count);
// Smooth vertex normals: the normalised, unweighted sum of the unit normals of the faces that
// use each vertex.
void vaneNormals(const float* positions, const int32_t* faces, int32_t vertexcount,
                 int32_t facecount, float* normals);
// The texture-coordinate array on client units 3, 2, 1 and 0 (in that order), 3 floats a vertex.
void vaneTexcoordarrays(const float* texcoords);
