// The demo clock and the music keys over a stand-in sound stream that records what it is asked
// and reports the positions the test sets: the conversions between milliseconds and patterns,
// the pause that re-seeks on every reading, the keys, the start and its failure paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/app.h"
#include "demo/timeline.h"
#include "core/core.h"
#include "music/music.h"
#include "platform/platform.h"
#include "tests/support/music_fixtures.h"

// ---- the stand-in sound stream ----------------------------------------------------------------

namespace fake {
float version = 3.71f;
int initerror = 0;   // non-zero: sound_init fails with this code
int openerror = 0;   // non-zero: sound_open fails with this code
int lasterror = 0;
int32_t position = 0;  // ms; a seek moves it, a negative seek included
std::vector<int32_t> seeks;
std::vector<std::string> calls;
int32_t runningatinit = -1;
bool openedlooping = false;
std::string openedbytes;
platform::Soundcallback endcallback = nullptr;
bool damaged = false;  // the stream met damage it cannot play past
int64_t length = 310LL * platform::SOUND_RATE;  // frames: a track that outlasts the timeline
}  // namespace fake

namespace platform {
struct Soundstream {
  int unused;
};
Soundstream thestream;

float sound_version() { return fake::version; }
bool sound_init(int rate) {
  fake::calls.push_back("init " + std::to_string(rate));
  fake::runningatinit = running;
  fake::lasterror = fake::initerror;
  return fake::initerror == 0;
}
int sound_error() { return fake::lasterror; }
void sound_close() {
  fake::calls.push_back("close");
  std::fprintf(stderr, "sound output closed\n");
}
Soundstream* sound_open(const void* data, uint32_t size, bool loop) {
  fake::calls.push_back("open");
  fake::openedlooping = loop;
  fake::openedbytes.assign(static_cast<const char*>(data), size);
  fake::lasterror = fake::openerror;
  return fake::openerror ? nullptr : &thestream;
}
void sound_setendcallback(Soundstream*, Soundcallback callback, void*) {
  fake::endcallback = callback;
}
int sound_play(Soundstream*) {
  fake::calls.push_back("play");
  return 0;
}
int32_t sound_gettime(Soundstream*) { return fake::position; }
void sound_settime(Soundstream*, int32_t ms) {
  fake::seeks.push_back(ms);
  fake::position = ms;
}
void sound_streamclose(Soundstream*) { fake::calls.push_back("streamclose"); }
bool sound_damaged(Soundstream*) { return fake::damaged; }
int64_t sound_length(Soundstream*) { return fake::length; }
void sound_hold(bool) {}
}  // namespace platform

// ---- this program's package: the track is one Ogg page header's bytes, never decoded ----------

const std::string TRACK = std::string("OggS") + std::string(23, '\0');
const std::vector<unsigned char> TRACKBYTES(TRACK.begin(), TRACK.end());

extern const Direntry package_directory[PACKAGE_ENTRIES] = {
    fixtures::direntry("data/tune.ogg", 0, uint32_t(TRACK.size())),
};
extern const uint32_t package_checksums[PACKAGE_ENTRIES] = {fixtures::checksum(TRACKBYTES)};

namespace {

constexpr uint32_t KEY_PAUSE = 0x13, KEY_ESCAPE = 0x1B, KEY_PRIOR = 0x21, KEY_NEXT = 0x22,
                   KEY_HOME = 0x24;

// The position in ms at which the clock reads `patterns` at 104 bpm.
int32_t ms_at(double patterns) { return int32_t(std::lround(patterns * 16 * 60000 / 104)); }

class Clock : public ::testing::Test {
 protected:
  fixtures::Workdir dir;
  void SetUp() override {
    fixtures::write_file("datafile.dat", TRACKBYTES);
    fake::length = 310LL * platform::SOUND_RATE;
    pausetime = 0;
    tempo = 104.0f;
    loopmusic = 0;
    quitflag = 0;
    fake::position = 0;
    fake::seeks.clear();
    fake::calls.clear();
  }
  void start() {
    start_music();
    fake::calls.clear();
  }
};

TEST_F(Clock, StartsTheTrackFromThePackage) {
  for (int32_t loop : {0, 1}) {
    running = 0;
    loopmusic = loop;
    fake::calls.clear();
    start_music();
    EXPECT_EQ(fake::runningatinit, 1) << "running is set before the music starts";
    EXPECT_EQ(fake::openedbytes, TRACK);
    EXPECT_EQ(fake::openedlooping, loop == 1);
    EXPECT_FLOAT_EQ(tempo, 104.0f);
    EXPECT_NE(fake::endcallback, nullptr);
  }
  // The second start opened the track again but did not play it a second time.
  EXPECT_EQ(fake::calls, (std::vector<std::string>{"init 44100", "open"}));
  vaneMusicclose();
  EXPECT_EQ(fake::calls,
            (std::vector<std::string>{"init 44100", "open", "streamclose", "close"}));
}

TEST_F(Clock, ConvertsMillisecondsToPatterns) {
  start();
  struct Case {
    float tempo;
    int32_t ms;
    float patterns;
  } cases[] = {{104, 60000, 6.5f},   {104, 0, 0.0f},          {104, 9230, 0.99991667f},
               {104, 120000, 13.0f}, {120, 60000, 7.5f},      {104, 290769, 31.499975f}};
  for (const Case& c : cases) {
    tempo = c.tempo;
    fake::position = c.ms;
    EXPECT_FLOAT_EQ(vaneMusictime(), c.patterns) << c.ms << " ms at " << c.tempo;
  }
  EXPECT_TRUE(fake::seeks.empty()) << "a running clock only reads the position";
}

TEST_F(Clock, SeeksToWholeMilliseconds) {
  start();
  struct Case {
    float patterns;
    int32_t ms;
  } cases[] = {{1.0f, 9230}, {4.0f, 36923}, {6.0f, 55384}, {0.0f, 0}, {-1.0f, -9230},
               {31.5f, 290769}};
  for (const Case& c : cases) {
    vaneMusicseek(c.patterns);
    EXPECT_EQ(fake::seeks.back(), c.ms) << c.patterns;
  }
}

// Page Up and Page Down go to the start of the previous or next whole pattern; Home to 0;
// other keys leave the music alone, and Esc only ends the main loop.
TEST_F(Clock, KeysSeekByWholePatterns) {
  start();
  struct Case {
    double at;
    uint32_t key;
    int32_t seek;  // -1234567: no seek
  } cases[] = {{5.3, KEY_PRIOR, 36923},  {5.3, KEY_NEXT, 55384},   {5.3, KEY_HOME, 0},
               {0.4, KEY_PRIOR, -9230},  {6.0, KEY_PRIOR, 46153},  {6.0, KEY_NEXT, 64615},
               {5.3, KEY_ESCAPE, -1234567}, {5.3, 0x41, -1234567}};
  for (const Case& c : cases) {
    fake::position = ms_at(c.at);
    fake::seeks.clear();
    demo_keydown(c.key);
    if (c.seek == -1234567) {
      EXPECT_TRUE(fake::seeks.empty()) << "key " << c.key;
    } else {
      ASSERT_EQ(fake::seeks.size(), 1u) << "key " << c.key << " at " << c.at;
      EXPECT_EQ(fake::seeks[0], c.seek) << "key " << c.key << " at " << c.at;
    }
  }
  EXPECT_EQ(quitflag, 1) << "Esc, once, counts once";
}

// Paused, every reading puts the stream back at the pause time, so a seek made meanwhile has
// no lasting effect; resuming goes on from the pause time.
TEST_F(Clock, PauseHoldsTheTimeAndReseeksOnEveryReading) {
  start();
  fake::position = ms_at(5.3);
  const float at = vaneMusictime();
  demo_keydown(KEY_PAUSE);
  EXPECT_FLOAT_EQ(pausetime, at);
  EXPECT_TRUE(fake::seeks.empty()) << "pausing does not touch the stream";
  const int32_t pausems = int32_t(16 * at / 104.0f * 60000);

  demo_keydown(KEY_NEXT);  // reads the clock (back to the pause), then seeks ahead
  EXPECT_EQ(fake::seeks, (std::vector<int32_t>{pausems, 55384}));
  EXPECT_FLOAT_EQ(vaneMusictime(), at);  // the next frame
  EXPECT_EQ(fake::position, pausems);

  demo_keydown(KEY_HOME);
  EXPECT_EQ(fake::position, 0);
  EXPECT_FLOAT_EQ(vaneMusictime(), at);
  EXPECT_EQ(fake::position, pausems);

  fake::seeks.clear();
  demo_keydown(KEY_PAUSE);  // resume: no reading
  EXPECT_EQ(pausetime, 0.0f);
  EXPECT_TRUE(fake::seeks.empty());
  EXPECT_NEAR(vaneMusictime(), at, 1e-4);
}

TEST_F(Clock, PauseAtExactlyZeroDoesNothing) {
  start();
  fake::position = 0;
  demo_keydown(KEY_PAUSE);
  EXPECT_EQ(pausetime, 0.0f);
  fake::position = 500;
  EXPECT_GT(vaneMusictime(), 0.0f);
  EXPECT_TRUE(fake::seeks.empty());
}

TEST_F(Clock, EndNotificationEndsTheDemo) {
  start();
  char sample = 0;
  EXPECT_EQ(fake::endcallback(&platform::thestream, &sample, 1, nullptr), 1);
  EXPECT_EQ(quitflag, 0) << "a sync point is not the end";
  EXPECT_EQ(fake::endcallback(&platform::thestream, nullptr, 0, nullptr), 1);
  EXPECT_EQ(quitflag, 1);
}

TEST(Sounderror, TextsOfTheCodes) {
  struct Case {
    int code;
    const char* text;
  } cases[] = {{0, "No errors"},
               {3, "Error initializing output device."},
               {10, "Unknown file format"},
               {12, "Not enough memory "},
               {16, "Failed to allocate a new channel"},
               {18, "Required Mediaplayer codec is not installed"},
               {19, "Unknown error"},
               {-1, "Unknown error"}};
  for (const Case& c : cases) EXPECT_STREQ(vaneSounderror(c.code), c.text) << c.code;
}

// ---- failures -----------------------------------------------------------------------------------

TEST_F(Clock, OldPlayerStopsBeforeAnySound) {
  fake::version = 3.70f;
  EXPECT_EXIT(start_music(), ::testing::ExitedWithCode(0),
              "Nimbrel NBR-04: Ondrisk: FMOD: Wrong DLL version!");
  fake::version = 3.71f;
}

// The output is closed first, then the box shows the text of the layer's code.
TEST_F(Clock, OutputThatCannotStartIsClosedThenFatal) {
  struct Case {
    int code;
    const char* text;
  } cases[] = {{3, "Error initializing output device\\."},
               {4, "The output device is already in use and cannot be reused\\."}};
  for (const Case& c : cases) {
    fake::initerror = c.code;
    EXPECT_EXIT(start_music(), ::testing::ExitedWithCode(0),
                std::string("sound output closed\nNimbrel NBR-04: Ondrisk: ") + c.text);
  }
  fake::initerror = 0;
}

// A stream stopped by damage would hold the clock still for good: the next reading says so, with
// the track's name, instead of a demo that stands still or ends early without a word.
TEST_F(Clock, DamageTheStreamCannotPlayPastIsFatal) {
  start();
  EXPECT_FLOAT_EQ(vaneMusictime(), 0.0f);
  fake::damaged = true;
  EXPECT_EXIT(vaneMusictime(), ::testing::ExitedWithCode(0),
              "^Nimbrel NBR-04: Ondrisk: data/tune.ogg is damaged: the music cannot play on\n$");
  fake::damaged = false;
  vaneMusicclose();
}

// The start checks the track against the timeline's end (31.5 patterns, 290.8 s): one second
// short is refused by name, and the stream it opened is closed first.
TEST_F(Clock, TrackShorterThanTheTimelineIsFatal) {
  musicneeded = TIMELINE_END;
  fake::length = 290LL * platform::SOUND_RATE;
  EXPECT_EXIT(start_music(), ::testing::ExitedWithCode(0),
              "^Nimbrel NBR-04: Ondrisk: data/tune.ogg is too short: it plays for 290.0 s, and the "
              "demo runs for 290.8 s\n$");
  fake::length = 291LL * platform::SOUND_RATE;
  fake::calls.clear();
  start_music();  // a track that lasts: opened and kept
  EXPECT_EQ(std::count(fake::calls.begin(), fake::calls.end(), "open"), 1);
  EXPECT_EQ(std::count(fake::calls.begin(), fake::calls.end(), "streamclose"), 0);
  vaneMusicclose();
  musicneeded = 0;
}

TEST_F(Clock, TrackThatCannotBeOpenedIsFatal) {
  fake::openerror = 10;
  EXPECT_EXIT(start_music(), ::testing::ExitedWithCode(0),
              "Nimbrel NBR-04: Ondrisk: data/tune.ogg cannot be played: Unknown file format\n");
  fake::openerror = 0;
}

}  // namespace
