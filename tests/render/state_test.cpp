// The shared GL state operations on a 640 x 480 window at the 4:3 choice (letterbox 0.75):
// saving and restoring, the default scene state, viewports, clearing, projections and cameras,
// the overlay helpers, fog, and the named state calls that draws make beyond their flags.
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>
#include <array>
#include <vector>

#include "core/core.h"
#include "render/state.h"
#include "tests/support/gl_fixture.h"

namespace {

// Reads one integer piece of GL state. The value starts at 0, so a query that GL rejects, and so
// never writes, reads back as 0 rather than as garbage.
GLint geti(GLenum what) {
  GLint v = 0;
  glGetIntegerv(what, &v);
  return v;
}
// Returns the current viewport as (x, y, width, height), which tests compare whole against a Rect.
std::array<GLint, 4> viewport() {
  std::array<GLint, 4> v{};
  glGetIntegerv(GL_VIEWPORT, v.data());
  return v;
}
std::array<GLfloat, 4> getf4(GLenum what) {
  std::array<GLfloat, 4> v{};
  glGetFloatv(what, v.data());
  return v;
}
// Reads a matrix as GL stores it, column by column. The tests compare the 16 floats exactly, so
// any rounding in a rebuilt matrix fails them.
std::array<GLfloat, 16> matrix(GLenum which) {
  std::array<GLfloat, 16> m{};
  glGetFloatv(which, m.data());
  return m;
}
// The identity matrix. It reads the same by rows or by columns, so element order does not matter
// for it.
std::array<GLfloat, 16> identity() {
  return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}
using Rect = std::array<GLint, 4>;

// Writes a frame for people to look at, alpha set opaque (cleared areas have alpha 0).
void show(gltest::Frame f, const char* name) {
  // Sets every fourth byte from index 3 (the alpha of each pixel) to 255. The frame is taken by
  // value, so the caller's pixels keep their real alpha for later checks.
  for (size_t i = 3; i < f.rgba.size(); i += 4) f.rgba[i] = 255;
  gltest::writepng(f, name);
}

// Leaves the viewport covering the whole window. glClear is not bounded by the viewport, so the
// colour reaches every pixel, the letterbox bars included.
void fillwindow(float r, float g, float b) {
  glViewport(0, 0, screenwidth, screenheight);
  glClearColor(r, g, b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
}

}  // namespace

// Fixture for a 640 x 480 window. Letterbox 0.75 keeps 360 of the 480 rows, centred as (480 - 360)
// / 2 = 60 rows of bar above and below, so the scene viewport is (0, 60, 640, 360).
class State : public gltest::Context<640, 480> {
 protected:
  void SetUp() override {
    running = 0;
    rendertarget = nullptr;
    letterbox = 0.75f;
    aspect = 4.0f / 3.0f;
  }
  // Clears the globals again and checks that no GL error was raised anywhere in the test body.
  void TearDown() override {
    rendertarget = nullptr;
    running = 0;
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  }
};

// ---- viewports ---------------------------------------------------------------------------------

TEST_F(State, LetterboxAndRendertargetViewports) {
  // With no render target the viewport follows letterbox and aspect.
  vaneViewport();
  EXPECT_EQ(viewport(), (Rect{0, 60, 640, 360}));

  letterbox = 1.0f;
  vaneViewport();
  EXPECT_EQ(viewport(), (Rect{0, 0, 640, 480})) << "letterbox 1 is the whole window";
  letterbox = 0.75f;

  // The target's used area is 1024 x 0.625 = 640 by 512 x 0.703125 = 360, placed at the frame
  // buffer's corner rather than in the letterbox.
  Texture target{0, 0.625f, 0.703125f, 1.0f, 1024, 512, 0};
  rendertarget = &target;
  vaneViewport();
  EXPECT_EQ(viewport(), (Rect{0, 0, 640, 360}));
  target.s = 0.3f;  // 307.2: truncated
  target.t = 0.1f;  // 51.2
  vaneViewport();
  EXPECT_EQ(viewport(), (Rect{0, 0, 307, 51}));
}

// vaneViewportcovers asks whether the current viewport takes in all of a texture's used area,
// measured from the frame buffer's corner. With a small target, 320 x 180 cannot hold the big
// texture's 640 x 360. With the big target, 640 x 360 holds the small texture's 320 x 180.
TEST_F(State, ViewportCoversATargetOnlyWhenItTakesInItsUsedArea) {
  Texture big{0, 0.625f, 0.703125f, 1.0f, 1024, 512, 0};    // 640 x 360 at the corner
  Texture small{0, 0.625f, 0.703125f, 1.0f, 512, 256, 0};   // 320 x 180
  struct Case {
    Texture* target;  // the rendertarget, or none (the letterbox)
    float letterbox;
    Texture* covered;
    bool expect;
  } cases[] = {
      {nullptr, 0.75f, &big, false},  // the letterbox starts 60 rows up
      {nullptr, 1.0f, &big, true},    // the whole window
      {&big, 0.75f, &big, true},
      {&big, 0.75f, &small, true},
      {&small, 0.75f, &big, false},
  };
  // Each case sets both globals, because vaneViewportcovers reads the viewport they choose.
  for (const Case& c : cases) {
    rendertarget = c.target;
    letterbox = c.letterbox;
    EXPECT_EQ(vaneViewportcovers(c.covered), c.expect)
        << (c.target ? c.target->width : 0) << " letterbox " << c.letterbox << " over " << c.covered->width;
  }
  letterbox = 0.75f;
}

TEST_F(State, ProjectedRectangleOfPointsInTextureCoordinates) {
  // The target's 640 x 360 area at the frame buffer's corner, the square -1..1 onto it.
  Texture target{0, 0.625f, 0.703125f, 1.0f, 1024, 512, 0};
  rendertarget = &target;
  vaneOrtho();
  struct Case {
    std::vector<float> points;
    int margin;
    bool known;
    Texrect rect;
  } cases[] = {
      // (-0.5, -0.5) .. (0.5, 0.5): pixels 160 .. 480 across and 90 .. 270 up.
      {{-0.5f, -0.5f, 0, 0.5f, 0.5f, 0}, 0, true, {160 / 640.0f, 90 / 360.0f, 481 / 640.0f, 271 / 360.0f}},
      {{-0.5f, -0.5f, 0, 0.5f, 0.5f, 0}, 2, true, {158 / 640.0f, 88 / 360.0f, 483 / 640.0f, 273 / 360.0f}},
      // One point: one pixel, widened.
      {{0, 0, 0}, 1, true, {319 / 640.0f, 179 / 360.0f, 322 / 640.0f, 182 / 360.0f}},
      {{}, 0, false, {}},
  };
  for (const Case& c : cases) {
    Texrect r{};
    // The points are packed as x, y, z triples, so the count passed is the number of floats
    // divided by 3. With no points nothing is known and the call returns false.
    const bool known = vaneProjectrect(c.points.data(), int32_t(c.points.size() / 3), &target, c.margin, &r);
    ASSERT_EQ(known, c.known) << c.points.size() / 3 << " points";
    // When the call returns false, r carries no defined rectangle, so only the flag is checked.
    if (!known) continue;
    EXPECT_FLOAT_EQ(r.s0, c.rect.s0);
    EXPECT_FLOAT_EQ(r.t0, c.rect.t0);
    EXPECT_FLOAT_EQ(r.s1, c.rect.s1);
    EXPECT_FLOAT_EQ(r.t1, c.rect.t1);
  }

  // A point behind the eye has no place on the screen.
  vanePerspective(90, 0, 0, 0.1f, 100, 0);
  // Two points: (0, 0, -1) in front of the eye and (0, 0, 1) behind it. With a count of 1 only the
  // first is read and a rectangle is found. With 2, the point behind makes the whole set
  // unplaceable.
  const float behind[] = {0, 0, -1, 0, 0, 1};
  Texrect r{};
  EXPECT_TRUE(vaneProjectrect(behind, 1, &target, 0, &r)) << "in front: z -1 under the identity view";
  EXPECT_FALSE(vaneProjectrect(behind, 2, &target, 0, &r));

  // A viewport away from the frame buffer's corner (the 4:3 letterbox) does not map onto a copy.
  rendertarget = nullptr;
  // With no target the viewport is the letterbox starting at row 60, which does not sit at the
  // copy's corner, so even the centre point is refused.
  vaneOrtho();
  const float centre[] = {0, 0, 0};
  EXPECT_FALSE(vaneProjectrect(centre, 1, &target, 0, &r));
}

// vaneScissorcolumns(100, 140) lets drawing through only in columns 100 to 139 and, over the
// height, only in the viewport's rows 60 to 419. The probes sit one pixel inside and one pixel
// outside each of the four edges.
TEST_F(State, ScissorColumnsLimitDrawingToThemOverTheViewportsHeight) {
  running = 0;
  vaneResetstate(nullptr);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  vaneScissorcolumns(100, 140);
  vaneOverlaymode(0);
  vaneNotexture();
  glColor4f(1, 1, 1, 1);
  vaneQuad();
  vaneScissoroff();
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
  std::vector<uint8_t> px(size_t(640) * 480 * 4);
  glReadPixels(0, 0, 640, 480, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  // Checks only the red byte. glReadPixels starts at the bottom row, so y counts upward. A row is
  // 640 x 4 bytes, a multiple of the default pack alignment, so rows carry no padding.
  auto lit = [&](int x, int y) { return px[(size_t(y) * 640 + size_t(x)) * 4] != 0; };
  struct Probe {
    int x, y;
    bool lit;
  } probes[] = {{99, 200, false}, {100, 200, true}, {139, 200, true}, {140, 200, false},
                {120, 60, true},  {120, 419, true}, {120, 59, false}, {120, 420, false}};
  for (const Probe& p : probes) EXPECT_EQ(lit(p.x, p.y), p.lit) << p.x << ", " << p.y;
}

// ---- clearing ----------------------------------------------------------------------------------

TEST_F(State, ClearWipesTheWholeWindowAndCountsItsCallsAfterRunning) {
  // glClear takes the whole window whatever the viewport: the letterbox bars and the part of a
  // render target's area below the letterbox are cleared with the picture. Before running the
  // counter does not move; after it, every call counts, the first eight clearing the bars first.
  fillwindow(1, 0, 0);
  // Before running, the call still clears the bars and the picture but leaves clearcount at 0.
  vaneClear();
  gltest::Frame f = gltest::readframe(width, height);
  EXPECT_EQ(f.at(320, 10)[0], 0) << "letterbox bar before running";
  EXPECT_EQ(f.at(320, 240)[0], 0);
  EXPECT_EQ(clearcount, 0);

  // From here on each call increments clearcount, so ten calls end at 10.
  running = 1;
  for (int call = 1; call <= 10; call++) {
    fillwindow(1, 0, 0);
    vaneClear();
    gltest::Frame frame = gltest::readframe(width, height);
    EXPECT_EQ(frame.at(320, 10)[0], 0) << "call " << call << ", lower bar";
    EXPECT_EQ(frame.at(5, 470)[0], 0) << "call " << call << ", upper bar";
    EXPECT_EQ(frame.at(320, 240)[0], 0) << "call " << call << ", viewport";
    EXPECT_EQ(frame.at(320, 240)[3], 0) << "cleared to alpha 0";
    // Clearing must leave the letterbox viewport in place for the draw that follows.
    EXPECT_EQ(viewport(), (Rect{0, 60, 640, 360})) << "the letterbox is left current";
    // The ninth call is the first past the eight that clear the bars separately. Its bars still
    // come out black because glClear itself covers the whole window.
    if (call == 9) show(frame, "state-clear-ninth");
  }
  EXPECT_EQ(clearcount, 10);
}

// A 256 x 256 target with s = t = 0.5 has a 128 x 128 used area, so its viewport is (0, 0, 128,
// 128).
TEST_F(State, ResetstateClearsOnlyForColblack) {
  Texture target{0, 0.5f, 0.5f, 1.0f, 256, 256, 0};

  // With none: the frame buffer is untouched, the target is still dropped.
  fillwindow(0, 0, 1);
  rendertarget = &target;
  // Passing null drops the render target but leaves the blue fill untouched.
  vaneResetstate(nullptr);
  EXPECT_EQ(rendertarget, nullptr);
  gltest::Frame f = gltest::readframe(width, height);
  EXPECT_EQ(f.at(10, 10)[2], 255);
  EXPECT_EQ(f.at(320, 240)[2], 255);

  // Equal values are not colblack: it is recognised by identity.
  const float black[4] = {0, 0, 0, 1};
  // A separate array holding black's values must not trigger the clear. Only the colblack pointer
  // itself does.
  vaneResetstate(black);
  f = gltest::readframe(width, height);
  EXPECT_EQ(f.at(320, 240)[2], 255);

  // With colblack: cleared, the target's area and beyond it; the target's viewport is left.
  rendertarget = &target;
  // The clear happens while the target's viewport is current, yet it reaches pixels outside the
  // 128 x 128 area, since glClear ignores the viewport.
  vaneResetstate(colblack);
  EXPECT_EQ(rendertarget, nullptr);
  EXPECT_EQ(viewport(), (Rect{0, 0, 128, 128})) << "cleared inside the target's viewport";
  f = gltest::readframe(width, height);
  EXPECT_EQ(f.at(10, 10)[2], 0) << "inside the target's 128 x 128 area";
  EXPECT_EQ(f.at(127, 127)[2], 0);
  EXPECT_EQ(f.at(128, 10)[2], 0) << "outside the target's area";
  EXPECT_EQ(f.at(320, 240)[2], 0);
  show(f, "state-resetstate-target");
}

// Every state the reset covers is first set away from the value the reset should leave, so a state
// the reset skipped would fail its check.
TEST_F(State, ResetstateDefaults) {
  // Spoil some of everything first.
  glFrontFace(GL_CW);
  glDisable(GL_CULL_FACE);
  glCullFace(GL_FRONT);
  for (GLenum e : {GL_LIGHTING, GL_BLEND, GL_FOG, GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_Q,
                   GL_TEXTURE_2D, GL_TEXTURE_1D, GL_AUTO_NORMAL, GL_COLOR_MATERIAL, GL_DITHER,
                   GL_SCISSOR_TEST, GL_STENCIL_TEST, GL_CLIP_PLANE5, GL_COLOR_LOGIC_OP})
    glEnable(e);
  for (GLenum e : {GL_DEPTH_TEST, GL_NORMALIZE, GL_ALPHA_TEST, GL_POLYGON_SMOOTH}) glDisable(e);
  glShadeModel(GL_FLAT);
  glColor4f(0.2f, 0.3f, 0.4f, 0.5f);
  glDepthMask(GL_FALSE);
  // Only green is writable here, so the check below catches a reset that leaves any one channel
  // masked.
  glColorMask(GL_FALSE, GL_TRUE, GL_FALSE, GL_FALSE);
  const float red[4] = {1, 0, 0, 1};
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, red);
  // Shininess is spoiled on the back face only, and the ambient on both faces. The loop below
  // reads both faces, so a reset that set only the front would fail.
  glMaterialf(GL_BACK, GL_SHININESS, 50);

  vaneResetstate(nullptr);

  EXPECT_EQ(geti(GL_FRONT_FACE), GL_CCW);
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
  EXPECT_EQ(geti(GL_CULL_FACE_MODE), GL_BACK);
  for (GLenum e : {GL_LIGHTING, GL_BLEND, GL_FOG, GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T,
                   GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q, GL_TEXTURE_2D, GL_TEXTURE_1D,
                   GL_AUTO_NORMAL, GL_COLOR_MATERIAL, GL_DITHER, GL_LINE_SMOOTH, GL_POINT_SMOOTH,
                   GL_SCISSOR_TEST, GL_STENCIL_TEST, GL_LINE_STIPPLE, GL_COLOR_LOGIC_OP,
                   GL_CLIP_PLANE0, GL_CLIP_PLANE5})
    EXPECT_FALSE(glIsEnabled(e)) << "enum 0x" << std::hex << e;
  for (GLenum e : {GL_DEPTH_TEST, GL_NORMALIZE, GL_ALPHA_TEST, GL_POLYGON_SMOOTH})
    EXPECT_TRUE(glIsEnabled(e)) << "enum 0x" << std::hex << e;
  EXPECT_EQ(geti(GL_DEPTH_FUNC), GL_LEQUAL);
  EXPECT_EQ(geti(GL_ALPHA_TEST_FUNC), GL_ALWAYS);
  EXPECT_EQ(geti(GL_SHADE_MODEL), GL_SMOOTH);
  EXPECT_EQ(geti(GL_PERSPECTIVE_CORRECTION_HINT), GL_NICEST);
  EXPECT_EQ(getf4(GL_CURRENT_COLOR), (std::array<GLfloat, 4>{1, 1, 1, 1}));
  EXPECT_EQ(geti(GL_DEPTH_WRITEMASK), GL_TRUE);
  GLboolean mask[4];
  glGetBooleanv(GL_COLOR_WRITEMASK, mask);
  EXPECT_TRUE(mask[0] && mask[1] && mask[2] && mask[3]);
  for (GLenum face : {GL_FRONT, GL_BACK}) {
    std::array<GLfloat, 4> v{};
    glGetMaterialfv(face, GL_AMBIENT, v.data());
    EXPECT_EQ(v, (std::array<GLfloat, 4>{0, 0, 0, 1}));
    glGetMaterialfv(face, GL_DIFFUSE, v.data());
    EXPECT_EQ(v, (std::array<GLfloat, 4>{0.8f, 0.8f, 0.8f, 1}));
    glGetMaterialfv(face, GL_SPECULAR, v.data());
    EXPECT_EQ(v, (std::array<GLfloat, 4>{0, 0, 0, 1}));
    glGetMaterialfv(face, GL_EMISSION, v.data());
    EXPECT_EQ(v, (std::array<GLfloat, 4>{0, 0, 0, 1}));
    GLfloat shininess = -1;
    glGetMaterialfv(face, GL_SHININESS, &shininess);
    EXPECT_EQ(shininess, 0.0f);
  }
}

// Multisampling is switched on or off from the antialias global on each reset. The global is set
// back to 0 so later tests see it off.
TEST_F(State, ResetstateMultisampleFollowsAntialias) {
  glDisable(GL_MULTISAMPLE_ARB);
  antialias = 0;
  vaneResetstate(nullptr);
  EXPECT_FALSE(glIsEnabled(GL_MULTISAMPLE_ARB));
  antialias = 1;
  vaneResetstate(nullptr);
  EXPECT_TRUE(glIsEnabled(GL_MULTISAMPLE_ARB));
  antialias = 0;
}

// ---- saving and restoring ----------------------------------------------------------------------

TEST_F(State, PushallPopallRestoreWhatTheySave) {
  vaneResetstate(nullptr);
  vaneOrtho();
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glScalef(0.5f, 0.25f, 1.0f);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glTranslatef(1, 2, 3);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glRotatef(30, 0, 0, 1);
  // Each of the three matrix stacks holds a distinct non-identity matrix, so a stack that was not
  // restored, or was restored from another stack, fails its own comparison.
  auto texture = matrix(GL_TEXTURE_MATRIX), projection = matrix(GL_PROJECTION_MATRIX),
       modelview = matrix(GL_MODELVIEW_MATRIX);
  glBlendFunc(GL_ONE, GL_ONE);
  glClearColor(0.1f, 0.2f, 0.3f, 0.4f);
  // Going in with projection mode current checks that vanePushall leaves modelview current no
  // matter the mode before it.
  glMatrixMode(GL_PROJECTION);  // a mode other than modelview going in

  vanePushall();
  EXPECT_EQ(geti(GL_MATRIX_MODE), GL_MODELVIEW);
  // The attributes take exactly one level of the attribute stack, which vanePopall must take off
  // again, back to depth 0.
  EXPECT_EQ(geti(GL_ATTRIB_STACK_DEPTH), 1);

  // Change everything, saved or not.
  vaneRendermode(RF_ALPHA | RF_NOCULL | RF_NODEPTH | RF_FLAT);
  glEnable(GL_FOG);
  glEnable(GL_TEXTURE_2D);
  glColor4f(0.5f, 0.5f, 0.5f, 0.5f);
  glViewport(1, 2, 3, 4);
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glClearColor(1, 1, 1, 1);
  glMatrixMode(GL_TEXTURE);

  vanePopall();
  // Modelview is current after the pop even though texture mode was selected just before it.
  EXPECT_EQ(geti(GL_MATRIX_MODE), GL_MODELVIEW);
  EXPECT_EQ(geti(GL_ATTRIB_STACK_DEPTH), 0);
  EXPECT_EQ(matrix(GL_TEXTURE_MATRIX), texture);
  EXPECT_EQ(matrix(GL_PROJECTION_MATRIX), projection);
  EXPECT_EQ(matrix(GL_MODELVIEW_MATRIX), modelview);
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_FALSE(glIsEnabled(GL_BLEND)) << "the blend enable is saved";
  EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
  // RF_ALPHA's GL_GREATER outlives the pop, and so do its blend source and the white clear colour.
  // Only the enables, shading, depth mask, colour, viewport and matrices come back.
  EXPECT_EQ(geti(GL_ALPHA_TEST_FUNC), GL_GREATER) << "the alpha function is not saved";
  EXPECT_FALSE(glIsEnabled(GL_FOG));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_EQ(geti(GL_SHADE_MODEL), GL_SMOOTH);
  EXPECT_EQ(geti(GL_DEPTH_WRITEMASK), GL_TRUE);
  EXPECT_EQ(getf4(GL_CURRENT_COLOR), (std::array<GLfloat, 4>{1, 1, 1, 1}));
  EXPECT_EQ(viewport(), (Rect{0, 60, 640, 360}));
  EXPECT_EQ(geti(GL_BLEND_SRC), GL_SRC_ALPHA) << "the blend function is not saved";
  EXPECT_EQ(getf4(GL_COLOR_CLEAR_VALUE), (std::array<GLfloat, 4>{1, 1, 1, 1}))
      << "the clear colour is not saved";
}

// ---- projections and cameras -------------------------------------------------------------------

TEST_F(State, OrthoIsTheSquareOnTheViewport) {
  // Spoils the texture matrix, so the check below shows vaneOrtho resets it too.
  glMatrixMode(GL_TEXTURE);
  glScalef(2, 2, 2);
  vaneOrtho();
  EXPECT_EQ(geti(GL_MATRIX_MODE), GL_MODELVIEW);
  EXPECT_EQ(viewport(), (Rect{0, 60, 640, 360}));
  EXPECT_EQ(matrix(GL_TEXTURE_MATRIX), identity());
  EXPECT_EQ(matrix(GL_PROJECTION_MATRIX), identity()) << "glOrtho(-1, 1, -1, 1, 1, -1)";
  EXPECT_EQ(matrix(GL_MODELVIEW_MATRIX), identity());
}

TEST_F(State, DefaultCameraLooksAtTheOrigin) {
  // Reads the Camera as 16 consecutive floats. This only works while Camera is exactly 16 packed
  // floats in the order the expected array lists: the distance stored as z = -5, then among the
  // rest 0.1, 1000 and a 90 degree field.
  Camera camera = vaneDefaultcamera(5.0f);
  const float expected[16] = {0, 0, -5, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.1f, 1000, 90, 0};
  EXPECT_EQ(std::vector<float>(reinterpret_cast<float*>(&camera),
                               reinterpret_cast<float*>(&camera) + 16),
            std::vector<float>(expected, expected + 16));

  vaneSetcamera(camera);
  EXPECT_EQ(geti(GL_MATRIX_MODE), GL_MODELVIEW);
  auto mv = matrix(GL_MODELVIEW_MATRIX);
  auto pr = matrix(GL_PROJECTION_MATRIX);
  std::array<GLdouble, 16> mvd, prd;
  for (int i = 0; i < 16; i++) mvd[i] = mv[i], prd[i] = pr[i];
  // The letterbox rectangle is written out by hand, so gluProject maps into window pixels just as
  // GL does.
  GLint vp[4] = {0, 60, 640, 360};
  GLdouble x, y, z;
  // The origin lands in the middle of the letterbox.
  gluProject(0, 0, 0, mvd.data(), prd.data(), vp, &x, &y, &z);
  EXPECT_NEAR(x, 320, 1e-3);
  EXPECT_NEAR(y, 240, 1e-3);
  // A 90 degree field of view: at distance 5, y = 5 reaches the top edge; the picture is 16:9.
  gluProject(0, 5, 0, mvd.data(), prd.data(), vp, &x, &y, &z);
  // With a 90 degree field, tan 45° = 1, so at distance 5 a height of 5 reaches the edge: 240 +
  // 180 = 420. The 640 x 360 viewport is 16:9, so x = 5 x 16/9 reaches the side edge.
  EXPECT_NEAR(y, 420, 1e-2);
  gluProject(5 * 16.0 / 9.0, 0, 0, mvd.data(), prd.data(), vp, &x, &y, &z);
  EXPECT_NEAR(x, 0, 1e-2) << "looking down +z, +x is on the left";
}

TEST_F(State, PerspectiveShiftAndRoll) {
  // Field 90, shift 0.5 across and -0.25 up, near 1, far 100, roll 90 degrees. The shifts move the
  // centre by half the viewport's half sizes: x = 320 + 160 = 480, and y = 240 - 45 = 195.
  vanePerspective(90, 0.5f, -0.25f, 1, 100, 90);
  auto pr = matrix(GL_PROJECTION_MATRIX);
  auto mv = matrix(GL_MODELVIEW_MATRIX);
  EXPECT_EQ(mv, identity());
  std::array<GLdouble, 16> mvd, prd;
  for (int i = 0; i < 16; i++) mvd[i] = mv[i], prd[i] = pr[i];
  GLint vp[4] = {0, 60, 640, 360};
  GLdouble x, y, z;
  gluProject(0, 0, -10, mvd.data(), prd.data(), vp, &x, &y, &z);
  EXPECT_NEAR(x, 320 + 0.5 * 320, 1e-2) << "shift x moves the picture by half a viewport";
  EXPECT_NEAR(y, 240 - 0.25 * 180, 1e-2);
  // Rolled by 90 degrees before the shift: a point up the y axis appears to the left, at
  // 1 / (10 x 16/9) of the half width, and at the centre's height.
  gluProject(0, 1, -10, mvd.data(), prd.data(), vp, &x, &y, &z);
  // At distance 10 the half height is 10 and the half width 10 x 16/9. The roll turns the unit up
  // the y axis into -1 across, which is 1 / (10 x 16/9) of the half width to the left, still
  // measured from the shifted centre.
  EXPECT_NEAR(x, 320 * (1 + 0.5 - 1 / (10 * 16.0 / 9.0)), 1e-2);
  EXPECT_NEAR(y, 240 - 0.25 * 180, 1e-2);
}

// ---- textures and overlay helpers --------------------------------------------------------------

TEST_F(State, BindtextureQuadAndScale) {
  // 2 x 2 texels: red, green on row 0 (t = 0), blue, white on row 1.
  const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  GLuint name;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
  // The texture's own TF_NOMIPMAP combined with the TF_NEAREST passed to the bind gives a nearest,
  // unmipmapped minifying filter. The texture has only level 0.
  Texture texture{name, 1, 1, 1, 2, 2, TF_NOMIPMAP};

  vaneResetstate(colblack);
  vaneOverlaymode(0);
  // Unit 2 is made active with texturing on, to show that the bind turns the extra units off and
  // returns to unit 0.
  vanegl::glActiveTextureARB(GL_TEXTURE2_ARB);
  glEnable(GL_TEXTURE_2D);  // units 1 to 3 are switched off by the bind
  vaneBindtexture(&texture, TF_NEAREST);
  EXPECT_EQ(geti(GL_ACTIVE_TEXTURE_ARB), GL_TEXTURE0_ARB);
  EXPECT_EQ(geti(GL_MATRIX_MODE), GL_MODELVIEW);
  vanegl::glActiveTextureARB(GL_TEXTURE2_ARB);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  vanegl::glActiveTextureARB(GL_TEXTURE0_ARB);
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  GLint filter = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
  EXPECT_EQ(filter, GL_NEAREST) << "the texture's own TF_NOMIPMAP is ORed in";
  GLint envmode = 0;
  glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &envmode);
  EXPECT_EQ(envmode, GL_MODULATE);
  std::array<GLfloat, 4> envcolour{};
  glGetTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, envcolour.data());
  EXPECT_EQ(envcolour, (std::array<GLfloat, 4>{1, 1, 1, 1}));

  vaneQuad();
  gltest::Frame f = gltest::readframe(width, height);
  show(f, "state-quad");
  auto rgb = [&](int x, int y) {
    const uint8_t* p = f.at(x, y);
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  // The quad fills the letterbox with coordinates 0..1, so each quarter of the viewport shows one
  // texel. Rows 100 and 380 fall inside rows 60 to 419.
  EXPECT_EQ(rgb(100, 100), (std::array<int, 3>{255, 0, 0})) << "(0, 0) at the lower left";
  EXPECT_EQ(rgb(500, 100), (std::array<int, 3>{0, 255, 0}));
  EXPECT_EQ(rgb(100, 380), (std::array<int, 3>{0, 0, 255}));
  EXPECT_EQ(rgb(500, 380), (std::array<int, 3>{255, 255, 255}));
  EXPECT_EQ(rgb(320, 30), (std::array<int, 3>{0, 0, 0})) << "the bars stay black";

  // Scale 0.5 x 0.5: coordinates 0..1 cover only the red texel.
  texture.s = texture.t = 0.5f;
  vaneBindtexture(&texture, TF_NEAREST);
  auto tm = matrix(GL_TEXTURE_MATRIX);
  EXPECT_EQ(tm[0], 0.5f);
  EXPECT_EQ(tm[5], 0.5f);
  EXPECT_EQ(tm[10], 1.0f);
  vaneQuad();
  f = gltest::readframe(width, height);
  EXPECT_EQ(rgb(500, 380), (std::array<int, 3>{255, 0, 0}));

  vaneNotexture();
  EXPECT_EQ(geti(GL_ACTIVE_TEXTURE_ARB), GL_TEXTURE0_ARB);
  // Steps through units 0 to 3 by enum value. This relies on GL_TEXTURE0_ARB to GL_TEXTURE3_ARB
  // being consecutive numbers.
  for (GLenum unit = GL_TEXTURE0_ARB; unit <= GL_TEXTURE3_ARB; unit++) {
    vanegl::glActiveTextureARB(unit);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  }
  vanegl::glActiveTextureARB(GL_TEXTURE0_ARB);
  glDeleteTextures(1, &name);
}

// Lighting and texture generation are switched on first, so their checks show the overlay mode
// turns them off.
TEST_F(State, OverlaymodeState) {
  vaneResetstate(nullptr);
  glEnable(GL_LIGHTING);
  glEnable(GL_TEXTURE_GEN_S);
  vaneOverlaymode(RF_FLAT | RF_ADD);
  EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_EQ(geti(GL_DEPTH_WRITEMASK), GL_FALSE);
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  EXPECT_FALSE(glIsEnabled(GL_FOG));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
  EXPECT_FALSE(glIsEnabled(GL_NORMALIZE));
  // Overlay mode leaves smooth shading whatever RF_FLAT asks for.
  EXPECT_EQ(geti(GL_SHADE_MODEL), GL_SMOOTH) << "whatever RF_FLAT said";
  EXPECT_EQ(matrix(GL_PROJECTION_MATRIX), identity());
  EXPECT_EQ(viewport(), (Rect{0, 60, 640, 360}));
}

TEST_F(State, AlphafillWritesOnlyAlphaInTheViewport) {
  fillwindow(0.2f, 0.4f, 0.6f);
  vaneResetstate(nullptr);
  glEnable(GL_BLEND);
  // Only alpha is written, and only inside the viewport. The colour stays 0.2, 0.4, 0.6, which is
  // 51, 102, 153 in bytes, and alpha 0.5 is 127.5, so 128 within one. The bar rows keep the alpha
  // 1 of fillwindow. Blending ends disabled though it was on before and RF_ADD was passed.
  vaneAlphafill(0.5f, RF_ADD);
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  GLboolean mask[4];
  glGetBooleanv(GL_COLOR_WRITEMASK, mask);
  EXPECT_TRUE(mask[0] && mask[1] && mask[2] && mask[3]) << "colour mask restored";
  gltest::Frame f = gltest::readframe(width, height);
  const uint8_t* inside = f.at(320, 240);
  const uint8_t* bar = f.at(320, 20);
  EXPECT_EQ(inside[0], 51);
  EXPECT_EQ(inside[1], 102);
  EXPECT_EQ(inside[2], 153);
  EXPECT_NEAR(inside[3], 128, 1);
  EXPECT_EQ(bar[3], 255);
}

TEST_F(State, Fog) {
  const float colour[4] = {0.25f, 0.5f, 0.75f, 1.0f};
  vaneFog(colour, 10.0f, 200.0f);
  EXPECT_TRUE(glIsEnabled(GL_FOG));
  EXPECT_EQ(geti(GL_FOG_MODE), GL_LINEAR);
  GLfloat v = 0;
  glGetFloatv(GL_FOG_DENSITY, &v);
  EXPECT_EQ(v, 1.0f);
  glGetFloatv(GL_FOG_START, &v);
  EXPECT_EQ(v, 10.0f);
  glGetFloatv(GL_FOG_END, &v);
  EXPECT_EQ(v, 200.0f);
  EXPECT_EQ(getf4(GL_FOG_COLOR), (std::array<GLfloat, 4>{0.25f, 0.5f, 0.75f, 1.0f}));
  EXPECT_EQ(geti(GL_FOG_HINT), GL_DONT_CARE);
}

// Each named state call against GL's own reading of that state, one case a call.
TEST_F(State, NamedStateCallsSetWhatTheyName) {
  // Lambdas without captures convert to the plain function pointers stored here, so each case is a
  // name, an action and a check of GL's own state.
  struct Case {
    const char* name;
    void (*call)();
    bool (*holds)();
  };
  // Static storage lets the capture-free lambdas refer to the plane. Its y term -1 and w term 2
  // are what the clip plane check reads back.
  static const double plane[4] = {0.0, -1.0, 0.0, 2.0};
  const Case cases[] = {
      {"vaneUnit", [] { vaneUnit(2); },
       [] { return geti(GL_ACTIVE_TEXTURE_ARB) == GL_TEXTURE2_ARB; }},
      {"vaneClientunit", [] { vaneClientunit(3); },
       [] { return geti(GL_CLIENT_ACTIVE_TEXTURE_ARB) == GL_TEXTURE3_ARB; }},
      {"vaneMatrixmode", [] { vaneMatrixmode(GL_TEXTURE); },
       [] { return geti(GL_MATRIX_MODE) == GL_TEXTURE; }},
      {"vaneColormask", [] { vaneColormask(false, true, false, true); },
       [] {
         GLboolean m[4];
         glGetBooleanv(GL_COLOR_WRITEMASK, m);
         return !m[0] && m[1] && !m[2] && m[3];
       }},
      {"vaneBlendfunc", [] { vaneBlendfunc(GL_DST_ALPHA, GL_ONE_MINUS_SRC_COLOR); },
       [] {
         return geti(GL_BLEND_SRC) == GL_DST_ALPHA && geti(GL_BLEND_DST) == GL_ONE_MINUS_SRC_COLOR;
       }},
      {"vaneNofog", [] { glEnable(GL_FOG), vaneNofog(); }, [] { return !glIsEnabled(GL_FOG); }},
      {"vaneNolighting", [] { glEnable(GL_LIGHTING), vaneNolighting(); },
       [] { return !glIsEnabled(GL_LIGHTING); }},
      {"vaneNoalphatest", [] { glEnable(GL_ALPHA_TEST), vaneNoalphatest(); },
       [] { return !glIsEnabled(GL_ALPHA_TEST); }},
      {"vaneFogcolour keeps the mode",
       [] {
         const float haze[4] = {0.5f, 0.25f, 0.125f, 1.0f};
         const float black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
         vaneFog(haze, 3.0f, 30.0f);
         vaneFogcolour(black);
       },
       [] {
         GLfloat start = 0;
         glGetFloatv(GL_FOG_START, &start);
         return getf4(GL_FOG_COLOR) == std::array<GLfloat, 4>{0, 0, 0, 0} && start == 3.0f &&
                glIsEnabled(GL_FOG);
       }},
      {"vaneClipplane", [] { vaneClipplane(1, plane); },
       [] {
         GLdouble e[4];
         glGetClipPlane(GL_CLIP_PLANE1, e);
         return glIsEnabled(GL_CLIP_PLANE1) && !glIsEnabled(GL_CLIP_PLANE0) && e[1] == -1.0 &&
                e[3] == 2.0;
       }},
      {"vaneNoclipplane",
       [] { vaneClipplane(0, plane), vaneClipplane(4, plane), vaneNoclipplane(4); },
       [] { return glIsEnabled(GL_CLIP_PLANE0) && !glIsEnabled(GL_CLIP_PLANE4); }},
      {"vaneEnablearray on the client unit",
       [] { vaneClientunit(1), vaneEnablearray(GL_TEXTURE_COORD_ARRAY), vaneClientunit(0); },
       [] {
         // Array enables are per client unit. Enabling on unit 1 and switching back to 0 must
         // leave unit 0's texture coordinate array off and unit 1's on.
         bool unit0 = glIsEnabled(GL_TEXTURE_COORD_ARRAY);
         vaneClientunit(1);
         bool unit1 = glIsEnabled(GL_TEXTURE_COORD_ARRAY);
         return !unit0 && unit1;
       }},
      {"vaneDisablearrays",
       [] {
         // Arrays are enabled on client unit 0 and on unit 2. The check switches to unit 2, so
         // vaneDisablearrays must reach beyond the unit that was current when it was called.
         vaneEnablearray(GL_VERTEX_ARRAY), vaneEnablearray(GL_COLOR_ARRAY);
         vaneClientunit(2), vaneEnablearray(GL_TEXTURE_COORD_ARRAY);
         vaneDisablearrays();
       },
       [] {
         bool off = !glIsEnabled(GL_VERTEX_ARRAY) && !glIsEnabled(GL_COLOR_ARRAY);
         vaneClientunit(2);
         off = off && !glIsEnabled(GL_TEXTURE_COORD_ARRAY);
         return off;
       }},
  };
  for (const Case& c : cases) {
    // Each case starts from the reset state with every array off, so no case inherits another's
    // enables.
    vaneResetstate(nullptr);
    vaneDisablearrays();
    c.call();
    EXPECT_TRUE(c.holds()) << c.name;
    // Puts back the unit, client unit, matrix mode and colour mask that cases change, so each
    // check reads only its own case's effect.
    vaneUnit(0);
    vaneClientunit(0);
    vaneMatrixmode(GL_MODELVIEW);
    vaneColormask(true, true, true, true);
  }
  // Catches a GL error raised by any case, including one from a selector out of range.
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// What a draw changes between a push and its pop is gone after it, server and client groups
// alike.
TEST_F(State, AttributePushesComeBackAtTheirPops) {
  const float haze[4] = {0.5f, 0.25f, 0.125f, 1.0f};
  const float black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  vaneResetstate(nullptr);
  vaneDisablearrays();
  vaneFog(haze, 3.0f, 30.0f);
  // The fog state is saved after vaneFog set it, so the pop must bring back the haze colour and
  // the enable, not GL's initial fog.
  vanePushattrib(GL_FOG_BIT);
  vanePushclientattrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  vaneFogcolour(black);
  vaneNofog();
  vaneEnablearray(GL_NORMAL_ARRAY);
  // Pops run in the reverse order of their pushes, client group first, and each restores only its
  // own group.
  vanePopclientattrib();
  vanePopattrib();
  EXPECT_EQ(getf4(GL_FOG_COLOR), (std::array<GLfloat, 4>{0.5f, 0.25f, 0.125f, 1.0f}));
  EXPECT_TRUE(glIsEnabled(GL_FOG));
  EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The colour buffer cleared to transparent black across the whole window, the depth kept.
TEST_F(State, ClearcolourClearsColourAloneEverywhere) {
  // The depth buffer is set to 0.5 everywhere, to show below that vaneClearcolour leaves depth
  // alone.
  fillwindow(0.2f, 0.4f, 0.6f);
  glClearDepth(0.5);
  glClear(GL_DEPTH_BUFFER_BIT);
  vaneResetstate(nullptr);
  // A 16 x 16 viewport, yet the clear reaches the window's far corner and the bars, since glClear
  // is not bounded by the viewport.
  glViewport(0, 0, 16, 16);
  vaneClearcolour();
  gltest::Frame f = gltest::readframe(width, height);
  for (const uint8_t* p : {f.at(320, 240), f.at(320, 20), f.at(630, 470)})
    EXPECT_EQ((std::array<uint8_t, 4>{p[0], p[1], p[2], p[3]}),
              (std::array<uint8_t, 4>{0, 0, 0, 0}));
  GLfloat depth = 0;
  glReadPixels(320, 240, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
  EXPECT_NEAR(depth, 0.5f, 1e-3f);
  // Puts the clear depth back to GL's initial 1.0 for tests that clear depth later in the same
  // context.
  glClearDepth(1.0);
}
