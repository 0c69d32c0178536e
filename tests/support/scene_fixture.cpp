// Scenes under test: see scene_fixture.h.
#include "tests/support/scene_fixture.h"

#include "core/core.h"
#include "demo/asset_setup.h"
#include "render/texture.h"
#include "tests/support/texread.h"
#include "app/headless.h"

namespace scenetest {

void setupassets() { demo_startafterdisplay(MUSIC_NONE); }

// glFinish waits until every queued GL command has completed, so the back buffer is read only
// after draw() has fully landed.
gltest::Frame renderframe(int width, int height, const std::function<void()>& draw) {
  draw();
  glFinish();
  return gltest::readframe(width, height, GL_BACK);
}

void expect_picture_in_target(int width, int height, const std::function<void(Texture*)>& scene,
                              Texture* target) {
  ASSERT_NE(target, nullptr);
  // The same scene is drawn twice into the back buffer, first with no target, then with one; their
  // read-backs must match byte for byte.
  const gltest::Frame alone = renderframe(width, height, [&] { scene(nullptr); });
  const gltest::Frame screen = renderframe(width, height, [&] { scene(target); });
  EXPECT_EQ(alone.rgba, screen.rgba) << "a target changes the picture on the screen";
  const texread::Level copy = texread::level(target->name, 0);
  ASSERT_GE(copy.width, width);
  ASSERT_GE(copy.height, height);
  // The picture sits in the target's lower left corner, row 0 at the bottom as on the screen.
  int differ = 0, first = -1;
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++)
      for (int k = 0; k < 4; k++)
        if (copy.at(x, y)[k] != screen.at(x, y)[k]) {
          // first keeps the flat pixel index y * width + x of the first mismatch, which the
          // message splits back with % and /: at width 64, index 130 is (2, 2).
          if (first < 0) first = y * width + x;
          differ++;
        }
  EXPECT_EQ(differ, 0) << "channel values differ, the first at (" << first % width << ", "
                       << first / width << ")";
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

Framecall timelinecall(float t, Callop op) {
  Framecalls frame;
  timeline_calls(t, &frame);
  for (int32_t i = 0; i < frame.count; i++)
    if (frame.calls[i].op == op) {
      Framecall call = frame.calls[i];
      // Both texture slots are emptied so the call carries no target.
      call.tex[0] = call.tex[1] = SLOT_NONE;
      return call;
    }
  ADD_FAILURE() << "the timeline calls no " << timeline_opname(op) << " at " << t;
  return Framecall{op};
}

void drawcall(const Framecall& call) {
  Framecalls one;
  // A one-entry frame lets the timeline's own runner draw the single call.
  one.count = 1;
  one.calls[0] = call;
  timeline_run(one);
}

}  // namespace scenetest
