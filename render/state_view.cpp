// Render flags and GL state: the letterboxed and render-target viewports, the 2D and 3D
// projections and cameras, the 2D overlay state, fog and the full-viewport helpers.
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

#include "core/core.h"
#include "render/render_local.h"
#include "render/state.h"

void vaneViewportrect(int32_t rect[4]) {
  if (rendertarget) {
    rect[0] = 0, rect[1] = 0;
    rect[2] = int32_t(float(rendertarget->width) * rendertarget->s);
    rect[3] = int32_t(float(rendertarget->height) * rendertarget->t);
    return;
  }
  // The 16:9 picture, centred vertically, with black bars above and below.
  rect[0] = 0;
  rect[1] = int32_t(float(screenheight) * (1.0f - letterbox) * 0.5f);
  rect[2] = screenwidth;
  rect[3] = vaneLetterboxheight();
}

void vaneViewport() {
  int32_t r[4];
  vaneViewportrect(r);
  glViewport(r[0], r[1], r[2], r[3]);
}

void vaneScissorcolumns(int32_t x0, int32_t x1) {
  int32_t r[4];
  vaneViewportrect(r);
  glScissor(r[0] + x0, r[1], x1 - x0, r[3]);
  glEnable(GL_SCISSOR_TEST);
}

void vaneScissoroff() { glDisable(GL_SCISSOR_TEST); }

bool vaneViewportcovers(const Texture* texture) {
  int32_t r[4];
  vaneViewportrect(r);
  const int32_t w = int32_t(float(texture->width) * texture->s);
  const int32_t h = int32_t(float(texture->height) * texture->t);
  return r[0] <= 0 && r[1] <= 0 && r[0] + r[2] >= w && r[1] + r[3] >= h;
}

bool vaneProjectrect(const float* points, int32_t count, const Texture* texture, int32_t margin,
                     Texrect* rect) {
  GLfloat m[16], p[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  glGetFloatv(GL_PROJECTION_MATRIX, p);
  float c[16];  // p * m, column-major as GL keeps them
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) {
      float v = 0;
      for (int k = 0; k < 4; k++) v += p[k * 4 + j] * m[i * 4 + k];
      c[i * 4 + j] = v;
    }
  int32_t viewport[4];
  vaneViewportrect(viewport);
  // A copy takes the texture's picture from the frame buffer's corner: only a viewport there
  // (a rendertarget's) maps its pixels onto the texture's texels one to one.
  if (viewport[0] != 0 || viewport[1] != 0) return false;
  double x0 = 1e30, y0 = 1e30, x1 = -1e30, y1 = -1e30;
  for (int32_t n = 0; n < count; n++) {
    const float* q = points + 3 * n;
    double v[4];
    for (int j = 0; j < 4; j++)
      v[j] = double(c[j]) * q[0] + double(c[4 + j]) * q[1] + double(c[8 + j]) * q[2] + double(c[12 + j]);
    // A point at or behind the eye's plane has no place on the screen: no bounds then.
    if (!(v[3] > 1e-6)) return false;
    const double x = (v[0] / v[3] * 0.5 + 0.5) * viewport[2];
    const double y = (v[1] / v[3] * 0.5 + 0.5) * viewport[3];
    x0 = std::min(x0, x), x1 = std::max(x1, x);
    y0 = std::min(y0, y), y1 = std::max(y1, y);
  }
  if (count <= 0) return false;
  // Pixels of the viewport, as texture coordinates of a copy of it into the texture.
  const double w = double(texture->width) * texture->s, h = double(texture->height) * texture->t;
  rect->s0 = float((std::floor(x0) - margin) / w);
  rect->s1 = float((std::floor(x1) + 1 + margin) / w);
  rect->t0 = float((std::floor(y0) - margin) / h);
  rect->t1 = float((std::floor(y1) + 1 + margin) / h);
  return true;
}

void vaneOrtho() {
  vaneViewport();
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-1.0, 1.0, -1.0, 1.0, 1.0, -1.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

void vanePerspective(float fov, float shiftx, float shifty, float near, float far, float roll) {
  vaneViewport();
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glTranslatef(shiftx, shifty, 0.0f);
  // aspect / letterbox is the shape of the picture, 16:9 for every choice of the dialog.
  gluPerspective(fov, aspect / letterbox, near, far);
  glRotatef(roll, 0.0f, 0.0f, 1.0f);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

Camera vaneDefaultcamera(float distance) {
  Camera camera;
  camera.eye = Vector{0.0f, 0.0f, -distance};
  camera.target = Vector{0.0f, 0.0f, 0.0f};
  camera.up = Vector{0.0f, 1.0f, 0.0f};
  camera.shift = Vector{0.0f, 0.0f, 0.0f};
  camera.near = 0.1f;
  camera.far = 1000.0f;
  camera.fov = 90.0f;
  camera.roll = 0.0f;
  return camera;
}

void vaneSetcamera(const Camera& camera) {
  vanePerspective(camera.fov, camera.shift.x, camera.shift.y, camera.near, camera.far,
                  camera.roll);
  gluLookAt(camera.eye.x, camera.eye.y, camera.eye.z, camera.target.x, camera.target.y,
            camera.target.z, camera.up.x, camera.up.y, camera.up.z);
}

void vaneOverlaymode(int32_t flags) {
  vaneRendermode(flags | RF_NOCULL | RF_NODEPTH);
  glDisable(GL_LIGHTING);
  glDisable(GL_FOG);
  glDisable(GL_TEXTURE_GEN_Q);
  glDisable(GL_TEXTURE_GEN_R);
  glDisable(GL_TEXTURE_GEN_S);
  glDisable(GL_TEXTURE_GEN_T);
  glShadeModel(GL_SMOOTH);  // overlays are smooth whatever RF_FLAT said
  glDisable(GL_NORMALIZE);
  glDisable(GL_AUTO_NORMAL);
  vaneOrtho();
}

void vaneAlphafill(float alpha, int32_t flags) {
  vaneOverlaymode(flags);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_BLEND);
  glColor4f(1.0f, 1.0f, 1.0f, alpha);
  // Only the alpha channel is written: destination-alpha blends read it afterwards.
  vaneColormask(false, false, false, true);
  vaneQuad();
  vaneColormask(true, true, true, true);
}

const Corner SCREEN_CORNERS[4] = {{-1, -1, 0, 0}, {1, -1, 1, 0}, {1, 1, 1, 1}, {-1, 1, 0, 1}};

void screenquad(GLenum primitive, const Corner corners[4], float scale, float ds, float dt,
                int units) {
  glBegin(primitive);
  for (int v = 0; v < 4; v++) {
    float s = corners[v].s + ds, t = corners[v].t + dt;
    if (units == 2) {
      vanegl::glMultiTexCoord2fARB(GL_TEXTURE0_ARB, s, t);
      vanegl::glMultiTexCoord2fARB(GL_TEXTURE1_ARB, s, t);
    } else {
      glTexCoord2f(s, t);
    }
    glVertex2f(corners[v].x * scale, corners[v].y * scale);
  }
  glEnd();
}

void vaneQuad() { screenquad(GL_QUADS, SCREEN_CORNERS, 1.0f, 0.0f, 0.0f, 2); }

void vaneNotexture() {
  for (int32_t unit = 3; unit >= 0; unit--) {
    vaneUnit(unit);
    glDisable(GL_TEXTURE_2D);
  }
}

void vaneFog(const float colour[4], float start, float end) {
  glEnable(GL_FOG);
  glFogi(GL_FOG_MODE, GL_LINEAR);
  glFogf(GL_FOG_DENSITY, 1.0f);
  glFogfv(GL_FOG_COLOR, colour);
  glFogf(GL_FOG_START, start);
  glFogf(GL_FOG_END, end);
  glHint(GL_FOG_HINT, GL_DONT_CARE);
}
