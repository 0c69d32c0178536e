// The capture tool's command line: what each option sets, the defaults, the monitor's shape taken
// from the size, and the one-line refusals a user meets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/capture/capture.h"

namespace {

// The outcome of one parse: ok is what capture_parseoptions returns, error the one-line text it
// writes when it refuses, options what it filled in.
struct Parsed {
  bool ok;
  Captureoptions options;
  std::string error;
};

// args is taken by value so the program name can go in front and argv can point into the strings'
// own writable buffers; argv ends with a null pointer as a real one does, which argc leaves
// uncounted, so {"-o", "demo.mp4"} gives argc 3.
Parsed parse(std::vector<std::string> args) {
  args.insert(args.begin(), "ondrisk-capture");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  Parsed p;
  p.ok = capture_parseoptions(int(args.size()), argv.data(), &p.options, &p.error);
  return p;
}

// With only an .mp4 output, every other field must come out at its default: a range run of the
// whole demo at 1280 x 720, 60 fps, libx264 and aac, no range given.
TEST(CaptureOptions, DefaultsMakeAWholeDemoVideo) {
  Parsed p = parse({"-o", "demo.mp4"});
  ASSERT_TRUE(p.ok) << p.error;
  const Captureoptions& o = p.options;
  EXPECT_EQ(o.kind, CAPTURE_RANGE);
  EXPECT_EQ(o.width, 1280);
  EXPECT_EQ(o.height, 720);
  EXPECT_FLOAT_EQ(o.aspect, 16.0f / 9.0f);
  EXPECT_FALSE(o.antialias);
  EXPECT_EQ(o.fps, 60);
  EXPECT_FALSE(o.from.given);
  EXPECT_FALSE(o.to.given);
  ASSERT_NE(o.format, nullptr);
  EXPECT_STREQ(o.format->muxer, "mp4");
  ASSERT_NE(o.codec, nullptr);
  EXPECT_STREQ(o.codec->encoder, "libx264");
  EXPECT_EQ(o.pixfmt, "yuv420p");
  ASSERT_NE(o.sound, nullptr);
  EXPECT_STREQ(o.sound->encoder, "aac");
  // qp -1 means no fixed quantiser was asked for; the codec table below expects -1 in every row
  // without --qp.
  EXPECT_EQ(o.qp, -1);
  EXPECT_EQ(o.supersample, 1);
  EXPECT_EQ(o.motionblur, 1);
  EXPECT_EQ(o.shutter, 180);
  // parts stays 0 when no --part is given.
  EXPECT_EQ(o.parts, 0);
  EXPECT_EQ(o.quality, 18);
  EXPECT_EQ(o.preset, CAPTURE_DEFAULTPRESET);
  EXPECT_TRUE(o.datafile.empty());
}

TEST(CaptureOptions, EveryOptionSetsItsValue) {
  // Both spellings of a value are used here, a separate argument and --to=41.5s; --from 4.5
  // without the s suffix leaves from.seconds false, and x.MKV in capitals still picks Matroska.
  Parsed p = parse({"--size", "640x480", "--aspect", "16:10", "--antialias", "--fps", "25", "--from", "4.5",
                    "--to=41.5s", "--output", "x.MKV", "--frames", "dir", "--quality", "30", "--preset",
                    "ultrafast", "--data", "other.dat"});
  ASSERT_TRUE(p.ok) << p.error;
  const Captureoptions& o = p.options;
  EXPECT_EQ(o.width, 640);
  EXPECT_EQ(o.height, 480);
  EXPECT_FLOAT_EQ(o.aspect, 1.6f);
  EXPECT_TRUE(o.antialias);
  EXPECT_EQ(o.fps, 25);
  EXPECT_TRUE(o.from.given);
  EXPECT_FALSE(o.from.seconds);
  EXPECT_DOUBLE_EQ(o.from.value, 4.5);
  EXPECT_TRUE(o.to.seconds);
  EXPECT_DOUBLE_EQ(o.to.value, 41.5);
  ASSERT_NE(o.format, nullptr);
  EXPECT_STREQ(o.format->muxer, "matroska");
  // The soundtrack default follows the container: vorbis in Matroska here, aac in MP4 above.
  EXPECT_STREQ(o.sound->name, "vorbis") << "Matroska takes the track's own packets";
  EXPECT_EQ(o.framesdir, "dir");
  EXPECT_EQ(o.quality, 30);
  EXPECT_EQ(o.preset, "ultrafast");
  EXPECT_EQ(o.datafile, "other.dat");
}

// The run's kind follows the outputs given: --at with a .png makes a still, --storyboard a
// storyboard with or without a range, and --frames a range whether or not a video is written too.
TEST(CaptureOptions, TheKindOfRunComesFromTheOutputs) {
  EXPECT_EQ(parse({"--at", "13.7", "-o", "f.png"}).options.kind, CAPTURE_STILL);
  EXPECT_EQ(parse({"--storyboard", "s.png"}).options.kind, CAPTURE_STORYBOARD);
  const Captureoptions part = parse({"--from", "4.5", "--to", "15", "--storyboard", "s.png"}).options;
  EXPECT_EQ(part.kind, CAPTURE_STORYBOARD) << "a storyboard of a range";
  EXPECT_TRUE(part.from.given && part.to.given);
  EXPECT_DOUBLE_EQ(part.to.value, 15.0);
  EXPECT_EQ(parse({"--frames", "d"}).options.kind, CAPTURE_RANGE);
  EXPECT_EQ(parse({"--frames", "d", "-o", "v.mkv"}).options.kind, CAPTURE_RANGE);
  EXPECT_TRUE(parse({"--help"}).options.help);
  // Even with an unknown option after it, -h still parses with help set.
  EXPECT_TRUE(parse({"-h", "--bogus"}).options.help) << "--help is answered before anything else";
}

// With no --aspect, the shape comes from width / height: 640 / 480 = 1.33 gives 4:3, 1280 / 800 =
// 1.6 gives 16:10, 320 / 180 = 1.78 gives 16:9.
TEST(CaptureOptions, TheMonitorShapeIsTheSizesOwnUnlessGiven) {
  struct Case {
    const char* size;
    float aspect;
  } cases[] = {
      {"640x480", 4.0f / 3.0f}, {"1024x768", 4.0f / 3.0f}, {"1280x800", 1.6f},
      {"1680x1050", 1.6f},      {"320x180", 16.0f / 9.0f}, {"1920x1080", 16.0f / 9.0f},
  };
  for (const Case& c : cases) {
    Parsed p = parse({"--size", c.size, "--frames", "d"});
    ASSERT_TRUE(p.ok) << c.size << ": " << p.error;
    EXPECT_FLOAT_EQ(p.options.aspect, c.aspect) << c.size;
  }
  // Another shape needs the option, and then any size goes (pictures take odd sizes too).
  Parsed odd = parse({"--size", "333x187", "--at", "1", "-o", "f.png"});
  // 333 / 187 is close to 1.78 yet none of the three shapes exactly, so the size alone is refused
  // and the message points to --aspect; with --aspect 4:3 the odd width is taken for a still.
  EXPECT_FALSE(odd.ok);
  EXPECT_NE(odd.error.find("--aspect"), std::string::npos) << odd.error;
  odd = parse({"--size", "333x187", "--aspect", "4:3", "--at", "1", "-o", "f.png"});
  EXPECT_TRUE(odd.ok) << odd.error;
  EXPECT_FLOAT_EQ(odd.options.aspect, 4.0f / 3.0f);
}

// Each case must be refused with a message that contains the phrase and holds no newline.
TEST(CaptureOptions, RefusalsSayWhatIsWrongInOneLine) {
  // 99999999999 is refused with the WIDTHxHEIGHT message rather than the range one, as is -1280,
  // and an odd width is refused for a video (321x180) while the still above takes 333x187.
  struct Case {
    std::vector<std::string> args;
    // says is a phrase expected somewhere in the message, not the whole text.
    const char* says;
  } cases[] = {
      {{"--size", "0x0", "-o", "v.mp4"}, "16 to 8192"},
      {{"--size", "99999x99999", "-o", "v.mp4"}, "16 to 8192"},
      {{"--size", "99999999999x2", "-o", "v.mp4"}, "WIDTHxHEIGHT"},
      {{"--size", "1280", "-o", "v.mp4"}, "WIDTHxHEIGHT"},
      {{"--size", "-1280x720", "-o", "v.mp4"}, "WIDTHxHEIGHT"},
      {{"--size", "321x180", "--aspect", "16:9", "-o", "v.mp4"}, "even"},
      {{"--aspect", "5:4", "-o", "v.mp4"}, "4:3, 16:10 or 16:9"},
      {{"--fps", "0", "-o", "v.mp4"}, "1 to 240"},
      {{"--fps", "29.97", "-o", "v.mp4"}, "whole number"},
      {{"--from", "-1", "-o", "v.mp4"}, "0 or more"},
      {{"--to", "ten", "-o", "v.mp4"}, "0 or more"},
      {{"--at", "nan", "-o", "f.png"}, "0 or more"},
      {{"--quality", "52", "-o", "v.mp4"}, "0 to 51"},
      {{"--preset", "bogus", "-o", "v.mp4"}, "ultrafast"},
      {{"--frobnicate"}, "unknown option '--frobnicate'"},
      {{"-x"}, "unknown option '-x'"},
      {{"--antialias=1", "-o", "v.mp4"}, "takes no value"},
      {{"-o"}, "needs a value"},
      {{"--size"}, "needs a value"},
      {{"-o", "v.mp4", "extra"}, "unexpected argument 'extra'"},
      {{}, "nothing to write"},
      {{"--at", "5"}, "-o FILE.png"},
      {{"--at", "5", "-o", "v.mp4"}, ".png"},
      {{"--at", "5", "--from", "1", "-o", "f.png"}, "does not go with"},
      {{"-o", "f.png"}, "--at"},
      {{"-o", "v.avi"}, ".mp4 or .mkv"},
      {{"--storyboard", "s.jpg"}, ".png"},
      {{"--storyboard", "s.png", "-o", "v.mp4"}, "does not go with"},
  };
  // line rebuilds the command line, each argument followed by a space, only to name the failing
  // case.
  for (const Case& c : cases) {
    Parsed p = parse(c.args);
    std::string line;
    for (const std::string& a : c.args) line += a + " ";
    EXPECT_FALSE(p.ok) << line;
    EXPECT_NE(p.error.find(c.says), std::string::npos) << line << "-> " << p.error;
    EXPECT_EQ(p.error.find('\n'), std::string::npos) << line << "-> " << p.error;
  }
}

// The usage text must name every option and the stated defaults; the preset's default is checked
// against CAPTURE_DEFAULTPRESET so changing that constant keeps the test in step.
TEST(CaptureOptions, HelpListsEveryOptionWithItsDefault) {
  const std::string help = capture_usage();
  for (const char* text : {"--size WxH", "default 1280x720", "--aspect", "--antialias", "--fps N",
                           "default 60", "--from T", "--to T", "--at T", "-o, --output", "--frames DIR",
                           "--storyboard", "--quality N", "default 18", "--preset", "--data FILE", "--help"}) {
    EXPECT_NE(help.find(text), std::string::npos) << text;
  }
  EXPECT_NE(help.find(std::string("default ") + CAPTURE_DEFAULTPRESET), std::string::npos);
}

// Each row gives a command line and the codec, pixel format, soundtrack, quality, qp and preset it
// must settle on. The rows show each codec's defaults: quality 18 and preset veryfast for h264, 22
// for h265, 32 and preset 10 for av1, and for ffv1 quality 0, no preset, bgr0 and flac.
TEST(CaptureOptions, CodecsGoWithTheirContainersAndSettings) {
  struct Good {
    std::vector<std::string> args;
    const char* codec;
    const char* pixfmt;
    const char* sound;
    int quality, qp;
    // --crf writes quality (av1 --crf 40 gives 40), while --qp 30 sets qp and leaves quality at
    // h265's 22.
    const char* preset;
  } goods[] = {
      {{"-o", "v.mkv"}, "h264", "yuv420p", "vorbis", 18, -1, "veryfast"},
      {{"-o", "v.mp4", "--codec", "h265"}, "h265", "yuv420p", "aac", 22, -1, "veryfast"},
      {{"-o", "v.mkv", "--codec", "h265", "--pix-fmt", "yuv444p10le", "--qp", "30"}, "h265", "yuv444p10le", "vorbis",
       22, 30, "veryfast"},
      {{"-o", "v.mp4", "--codec", "av1", "--crf", "40", "--preset", "6"}, "av1", "yuv420p", "aac", 40, -1, "6"},
      {{"-o", "v.mkv", "--codec", "av1", "--pix-fmt", "yuv420p10le", "--audio", "flac"}, "av1", "yuv420p10le", "flac",
       32, -1, "10"},
      {{"-o", "v.mkv", "--codec", "ffv1"}, "ffv1", "bgr0", "flac", 0, -1, ""},
      {{"-o", "v.mkv", "--codec", "ffv1", "--pix-fmt", "yuv444p", "--audio", "vorbis"}, "ffv1", "yuv444p", "vorbis", 0,
       -1, ""},
      {{"-o", "v.mkv", "--audio", "aac", "--quality", "0"}, "h264", "yuv420p", "aac", 0, -1, "veryfast"},
      {{"-o", "v.mp4", "--pix-fmt", "yuv420p10le", "--preset", "slow"}, "h264", "yuv420p10le", "aac", 18, -1, "slow"},
      {{"-o", "v.mp4", "--codec", "av1", "--audio", "opus"}, "av1", "yuv420p", "opus", 32, -1, "10"},
  };
  // ASSERT_TRUE ends the test at the first row that fails to parse, since the fields read after it
  // would mean nothing.
  for (const Good& g : goods) {
    std::string line;
    for (const std::string& a : g.args) line += a + " ";
    Parsed p = parse(g.args);
    ASSERT_TRUE(p.ok) << line << "-> " << p.error;
    EXPECT_STREQ(p.options.codec->name, g.codec) << line;
    EXPECT_EQ(p.options.pixfmt, g.pixfmt) << line;
    EXPECT_STREQ(p.options.sound->name, g.sound) << line;
    EXPECT_EQ(p.options.quality, g.quality) << line;
    EXPECT_EQ(p.options.qp, g.qp) << line;
    EXPECT_EQ(p.options.preset, g.preset) << line;
  }
}

// --part 2/5 splits into part 2 and parts 5; --join collects every name up to the next option; a
// blurred still is allowed.
TEST(CaptureOptions, NewOptionsSetTheirValues) {
  Parsed p = parse({"--supersample", "3", "--motion-blur", "8", "--shutter", "270", "--part", "2/5", "-o", "v.mkv"});
  ASSERT_TRUE(p.ok) << p.error;
  EXPECT_EQ(p.options.supersample, 3);
  EXPECT_EQ(p.options.motionblur, 8);
  EXPECT_EQ(p.options.shutter, 270);
  EXPECT_EQ(p.options.part, 2);
  EXPECT_EQ(p.options.parts, 5);
  Parsed j = parse({"--join", "a.mkv", "b.mkv", "-o", "w.mkv"});
  ASSERT_TRUE(j.ok) << j.error;
  EXPECT_EQ(j.options.kind, CAPTURE_JOIN);
  EXPECT_EQ(j.options.join, (std::vector<std::string>{"a.mkv", "b.mkv"}));
  EXPECT_EQ(j.options.sound, nullptr) << "chosen once the parts' codec is known";
  Parsed blurredstill = parse({"--at", "5", "--motion-blur", "4", "-o", "f.png"});
  EXPECT_TRUE(blurredstill.ok) << blurredstill.error;
}

// Each case pairs options that parse alone but clash, or a value outside a codec's range; the
// message must contain the phrase, naming the codec by its title, and stay on one line.
TEST(CaptureOptions, CombinationsThatDoNotGoTogetherAreRefusedInOneLine) {
  struct Case {
    std::vector<std::string> args;
    // Some limits hang on the codec: --crf 0 is refused for av1 though --quality 0 passes for h264
    // above, ffv1 refuses --crf and --qp alike, and --crf with --qp together asks for just one.
    const char* says;
  } cases[] = {
      {{"--codec", "ffv1", "-o", "v.mp4"}, "FFV1 (lossless) does not go in MP4 (.mp4), which takes h264, h265 and av1"},
      {{"--size", "96x54", "--codec", "av1", "-o", "v.mkv"}, "AV1 (SVT-AV1) needs at least 64 pixels each way"},
      {{"--codec", "vp9", "-o", "v.mkv"}, "--codec vp9: the codecs are h264, h265, av1 and ffv1"},
      {{"--pix-fmt", "yuv444p", "--codec", "av1", "-o", "v.mkv"}, "AV1 (SVT-AV1) takes yuv420p or yuv420p10le"},
      {{"--pix-fmt", "bgr0", "-o", "v.mkv"}, "H.264 (libx264) takes yuv420p"},
      {{"--pix-fmt", "rgb24", "--codec", "ffv1", "-o", "v.mkv"}, "FFV1 (lossless) takes bgr0 or yuv444p"},
      {{"--crf", "52", "-o", "v.mp4"}, "--crf 52: the constant quality of H.264 (libx264) is 0 to 51"},
      {{"--crf", "0", "--codec", "av1", "-o", "v.mp4"}, "AV1 (SVT-AV1) is 1 to 63"},
      {{"--crf", "10", "--codec", "ffv1", "-o", "v.mkv"}, "keeps every pixel"},
      {{"--qp", "0", "--codec", "ffv1", "-o", "v.mkv"}, "keeps every pixel"},
      {{"--qp", "64", "--codec", "av1", "-o", "v.mkv"}, "the quantiser of AV1 (SVT-AV1) is 1 to 63"},
      {{"--crf", "20", "--qp", "20", "-o", "v.mkv"}, "give one"},
      {{"--preset", "medium", "--codec", "av1", "-o", "v.mkv"}, "the presets of AV1 (SVT-AV1) are 0, 1"},
      {{"--preset", "14", "--codec", "av1", "-o", "v.mkv"}, "the presets of AV1"},
      {{"--preset", "fast", "--codec", "ffv1", "-o", "v.mkv"}, "has no presets"},
      {{"--audio", "vorbis", "-o", "v.mp4"}, "the soundtrack in MP4 (.mp4) is aac or opus"},
      {{"--audio", "mp3", "-o", "v.mkv"}, "the soundtrack in Matroska (.mkv) is vorbis, flac, aac or opus"},
      {{"--codec", "h265", "--frames", "d"}, "--codec is a setting of a video"},
      {{"--crf", "20", "--at", "5", "-o", "f.png"}, "--crf is a setting of a video"},
      {{"--supersample", "5", "-o", "v.mkv"}, "1 to 4 times"},
      {{"--supersample", "0", "-o", "v.mkv"}, "1 to 4 times"},
      {{"--motion-blur", "0", "-o", "v.mkv"}, "1 to 64"},
      {{"--shutter", "361", "-o", "v.mkv"}, "1 to 360 degrees"},
      {{"--supersample", "2", "--storyboard", "s.png"}, "not the storyboard"},
      {{"--part", "3/2", "-o", "v.mkv"}, "K/N, 1 <= K <= N"},
      {{"--part", "0/2", "-o", "v.mkv"}, "K/N"},
      {{"--part", "2", "-o", "v.mkv"}, "K/N"},
      {{"--part", "1/2", "--frames", "d"}, "--part makes one part of a video"},
      {{"--part", "1/2", "--at", "3", "-o", "f.png"}, "--part makes one part of a video"},
      {{"--join", "-o", "w.mkv"}, "needs the parts"},
      {{"--join", "a.mkv", "-o", "w.avi"}, "--join writes a video"},
      {{"--join", "a.mkv"}, "--join writes a video"},
      {{"--join", "a.mkv", "--codec", "h265", "-o", "w.mkv"}, "takes its range, size and codec from the parts"},
      {{"--join", "a.mkv", "--from", "3", "-o", "w.mkv"}, "takes its range"},
      {{"--join", "a.mkv", "--fps", "30", "-o", "w.mkv"}, "takes its range"},
      {{"--join", "a.mkv", "--supersample", "2", "-o", "w.mkv"}, "takes its range"},
      {{"--join", "a.mkv", "--audio", "vorbis", "-o", "w.mp4"}, "the soundtrack in MP4"},
  };
  // The same checks as the loop in RefusalsSayWhatIsWrongInOneLine.
  for (const Case& c : cases) {
    Parsed p = parse(c.args);
    std::string line;
    for (const std::string& a : c.args) line += a + " ";
    EXPECT_FALSE(p.ok) << line;
    EXPECT_NE(p.error.find(c.says), std::string::npos) << line << "-> " << p.error;
    EXPECT_EQ(p.error.find('\n'), std::string::npos) << line << "-> " << p.error;
  }
}

// The loops run over each table by its count, so a row added to CAPTURE_FORMATS, CAPTURE_CODECS or
// CAPTURE_SOUNDS fails here until its title is in the usage text.
TEST(CaptureOptions, HelpStatesEveryFormatCodecAndSoundtrackOfTheTable) {
  const std::string help = capture_usage();
  for (int i = 0; i < CAPTURE_FORMATCOUNT; i++) EXPECT_NE(help.find(CAPTURE_FORMATS[i].title), std::string::npos);
  for (int i = 0; i < CAPTURE_CODECCOUNT; i++) EXPECT_NE(help.find(CAPTURE_CODECS[i].title), std::string::npos);
  for (int i = 0; i < CAPTURE_SOUNDCOUNT; i++) EXPECT_NE(help.find(CAPTURE_SOUNDS[i].title), std::string::npos);
  // The fragments are matched as plain substrings, so a reworded line fails even if the option is
  // still described.
  for (const char* text : {"--codec NAME", "--pix-fmt NAME", "--crf N", "--qp N", "--audio NAME", "--supersample N",
                           "box filter", "sRGB", "--motion-blur K", "--shutter DEGREES", "default 180",
                           "9 at 60 fps", "--part K/N", "--join PART", "time left"})
    EXPECT_NE(help.find(text), std::string::npos) << text;
}

}  // namespace
