// The demo clock on the real sound stream, with SDL's disk audio driver writing what is played
// to a file: the demo time is the music that has been heard, pausing holds it while the music
// repeats the slice after the pause point, a looping track brings the time back to 0, and the end
// of a non-looping track ends the demo once.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/app.h"
#include "core/core.h"
#include "music/music.h"
#include "platform/platform.h"
#include "tests/support/music_fixtures.h"

namespace {

using Bytes = std::vector<unsigned char>;

const Bytes& tune() {
  static const Bytes track = fixtures::sweep_track(3.0);
  return track;
}
const Bytes& short_tune() {
  static const Bytes track = fixtures::sweep_track(0.6);
  return track;
}
const Bytes& wreck() {  // not Ogg at all
  static const Bytes bytes(3000, 0x4f);
  return bytes;
}
const Bytes PAD(37, 0xee);

}  // namespace

// This program's package: something before the tracks, so that offsets matter.
extern const Direntry package_directory[PACKAGE_ENTRIES] = {
    fixtures::direntry("data/pad.bin", 0, uint32_t(PAD.size())),
    fixtures::direntry("data/short.ogg", uint32_t(PAD.size()), uint32_t(short_tune().size())),
    fixtures::direntry("data/tune.ogg", uint32_t(PAD.size() + short_tune().size()),
                       uint32_t(tune().size())),
    fixtures::direntry("data/wreck.ogg",
                       uint32_t(PAD.size() + short_tune().size() + tune().size()),
                       uint32_t(wreck().size())),
    // Entries cut short where a whole track follows them: an empty one, one byte of it, and
    // its first pages. A player that read on past its entry would play data/tune.ogg.
    fixtures::direntry("data/empty.ogg", uint32_t(PAD.size() + short_tune().size()), 0),
    fixtures::direntry("data/onebyte.ogg", uint32_t(PAD.size() + short_tune().size()), 1),
    fixtures::direntry("data/cut.ogg", uint32_t(PAD.size() + short_tune().size()), 200),
};
extern const uint32_t package_checksums[PACKAGE_ENTRIES] = {
    fixtures::checksum(PAD), fixtures::checksum(short_tune()), fixtures::checksum(tune()),
    fixtures::checksum(wreck()), fixtures::checksum({}),
    fixtures::checksum(Bytes(tune().begin(), tune().begin() + 1)),
    fixtures::checksum(Bytes(tune().begin(), tune().begin() + 200))};

namespace {

constexpr const char* OUTPUT = "heard.raw";
constexpr uint32_t KEY_PAUSE = 0x13, KEY_HOME = 0x24;
constexpr double MS_PER_PATTERN = 16 * 60000.0 / 104;
// Heard may lead the reading by the one buffer the device is playing, plus the reading's
// rounding to whole milliseconds.
constexpr double BUFFER_MS = platform::SOUND_BUFFERFRAMES * 1000.0 / platform::SOUND_RATE + 1.5;

void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The demo time read from the clock (in ms of music) and, at the same instant, how far the
// device's output has got into the track (ms, -1 when the output is not the track).
struct Reading {
  double reported;
  long heard;
};

// How far into the track the output written so far has got (ms, -1 when it is not the track).
long heard_now(const std::vector<int16_t>& track, long bytes) {
  auto written = fixtures::as_samples(fixtures::read_file(OUTPUT));
  long frame = fixtures::locate(track, written, bytes / 4, false);
  return frame < 0 ? -1 : frame * 1000 / platform::SOUND_RATE;
}

// A running clock's reading, with no buffer written while it was taken.
Reading read_clock(const std::vector<int16_t>& track) {
  for (;;) {
    long before = fixtures::file_size(OUTPUT);
    double reported = vaneMusictime() * MS_PER_PATTERN;
    if (fixtures::file_size(OUTPUT) != before) continue;
    return {reported, heard_now(track, before)};
  }
}

// A paused clock's reading (which takes its tenth of a second), and what is heard after it.
Reading read_paused_clock(const std::vector<int16_t>& track) {
  double reported = vaneMusictime() * MS_PER_PATTERN;
  return {reported, heard_now(track, fixtures::file_size(OUTPUT))};
}

class Heard : public ::testing::Test {
 protected:
  fixtures::Workdir dir;
  void SetUp() override {
    fixtures::write_package(package_directory, PACKAGE_ENTRIES,
                            {{"data/pad.bin", &PAD},
                             {"data/short.ogg", &short_tune()},
                             {"data/tune.ogg", &tune()},
                             {"data/wreck.ogg", &wreck()}});
    musicneeded = 0;
    fixtures::use_disk_audio(OUTPUT);
    pausetime = 0;
    quitflag = 0;
    loopmusic = 0;
    tempo = 104.0f;
  }
  void TearDown() override { vaneMusicclose(); }
};

TEST_F(Heard, DemoTimeIsTheMusicHeard) {
  const auto track = fixtures::decode(tune());
  start_music();
  pause_ms(120);  // the first buffers of the track are in the output
  double previous = 0;
  for (int i = 0; i < 20; ++i) {
    pause_ms(43 + 29 * (i % 3));
    Reading r = read_clock(track);
    ASSERT_GE(r.heard, 0) << "reading " << i << ": the output is not the track";
    EXPECT_GE(r.heard - r.reported, -1.5) << "reading " << i << " is ahead of the music";
    EXPECT_LE(r.heard - r.reported, BUFFER_MS) << "reading " << i;
    EXPECT_GE(r.reported, previous);
    previous = r.reported;
  }
  EXPECT_EQ(quitflag, 0);
}

// Paused, the time stands and the music keeps repeating the slice after the pause point (a
// Home meanwhile changes nothing lasting); resumed, it goes on from the pause point.
TEST_F(Heard, PauseHomeResumeGoesOnFromThePause) {
  const auto track = fixtures::decode(tune());
  start_music();
  pause_ms(700);
  demo_keydown(KEY_PAUSE);
  const float at = pausetime;
  ASSERT_GT(at, 0.0f);
  const double atms = at * MS_PER_PATTERN;
  for (int i = 0; i < 6; ++i) {
    if (i == 2) demo_keydown(KEY_HOME);
    Reading r = read_paused_clock(track);
    EXPECT_EQ(r.reported, atms) << "reading " << i;
    if (i > 3) {
      // What plays is the music just after the pause point.
      EXPECT_GE(r.heard, atms - 1) << "reading " << i;
      EXPECT_LE(r.heard, atms + 350) << "reading " << i;
    }
  }
  demo_keydown(KEY_PAUSE);
  EXPECT_EQ(pausetime, 0.0f);
  EXPECT_NEAR(vaneMusictime(), at, 0.02f) << "resumed at the pause point, not at 0";
  pause_ms(300);
  Reading r = read_clock(track);
  EXPECT_GT(r.reported, atms + 150);
  EXPECT_GE(r.heard - r.reported, -1.5);
  EXPECT_LE(r.heard - r.reported, BUFFER_MS);
}

TEST_F(Heard, LoopingTrackBringsTheTimeBackToZero) {
  vaneMusicinit("data/short.ogg", 104.0f, 1);
  int wraps = 0;
  float previous = 0;
  for (int i = 0; i < 50; ++i) {
    pause_ms(40);
    float t = vaneMusictime();
    EXPECT_LE(t, 600 / MS_PER_PATTERN + 1e-4);
    if (t < previous) ++wraps;
    previous = t;
  }
  EXPECT_GE(wraps, 2);
  EXPECT_EQ(quitflag, 0) << "a looping track never ends the demo";
}

// A small main loop: read the clock as a frame would until quitflag is set, then close the
// music; the end of the track sets it once and the program ends with exit code 0.
void play_to_the_end() {
  vaneMusicinit("data/short.ogg", 104.0f, 0);
  int frames = 0;
  while (quitflag == 0) {
    vaneMusictime();
    pause_ms(5);
    if (++frames > 1000) std::exit(1);  // five seconds: the end never came
  }
  pause_ms(300);  // time enough for a second notification, were there one
  vaneMusicclose();
  std::fprintf(stderr, "ended after %d frames with quitflag %d\n", frames, int(quitflag));
  std::exit(0);
}

TEST_F(Heard, EndOfTheTrackEndsTheDemoOnce) {
  EXPECT_EXIT(play_to_the_end(), ::testing::ExitedWithCode(0),
              "ended after [0-9]+ frames with quitflag 1\n");
}

TEST_F(Heard, DamagedTrackIsFatal) {
  EXPECT_EXIT(vaneMusicinit("data/wreck.ogg", 104.0f, 0), ::testing::ExitedWithCode(0),
              "Nimbrel NBR-04: Ondrisk: data/wreck.ogg cannot be played: Unknown file format\n");
}

// Every track is read from its own entry's bytes alone, and one cut short is named.
TEST_F(Heard, TracksCutShortAreRefusedByName) {
  struct Case {
    const char* name;
    const char* said;
  } cases[] = {
      {"data/empty.ogg", "data/empty.ogg cannot be played: 0 bytes are too few for an Ogg Vorbis track"},
      {"data/onebyte.ogg", "data/onebyte.ogg cannot be played: 1 bytes are too few for an Ogg Vorbis track"},
      {"data/cut.ogg", "data/cut.ogg cannot be played: Unknown file format"},
  };
  for (const Case& c : cases)
    EXPECT_EXIT(vaneMusicinit(c.name, 104.0f, 0), ::testing::ExitedWithCode(0),
                std::string("Nimbrel NBR-04: Ondrisk: ") + c.said + "\n")
        << c.name;
}

// A track that ends before the timeline does is refused when it is loaded, naming it, instead
// of a demo that ends early without a word; one that lasts is played.
TEST_F(Heard, TrackShorterThanTheDemoIsFatal) {
  musicneeded = 0.5f;  // 4.6 s at 104 beats a minute: the 3 s track ends before
  EXPECT_EXIT(vaneMusicinit("data/tune.ogg", 104.0f, 0), ::testing::ExitedWithCode(0),
              "Nimbrel NBR-04: Ondrisk: data/tune.ogg is too short: it plays for 3.0 s, and the "
              "demo runs for 4.6 s\n");
  musicneeded = 0.3f;  // 2.8 s
  vaneMusicinit("data/tune.ogg", 104.0f, 0);
  EXPECT_GE(vaneMusictime(), 0.0f);
  musicneeded = 0;
}

TEST_F(Heard, OutputThatCannotBeOpenedIsFatal) {
  setenv("SDL_AUDIODRIVER", "nosuchdriver", 1);
  EXPECT_EXIT(start_music(), ::testing::ExitedWithCode(0),
              "Nimbrel NBR-04: Ondrisk: Error initializing output device\\.\n");
}

}  // namespace
