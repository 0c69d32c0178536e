// The precalc progress bar in a 640 x 480 window at the 4:3 choice: the letterbox viewport is
// (0, 60, 640, 360), so the bar spans rows 231 to 248 (5 % of 360, centred on row 240) and grows
// from column 0.
#include "render/progress.h"

#include "core/core.h"
#include "tests/support/gl_fixture.h"

namespace {

bool white(const gltest::Frame& f, int x, int y) {
  const uint8_t* p = f.at(x, y);
  return p[0] == 255 && p[1] == 255 && p[2] == 255;
}
bool black(const gltest::Frame& f, int x, int y) {
  const uint8_t* p = f.at(x, y);
  return p[0] == 0 && p[1] == 0 && p[2] == 0;
}
// The rightmost white column of the bar's middle row, -1 when empty.
int barend(const gltest::Frame& f) {
  int end = -1;
  for (int x = 0; x < f.width; x++)
    if (white(f, x, 240)) end = x;
  return end;
}

// Writes a frame for people to look at, alpha set opaque (the cleared window has alpha 0).
void show(gltest::Frame f, const char* name) {
  for (size_t i = 3; i < f.rgba.size(); i += 4) f.rgba[i] = 255;
  gltest::writepng(f, name);
}

}  // namespace

class ProgressBar : public gltest::Context<640, 480> {
 protected:
  void SetUp() override { running = 0; }
  void TearDown() override {
    running = 0;
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  }
};

// Runs first in this program: the count starts at 0 and each step draws the count before it.
TEST_F(ProgressBar, FiftyFourStepsFromEmptyToAlmostFull) {
  ASSERT_EQ(progresscount, 0);
  for (int step = 0; step < PROGRESS_STEPS; step++) {
    vaneProgress();
    EXPECT_EQ(progresscount, step + 1);
    gltest::Frame f = gltest::readframe(width, height, GL_FRONT);
    // count / 54 of the width: the bar's right edge at 640 x count / 54.
    int expected = int(640.0f * float(step) / 54.0f + 0.5f) - 1;
    EXPECT_NEAR(barend(f), expected, 1) << "step " << step;
    if (step == 27) show(f, "progress-half");
  }
  EXPECT_EQ(progresscount, 54);
}

TEST_F(ProgressBar, BarInTheLetterbox) {
  progresscount = 27;  // x = 0: the left half of the viewport
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  vaneProgress();
  gltest::Frame f = gltest::readframe(width, height, GL_FRONT);
  for (int y : {231, 240, 248}) {
    EXPECT_TRUE(white(f, 0, y)) << y;
    EXPECT_TRUE(white(f, 319, y)) << y;
    EXPECT_TRUE(black(f, 320, y)) << y;
  }
  EXPECT_TRUE(black(f, 100, 230));
  EXPECT_TRUE(black(f, 100, 249));
  EXPECT_TRUE(black(f, 100, 10)) << "the whole window is cleared first";
  EXPECT_EQ(f.at(600, 470)[3], 0) << "cleared to (0, 0, 0, 0)";
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  GLint source = 0;
  glGetIntegerv(GL_BLEND_SRC, &source);
  EXPECT_EQ(source, GL_ONE);
  EXPECT_EQ(progresscount, 28);
}

TEST_F(ProgressBar, NothingOnceRunning) {
  int before = progresscount;
  glClearColor(0, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  running = 1;
  vaneProgress();
  EXPECT_EQ(progresscount, before);
  gltest::Frame f = gltest::readframe(width, height, GL_BACK);
  EXPECT_EQ(f.at(10, 240)[2], 255);
  EXPECT_EQ(f.at(10, 240)[0], 0);
}
