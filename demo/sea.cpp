// The wavy sea of the logo and valley scenes.
#include "demo/sea.h"

#include <cmath>

#include "geometry/dynamic.h"
#include "render/state.h"

namespace {

int32_t* faces = nullptr;      // made on the first call and kept
float* texcoords = nullptr;
float* positions = nullptr;    // rewritten in every call

// faces doubles as the built flag, so all three buffers are allocated together, once, and the
// faces and texture coordinates are filled once.
void build() {
  if (faces) return;
  faces = new int32_t[size_t(SEA_FACES) * 3];
  texcoords = new float[size_t(SEA_VERTICES) * 3];
  positions = new float[size_t(SEA_VERTICES) * 3];
  int32_t* t = faces;
  for (int32_t i = 0; i < SEA_SIDE - 1; i++)
    for (int32_t j = 0; j < SEA_SIDE - 1; j++) {
      // f is the top-left vertex of cell (i, j), and each cell becomes two triangles: cell (0, 0)
      // gives 0, 1, 64 and 1, 65, 64.
      int32_t f = SEA_SIDE * i + j;
      t[0] = f, t[1] = f + 1, t[2] = f + SEA_SIDE;
      t[3] = f + 1, t[4] = f + SEA_SIDE + 1, t[5] = f + SEA_SIDE;
      t += 6;
    }
  for (int32_t i = 0; i < SEA_SIDE; i++)
    for (int32_t j = 0; j < SEA_SIDE; j++) {
      float* c = texcoords + 3 * (SEA_SIDE * i + j);
      c[0] = float(j), c[1] = float(i), c[2] = 0.0f;
    }
}

}  // namespace

// ox and oz shift only the wave phases; each vertex's x and z stay fixed on the grid, from -64 to
// 62.
void sea_positions(float x, float ox, float oz, float* out) {
  for (int32_t i = 0; i < SEA_SIDE; i++) {
    float l = float(i) + oz;
    for (int32_t j = 0; j < SEA_SIDE; j++) {
      float g = float(j) + ox;
      float h = std::sin(4.1982f * x - 0.3682f * g);
      float m = std::sin(3.929f * x + 0.28172f * l + 2.0f * h);
      float o = std::sin(2.1523f * x + 0.1862f * g + std::sin(3.9972f * x - 0.4582f * l));
      float* p = out + 3 * (SEA_SIDE * i + j);
      p[0] = 2.0f * float(j) - 64.0f;
      // m and o each lie in -1..1, so every height stays between -18 and -10.
      p[1] = 2.0f * m - 14.0f + 2.0f * o;
      p[2] = 2.0f * float(i) - 64.0f;
    }
  }
}

void draw_sea(float x, float a, float b, float ox, float oy, float oz) {
  (void)oy;
  build();
  // The positions are rewritten before each draw because x and the offsets change from call to
  // call.
  sea_positions(x, ox, oz, positions);
  vaneDrawdynamicfade(positions, texcoords, faces, SEA_VERTICES, SEA_FACES, a, b, 0.0f, 1.0f,
                      TF_TRILINEAR | RF_NOCULL);
}
