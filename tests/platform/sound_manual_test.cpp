// The sound stream's manual mode, in which the capture tool renders the demo off real time: no
// output device opens, a playing stream stands still, and its position is the one last set.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/platform.h"
#include "tests/support/music_fixtures.h"

namespace {

using namespace platform;

TEST(SoundManual, NoDeviceOpensAndThePositionIsWhatIsSet) {
  // A driver that does not exist: opening any device would fail.
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  ASSERT_FALSE(sound_init(SOUND_RATE)) << "the real path does try a device";
  sound_close();

  sound_setmanual(true);
  ASSERT_TRUE(sound_init(SOUND_RATE));
  const std::vector<unsigned char> track = fixtures::sweep_track(3.0);
  Soundstream* stream = sound_open(track.data(), uint32_t(track.size()), false);
  ASSERT_NE(stream, nullptr);
  bool ended = false;
  sound_setendcallback(stream, [](Soundstream*, void*, int, void* user) {
    *static_cast<bool*>(user) = true;
    return 1;
  }, &ended);
  ASSERT_EQ(sound_play(stream), 0);
  EXPECT_EQ(sound_gettime(stream), 0);

  // Every millisecond reads back as set, by the tool's setter and by a seek alike.
  for (int32_t ms : {0, 1, 16, 17, 999, 1000, 1234, 2999}) {
    sound_manualtime(ms);
    EXPECT_EQ(sound_gettime(stream), ms);
    sound_settime(stream, ms);
    EXPECT_EQ(sound_gettime(stream), ms);
  }
  // It does not move with real time, and the end is never heard.
  sound_manualtime(2990);
  std::this_thread::sleep_for(std::chrono::milliseconds(120));
  EXPECT_EQ(sound_gettime(stream), 2990);
  EXPECT_FALSE(ended);
  // Outside the track the position is held at its ends, as a seek holds it.
  sound_manualtime(-5);
  EXPECT_EQ(sound_gettime(stream), 0);
  sound_manualtime(10000);
  EXPECT_EQ(sound_gettime(stream), 3000);

  sound_streamclose(stream);
  sound_close();
  sound_manualtime(5);  // no stream on the channel: nothing to set, nothing breaks
}

}  // namespace
