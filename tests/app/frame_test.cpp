// A frame of the demo: it draws the picture of the music clock's time without a GL error and
// swaps it to the front, and the check after the swap ends the program with the name of the first
// pending GL error.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <string>

#include "app/app.h"
#include "core/core.h"
#include "core/window.h"
#include "tests/support/gl_fixture.h"
#include "tests/support/scene_fixture.h"

namespace {

const std::string BOX = "Nimbrel NBR-04: Ondrisk: ";

// A frame draws the demo's picture: the assets of the precalc are made first.
class Frame : public scenetest::Scene<640, 360> {};

TEST_F(Frame, NoErrorNoEnd) {
  while (glGetError() != GL_NO_ERROR) {
  }
  demo_frame();
  vaneCheckglerror();
  // Without music the clock reads 0: the title's first frame, black while the music is silent,
  // was swapped to the front.
  gltest::Frame front = gltest::readframe(width, height, GL_FRONT);
  EXPECT_EQ(front.at(10, 10)[0], 0);
  EXPECT_EQ(front.at(10, 10)[3], 255);
}

// The check after a frame's swap, on a small context of its own (a whole frame in each death
// test's child would be slow).
class Glerror : public gltest::Context<64, 64> {};

TEST_F(Glerror, AnErrorEndsTheProgramWithItsName) {
  struct Case {
    void (*raise)();
    const char* name;
  };
  const Case cases[] = {
      {[] { glEnable(0x7fff); }, "GL_INVALID_ENUM"},
      {[] { glLineWidth(-1.0f); }, "GL_INVALID_VALUE"},
      {[] { glEnd(); }, "GL_INVALID_OPERATION"},
      {[] { for (int i = 0; i < 100; i++) glPushMatrix(); }, "GL_STACK_OVERFLOW"},
      {[] { glMatrixMode(GL_MODELVIEW); glPopMatrix(); }, "GL_STACK_UNDERFLOW"},
      // Only the first pending error is reported.
      {[] { glLineWidth(-1.0f); glEnable(0x7fff); }, "GL_INVALID_VALUE"},
  };
  for (const Case& c : cases) {
    EXPECT_EXIT(
        {
          c.raise();
          vaneSwap();
          vaneCheckglerror();
        },
        ::testing::ExitedWithCode(0), "^" + BOX + c.name + "\n$");
  }
}

}  // namespace
