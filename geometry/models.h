// The three models compiled into the program, generated at build time by content/models.
//
// Each is stored as it lies in memory: the counts (int32: vertices, faces and, for a model with
// texture coordinates, their number, equal to the vertex count), then the positions (3 floats
// per vertex), the texture coordinates if any (u, v, 0 per vertex), then the faces (3 int32
// vertex indices per triangle, counter-clockwise seen from outside). All of it is constant data
// that lives as long as the program, so a mesh may keep the arrays by reference.
#pragma once
#include <cstdint>

constexpr int ROUNDCUBE_VERTICES = 386;
constexpr int ROUNDCUBE_FACES = 768;
constexpr int ROUNDCUBE_SPLIT_VERTICES = 480;  // the same surface, 94 vertices doubled at seams
constexpr int LONGMODEL_VERTICES = 1730;
constexpr int LONGMODEL_FACES = 3456;

// The rounded cube: within -1..1 on every axis, 1 from the centre at the side centres and 1.54
// at the corners; texture coordinates in 0..1.
struct Roundcube {
  int32_t vertexcount, facecount, texcoordcount;
  float positions[ROUNDCUBE_VERTICES * 3];
  float texcoords[ROUNDCUBE_VERTICES * 3];
  int32_t faces[ROUNDCUBE_FACES * 3];
};

// The rounded cube with its vertices doubled along the texture seams; no texture coordinates.
struct Roundcubesplit {
  int32_t vertexcount, facecount;
  float positions[ROUNDCUBE_SPLIT_VERTICES * 3];
  int32_t faces[ROUNDCUBE_FACES * 3];
};

// The long model, the craft of the sunset sky: closed, mirror-symmetric in x and y, x within
// +-9.96, y within +-2.89, z from -8.92 to 17.78 (the nose); texture coordinates in 0..1.
struct Longmodel {
  int32_t vertexcount, facecount, texcoordcount;
  float positions[LONGMODEL_VERTICES * 3];
  float texcoords[LONGMODEL_VERTICES * 3];
  int32_t faces[LONGMODEL_FACES * 3];
};

static_assert(sizeof(Roundcube) == 4 * (3 + ROUNDCUBE_VERTICES * 6 + ROUNDCUBE_FACES * 3));
static_assert(sizeof(Roundcubesplit) == 4 * (2 + ROUNDCUBE_SPLIT_VERTICES * 3 + ROUNDCUBE_FACES * 3));
static_assert(sizeof(Longmodel) == 4 * (3 + LONGMODEL_VERTICES * 6 + LONGMODEL_FACES * 3));

extern const Roundcube model_roundcube;
extern const Roundcubesplit model_roundcube_split;
extern const Longmodel model_long;

// One view of any of the three, in the terms of the mesh builder.
struct Modeldata {
  int32_t vertexcount, facecount;
  const float* positions;
  const float* texcoords;  // none (nullptr) for the split rounded cube
  const int32_t* faces;
};

inline Modeldata modeldata(const Roundcube& m) {
  return {m.vertexcount, m.facecount, m.positions, m.texcoords, m.faces};
}
inline Modeldata modeldata(const Roundcubesplit& m) {
  return {m.vertexcount, m.facecount, m.positions, nullptr, m.faces};
}
inline Modeldata modeldata(const Longmodel& m) {
  return {m.vertexcount, m.facecount, m.positions, m.texcoords, m.faces};
}
