// The capture tool as a user runs it, from the build folder: stills equal the frames of a run
// from the start, a one-second video decodes with its pictures and its soundtrack in step, the
// storyboard is written, and errors end with one clear line, a non-zero status and nothing
// left behind. Pictures are compared whole, so the checks keep their meaning as scenes land.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "platform/platform.h"
#include "tests/support/music_fixtures.h"
#include "tests/tools/capture_tool.h"

namespace {

using namespace capturetool;

TEST(CaptureRun, AStillEqualsTheFrameOfARunFromTheStart) {
  const std::string dir = folder("still");
  // A run from 0 at 2 frames a second, up to instants in five bands of the timeline: the title,
  // the metaballs dissolving over the logo, the logo, the landscape, the landscape into the
  // metaballs.
  const Result run = capture("--size 320x180 --fps 2 --to 127s --frames '" + dir + "/run'");
  ASSERT_EQ(run.status, 0) << run.err;
  const double instants[] = {20, 62, 88, 100, 126};
  for (double at : instants) {
    char base[32];
    std::snprintf(base, sizeof base, "/at-%g.png", at);
    const std::string name = dir + base;
    const Result still = capture("--size 320x180 --at " + std::to_string(at) + "s -o '" + name + "'");
    ASSERT_EQ(still.status, 0) << still.err;
    char frame[32];
    std::snprintf(frame, sizeof frame, "/run/frame-%06d.png", int(at * 2));
    const Picture a = readpicture(name), b = readpicture(dir + frame);
    EXPECT_EQ(a.rgba, b.rgba) << "at " << at << " s: " << difference(a, b);
  }
  // A range from an instant starts with the same frame, and a still twice gives the same bytes.
  const Result range = capture("--size 320x180 --fps 2 --from 62s --to 63s --frames '" + dir + "/from62'");
  ASSERT_EQ(range.status, 0) << range.err;
  EXPECT_EQ(readpicture(dir + "/from62/frame-000000.png").rgba, readpicture(dir + "/run/frame-000124.png").rgba);
  const Result again = capture("--size 320x180 --at 62s -o '" + dir + "/again.png'");
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(bytes(dir + "/again.png"), bytes(dir + "/at-62.png"));
}

TEST(CaptureRun, PicturesTakeAnySize) {
  const std::string dir = folder("anysize");
  const Result r = capture("--size 333x187 --aspect 16:10 --at 5 -o '" + dir + "/odd.png'");
  ASSERT_EQ(r.status, 0) << r.err;
  const Picture p = readpicture(dir + "/odd.png");
  EXPECT_EQ(p.width, 333);
  EXPECT_EQ(p.height, 187);
}

// ---- a one-second video ----------------------------------------------------------------------------

// Peak signal to noise of `a` against `b` in dB over the colour channels (infinite when equal).
double peaksignal(const Picture& a, const Picture& b) {
  if (a.width != b.width || a.height != b.height) return 0;
  double sum = 0;
  size_t count = 0;
  for (size_t i = 0; i < a.rgba.size(); i += 4) {
    for (int c = 0; c < 3; c++, count++) {
      const double d = double(a.rgba[i + c]) - double(b.rgba[i + c]);
      sum += d * d;
    }
  }
  return sum == 0 ? INFINITY : 10 * std::log10(255.0 * 255.0 / (sum / double(count)));
}

// The lag (in samples) at which `heard` best matches the track's left channel starting at
// `expected`, searched within `window` samples either way, by normalised correlation.
long bestlag(const std::vector<int16_t>& track, const std::vector<float>& heard, long expected, long window,
             double* score) {
  const long n = std::min<long>(4096, long(heard.size()));
  long best = 0;
  *score = -2;
  for (long lag = -window; lag <= window; lag++) {
    double sab = 0, saa = 0, sbb = 0;
    for (long i = 0; i < n; i++) {
      const long t = expected + lag + i;
      if (t < 0 || size_t(t) * 2 >= track.size()) continue;
      const double a = track[size_t(t) * 2] / 32768.0, b = heard[size_t(i)];
      sab += a * b;
      saa += a * a;
      sbb += b * b;
    }
    const double c = saa > 0 && sbb > 0 ? sab / std::sqrt(saa * sbb) : -1;
    if (c > *score) *score = c, best = lag;
  }
  return best;
}

TEST(CaptureRun, AOneSecondVideoHasItsFramesAndTheSoundtrackInStep) {
  const std::string dir = folder("video");
  const std::vector<int16_t> track = fixtures::decode(fixtures::read_file(BUILD + "/data/tune.ogg"));
  const int fps = 30, rate = 44100;
  // 20.015 s: a few milliseconds before a packet whose time the Ogg demuxer misplaces by 448
  // samples (a change of block size at a page start); the tool counts the packets itself.
  const double start = 20.015;
  // The first picture, as a still, for the video's first frame to be compared with.
  const Result still = capture("--size 320x180 --at 20.015s -o '" + dir + "/first.png'");
  ASSERT_EQ(still.status, 0) << still.err;
  const Picture first = readpicture(dir + "/first.png");
  for (const char* kind : {"mkv", "mp4"}) {
    SCOPED_TRACE(kind);
    const std::string path = dir + "/second." + kind;
    const Result r = capture("--size 320x180 --fps 30 --from 20.015s --to 21.015s -o '" + path + "'");
    ASSERT_EQ(r.status, 0) << r.err;

    const std::string video = probe(path, "stream=codec_name,width,height,r_frame_rate,nb_read_frames,start_time:stream_tags=DURATION:stream=duration", "v");
    EXPECT_NE(video.find("codec_name=h264"), std::string::npos) << video;
    EXPECT_EQ(value(video, "width"), 320);
    EXPECT_EQ(value(video, "height"), 180);
    EXPECT_NE(video.find("r_frame_rate=30/1"), std::string::npos) << video;
    EXPECT_EQ(value(video, "nb_read_frames"), fps) << video;
    EXPECT_NEAR(value(video, "start_time"), 0.0, 1e-3) << video;
    const std::string format = probe(path, "format=duration", "v");
    EXPECT_NEAR(value(format, "duration"), 1.0, 1.0 / fps) << format;

    // Its first frame is that picture, upright and in its colours, give or take the encoding.
    const std::string decoded = dir + "/first-" + kind + ".png";
    ASSERT_EQ(std::system(("ffmpeg -v error -y -i '" + path + "' -frames:v 1 '" + decoded + "'").c_str()), 0);
    const double psnr = peaksignal(readpicture(decoded), first);
    std::printf("%s: first frame against the still: PSNR %.1f dB\n", kind, psnr);
    EXPECT_GT(psnr, 28.0);

    // The soundtrack: decoded, it starts within a frame of the first picture, lasts the second,
    // and is the track from 20 s on: the best match with the track decoded by libvorbisfile (as
    // the demo plays it) lies where the picture's time says, within a frame and in fact within
    // the container's millisecond.
    const Decoded heard = decodeaudio(path);
    ASSERT_FALSE(heard.left.empty());
    EXPECT_NEAR(heard.start, 0.0, 1.0 / fps);
    EXPECT_NEAR(heard.start + double(heard.left.size()) / rate, 1.0, 1.0 / fps + 1024.0 / rate)
        << "ends with the range (an AAC decoder gives its last frame whole)";
    const long expected = std::lround((start + heard.start) * rate);
    double score = 0;
    const long lag = bestlag(track, heard.left, expected, rate / fps, &score);
    std::printf("%s: audio starts at %+.4f s; best match %+ld samples (%+.2f ms) from the picture's time, "
                "correlation %.4f\n",
                kind, heard.start, lag, lag * 1000.0 / rate, score);
    EXPECT_LE(std::abs(lag), 45) << "within a millisecond";
    EXPECT_GT(score, 0.95);
  }
}

TEST(CaptureRun, TheStoryboardShowsEveryBand) {
  const std::string dir = folder("storyboard");
  const std::string path = dir + "/storyboard-320x180.png";
  const Result r = capture("--size 320x180 --storyboard '" + path + "'");
  ASSERT_EQ(r.status, 0) << r.err;
  const Picture sheet = readpicture(path);
  // 18 bands, three frames each, six to a row; cells with a label strip under them.
  EXPECT_EQ(sheet.width, 4 + 6 * (320 + 4) + 8);
  EXPECT_EQ(sheet.height, 4 + 9 * (180 + 22 + 4));
  // The label of the first cell is written in its strip.
  size_t ink = 0;
  for (int y = 4 + 180; y < 4 + 180 + 22; y++)
    for (int x = 4; x < 4 + 320; x++) ink += sheet.rgba[(size_t(y) * sheet.width + x) * 4] > 200;
  EXPECT_GT(ink, 50u);
}

TEST(CaptureRun, AStoryboardOfARangeShowsItsBandsFromItsStartToJustBeforeItsEnd) {
  const std::string dir = folder("storyboard-range");
  // From pattern 4.5 (the credits' first frame) to 138.5 s (in the sunset band): nine bands,
  // 27 cells, five rows.
  const Result r = capture("--size 320x180 --from 4.5 --to 138.5s --storyboard '" + dir + "/part.png'");
  ASSERT_EQ(r.status, 0) << r.err;
  const Picture sheet = readpicture(dir + "/part.png");
  EXPECT_EQ(sheet.width, 4 + 6 * (320 + 4) + 8);
  EXPECT_EQ(sheet.height, 4 + 5 * (180 + 22 + 4));
  // Its first cell is the still of 4.5 and its last the still of 138.499 s.
  const Result first = capture("--size 320x180 --at 4.5 -o '" + dir + "/first.png'");
  const Result last = capture("--size 320x180 --at 138.499s -o '" + dir + "/last.png'");
  ASSERT_EQ(first.status, 0) << first.err;
  ASSERT_EQ(last.status, 0) << last.err;
  const auto cell = [&](int index) {
    Picture p;
    p.width = 320, p.height = 180;
    const int x0 = 4 + (index % 6) * (320 + 4) + (index % 6 >= 3 ? 8 : 0), y0 = 4 + (index / 6) * (180 + 22 + 4);
    for (int y = 0; y < 180; y++)
      for (int x = 0; x < 320; x++)
        for (int k = 0; k < 4; k++) p.rgba.push_back(sheet.rgba[(size_t(y0 + y) * sheet.width + x0 + x) * 4 + k]);
    return p;
  };
  const Picture a = readpicture(dir + "/first.png"), b = readpicture(dir + "/last.png");
  EXPECT_EQ(cell(0).rgba, a.rgba) << difference(cell(0), a);
  EXPECT_EQ(cell(26).rgba, b.rgba) << difference(cell(26), b);
}

// ---- errors as a user meets them -------------------------------------------------------------------

TEST(CaptureRun, ErrorsEndWithOneLineAndNothingLeft) {
  const std::string dir = folder("errors");
  struct Case {
    std::string args;
    const char* says;
    int status;
  } cases[] = {
      {"--size 0x0 -o '" + dir + "/a.mp4'", "16 to 8192", 2},
      {"--size 99999x99999 -o '" + dir + "/a.mp4'", "16 to 8192", 2},
      {"--from 10 --to 5 -o '" + dir + "/a.mp4'", "range is empty", 2},
      {"--from 10 --to 5 --storyboard '" + dir + "/a.png'", "range is empty", 2},
      {"--from 40 --storyboard '" + dir + "/a.png'", "past the end of the track", 2},
      {"--to 40 -o '" + dir + "/a.mp4'", "past the end of the track", 2},
      {"--at 400s -o '" + dir + "/a.png'", "past the end of the track", 2},
      {"--frobnicate", "unknown option '--frobnicate'", 2},
      {"--size 320x180 --to 1s -o '" + dir + "/missing/a.mp4'", "No such file or directory", 1},
      {"--size 320x180 --at 1 -o '" + dir + "/missing/a.png'", "No such file or directory", 1},
      {"--size 320x180 --to 1s --frames '" + dir + "/missing/frames'", "No such file or directory", 1},
      {"--size 320x180 --to 1s -o a.mp4 --data '" + dir + "/none.dat'", "--data", 2},
  };
  for (const Case& c : cases) {
    const Result r = capture(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.args << "\n" << r.err;
    EXPECT_EQ(r.err.rfind("ondrisk-capture: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << "\n" << r.err;
  }
  EXPECT_TRUE(fs::is_empty(dir)) << "nothing is written for a refused run";
}

// Packages built with one file spoiled and true checksums (tests/tampered/<kind>/), each read by
// a capture tool built on its table: the run ends at once with the demo's text naming the file,
// never hangs, and never takes the next entry's bytes for the spoiled one.
TEST(CaptureRun, ASpoiledFileEndsTheRunWithItsNameAndNeverHangs) {
  const std::string dir = folder("spoiled");
  struct Case {
    const char* kind;
    std::string args;
    const char* says;
  } cases[] = {
      {"empty", "--size 64x36 --at 10 -o '" + dir + "/a.png'",
       "data/noise.jpg: 0 bytes are too few for a JPEG image"},
      {"half", "--size 64x36 --at 1 -o '" + dir + "/a.png'",
       "data/tune.ogg is too short: it plays for 155.8 s, and the demo runs for 290.8 s"},
      {"half", "--size 64x36 --to 1s -o '" + dir + "/a.mp4'",
       "data/tune.ogg is too short: it plays for 155.8 s, and the demo runs for 290.8 s"},
  };
  for (const Case& c : cases) {
    const std::string where = BUILD + "/tests/tampered/" + c.kind;
    const Result r = capture_in(where, where + "/ondrisk-capture_" + c.kind, c.args);
    EXPECT_EQ(r.status, 1) << c.kind << " " << c.args << "\n" << r.err;
    EXPECT_NE(r.err.find("ondrisk-capture: " + std::string(c.says) + "\n"), std::string::npos)
        << c.kind << " " << c.args << "\n" << r.err;
  }
  EXPECT_TRUE(fs::is_empty(dir)) << "nothing is left of a refused run";
}

// A track with damaged pages: the capture takes the length the demo plays it for (its pages' lost
// samples are silence there, not gone), and libav's complaints about every damaged page come
// out as one line of ours.
TEST(CaptureRun, ADamagedTrackKeepsTheDemosLengthAndSaysSoOnce) {
  const std::string dir = folder("damagedtrack");
  const std::string where = BUILD + "/tests/tampered/damaged";
  const Result r = capture_in(where, where + "/ondrisk-capture_damaged",
                              "--size 64x36 --from 150s --to 151s -o '" + dir + "/a.mkv'");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("CRC mismatch"), r.err.rfind("CRC mismatch")) << "said once at most:\n" << r.err;
  size_t lines = 0;
  for (size_t at = 0; (at = r.err.find("sound reader reports", at)) != std::string::npos; at++) lines++;
  EXPECT_LE(lines, 1u) << r.err;
  // The whole track is as long as the undamaged one, to the millisecond: the --to past its end
  // names that length.
  const Result whole = capture_in(where, where + "/ondrisk-capture_damaged", "--to 400s -o '" + dir + "/b.mkv'");
  const Result plain = capture("--to 400s -o '" + dir + "/b.mkv'");
  EXPECT_EQ(whole.status, 2);
  EXPECT_EQ(whole.err, plain.err);
}

// A damaged track's soundtrack is what the demo's player renders of it, in every codec: silence
// where pages were lost, and the music after them at the demo's times. The track's own packets
// would put what follows a lost page too early and play what the demo silences, so a copied
// soundtrack becomes Vorbis encoded from the player, said in one line.
TEST(CaptureRun, ADamagedTracksSoundtrackIsWhatTheDemoPlays) {
  const std::string dir = folder("damagedsound");
  const std::string where = BUILD + "/tests/tampered/damaged";
  const std::vector<unsigned char> file = fixtures::read_file(where + "/data/tune.ogg");
  const int rate = platform::SOUND_RATE;
  // The player over the whole track, and the first stretch it renders as silence for lost data.
  platform::Soundstream* stream = platform::sound_open(file.data(), uint32_t(file.size()), false);
  ASSERT_TRUE(stream);
  const int64_t length = platform::sound_length(stream);
  std::vector<int16_t> played(size_t(length) * 2);
  int64_t lostfrom = -1, lostto = -1;
  constexpr int CHUNK = 64;
  for (int64_t at = 0; at < length; at += CHUNK) {
    const int n = int(std::min<int64_t>(CHUNK, length - at));
    const int64_t before = platform::sound_lost(stream);
    platform::sound_render(stream, played.data() + at * 2, n);
    const bool lost = platform::sound_lost(stream) > before;
    if (lost && lostfrom < 0) lostfrom = at;
    if (!lost && lostfrom >= 0 && lostto < 0) lostto = at;
  }
  platform::sound_streamclose(stream);
  ASSERT_GE(lostfrom, 0) << "the damaged track has lost data";
  ASSERT_GT(lostto, lostfrom + CHUNK);
  // Two seconds from half a second before the lost stretch, so that both sides of it are heard.
  const double start = std::floor(double(lostfrom) / rate * 1000 - 500) / 1000;
  const int64_t first = std::llround(start * rate);
  char range[64];
  std::snprintf(range, sizeof range, "--from %.3fs --to %.3fs", start, start + 2);
  std::printf("lost stretch %.3f s to %.3f s; range %s\n", double(lostfrom) / rate, double(lostto) / rate, range);
  ASSERT_LE(lostto, first + 2 * rate) << "the stretch ends inside the range";

  struct Case {
    const char* audio;  // --audio, or "" for the container's default
    const char* name;
    bool exact;         // lossless: the player's samples themselves
    bool said;          // the line about the damage
    double slack;       // ms the music may stray from its place after the stretch
  } cases[] = {
      {"", "default.mkv", false, true, 1},
      {"--audio flac", "flac.mkv", true, false, 1},
      {"--audio aac", "aac.mp4", false, false, 1},
      // Opus in Matroska is heard about 6 ms early, damaged track or not (its encoder's delay
      // counted twice in the file's start): a fault of its own, outside what this test is about.
      {"--audio opus", "opus.mkv", false, false, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir + "/" + c.name;
    const Result r = capture_in(where, where + "/ondrisk-capture_damaged",
                                std::string("--size 64x36 --fps 30 ") + c.audio + " " + range + " -o '" + path + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("is damaged before the end of the range") != std::string::npos, c.said) << r.err;
    const Decoded heard = decodeaudio(path);
    ASSERT_FALSE(heard.left.empty());
    const double scale = double(heard.rate) / rate;  // Opus is heard at 48 kHz
    EXPECT_NEAR(heard.start + double(heard.left.size()) / heard.rate, 2.0, 0.05) << "the range's length";
    // Where the file holds track frame t.
    auto index = [&](int64_t t) { return long(std::lround((double(t - first) / rate - heard.start) * heard.rate)); };
    if (c.exact) {
      EXPECT_NEAR(heard.start, 0.0, 1e-3);
      long differ = 0;
      for (int64_t t = first; t < first + 2 * rate; t++) {
        const long i = index(t);
        if (i < 0 || size_t(i) >= heard.left.size()) continue;
        differ += std::lround(heard.left[size_t(i)] * 32768.0) != played[size_t(t) * 2];
      }
      EXPECT_EQ(differ, 0) << "samples differ from the player's";
    }
    // Silence inside the lost stretch (50 ms in from either edge, for a lossy codec's spread).
    const int64_t margin = rate / 20;
    double energy = 0;
    long count = 0;
    for (int64_t t = lostfrom + margin; t < lostto - margin; t++) {
      const long i = index(t);
      if (i < 0 || size_t(i) >= heard.left.size()) continue;
      energy += double(heard.left[size_t(i)]) * heard.left[size_t(i)];
      count++;
    }
    ASSERT_GT(count, 0);
    EXPECT_LT(std::sqrt(energy / double(count)), 1e-3) << "the lost stretch is silent";
    // After it the music is where the demo plays it: the best match with the player's frames,
    // 50 ms past the stretch, lies within a millisecond of its place.
    const int64_t after = lostto + margin;
    const long at = index(after);
    ASSERT_GT(long(heard.left.size()), at + 4096);
    std::vector<float> tail(heard.left.begin() + at, heard.left.end());
    std::vector<int16_t> resampled;  // the player's frames at the file's rate, for Opus
    const std::vector<int16_t>* reference = &played;
    if (heard.rate != rate) {
      for (long i = 0; i < long(played.size() / 2 * scale); i++) {
        const size_t from = size_t(double(i) / scale);
        resampled.push_back(played[from * 2]);
        resampled.push_back(0);
      }
      reference = &resampled;
    }
    double score = 0;
    const long lag = bestlag(*reference, tail, long(std::lround(double(after) * scale)), heard.rate / 30, &score);
    std::printf("%s: after the lost stretch, best match %+ld samples, correlation %.4f\n", c.name, lag, score);
    EXPECT_LE(std::abs(lag), c.slack * heard.rate / 1000) << "within " << c.slack << " ms";
    EXPECT_GT(score, 0.9);
  }
}

// A package that is not a regular file is refused before it is opened: a FIFO would block the
// open until a writer came, deaf to Ctrl-C.
TEST(CaptureRun, APackageThatIsNoRegularFileIsRefusedBeforeItIsOpened) {
  const std::string dir = folder("irregular");
  const std::string fifo = dir + "/p.dat";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& data : {fifo, dir}) {
    const Result r = capture("--size 64x36 --at 1 -o '" + dir + "/a.png' --data '" + data + "'");
    EXPECT_EQ(r.status, 2) << data << "\n" << r.err;
    EXPECT_EQ(r.err, "ondrisk-capture: --data " + data + " is not a regular file\n");
  }
  EXPECT_FALSE(fs::exists(dir + "/a.png"));
}

// Outputs at paths that hold something other than a file are refused before the precalc, with
// what is there named, and that thing is left as it was: a folder would fail the rename only
// after the whole run, and a device or a FIFO would be replaced by a file.
TEST(CaptureRun, AnOutputThatIsNoFileIsRefusedBeforeThePrecalc) {
  const std::string dir = folder("notafile");
  fs::create_directories(dir + "/d.png");
  fs::create_directories(dir + "/d.mkv");
  ASSERT_EQ(mkfifo((dir + "/f.png").c_str(), 0600), 0);
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(mknod((dir + "/n.mkv").c_str(), S_IFCHR | 0600, makedev(1, 3)), 0);  // as /dev/null is
  }
  struct Case {
    std::string args, path, says;
  } cases[] = {
      {"--at 1 -o", "d.png", "it is a folder, not a file"},
      {"--storyboard", "d.png", "it is a folder, not a file"},
      {"--from 20s --to 20.2s -o", "d.mkv", "it is a folder, not a file"},
      {"--at 1 -o", "f.png", "it is a FIFO, not a file"},
      {"--from 20s --to 20.2s -o", "n.mkv", "it is a device, not a file"},
  };
  for (const Case& c : cases) {
    if (c.path == "n.mkv" && !root) continue;  // only root makes a device node
    const Result r = capture("--size 64x36 " + c.args + " '" + dir + "/" + c.path + "'");
    EXPECT_EQ(r.status, 1) << c.args << "\n" << r.err;
    // One line, before the run's own first line: nothing was rendered.
    EXPECT_EQ(r.err, "ondrisk-capture: cannot write " + dir + "/" + c.path + ": " + c.says + "\n") << c.args;
    struct stat st;
    ASSERT_EQ(stat((dir + "/" + c.path).c_str(), &st), 0);
    EXPECT_FALSE(S_ISREG(st.st_mode)) << c.path << " was replaced by a file";
  }
  for (const auto& entry : fs::directory_iterator(dir))
    EXPECT_NE(entry.path().filename().string()[0], '.') << "left behind: " << entry.path();
}

// The hidden partial file has a longer name than its output: where the output's name is as long
// as a name can be (255 bytes here, in ASCII or in two-byte characters), the partial's takes as
// much of it as fits, and the output is written under its own name.
TEST(CaptureRun, AnOutputNameAsLongAsANameCanBeIsWritten) {
  const std::string dir = folder("longname");
  std::string accented;
  while (accented.size() + 2 <= 251) accented += "\xc3\xa9";  // é
  for (const std::string& name : {std::string(251, 'a') + ".png", accented + "x.png"}) {
    ASSERT_LE(name.size(), 255u);
    const Result r = capture("--size 64x36 --at 1 -o '" + dir + "/" + name + "'");
    EXPECT_EQ(r.status, 0) << name.size() << " bytes: " << r.err;
    EXPECT_TRUE(fs::exists(dir + "/" + name)) << name.size() << " bytes";
  }
  size_t files = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    EXPECT_NE(entry.path().filename().string()[0], '.') << "left behind: " << entry.path();
    files++;
  }
  EXPECT_EQ(files, 2u);
}

// A sequence's folder is locked while a run writes frames there: a second run is refused at once,
// before it renders, instead of both writing and leaving a mix of their frames.
TEST(CaptureRun, ASecondRunIntoASequencesFolderIsRefused) {
  const std::string dir = folder("locked");
  const int held = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);  // as a run writing there holds it
  const Result r = capture("--size 64x36 --from 20s --to 20.2s --frames '" + dir + "'");
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.err, "ondrisk-capture: --frames " + dir + ": another capture is writing there\n");
  EXPECT_TRUE(fs::is_empty(dir));
  ::close(held);
  const Result after = capture("--size 64x36 --from 20s --to 20.2s --frames '" + dir + "'");
  EXPECT_EQ(after.status, 0) << after.err;
  EXPECT_TRUE(fs::exists(dir + "/frame-000000.png"));
}

// Runs interrupted at random moments by any signal that ends a run, into a folder that already
// holds older frames, an older video and a file of the user's: each run either finishes whole or
// leaves the folder exactly as it was: no partial file or folder, nothing older replaced or
// removed. Two runs writing the same outputs at once both finish with whole files. The number of
// interrupted runs is ONDRISK_INTERRUPTS (default 12).
TEST(CaptureRun, InterruptedRunsLeaveNothingAndLoseNothing) {
  const std::string dir = folder("interrupted");
  const int older = 12, frames = 10;  // older frames than the run makes: the last two are not its
  auto framepath = [&](int n) {
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%06d.png", n);
    return dir + name;
  };
  auto writetext = [](const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  };
  auto restore = [&] {
    for (const auto& entry : fs::directory_iterator(dir)) fs::remove_all(entry.path());
    for (int n = 0; n < older; n++) writetext(framepath(n), "older frame " + std::to_string(n));
    writetext(dir + "/a.mp4", "older video");
    writetext(dir + "/notes.txt", "the user's own");
  };
  auto isolder = [&] {
    for (int n = 0; n < older; n++) {
      const std::string text = "older frame " + std::to_string(n);
      if (bytes(framepath(n)) != std::vector<char>(text.begin(), text.end())) return false;
    }
    const std::string video = "older video";
    return bytes(dir + "/a.mp4") == std::vector<char>(video.begin(), video.end());
  };
  auto iswhole = [&] {
    const char png[] = "\x89PNG";
    for (int n = 0; n < frames; n++) {
      std::vector<char> b = bytes(framepath(n));
      if (b.size() < 4 || !std::equal(png, png + 4, b.begin())) return false;
    }
    return fs::file_size(dir + "/a.mp4") > 1000;
  };
  auto others = [&] {  // files that are neither frames, the video nor the user's file
    std::string list;
    for (const auto& entry : fs::directory_iterator(dir)) {
      const std::string name = entry.path().filename().string();
      if (name != "a.mp4" && name != "notes.txt" && name.rfind("frame-", 0) != 0) list += name + " ";
    }
    return list;
  };
  const std::string args = "--size 64x36 --from 10s --to 10.5s --fps 20 -o '" + dir + "/a.mp4' --frames '" + dir + "'";
  const char* signals[] = {"INT", "TERM", "HUP", "QUIT", "PIPE", "USR1", "USR2", "ALRM", "XCPU"};
  const char* count = std::getenv("ONDRISK_INTERRUPTS");
  const int runs = count ? std::atoi(count) : 12;
  std::srand(unsigned(::getpid()));
  int interrupted = 0, finished = 0;
  for (int run = 0; run < runs; run++) {
    restore();
    const char* signal = signals[std::rand() % (sizeof signals / sizeof signals[0])];
    // Milliseconds after the run's first line (its outputs are open): the precalc, the frames
    // or the end. Before that line the program may still be loading, a second on a busy machine.
    const int delay = std::rand() % 5000;
    const std::string errfile = OUTPUT + "/interrupted-stderr.txt";
    fs::remove(errfile);
    // The signal goes to the tool itself; a run that hangs after it is ended after a minute.
    const std::string command = "cd '" + BUILD + "' && { '" ONDRISK_CAPTURE "' " + args + " 2>'" + errfile +
                                "' & pid=$!; while [ ! -s '" + errfile + "' ] && kill -0 $pid 2>/dev/null; do sleep 0.01; done; sleep " +
                                std::to_string(delay / 1000.0) + "; kill -" + signal +
                                " $pid 2>/dev/null; ( sleep 60; kill -KILL $pid 2>/dev/null ) & guard=$!; wait $pid; "
                                "code=$?; kill $guard 2>/dev/null; exit $code; }";
    const int raw = std::system(command.c_str());
    const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    const std::string said = [&] {
      std::ifstream in(errfile);
      std::stringstream text;
      text << in.rdbuf();
      return text.str();
    }();
    const std::string trace = std::string("SIG") + signal + " after " + std::to_string(delay) +
                              " ms, status " + std::to_string(status) + "\n" + said;
    EXPECT_TRUE(status == 0 || status == 1) << trace;
    EXPECT_EQ(others(), "") << trace;
    EXPECT_EQ(bytes(dir + "/notes.txt").size(), std::string("the user's own").size()) << trace;
    EXPECT_TRUE(fs::exists(framepath(older - 1))) << "a frame the run did not make is kept: " << trace;
    if (status == 0) {
      finished++;
      EXPECT_TRUE(iswhole()) << trace;
    } else {
      interrupted++;
      EXPECT_TRUE(isolder()) << trace;
    }
  }
  std::printf("%d runs: %d interrupted, %d finished before the signal\n", runs, interrupted, finished);

  // Two runs at once into the same outputs: the sequence's folder is the first one's, and the
  // other is refused at once (unless the first had already finished); whole outputs at the end.
  restore();
  const std::string errfile = OUTPUT + "/twice-stderr.txt";
  fs::remove(errfile);
  const std::string twice = "cd '" + BUILD + "' && { '" ONDRISK_CAPTURE "' " + args + " 2>>'" + errfile + "' & a=$!; '" +
                            ONDRISK_CAPTURE "' " + args + " 2>>'" + errfile + "'; b=$?; wait $a; exit $(( 10 * $? + b )); }";
  const int raw = std::system(twice.c_str());
  const std::string said = [&] {
    std::ifstream in(errfile);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }();
  ASSERT_TRUE(WIFEXITED(raw));
  const int codes = WEXITSTATUS(raw);
  EXPECT_TRUE(codes == 0 || codes == 1 || codes == 10) << codes << ": " << said;
  if (codes != 0) {
    EXPECT_NE(said.find("another capture is writing there"), std::string::npos) << said;
  }
  EXPECT_TRUE(iswhole());
  EXPECT_EQ(others(), "");
}

TEST(CaptureRun, AFatalErrorInsideTheDemoEndsTheRunWithItsText) {
  const std::string dir = folder("fatal");
  // A copy of the package whose first JPEG is damaged: the entry's checksum stops the demo with
  // its text naming that copy and the entry during the precalc, after the output has been opened.
  std::vector<char> package = bytes(BUILD + "/datafile.dat");
  std::ifstream manifest(BUILD + "/datafile.txt");
  std::string name;
  long offset = -1, size = 0;
  while (manifest >> name >> offset >> size)
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".jpg") == 0) break;
  ASSERT_GE(offset, 0);
  std::fill(package.begin() + offset, package.begin() + offset + 16, 0);
  const std::string damaged = dir + "/damaged.dat";
  std::ofstream(damaged, std::ios::binary).write(package.data(), std::streamsize(package.size()));

  const Result r = capture("--size 320x180 --to 1s --data '" + damaged + "' -o '" + dir + "/a.mp4'");
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("ondrisk-capture: "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(damaged + " is damaged: " + name), std::string::npos)
      << "the demo's own text, naming the package it read: " << r.err;
  EXPECT_EQ(r.err.find("Nimbrel NBR-04: Ondrisk:"), std::string::npos) << "no message box: " << r.err;
  EXPECT_FALSE(fs::exists(dir + "/a.mp4"));
  EXPECT_FALSE(fs::exists(dir + "/a.mp4.part"));
}

}  // namespace
