// Headless GL contexts for the tests.
#include "tests/support/gl_fixture.h"

#include <cstdio>

#include "app/headless.h"
#include "content/common/imageio.h"
#include "core/core.h"
#include "platform/platform.h"
#include "render/texture.h"

namespace gltest {

namespace {
// The suite has one surface at a time: opencontext sets it and closecontext clears it.
platform::Glsurface* surface = nullptr;
}

void opencontext(int width, int height, int samples) {
  // 640 x 480 gives 1920 = 1920, so it counts as 4:3; every other size, such as 1280 x 720, is
  // treated as 16:9.
  const float aspect = width * 3 == height * 4 ? 4.0f / 3.0f : 16.0f / 9.0f;
  surface = demo_openheadless(width, height, aspect, samples);
  // On failure, the assertion returns from this function only, so the viewport is never set.
  ASSERT_NE(surface, nullptr) << "no offscreen GL context";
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
  // An alignment of 1 packs the rows tightly, so they match width * 4 bytes for any width; this
  // setting is still in effect after the call.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, f.rgba.data());
  return f;
}

std::string writepng(const Frame& frame, const std::string& name) {
  std::vector<uint8_t> flipped(frame.rgba.size());
  size_t row = size_t(frame.width) * 4;
  // Row y of the PNG takes GL row height - 1 - y, so the PNG starts with the top row.
  for (int y = 0; y < frame.height; y++)
    std::copy_n(&frame.rgba[size_t(frame.height - 1 - y) * row], row, &flipped[size_t(y) * row]);
  std::string path = std::string(ONDRISK_TEST_OUTPUT) + "/" + name + ".png";
  imageio::writepng(path, flipped.data(), frame.width, frame.height, 4);
  return path;
}

}  // namespace gltest
