// Test support for scenes: a headless context with everything the start-up makes before the
// first frame (the display textures and the whole asset set-up, from the build's package), so a
// test can draw a scene or a whole timeline frame and read it back.
#pragma once
#include <functional>
#include <string>

#include "demo/timeline.h"
#include "tests/support/gl_fixture.h"

struct Texture;

namespace scenetest {

// Runs the demo's start-up from the end of the window's set-up on the current context (the two
// display textures, every asset row in order, the black frame) and sets `running`, without music.
void setupassets();

// Draws one frame with draw() on the current context and reads back the back buffer.
gltest::Frame renderframe(int width, int height, const std::function<void()>& draw);

// The check that a scene copies its finished picture into its target: draws scene(nullptr) and
// scene(target), and expects the same picture on the screen both times and the target to hold
// it, texel for texel in all four channels, with no GL error pending.
void expect_picture_in_target(int width, int height, const std::function<void(Texture*)>& scene,
                              Texture* target);

// The timeline's call of `op` at demo time t, as timeline_calls makes it but with no target, so
// that drawing it shows the scene's own picture. Fails the test (and returns an empty call) when
// the timeline makes no such call at t.
Framecall timelinecall(float t, Callop op);

// Draws one call through the timeline's own runner.
void drawcall(const Framecall& call);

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
  // The frame of the timeline's call of `op` at demo time t, with no target.
  static gltest::Frame rendercall(float t, Callop op) {
    const Framecall call = timelinecall(t, op);
    return renderframe(W, H, [&] { drawcall(call); });
  }
};

}  // namespace scenetest
