// Screen overlays and image effects.
//
// The effects' grid (positions and triangles) is kept between calls of the same size, and the
// smear evaluates its field once per vertex and sets the grid up once for all its layers; none of
// this changes the picture.
#include "render/overlay.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstring>

#include "assets/scratch.h"
#include "core/core.h"
#include "render/combine.h"
#include "render/passes.h"
#include "render/render_local.h"
#include "render/state.h"

namespace {

// The overlay quads reach 1.5 (or 1.1) beyond the screen square with the texture coordinates that
// keep 0..1 on exactly -1..1, so that a scale below 1 still covers the border with clamped edges.
constexpr Corner plain[4] = {
    {-1.5f, -1.5f, -0.25f, -0.25f}, {1.5f, -1.5f, 1.25f, -0.25f},
    {1.5f, 1.5f, 1.25f, 1.25f},     {-1.5f, 1.5f, -0.25f, 1.25f}};
constexpr Corner flipped[4] = {
    {-1.5f, -1.5f, -0.25f, 1.25f}, {1.5f, -1.5f, 1.25f, 1.25f},
    {1.5f, 1.5f, 1.25f, -0.25f},   {-1.5f, 1.5f, -0.25f, -0.25f}};
constexpr Corner combined[4] = {
    {-1.1f, -1.1f, -0.05f, 1.05f}, {1.1f, -1.1f, 1.05f, 1.05f},
    {1.1f, 1.1f, 1.05f, -0.05f},   {-1.1f, 1.1f, -0.05f, -0.05f}};

void overlaypolygon(const Corner* corners, bool twounits) {
  screenquad(GL_POLYGON, corners, 1.0f, 0.0f, 0.0f, twounits ? 2 : 1);
}

Screengrid grid = {0, 0, nullptr, nullptr};

// The smear's per-vertex field values and one layer's texture coordinates, sized with the grid.
float* smearfield = nullptr;
float* smearcoords = nullptr;

// The grid's arrays under the current matrices, with texture coordinates on client units 0 (and
// 1), between gridbegin and gridend, which keep the caller's GL state. The arrays are read at
// each gridtriangles, so a caller may rewrite the coordinates between draws.
void gridbegin(const Screengrid* g, const float* unit0, const float* unit1) {
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
  vaneDisablearrays();
  glVertexPointer(3, GL_FLOAT, 0, g->positions);
  glEnableClientState(GL_VERTEX_ARRAY);
  if (unit1) {
    vanegl::glClientActiveTextureARB(GL_TEXTURE1_ARB);
    glTexCoordPointer(3, GL_FLOAT, 0, unit1);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  }
  vanegl::glClientActiveTextureARB(GL_TEXTURE0_ARB);
  glTexCoordPointer(3, GL_FLOAT, 0, unit0);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
}

void gridtriangles(const Screengrid* g) {
  glDrawElements(GL_TRIANGLES, 6 * (g->columns - 1) * (g->rows - 1), GL_UNSIGNED_INT, g->faces);
}

// The grid's triangles of which some point may read the texture inside `within` (texture
// coordinates widened by the texels that linear filtering reads around a point), in the grid's
// order, into `faces`; their count. A triangle's coordinates lie between its corners', so one
// whose corners all lie beyond one side of the rectangle reads nothing inside it.
int32_t gridwithin(const Screengrid* g, const float* coords, const Texrect& within, int32_t* faces) {
  const int32_t triangles = 2 * (g->columns - 1) * (g->rows - 1);
  int32_t kept = 0;
  for (int32_t n = 0; n < triangles; n++) {
    const int32_t* f = g->faces + 3 * n;
    const float* a = coords + 3 * f[0];
    const float* b = coords + 3 * f[1];
    const float* c = coords + 3 * f[2];
    if (std::max({a[0], b[0], c[0]}) < within.s0 || std::min({a[0], b[0], c[0]}) > within.s1 ||
        std::max({a[1], b[1], c[1]}) < within.t0 || std::min({a[1], b[1], c[1]}) > within.t1)
      continue;
    std::memcpy(faces + 3 * kept, f, 3 * sizeof(int32_t));
    kept++;
  }
  return kept;
}

void gridend() {
  glPopClientAttrib();
  glPopAttrib();
}

}  // namespace

// ---- full-screen overlays -----------------------------------------------------------------------

void vaneOverlay(const Texture* texture, float brightness, float sx, float sy, float sz,
                 int32_t flags) {
  vanePushall();
  vaneOverlaymode(flags);
  vaneBindtexture(texture, flags | TF_CLAMP);
  glColor4f(brightness, brightness, brightness, brightness);
  glScalef(sx, sy, sz);
  overlaypolygon(plain, false);
  vanePopall();
}

void vaneOverlayflip(const Texture* texture, float brightness, int32_t flags) {
  vanePushall();
  vaneOverlaymode(flags);
  vaneBindtexture(texture, flags | TF_CLAMP);
  glColor4f(brightness, brightness, brightness, brightness);
  overlaypolygon(flipped, false);
  vanePopall();
}

void vaneOverlaycombine(const Texture* a, int32_t aflags, const Texture* b, int32_t bflags,
                        int32_t combine, float brightness, float sx, float sy, float sz,
                        int32_t flags) {
  vanePushall();
  vaneOverlaymode(flags);
  vaneMultitex2(a, aflags, b, bflags, combine);
  glColor4f(brightness, brightness, brightness, brightness);
  glScalef(sx, sy, sz);
  overlaypolygon(combined, true);
  vanePopall();
}

// ---- the effects' grid ----------------------------------------------------------------------

const Screengrid* screengrid(int32_t columns, int32_t rows) {
  if (grid.columns == columns && grid.rows == rows) return &grid;
  delete[] grid.positions;
  delete[] grid.faces;
  delete[] smearfield;
  delete[] smearcoords;
  size_t nv = size_t(columns) * rows;
  grid.columns = columns;
  grid.rows = rows;
  grid.positions = new float[nv * 3];
  grid.faces = new int32_t[size_t(columns - 1) * (rows - 1) * 6];
  smearfield = new float[nv * 3];
  smearcoords = new float[nv * 3];
  for (int32_t j = 0; j < rows; j++)
    for (int32_t i = 0; i < columns; i++) {
      float* p = grid.positions + 3 * (j * columns + i);
      p[0] = 2.0f * float(i) / float(columns - 1) - 1.0f;
      p[1] = 2.0f * float(j) / float(rows - 1) - 1.0f;
      p[2] = 0.0f;
    }
  int32_t* t = grid.faces;
  for (int32_t j = 0; j + 1 < rows; j++)
    for (int32_t i = 0; i + 1 < columns; i++) {
      int32_t e = j * columns + i, f = e + columns;
      *t++ = e, *t++ = f, *t++ = f + 1;
      *t++ = e, *t++ = f + 1, *t++ = e + 1;
    }
  return &grid;
}

// ---- smear ----------------------------------------------------------------------------------

void smearlayer(const float* displacement, int32_t columns, int32_t rows, float t,
                float* texcoords) {
  for (int32_t j = 0; j < rows; j++) {
    float v = float(j) / float(rows - 1);
    for (int32_t i = 0; i < columns; i++) {
      float u = float(i) / float(columns - 1);
      const float* d = displacement + 3 * (j * columns + i);
      float* c = texcoords + 3 * (j * columns + i);
      c[0] = vaneClamp(u + t * d[0]);
      c[1] = vaneClamp(v + t * d[1]);
      c[2] = d[2];
    }
  }
}

void vaneSmear(const Texture* texture, float time, Field field, int32_t columns, int32_t rows,
               int32_t c, float p1, float p2, int32_t prepare, int32_t flags) {
  vaneSmearwithin(texture, nullptr, time, field, columns, rows, c, p1, p2, prepare, flags);
}

void vaneSmearwithin(const Texture* texture, const Texrect* source, float time, Field field,
                     int32_t columns, int32_t rows, int32_t c, float p1, float p2, int32_t prepare,
                     int32_t flags) {
  const Screengrid* g = screengrid(columns, rows);
  vanePushall();
  if (prepare & SMEAR_COPY) vaneCopyscreen(texture);
  GLbitfield clear = 0;
  if (prepare & SMEAR_CLEARCOLOR) {
    glClearColor(0, 0, 0, 0);
    clear |= GL_COLOR_BUFFER_BIT;
  }
  if (prepare & SMEAR_CLEARDEPTH) {
    glClearDepth(1.0);
    clear |= GL_DEPTH_BUFFER_BIT;
  }
  if (clear) glClear(clear);

  vaneOverlaymode(RF_ADD);
  glBlendFunc(GL_ONE, GL_ONE);
  float w = 0.5f / float(c);
  glColor4f(w, w, w, w);
  vaneBindtexture(texture, flags);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GLint(clampmode));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLint(clampmode));
  glDisable(GL_TEXTURE_GEN_S);
  glDisable(GL_TEXTURE_GEN_T);

  // The field does not depend on the layer: one evaluation per vertex serves all of them.
  for (int32_t j = 0; j < rows; j++)
    for (int32_t i = 0; i < columns; i++) {
      Vector uv = vaneVector(float(i) / float(columns - 1), float(j) / float(rows - 1), 1.0f);
      Vector d = field(time, uv, p1, p2);
      float* f = smearfield + 3 * (j * columns + i);
      f[0] = d.x, f[1] = d.y, f[2] = d.z;
    }
  // Every layer draws the same grid with its own coordinates in the same buffer: the arrays and
  // the saved state are set up once for all of them.
  // With the source's picture known to lie inside a rectangle (black and clear around it), a
  // layer draws only the triangles that read some of it: the others would add zero.
  Texrect within{};
  int32_t* kept = nullptr;
  void* mark = tempmalloc(0);
  if (source) {
    const float ds = 1.5f / (float(texture->width) * texture->s);
    const float dt = 1.5f / (float(texture->height) * texture->t);
    within = Texrect{source->s0 - ds, source->t0 - dt, source->s1 + ds, source->t1 + dt};
    kept = static_cast<int32_t*>(
        tempmalloc(uint32_t(6 * (columns - 1) * (rows - 1)) * uint32_t(sizeof(int32_t))));
  }
  gridbegin(g, smearcoords, nullptr);
  for (int32_t k = -c; k <= c; k++) {
    float t = 1.0f - float(k) / float(c);
    smearlayer(smearfield, columns, rows, t, smearcoords);
    if (!source) {
      gridtriangles(g);
      continue;
    }
    const int32_t n = gridwithin(g, smearcoords, within, kept);
    if (n > 0) glDrawElements(GL_TRIANGLES, 3 * n, GL_UNSIGNED_INT, kept);
  }
  gridend();
  tmpfree(mark);
  glColor4f(1, 1, 1, 1);
  vanePopall();
}

// ---- ripple ---------------------------------------------------------------------------------

void ripplecoords(const float* heights, int32_t columns, int32_t rows, float slope, float* unit0,
                  float* unit1) {
  auto H = [&](int32_t i, int32_t j) { return heights[3 * (j * (columns + 1) + i) + 2]; };
  for (int32_t j = 0; j < rows; j++) {
    float v = float(j) / float(rows - 1);
    for (int32_t i = 0; i < columns; i++) {
      float u = float(i) / float(columns - 1);
      float dx = H(i, j) - H(i + 1, j), dy = H(i, j) - H(i, j + 1);
      float* a = unit0 + 3 * (j * columns + i);
      float* b = unit1 + 3 * (j * columns + i);
      a[0] = vaneClamp(u + dx);
      a[1] = vaneClamp(v + dy);
      a[2] = 0.0f;
      b[0] = vaneClamp(0.5f * slope * dx + 0.5f);
      b[1] = vaneClamp(0.5f * slope * dy + 0.5f);
      b[2] = 0.0f;
    }
  }
}

void vaneRipple(const Texture* texture, int32_t grab, const Texture* second, int32_t combine,
                float time, Field field, int32_t columns, int32_t rows, float p1, float p2,
                float slope, int32_t flags) {
  const Screengrid* g = screengrid(columns, rows);
  void* mark = tempmalloc(0);
  uint32_t coords = uint32_t(columns) * uint32_t(rows) * 3 * sizeof(float);
  float* unit0 = static_cast<float*>(tempmalloc(coords));
  float* unit1 = static_cast<float*>(tempmalloc(coords));
  float* heights = static_cast<float*>(
      tempmalloc(uint32_t(columns + 1) * uint32_t(rows + 1) * 3 * sizeof(float)));

  vanePushall();
  if (grab) vaneCopyscreen(texture);
  // Without a blending mode the effect replaces the picture.
  if (!(flags & (RF_ADD | RF_MUL | RF_ALPHA | RF_SCREEN))) {
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  vaneOverlaymode(flags);
  if (second)
    vaneMultitex2(texture, flags, second, flags, combine);
  else
    vaneBindtexture(texture, flags);

  for (int32_t j = 0; j <= rows; j++)
    for (int32_t i = 0; i <= columns; i++) {
      Vector uv = vaneVector(float(i) / float(columns - 1), float(j) / float(rows - 1), 1.0f);
      Vector h = field(time, uv, p1, p2);
      float* o = heights + 3 * (j * (columns + 1) + i);
      o[0] = h.x, o[1] = h.y, o[2] = h.z;
    }
  ripplecoords(heights, columns, rows, slope, unit0, unit1);
  gridbegin(g, unit0, unit1);
  gridtriangles(g);
  gridend();

  tmpfree(mark);
  glColor4f(1, 1, 1, 1);
  vanePopall();
}
