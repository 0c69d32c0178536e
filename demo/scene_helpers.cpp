// Shared scene helpers.
#include "demo/scene_helpers.h"

#include <cmath>

#include "core/core.h"
#include "render/state.h"

// The caller's matrix mode is saved and restored. A unit outside 0..3 scales nothing, and either
// way unit 0 is left active.
void vaneTexscale(int32_t unit, float x, float y, float z) {
  GLint mode = GL_MODELVIEW;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  vaneMatrixmode(GL_TEXTURE);
  if (unit >= 0 && unit <= 3) {
    vaneUnit(unit);
    glScalef(x, y, z);
  }
  vaneUnit(0);
  vaneMatrixmode(GLenum(mode));
}

// This leaves the chosen unit active and the matrix mode at modelview, whatever they were before.
void vaneTextranslate(int32_t unit, float x, float y, float z) {
  vaneMatrixmode(GL_TEXTURE);
  if (unit >= 0 && unit <= 3) {
    vaneUnit(unit);
    glTranslatef(x, y, z);
  }
  vaneMatrixmode(GL_MODELVIEW);
}

// A phase outside 0..1 makes every character fully transparent.
void wipe_colors(float (*colors)[4], float p, int32_t count) {
  if (p < 0.0f || p > 1.0f) {
    for (int32_t i = 0; i < count; i++) colors[i][0] = colors[i][1] = colors[i][2] = colors[i][3] = 0.0f;
    return;
  }
  // The edge runs across the line twice over the phase: in during the first half, out during
  // the second, one character per 1/(2 count) of the phase with a one-character soft edge.
  float b = std::fmod(2.0f * float(count) * p, float(count));
  for (int32_t i = 0; i < count; i++) {
    float past = vaneClamp(float(i) - b);
    colors[i][0] = colors[i][1] = colors[i][2] = 1.0f;
    colors[i][3] = p < 0.5f ? 1.0f - past : past;
  }
}

// This builds a frame from d: the ring's x goes along side, y along up and z along dir, then p is
// added. For d = (0, 0, 1), side is (-1, 0, 0) and up is (0, 1, 0).
void place_ring(Vector d, Vector p, const float* ring, float* out, int32_t count) {
  Vector dir = d;
  if (vaneDot(dir, dir) > 0.0f) vaneNormalize(&dir);
  else dir = vaneVector(0.0f, 0.0f, 1.0f);
  Vector side = vaneCross(dir, vaneVector(0.0f, 1.0f, 0.0f));
  // Along the y axis the cross product vanishes: take the side that +z directions have.
  if (vaneDot(side, side) > 1e-12f) vaneNormalize(&side);
  else side = vaneVector(-1.0f, 0.0f, 0.0f);
  Vector up = vaneCross(side, dir);
  for (int32_t i = 0; i < count; i++) {
    const float* r = ring + 3 * i;
    float* o = out + 3 * i;
    o[0] = r[0] * side.x + r[1] * up.x + r[2] * dir.x + p.x;
    o[1] = r[0] * side.y + r[1] * up.y + r[2] * dir.y + p.y;
    o[2] = r[0] * side.z + r[1] * up.z + r[2] * dir.z + p.z;
  }
}

// The point's z is discarded and replaced by two crossed sine ripples, at most 0.3 p2 high; x and
// y pass through unchanged.
Vector ripple_height(float a, Vector point, float p1, float p2) {
  float u = point.x, v = point.y;
  float h1 = std::sin(2.9261f * p1 * v - 3.2761f * a);
  float l = std::sin(5.9712f * a + 2.7174f * u * p1 + 2.0f * h1);
  float h2 = std::sin(2.7271f * p1 * u - 2.1977f * a);
  float r = std::sin(5.5267f * a + 2.3692f * v * p1 + 2.0f * h2);
  return vaneVector(u, v, 0.1f * p2 * l + 0.2f * p2 * r);
}

// Spheres are applied in order, so each one sees the point as the earlier ones left it. The reach
// is b times the radius, halved unless the mode is 1.
void push_particles(const Sphere* spheres, int32_t spherecount, float* points, int32_t pointcount,
                    float b, float c) {
  for (int32_t i = 0; i < pointcount; i++) {
    float* q = points + 3 * i;
    for (int32_t k = 0; k < spherecount; k++) {
      const Sphere& s = spheres[k];
      double dx = double(q[0]) - s.centre[0], dy = double(q[1]) - s.centre[1],
             dz = double(q[2]) - s.centre[2];
      double d = std::sqrt(dx * dx + dy * dy + dz * dz);
      double r = double(b) * s.radius * (s.mode == 1 ? 1.0 : 0.5);
      if (r - d <= 0.0) continue;
      if (d > 0.0) {
        dx /= d, dy /= d, dz /= d;
      } else {
        dx = 0.0, dy = 1.0, dz = 0.0;  // no direction at the centre itself: straight up
      }
      // With c = 1 the point lands on the reach: r = 2 and d = 0.5 move it 1.5 outward, to
      // distance 2.
      double push = double(c) * (r - d);
      q[0] = float(q[0] + push * dx);
      q[1] = float(q[1] + push * dy);
      q[2] = float(q[2] + push * dz);
    }
  }
}
