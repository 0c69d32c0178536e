// The Windows test program: what the tests labelled windows run under Wine, beside the demo
// itself. One command per run, each printing what it found on standard output for the test
// scripts to judge:
//
//   wintest pictures DIR T...   the demo's headless start-up (a hidden window, WGL, no
//                               multisampling) at 640 x 360, then the picture at each pattern
//                               time T, as the capture tool draws it: DIR/T.ppm
//   wintest mode                the display's current mode: "mode W x H"
//   wintest crash               switches to 640 x 480 in a fullscreen window, then crashes
//   wintest clock               the music's clock on the sound device: advancing, a seek, the end
//   wintest hold SECONDS        waits: keeps a Wine desktop open between the programs run in it
//
// It runs from the folder where datafile.dat lies.
#include <GL/gl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "app/headless.h"
#include "assets/package.h"
#include "core/core.h"
#include "demo/timeline.h"
#include "music/music.h"
#include "platform/platform.h"

namespace {

constexpr int WIDTH = 640, HEIGHT = 360;
constexpr double INSTANT_TOLERANCE_MS = 1e-3;
constexpr int ROUNDING_STEPS = 64;

int usage() {
  std::fprintf(stderr, "usage: wintest pictures DIR T... | mode | crash | clock | hold SECONDS\n");
  return 2;
}

// ---- pictures: the capture tool's still, drawn the same way ------------------------------------

double patternseconds() { return 16.0 * 60.0 / tempo; }

float clockat(int32_t ms) {
  platform::sound_manualtime(ms);
  return vaneMusictime();
}

// The first whole millisecond whose clock reading is at or past `patterns`.
int32_t firstms(double patterns) {
  int32_t ms = std::max(0, int32_t(std::ceil(patterns * patternseconds() * 1000.0 - INSTANT_TOLERANCE_MS)));
  for (int step = 0; step < ROUNDING_STEPS && double(clockat(ms)) < patterns; step++) ms++;
  for (int step = 0; step < ROUNDING_STEPS && ms > 0 && double(clockat(ms - 1)) >= patterns; step++) ms--;
  return ms;
}

// The frame at `ms` into the back buffer, read back top row first as RGB.
std::vector<uint8_t> drawframe(int32_t ms, bool read) {
  platform::sound_manualtime(ms);
  timeline();
  std::vector<uint8_t> rgb;
  if (read) {
    std::vector<uint8_t> rgba(size_t(WIDTH) * HEIGHT * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    rgb.resize(size_t(WIDTH) * HEIGHT * 3);
    for (int y = 0; y < HEIGHT; y++)
      for (int x = 0; x < WIDTH; x++)
        for (int c = 0; c < 3; c++)
          rgb[(size_t(y) * WIDTH + x) * 3 + c] = rgba[(size_t(HEIGHT - 1 - y) * WIDTH + x) * 4 + c];
  }
  vaneSwap();
  vaneCheckglerror();
  return rgb;
}

int pictures(const char* dir, char** times, int count) {
  platform::Glsurface* surface = demo_openheadless(WIDTH, HEIGHT, 16.0f / 9.0f, 0);
  if (!surface) {
    std::printf("pictures: no headless GL surface\n");
    return 1;
  }
  std::printf("pictures: GL %s, %s\n", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  demo_startafterdisplay(MUSIC_MANUAL);
  int32_t bandms[TIMELINE_BANDS];
  for (int band = 0; band < TIMELINE_BANDS; band++)
    bandms[band] = firstms(band == 0 ? 0.0 : timelinebands[band].from);
  int nextband = 0;
  for (int i = 0; i < count; i++) {
    const int32_t ms = firstms(std::atof(times[i]));
    // Before the first frame in a band, every band's start up to it, as the capture tool does.
    while (nextband < TIMELINE_BANDS && bandms[nextband] <= ms) drawframe(bandms[nextband++], false);
    std::vector<uint8_t> rgb = drawframe(ms, true);
    const std::string path = std::string(dir) + "/" + times[i] + ".ppm";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
      std::printf("pictures: cannot write %s\n", path.c_str());
      return 1;
    }
    std::fprintf(file, "P6\n%d %d\n255\n", WIDTH, HEIGHT);
    const bool written = std::fwrite(rgb.data(), 1, rgb.size(), file) == rgb.size();
    if (std::fclose(file) != 0 || !written) {
      std::printf("pictures: cannot write %s\n", path.c_str());
      return 1;
    }
    std::printf("picture %s at %d ms: %s\n", times[i], int(ms), path.c_str());
  }
  vaneMusicclose();
  platform::glsurface_close(surface);
  return 0;
}

// ---- the display mode ----------------------------------------------------------------------------

int mode() {
  platform::Displaymode m;
  if (!platform::display_mode(-1, &m)) {
    std::printf("mode: unknown\n");
    return 1;
  }
  std::printf("mode %d x %d, %d bpp\n", m.width, m.height, m.bitsperpixel);
  return 0;
}

intptr_t quietproc(platform::Window window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  return platform::default_window_proc(window, message, wparam, lparam);
}

int crash() {
  platform::memory_init();  // the crash handling, as the demo sets it first
  platform::Displaymode m;
  int index = -1;
  for (int i = 0; platform::display_mode(i, &m); i++)
    if (m.width == 640 && m.height == 480 && m.bitsperpixel >= 32) index = i;
  if (index < 0) {
    std::printf("crash: no 640 x 480 mode: crashing without a switch\n");
  } else {
    platform::Window window = platform::window_create("crash", platform::WINDOW_POPUP, 0, 0, 640,
                                                      480, {24, 8, 16, 0, 0}, quietproc);
    if (!window || !platform::display_switch(window, index)) {
      std::printf("crash: the switch to 640 x 480 was refused: crashing without it\n");
    } else {
      platform::display_mode(-1, &m);
      std::printf("crash: switched to %d x %d\n", m.width, m.height);
    }
  }
  std::fflush(stdout);
  volatile int* nowhere = nullptr;
  *nowhere = 1;
  std::printf("crash: still running\n");
  return 0;
}

// ---- the music's clock on the device ----------------------------------------------------------------

std::atomic<int> ends{0};

int onend(platform::Soundstream*, void* buffer, int, void*) {
  if (!buffer) ends++;
  return 1;
}

int32_t sleepread(platform::Soundstream* stream, int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  return platform::sound_gettime(stream);
}

int musicclock() {
  if (!platform::sound_init(platform::SOUND_RATE)) {
    std::printf("clock: no sound output (error %d)\n", platform::sound_error());
    return 1;
  }
  void* track = vaneFileload("data/tune.ogg");
  platform::Soundstream* stream =
      platform::sound_open(track, vaneFilesize("data/tune.ogg"), false);
  if (!stream) {
    std::printf("clock: the track does not open (error %d)\n", platform::sound_error());
    return 1;
  }
  platform::sound_setendcallback(stream, onend, nullptr);
  platform::sound_play(stream);
  const int32_t start = platform::sound_gettime(stream);
  const int32_t second = sleepread(stream, 1000);
  std::printf("clock: start %d ms, after 1000 ms %d ms\n", int(start), int(second));
  platform::sound_settime(stream, 60000);
  const int32_t seeked = platform::sound_gettime(stream);
  const int32_t later = sleepread(stream, 500);
  std::printf("clock: seek to 60000 reads %d ms, 500 ms later %d ms\n", int(seeked), int(later));
  const int64_t length = platform::sound_length(stream) * 1000 / platform::SOUND_RATE;
  platform::sound_settime(stream, int32_t(length - 700));
  for (int i = 0; i < 40 && ends == 0; i++) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const int32_t atend = sleepread(stream, 500);
  std::printf("clock: length %lld ms, end notifications %d, position after the end %d ms\n",
              (long long)length, ends.load(), int(atend));
  platform::sound_streamclose(stream);
  platform::sound_close();
  std::free(track);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  setvbuf(stdout, nullptr, _IOLBF, 0);
  if (argc < 2) return usage();
  const std::string command = argv[1];
  if (command == "pictures" && argc >= 4) return pictures(argv[2], argv + 3, argc - 3);
  if (command == "mode") return mode();
  if (command == "crash") return crash();
  if (command == "clock") return musicclock();
  if (command == "hold" && argc == 3) {
    std::this_thread::sleep_for(std::chrono::seconds(std::atoi(argv[2])));
    return 0;
  }
  return usage();
}
