// The precalc progress bar, drawn into a 640 x 480 window at the 4:3 choice.
#include "assets/progress.h"

#include "app/shell.h"
#include "tests/support/gl_fixture.h"

class ProgressBar : public gltest::Context<640, 480> {};

TEST_F(ProgressBar, Probe) {
  progresscount = 27;
  vaneProgress();
  gltest::Frame back = gltest::readframe(width, height, GL_BACK);
  gltest::Frame front = gltest::readframe(width, height, GL_FRONT);
  printf("back %d front %d\n", back.at(10, 240)[0], front.at(10, 240)[0]);
}
