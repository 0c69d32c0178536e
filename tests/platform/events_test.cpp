// The message queue: SDL's events translated one at a time into window messages, posted
// messages first, and the default procedure's close.
#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/platform.h"

namespace {

struct Received {
  platform::Window window;
  uint32_t message;
  uintptr_t wparam;
};
std::vector<Received> received;

// Records each message before handing it on to the default procedure, so defaults such as a close
// destroying the window still happen and the test can see the whole chain of messages.
intptr_t recordingproc(platform::Window window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  received.push_back({window, message, wparam});
  return platform::default_window_proc(window, message, wparam, lparam);
}

class Events : public ::testing::Test {
 protected:
  void SetUp() override {
    window = platform::window_create("events", platform::WINDOW_CAPTIONED, 0, 0, 64, 48,
                                     {24, 8, 16, 0, 0}, recordingproc);
    ASSERT_NE(window, 0u);
    // Window creation may queue events of its own; draining them before clearing `received` means
    // each test sees only the events it pushes itself.
    drain();
    received.clear();
  }
  // Draining after the destroy leaves an empty queue for the next test's window.
  void TearDown() override { platform::window_destroy(window); drain(); }

  // Each successful peek_message takes one message off the queue, so looping until it returns
  // false empties it.
  static void drain() {
    platform::Message m;
    while (platform::peek_message(&m)) {
    }
  }
  // A `windowid` of ~0u means the fixture's window, whose handle doubles as the SDL window ID; 0
  // sends an event that belongs to no window.
  void pushkey(SDL_Keycode key, Uint32 type = SDL_KEYDOWN, Uint8 repeat = 0, Uint32 windowid = ~0u) {
    SDL_Event e{};
    e.type = type;
    e.key.windowID = windowid == ~0u ? window : windowid;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat;
    e.key.keysym.sym = key;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }
  platform::Window window = 0;
};

TEST_F(Events, DemoKeysBecomeKeyDownWithTheirVirtualKeys) {
  struct Case {
    SDL_Keycode key;
    uint32_t vk;
  };
  const Case cases[] = {
      {SDLK_PAUSE, platform::VK_PAUSE},   {SDLK_ESCAPE, platform::VK_ESCAPE},
      {SDLK_PAGEUP, platform::VK_PRIOR},  {SDLK_PAGEDOWN, platform::VK_NEXT},
      {SDLK_HOME, platform::VK_HOME},
  };
  for (const Case& c : cases) {
    pushkey(c.key);
    pushkey(c.key, SDL_KEYDOWN, 1);  // held: the repeat is another key down
    pushkey(c.key, SDL_KEYUP);
    // The press and the repeat each give one WM_KEYDOWN; the key up, pushed third, must leave
    // nothing behind.
    for (int i = 0; i < 2; i++) {
      platform::Message m{};
      ASSERT_TRUE(platform::peek_message(&m)) << c.vk;
      EXPECT_EQ(m.message, platform::WM_KEYDOWN);
      EXPECT_EQ(m.wparam, c.vk);
      EXPECT_EQ(m.window, window);
    }
    platform::Message m{};
    EXPECT_FALSE(platform::peek_message(&m)) << "key up gives no message";
  }
}

TEST_F(Events, OtherKeysGiveNoMessage) {
  // None of these keys are translated, so five pushed events give an empty queue.
  for (SDL_Keycode key : {SDLK_a, SDLK_RETURN, SDLK_SPACE, SDLK_END, SDLK_F1}) pushkey(key);
  platform::Message m{};
  EXPECT_FALSE(platform::peek_message(&m));
}

TEST_F(Events, KeysWithoutFocusGoToTheNewestWindow) {
  pushkey(SDLK_ESCAPE, SDL_KEYDOWN, 0, 0);
  platform::Message m{};
  ASSERT_TRUE(platform::peek_message(&m));
  EXPECT_EQ(m.window, window);
  EXPECT_EQ(m.wparam, platform::VK_ESCAPE);
}

// The quit is posted after both SDL events were pushed, yet comes out first; the two SDL events
// then come out one per peek, in push order.
TEST_F(Events, OneMessageAtATimePostedFirst) {
  pushkey(SDLK_ESCAPE);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  platform::post_quit_message(7);
  platform::Message m{};
  ASSERT_TRUE(platform::peek_message(&m));
  EXPECT_EQ(m.message, platform::WM_QUIT);
  EXPECT_EQ(m.wparam, 7u);
  ASSERT_TRUE(platform::peek_message(&m));
  EXPECT_EQ(m.message, platform::WM_KEYDOWN);
  ASSERT_TRUE(platform::peek_message(&m));
  EXPECT_EQ(m.message, platform::WM_QUIT);  // SDL's quit request (SIGTERM, last window closed)
  EXPECT_EQ(m.window, 0u);
  EXPECT_EQ(platform::dispatch_message(m), 0);  // nobody to hand it to
  EXPECT_FALSE(platform::peek_message(&m));
  // Neither message reached a window procedure.
  EXPECT_TRUE(received.empty());
}

TEST_F(Events, CloseDestroysTheWindowThroughTheDefaultProcedure) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  e.window.windowID = window;
  SDL_PushEvent(&e);
  platform::Message m{};
  ASSERT_TRUE(platform::peek_message(&m));
  EXPECT_EQ(m.message, platform::WM_CLOSE);
  EXPECT_EQ(m.window, window);
  // The default procedure answers WM_CLOSE by destroying the window, which sends WM_DESTROY to
  // `recordingproc` as a second entry.
  platform::dispatch_message(m);
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].message, platform::WM_CLOSE);
  EXPECT_EQ(received[1].message, platform::WM_DESTROY);  // sent while the window is destroyed
  EXPECT_EQ(received[1].window, window);
  // The window is already gone, so a second destroy reports failure.
  EXPECT_FALSE(platform::window_destroy(window));
  EXPECT_EQ(platform::dispatch_message(m), 0);  // its window is gone
  EXPECT_EQ(received.size(), 2u);
}

}  // namespace
