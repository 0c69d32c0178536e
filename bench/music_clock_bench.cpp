// The music clock: what one reading of the demo time costs while the track plays, and how far
// the reported position is from what the output device has been given (SDL's disk audio driver
// writes it to a file, so "heard" is measured, not estimated).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "core/core.h"
#include "music/music.h"
#include "platform/platform.h"
#include "tests/support/music_fixtures.h"

namespace {

const std::vector<unsigned char>& tune() {
  static const std::vector<unsigned char> track = fixtures::sweep_track(6.0);
  return track;
}

}  // namespace

// The package this program plays from: one track, a generated sweep.
extern const Direntry package_directory[PACKAGE_ENTRIES] = {
    fixtures::direntry("data/tune.ogg", 0, uint32_t(tune().size())),
};
extern const uint32_t package_checksums[PACKAGE_ENTRIES] = {fixtures::checksum(tune())};

int main() {
  using Clock = std::chrono::steady_clock;
  double load[3] = {};
  if (getloadavg(load, 3) == 3)
    std::printf("Load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
  fixtures::Workdir dir;
  fixtures::write_file("datafile.dat", tune());
  const char* output = "heard.raw";
  fixtures::use_disk_audio(output);
  const auto track = fixtures::decode(tune());
  const double mspattern = 16 * 60000.0 / 104;

  vaneMusicinit("data/tune.ogg", 104.0f, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(150));

  // Cost of a reading.
  constexpr int READINGS = 2000000;
  float sink = 0;
  auto start = Clock::now();
  for (int i = 0; i < READINGS; ++i) sink += vaneMusictime();
  double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count() / READINGS;
  std::printf("clock reading (vaneMusictime, playing): %.1f ns per call (%d calls)\n", ns,
              READINGS);

  // Distance between the reported and the heard position.
  std::vector<double> lags;
  for (int i = 0; i < 150; ++i) {
    std::this_thread::sleep_for(std::chrono::microseconds(9000 + 7919 * (i % 5)));
    long before = fixtures::file_size(output);
    double reported = vaneMusictime() * mspattern;
    if (fixtures::file_size(output) != before) continue;
    auto written = fixtures::as_samples(fixtures::read_file(output));
    long frame = fixtures::locate(track, written, before / 4, false);
    if (frame < 0) continue;
    lags.push_back(frame * 1000.0 / platform::SOUND_RATE - reported);
  }
  vaneMusicclose();
  if (lags.empty()) {
    std::printf("no readings matched the output\n");
    return 0;
  }
  std::sort(lags.begin(), lags.end());
  double sum = 0;
  for (double l : lags) sum += l;
  std::printf("heard minus reported position over %zu readings: min %.1f ms, median %.1f ms, "
              "mean %.1f ms, max %.1f ms\n",
              lags.size(), lags.front(), lags[lags.size() / 2], sum / lags.size(), lags.back());
  std::printf("one device buffer: %d frames = %.1f ms\n", platform::SOUND_BUFFERFRAMES,
              platform::SOUND_BUFFERFRAMES * 1000.0 / platform::SOUND_RATE);
  return sink < 0 ? 1 : 0;
}
