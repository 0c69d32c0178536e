// Test support for scenes: a headless context with everything the start-up makes before the
// first frame (the display textures and the whole asset set-up, from the build's package), so a
// test can draw a scene or a whole timeline frame and read it back.
#pragma once
#include <functional>
#include <string>

#include "tests/support/gl_fixture.h"

namespace scenetest {

// Runs the demo's start-up from the end of the window's set-up on the current context (the two
// display textures, every asset row in order, the black frame) and sets `running`, without music.
void setupassets();

// Draws one frame with draw() on the current context and reads back the back buffer.
gltest::Frame renderframe(int width, int height, const std::function<void()>& draw);

// A suite with its own W x H context (4:3 sizes on a 4:3 monitor, others on 16:9) and the assets:
//   class TitleScene : public scenetest::Scene<320, 180> {};
template <int W, int H>
class Scene : public gltest::Context<W, H> {
 protected:
  static void SetUpTestSuite() {
    gltest::Context<W, H>::SetUpTestSuite();
    setupassets();
  }
  static gltest::Frame render(const std::function<void()>& draw) {
    return renderframe(W, H, draw);
  }
};

}  // namespace scenetest
