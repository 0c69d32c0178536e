// Render flags and GL state: the letterboxed and render-target viewports, the 2D and 3D
// projections and cameras, the 2D overlay state, fog and the full-viewport helpers.
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include "core/core.h"
#include "render/render_local.h"
#include "render/state.h"

void vaneViewport() {
  if (rendertarget) {
    glViewport(0, 0, int32_t(float(rendertarget->width) * rendertarget->s),
               int32_t(float(rendertarget->height) * rendertarget->t));
    return;
  }
  // The 16:9 picture, centred vertically, with black bars above and below.
  int32_t h = vaneLetterboxheight();
  int32_t y = int32_t(float(screenheight) * (1.0f - letterbox) * 0.5f);
  glViewport(0, y, screenwidth, h);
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
