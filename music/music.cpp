// The music stream and the demo clock: one Ogg Vorbis track from the package, played by the
// platform's sound stream, its heard position converted to patterns. The track's bytes are kept
// for the whole run since the stream decodes from them.
#include "music/music.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <numbers>
#include <thread>

#include "assets/package.h"
#include "core/core.h"
#include "platform/platform.h"

namespace {

constexpr float OLDEST_VERSION = 3.71f;  // the oldest sound stream whose behaviour we rely on
constexpr int OUTPUT_RATE = 44100;
constexpr uint32_t OGG_PAGEHEADER = 27;  // bytes of an Ogg page's header: the least a track has

platform::Soundstream* stream = nullptr;
int32_t channel = -1;  // -1: not started; a second start must not play the track again
void* trackdata = nullptr;
const char* trackname = nullptr;

}  // namespace

float musicneeded = 0;

platform::Soundstream* vaneMusicopen(const char* name, const void* data, uint32_t size,
                                     bool loop) {
  if (size < OGG_PAGEHEADER)
    vaneFatalf("%s cannot be played: %u bytes are too few for an Ogg Vorbis track", name,
               unsigned(size));
  platform::Soundstream* opened = platform::sound_open(data, size, loop);
  // A track that cannot be opened would leave a silent demo whose clock never moves: stop
  // with the reason instead.
  if (!opened) vaneFatalf("%s cannot be played: %s", name, vaneSounderror(platform::sound_error()));
  // A track that ends before the timeline does would end the demo halfway, without a word.
  const double needed = 16.0 * musicneeded / tempo * 60.0;
  const double length = double(platform::sound_length(opened)) / platform::SOUND_RATE;
  if (length < needed) {
    platform::sound_streamclose(opened);
    vaneFatalf("%s is too short: it plays for %.1f s, and the demo runs for %.1f s", name, length,
               needed);
  }
  return opened;
}

void vaneMusicinit(const char* name, float musictempo, int32_t loop) {
  tempo = musictempo;
  if (platform::sound_version() < OLDEST_VERSION) vaneFatal("FMOD: Wrong DLL version!");
  if (!platform::sound_init(OUTPUT_RATE)) {
    int code = platform::sound_error();
    platform::sound_close();
    vaneFatal(vaneSounderror(code));
  }
  // A second start opens the same track again over the bytes already loaded: the stream of the
  // first start may still be playing from them.
  if (!trackdata) trackdata = vaneFileload(name);
  trackname = name;
  uint32_t size = vaneFilesize(name);
  stream = vaneMusicopen(name, trackdata, size, loop != 0);
  platform::sound_setendcallback(stream, vaneMusicend, nullptr);
  if (channel < 0) channel = platform::sound_play(stream);
}

float vaneMusictime() {
  if (pausetime == 0.0f) {
    // Damage the stream cannot play past would stop the clock for good: say so, by name.
    if (platform::sound_damaged(stream))
      vaneFatalf("%s is damaged: the music cannot play on", trackname);
    return music_patterns(platform::sound_gettime(stream));
  }
  // Paused: the stream keeps playing, and every reading puts it back to the pause position,
  // so the slice after it repeats. The sleep throttles the paused main loop.
  long c = long(std::clock() / (CLOCKS_PER_SEC / 1000));
  int nap = int(101 + 100 * std::sin(std::numbers::pi * c));
  std::this_thread::sleep_for(std::chrono::milliseconds(nap));
  vaneMusicseek(pausetime);
  return pausetime;
}

void vaneMusicseek(float time) {
  platform::sound_settime(stream, int32_t(16 * time / tempo * 60000));
}

void vaneMusicclose() {
  platform::sound_streamclose(stream);
  stream = nullptr;
  platform::sound_close();
  std::free(trackdata);  // the stream played from it
  trackdata = nullptr;
}

float music_patterns(int32_t ms) { return float(ms / 60000.0 * tempo * 0.0625); }

int32_t music_position() { return platform::sound_gettime(stream); }

int32_t music_length() {
  return int32_t(platform::sound_length(stream) * 1000 / platform::SOUND_RATE);
}

void music_setposition(int32_t ms) { platform::sound_settime(stream, ms); }

void music_hold(bool hold) {
  // The position is set again where it was heard, so that it stands while the output is held
  // rather than running on through the buffer the device had been given.
  if (hold) platform::sound_settime(stream, platform::sound_gettime(stream));
  platform::sound_hold(hold);
}

int vaneMusicend(platform::Soundstream*, void* buffer, int, void*) {
  if (!buffer) ++quitflag;
  return 1;
}

const char* vaneSounderror(int code) {
  static const char* const TEXTS[] = {
      "No errors",
      "Cannot call this command after FSOUND_Init.  Call FSOUND_Close first.",
      "This command failed because FSOUND_Init was not called",
      "Error initializing output device.",
      "The output device is already in use and cannot be reused.",
      "Playing the sound failed.",
      "Soundcard does not support the features needed for this soundsystem (16bit stereo output)",
      "Error setting cooperative level for hardware.",
      "Error creating hardware sound buffer.",
      "File not found",
      "Unknown file format",
      "Error loading file",
      "Not enough memory ",
      "The version number of this file format is not supported",
      "An invalid parameter was passed to this function",
      "Tried to use an EAX command on a non EAX enabled channel or output.",
      "Failed to allocate a new channel",
      "Recording not supported on this device",
      "Required Mediaplayer codec is not installed",
  };
  constexpr int COUNT = int(sizeof TEXTS / sizeof TEXTS[0]);
  return code >= 0 && code < COUNT ? TEXTS[code] : "Unknown error";
}
