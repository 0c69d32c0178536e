// The rolling landscape grid and the lit draw. The grid's arrays live in the scratch pool for one
// call; only the lit draw's normals, colours and eye positions come from the heap.
#include "demo/landscape.h"

#include <GL/gl.h>

#include <cmath>

#include "assets/scratch.h"
#include "core/core.h"
#include "core/math.h"
#include "geometry/mesh.h"
#include "render/state.h"

// The valley term a is the sideways distance from the meandering floor line. v scales (a - 16) by
// j and by a factor that swings between 0.4 and 1.2 along z, so the valley profile crosses zero 16
// units either side of the floor. Only world coordinates enter, so a ground point keeps its height
// however the grid scrolls.
float landscape_height(float xw, float zw, int32_t n, float ridge, float meander,
                       float baseheight) {
  // Distance from the valley floor, which meanders sideways along z.
  float a = std::fabs(xw + float(n) * meander * std::sin(0.00387f * zw) * std::sin(0.02f * zw));
  float j = ridge - ridge * vaneTriangle(0.0025f * a);
  float v = (0.4f * std::sin(0.02f * zw) + 0.8f) * j * (a - 16.0f);
  float sa = std::sin(0.03992f * xw - 2.0f * std::sin(0.02927f * xw));
  float ta = vaneTriangle(0.01726f * xw - 0.047721f * zw);
  float tb = vaneTriangle(2.0f * std::sin(0.03716f * xw) + 0.05719f * zw);
  float sb = std::sin(0.038297f * xw + 0.02641f * zw);
  float tc = vaneTriangle(0.02128f * zw);
  float td = vaneTriangle(0.12192f * zw - tc * std::sin(0.1872f * xw));
  // j also damps the td ripple through (1 - j / 2), so the valley depth changes the fine ridges as
  // well as the profile.
  return baseheight + 2.0f * td * (1.0f - j / 2.0f) + 4.0f * sb * tb + 2.0f * sa * ta + v;
}

// The faces are filled first and depend only on n. Rows i run along z and columns j along x, one
// vertex per (i, j).
void landscape_grid(float size, int32_t n, float offsetx, float offsetz, float ridge,
                    int32_t texmode, float baseheight, float meander, float* positions,
                    float* set0, float* set1, int32_t* faces) {
  int32_t* f = faces;
  for (int32_t i = 0; i < n - 1; i++)
    for (int32_t j = 0; j < n - 1; j++) {
      // Vertex a is (i, j), b is a row further in z, c is a column further in x and b + 1 is the
      // diagonal. For n = 3 the first cell gives (0, 3, 1) and (3, 4, 1).
      int32_t a = n * i + j, b = n * (i + 1) + j, c = n * i + j + 1;
      f[0] = a, f[1] = b, f[2] = c;
      f[3] = b, f[4] = b + 1, f[5] = c;
      f += 6;
    }

  // The grid's corner sits on the cell lattice fixed to the ground; only the drawn positions
  // carry the offset's fraction of a cell, so a vertex keeps its height while the grid scrolls.
  float cell = size / float(n);
  // std::fmod keeps the sign of the offset, so snap stays a whole number of cells either way. With
  // cell 2, offset 5.5 gives frac 1.5 and snap 4, and offset -5.5 gives frac -1.5 and snap -4.
  float fracx = std::fmod(offsetx, cell), fracz = std::fmod(offsetz, cell);
  float snapx = offsetx - fracx, snapz = offsetz - fracz;
  float half = float(n / 2) * cell;
  for (int32_t i = 0; i < n; i++) {
    float zw = snapz + float(i) * cell - half;
    // Since half is (n / 2) cells, zw - z = snapz + fracz = offsetz. The drawn position is
    // therefore the world position minus the offset, and the same holds for x.
    float z = float(i - n / 2) * cell - fracz;
    for (int32_t j = 0; j < n; j++) {
      float xw = snapx + float(j) * cell - half;
      float x = float(j - n / 2) * cell - fracx;
      float y = landscape_height(xw, zw, n, ridge, meander, baseheight);
      int32_t v = 3 * (n * i + j);
      positions[v] = x, positions[v + 1] = y, positions[v + 2] = z;
      set1[v] = 0.015f * xw, set1[v + 1] = 0.015f * zw, set1[v + 2] = 0.0f;
      if (texmode == 0) {
        set0[v] = set1[v], set0[v + 1] = set1[v + 1];
      } else {
        // With a nonzero texmode, set 0 runs along x and climbs with the height y, so it bands the
        // slopes rather than lying flat.
        set0[v] = 0.0025f * xw, set0[v + 1] = 0.05f * y;
      }
      set0[v + 2] = 0.0f;
    }
  }
}

void draw_landscape(float time, float alphabase, float alphascale, float size, int32_t n,
                    float offsetx, float offsetz, float ridge, int32_t texmode, float baseheight,
                    float meander, float brightness, const float* light, float alphamax,
                    int32_t flags) {
  (void)time;
  // For n = 128 this is 16384 vertices and 32258 triangles.
  int32_t vertices = n * n, triangles = 2 * (n - 1) * (n - 1);
  // The zero-size allocation marks the pool's position, and tmpfree of that mark at the end gives
  // back all four arrays together.
  void* mark = tempmalloc(0);
  // This is a byte count of three floats per vertex: 196608 for n = 128.
  uint32_t floats = uint32_t(vertices) * 3 * sizeof(float);
  float* positions = static_cast<float*>(tempmalloc(floats));
  float* set0 = static_cast<float*>(tempmalloc(floats));
  float* set1 = static_cast<float*>(tempmalloc(floats));
  int32_t* faces = static_cast<int32_t*>(tempmalloc(uint32_t(triangles) * 3 * sizeof(int32_t)));
  landscape_grid(size, n, offsetx, offsetz, ridge, texmode, baseheight, meander, positions, set0,
                 set1, faces);
  vaneDrawlit(positions, set0, set1, faces, vertices, triangles, alphabase, alphascale, alphamax,
              light, brightness, flags);
  tmpfree(mark);
}

void vaneDrawlit(const float* positions, const float* set0, const float* set1,
                 const int32_t* faces, int32_t vertexcount, int32_t facecount, float alphabase,
                 float alphascale, float alphamax, const float* light, float brightness,
                 int32_t flags) {
  // The attribute stacks are pushed before vaneRendermode and the array setup, so that both are
  // undone by the pops at the end.
  vanePushattrib(GL_ALL_ATTRIB_BITS);
  vanePushclientattrib(GL_CLIENT_ALL_ATTRIB_BITS);
  float* normals = new float[size_t(vertexcount) * 3];
  float* rgba = new float[size_t(vertexcount) * 4];
  float* eye = new float[size_t(vertexcount) * 3];

  vaneNormals(positions, faces, vertexcount, facecount, normals);
  // Eye positions are only computed, and only read, when the distance alpha is on.
  if (alphascale > 0.0f) vaneTransform(positions, eye, vertexcount);
  for (int32_t v = 0; v < vertexcount; v++) {
    const float* n = normals + 3 * v;
    float grey = brightness * vaneClamp(n[0] * light[0] + n[1] * light[1] + n[2] * light[2]);
    float alpha = 1.0f;
    if (alphascale > 0.0f) {
      const float* e = eye + 3 * v;
      float distance = float(std::sqrt(double(e[0] * e[0] + e[1] * e[1] + e[2] * e[2])));
      // With alphascale 0.01, alphabase 0.2 and a distance of 50, alpha is 0.7, then capped at
      // alphamax.
      alpha = vaneClamp(distance * alphascale + alphabase);
      if (alpha > alphamax) alpha = alphamax;
    }
    float* c = rgba + 4 * v;
    c[0] = c[1] = c[2] = grey;
    c[3] = alpha;
  }

  vaneRendermode(flags);
  vaneDisablearrays();
  glVertexPointer(3, GL_FLOAT, 0, positions);
  vaneEnablearray(GL_VERTEX_ARRAY);
  glNormalPointer(GL_FLOAT, 0, normals);
  vaneEnablearray(GL_NORMAL_ARRAY);
  // Unit 1 gets set 1 first and unit 0 gets set 0 last, so the client unit is left on 0 for the
  // calls that follow.
  vaneClientunit(1);
  glTexCoordPointer(3, GL_FLOAT, 0, set1);
  vaneEnablearray(GL_TEXTURE_COORD_ARRAY);
  vaneClientunit(0);
  glTexCoordPointer(3, GL_FLOAT, 0, set0);
  vaneEnablearray(GL_TEXTURE_COORD_ARRAY);
  glColorPointer(4, GL_FLOAT, 0, rgba);
  vaneEnablearray(GL_COLOR_ARRAY);
  // The faces are read as unsigned ints, so every index must be non-negative and below
  // vertexcount.
  glDrawElements(GL_TRIANGLES, 3 * facecount, GL_UNSIGNED_INT, faces);

  vanePopclientattrib();
  vanePopattrib();
  // The three heap arrays are freed only after the draw call has read them.
  delete[] normals;
  delete[] rgba;
  delete[] eye;
}

Vector valley_point(float d, float size, int32_t n, float meander) {
  (void)size;
  float z = 128.0f * d;
  // x is the negated meander term of landscape_height, so there a = 0: the valley floor. At d = 0
  // the point is the origin.
  float x = -float(n) * meander * std::sin(0.02f * z) * std::sin(0.00387f * z);
  return vaneVector(x, 0.0f, z);
}
