// The command line: GNU-style options read into Captureoptions, each refused with one line that
// says what is wrong. Ranges are checked against the track's length once it is known (main.cpp).
#include <getopt.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/capture/capture.h"

const char* const CAPTURE_DEFAULTPRESET = "veryfast";

namespace {

// libx264's presets, fastest first.
const char* const PRESETS[] = {"ultrafast", "superfast", "veryfast", "faster", "fast",
                               "medium",    "slow",      "slower",   "veryslow", "placebo"};

// The monitor shapes the setup dialog offers, as it sets `aspect`.
struct Shape {
  const char* name;
  int w, h;
  float aspect;
};
const Shape SHAPES[] = {
    {"4:3", 4, 3, 4.0f / 3.0f},
    {"16:10", 16, 10, 1.6f},
    {"16:9", 16, 9, 16.0f / 9.0f},
};

enum {
  OPT_SIZE = 1000, OPT_ASPECT, OPT_ANTIALIAS, OPT_FPS, OPT_FROM, OPT_TO, OPT_AT, OPT_FRAMES,
  OPT_STORYBOARD, OPT_QUALITY, OPT_PRESET, OPT_DATA,
};

const option LONGOPTIONS[] = {
    {"size", required_argument, nullptr, OPT_SIZE},
    {"aspect", required_argument, nullptr, OPT_ASPECT},
    {"antialias", no_argument, nullptr, OPT_ANTIALIAS},
    {"fps", required_argument, nullptr, OPT_FPS},
    {"from", required_argument, nullptr, OPT_FROM},
    {"to", required_argument, nullptr, OPT_TO},
    {"at", required_argument, nullptr, OPT_AT},
    {"output", required_argument, nullptr, 'o'},
    {"frames", required_argument, nullptr, OPT_FRAMES},
    {"storyboard", required_argument, nullptr, OPT_STORYBOARD},
    {"quality", required_argument, nullptr, OPT_QUALITY},
    {"preset", required_argument, nullptr, OPT_PRESET},
    {"data", required_argument, nullptr, OPT_DATA},
    {"help", no_argument, nullptr, 'h'},
    {nullptr, 0, nullptr, 0},
};

bool endswith(const std::string& s, const char* suffix) {
  size_t n = std::strlen(suffix);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; i++) {
    if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != suffix[i]) return false;
  }
  return true;
}

// A whole decimal number within [low, high].
bool parseint(const char* text, int low, int high, int* value) {
  if (!*text) return false;
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(text, &end, 10);
  if (*end || errno || v < low || v > high) return false;
  *value = int(v);
  return true;
}

bool parsetime(const char* text, Capturetime* time) {
  std::string s = text;
  bool seconds = !s.empty() && (s.back() == 's' || s.back() == 'S');
  if (seconds) s.pop_back();
  if (s.empty() || std::isspace(static_cast<unsigned char>(s[0]))) return false;
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  if (*end || !std::isfinite(v) || v < 0) return false;
  *time = {v, seconds, true};
  return true;
}

bool parsesize(const char* text, int* width, int* height) {
  const char* x = std::strpbrk(text, "xX");
  if (!x) return false;
  std::string w(text, x);
  for (const char* p = text; p < x; p++)
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
  // Digits only, and not so many that they overflow: the bounds are checked by the caller.
  if (w.empty() || w.size() > 9) return false;
  const char* h = x + 1;
  if (!*h || std::strlen(h) > 9) return false;
  for (const char* p = h; *p; p++)
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
  *width = std::atoi(w.c_str());
  *height = std::atoi(h);
  return true;
}

const Shape* shapeof(int width, int height) {
  for (const Shape& shape : SHAPES)
    if (int64_t(width) * shape.h == int64_t(height) * shape.w) return &shape;
  return nullptr;
}

}  // namespace

bool capture_parseoptions(int argc, char** argv, Captureoptions* o, std::string* error) {
  *o = Captureoptions{};
  o->preset = CAPTURE_DEFAULTPRESET;
  const char* sizetext = nullptr;
  const char* aspecttext = nullptr;
  auto refuse = [&](const std::string& why) {
    *error = why;
    return false;
  };

  opterr = 0;  // our own one-line messages
  optind = 0;  // a fresh scan (tests parse several command lines)
  for (;;) {
    int index = -1;
    int c = getopt_long(argc, argv, ":o:h", LONGOPTIONS, &index);
    if (c == -1) break;
    const std::string name = index >= 0 ? std::string("--") + LONGOPTIONS[index].name : "-o";
    const char* arg = optarg;
    switch (c) {
      case OPT_SIZE:
        sizetext = arg;
        if (!parsesize(arg, &o->width, &o->height))
          return refuse("--size " + std::string(arg) + ": give the size as WIDTHxHEIGHT, as in 1280x720");
        if (o->width < CAPTURE_MINSIZE || o->height < CAPTURE_MINSIZE || o->width > CAPTURE_MAXSIZE ||
            o->height > CAPTURE_MAXSIZE)
          return refuse("--size " + std::string(arg) + ": width and height must each be " +
                        std::to_string(CAPTURE_MINSIZE) + " to " + std::to_string(CAPTURE_MAXSIZE) +
                        " pixels");
        break;
      case OPT_ASPECT: {
        aspecttext = arg;
        const Shape* found = nullptr;
        for (const Shape& shape : SHAPES)
          if (std::strcmp(arg, shape.name) == 0) found = &shape;
        if (!found) return refuse("--aspect " + std::string(arg) + ": the monitor's shape is 4:3, 16:10 or 16:9");
        o->aspect = found->aspect;
        break;
      }
      case OPT_ANTIALIAS: o->antialias = true; break;
      case OPT_FPS:
        if (!parseint(arg, 1, CAPTURE_MAXFPS, &o->fps))
          return refuse("--fps " + std::string(arg) + ": frames per second are a whole number from 1 to " +
                        std::to_string(CAPTURE_MAXFPS));
        break;
      case OPT_FROM:
      case OPT_TO:
      case OPT_AT: {
        Capturetime* t = c == OPT_FROM ? &o->from : c == OPT_TO ? &o->to : &o->at;
        if (!parsetime(arg, t))
          return refuse(name + " " + arg + ": a time is 0 or more, in patterns (4.5) or seconds (41.5s)");
        break;
      }
      case 'o': o->output = arg; break;
      case OPT_FRAMES: o->framesdir = arg; break;
      case OPT_STORYBOARD: o->storyboard = arg; break;
      case OPT_QUALITY:
        if (!parseint(arg, 0, 51, &o->quality))
          return refuse("--quality " + std::string(arg) + ": the constant quality is 0 (lossless) to 51");
        break;
      case OPT_PRESET: {
        bool known = false;
        for (const char* p : PRESETS) known |= std::strcmp(arg, p) == 0;
        if (!known)
          return refuse("--preset " + std::string(arg) +
                        ": the presets are ultrafast, superfast, veryfast, faster, fast, medium, slow, "
                        "slower, veryslow, placebo");
        o->preset = arg;
        break;
      }
      case OPT_DATA: o->datafile = arg; break;
      case 'h': o->help = true; return true;
      case ':': {
        const char* given = argv[optind - 1];
        return refuse(std::string("option '") + given + "' needs a value (see --help)");
      }
      default: {
        const std::string given = argv[optind - 1];
        if (given.rfind("--", 0) == 0) {
          const std::string bare = given.substr(0, given.find('='));
          for (const option* l = LONGOPTIONS; l->name; l++)
            if (bare == std::string("--") + l->name)
              return refuse("option '" + bare + "' takes no value (see --help)");
          return refuse("unknown option '" + given + "' (see --help)");
        }
        return refuse(std::string("unknown option '-") + char(optopt) + "' (see --help)");
      }
    }
  }
  if (optind < argc) return refuse(std::string("unexpected argument '") + argv[optind] + "' (see --help)");

  // The monitor's shape: the size's own when it is one of the three, else it must be given.
  if (!aspecttext) {
    const Shape* own = shapeof(o->width, o->height);
    if (!own)
      return refuse("--size " + std::string(sizetext ? sizetext : "") +
                    " is not 4:3, 16:10 or 16:9: give the monitor's shape with --aspect");
    o->aspect = own->aspect;
  }

  // What to write.
  const bool video = !o->output.empty() && (endswith(o->output, ".mp4") || endswith(o->output, ".mkv"));
  if (!o->storyboard.empty()) {
    if (o->at.given || !o->output.empty() || !o->framesdir.empty())
      return refuse("--storyboard makes a sheet of its own: it does not go with --at, -o or --frames");
    if (!endswith(o->storyboard, ".png")) return refuse("--storyboard " + o->storyboard + ": the sheet is a .png file");
    o->kind = CAPTURE_STORYBOARD;
  } else if (o->at.given) {
    if (o->from.given || o->to.given || !o->framesdir.empty())
      return refuse("--at makes one picture: it does not go with --from, --to or --frames");
    if (o->output.empty()) return refuse("--at needs the picture's file: -o FILE.png");
    if (!endswith(o->output, ".png")) return refuse("-o " + o->output + ": a picture of --at is a .png file");
    o->kind = CAPTURE_STILL;
  } else {
    if (o->output.empty() && o->framesdir.empty())
      return refuse("nothing to write: give --at T -o FILE.png, -o FILE.mp4|.mkv, --frames DIR or "
                    "--storyboard FILE.png (see --help)");
    if (!o->output.empty() && !video) {
      if (endswith(o->output, ".png"))
        return refuse("-o " + o->output + ": a .png holds one picture: give --at T, or --frames DIR for a sequence");
      return refuse("-o " + o->output + ": the output's kind comes from its extension: .png, .mp4 or .mkv");
    }
    o->kind = CAPTURE_RANGE;
  }
  o->matroska = video && endswith(o->output, ".mkv");
  if (video && (o->width % 2 || o->height % 2))
    return refuse("--size " + std::to_string(o->width) + "x" + std::to_string(o->height) +
                  ": a video's width and height must be even (pictures and --frames take any size)");
  return true;
}

std::string capture_usage() {
  std::string u;
  u += "Usage: ondrisk-capture [OPTION]...\n";
  u += "Renders the demo without a display, a sound card or real time, frame-exact, to pictures\n";
  u += "and video. Run it where datafile.dat lies (build/), or name the package with --data.\n";
  u += "\n";
  u += "What to write:\n";
  u += "      --at T -o FILE.png      one picture of the instant T\n";
  u += "  -o, --output FILE.mp4|.mkv  a video of the range with the soundtrack (H.264; AAC in MP4,\n";
  u += "                              the track's own Vorbis packets in Matroska)\n";
  u += "      --frames DIR            the range as numbered pictures DIR/frame-000000.png, ...\n";
  u += "                              (with -o or alone)\n";
  u += "      --storyboard FILE.png   one sheet: the start, middle and end of every band of the\n";
  u += "                              timeline that overlaps --from .. --to, clipped to that\n";
  u += "                              range (default the whole demo), each labelled with its pattern\n";
  u += "\n";
  u += "Picture:\n";
  u += "      --size WxH              size in pixels, each way 16 to 8192 (default 1280x720)\n";
  u += "      --aspect 4:3|16:10|16:9 the monitor's shape; the picture is 16:9 inside its letterbox\n";
  u += "                              (default: the size's own shape, which must be one of these)\n";
  u += "      --antialias             4 samples per pixel (default off)\n";
  u += "\n";
  u += "Time: T is in patterns (4.5) or in seconds with an s suffix (41.5s).\n";
  u += "      --from T                start of the range or storyboard (default 0)\n";
  u += "      --to T                  end of the range or storyboard, not included (default the end\n";
  u += "                              of the track)\n";
  u += "      --fps N                 frames per second, 1 to 240 (default 60); frame n shows the\n";
  u += "                              instant from + n / N\n";
  u += "\n";
  u += "Video:\n";
  u += "      --quality N             constant quality, 0 (lossless) to 51 (default 18)\n";
  u += "      --preset NAME           ultrafast, superfast, veryfast, faster, fast, medium, slow,\n";
  u += "                              slower, veryslow or placebo (default " +
       std::string(CAPTURE_DEFAULTPRESET) + ")\n";
  u += "\n";
  u += "      --data FILE             read this package in place of ./datafile.dat\n";
  u += "  -h, --help                  show this and leave\n";
  u += "\n";
  u += "Examples:\n";
  u += "  ondrisk-capture --at 13.7 -o frame.png\n";
  u += "  ondrisk-capture --size 320x180 --storyboard storyboard.png\n";
  u += "  ondrisk-capture --size 320x180 --from 4.5 --to 15 --storyboard part.png\n";
  u += "  ondrisk-capture --from 10.5 --to 14 -o landscape.mp4\n";
  u += "  ondrisk-capture -o ondrisk.mkv\n";
  u += "\n";
  u += "Exit status: 0 when everything was written, 1 when the capture failed, 2 for a bad\n";
  u += "command line. Nothing half-written is left under an output's name.\n";
  return u;
}
