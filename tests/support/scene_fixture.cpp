// Scenes under test: see scene_fixture.h.
#include "tests/support/scene_fixture.h"

#include "app/headless.h"

namespace scenetest {

void setupassets() { demo_startafterdisplay(MUSIC_NONE); }

gltest::Frame renderframe(int width, int height, const std::function<void()>& draw) {
  draw();
  glFinish();
  return gltest::readframe(width, height, GL_BACK);
}

}  // namespace scenetest
