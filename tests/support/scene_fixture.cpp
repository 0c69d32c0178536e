// Scenes under test: see scene_fixture.h.
#include "tests/support/scene_fixture.h"

#include "core/core.h"
#include "demo/asset_setup.h"
#include "render/texture.h"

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
