// Render flags and GL state.
//
// Every draw states its whole GL state in one 32-bit word of TF_ (texture) and RF_ (render) bits
// instead of issuing GL state calls itself; vaneTexmode and vaneRendermode turn the word into GL
// state, in full, every call (nothing is cached). Around them: binding a Texture, saving and
// restoring everything, the default scene state, the letterboxed and render-target viewports,
// the 2D and 3D projections, the 2D overlay state, fog, and full-viewport helpers.
//
// Beyond the word, the named state calls below set what draws need now and then (texture and
// client units, matrix mode, colour mask, clip planes, attribute pushes): nothing outside this
// layer sets GL state itself.
//
// Main thread only, GL context current. The engine uses texture units 0 to 3.
#pragma once
#include <cstdint>

#include "core/math.h"
#include "render/texture.h"

// ---- the render-flags word -----------------------------------------------------------------
// Bits not listed here are ignored by every operation of this module.
constexpr int32_t TF_NEAREST = 0x00000001;      // nearest-neighbour filtering
constexpr int32_t TF_CLAMP = 0x00000002;        // wrap S and T with clampmode, not GL_REPEAT
constexpr int32_t TF_SPHEREMAP = 0x00000004;    // sphere-map generation on S and T
constexpr int32_t TF_EYELINEAR = 0x00000008;    // eye-linear generation on S and T
constexpr int32_t TF_PLANAR_YZ = 0x00000010;    // object-linear: S from the Y plane, T from Z
constexpr int32_t TF_NOMIPMAP = 0x00000020;     // no mipmap chain; minification without mipmaps
constexpr int32_t RF_NOCULL = 0x00000040;       // face culling off
constexpr int32_t RF_CULLFRONT = 0x00000080;    // cull front faces instead of back faces
constexpr int32_t RF_NODEPTH = 0x00000100;      // depth test and depth writes off
constexpr int32_t RF_NOZWRITE = 0x00000200;     // depth writes off, test still on
constexpr int32_t RF_ADD = 0x00000400;          // blend (ONE, ONE); also a combine mode
constexpr int32_t RF_MULINV = 0x00000800;       // blend (ZERO, ONE_MINUS_SRC_COLOR)
constexpr int32_t RF_MUL = 0x00001000;          // blend (ZERO, SRC_COLOR); also a combine mode
constexpr int32_t RF_ALPHA = 0x00002000;        // alpha blend, alpha test > 0; also a combine mode
constexpr int32_t RF_FLAT = 0x00008000;         // flat shading
constexpr int32_t RF_SCREEN = 0x00040000;       // blend (ONE, ONE_MINUS_SRC_COLOR)
constexpr int32_t TF_PLANAR_XZ = 0x00080000;    // object-linear: S from the X plane, T from Z
constexpr int32_t TF_PLANAR_XY = 0x00100000;    // object-linear: S from the X plane, T from Y
constexpr int32_t RF_STENCILDEC = 0x00200000;   // stencil always passes, decrement on depth pass
constexpr int32_t RF_ADDSIGNED = 0x00400000;    // combine modes only: signed add
constexpr int32_t TF_TRILINEAR = 0x04000000;    // GL_LINEAR_MIPMAP_LINEAR minification
constexpr int32_t TF_REFLECTION = 0x08000000;   // sphere-map generation, lowest priority
constexpr int32_t RF_DSTALPHA = 0x20000000;     // blend (DST_ALPHA, ONE_MINUS_DST_ALPHA)
constexpr int32_t RF_INVDSTALPHA = 0x40000000;  // blend (ONE_MINUS_DST_ALPHA, DST_ALPHA)

// The masks that split the word.
constexpr int32_t TF_MASK = TF_NEAREST | TF_CLAMP | TF_SPHEREMAP | TF_EYELINEAR | TF_PLANAR_YZ |
                            TF_NOMIPMAP | TF_PLANAR_XZ | TF_PLANAR_XY | TF_TRILINEAR |
                            TF_REFLECTION;  // what vaneTexmode reads
constexpr int32_t RF_MASK = RF_NOCULL | RF_CULLFRONT | RF_NODEPTH | RF_NOZWRITE | RF_ADD |
                            RF_MULINV | RF_MUL | RF_ALPHA | RF_FLAT | RF_SCREEN | RF_STENCILDEC |
                            RF_DSTALPHA | RF_INVDSTALPHA;  // what vaneRendermode reads
constexpr int32_t TF_CREATEMASK = TF_NOMIPMAP | TF_REFLECTION;  // what a Texture keeps
static_assert(TF_MASK == 0x0C18003F && RF_MASK == 0x6024BFC0 && TF_CREATEMASK == 0x08000020);

// ---- shared globals and constants ----------------------------------------------------------
// The texture the current pass renders for, or null: vaneViewport then covers its used area.
// Reset to null by vaneResetstate.
extern Texture* rendertarget;
// Shared constant colours. vaneResetstate recognises colblack by identity, not by value.
extern const float colblack[4];  // (0, 0, 0, 1)
extern const float colwhite[4];  // (1, 1, 1, 1)
// How many vaneClear calls were made since `running` became 1; only grows.
extern int32_t clearcount;

// A camera: where it stands, what it looks at, and its lens. 16 floats in this order.
struct Camera {
  Vector eye;
  Vector target;
  Vector up;
  Vector shift;  // lens shift; x and y are used
  float near;    // near plane distance
  float far;     // far plane distance
  float fov;     // vertical field of view in degrees
  float roll;    // roll angle in degrees
};
static_assert(sizeof(Camera) == 16 * sizeof(float), "Camera is 16 floats");

// ---- flags to GL state ---------------------------------------------------------------------
void vaneTexmode(int32_t flags);    // filters, wrap and coordinate generation of the active unit
void vaneBindtexture(const Texture* texture, int32_t flags);  // unit 0 only, scale in its matrix
void vaneRendermode(int32_t flags); // culling, depth, blending, shading, stencil

// ---- saving and default state --------------------------------------------------------------
void vanePushall();   // attribute groups, then texture, projection, modelview matrices
void vanePopall();    // the reverse; both leave GL_MODELVIEW current
void vaneResetstate(const float* clear);  // the default scene state; clears when given colblack
void vaneClear();     // clears the viewport (the whole window in the first 8 calls after running)

// ---- viewport, projections, cameras --------------------------------------------------------
void vaneViewport();  // the rendertarget's used area, or the letterbox
void vaneViewportrect(int32_t rect[4]);  // what vaneViewport sets: x, y, width, height
// Limits drawing (and clears) to the columns x0 .. x1 - 1 of the viewport, counted from its left
// edge, over its whole height, until vaneScissoroff (or vaneResetstate) turns the limit off.
void vaneScissorcolumns(int32_t x0, int32_t x1);
void vaneScissoroff();
// Whether the viewport (so also a clear of it) takes in the whole used area of the texture.
bool vaneViewportcovers(const Texture* texture);
// A rectangle of a texture's picture in texture coordinates (0..1 over its used area).
struct Texrect {
  float s0, t0, s1, t1;
};
// Where points drawn under the current matrices can land in a copy of the viewport into the
// texture: the pixels their projections fall in, widened by `margin` pixels each way, as texture
// coordinates. False (and nothing known) when a point lies at or behind the eye or the viewport
// is not at the frame buffer's corner. Triangles between the points stay inside.
bool vaneProjectrect(const float* points, int32_t count, const Texture* texture, int32_t margin,
                     Texrect* rect);
void vaneOrtho();     // the square -1..1 onto the viewport
void vanePerspective(float fov, float shiftx, float shifty, float near, float far, float roll);
Camera vaneDefaultcamera(float distance);  // looks from (0, 0, -distance) at the origin
void vaneSetcamera(const Camera& camera);

// ---- 2D overlays and helpers ---------------------------------------------------------------
void vaneOverlaymode(int32_t flags);  // no culling, no depth, no lighting or fog, vaneOrtho
void vaneAlphafill(float alpha, int32_t flags);  // the viewport's alpha channel set to alpha
void vaneQuad();       // the square -1..1 with coordinates 0..1 on units 0 and 1
void vaneNotexture();  // texturing off on units 3 to 0; unit 0 active afterwards
void vaneFog(const float colour[4], float start, float end);  // linear fog

// ---- named state: what a draw sets beyond its flags word -----------------------------------
// Scenes set GL state only through these and the flags word; they never call GL's state
// functions themselves.
void vaneUnit(int32_t unit);        // makes texture unit 0..3 the active one
void vaneClientunit(int32_t unit);  // makes client unit 0..3 the one texture-coordinate arrays use
void vaneMatrixmode(GLenum mode);   // GL_MODELVIEW, GL_PROJECTION or GL_TEXTURE (the active unit's)
// Which colour channels draws write; the caller sets all four back when it is done.
void vaneColormask(bool red, bool green, bool blue, bool alpha);
void vaneBlendfunc(GLenum source, GLenum destination);  // the factors of the blending that is on
// Clip plane 0..5 given in the current modelview frame, and on; vaneNoclipplane turns it off.
void vaneClipplane(int32_t plane, const double equation[4]);
void vaneNoclipplane(int32_t plane);
void vaneNofog();        // fog off
void vaneNolighting();   // lighting off
void vaneNoalphatest();  // alpha test off: every fragment passes, whatever its alpha
void vaneFogcolour(const float colour[4]);  // the fog's colour alone; mode and range stay
void vaneClearcolour();  // the colour buffer (not depth) cleared to (0, 0, 0, 0), all of it
// Saving and restoring GL attribute groups (GL_*_BIT) and client groups (GL_CLIENT_*_BIT), in
// pairs: what a draw changes inside a pair is gone after it.
void vanePushattrib(GLbitfield groups);
void vanePopattrib();
void vanePushclientattrib(GLbitfield groups);
void vanePopclientattrib();

// ---- client arrays -------------------------------------------------------------------------
// One array on: GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY, or GL_TEXTURE_COORD_ARRAY of
// the client unit that vaneClientunit chose.
void vaneEnablearray(GLenum array);
// Vertex, normal and colour arrays off, texture-coordinate arrays of client units 3 to 0 off;
// client unit 0 selected afterwards.
void vaneDisablearrays();
