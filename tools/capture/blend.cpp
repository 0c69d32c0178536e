// Frames made of several: a supersampled render filtered down to the output size, and a
// motion-blurred frame averaged from its sub-frames.
//
// The filter is a box over each N x N block, averaging the stored values, that is in sRGB as
// the demo draws; it rounds to the nearest value. A blurred frame is the mean of the distinct
// milliseconds its sub-frames fall on, rounded the same way.
#include <algorithm>
#include <deque>
#include <vector>

#include "tools/capture/capture.h"

void capture_boxdown(const uint8_t* rgba, int width, int height, int n, uint8_t* out) {
  const int w = width / n, h = height / n;
  const uint32_t count = uint32_t(n) * uint32_t(n), half = count / 2;
  std::vector<uint32_t> row(size_t(w) * 4);
  for (int y = 0; y < h; y++) {
    std::fill(row.begin(), row.end(), 0u);
    for (int dy = 0; dy < n; dy++) {
      const uint8_t* line = rgba + (size_t(y) * n + dy) * size_t(width) * 4;
      for (int x = 0; x < w; x++) {
        const uint8_t* p = line + size_t(x) * n * 4;
        uint32_t* sum = &row[size_t(x) * 4];
        for (int dx = 0; dx < n; dx++, p += 4) {
          sum[0] += p[0], sum[1] += p[1], sum[2] += p[2], sum[3] += p[3];
        }
      }
    }
    uint8_t* target = out + size_t(y) * w * 4;
    for (size_t i = 0; i < row.size(); i++) target[i] = uint8_t((row[i] + half) / count);
  }
}

std::vector<int32_t> capture_subframes(const Capturetime& start, int64_t n, int fps, int count, int shutter) {
  const int32_t at = capture_framems(start, n, fps);
  std::vector<int32_t> ms{at};
  const double instant = capture_seconds(start) + double(n) / fps;
  const double open = shutter / 360.0 / fps;  // seconds the shutter is open
  for (int k = 1; k < count; k++) {
    int32_t sub = std::max(at, capture_msat(instant + open * k / count));
    if (captureendms > at) sub = std::min(sub, captureendms);
    if (sub != ms.back()) ms.push_back(sub);
  }
  return ms;
}

namespace {

int subcount = 1, shutterdegrees = 180;

// The frames being summed, in the order their reads come back: each with how many
// sub-frames it has and how many have come.
struct Pending {
  int64_t index;
  int32_t ms;
  int count;
};
std::deque<Pending> due;
int arrived = 0;
std::vector<uint32_t> sum;
std::vector<uint8_t> mean;
const Framesink* out = nullptr;

void addsub(const uint8_t* rgba, int64_t, int32_t) {
  const size_t bytes = size_t(capture_width()) * capture_height() * 4;
  if (sum.size() != bytes) sum.assign(bytes, 0);
  if (arrived == 0) std::fill(sum.begin(), sum.end(), 0u);
  for (size_t i = 0; i < bytes; i++) sum[i] += rgba[i];
  const Pending frame = due.front();
  if (++arrived < frame.count) return;
  mean.resize(bytes);
  const uint32_t count = uint32_t(frame.count), half = count / 2;
  for (size_t i = 0; i < bytes; i++) mean[i] = uint8_t((sum[i] + half) / count);
  arrived = 0;
  due.pop_front();
  (*out)(mean.data(), frame.index, frame.ms);
}

const Framesink SUBSINK = addsub;

}  // namespace

void capture_blursetup(int count, int shutter) {
  subcount = count;
  shutterdegrees = shutter;
  due.clear();
  arrived = 0;
}

void capture_blurframe(const Capturetime& start, int64_t n, int fps, const Framesink& sink) {
  if (subcount == 1) {
    capture_frame(capture_framems(start, n, fps), n, sink);
    return;
  }
  out = &sink;
  const std::vector<int32_t> subs = capture_subframes(start, n, fps, subcount, shutterdegrees);
  due.push_back({n, subs.front(), int(subs.size())});
  for (int32_t ms : subs) capture_frame(ms, n, SUBSINK);
}

void capture_blurfinish(const Framesink& sink) {
  if (subcount == 1) {
    capture_finish(sink);
    return;
  }
  out = &sink;
  capture_finish(SUBSINK);
}
