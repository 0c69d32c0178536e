// Multitexture combine modes (ARB texture_env_combine on units 0 to 3).
#include "render/combine.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "core/core.h"
#include "render/render_local.h"
#include "render/state.h"

namespace {

// Selects the unit, binds the texture with its sampling state and puts the unit in combine mode.
void combineunit(int32_t unit, const Texture* texture, int32_t flags) {
  // The unit is put in combine mode, so the GL_COMBINE_*_ARB settings made afterwards on the
  // active unit are what it uses.
  loadunit(unit, texture, flags, GL_COMBINE_ARB);
}

// Colour and alpha: `op` of the texture and the vertex colour (unit 0's plain textured look), or
// the texture alone for GL_REPLACE.
void firstunit(GLint op) {
  // With GL_MODULATE a texel of 0.8 under a vertex colour of 0.5 gives 0.4; with GL_REPLACE it
  // gives 0.8, and argument 1 is set but not read.
  glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, op);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB_ARB, GL_TEXTURE);
  glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB_ARB, GL_SRC_COLOR);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB_ARB, GL_PRIMARY_COLOR_ARB);
  glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB_ARB, GL_SRC_COLOR);
  glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA_ARB, op);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA_ARB, GL_TEXTURE);
  glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA_ARB, GL_SRC_ALPHA);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_ALPHA_ARB, GL_PRIMARY_COLOR_ARB);
  glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA_ARB, GL_SRC_ALPHA);
}

// Argument 0 the previous result, argument 1 the unit's texture, for colour and alpha.
void stagesources() {
  // Only the arguments are set here; each caller chooses the operation afterwards.
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB_ARB, GL_PREVIOUS_ARB);
  glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB_ARB, GL_SRC_COLOR);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB_ARB, GL_TEXTURE);
  glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB_ARB, GL_SRC_COLOR);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA_ARB, GL_PREVIOUS_ARB);
  glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA_ARB, GL_SRC_ALPHA);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_ALPHA_ARB, GL_TEXTURE);
  glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA_ARB, GL_SRC_ALPHA);
}

// Argument 2 of colour and alpha: the vertex colour's alpha, the interpolation weight.
void interpolatesource() {
  // Interpolation computes argument 0 × weight + argument 1 × (1 − weight): with a vertex alpha of
  // 0.25, a previous 1.0 and a texel 0.0, the result is 0.25.
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_RGB_ARB, GL_PRIMARY_COLOR_ARB);
  glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_RGB_ARB, GL_SRC_ALPHA);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_ALPHA_ARB, GL_PRIMARY_COLOR_ARB);
  glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_ALPHA_ARB, GL_SRC_ALPHA);
}

// The alpha operation of a stage: never an interpolation.
GLint alphaop(int32_t mode) {
  // The same order as combineop without RF_ALPHA, so a mode with RF_ALPHA alone falls to
  // GL_REPLACE, which keeps the previous alpha because argument 0 is the previous result.
  if (mode & RF_ADD) return GL_ADD;
  if (mode & RF_MUL) return GL_MODULATE;
  if (mode & RF_ADDSIGNED) return GL_ADD_SIGNED_ARB;
  return GL_REPLACE;
}

// rgb and alpha may be the same array; vaneMultitex4 passes its one list of operations as both.
void multitex4(const Texture* t0, int32_t f0, const Texture* const t[3], const int32_t f[3],
               const int32_t rgb[3], const int32_t alpha[3]) {
  combineunit(0, t0, f0);
  firstunit(GL_MODULATE);
  texscalematrix(0, t0);
  // A null texture skips its unit, leaving whatever state that unit already had.
  for (int32_t u = 1; u <= 3; u++)
    if (t[u - 1]) vaneCombinestage(u, t[u - 1], f[u - 1], rgb[u - 1], alpha[u - 1]);
  // Each combine stage leaves its own unit active, so unit 0 is selected again here.
  vaneUnit(0);
}

}  // namespace

// The first bit that matches wins: RF_ADD together with RF_ALPHA gives GL_ADD.
uint32_t combineop(int32_t mode) {
  if (mode & RF_ADD) return GL_ADD;
  if (mode & RF_MUL) return GL_MODULATE;
  if (mode & RF_ADDSIGNED) return GL_ADD_SIGNED_ARB;
  if (mode & RF_ALPHA) return GL_INTERPOLATE_ARB;
  return GL_REPLACE;
}

void vaneCombinestage(int32_t unit, const Texture* texture, int32_t flags, int32_t rgb,
                      int32_t alpha) {
  combineunit(unit, texture, flags);
  stagesources();
  GLint op = GLint(combineop(rgb));
  glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, op);
  if (op == GL_INTERPOLATE_ARB) {
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA_ARB, GL_INTERPOLATE_ARB);
    interpolatesource();
  }
  // This comes after the interpolate branch, so the alpha operation always comes from alphaop.
  glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA_ARB, alphaop(alpha));
  texscalematrix(unit, texture);
}

void vaneMultitex4(const Texture* t0, int32_t f0, const Texture* t1, int32_t f1,
                   const Texture* t2, int32_t f2, const Texture* t3, int32_t f3, int32_t m1,
                   int32_t m2, int32_t m3) {
  const Texture* t[3] = {t1, t2, t3};
  // The same m array goes in as both the colour and the alpha operations, so an RF_ALPHA stage
  // interpolates colour and replaces alpha.
  int32_t f[3] = {f1, f2, f3}, m[3] = {m1, m2, m3};
  multitex4(t0, f0, t, f, m, m);
}

void vaneMultitex4sep(const Texture* t0, int32_t f0, const Texture* t1, int32_t f1,
                      const Texture* t2, int32_t f2, const Texture* t3, int32_t f3, int32_t rgb1,
                      int32_t alpha1, int32_t rgb2, int32_t alpha2, int32_t rgb3,
                      int32_t alpha3) {
  const Texture* t[3] = {t1, t2, t3};
  int32_t f[3] = {f1, f2, f3}, rgb[3] = {rgb1, rgb2, rgb3}, alpha[3] = {alpha1, alpha2, alpha3};
  multitex4(t0, f0, t, f, rgb, alpha);
}

void vaneMultitex2(const Texture* a, int32_t aflags, const Texture* b, int32_t bflags,
                   int32_t mode) {
  // Only units 2 and 3 are switched off. Counting down leaves unit 2 active until combineunit
  // selects unit 0.
  for (int32_t unit = 3; unit >= 2; unit--) {
    vaneUnit(unit);
    glDisable(GL_TEXTURE_2D);
  }
  combineunit(0, a, aflags);
  // With RF_ALPHA the vertex alpha serves as unit 1's weight, so unit 0 shows the texture alone
  // rather than multiplied by it.
  firstunit((mode & RF_ALPHA) ? GL_REPLACE : GL_MODULATE);

  combineunit(1, b, bflags);
  stagesources();
  GLint op = GLint(combineop(mode));
  glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, op);
  // Unlike vaneCombinestage, alpha here takes the same operation as colour, interpolation
  // included.
  glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA_ARB, op);
  if (op == GL_INTERPOLATE_ARB) interpolatesource();

  texscalematrix(1, b);
  texscalematrix(0, a);
}
