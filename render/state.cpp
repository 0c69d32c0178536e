// Render flags and GL state: the flags word turned into GL state, texture binding, saving and
// restoring, the default scene state and clearing.
#include "render/state.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "core/core.h"
#include "render/render_local.h"

Texture* rendertarget = nullptr;
const float colblack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
const float colwhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
int32_t clearcount = 0;

namespace {

// The attribute groups that vanePushall saves. Not saved: line, transform, colour-buffer,
// evaluator and scissor groups, so blend and alpha functions, colour mask and clear colour are
// the caller's, while the enables of blending and alpha test come back.
constexpr GLbitfield PUSHALL_ATTRIBS =
    GL_CURRENT_BIT | GL_POINT_BIT | GL_POLYGON_BIT | GL_POLYGON_STIPPLE_BIT | GL_PIXEL_MODE_BIT |
    GL_LIGHTING_BIT | GL_FOG_BIT | GL_DEPTH_BUFFER_BIT | GL_ACCUM_BUFFER_BIT |
    GL_STENCIL_BUFFER_BIT | GL_VIEWPORT_BIT | GL_ENABLE_BIT | GL_HINT_BIT | GL_LIST_BIT |
    GL_TEXTURE_BIT;
static_assert(PUSHALL_ATTRIBS == 0x6AFFB);

// The first this many vaneClear calls after the start also wipe the letterbox bars, so that
// both buffers lose whatever the precalc left there.
constexpr int32_t FULLCLEARS = 8;

void gensphere() {
  glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
  glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
}

void genplanar(const GLfloat splane[4], const GLfloat tplane[4]) {
  glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
  glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
  glTexGenfv(GL_S, GL_OBJECT_PLANE, splane);
  glTexGenfv(GL_T, GL_OBJECT_PLANE, tplane);
}

void geneye() {
  glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);
  glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);
}

constexpr GLfloat PLANE_X[4] = {1, 0, 0, 0};
constexpr GLfloat PLANE_Y[4] = {0, 1, 0, 0};
constexpr GLfloat PLANE_Z[4] = {0, 0, 1, 0};

}  // namespace

void vaneTexmode(int32_t flags) {
  flags &= TF_MASK;

  GLint minfilter, magfilter;
  if (flags & TF_NEAREST) {
    minfilter = (flags & TF_NOMIPMAP) ? GL_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    magfilter = GL_NEAREST;
  } else {
    if (flags & TF_NOMIPMAP) minfilter = GL_LINEAR;
    else if (flags & TF_TRILINEAR) minfilter = GL_LINEAR_MIPMAP_LINEAR;
    else minfilter = GL_LINEAR_MIPMAP_NEAREST;
    magfilter = GL_LINEAR;
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minfilter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magfilter);

  GLint wrap = (flags & TF_CLAMP) ? GLint(clampmode) : GL_REPEAT;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);

  // Coordinate generation: the first matching mode wins.
  bool generate = true;
  if (flags & TF_SPHEREMAP) gensphere();
  else if (flags & TF_PLANAR_YZ) genplanar(PLANE_Y, PLANE_Z);
  else if (flags & TF_PLANAR_XZ) genplanar(PLANE_X, PLANE_Z);
  else if (flags & TF_PLANAR_XY) genplanar(PLANE_X, PLANE_Y);
  else if (flags & TF_EYELINEAR) geneye();  // the GL's current eye planes apply
  else if (flags & TF_REFLECTION) gensphere();
  else generate = false;

  if (generate) {
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
  } else {
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
  }
  glDisable(GL_TEXTURE_GEN_R);
  glDisable(GL_TEXTURE_GEN_Q);
}

void vaneUnit(int32_t unit) { vanegl::glActiveTextureARB(GL_TEXTURE0_ARB + unit); }

void loadunit(int32_t unit, const Texture* texture, int32_t flags, GLint envmode) {
  vaneUnit(unit);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, texture->name);
  vaneTexmode(flags | texture->flags);
  glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, colwhite);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, envmode);
}

void texscalematrix(int32_t unit, const Texture* texture) {
  vaneUnit(unit);
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glScalef(texture->s, texture->t, texture->r);
  glMatrixMode(GL_MODELVIEW);
}

void vaneBindtexture(const Texture* texture, int32_t flags) {
  for (int32_t unit = 3; unit >= 1; unit--) {
    vaneUnit(unit);
    glDisable(GL_TEXTURE_2D);
  }
  loadunit(0, texture, flags, GL_MODULATE);
  // Coordinates 0..1 cover exactly the used area of a padded or partly filled texture.
  texscalematrix(0, texture);
}

void vaneRendermode(int32_t flags) {
  flags &= RF_MASK;

  if (flags & RF_NOCULL) {
    glDisable(GL_CULL_FACE);
  } else {
    glEnable(GL_CULL_FACE);
    glCullFace((flags & RF_CULLFRONT) ? GL_FRONT : GL_BACK);
  }

  if (flags & RF_NODEPTH) {
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
  } else {
    glEnable(GL_DEPTH_TEST);
    glDepthMask((flags & RF_NOZWRITE) ? GL_FALSE : GL_TRUE);
  }
  glDepthFunc(GL_LESS);

  // Blending: the first matching mode wins; blended draws also pass at equal depth, so that
  // layers drawn over the same geometry show.
  GLenum source = GL_ONE, destination = GL_ONE;
  bool blend = true;
  if (flags & RF_ADD) {
    source = GL_ONE, destination = GL_ONE;
  } else if (flags & RF_MULINV) {
    source = GL_ZERO, destination = GL_ONE_MINUS_SRC_COLOR;
  } else if (flags & RF_MUL) {
    source = GL_ZERO, destination = GL_SRC_COLOR;
  } else if (flags & RF_ALPHA) {
    source = GL_SRC_ALPHA, destination = GL_ONE_MINUS_SRC_ALPHA;
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.0f);
  } else if (flags & RF_INVDSTALPHA) {
    source = GL_ONE_MINUS_DST_ALPHA, destination = GL_DST_ALPHA;
  } else if (flags & RF_DSTALPHA) {
    source = GL_DST_ALPHA, destination = GL_ONE_MINUS_DST_ALPHA;
  } else if (flags & RF_SCREEN) {
    source = GL_ONE, destination = GL_ONE_MINUS_SRC_COLOR;
  } else {
    blend = false;
  }
  if (blend) {
    glEnable(GL_BLEND);
    glBlendFunc(source, destination);
    glDepthFunc(GL_LEQUAL);
  } else {
    glDisable(GL_BLEND);
  }

  glShadeModel((flags & RF_FLAT) ? GL_FLAT : GL_SMOOTH);

  if (flags & RF_STENCILDEC) {
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 1, ~0u);
    glStencilOp(GL_KEEP, GL_KEEP, GL_DECR);
  }
}

void vanePushall() {
  glPushAttrib(PUSHALL_ATTRIBS);
  glMatrixMode(GL_TEXTURE);
  glPushMatrix();
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
}

void vanePopall() {
  // Mesa (22.x) drops the restored current colour, normal and coordinates when the enable group
  // is popped while a glColor issued after the last state change is still pending in its vertex
  // buffer; reading a current attribute settles the pending values first.
  GLfloat pending[4];
  glGetFloatv(GL_CURRENT_COLOR, pending);
  glPopAttrib();
  glMatrixMode(GL_TEXTURE);
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}

void vaneResetstate(const float* clear) {
  glFrontFace(GL_CCW);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);

  glDisable(GL_LIGHTING);
  glDisable(GL_BLEND);
  glDisable(GL_FOG);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);

  glDisable(GL_TEXTURE_GEN_Q);
  glDisable(GL_TEXTURE_GEN_R);
  glDisable(GL_TEXTURE_GEN_S);
  glDisable(GL_TEXTURE_GEN_T);

  glDisable(GL_TEXTURE_1D);
  glDisable(GL_TEXTURE_2D);

  glShadeModel(GL_SMOOTH);
  glEnable(GL_NORMALIZE);
  glDisable(GL_AUTO_NORMAL);

  glEnable(GL_ALPHA_TEST);
  glAlphaFunc(GL_ALWAYS, 0.0f);

  glDisable(GL_COLOR_MATERIAL);
  glDisable(GL_DITHER);
  glDisable(GL_LINE_SMOOTH);
  glEnable(GL_POLYGON_SMOOTH);
  glDisable(GL_POINT_SMOOTH);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_LINE_STIPPLE);
  glDisable(GL_COLOR_LOGIC_OP);

  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);

  for (GLenum plane = GL_CLIP_PLANE0; plane <= GL_CLIP_PLANE5; plane++) glDisable(plane);

  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

  const GLfloat ambient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  const GLfloat diffuse[4] = {0.8f, 0.8f, 0.8f, 1.0f};
  const GLfloat specular[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  const GLfloat emission[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
  glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emission);
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 0.0f);

  if (antialias == 1) glEnable(GL_MULTISAMPLE_ARB);

  // The clear comes before the target is dropped: it covers the viewport of whatever
  // rendertarget was current.
  if (clear == colblack) vaneClear();
  rendertarget = nullptr;
}

void vaneClear() {
  if (running == 1) {
    int32_t count = clearcount++;
    if (count < FULLCLEARS) {
      glViewport(0, 0, screenwidth, screenheight);
      glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
      glClear(GL_COLOR_BUFFER_BIT);
    }
  }
  vaneViewport();
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClearDepth(1.0);
  // glClear ignores the viewport (only the scissor test limits it, and that is off): the clear
  // takes the whole window. A scene resets before it makes its first rendertarget current, and
  // on a 4:3 or 16:10 screen that target's area reaches below the letterbox, so a clear held to
  // the viewport would leave colour and depth there from the frame before.
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// ---- named state ------------------------------------------------------------------------------

void vaneClientunit(int32_t unit) { vanegl::glClientActiveTextureARB(GL_TEXTURE0_ARB + unit); }

void vaneMatrixmode(GLenum mode) { glMatrixMode(mode); }

void vaneColormask(bool red, bool green, bool blue, bool alpha) {
  glColorMask(red ? GL_TRUE : GL_FALSE, green ? GL_TRUE : GL_FALSE, blue ? GL_TRUE : GL_FALSE,
              alpha ? GL_TRUE : GL_FALSE);
}

void vaneBlendfunc(GLenum source, GLenum destination) { glBlendFunc(source, destination); }

void vaneClipplane(int32_t plane, const double equation[4]) {
  glClipPlane(GL_CLIP_PLANE0 + GLenum(plane), equation);
  glEnable(GL_CLIP_PLANE0 + GLenum(plane));
}

void vaneNoclipplane(int32_t plane) { glDisable(GL_CLIP_PLANE0 + GLenum(plane)); }

void vaneNofog() { glDisable(GL_FOG); }
void vaneNolighting() { glDisable(GL_LIGHTING); }
void vaneNoalphatest() { glDisable(GL_ALPHA_TEST); }

void vaneFogcolour(const float colour[4]) { glFogfv(GL_FOG_COLOR, colour); }

void vaneClearcolour() {
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT);
}

void vanePushattrib(GLbitfield groups) { glPushAttrib(groups); }
void vanePopattrib() { glPopAttrib(); }
void vanePushclientattrib(GLbitfield groups) { glPushClientAttrib(groups); }
void vanePopclientattrib() { glPopClientAttrib(); }

// ---- client arrays ----------------------------------------------------------------------------

void vaneEnablearray(GLenum array) { glEnableClientState(array); }

void vaneDisablearrays() {
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
  for (int unit = 3; unit >= 0; unit--) {
    vaneClientunit(unit);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  }
}
