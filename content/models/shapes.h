// The three models that the program carries as constant data: the rounded cube, the same cube
// split along its texture seams, and the long model (the craft of the sunset sky).
//
// The builders work in double precision; gen_models rounds to float once, when it writes the
// source. Triangles are counter-clockwise seen from outside.
#pragma once
#include <cstdint>
#include <vector>

namespace models {

struct Meshdata {
  std::vector<double> positions;  // 3 per vertex
  std::vector<double> texcoords;  // u, v, 0 per vertex; empty for a model without them
  std::vector<int32_t> faces;     // 3 vertex indices per triangle
  int vertexcount() const { return int(positions.size() / 3); }
  int facecount() const { return int(faces.size() / 3); }
};

// 386 vertices, 768 triangles: a cube of 8 x 8 quads per side pulled towards the unit sphere,
// 1 from the centre at the side centres and 1.54 at the corners. Texture coordinates are the
// cube's front view, (x + 1) / 2 and (1 - y) / 2, so they have no seam.
Meshdata roundcube();

// 480 vertices, 768 triangles, no texture coordinates: the same surface where every side
// carries the whole texture, so that the vertices along the edges exist once per side.
Meshdata roundcube_split();

// 1730 vertices, 3456 triangles: the craft. Closed, mirror-symmetric in x and y, x within
// +-9.96, y within +-2.89, z from -8.92 (wing tips) to 17.78 (nose). Texture coordinates are
// its plan view.
Meshdata longmodel();

// Shape of the long model's cross-sections, 64 points around each of 27 stations along x.
constexpr int LONG_STATIONS = 27;
constexpr int LONG_AROUND = 64;

}  // namespace models
