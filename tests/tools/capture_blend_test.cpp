// Frames made of several, through the built capture tool: a supersampled picture is the render
// at twice the size box-filtered down, a motion-blurred frame is the mean of its sub-frames'
// stills, and one sub-frame is the plain frame, byte for byte.
#include <vector>

#include "tests/tools/capture_tool.h"
#include "tools/capture/capture.h"

namespace {

using namespace capturetool;

// `big` filtered down by n each way with a box over each n x n block, rounded to the nearest.
Picture boxdown(const Picture& big, int n) {
  Picture p;
  p.width = big.width / n;
  p.height = big.height / n;
  p.rgba.resize(size_t(p.width) * p.height * 4);
  for (int y = 0; y < p.height; y++)
    for (int x = 0; x < p.width; x++)
      for (int c = 0; c < 4; c++) {
        int sum = 0;
        for (int dy = 0; dy < n; dy++)
          for (int dx = 0; dx < n; dx++) sum += big.rgba[(size_t(y * n + dy) * big.width + x * n + dx) * 4 + c];
        p.rgba[(size_t(y) * p.width + x) * 4 + c] = uint8_t((sum + n * n / 2) / (n * n));
      }
  return p;
}

TEST(CaptureBlend, SupersampledIsTheLargerRenderBoxFiltered) {
  const std::string dir = folder("supersample");
  // The landscape (many thin edges), the title, and a crossfade through the render targets.
  for (const char* at : {"100s", "20s", "138.499s"}) {
    SCOPED_TRACE(at);
    const Result big = capture("--size 128x72 --at " + std::string(at) + " -o '" + dir + "/big.png'");
    const Result small = capture("--size 64x36 --supersample 2 --at " + std::string(at) + " -o '" + dir + "/ss.png'");
    ASSERT_EQ(big.status, 0) << big.err;
    ASSERT_EQ(small.status, 0) << small.err;
    const Picture ss = readpicture(dir + "/ss.png"), filtered = boxdown(readpicture(dir + "/big.png"), 2);
    ASSERT_EQ(ss.width, 64);
    ASSERT_EQ(ss.height, 36);
    EXPECT_EQ(ss.rgba, filtered.rgba) << difference(ss, filtered);
  }
}

TEST(CaptureBlend, ARenderPastTheDriversLargestIsRefusedBeforeAnyFrame) {
  const std::string dir = folder("supersample-large");
  const Result r = capture("--size 8192x4608 --supersample 4 --at 5 -o '" + dir + "/a.png'");
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_NE(r.err.find("8192 x 4608 renders 32768 x 18432"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("largest render target"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("precalc"), std::string::npos) << "refused before the precalc: " << r.err;
  EXPECT_TRUE(fs::is_empty(dir));
}

TEST(CaptureBlend, OneSubFrameIsThePlainFrame) {
  const std::string dir = folder("blur-one");
  const Result plain = capture("--size 64x36 --fps 30 --from 100s --to 100.2s --frames '" + dir + "/plain'");
  const Result one =
      capture("--size 64x36 --fps 30 --from 100s --to 100.2s --motion-blur 1 --shutter 90 --frames '" + dir + "/one'");
  ASSERT_EQ(plain.status, 0) << plain.err;
  ASSERT_EQ(one.status, 0) << one.err;
  for (int n = 0; n < 6; n++) {
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%06d.png", n);
    EXPECT_EQ(bytes(dir + "/plain" + name), bytes(dir + "/one" + name)) << name;
  }
}

TEST(CaptureBlend, ABlurredFrameIsTheMeanOfItsSubFrameStills) {
  const std::string dir = folder("blur-four");
  // Frame 1 at 30 fps from 100 s lies at 100.0333 s; a 180 degree shutter is open 16.67 ms / 2,
  // so four sub-frames fall at 0, 4.17, 8.33 and 12.5 ms after it: the whole milliseconds
  // 100034, 100038, 100042 and 100046.
  const Result blurred =
      capture("--size 64x36 --fps 30 --from 100s --to 100.1s --motion-blur 4 --frames '" + dir + "/blur'");
  ASSERT_EQ(blurred.status, 0) << blurred.err;
  std::vector<Picture> subs;
  for (const char* at : {"100.034s", "100.038s", "100.042s", "100.046s"}) {
    const Result still = capture("--size 64x36 --at " + std::string(at) + " -o '" + dir + "/sub.png'");
    ASSERT_EQ(still.status, 0) << still.err;
    subs.push_back(readpicture(dir + "/sub.png"));
  }
  Picture mean = subs[0];
  for (size_t i = 0; i < mean.rgba.size(); i++) {
    int sum = 0;
    for (const Picture& s : subs) sum += s.rgba[i];
    mean.rgba[i] = uint8_t((sum + 2) / 4);
  }
  const Picture frame = readpicture(dir + "/blur/frame-000001.png");
  EXPECT_EQ(frame.rgba, mean.rgba) << difference(frame, mean);
  EXPECT_NE(subs[0].rgba, subs[3].rgba) << "the sub-frames differ, so the mean is not one of them";
}

TEST(CaptureBlend, SubFramesOnTheSameMillisecondCountOnce) {
  // 240 fps with a 10 degree shutter is open 0.12 ms: eight sub-frames all fall on the frame's
  // own millisecond. At 30 fps and 180 degrees, 64 sub-frames fill at most 17 milliseconds.
  const Capturetime start{100, true, true};
  EXPECT_EQ(capture_subframes(start, 3, 240, 8, 10), std::vector<int32_t>{capture_framems(start, 3, 240)});
  const std::vector<int32_t> wide = capture_subframes(start, 1, 30, 64, 180);
  EXPECT_LE(wide.size(), 17u);
  EXPECT_EQ(wide.front(), 100034);
  EXPECT_TRUE(std::is_sorted(wide.begin(), wide.end()));
  EXPECT_EQ(std::adjacent_find(wide.begin(), wide.end()), wide.end()) << "each millisecond once";
  EXPECT_LT(wide.back(), 100034 + 17);
  EXPECT_EQ(capture_subframes(start, 1, 30, 4, 180), (std::vector<int32_t>{100034, 100038, 100042, 100046}));
}

}  // namespace
