// Dynamic and distance-faded draws. Normals, colours and eye positions are heap arrays made and
// freed within each call; the mesh fade draw keeps its eye positions in the mesh.
#include "geometry/dynamic.h"

#include <GL/gl.h>

#include <cmath>

#include "core/math.h"
#include "render/state.h"

namespace {

// Length of an eye-space position, which is its distance from the eye at the origin; the squares
// are summed in float and only the root is taken in double.
float eyedistance(const float* p) {
  return float(std::sqrt(double(p[0] * p[0] + p[1] * p[1] + p[2] * p[2])));
}

}  // namespace

// Linear in distance, then clamped: with a = 1 and b = -0.05, a vertex 10 units away gets 0.5, and
// one 30 units away gets -0.5 before vaneClamp.
float vaneFadealpha(float distance, float a, float b) { return vaneClamp(a + b * distance); }

void vaneDrawmeshfade(Mesh* mesh, float a, float b, int32_t flags) {
  int32_t nv = mesh->vertexcount;
  float* rgba = new float[size_t(nv) * 4];
  vanePushall();
  // The eye positions come from the modelview matrix current at this point and are kept in the
  // mesh, overwriting what the previous call left there.
  vaneTransform(mesh->positions, mesh->eyepositions, nv);
  for (int32_t v = 0; v < nv; v++) {
    rgba[4 * v] = rgba[4 * v + 1] = rgba[4 * v + 2] = 1.0f;
    rgba[4 * v + 3] = vaneFadealpha(eyedistance(mesh->eyepositions + 3 * v), a, b);
  }
  vaneRendermode(flags);
  glDisable(GL_ALPHA_TEST);
  vaneDrawarrays(mesh->positions, mesh->normals, mesh->texcoords, rgba, mesh->faces, nv,
                 mesh->facecount, flags);
  vanePopall();
  // glDrawElements reads the client colour array during the call, so the array can be freed right
  // after the draw.
  delete[] rgba;
}

void vaneDrawdynamic(const float* positions, const float* texcoords, const int32_t* faces,
                     int32_t vertexcount, int32_t facecount, int32_t flags) {
  float* normals = new float[size_t(vertexcount) * 3];
  vaneNormals(positions, faces, vertexcount, facecount, normals);
  vaneDrawarrays(positions, normals, texcoords, nullptr, faces, vertexcount, facecount, flags);
  delete[] normals;
}

void vaneDrawdynamicfade(const float* positions, const float* texcoords, const int32_t* faces,
                         int32_t vertexcount, int32_t facecount, float a, float b, float lowest,
                         float highest, int32_t flags) {
  float* normals = new float[size_t(vertexcount) * 3];
  float* rgba = new float[size_t(vertexcount) * 4];
  float* eye = new float[size_t(vertexcount) * 3];
  vaneTransform(positions, eye, vertexcount);
  for (int32_t v = 0; v < vertexcount; v++) {
    float alpha = vaneFadealpha(eyedistance(eye + 3 * v), a, b);
    // Raised to lowest first, then lowered to highest: with 0.2 and 0.8, an alpha of 0.05 becomes
    // 0.2. If lowest exceeds highest, every vertex ends at highest.
    if (alpha < lowest) alpha = lowest;
    if (alpha > highest) alpha = highest;
    rgba[4 * v] = rgba[4 * v + 1] = rgba[4 * v + 2] = 1.0f;
    rgba[4 * v + 3] = alpha;
  }
  // Normals come from the object-space positions, not from the eye positions.
  vaneNormals(positions, faces, vertexcount, facecount, normals);
  vaneDrawarrays(positions, normals, texcoords, rgba, faces, vertexcount, facecount, flags);
  delete[] normals;
  delete[] rgba;
  delete[] eye;
}
