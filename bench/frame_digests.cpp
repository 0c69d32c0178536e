// Not a benchmark: digests of the demo's pictures at 90 instants spread over every band of the
// timeline, drawn through the capture tool's frame path in one process, to show that a change of
// how a frame is drawn leaves every picture as it was.
//
// The instants: for each band its first frame, the frames a third and two thirds of the way in,
// and its last frame (so both sides of every transition between bands); then inside each beat
// flash, the frame before the flashes that do not start a band, and the starts of the flashes
// and cuts inside bands (the title's white-out, the zoom's entry into the sunset, the flash that
// ends the second flight). A line per instant: the clock's millisecond, its pattern time and the
// FNV-1a digest of the picture's red, green and blue bytes (alpha is never shown).
//
//   frame_digests [--size WxH]                      prints the lines
//   frame_digests [--size WxH] --check FILE         draws FILE's instants and compares with its
//                                                   lines, exit 1 on a change
//   frame_digests [--size WxH] --raw DIR            also writes each picture as DIR/<ms>.rgb
//   frame_digests [--size WxH] --against DIR        compares each picture with DIR/<ms>.rgb (made
//                                                   by --raw, perhaps by another build) and prints
//                                                   the histogram of channel differences
//
// Lines starting with '#' in a FILE are notes (where the digests came from).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/capture_start.h"
#include "core/core.h"
#include "tools/capture/capture.h"

namespace {

uint64_t rgbdigest(const uint8_t* rgba, size_t pixels) {
  uint64_t h = 1469598103934665603ull;
  for (size_t i = 0; i < pixels; i++)
    for (int c = 0; c < 3; c++) h = (h ^ rgba[4 * i + c]) * 1099511628211ull;
  return h;
}

// Beat flashes start here (patterns); the ones that are not band starts also get the frame before.
constexpr double FLASHES[] = {6.5, 8.5, 10.5, 12.5, 19, 21, 23, 25, 27, 29, 31};
constexpr double FLASHES_INSIDE_BANDS[] = {12.5, 21, 23, 29};
constexpr double FLASH_INSIDE = 0.03;  // patterns after a flash's start: half-way through its decay
constexpr double CUTS_INSIDE_BANDS[] = {4.0, 18.75, 26.5};

std::vector<int32_t> instants() {
  std::vector<int32_t> ms;
  for (int band = 0; band < CAPTURE_BANDCOUNT; band++) {
    const int32_t s = capturebandms[band];
    const int32_t e = band + 1 < CAPTURE_BANDCOUNT ? capturebandms[band + 1] : captureendms;
    ms.push_back(s);
    ms.push_back(s + (e - s) / 3);
    ms.push_back(s + 2 * (e - s) / 3);
    ms.push_back(e - 1);
  }
  for (double f : FLASHES) ms.push_back(capture_firstms(f + FLASH_INSIDE));
  for (double f : FLASHES_INSIDE_BANDS) ms.push_back(capture_firstms(f) - 1);
  for (double f : CUTS_INSIDE_BANDS) ms.push_back(capture_firstms(f));
  std::sort(ms.begin(), ms.end());
  ms.erase(std::unique(ms.begin(), ms.end()), ms.end());
  return ms;
}

[[noreturn]] void usage(const char* why) {
  std::fprintf(stderr, "frame_digests: %s\nusage: frame_digests [--size WxH] [--check FILE | --raw DIR | --against DIR]\n", why);
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  Captureoptions o;
  o.width = 640;
  o.height = 360;
  std::string check, rawdir, against;
  for (int i = 1; i < argc; i++) {
    const std::string a = argv[i];
    if (i + 1 >= argc) usage(("missing value after " + a).c_str());
    const char* v = argv[++i];
    if (a == "--size") {
      if (std::sscanf(v, "%dx%d", &o.width, &o.height) != 2 || o.width < CAPTURE_MINSIZE ||
          o.height < CAPTURE_MINSIZE)
        usage("bad --size");
    } else if (a == "--check") {
      check = v;
    } else if (a == "--raw") {
      rawdir = v;
    } else if (a == "--against") {
      against = v;
    } else {
      usage(("unknown option " + a).c_str());
    }
  }

  // Reference lines, read before the start-up so that a missing file fails at once.
  std::map<int32_t, std::string> expected;
  std::vector<std::string> notes;
  if (!check.empty()) {
    FILE* f = std::fopen(check.c_str(), "r");
    if (!f) usage(("cannot read " + check).c_str());
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
      if (line[0] == '#' || line[0] == '\n') continue;
      int ms = 0;
      float t = 0;
      char digest[32];
      if (std::sscanf(line, "%d %f %31s", &ms, &t, digest) == 3) expected[ms] = digest;
    }
    std::fclose(f);
    if (expected.empty()) usage(("no digests in " + check).c_str());
  }

  bench::startcapture("frame_digests", &o);

  // A check draws the reference's own instants: where they lie is part of what was recorded, and
  // the last band's thirds follow the track's measured end, which a change of how the track is
  // read may move by a millisecond or two.
  std::vector<int32_t> times = instants();
  if (!check.empty()) {
    times.clear();
    for (const auto& [ms, digest] : expected) times.push_back(ms);
  }
  const size_t pixels = size_t(capture_width()) * size_t(capture_height());
  int changed = 0, missing = 0;
  uint64_t histogram[256] = {};
  int worst = 0;

  const Framesink sink = [&](const uint8_t* rgba, int64_t index, int32_t ms) {
    char digest[32];
    std::snprintf(digest, sizeof digest, "%016llx", static_cast<unsigned long long>(rgbdigest(rgba, pixels)));
    const float t = capture_clockat(ms);
    std::printf("%d %.6f %s\n", ms, double(t), digest);
    if (!check.empty()) {
      auto it = expected.find(ms);
      if (it == expected.end()) {
        std::printf("  no reference for %d\n", ms);
        missing++;
      } else if (it->second != digest) {
        std::printf("  CHANGED at %d (pattern %.4f): expected %s\n", ms, double(t), it->second.c_str());
        changed++;
      }
    }
    if (!rawdir.empty()) {
      const std::string path = rawdir + "/" + std::to_string(ms) + ".rgb";
      FILE* f = std::fopen(path.c_str(), "wb");
      if (!f) usage(("cannot write " + path).c_str());
      for (size_t i = 0; i < pixels; i++) std::fwrite(rgba + 4 * i, 1, 3, f);
      std::fclose(f);
    }
    if (!against.empty()) {
      const std::string path = against + "/" + std::to_string(ms) + ".rgb";
      std::vector<uint8_t> ref(pixels * 3);
      FILE* f = std::fopen(path.c_str(), "rb");
      if (!f || std::fread(ref.data(), 1, ref.size(), f) != ref.size()) usage(("cannot read " + path).c_str());
      std::fclose(f);
      int local = 0;
      uint64_t differ = 0;
      for (size_t i = 0; i < pixels; i++)
        for (int c = 0; c < 3; c++) {
          const int d = std::abs(int(rgba[4 * i + c]) - int(ref[3 * i + c]));
          histogram[d]++;
          local = std::max(local, d);
          differ += d != 0;
        }
      if (local) std::printf("  differs at %d (pattern %.4f): %llu channels, largest %d\n", ms, double(t),
                             static_cast<unsigned long long>(differ), local);
      worst = std::max(worst, local);
    }
    (void)index;
  };
  for (size_t i = 0; i < times.size(); i++) capture_frame(times[i], int64_t(i), sink);
  capture_finish(sink);
  capture_stop();

  std::printf("# %zu instants at %d x %d\n", times.size(), o.width, o.height);
  if (!against.empty()) {
    std::printf("# channel differences against %s (largest %d):\n", against.c_str(), worst);
    for (int d = 0; d < 256; d++)
      if (histogram[d]) std::printf("#   %3d: %llu\n", d, static_cast<unsigned long long>(histogram[d]));
  }
  if (!check.empty()) {
    if (expected.size() != times.size()) {
      std::printf("# the reference holds %zu instants, this program draws %zu\n", expected.size(), times.size());
      return 1;
    }
    std::printf("# %d of %zu pictures changed, %d without a reference\n", changed, times.size(), missing);
    return changed || missing ? 1 : 0;
  }
  return 0;
}
