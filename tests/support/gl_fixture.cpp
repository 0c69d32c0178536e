// Headless GL contexts for the tests.
#include "tests/support/gl_fixture.h"

#include <cstdio>

#include "app/display.h"
#include "app/glcaps.h"
#include "assets/texture.h"
#include "content/common/imageio.h"
#include "platform/platform.h"

namespace gltest {

namespace {
platform::Glsurface* surface = nullptr;
}

void opencontext(int width, int height, int samples) {
  surface = platform::glsurface_open(width, height, samples);
  ASSERT_NE(surface, nullptr) << "no offscreen GL context";
  screenwidth = width;
  screenheight = height;
  letterbox = width * 3 == height * 4 ? 0.75f : 1.0f;
  aspect = letterbox * 16.0f / 9.0f;
  targetwidth = vanePow2(screenwidth);
  targetheight = vanePow2(int(float(screenheight) * letterbox));
  vanegl::glMultiTexCoord2fARB =
      reinterpret_cast<PFNGLMULTITEXCOORD2FARBPROC>(vaneGetproc("glMultiTexCoord2fARB"));
  vanegl::glActiveTextureARB =
      reinterpret_cast<PFNGLACTIVETEXTUREARBPROC>(vaneGetproc("glActiveTextureARB"));
  vanegl::glClientActiveTextureARB =
      reinterpret_cast<PFNGLCLIENTACTIVETEXTUREARBPROC>(vaneGetproc("glClientActiveTextureARB"));
  clampmode = GL_CLAMP_TO_EDGE;
  glViewport(0, 0, width, height);
}

void closecontext() {
  platform::glsurface_close(surface);
  surface = nullptr;
}

Frame readframe(int width, int height, GLenum buffer) {
  Frame f;
  f.width = width;
  f.height = height;
  f.rgba.resize(size_t(width) * height * 4);
  glReadBuffer(buffer);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, f.rgba.data());
  return f;
}

std::string writepng(const Frame& frame, const std::string& name) {
  std::vector<uint8_t> flipped(frame.rgba.size());
  size_t row = size_t(frame.width) * 4;
  for (int y = 0; y < frame.height; y++)
    std::copy_n(&frame.rgba[size_t(frame.height - 1 - y) * row], row, &flipped[size_t(y) * row]);
  std::string path = std::string(ONDRISK_TEST_OUTPUT) + "/" + name + ".png";
  imageio::writepng(path, flipped.data(), frame.width, frame.height, 4);
  return path;
}

}  // namespace gltest
