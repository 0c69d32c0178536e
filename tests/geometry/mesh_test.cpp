// Mesh model and drawing: smooth normals, the compiled display list, array draws that leave no
// state behind, and the eye-space transform.
#include "geometry/mesh.h"

#include <GL/glext.h>

#include <cmath>
#include <vector>

#include "core/core.h"
#include "render/progress.h"
#include "render/state.h"
#include "tests/support/release.h"
#include "tests/support/rendertex.h"

namespace {

// The GL state a draw must give back: enables, functions, matrices, arrays, units.
struct Glstate {
  // One entry per query, in the order they are read: the 22 enums of the first loop, then the
  // texture coordinate array flag of client units 0 to 3.
  std::vector<GLint> ints;
  std::vector<GLfloat> floats;
  // The defaulted comparison compares both vectors element by element, so a single differing
  // enable, matrix entry or unit flag fails the test.
  bool operator==(const Glstate&) const = default;
};

Glstate capture() {
  Glstate s;
  for (GLenum e : {GL_BLEND, GL_CULL_FACE, GL_DEPTH_TEST, GL_ALPHA_TEST, GL_LIGHTING,
                   GL_TEXTURE_2D, GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY,
                   GL_TEXTURE_COORD_ARRAY, GL_DEPTH_WRITEMASK, GL_CULL_FACE_MODE, GL_DEPTH_FUNC,
                   GL_SHADE_MODEL, GL_MATRIX_MODE, GL_ACTIVE_TEXTURE_ARB,
                   GL_CLIENT_ACTIVE_TEXTURE_ARB, GL_MODELVIEW_STACK_DEPTH,
                   GL_PROJECTION_STACK_DEPTH, GL_ATTRIB_STACK_DEPTH,
                   GL_CLIENT_ATTRIB_STACK_DEPTH, GL_VERTEX_ARRAY_SIZE}) {
    // A value the query leaves unwritten stays -1 in both captures and so still compares equal.
    GLint v = -1;
    glGetIntegerv(e, &v);
    s.ints.push_back(v);
  }
  // GL_CURRENT_COLOR fills only 4 of the 16 floats; the other 12 stay zero from the initializer,
  // so each query adds exactly 16 entries.
  for (GLenum e : {GL_MODELVIEW_MATRIX, GL_PROJECTION_MATRIX, GL_CURRENT_COLOR}) {
    GLfloat m[16] = {};
    glGetFloatv(e, m);
    s.floats.insert(s.floats.end(), m, m + 16);
  }
  // Reading a unit's array flag means making that unit client-active, so the loop changes the
  // state it records; the next line restores the unit saved at index 16, the 17th enum of the
  // first list.
  for (int unit = 0; unit < 4; unit++) {
    vanegl::glClientActiveTextureARB(GL_TEXTURE0_ARB + unit);
    GLint v = -1;
    glGetIntegerv(GL_TEXTURE_COORD_ARRAY, &v);
    s.ints.push_back(v);
  }
  vanegl::glClientActiveTextureARB(GLenum(s.ints[16]));  // back to the unit that was active
  return s;
}

// Two triangles folded along the x axis like a half-open book: one in y = 0 facing +y, one in
// z = 0 facing +z; vertex 0 shared, vertex 4 at the same place as vertex 1 but not merged.
const float bookpositions[] = {0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 1, 0, 1, 0, 0};
// The second face uses vertex 4 where the first uses vertex 1. Face 0 has the normal
// (1,0,0)x(0,0,-1) = (0,1,0), face 1 has (1,0,0)x(0,1,0) = (0,0,1). Only vertex 0 sums both,
// giving (0,1,1), which normalizes to (0,s,s).
const int32_t bookfaces[] = {0, 1, 2, 0, 4, 3};

class Meshes : public gltest::Context<64, 64> {
 protected:
  void SetUp() override {
    rendertex::clearwindow(64, 64);
  }
};

}  // namespace

TEST(Normals, SumUnitFaceNormalsOfTheFacesThatUseEachVertex) {
  float n[15];
  vaneNormals(bookpositions, bookfaces, 5, 2, n);
  const float s = std::sqrt(0.5f);
  // Vertices 1 and 2 see only face 0, vertices 3 and 4 only face 1, so they keep a single face
  // normal even though vertices 1 and 4 share a position.
  const float want[15] = {0, s, s, 0, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1};
  for (int i = 0; i < 15; i++) EXPECT_NEAR(n[i], want[i], 1e-6) << i;

  // Area does not weigh: a large and a small face at right angles still give the diagonal.
  const float pos[] = {0, 0, 0, 100, 0, 0, 0, 0, -100, 0, 0.01f, 0, 0.01f, 0, 0};
  const int32_t faces[] = {0, 1, 2, 0, 4, 3};
  // The faces differ in area by a factor of 10^8, yet equal y and z components show that each face
  // adds a unit normal.
  vaneNormals(pos, faces, 5, 2, n);
  EXPECT_NEAR(n[1], n[2], 1e-6);
}

TEST_F(Meshes, BuildKeepsArraysByReferenceAndCountsOneProgressStep) {
  int32_t before = progresscount;
  Mesh* m = vaneBuildmesh(bookfaces, bookpositions, nullptr, 5, 2);
  EXPECT_EQ(progresscount, before + 1);
  // The mesh stores the caller's pointers rather than copies, so the arrays must stay alive while
  // the mesh is used.
  EXPECT_EQ(m->positions, bookpositions);
  EXPECT_EQ(m->faces, bookfaces);
  EXPECT_EQ(m->texcoords, nullptr);
  EXPECT_EQ(m->vertexcount, 5);
  EXPECT_EQ(m->facecount, 2);
  EXPECT_NE(m->eyepositions, nullptr);
  // normals[4] is vertex 1's y and normals[14] is vertex 4's z: the unmerged twins get different
  // normals.
  EXPECT_NEAR(m->normals[4], 1.0f, 1e-6);
  EXPECT_NEAR(m->normals[14], 1.0f, 1e-6);
  EXPECT_TRUE(glIsList(m->list));
  fixtures::release(m);
}

TEST_F(Meshes, DrawmeshLeavesNoStateBehind) {
  const float pos[] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
  const float tex[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
  const int32_t faces[] = {0, 1, 2, 0, 2, 3};
  Mesh* m = vaneBuildmesh(faces, pos, tex, 4, 2);
  vaneOrtho();
  glColor4f(0.25f, 0.5f, 0.75f, 1);
  // The capture is taken after the colour is set, so a draw that changes the current colour is
  // caught too.
  Glstate before = capture();
  vaneDrawmesh(m, RF_ADD | RF_NOCULL | RF_NODEPTH | RF_FLAT);
  EXPECT_EQ(capture(), before);
  gltest::Frame f = gltest::readframe(64, 64);
  // The expected bytes are 0.25, 0.5 and 0.75 times 255, rounded: 63.75, 127.5 and 191.25 become
  // 64, 128 and 191.
  rendertex::expectpixel(f, 32, 32, 64, 128, 191);

  before = capture();
  vaneDrawarrays(pos, m->normals, tex, nullptr, faces, 4, 2, RF_ALPHA | RF_CULLFRONT);
  EXPECT_EQ(capture(), before);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  fixtures::release(m);
}

TEST_F(Meshes, WithoutTexcoordsEveryVertexSeesTheCurrentCoordinate) {
  // A 2 x 1 texture, red then green; the current texture coordinate picks green.
  Texture* t = rendertex::make(2, 1, {255, 0, 0, 255, 0, 255, 0, 255}, 1, 1, TF_NEAREST);
  const float pos[] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
  const int32_t faces[] = {0, 1, 2, 0, 2, 3};
  const float tex[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
  Mesh* m = vaneBuildmesh(faces, pos, nullptr, 4, 2);
  Mesh* tm = vaneBuildmesh(faces, pos, tex, 4, 2);  // (the progress step draws: build first)
  vaneOrtho();
  vaneBindtexture(t, 0);
  glColor4f(1, 1, 1, 1);
  // With nearest filtering on a 2-texel row, u = 0.75 falls in texel 1, which is green. The
  // texture is one texel high, so v has no effect.
  glTexCoord2f(0.75f, 0.5f);
  vaneDrawmesh(m, RF_NODEPTH);
  gltest::Frame f = gltest::readframe(64, 64);
  rendertex::expectpixel(f, 5, 5, 0, 255, 0);
  rendertex::expectpixel(f, 60, 60, 0, 255, 0);

  // With texture coordinates the texture spans the quad.
  vaneDrawmesh(tm, RF_NODEPTH);
  f = gltest::readframe(64, 64);
  // With per-vertex coordinates, u runs from 0 at the left edge to 1 at the right, so the pixel
  // near the left is red.
  rendertex::expectpixel(f, 5, 5, 255, 0, 0);
  rendertex::expectpixel(f, 60, 60, 0, 255, 0);
  fixtures::release(t);
  fixtures::release(m);
  fixtures::release(tm);
}

TEST_F(Meshes, DisplayListHoldsTheGeometryOfBuildTime) {
  float pos[] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
  const int32_t faces[] = {0, 1, 2, 0, 2, 3};
  Mesh* m = vaneBuildmesh(faces, pos, nullptr, 4, 2);
  // Shrinking the positions to a tenth would leave the corner pixel checked below unlit if the
  // draw read the arrays again.
  for (float& p : pos) p *= 0.1f;  // changed after the build
  vaneOrtho();
  vaneNotexture();
  glColor4f(1, 1, 1, 1);
  vaneDrawmesh(m, RF_NODEPTH);
  gltest::Frame f = gltest::readframe(64, 64);
  rendertex::expectpixel(f, 2, 2, 255, 255, 255);
  fixtures::release(m);
}

TEST_F(Meshes, DrawarraysTakesColoursAndNormals) {
  const float pos[] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
  const float rgba[] = {1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 1};
  const int32_t faces[] = {0, 1, 2, 0, 2, 3};
  vaneOrtho();
  vaneNotexture();
  vaneDrawarrays(pos, nullptr, nullptr, rgba, faces, 4, 2, RF_NODEPTH);
  gltest::Frame f = gltest::readframe(64, 64);
  // Vertices 0 and 1 are red and 2 and 3 are blue. The rows beside those edges are already
  // slightly interpolated toward the other colour, hence the tolerance of 6.
  rendertex::expectpixel(f, 32, 1, 255, 0, 0, -1, 6);
  rendertex::expectpixel(f, 32, 62, 0, 0, 255, -1, 6);
}

TEST_F(Meshes, TransformTakesPointsIntoEyeSpace) {
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // The modelview is T*R*S, so (1,0,0) scales to (2,0,0), rotates to (0,2,0) and translates to
  // (1,4,-3), the first expected point.
  glTranslatef(1, 2, -3);
  glRotatef(90, 0, 0, 1);
  glScalef(2, 2, 2);
  const float src[] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1};
  float dst[12];
  vaneTransform(src, dst, 4);
  const float want[] = {1, 4, -3, -1, 2, -3, 1, 2, -1, -1, 4, -1};
  for (int i = 0; i < 12; i++) EXPECT_NEAR(dst[i], want[i], 1e-5) << i;
}

TEST_F(Meshes, DisablearraysSwitchesEveryArrayOffAndSelectsUnitZero) {
  for (int unit = 0; unit < 4; unit++) {
    vanegl::glClientActiveTextureARB(GL_TEXTURE0_ARB + unit);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  }
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  vaneDisablearrays();
  GLint client = 0;
  glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE_ARB, &client);
  EXPECT_EQ(client, GL_TEXTURE0_ARB);
  for (int unit = 0; unit < 4; unit++) {
    vanegl::glClientActiveTextureARB(GL_TEXTURE0_ARB + unit);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY)) << unit;
  }
  EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
  EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));
  EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
  // The checking loop leaves unit 3 client-active, so unit 0 is selected again before the next
  // test.
  vanegl::glClientActiveTextureARB(GL_TEXTURE0_ARB);
}
