// The headless context that every GL test draws on has the demo's pixel format.
#include "tests/support/gl_fixture.h"

class HeadlessContext : public gltest::Context<640, 480> {};

TEST_F(HeadlessContext, HasDemoPixelFormat) {
  GLint alpha = 0, depth = 0, stencil = 0;
  glGetIntegerv(GL_ALPHA_BITS, &alpha);
  glGetIntegerv(GL_DEPTH_BITS, &depth);
  glGetIntegerv(GL_STENCIL_BITS, &stencil);
  EXPECT_EQ(alpha, 8);
  EXPECT_GE(depth, 16);
  EXPECT_EQ(stencil, 0);
}

TEST_F(HeadlessContext, ClearReadsBack) {
  glClearColor(1.0f, 0.5f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  gltest::Frame f = gltest::readframe(width, height);
  EXPECT_EQ(f.at(10, 10)[0], 255);
  EXPECT_NEAR(f.at(10, 10)[1], 128, 1);
  EXPECT_EQ(f.at(639, 479)[2], 0);
  gltest::writepng(f, "headless-clear");
}
