// The render-flags word turned into GL state by vaneTexmode and vaneRendermode, read back with
// glGet* after each call from two opposite starting states, so that every value shown was set by
// the call (or deliberately left alone).
#include <GL/gl.h>
#include <GL/glext.h>

#include "core/core.h"
#include "render/state.h"
#include "tests/support/gl_fixture.h"

namespace {

// Reads a single integer of GL state. The 0 start value is what is returned if the query writes
// nothing.
GLint geti(GLenum what) {
  GLint v = 0;
  glGetIntegerv(what, &v);
  return v;
}
// Reads a parameter of the texture bound to GL_TEXTURE_2D on the active unit, which is the texture
// vaneTexmode sets.
GLint texparam(GLenum what) {
  GLint v = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, what, &v);
  return v;
}
// The generation mode of one coordinate (GL_S or GL_T), compared against the mode each case
// expects.
GLint genmode(GLenum coord) {
  GLint v = 0;
  glGetTexGeniv(coord, GL_TEXTURE_GEN_MODE, &v);
  return v;
}
// The object plane as a vector, so that EXPECT_EQ compares all four values and prints them when
// they differ.
std::vector<float> plane(GLenum coord) {
  std::vector<float> p(4);
  glGetTexGenfv(coord, GL_OBJECT_PLANE, p.data());
  return p;
}

// Bits that no operation of the flags word knows.
constexpr int32_t UNKNOWN_BITS = int32_t(0x80000000u) | 0x10000000 | 0x02000000 | 0x01000000 |
                                 0x00800000 | 0x00020000 | 0x00010000 | 0x00004000;
// Every texture flag bit. Texture bits are fed to vaneRendermode to show it ignores them.
constexpr int32_t ALL_TF = TF_MASK;
// RF_ADDSIGNED is ORed into RF_MASK, so the mixed rows carry that bit whether or not the mask
// already holds it.
constexpr int32_t ALL_RF = RF_MASK | RF_ADDSIGNED;

}  // namespace

// Both tables run on the 64 x 64 texture fixture, against whatever texture it leaves bound.
class Flags : public gltest::Texturetest<64, 64> {};

// ---- vaneTexmode -------------------------------------------------------------------------------

namespace {

// The coordinate generation a row expects. The test maps each value to a GL mode, and GEN_OFF to
// "generation disabled, mode left as it was".
enum Gen { GEN_OFF, GEN_SPHERE, GEN_OBJECT, GEN_EYE };

struct Texcase {
  const char* what;
  int32_t flags;
  GLint minfilter, magfilter;
  bool clamp;
  Gen gen;
  // Compared only for GEN_OBJECT. Every other row checks instead that the dirty plane {9, 8, 7, 6}
  // survived.
  float splane[4], tplane[4];  // for GEN_OBJECT
};

// Object planes that pick the x, y or z coordinate. For example, PLANAR_YZ expects s from y and t
// from z.
constexpr float PX[4] = {1, 0, 0, 0}, PY[4] = {0, 1, 0, 0}, PZ[4] = {0, 0, 1, 0};
// Spreads two four-float arrays into brace lists, because an array member cannot be initialised
// from another array.
#define PLANES(s, t) {s[0], s[1], s[2], s[3]}, {t[0], t[1], t[2], t[3]}
#define NOPLANES {}, {}

// The rows fix the precedence rules. NEAREST beats TRILINEAR, and NOMIPMAP drops the mipmap part.
// SPHEREMAP beats any planar bit, YZ beats XZ, and XZ beats XY. A planar bit beats EYELINEAR,
// EYELINEAR beats REFLECTION, and REFLECTION alone means sphere mapping. Render and unknown bits
// change nothing.
const Texcase texcases[] = {
    {"0", 0, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, false, GEN_OFF, NOPLANES},
    {"NOMIPMAP", TF_NOMIPMAP, GL_LINEAR, GL_LINEAR, false, GEN_OFF, NOPLANES},
    {"TRILINEAR", TF_TRILINEAR, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, false, GEN_OFF, NOPLANES},
    {"TRILINEAR|NOMIPMAP", TF_TRILINEAR | TF_NOMIPMAP, GL_LINEAR, GL_LINEAR, false, GEN_OFF,
     NOPLANES},
    {"NEAREST", TF_NEAREST, GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST, false, GEN_OFF, NOPLANES},
    {"NEAREST|TRILINEAR", TF_NEAREST | TF_TRILINEAR, GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST, false,
     GEN_OFF, NOPLANES},
    {"NEAREST|NOMIPMAP", TF_NEAREST | TF_NOMIPMAP, GL_NEAREST, GL_NEAREST, false, GEN_OFF,
     NOPLANES},
    {"CLAMP", TF_CLAMP, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, true, GEN_OFF, NOPLANES},
    {"SPHEREMAP", TF_SPHEREMAP, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, false, GEN_SPHERE, NOPLANES},
    {"SPHEREMAP|PLANAR_XY", TF_SPHEREMAP | TF_PLANAR_XY, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR,
     false, GEN_SPHERE, NOPLANES},
    {"PLANAR_YZ", TF_PLANAR_YZ, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, false, GEN_OBJECT,
     PLANES(PY, PZ)},
    {"PLANAR_YZ|XZ|XY", TF_PLANAR_YZ | TF_PLANAR_XZ | TF_PLANAR_XY, GL_LINEAR_MIPMAP_NEAREST,
     GL_LINEAR, false, GEN_OBJECT, PLANES(PY, PZ)},
    {"PLANAR_XZ", TF_PLANAR_XZ, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, false, GEN_OBJECT,
     PLANES(PX, PZ)},
    {"PLANAR_XZ|XY", TF_PLANAR_XZ | TF_PLANAR_XY, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, false,
     GEN_OBJECT, PLANES(PX, PZ)},
    {"PLANAR_XY", TF_PLANAR_XY, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, false, GEN_OBJECT,
     PLANES(PX, PY)},
    {"PLANAR_XY|EYELINEAR", TF_PLANAR_XY | TF_EYELINEAR, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR,
     false, GEN_OBJECT, PLANES(PX, PY)},
    {"EYELINEAR", TF_EYELINEAR, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, false, GEN_EYE, NOPLANES},
    {"EYELINEAR|REFLECTION", TF_EYELINEAR | TF_REFLECTION, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR,
     false, GEN_EYE, NOPLANES},
    {"REFLECTION", TF_REFLECTION, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, false, GEN_SPHERE,
     NOPLANES},
    {"NEAREST|CLAMP|NOMIPMAP|REFLECTION", TF_NEAREST | TF_CLAMP | TF_NOMIPMAP | TF_REFLECTION,
     GL_NEAREST, GL_NEAREST, true, GEN_SPHERE, NOPLANES},
    {"render bits and unknown bits only", ALL_RF | UNKNOWN_BITS, GL_LINEAR_MIPMAP_NEAREST,
     GL_LINEAR, false, GEN_OFF, NOPLANES},
    {"TRILINEAR with render and unknown bits", TF_TRILINEAR | ALL_RF | UNKNOWN_BITS,
     GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, false, GEN_OFF, NOPLANES},
};

// A starting state that differs from every outcome: generation on everywhere in a mode that the
// flags never choose, odd planes, odd filters and wrap.
void dirtytexstate(bool variant) {
  // Values that no planar case writes, so a plane left alone is visible.
  const float odd[4] = {9, 8, 7, 6};
  // State A and state B differ from each other in every value. Every expected filter and wrap
  // therefore differs from at least one start, and matching from both shows the call wrote it. For
  // example, NEAREST|NOMIPMAP expects GL_NEAREST, which state A already holds but state B does
  // not.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                  variant ? GL_NEAREST_MIPMAP_LINEAR : GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, variant ? GL_NEAREST : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S,
                  variant ? GL_MIRRORED_REPEAT : GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, variant ? GL_MIRRORED_REPEAT : GL_REPEAT);
  // GL_REFLECTION_MAP is a mode no flag chooses, so a GEN_OFF row sees it only if vaneTexmode left
  // the mode alone.
  for (GLenum c : {GL_S, GL_T}) {
    glTexGeni(c, GL_TEXTURE_GEN_MODE, GL_REFLECTION_MAP);
    glTexGenfv(c, GL_OBJECT_PLANE, odd);
  }
  // State B turns on all four coordinates, including R and Q, which no flag uses. Both must end
  // disabled, which proves vaneTexmode turns them off.
  for (GLenum e : {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q})
    variant ? glEnable(e) : glDisable(e);
}

}  // namespace

TEST_F(Flags, TexmodeTable) {
  // Each clamping row expects clampmode on both axes. Fixing it to GL_CLAMP_TO_EDGE keeps it
  // different from state B's mirrored repeat.
  ASSERT_EQ(clampmode, GLenum(GL_CLAMP_TO_EDGE));
  for (const Texcase& c : texcases) {
    for (bool variant : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (variant ? " from state B" : " from state A"));
      dirtytexstate(variant);
      vaneTexmode(c.flags);
      EXPECT_EQ(texparam(GL_TEXTURE_MIN_FILTER), c.minfilter);
      EXPECT_EQ(texparam(GL_TEXTURE_MAG_FILTER), c.magfilter);
      // Rows without TF_CLAMP expect GL_REPEAT on both axes, even from state A, where S started
      // clamped.
      GLint wrap = c.clamp ? GLint(clampmode) : GL_REPEAT;
      EXPECT_EQ(texparam(GL_TEXTURE_WRAP_S), wrap);
      EXPECT_EQ(texparam(GL_TEXTURE_WRAP_T), wrap);
      bool on = c.gen != GEN_OFF;
      EXPECT_EQ(glIsEnabled(GL_TEXTURE_GEN_S), on);
      EXPECT_EQ(glIsEnabled(GL_TEXTURE_GEN_T), on);
      EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_R));
      EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_Q));
      GLint mode = c.gen == GEN_SPHERE ? GL_SPHERE_MAP
                   : c.gen == GEN_OBJECT ? GL_OBJECT_LINEAR
                   : c.gen == GEN_EYE    ? GL_EYE_LINEAR
                                         : GL_REFLECTION_MAP;  // left unchanged
      EXPECT_EQ(genmode(GL_S), mode);
      EXPECT_EQ(genmode(GL_T), mode);
      if (c.gen == GEN_OBJECT) {
        EXPECT_EQ(plane(GL_S), std::vector<float>(c.splane, c.splane + 4));
        EXPECT_EQ(plane(GL_T), std::vector<float>(c.tplane, c.tplane + 4));
      } else {
        EXPECT_EQ(plane(GL_S), (std::vector<float>{9, 8, 7, 6})) << "planes are left alone";
      }
    }
  }
}

// ---- vaneRendermode ----------------------------------------------------------------------------

namespace {

// Not a GL value. It marks a field the call must not touch; the comparison then expects the dirty
// state's own value.
constexpr GLint UNTOUCHED = -1;

struct Rendercase {
  const char* what;
  int32_t flags;
  bool cull;
  GLint cullface;  // UNTOUCHED when culling is off
  bool depthtest, depthmask;
  GLint depthfunc;
  bool blend;
  GLint source, destination;  // UNTOUCHED when blending is off
  bool alphatest;             // enabled with GL_GREATER 0; otherwise left as it was
  GLint shade;
  bool stencil;               // the decrementing stencil; otherwise left as it was
};

// The rows fix the precedence rules. NOCULL beats CULLFRONT, and NODEPTH drops both the test and
// the writes. For blending, ADD beats everything, MULINV beats MUL, MUL beats ALPHA, ALPHA beats
// both destination-alpha bits and SCREEN, INVDSTALPHA beats DSTALPHA, and DSTALPHA beats SCREEN.
// Any blend switches the depth function from GL_LESS to GL_LEQUAL. The alpha test is switched on
// only when ALPHA chooses the blend, so ADD|ALPHA leaves it as it was.
const Rendercase rendercases[] = {
    {"0", 0, true, GL_BACK, true, true, GL_LESS, false, UNTOUCHED, UNTOUCHED, false, GL_SMOOTH,
     false},
    {"NOCULL", RF_NOCULL, false, UNTOUCHED, true, true, GL_LESS, false, UNTOUCHED, UNTOUCHED,
     false, GL_SMOOTH, false},
    {"CULLFRONT", RF_CULLFRONT, true, GL_FRONT, true, true, GL_LESS, false, UNTOUCHED, UNTOUCHED,
     false, GL_SMOOTH, false},
    {"NOCULL|CULLFRONT", RF_NOCULL | RF_CULLFRONT, false, UNTOUCHED, true, true, GL_LESS, false,
     UNTOUCHED, UNTOUCHED, false, GL_SMOOTH, false},
    {"NODEPTH", RF_NODEPTH, true, GL_BACK, false, false, GL_LESS, false, UNTOUCHED, UNTOUCHED,
     false, GL_SMOOTH, false},
    {"NOZWRITE", RF_NOZWRITE, true, GL_BACK, true, false, GL_LESS, false, UNTOUCHED, UNTOUCHED,
     false, GL_SMOOTH, false},
    {"NODEPTH|NOZWRITE", RF_NODEPTH | RF_NOZWRITE, true, GL_BACK, false, false, GL_LESS, false,
     UNTOUCHED, UNTOUCHED, false, GL_SMOOTH, false},
    {"ADD", RF_ADD, true, GL_BACK, true, true, GL_LEQUAL, true, GL_ONE, GL_ONE, false, GL_SMOOTH,
     false},
    {"ADD|ALPHA", RF_ADD | RF_ALPHA, true, GL_BACK, true, true, GL_LEQUAL, true, GL_ONE, GL_ONE,
     false, GL_SMOOTH, false},
    {"ADD|everything", RF_ADD | RF_MULINV | RF_MUL | RF_ALPHA | RF_INVDSTALPHA | RF_DSTALPHA |
                           RF_SCREEN,
     true, GL_BACK, true, true, GL_LEQUAL, true, GL_ONE, GL_ONE, false, GL_SMOOTH, false},
    {"MULINV|MUL", RF_MULINV | RF_MUL, true, GL_BACK, true, true, GL_LEQUAL, true, GL_ZERO,
     GL_ONE_MINUS_SRC_COLOR, false, GL_SMOOTH, false},
    {"MUL|ALPHA", RF_MUL | RF_ALPHA, true, GL_BACK, true, true, GL_LEQUAL, true, GL_ZERO,
     GL_SRC_COLOR, false, GL_SMOOTH, false},
    {"ALPHA", RF_ALPHA, true, GL_BACK, true, true, GL_LEQUAL, true, GL_SRC_ALPHA,
     GL_ONE_MINUS_SRC_ALPHA, true, GL_SMOOTH, false},
    {"ALPHA|INVDSTALPHA|DSTALPHA|SCREEN", RF_ALPHA | RF_INVDSTALPHA | RF_DSTALPHA | RF_SCREEN,
     true, GL_BACK, true, true, GL_LEQUAL, true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, true,
     GL_SMOOTH, false},
    {"INVDSTALPHA|DSTALPHA", RF_INVDSTALPHA | RF_DSTALPHA, true, GL_BACK, true, true, GL_LEQUAL,
     true, GL_ONE_MINUS_DST_ALPHA, GL_DST_ALPHA, false, GL_SMOOTH, false},
    {"DSTALPHA|SCREEN", RF_DSTALPHA | RF_SCREEN, true, GL_BACK, true, true, GL_LEQUAL, true,
     GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, false, GL_SMOOTH, false},
    {"SCREEN", RF_SCREEN, true, GL_BACK, true, true, GL_LEQUAL, true, GL_ONE,
     GL_ONE_MINUS_SRC_COLOR, false, GL_SMOOTH, false},
    {"SCREEN|NODEPTH", RF_SCREEN | RF_NODEPTH, true, GL_BACK, false, false, GL_LEQUAL, true,
     GL_ONE, GL_ONE_MINUS_SRC_COLOR, false, GL_SMOOTH, false},
    {"FLAT", RF_FLAT, true, GL_BACK, true, true, GL_LESS, false, UNTOUCHED, UNTOUCHED, false,
     GL_FLAT, false},
    {"STENCILDEC", RF_STENCILDEC, true, GL_BACK, true, true, GL_LESS, false, UNTOUCHED, UNTOUCHED,
     false, GL_SMOOTH, true},
    {"bit 0x4000", 0x00004000, true, GL_BACK, true, true, GL_LESS, false, UNTOUCHED, UNTOUCHED,
     false, GL_SMOOTH, false},
    {"ADDSIGNED (combine modes only)", RF_ADDSIGNED, true, GL_BACK, true, true, GL_LESS, false,
     UNTOUCHED, UNTOUCHED, false, GL_SMOOTH, false},
    {"texture bits and unknown bits only", ALL_TF | UNKNOWN_BITS, true, GL_BACK, true, true,
     GL_LESS, false, UNTOUCHED, UNTOUCHED, false, GL_SMOOTH, false},
    {"MUL with texture and unknown bits", RF_MUL | ALL_TF | UNKNOWN_BITS, true, GL_BACK, true,
     true, GL_LEQUAL, true, GL_ZERO, GL_SRC_COLOR, false, GL_SMOOTH, false},
};

// One starting state. The single on flag drives every enable, the depth mask and the shade model;
// the other fields hold functions no flag picks.
struct Dirty {
  bool on;
  GLint cullface, source, destination, alphafunc, stencilfunc, stencilfail;
};
// Two starting states: A has everything off, B everything on; both with functions that the
// flags never choose, so "left alone" is visible.
const Dirty dirtystates[2] = {
    {false, GL_FRONT_AND_BACK, GL_SRC_ALPHA_SATURATE, GL_ONE_MINUS_CONSTANT_COLOR, GL_NEVER,
     GL_NEVER, GL_INVERT},
    {true, GL_FRONT_AND_BACK, GL_CONSTANT_COLOR, GL_CONSTANT_ALPHA, GL_EQUAL, GL_LEQUAL, GL_ZERO},
};

// GL_ALWAYS and the 0.5 alpha reference are never expected, so a depth function of GL_LESS or
// GL_LEQUAL and a reference of 0 show that vaneRendermode wrote them.
void dirtyrenderstate(const Dirty& d) {
  for (GLenum e : {GL_CULL_FACE, GL_DEPTH_TEST, GL_BLEND, GL_ALPHA_TEST, GL_STENCIL_TEST})
    d.on ? glEnable(e) : glDisable(e);
  glCullFace(d.cullface);
  glDepthMask(d.on ? GL_TRUE : GL_FALSE);
  glDepthFunc(GL_ALWAYS);
  glBlendFunc(d.source, d.destination);
  glAlphaFunc(d.alphafunc, 0.5f);
  glShadeModel(d.on ? GL_SMOOTH : GL_FLAT);
  // The reference and mask are set but not checked, since they read back clamped to a frame buffer
  // without stencil bits.
  glStencilFunc(d.stencilfunc, 3, 0x0F);
  // All three operations get the same odd value, so a row without the stencil bit finds it still
  // in the depth-pass slot. GL_DECR there, or GL_KEEP in the fail slots, proves the call wrote
  // them.
  glStencilOp(d.stencilfail, d.stencilfail, d.stencilfail);
}

}  // namespace

TEST_F(Flags, RendermodeTable) {
  for (const Rendercase& c : rendercases) {
    for (const Dirty& d : dirtystates) {
      SCOPED_TRACE(std::string(c.what) + (d.on ? " from state B" : " from state A"));
      dirtyrenderstate(d);
      vaneRendermode(c.flags);

      EXPECT_EQ(glIsEnabled(GL_CULL_FACE), c.cull);
      // Rows that leave culling off must leave the face alone, so both states' GL_FRONT_AND_BACK
      // must survive.
      EXPECT_EQ(geti(GL_CULL_FACE_MODE), c.cullface == UNTOUCHED ? d.cullface : c.cullface);
      EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), c.depthtest);
      // The depth write mask reads back as 1 or 0 and is compared directly with the row's bool.
      EXPECT_EQ(geti(GL_DEPTH_WRITEMASK), c.depthmask);
      EXPECT_EQ(geti(GL_DEPTH_FUNC), c.depthfunc);
      EXPECT_EQ(glIsEnabled(GL_BLEND), c.blend);
      // For rows without blending, both blend factors must equal the dirty state's constant
      // factors, which no flag ever chooses.
      EXPECT_EQ(geti(GL_BLEND_SRC), c.source == UNTOUCHED ? d.source : c.source);
      EXPECT_EQ(geti(GL_BLEND_DST), c.destination == UNTOUCHED ? d.destination : c.destination);
      if (c.alphatest) {
        EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
        EXPECT_EQ(geti(GL_ALPHA_TEST_FUNC), GL_GREATER);
        GLfloat ref = -1;
        glGetFloatv(GL_ALPHA_TEST_REF, &ref);
        EXPECT_EQ(ref, 0.0f);
      } else {
        EXPECT_EQ(glIsEnabled(GL_ALPHA_TEST), d.on) << "the alpha test is never turned off";
        EXPECT_EQ(geti(GL_ALPHA_TEST_FUNC), d.alphafunc);
      }
      // State A starts flat and state B smooth, so every row's expected shade model differs from
      // one of the two starts.
      EXPECT_EQ(geti(GL_SHADE_MODEL), c.shade);
      if (c.stencil) {
        EXPECT_TRUE(glIsEnabled(GL_STENCIL_TEST));
        EXPECT_EQ(geti(GL_STENCIL_FUNC), GL_ALWAYS);
        // The reference and mask read back clamped to the stencil bits, and the demo's frame
        // buffer has none: only the function and the operations are visible.
        EXPECT_EQ(geti(GL_STENCIL_FAIL), GL_KEEP);
        EXPECT_EQ(geti(GL_STENCIL_PASS_DEPTH_FAIL), GL_KEEP);
        EXPECT_EQ(geti(GL_STENCIL_PASS_DEPTH_PASS), GL_DECR);
      } else {
        EXPECT_EQ(glIsEnabled(GL_STENCIL_TEST), d.on) << "the stencil test is never turned off";
        EXPECT_EQ(geti(GL_STENCIL_FUNC), d.stencilfunc);
        EXPECT_EQ(geti(GL_STENCIL_PASS_DEPTH_PASS), d.stencilfail);
      }
    }
  }
}
