// Scenes under test: see scene_fixture.h.
#include "tests/support/scene_fixture.h"

#include "app/shell.h"
#include "assets/setup.h"
#include "assets/texture.h"

namespace scenetest {

void setupassets() {
  vaneDisplaytextures();
  vaneSetupassets();
  running = 1;
}

gltest::Frame renderframe(int width, int height, const std::function<void()>& draw) {
  draw();
  glFinish();
  return gltest::readframe(width, height, GL_BACK);
}

}  // namespace scenetest
