// The sound stream on a real SDL audio device: the disk driver writes everything it plays to a
// file, so the test can compare the position the stream reports with what has been written
// (heard) by then, and check seeks, loops and the end of a track sample for sample.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/platform.h"
#include "tests/support/music_fixtures.h"

namespace {

using namespace platform;
using fixtures::Workdir;

constexpr const char* OUTPUT = "heard.raw";
// A position is what is heard when it lags what the device has been given by at most the one
// buffer it is playing (and the rounding of both to whole milliseconds).
constexpr double BUFFER_MS = SOUND_BUFFERFRAMES * 1000.0 / SOUND_RATE + 1.5;

void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

struct Reading {
  int32_t reported;  // ms, from the stream
  long heard;        // ms of track written by the device at the same moment, -1 if not found
};

// Reads the position and, at the same instant (no buffer written in between), finds where in
// the track the device's output has got to.
Reading read_position(Soundstream* stream, const std::vector<int16_t>& track, bool looping) {
  for (;;) {
    long before = fixtures::file_size(OUTPUT);
    int32_t reported = sound_gettime(stream);
    if (fixtures::file_size(OUTPUT) != before) continue;
    auto written = fixtures::as_samples(fixtures::read_file(OUTPUT));
    long frame = fixtures::locate(track, written, before / 4, looping);
    return {reported, frame < 0 ? -1 : frame * 1000 / SOUND_RATE};
  }
}

// How far the reported position lags what has been written, in ms; a lag over a loop's end
// counts from the track's start.
long lag(const Reading& r, long trackms) {
  long d = r.heard - r.reported;
  if (d < -trackms / 2) d += trackms;
  return d;
}

class SoundStream : public ::testing::Test {
 protected:
  Workdir dir;
  void SetUp() override {
    fixtures::use_disk_audio(OUTPUT);
    ASSERT_TRUE(sound_init(SOUND_RATE)) << "error " << sound_error();
  }
  void TearDown() override { sound_close(); }
};

// Readings at uneven moments over one and a half seconds: each lies within one device buffer
// behind what has been written; and what was written is the decoded track, bit for bit.
TEST_F(SoundStream, ReportsWhatHasBeenHeard) {
  auto ogg = fixtures::sweep_track(3.0);
  auto track = fixtures::decode(ogg);
  Soundstream* stream = sound_open(ogg.data(), uint32_t(ogg.size()), false);
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(sound_gettime(stream), 0);
  ASSERT_EQ(sound_play(stream), 0);
  pause_ms(120);  // the first buffers of the track are in the output
  int32_t previous = 0;
  for (int i = 0; i < 24; ++i) {
    pause_ms(37 + 23 * (i % 3));
    Reading r = read_position(stream, track, false);
    ASSERT_GE(r.heard, 0) << "reading " << i << ": the output is not the track";
    EXPECT_GE(r.heard - r.reported, -1) << "reading " << i << " is ahead of what was heard";
    EXPECT_LE(r.heard - r.reported, BUFFER_MS) << "reading " << i;
    EXPECT_GE(r.reported, previous) << "the position went back";
    previous = r.reported;
  }
  sound_streamclose(stream);
  sound_close();

  // The silence before playback, then the track from its first sample, at a buffer boundary.
  auto written = fixtures::as_samples(fixtures::read_file(OUTPUT));
  size_t start = 0;
  while (start < written.size() && written[start] == 0) ++start;
  start -= start % (SOUND_BUFFERFRAMES * 2);
  ASSERT_LT(start + 44100 * 2, written.size());
  EXPECT_TRUE(std::equal(track.begin(), track.begin() + 44100 * 2, written.begin() + start));
}

// Setting the position while playing: the stream reports the target at once, then plays on from
// it; a negative target is the start, a target past the end is the end.
TEST_F(SoundStream, SetsThePositionWhilePlaying) {
  auto ogg = fixtures::sweep_track(4.0);
  auto track = fixtures::decode(ogg);
  const int32_t length = int32_t(track.size() / 2 * 1000 / SOUND_RATE);
  Soundstream* stream = sound_open(ogg.data(), uint32_t(ogg.size()), true);
  ASSERT_NE(stream, nullptr);
  ASSERT_EQ(sound_play(stream), 0);
  pause_ms(300);
  struct Case {
    int32_t target, expected;
  } cases[] = {{2000, 2000}, {-500, 0}, {1234, 1234}, {0, 0}, {length + 5000, length}};
  for (const Case& c : cases) {
    sound_settime(stream, c.target);
    EXPECT_EQ(sound_gettime(stream), c.expected) << "target " << c.target;
    if (c.target > length) continue;  // a looping stream goes on from its start
    pause_ms(250);
    Reading r = read_position(stream, track, true);
    ASSERT_GE(r.heard, 0);
    EXPECT_GE(r.reported, c.expected + 100) << "target " << c.target;
    EXPECT_LE(r.reported, c.expected + 1500) << "target " << c.target;
    EXPECT_GE(lag(r, length), -1) << "target " << c.target;
    EXPECT_LE(lag(r, length), BUFFER_MS) << "target " << c.target;
  }
  sound_streamclose(stream);
}

// Held (the studio's pause), the device plays silence and the position stands where it was set;
// let go, it plays on from there. The length is the whole track's.
TEST_F(SoundStream, HoldsStillAndPlaysOn) {
  auto ogg = fixtures::sweep_track(4.0);
  auto track = fixtures::decode(ogg);
  Soundstream* stream = sound_open(ogg.data(), uint32_t(ogg.size()), false);
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(sound_length(stream), int64_t(track.size() / 2));
  ASSERT_EQ(sound_play(stream), 0);
  pause_ms(300);
  sound_settime(stream, sound_gettime(stream));
  sound_hold(true);
  const int32_t held = sound_gettime(stream);
  pause_ms(150);  // the buffer the device had may still go out
  const long written = fixtures::file_size(OUTPUT);
  pause_ms(400);
  EXPECT_EQ(sound_gettime(stream), held);
  // The device goes on writing, silence: none of the track.
  auto during = fixtures::as_samples(fixtures::read_file(OUTPUT));
  ASSERT_GT(long(during.size()) * 2, written);
  bool silent = true;
  for (size_t i = size_t(written / 2); i < during.size(); i++) silent = silent && during[i] == 0;
  EXPECT_TRUE(silent) << "the track went on playing while held";
  sound_hold(false);
  pause_ms(400);
  EXPECT_GE(sound_gettime(stream), held + 200);
  EXPECT_GT(fixtures::file_size(OUTPUT), written);
  sound_streamclose(stream);
}

std::atomic<int> endcalls{0};
std::atomic<bool> endonmain{false};
std::thread::id mainthread;

int count_end(Soundstream*, void* buffer, int, void*) {
  if (!buffer) ++endcalls;
  if (std::this_thread::get_id() == mainthread) endonmain = true;
  return 1;
}

// A looping track restarts at its start with no gap and no repeated sample, the position falls
// back to 0 with it, and no end notification is made.
TEST_F(SoundStream, LoopsSeamlesslyWithoutEndNotification) {
  auto ogg = fixtures::sweep_track(0.5);
  auto track = fixtures::decode(ogg);
  const long length = long(track.size() / 2 * 1000 / SOUND_RATE);
  endcalls = 0;
  Soundstream* stream = sound_open(ogg.data(), uint32_t(ogg.size()), true);
  ASSERT_NE(stream, nullptr);
  sound_setendcallback(stream, count_end, nullptr);
  ASSERT_EQ(sound_play(stream), 0);
  pause_ms(120);
  int wraps = 0;
  int32_t previous = 0;
  for (int i = 0; i < 40; ++i) {
    pause_ms(41);
    Reading r = read_position(stream, track, true);
    ASSERT_GE(r.heard, 0);
    EXPECT_LT(r.reported, length + 1);
    EXPECT_GE(lag(r, length), -1);
    EXPECT_LE(lag(r, length), BUFFER_MS);
    if (r.reported < previous) ++wraps;
    previous = r.reported;
  }
  EXPECT_GE(wraps, 2);
  EXPECT_EQ(endcalls, 0);
  sound_streamclose(stream);
  sound_close();

  auto written = fixtures::as_samples(fixtures::read_file(OUTPUT));
  size_t start = 0;
  while (start < written.size() && written[start] == 0) ++start;
  start -= start % (SOUND_BUFFERFRAMES * 2);
  ASSERT_LT(start + 3 * track.size(), written.size());
  for (int pass = 0; pass < 3; ++pass) {
    EXPECT_TRUE(std::equal(track.begin(), track.end(), written.begin() + start + pass * track.size()))
        << "pass " << pass;
  }
}

// Without looping the end is announced once, from the audio thread, after the last sample has
// been played; the position then stays at the track's length and silence follows.
TEST_F(SoundStream, AnnouncesTheEndOnceFromTheAudioThread) {
  auto ogg = fixtures::sweep_track(0.4);
  auto track = fixtures::decode(ogg);
  endcalls = 0;
  endonmain = false;
  mainthread = std::this_thread::get_id();
  Soundstream* stream = sound_open(ogg.data(), uint32_t(ogg.size()), false);
  ASSERT_NE(stream, nullptr);
  sound_setendcallback(stream, count_end, nullptr);
  ASSERT_EQ(sound_play(stream), 0);
  for (int waited = 0; endcalls == 0 && waited < 3000; waited += 10) pause_ms(10);
  EXPECT_EQ(endcalls, 1);
  EXPECT_EQ(sound_gettime(stream), int32_t(track.size() / 2 * 1000 / SOUND_RATE));
  pause_ms(400);
  EXPECT_EQ(endcalls, 1) << "the end was announced again";
  EXPECT_FALSE(endonmain);
  sound_streamclose(stream);
  sound_close();

  auto written = fixtures::as_samples(fixtures::read_file(OUTPUT));
  size_t start = 0;
  while (start < written.size() && written[start] == 0) ++start;
  start -= start % (SOUND_BUFFERFRAMES * 2);
  ASSERT_LT(start + track.size() + 4096, written.size());
  EXPECT_TRUE(std::equal(track.begin(), track.end(), written.begin() + start));
  EXPECT_TRUE(std::all_of(written.begin() + start + track.size(), written.end(),
                          [](int16_t s) { return s == 0; }));
}

// Damage inside the audio data (headers intact) is played through: the end still comes.
TEST_F(SoundStream, PlaysThroughDamagedAudioData) {
  auto ogg = fixtures::sweep_track(2.0);
  for (size_t i = ogg.size() * 6 / 10; i < ogg.size() * 6 / 10 + 300; ++i) ogg[i] ^= 0x5a;
  endcalls = 0;
  Soundstream* stream = sound_open(ogg.data(), uint32_t(ogg.size()), false);
  ASSERT_NE(stream, nullptr);
  sound_setendcallback(stream, count_end, nullptr);
  ASSERT_EQ(sound_play(stream), 0);
  for (int waited = 0; endcalls == 0 && waited < 5000; waited += 10) pause_ms(10);
  EXPECT_EQ(endcalls, 1);
  sound_streamclose(stream);
}

// Tracks that cannot be played are refused with the file-format code.
TEST_F(SoundStream, RefusesWhatIsNotAPlayableTrack) {
  auto good = fixtures::sweep_track(0.3);
  auto cut = std::vector<unsigned char>(good.begin(), good.begin() + 100);
  auto garbage = std::vector<unsigned char>(5000);
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = uint8_t(i * 7919 >> 3);
  auto headerhit = good;
  for (size_t i = 40; i < 80; ++i) headerhit[i] ^= 0xff;
  auto slow = fixtures::encode(fixtures::sweep(11025, 2), 2, 22050);
  auto surround = fixtures::encode(fixtures::sweep(4410, 6), 6);
  struct Case {
    const char* what;
    const std::vector<unsigned char>* bytes;
  } cases[] = {{"garbage", &garbage}, {"first 100 bytes", &cut}, {"damaged header", &headerhit},
               {"22050 Hz", &slow},   {"six channels", &surround}};
  for (const Case& c : cases) {
    EXPECT_EQ(sound_open(c.bytes->data(), uint32_t(c.bytes->size()), false), nullptr) << c.what;
    EXPECT_EQ(sound_error(), SOUND_ERR_FILE_FORMAT) << c.what;
  }
  char empty = 0;
  EXPECT_EQ(sound_open(&empty, 0, false), nullptr);
  EXPECT_EQ(sound_error(), SOUND_ERR_FILE_FORMAT);

  auto mono = fixtures::encode(fixtures::sweep(4410, 1), 1);
  Soundstream* stream = sound_open(mono.data(), uint32_t(mono.size()), false);
  EXPECT_NE(stream, nullptr) << "mono is played on both sides";
  sound_streamclose(stream);
}

// One channel: a second stream cannot start while one plays; closing the playing stream frees
// the channel; closing the device with a stream playing is safe.
TEST_F(SoundStream, PlaysOneStreamAtATime) {
  auto ogg = fixtures::sweep_track(1.0);
  Soundstream* first = sound_open(ogg.data(), uint32_t(ogg.size()), true);
  Soundstream* second = sound_open(ogg.data(), uint32_t(ogg.size()), true);
  ASSERT_TRUE(first && second);
  ASSERT_EQ(sound_play(first), 0);
  EXPECT_EQ(sound_play(second), -1);
  EXPECT_EQ(sound_error(), SOUND_ERR_CHANNEL_ALLOC);
  pause_ms(150);
  EXPECT_EQ(sound_gettime(second), 0) << "the second stream is not playing";
  sound_streamclose(first);
  EXPECT_EQ(sound_play(second), 0);
  // The device thread may start late on a busy machine: give it up to two seconds.
  for (int waited = 0; waited < 2000 && sound_gettime(second) <= 50; waited += 10) pause_ms(10);
  EXPECT_GT(sound_gettime(second), 50) << "the second stream plays once the channel is free";
  sound_close();
  sound_streamclose(second);
}

// An output device that cannot be opened is reported with the device code; the failure leaves
// nothing behind, so a later start with a working driver succeeds.
TEST(SoundDevice, ReportsAnOutputThatCannotBeOpened) {
  Workdir dir;
  struct Case {
    const char* driver;
    const char* file;
  } cases[] = {{"nosuchdriver", "heard.raw"}, {"disk", "/nonexistent/folder/heard.raw"}};
  for (const Case& c : cases) {
    setenv("SDL_AUDIODRIVER", c.driver, 1);
    setenv("SDL_DISKAUDIOFILE", c.file, 1);
    EXPECT_FALSE(sound_init(SOUND_RATE)) << c.driver << " " << c.file;
    EXPECT_EQ(sound_error(), SOUND_ERR_INIT);
    sound_close();
  }
  fixtures::use_disk_audio("heard.raw");
  EXPECT_TRUE(sound_init(SOUND_RATE));
  EXPECT_EQ(sound_play(nullptr), -1);
  sound_close();
  Soundstream* stream = nullptr;
  EXPECT_EQ(sound_gettime(stream), 0);
  auto ogg = fixtures::sweep_track(0.2);
  stream = sound_open(ogg.data(), uint32_t(ogg.size()), false);
  EXPECT_EQ(sound_play(stream), -1) << "no device is open";
  EXPECT_EQ(sound_error(), SOUND_ERR_UNINITIALIZED);
  sound_streamclose(stream);
}

}  // namespace
