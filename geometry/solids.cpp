// Procedural solids and the compiled-in models.
#include "geometry/solids.h"

#include <cmath>

#include "geometry/models.h"

// Each side has its own four vertices, so the normal sum over faces gives every vertex its side's
// flat normal instead of a rounded corner.
Mesh* vaneBox(float s) {
  // Sides top, bottom, back, front, right, left; each with the texture corners (0,0) (1,0)
  // (1,1) (0,1) and two triangles, wound so that every side faces out.
  static const float corners[6][4][3] = {
      {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}},
      {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}},
      {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}},
      {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},
      {{1, -1, -1}, {1, -1, 1}, {1, 1, 1}, {1, 1, -1}},
      {{-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}},
  };
  // Opposite sides list their corners in the same rotation, so the windings alternate. Top:
  // vertices 0, 2, 1 give cross((2,0,2),(2,0,0)) = (0,4,0), pointing out.
  static const int32_t triangles[6][6] = {
      {0, 2, 1, 0, 3, 2}, {0, 1, 2, 0, 2, 3}, {0, 2, 1, 0, 3, 2},
      {0, 1, 2, 0, 2, 3}, {0, 2, 1, 0, 3, 2}, {0, 1, 2, 0, 2, 3},
  };
  static const float quad[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  // Never freed: the mesh keeps these arrays by reference.
  float* positions = new float[24 * 3];
  float* texcoords = new float[24 * 3];
  int32_t* faces = new int32_t[12 * 3];
  for (int side = 0; side < 6; side++) {
    for (int v = 0; v < 4; v++) {
      int i = side * 4 + v;
      for (int k = 0; k < 3; k++) positions[3 * i + k] = corners[side][v][k] * s;
      texcoords[3 * i] = quad[v][0];
      texcoords[3 * i + 1] = quad[v][1];
      texcoords[3 * i + 2] = 0;
    }
    for (int k = 0; k < 6; k++) faces[side * 6 + k] = side * 4 + triangles[side][k];
  }
  return vaneBuildmesh(faces, positions, texcoords, 24, 12);
}

namespace {

// Two triangles per cell of a (columns + 1)-wide vertex grid, band by band.
void gridfaces(int32_t columns, int32_t rows, int32_t* faces) {
  for (int32_t j = 0; j < rows; j++)
    for (int32_t k = 0; k < columns; k++) {
      // e is the cell's lower-left vertex and f the one a row above it. Example for 2 columns,
      // cell (0,0): e = 0, f = 3, giving triangles (0,3,4) and (0,4,1).
      int32_t e = j * (columns + 1) + k, f = e + columns + 1;
      int32_t* t = faces + 6 * (j * columns + k);
      t[0] = e, t[1] = f, t[2] = f + 1;
      t[3] = e, t[4] = f + 1, t[5] = e + 1;
    }
}

}  // namespace

Mesh* vaneSphere(int32_t slices, int32_t stacks) {
  // Example: 4 slices and 2 stacks give 15 vertices and 16 triangles.
  int32_t nv = (slices + 1) * (stacks + 1), nf = 2 * slices * stacks;
  float* positions = new float[size_t(nv) * 3];
  float* texcoords = new float[size_t(nv) * 3];
  int32_t* faces = new int32_t[size_t(nf) * 3];
  for (int32_t i = 0; i <= stacks; i++)
    for (int32_t k = 0; k <= slices; k++) {
      // theta goes around the y axis and phi runs from +y (i = 0) down to -y. The column k =
      // slices repeats k = 0 with u = 1, so the texture does not jump back at the seam.
      float theta = float(2.0 * M_PI * k / slices);
      float phi = float(M_PI * i / stacks);
      float st = std::sin(theta), ct = std::cos(theta), sp = std::sin(phi), cp = std::cos(phi);
      int32_t v = i * (slices + 1) + k;
      positions[3 * v] = sp * st;
      positions[3 * v + 1] = cp;
      positions[3 * v + 2] = sp * ct;
      texcoords[3 * v] = float(k) / float(slices);
      texcoords[3 * v + 1] = float(i) / float(stacks);
      texcoords[3 * v + 2] = 0;
    }
  gridfaces(slices, stacks, faces);
  return vaneBuildmesh(faces, positions, texcoords, nv, nf);
}

Mesh* vaneGrid(int32_t columns, int32_t rows, float cellx, float cellz) {
  int32_t nv = (columns + 1) * (rows + 1), nf = 2 * columns * rows;
  float* positions = new float[size_t(nv) * 3];
  float* texcoords = new float[size_t(nv) * 3];
  int32_t* faces = new int32_t[size_t(nf) * 3];
  // columns / 2 is integer division. 4 columns span x = -2.5 to 1.5 cells; 3 columns span -1.5 to
  // 1.5.
  float halfx = float(columns / 2) + 0.5f, halfz = float(rows / 2) + 0.5f;
  for (int32_t i = 0; i <= rows; i++)
    for (int32_t k = 0; k <= columns; k++) {
      int32_t v = i * (columns + 1) + k;
      positions[3 * v] = cellx * (float(k) - halfx);
      positions[3 * v + 1] = 0;
      positions[3 * v + 2] = cellz * (float(i) - halfz);
      // Texture coordinates count cells, so the texture repeats once per cell.
      texcoords[3 * v] = float(k);
      texcoords[3 * v + 1] = float(i);
      texcoords[3 * v + 2] = 0;
    }
  gridfaces(columns, rows, faces);
  return vaneBuildmesh(faces, positions, texcoords, nv, nf);
}

Mesh* vaneModel(const void* data, bool texcoords) {
  const int32_t* counts = static_cast<const int32_t*>(data);
  int32_t nv = counts[0], nf = counts[1];
  // Floats and int32 are both 4 bytes, so offsets count words. The third count word is skipped,
  // not read. For the rounded cube the positions start at word 3, the texture coordinates at 1161
  // and the faces at 2319.
  const float* positions = reinterpret_cast<const float*>(counts + (texcoords ? 3 : 2));
  const float* tex = texcoords ? positions + 3 * nv : nullptr;
  const int32_t* faces = reinterpret_cast<const int32_t*>(positions + (texcoords ? 6 : 3) * nv);
  return vaneBuildmesh(faces, positions, tex, nv, nf);
}

// The models are constant data that lives for the whole program, which the mesh's by-reference
// arrays need.
Mesh* vaneRoundcube() { return vaneModel(&model_roundcube, true); }
Mesh* vaneSplitcube() { return vaneModel(&model_roundcube_split, false); }
Mesh* vaneLongmodel() { return vaneModel(&model_long, true); }
