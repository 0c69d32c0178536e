// Videos for publishing, through the built capture tool: every codec of the format table gives a
// file that ffprobe reads with its codec, size, frames and soundtrack; the lossless master holds
// exactly the rendered frames; parts joined are one run; a join refuses parts that do not fit;
// and the beat flashes land on the soundtrack's onsets.
#include <sys/stat.h>

#include <map>
#include <vector>

#include "tests/tools/capture_tool.h"

namespace {

using namespace capturetool;

// Runs a shell command and returns its standard output.
std::string output(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
  }
  return out;
}

// The checksums of every decoded frame of every stream (video and sound), as ffmpeg gives them.
std::string framesums(const std::string& path) {
  std::string sums;
  std::istringstream lines(output("ffmpeg -v error -i '" + path + "' -f framemd5 -"));
  for (std::string line; std::getline(lines, line);)
    if (!line.empty() && line[0] != '#') sums += line + "\n";
  return sums;
}

TEST(CaptureVideo, EveryCodecGivesAFileWithItsCodecSizeFramesAndSoundtrack) {
  const std::string dir = folder("codecs");
  struct Case {
    const char* options;
    const char* file;
    const char* video;
    const char* pixfmt;
    const char* audio;
    int width, height;
  } cases[] = {
      {"--codec h265", "h265.mp4", "hevc", "yuv420p", "aac", 64, 36},
      {"--codec h265 --pix-fmt yuv420p10le", "h265.mkv", "hevc", "yuv420p10le", "vorbis", 64, 36},
      {"--codec h264 --pix-fmt yuv444p --qp 20 --audio flac", "h264.mkv", "h264", "yuv444p", "flac", 64, 36},
      {"--codec av1 --audio opus", "av1.mp4", "av1", "yuv420p", "opus", 128, 72},
      {"--audio opus", "opus.mkv", "h264", "yuv420p", "opus", 64, 36},
      {"--codec av1 --pix-fmt yuv420p10le --crf 40", "av1.mkv", "av1", "yuv420p10le", "vorbis", 128, 72},
      {"--codec ffv1", "ffv1.mkv", "ffv1", "bgr0", "flac", 64, 36},
      {"--codec ffv1 --pix-fmt yuv444p --audio aac", "ffv1-444.mkv", "ffv1", "yuv444p", "aac", 64, 36},
  };
  const int fps = 30, frames = 15;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = dir + "/" + c.file;
    const Result r = capture("--size " + std::to_string(c.width) + "x" + std::to_string(c.height) +
                             " --fps 30 --from 20s --to 20.5s " + c.options + " -o '" + path + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string video = probe(path, "stream=codec_name,pix_fmt,width,height,r_frame_rate,nb_read_frames", "v");
    EXPECT_NE(video.find(std::string("codec_name=") + c.video + "\n"), std::string::npos) << video;
    EXPECT_NE(video.find(std::string("pix_fmt=") + c.pixfmt + "\n"), std::string::npos) << video;
    EXPECT_EQ(value(video, "width"), c.width) << video;
    EXPECT_EQ(value(video, "height"), c.height) << video;
    EXPECT_NE(video.find("r_frame_rate=30/1"), std::string::npos) << video;
    EXPECT_EQ(value(video, "nb_read_frames"), frames) << video;
    const std::string audio = probe(path, "stream=codec_name,sample_rate", "a");
    EXPECT_NE(audio.find(std::string("codec_name=") + c.audio + "\n"), std::string::npos) << audio;
    // The soundtrack lasts the range: a frame at most either way, and an AAC decoder's last frame
    // whole.
    const Decoded heard = decodeaudio(path);
    ASSERT_FALSE(heard.left.empty());
    EXPECT_NEAR(heard.start, 0.0, 1.0 / fps);
    EXPECT_NEAR(heard.start + double(heard.left.size()) / heard.rate, double(frames) / fps,
                1.0 / fps + 1024.0 / heard.rate);
  }
}

TEST(CaptureVideo, TheLosslessMasterHoldsExactlyTheRenderedFrames) {
  const std::string dir = folder("master");
  // One run writes the master and the same frames as pictures.
  const Result r = capture("--size 64x36 --fps 30 --from 62s --to 62.2s --codec ffv1 -o '" + dir +
                           "/master.mkv' --frames '" + dir + "/frames'");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string raw = dir + "/master.rgba";
  ASSERT_EQ(std::system(("ffmpeg -v error -y -i '" + dir + "/master.mkv' -f rawvideo -pix_fmt rgba '" + raw + "'").c_str()), 0);
  const std::vector<char> decoded = bytes(raw);
  const size_t framebytes = 64 * 36 * 4;
  ASSERT_EQ(decoded.size(), 6 * framebytes);
  for (int n = 0; n < 6; n++) {
    char name[32];
    std::snprintf(name, sizeof name, "/frames/frame-%06d.png", n);
    const Picture rendered = readpicture(dir + name);
    Picture fromfile = rendered;
    std::copy(decoded.begin() + long(n * framebytes), decoded.begin() + long((n + 1) * framebytes), fromfile.rgba.begin());
    EXPECT_EQ(fromfile.rgba, rendered.rgba) << "frame " << n << ": " << difference(fromfile, rendered);
  }
}

// A range of six frames at 10 fps cut in three parts (FFV1, and H.264 in Matroska and MP4), with
// parts that do not fit beside them:
// made once per test program, in a folder of the program's own (CTest runs the cases of one
// program side by side, each in a process of its own).
class CaptureParts : public ::testing::Test {
 protected:
  void SetUp() override {
    if (made) return;
    dir = folder("parts-" + std::to_string(::getpid()));
    const std::string range = "--size 64x36 --fps 10 --from 20s --to 20.6s --codec ffv1 ";
    const std::map<std::string, std::string> runs = {
        {"p1.mkv", range + "--part 1/3"},
        {"p2.mkv", range + "--part 2/3"},
        {"p3.mkv", range + "--part 3/3"},
        {"one.mkv", range},
        {"big2.mkv", "--size 128x72 --fps 10 --from 20s --to 20.6s --codec ffv1 --part 2/3"},
        {"fps2.mkv", "--size 64x36 --fps 20 --from 20s --to 20.3s --codec ffv1 --part 2/3"},
        {"h2.mkv", "--size 64x36 --fps 10 --from 20s --to 20.6s --part 2/3"},
        {"other2.mkv", "--size 64x36 --fps 10 --from 30s --to 30.6s --codec ffv1 --part 2/3"},
        {"h1.mkv", "--size 64x36 --fps 10 --from 20s --to 20.6s --part 1/3"},
        {"h3.mkv", "--size 64x36 --fps 10 --from 20s --to 20.6s --part 3/3"},
        {"h1.mp4", "--size 64x36 --fps 10 --from 20s --to 20.6s --part 1/3"},
        {"h2.mp4", "--size 64x36 --fps 10 --from 20s --to 20.6s --part 2/3"},
        {"h3.mp4", "--size 64x36 --fps 10 --from 20s --to 20.6s --part 3/3"},
    };
    for (const auto& [file, options] : runs) {
      const Result r = capture(options + " -o '" + dir + "/" + file + "'");
      ASSERT_EQ(r.status, 0) << file << ": " << r.err;
    }
    made = true;
  }
  static void TearDownTestSuite() {
    if (made) fs::remove_all(dir);
  }
  static std::string part(const std::string& file) { return "'" + dir + "/" + file + "'"; }
  // The files a failed join may have left: a partial file is hidden (".NAME.part-XXXXXX").
  static std::string leftover() {
    std::string list;
    for (const auto& entry : fs::directory_iterator(dir))
      if (entry.path().filename().string()[0] == '.') list += entry.path().filename().string() + " ";
    return list;
  }
  static inline std::string dir;
  static inline bool made = false;
};

TEST_F(CaptureParts, PartsJoinedAreOneRunFrameForFrame) {
  // In any order given; the soundtrack is put in once for the whole range.
  const Result r = capture("--join " + part("p3.mkv") + " " + part("p1.mkv") + " " + part("p2.mkv") + " -o " +
                           part("joined.mkv"));
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string one = framesums(dir + "/one.mkv"), joined = framesums(dir + "/joined.mkv");
  EXPECT_FALSE(one.empty());
  EXPECT_EQ(joined, one) << "pictures and sound";
  // A part alone is a picture only, labelled with its place.
  EXPECT_EQ(probe(dir + "/p2.mkv", "stream=codec_type", "a"), "");
  EXPECT_NE(output("ffprobe -v error -show_entries format_tags=comment -of default=nw=1 " + part("p2.mkv"))
                .find("part 2/3 frames 2+2 of 6"),
            std::string::npos);
}

TEST_F(CaptureParts, AJoinRefusesPartsThatDoNotFitNamingThePart) {
  struct Case {
    std::vector<const char*> parts;
    const char* out;
    std::string says;
  } cases[] = {
      {{"p1.mkv", "p3.mkv"}, "w.mkv", "frames 2 to 3 are missing between " + dir + "/p1.mkv and " + dir +
                                          "/p3.mkv: part 2/3 is not given"},
      {{"p2.mkv", "p3.mkv"}, "w.mkv", "frames 0 to 1 are missing between the start and " + dir + "/p2.mkv"},
      {{"p1.mkv", "p2.mkv"}, "w.mkv", "frames 4 to 5 are missing after " + dir + "/p2.mkv: part 3/3"},
      {{"p1.mkv", "p2.mkv", "p2.mkv", "p3.mkv"}, "w.mkv", dir + "/p2.mkv (part 2/3) overlaps " + dir + "/p2.mkv in frames 2 to 3"},
      {{"p1.mkv", "big2.mkv", "p3.mkv"}, "w.mkv", dir + "/big2.mkv is 128 x 72, where " + dir + "/p1.mkv has 64 x 36"},
      {{"p1.mkv", "fps2.mkv", "p3.mkv"}, "w.mkv", dir + "/fps2.mkv has 20 fps, where " + dir + "/p1.mkv has 10"},
      {{"p1.mkv", "h2.mkv", "p3.mkv"}, "w.mkv", dir + "/h2.mkv is h264 yuv420p, where " + dir + "/p1.mkv has ffv1 bgr0"},
      {{"p1.mkv", "other2.mkv", "p3.mkv"}, "w.mkv", dir + "/other2.mkv is a part of another range: from 30 s, where " +
                                                        dir + "/p1.mkv's is from 20 s"},
      {{"p1.mkv", "one.mkv"}, "w.mkv", dir + "/one.mkv is not a part made with --part K/N"},
      {{"p1.mkv", "none.mkv"}, "w.mkv", "cannot read " + dir + "/none.mkv"},
      {{"p1.mkv", "p2.mkv", "p3.mkv"}, "w.mp4", "the parts are ffv1, which does not go in MP4 (.mp4)"},
  };
  for (const Case& c : cases) {
    std::string args = "--join";
    for (const char* p : c.parts) args += " " + part(p);
    const Result r = capture(args + " -o " + part(c.out));
    EXPECT_EQ(r.status, 1) << args << "\n" << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << args << "\n" << r.err;
    EXPECT_NE(r.err.find("ondrisk-capture: --join: " + c.says), std::string::npos) << args << "\n" << r.err;
    EXPECT_FALSE(fs::exists(dir + "/" + c.out));
    EXPECT_EQ(leftover(), "") << args;
  }
}

// Parts as an attacker or a damaged disk makes them, from the three whole ones: each is refused
// before anything is written, with one line that names the part and what differs, status 1, and
// nothing left behind; never a crash, a hang or a wrong video.
TEST_F(CaptureParts, AJoinChecksEveryPartBeforeWritingAnything) {
  auto run = [&](const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; };
  auto label = [&](const std::string& file) {
    std::string text = output("ffprobe -v error -show_entries format_tags=comment -of default=nw=1:nk=1 " + part(file));
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  };
  // A part remade with another label (its packets copied as they are).
  auto relabel = [&](const std::string& from, const std::string& to, const std::string& text) {
    run("ffmpeg -v error -y -i " + part(from) + " -c copy -metadata comment='" + text + "' " + part(to));
  };
  // `count` bytes flipped in the middle of a file.
  auto flip = [&](const std::string& from, const std::string& to, int count) {
    std::vector<char> b = bytes(dir + "/" + from);
    for (int i = 0; i < count; i++) b[b.size() / 2 + size_t(i)] ^= 0x5A;
    std::ofstream(dir + "/" + to, std::ios::binary).write(b.data(), std::streamsize(b.size()));
  };
  auto cut = [&](const std::string& from, const std::string& to, size_t size) {
    std::vector<char> b = bytes(dir + "/" + from);
    std::ofstream(dir + "/" + to, std::ios::binary).write(b.data(), std::streamsize(std::min(size, b.size())));
  };
  // The label of p1 with one word changed.
  const std::string one = label("p1.mkv"), two = label("p2.mkv");
  ASSERT_NE(one.find("part 1/3 frames 0+2 of 6 fps 10 from 20.000000 s"), std::string::npos) << one;
  auto with = [&](const std::string& word, const std::string& by) {
    std::string text = one;
    return text.replace(text.find(word), word.size(), by);
  };
  const std::string p = dir + "/";
  cut("p1.mkv", "cut1000.mkv", 1000);
  cut("p1.mkv", "cut1500.mkv", 1500);
  ASSERT_EQ(mkfifo((p + "fifo.mkv").c_str(), 0600), 0);
  relabel("p1.mkv", "fps0.mkv", with("fps 10", "fps 0"));
  relabel("p1.mkv", "fpsneg.mkv", with("fps 10", "fps -10"));
  relabel("p1.mkv", "fpsbig.mkv", with("fps 10", "fps 2000000000"));
  relabel("p1.mkv", "of0.mkv", with("part 1/3", "part 1/0"));
  relabel("p1.mkv", "early.mkv", with("from 20.000000", "from -50"));
  relabel("p1.mkv", "late.mkv", with("from 20.000000", "from 1e300"));
  relabel("p1.mkv", "nan.mkv", with("from 20.000000", "from nan"));
  relabel("p1.mkv", "negative.mkv", with("frames 0+2 of 6", "frames 0+-14 of -28"));
  relabel("p1.mkv", "shifted.mkv", with("from 20.000000", "from 21.000000"));
  relabel("p2.mkv", "p2as1.mkv", one);  // part 2 under part 1's label
  relabel("p1.mkv", "swap1.mkv", two);  // the two labels swapped
  relabel("p2.mkv", "swap2.mkv", one);
  flip("p2.mkv", "flipped2.mkv", 64);   // FFV1, which checks its slices itself
  flip("h2.mkv", "flippedh2.mkv", 64);  // H.264 in Matroska
  flip("h2.mp4", "flippedh2.mp4", 64);  // and in MP4
  fs::create_hard_link(p + "p2.mkv", p + "link.mkv");

  struct Case {
    std::vector<std::string> parts;
    std::string out;
    std::string says;
  } cases[] = {
      {{"cut1000.mkv", "p2.mkv", "p3.mkv"}, "w.mkv", p + "cut1000.mkv holds 0 frames, where its label says 2"},
      {{"cut1500.mkv", "p2.mkv", "p3.mkv"}, "w.mkv", p + "cut1500.mkv holds "},
      {{"fifo.mkv", "p2.mkv", "p3.mkv"}, "w.mkv", p + "fifo.mkv is not a regular file"},
      {{"fps0.mkv", "p2.mkv", "p3.mkv"}, "w.mkv", p + "fps0.mkv's label says 0 fps, where a part has 1 to 240"},
      {{"fpsneg.mkv", "p2.mkv", "p3.mkv"}, "w.mkv", p + "fpsneg.mkv's label says -10 fps"},
      {{"fpsbig.mkv", "p2.mkv", "p3.mkv"}, "w.mkv", p + "fpsbig.mkv's label says 2000000000 fps"},
      {{"of0.mkv", "p2.mkv", "p3.mkv"}, "w.mkv", p + "of0.mkv's label says part 1/0, where a part is K/N with 1 <= K <= N"},
      {{"early.mkv", "p2.mkv", "p3.mkv"}, "w.mkv", p + "early.mkv's label says its range starts at -50 s, outside the track (0 to "},
      {{"late.mkv", "p2.mkv", "p3.mkv"}, "w.mkv", p + "late.mkv's label says its range starts at 1e+300 s, outside the track"},
      {{"nan.mkv", "p2.mkv", "p3.mkv"}, "w.mkv", p + "nan.mkv's label says its range starts at nan s"},
      {{"negative.mkv", "p2.mkv", "p3.mkv"}, "w.mkv", p + "negative.mkv's label says a range of -28 frames"},
      {{"shifted.mkv", "p2.mkv", "p3.mkv"}, "w.mkv", p + "shifted.mkv does not match its label: its packets' digest is "},
      {{"p1.mkv", "p2as1.mkv", "p3.mkv"}, "w.mkv", p + "p2as1.mkv does not match its label"},
      {{"swap1.mkv", "swap2.mkv", "p3.mkv"}, "w.mkv", p + "swap1.mkv does not match its label"},
      {{"p1.mkv", "flipped2.mkv", "p3.mkv"}, "w.mkv", p + "flipped2.mkv does not match its label"},
      {{"h1.mkv", "flippedh2.mkv", "h3.mkv"}, "w.mkv", p + "flippedh2.mkv does not match its label"},
      {{"h1.mp4", "flippedh2.mp4", "h3.mp4"}, "w.mp4", p + "flippedh2.mp4 does not match its label"},
      {{"p1.mkv", "p2.mkv", "p3.mkv"}, "p1.mkv", "-o " + p + "p1.mkv is " + p + "p1.mkv, one of the parts"},
      {{"p1.mkv", "p2.mkv", "p3.mkv"}, "link.mkv", "-o " + p + "link.mkv is " + p + "p2.mkv, one of the parts"},
  };
  const std::vector<char> p1 = bytes(p + "p1.mkv");
  for (const Case& c : cases) {
    std::string args = "--join";
    for (const std::string& file : c.parts) args += " " + part(file);
    const bool exists = fs::exists(p + c.out);
    const Result r = capture(args + " -o " + part(c.out));
    EXPECT_EQ(r.status, 1) << args << "\n" << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << args << "\n" << r.err;
    EXPECT_NE(r.err.find("ondrisk-capture: --join: " + c.says), std::string::npos) << args << "\n" << r.err;
    EXPECT_EQ(r.err.find("@ 0x"), std::string::npos) << r.err;
    EXPECT_EQ(fs::exists(p + c.out), exists) << args;
    EXPECT_EQ(leftover(), "") << args;
  }
  EXPECT_EQ(bytes(p + "p1.mkv"), p1) << "a part given as the output is left as it was";
}

// A part is read as a file whatever its name: a name with a colon, given as it is in the part's
// folder, is no protocol of libav's.
TEST_F(CaptureParts, PartsWithAnyNameJoin) {
  fs::copy_file(dir + "/p1.mkv", dir + "/take:1.mkv", fs::copy_options::overwrite_existing);
  fs::copy_file(dir + "/p2.mkv", dir + "/-p 2 $x'.mkv", fs::copy_options::overwrite_existing);
  const Result r = capture_in(dir, ONDRISK_CAPTURE, "--data '" + BUILD + "/datafile.dat' --join take:1.mkv \"./-p 2 \\$x'.mkv\" p3.mkv -o named.mkv");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(framesums(dir + "/named.mkv"), framesums(dir + "/one.mkv"));
}

TEST(CaptureVideo, LossyPartsJoinIntoOneStreamThatDecodesWhole) {
  const std::string dir = folder("parts-lossy");
  const auto part = [&](const std::string& file) { return "'" + dir + "/" + file + "'"; };
  // H.264 with reordered frames: each part's decode times follow the last part's. MP4 stores the
  // decode times; Matroska leaves those of a part's first packets unset, and the join makes them.
  const std::string range = "--size 64x36 --fps 30 --from 20s --to 21s ";
  for (const std::string ext : {".mp4", ".mkv"}) {
    SCOPED_TRACE(ext);
    for (int k = 1; k <= 2; k++) {
      const Result r = capture(range + "--part " + std::to_string(k) + "/2 -o " + part("h" + std::to_string(k) + ext));
      ASSERT_EQ(r.status, 0) << r.err;
    }
    const Result r = capture("--join " + part("h1" + ext) + " " + part("h2" + ext) + " -o " + part("h" + ext));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string video = probe(dir + "/h" + ext, "stream=codec_name,nb_read_frames", "v");
    EXPECT_EQ(value(video, "nb_read_frames"), 30) << video;
    EXPECT_EQ(output("ffmpeg -v warning -i " + part("h" + ext) + " -f null - 2>&1"), "") << "decodes without a complaint";
    const Decoded heard = decodeaudio(dir + "/h" + ext);
    EXPECT_NEAR(heard.start + double(heard.left.size()) / heard.rate, 1.0, 1.0 / 30 + 1024.0 / heard.rate);
  }
}

// ---- picture against sound ---------------------------------------------------------------------

TEST(CaptureVideo, BeatFlashesLandWithinAFrameOfTheirOnsetsInTheSoundtrack) {
  const std::string dir = folder("sync");
  const int fps = 60, rate = 44100;
  // Beat flashes at patterns 6.5, 8.5 and 12.5, and at 19 and 21, each in a short 60 fps capture
  // around it. (The one at 10.5 lies inside a white flash of the timeline and does not show.)
  for (double flash : {6.5, 8.5, 12.5, 19.0, 21.0}) {
    SCOPED_TRACE(flash);
    char from[32], to[32];
    std::snprintf(from, sizeof from, "%.2f", flash - 0.05);
    std::snprintf(to, sizeof to, "%.2f", flash + 0.05);
    const std::string video = dir + "/sync.mkv";
    const Result r = capture("--size 64x36 --fps 60 --from " + std::string(from) + " --to " + to + " -o '" + video +
                             "' --frames '" + dir + "/frames'");
    ASSERT_EQ(r.status, 0) << r.err;
    // The flash: the frame whose brightness rises most over the one before.
    std::vector<double> light;
    for (int n = 0;; n++) {
      char name[32];
      std::snprintf(name, sizeof name, "/frames/frame-%06d.png", n);
      if (!fs::exists(dir + name)) break;
      const Picture p = readpicture(dir + name);
      double sum = 0;
      for (size_t i = 0; i < p.rgba.size(); i += 4) sum += p.rgba[i] + p.rgba[i + 1] + p.rgba[i + 2];
      light.push_back(sum / double(p.rgba.size() / 4 * 3));
    }
    fs::remove_all(dir + "/frames");
    ASSERT_GT(light.size(), 10u);
    size_t lit = 1;
    for (size_t n = 1; n < light.size(); n++)
      if (light[n] - light[n - 1] > light[lit] - light[lit - 1]) lit = n;
    ASSERT_GT(light[lit] - light[lit - 1], 20.0) << "a flash is seen";
    const double flashtime = double(lit) / fps;  // in the file's time

    // The onset: in 1 ms windows of the file's soundtrack, the one whose energy rises most over
    // the 20 ms before it, within 100 ms of the flash.
    const Decoded heard = decodeaudio(video);
    ASSERT_FALSE(heard.left.empty());
    const int window = rate / 1000;
    std::vector<double> energy(heard.left.size() / window);
    for (size_t w = 0; w < energy.size(); w++)
      for (int i = 0; i < window; i++) energy[w] += double(heard.left[w * window + i]) * heard.left[w * window + i];
    double best = -1, onset = NAN;
    for (size_t w = 20; w < energy.size(); w++) {
      const double t = heard.start + double(w) * window / rate;
      if (std::abs(t - flashtime) > 0.1) continue;
      double before = 1e-9;
      for (size_t k = w - 20; k < w; k++) before += energy[k] / 20;
      const double rise = energy[w] / before;
      if (rise > best) best = rise, onset = t;
    }
    ASSERT_FALSE(std::isnan(onset));
    std::printf("flash at pattern %.1f: frame %zu at %+.4f s, onset at %+.4f s (rise %.0fx): flash - onset %+.1f ms\n",
                flash, lit, flashtime, onset, best, (flashtime - onset) * 1000);
    EXPECT_GT(best, 4.0) << "a clear onset";
    EXPECT_LE(std::abs(flashtime - onset), 1.0 / fps);
  }
}

}  // namespace
