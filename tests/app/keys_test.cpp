// The window procedure: Esc counts towards quitting and other keys do not, and a destroyed window
// posts the quit message unless it is being replaced by the 4-sample one.
#include <gtest/gtest.h>

#include "app/app.h"
#include "core/core.h"
#include "core/window.h"
#include "platform/platform.h"
#include "tests/support/quits.h"

namespace {

using fixtures::quitsqueued;

TEST(WindowProc, EscapeCountsAndOtherKeysDoNot) {
  quitflag = 0;
  const uint32_t others[] = {0x00, 0x41, platform::VK_HOME - 1, 0x1A, 0x1C};
  for (uint32_t vk : others) window_proc(0, platform::WM_KEYDOWN, vk, 0);
  EXPECT_EQ(quitflag, 0);
  EXPECT_EQ(window_proc(0, platform::WM_KEYDOWN, platform::VK_ESCAPE, 0), 0);
  EXPECT_EQ(quitflag, 1);
  window_proc(0, platform::WM_KEYDOWN, platform::VK_ESCAPE, 0);  // Esc twice, or a held Esc
  EXPECT_EQ(quitflag, 2);
  EXPECT_EQ(quitsqueued(), 0);  // keys post nothing
  quitflag = 0;
}

TEST(WindowProc, DestroyPostsQuitUnlessTheWindowIsBeingReplaced) {
  window_proc(0, platform::WM_DESTROY, 0, 0);
  EXPECT_EQ(quitsqueued(), 1);
  replacingwindow = 1;
  window_proc(0, platform::WM_DESTROY, 0, 0);
  replacingwindow = 0;
  EXPECT_EQ(quitsqueued(), 0);
}

}  // namespace
