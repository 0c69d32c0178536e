// The GL the program draws with: one table of entry points, `gx`, filled by the back end in force.
//
// Every GL call of the program goes through this table, and only files of render/ include this
// header: the layers above draw through render/'s own operations. Two back ends fill it:
//   - gl1:   the fixed-function OpenGL 1.x of the desktop; every entry is GL's own function, so
//            what reaches the driver is exactly the call made (backend_gl1.cpp).
//   - gles3: OpenGL ES 3.0 (Mesa through EGL, WebGL 2 in a browser): the same fixed-function
//            subset kept as state on our side and drawn with shaders generated per state
//            (backend_gles3*.cpp).
// The entries are named as GL names them, less the `gl` prefix, and take GL's arguments and
// enums, so the two back ends answer the same calls with the same meaning.
//
// Main thread only; the table is filled once, after the context is made current and before the
// first draw, and stays as it is for the run.
#pragma once
#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#include "render/gl_fixed.h"  // the fixed-function enums that GLES headers leave out
#else
#include <GL/gl.h>
#include <GL/glext.h>
#endif

#include <cstdint>

enum Gxbackend {
  GX_GL1,    // fixed-function OpenGL 1.x (the default where a desktop GL context is had)
  GX_GLES3,  // OpenGL ES 3.0 / WebGL 2, fixed function emulated with generated shaders
};

struct Gxapi {
  // ---- enables, queries, errors ----------------------------------------------------------
  void (*Enable)(GLenum cap);
  void (*Disable)(GLenum cap);
  GLboolean (*IsEnabled)(GLenum cap);
  void (*GetIntegerv)(GLenum pname, GLint* data);
  void (*GetFloatv)(GLenum pname, GLfloat* data);
  const GLubyte* (*GetString)(GLenum name);
  GLenum (*GetError)();
  void (*Finish)();
  void (*Flush)();
  void (*Hint)(GLenum target, GLenum mode);

  // ---- attribute stacks --------------------------------------------------------------------
  void (*PushAttrib)(GLbitfield mask);
  void (*PopAttrib)();
  void (*PushClientAttrib)(GLbitfield mask);
  void (*PopClientAttrib)();

  // ---- matrices ----------------------------------------------------------------------------
  void (*MatrixMode)(GLenum mode);
  void (*PushMatrix)();
  void (*PopMatrix)();
  void (*LoadIdentity)();
  void (*LoadMatrixf)(const GLfloat* m);
  void (*MultMatrixf)(const GLfloat* m);
  void (*Translatef)(GLfloat x, GLfloat y, GLfloat z);
  void (*Rotatef)(GLfloat angle, GLfloat x, GLfloat y, GLfloat z);
  void (*Scalef)(GLfloat x, GLfloat y, GLfloat z);
  void (*Ortho)(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble near,
                GLdouble far);
  void (*Viewport)(GLint x, GLint y, GLsizei width, GLsizei height);
  void (*Scissor)(GLint x, GLint y, GLsizei width, GLsizei height);

  // ---- immediate mode: the quads, strips and polygons the scenes draw -------------------------
  void (*Begin)(GLenum mode);
  void (*End)();
  void (*Vertex2f)(GLfloat x, GLfloat y);
  void (*Vertex3f)(GLfloat x, GLfloat y, GLfloat z);
  void (*TexCoord2f)(GLfloat s, GLfloat t);
  void (*MultiTexCoord2f)(GLenum unit, GLfloat s, GLfloat t);
  void (*Normal3f)(GLfloat x, GLfloat y, GLfloat z);
  void (*Color3f)(GLfloat r, GLfloat g, GLfloat b);
  void (*Color4f)(GLfloat r, GLfloat g, GLfloat b, GLfloat a);
  void (*Color4fv)(const GLfloat* v);

  // ---- client arrays -----------------------------------------------------------------------
  void (*EnableClientState)(GLenum array);
  void (*DisableClientState)(GLenum array);
  void (*ClientActiveTexture)(GLenum unit);
  void (*VertexPointer)(GLint size, GLenum type, GLsizei stride, const void* pointer);
  void (*NormalPointer)(GLenum type, GLsizei stride, const void* pointer);
  void (*ColorPointer)(GLint size, GLenum type, GLsizei stride, const void* pointer);
  void (*TexCoordPointer)(GLint size, GLenum type, GLsizei stride, const void* pointer);
  void (*DrawArrays)(GLenum mode, GLint first, GLsizei count);
  void (*DrawElements)(GLenum mode, GLsizei count, GLenum type, const void* indices);

  // ---- textures, their units and environments ------------------------------------------------
  void (*ActiveTexture)(GLenum unit);
  void (*GenTextures)(GLsizei n, GLuint* textures);
  void (*DeleteTextures)(GLsizei n, const GLuint* textures);
  GLboolean (*IsTexture)(GLuint texture);
  void (*BindTexture)(GLenum target, GLuint texture);
  void (*TexParameteri)(GLenum target, GLenum pname, GLint param);
  void (*TexImage2D)(GLenum target, GLint level, GLint internalformat, GLsizei width,
                     GLsizei height, GLint border, GLenum format, GLenum type, const void* pixels);
  void (*TexSubImage2D)(GLenum target, GLint level, GLint x, GLint y, GLsizei width,
                        GLsizei height, GLenum format, GLenum type, const void* pixels);
  void (*CopyTexSubImage2D)(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x,
                            GLint y, GLsizei width, GLsizei height);
  void (*GetTexImage)(GLenum target, GLint level, GLenum format, GLenum type, void* pixels);
  void (*GetTexLevelParameteriv)(GLenum target, GLint level, GLenum pname, GLint* params);
  // A whole mipmap chain from level 0, as GLU builds it (each level the 2 x 2 box average of the
  // one above): the GL 1.x back end calls GLU itself.
  GLint (*Build2DMipmaps)(GLenum target, GLint internalformat, GLsizei width, GLsizei height,
                          GLenum format, GLenum type, const void* data);
  void (*TexEnvi)(GLenum target, GLenum pname, GLint param);
  void (*TexEnvfv)(GLenum target, GLenum pname, const GLfloat* params);
  void (*TexGeni)(GLenum coord, GLenum pname, GLint param);
  void (*TexGenfv)(GLenum coord, GLenum pname, const GLfloat* params);

  // ---- fragments: blending, depth, stencil, tests, masks -------------------------------------
  void (*BlendFunc)(GLenum source, GLenum destination);
  void (*AlphaFunc)(GLenum func, GLclampf ref);
  void (*DepthFunc)(GLenum func);
  void (*DepthMask)(GLboolean flag);
  void (*ColorMask)(GLboolean r, GLboolean g, GLboolean b, GLboolean a);
  void (*StencilFunc)(GLenum func, GLint ref, GLuint mask);
  void (*StencilOp)(GLenum fail, GLenum zfail, GLenum zpass);
  void (*CullFace)(GLenum mode);
  void (*FrontFace)(GLenum mode);
  void (*ShadeModel)(GLenum mode);
  void (*ClipPlane)(GLenum plane, const GLdouble* equation);

  // ---- fog, lighting, material ---------------------------------------------------------------
  void (*Fogf)(GLenum pname, GLfloat param);
  void (*Fogi)(GLenum pname, GLint param);
  void (*Fogfv)(GLenum pname, const GLfloat* params);
  void (*Lightfv)(GLenum light, GLenum pname, const GLfloat* params);
  void (*Materialf)(GLenum face, GLenum pname, GLfloat param);
  void (*Materialfv)(GLenum face, GLenum pname, const GLfloat* params);

  // ---- the frame buffer: clears, reads --------------------------------------------------------
  void (*Clear)(GLbitfield mask);
  void (*ClearColor)(GLclampf r, GLclampf g, GLclampf b, GLclampf a);
  void (*ClearDepth)(GLclampd depth);
  void (*ReadBuffer)(GLenum mode);
  void (*ReadPixels)(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                     void* pixels);
  void (*PixelStorei)(GLenum pname, GLint param);
};

// The table in force: the GL 1.x back end's until gx_select chooses another.
extern Gxapi gx;
// Which back end fills `gx`.
extern Gxbackend gxbackend;

// Fills `gx` for `backend` with the context that is current. False, with the reason left for the
// next message box, when the context cannot serve it (the GLES 3 back end needs ES 3.0 or
// later, and its shaders must compile).
bool gx_select(Gxbackend backend);

// The back end's name as the options and the environment spell it ("gl1", "gles3"), and back:
// false for a name that is neither.
const char* gx_name(Gxbackend backend);
bool gx_parse(const char* name, Gxbackend* backend);
