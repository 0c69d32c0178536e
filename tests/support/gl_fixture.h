// Test support: a headless GL context of a chosen size on llvmpipe, frame read-back and PNG
// output, so that GL tests can check pixels and people can look at them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <GL/gl.h>
#include <gtest/gtest.h>

namespace gltest {

// An RGBA8 frame read back from the current GL frame buffer; row 0 is the bottom row (GL's
// order), so at(x, y) addresses window coordinates.
struct Frame {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  const uint8_t* at(int x, int y) const { return &rgba[(size_t(y) * width + x) * 4]; }
};

// Reads the given buffer (GL_BACK or GL_FRONT) of the current context.
Frame readframe(int width, int height, GLenum buffer = GL_BACK);

// Writes a frame as PNG, top row first, under the test-output folder of the build; returns the
// path written.
std::string writepng(const Frame& frame, const std::string& name);

// Opens an offscreen context of width x height (and samples, 0 or 4) for each test of a suite:
//   class MyTest : public gltest::Context<640, 480> {};
// The display globals are set as the start-up sets them for that size, on a 4:3 monitor for a
// 4:3 size (letterbox 0.75) and on a 16:9 one otherwise (letterbox 1.0), and the GL checks run,
// which fetch the multitexture entry points.
void opencontext(int width, int height, int samples);
void closecontext();

template <int W, int H, int SAMPLES = 0>
class Context : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { opencontext(W, H, SAMPLES); }
  static void TearDownTestSuite() { closecontext(); }
  static constexpr int width = W, height = H;
};

// A suite on its own W x H context whose tests each get one fresh texture name, bound to
// GL_TEXTURE_2D, and delete it afterwards with no GL error left pending.
template <int W, int H>
class Texturetest : public Context<W, H> {
 protected:
  void SetUp() override {
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
  }
  void TearDown() override {
    glDeleteTextures(1, &name);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  }
  GLuint name = 0;
};

}  // namespace gltest
