// Generated textures, render targets and re-uploads, on a 640 x 480 window at the 4:3 choice
// (render targets 1024 x 512).
#include "render/texture.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <algorithm>
#include <cmath>

#include "core/core.h"
#include "core/math.h"
#include "render/progress.h"
#include "render/state.h"
#include "tests/support/gl_fixture.h"
#include "tests/support/texread.h"

namespace {

// Binds the name to GL_TEXTURE_2D, which stays bound afterwards, and reads the internal format of
// level 0; a failed query leaves the result at 0.
GLint internalformat(GLuint name) {
  GLint format = 0;
  glBindTexture(GL_TEXTURE_2D, name);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
  return format;
}

// Steps through the pixels four bytes at a time and compares each texel with the given one; an
// empty vector counts as a match.
bool allbytes(const std::vector<uint8_t>& rgba, std::array<uint8_t, 4> texel) {
  for (size_t i = 0; i < rgba.size(); i += 4)
    if (!std::equal(texel.begin(), texel.end(), rgba.begin() + i)) return false;
  return true;
}

}  // namespace

class Textures : public gltest::Context<640, 480> {
 protected:
  void SetUp() override { running = 0; }
  // Any GL error a test leaves pending fails that test, not the next one.
  void TearDown() override { EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)); }
};

TEST_F(Textures, SolidWithoutMipmapsKeepsOnlyCreationFlags) {
  // The count is taken just before the call, so the expectation counts only the steps this call
  // adds.
  int32_t steps = progresscount;
  Texture* t = vaneSolidtexture(4, 2, 10, 20, 30, 40, 2.0f, 3.0f, 0.5f,
                                TF_NOMIPMAP | TF_REFLECTION | TF_CLAMP | TF_NEAREST | RF_ALPHA);
  EXPECT_EQ(progresscount, steps + 1) << "one progress step";
  EXPECT_EQ(t->width, 4);
  EXPECT_EQ(t->height, 2);
  EXPECT_EQ(t->s, 2.0f);
  EXPECT_EQ(t->t, 3.0f);
  EXPECT_EQ(t->r, 0.5f);
  // Of the five flags passed in, only TF_NOMIPMAP and TF_REFLECTION are expected in the stored
  // flags.
  EXPECT_EQ(t->flags, TF_NOMIPMAP | TF_REFLECTION);
  EXPECT_EQ(texread::levels(t->name), 1);
  EXPECT_EQ(internalformat(t->name), GL_RGBA8);
  texread::Level l = texread::level(t->name, 0);
  EXPECT_EQ(l.width, 4);
  EXPECT_TRUE(allbytes(l.rgba, {10, 20, 30, 40}));
  delete t;
}

TEST_F(Textures, SolidAndBlankBuildTheSincChain) {
  Texture* white = vaneSolidtexture(2, 2, 255, 255, 255, 255, 1, 1, 1, 0);
  EXPECT_EQ(white->flags, 0);
  ASSERT_EQ(texread::levels(white->name), 2);
  // A box average of four white texels would stay at 255, so these lower values show that the
  // chain's level 1 comes from a wider filter.
  EXPECT_EQ(texread::level(white->name, 1).rgba, (std::vector<uint8_t>{211, 211, 211, 174}));

  Texture* blank = vaneBlanktexture(64, 16, 0.03125f, 0.03125f, 0.03125f, 0);
  EXPECT_EQ(blank->s, 0.03125f);
  // Each level halves both sides, but a side that reaches 1 stays at 1: 4 x 1 becomes 2 x 1 and
  // then 1 x 1, which gives seven levels.
  const int sizes[][2] = {{64, 16}, {32, 8}, {16, 4}, {8, 2}, {4, 1}, {2, 1}, {1, 1}};
  ASSERT_EQ(texread::levels(blank->name), 7);
  for (int i = 0; i < 7; i++) {
    texread::Level l = texread::level(blank->name, i);
    EXPECT_EQ(l.width, sizes[i][0]);
    EXPECT_EQ(l.height, sizes[i][1]);
    EXPECT_TRUE(allbytes(l.rgba, {0, 0, 0, 0})) << "level " << i;
  }
  Texture* flat = vaneBlanktexture(256, 128, 1, 1, 1, TF_NOMIPMAP);
  EXPECT_EQ(texread::levels(flat->name), 1);
  delete white;
  delete blank;
  delete flat;
}

TEST_F(Textures, NoiseGreysFrom180To254) {
  // The generator's state is copied before the call, so the loop can replay it: each step is state
  // * 69069 + 1, and the grey is 180 + (state >> 17) % 75.
  uint32_t state = randstate;
  Texture* t = vaneNoisetexture(256, 256, 180, 255, 2.0f, 2.0f, 1.0f, 0);
  EXPECT_EQ(t->s, 2.0f);
  EXPECT_EQ(t->t, 2.0f);
  EXPECT_EQ(texread::levels(t->name), 9) << "a full chain";
  texread::Level l = texread::level(t->name, 0);
  int lowest = 255, highest = 0;
  bool ordered = true;
  for (size_t i = 0; i < l.rgba.size(); i += 4) {
    ASSERT_EQ(l.rgba[i], l.rgba[i + 1]);
    ASSERT_EQ(l.rgba[i], l.rgba[i + 2]);
    ASSERT_EQ(l.rgba[i + 3], 255);
    lowest = std::min(lowest, int(l.rgba[i]));
    highest = std::max(highest, int(l.rgba[i]));
    // Texel by texel from the one generator, in order.
    state = state * 69069u + 1u;
    // (state >> 17) % 75 lies in 0..74, so each grey lies in 180..254 and is never 255.
    ordered = ordered && l.rgba[i] == 180 + int(state >> 17) % 75;
  }
  EXPECT_EQ(lowest, 180);
  EXPECT_EQ(highest, 254) << "never 255";
  EXPECT_TRUE(ordered);
  // After 65536 texels, the replayed state equals the global state only if the call took exactly
  // one draw for each texel.
  EXPECT_EQ(randstate, state) << "one draw per texel";
  delete t;
}

TEST_F(Textures, ScreenFormatFollowsTheFrameBuffer) {
  EXPECT_EQ(vaneScreenformat(), GL_RGBA8) << "8 bits in each of R, G, B, A";
}

TEST_F(Textures, ScreenTexture) {
  int32_t steps = progresscount;
  Texture* t = vaneScreentexture();
  EXPECT_EQ(progresscount, steps + 1);
  // The 640 x 480 window needs a 1024 x 512 target: s = 640 / 1024 = 0.625, and t = 0.703125 gives
  // 360 of 512 rows, which is 480 times the 4:3 letterbox of 0.75.
  EXPECT_EQ(t->width, 1024);
  EXPECT_EQ(t->height, 512);
  EXPECT_EQ(t->s, 0.625f);
  EXPECT_EQ(t->t, 0.703125f);
  EXPECT_EQ(t->r, 1.0f);
  EXPECT_EQ(t->flags, TF_CLAMP | TF_NOMIPMAP) << "stored as they are";
  EXPECT_EQ(texread::levels(t->name), 1);
  EXPECT_EQ(internalformat(t->name), GL_RGBA8);
  EXPECT_TRUE(allbytes(texread::level(t->name, 0).rgba, {0, 0, 0, 0}));

  // As the render target, the viewport is the copied area of the screen.
  rendertarget = t;
  vaneViewport();
  GLint vp[4];
  glGetIntegerv(GL_VIEWPORT, vp);
  EXPECT_EQ(vp[2], 640);
  EXPECT_EQ(vp[3], 360);
  rendertarget = nullptr;
  delete t;
}

TEST_F(Textures, ScreenPyramidHasNineLevels) {
  int32_t steps = progresscount;
  Texlist* list = vaneScreenpyramid();
  // This call takes no progress step, unlike vaneScreentexture.
  EXPECT_EQ(progresscount, steps) << "no progress step";
  const int sizes[][2] = {{1024, 512}, {512, 256}, {256, 128}, {128, 64}, {64, 32},
                          {32, 16},    {16, 8},    {8, 4},     {4, 2}};
  ASSERT_EQ(list->count, 9);
  for (int i = 0; i < 9; i++) {
    const Texture& t = list->textures[i];
    SCOPED_TRACE("level " + std::to_string(i));
    EXPECT_EQ(t.width, sizes[i][0]);
    EXPECT_EQ(t.height, sizes[i][1]);
    // Both sides halve together with the used area, so the share stays the same: at level 1, 320 x
    // 180 of 512 x 256 is still 0.625 x 0.703125.
    EXPECT_EQ(t.s, 0.625f) << "the full target's share on every level";
    EXPECT_EQ(t.t, 0.703125f);
    EXPECT_EQ(t.flags, TF_NOMIPMAP);
    texread::Level l = texread::level(t.name, 0);
    EXPECT_EQ(l.width, sizes[i][0]);
    EXPECT_EQ(l.height, sizes[i][1]);
    EXPECT_EQ(texread::levels(t.name), 1);
  }
  // The list's textures come from new[], so they are freed with delete[] before the list itself.
  delete[] list->textures;
  delete list;
}

TEST_F(Textures, ScreenListSizes) {
  int32_t steps = progresscount;
  const float colour[4] = {1, 1, 1, 0};
  Texlist* list = vaneScreenlist(4, colour);
  EXPECT_EQ(progresscount, steps);
  ASSERT_EQ(list->count, 4);
  // Texture size, then the used area.
  const int sizes[4][4] = {{1024, 512, 640, 360}, {512, 256, 320, 180}, {256, 128, 213, 120},
                           {256, 128, 160, 90}};
  for (int i = 0; i < 4; i++) {
    const Texture& t = list->textures[i];
    SCOPED_TRACE("texture " + std::to_string(i));
    EXPECT_EQ(t.width, sizes[i][0]);
    EXPECT_EQ(t.height, sizes[i][1]);
    EXPECT_EQ(t.s, float(sizes[i][2]) / float(sizes[i][0]));
    EXPECT_EQ(t.t, float(sizes[i][3]) / float(sizes[i][1]));
    EXPECT_EQ(t.flags, TF_NOMIPMAP);
    Texture target = t;
    rendertarget = &target;
    vaneViewport();
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    EXPECT_EQ(vp[2], sizes[i][2]);
    EXPECT_EQ(vp[3], sizes[i][3]);
    rendertarget = nullptr;
    // The colour 1, 1, 1, 0 is expected as the bytes 255, 255, 255, 0.
    EXPECT_TRUE(allbytes(texread::level(t.name, 0).rgba, {255, 255, 255, 0}));
  }
  delete[] list->textures;
  delete list;
}

TEST_F(Textures, UpdateReplacesLevelZeroOrTheBoxChain) {
  Texture* flat = vaneBlanktexture(4, 4, 0.5f, 0.5f, 1, TF_NOMIPMAP);
  std::vector<uint8_t> pixels(4 * 4 * 4, 77);
  // With TF_NOMIPMAP, the update replaces level 0 and adds no further levels.
  vaneUpdatetexture(flat, pixels.data());
  EXPECT_EQ(texread::levels(flat->name), 1);
  EXPECT_TRUE(allbytes(texread::level(flat->name, 0).rgba, {77, 77, 77, 77}));

  Texture* chained = vaneBlanktexture(16, 64, 1, 1, 1, 0);
  std::vector<uint8_t> ramp(16 * 64 * 4);
  // The texel index is i / 4, and its x is that index % 16, so each row runs from 0 to 240 in
  // steps of 16, with all four channels equal.
  for (size_t i = 0; i < ramp.size(); i++) ramp[i] = uint8_t(i / 4 % 16 * 16);
  // The ramp is kept apart from the buffer passed to the update, so the level 0 comparison uses
  // the values as they were first written.
  std::vector<uint8_t> buffer = ramp;
  vaneUpdatetexture(chained, buffer.data());
  // The bind leaves unit 0 active with the texture's scale in its matrix.
  GLint active = 0;
  glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
  EXPECT_EQ(active, GL_TEXTURE0_ARB);
  // 16 x 64 halves to 8 x 32, 4 x 16, 2 x 8, 1 x 4, 1 x 2 and 1 x 1, so the chain has seven
  // levels.
  EXPECT_EQ(texread::levels(chained->name), 7);
  EXPECT_EQ(texread::level(chained->name, 0).rgba, ramp);
  texread::Level l1 = texread::level(chained->name, 1);
  EXPECT_EQ(l1.width, 8);
  EXPECT_EQ(l1.height, 32);
  // The level 1 texel at (0, 0) is the rounded mean of source columns 0 and 1: (0 + 16 + 0 + 16 +
  // 2) >> 2 = 8. The texel at (7, 31) uses columns 14 and 15, which gives 232.
  EXPECT_EQ(l1.at(0, 0)[0], (0 + 16 + 0 + 16 + 2) >> 2);
  EXPECT_EQ(l1.at(7, 31)[0], (224 + 240 + 224 + 240 + 2) >> 2);
  delete flat;
  delete chained;
}

TEST_F(Textures, DisplayTexturesAreTheFirstTwoSteps) {
  int32_t steps = progresscount;
  GLuint before = 0;
  // A fresh name is taken first, so the two display textures are expected under the next two
  // names.
  glGenTextures(1, &before);
  vaneDisplaytextures();
  EXPECT_EQ(progresscount, steps + 2);
  for (GLuint name = before + 1; name <= before + 2; name++) {
    ASSERT_TRUE(glIsTexture(name));
    // 128 halves seven times to reach 1, which gives eight levels.
    EXPECT_EQ(texread::levels(name), 8) << "128 x 128 with its whole chain";
    texread::Level l = texread::level(name, 0);
    EXPECT_EQ(l.width, 128);
    EXPECT_EQ(l.height, 128);
    EXPECT_TRUE(allbytes(l.rgba, {0, 0, 0, 0}));
  }
}
