// The command line: GNU-style options read into Captureoptions, each refused with one line that
// says what is wrong. Ranges are checked against the track's length once it is known (main.cpp).
#include <getopt.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "tools/capture/capture.h"

// In this file the value only appears in the --preset help text; when no --preset is given, a
// run's preset is taken from the codec's presetdefault instead.
const char* const CAPTURE_DEFAULTPRESET = "veryfast";

namespace {

// The monitor shapes the setup dialog offers, as it sets `aspect`.
struct Shape {
  // Matched exactly against the --aspect argument, so "16:9" is found but "16x9" or " 16:9" is
  // not.
  const char* name;
  // The ratio's two terms, which shapeof cross-multiplies against a pixel size.
  int w, h;
  // The value stored in Captureoptions::aspect, whether the shape is named with --aspect or
  // inferred from --size.
  float aspect;
};
// Searched by name for --aspect and by ratio in shapeof. The three ratios 4:3, 8:5 and 16:9
// differ, so a size matches at most one entry.
const Shape SHAPES[] = {
    {"4:3", 4, 3, 4.0f / 3.0f},
    {"16:10", 16, 10, 1.6f},
    {"16:9", 16, 9, 16.0f / 9.0f},
};

// Long-only option codes start at 1000, so they cannot collide with the values getopt_long returns
// for short options or errors ('o', 'h', ':' and '?').
enum {
  OPT_SIZE = 1000, OPT_ASPECT, OPT_ANTIALIAS, OPT_FPS, OPT_FROM, OPT_TO, OPT_AT, OPT_FRAMES,
  OPT_STORYBOARD, OPT_QUALITY, OPT_PRESET, OPT_DATA, OPT_CODEC, OPT_PIXFMT, OPT_CRF, OPT_QP, OPT_AUDIO,
  OPT_SUPERSAMPLE, OPT_MOTIONBLUR, OPT_SHUTTER, OPT_PART, OPT_JOIN,
};

// With a null flag pointer, getopt_long returns the last field of the matched entry. The index it
// reports points into this table, which builds the option's name for messages. The all-null entry
// ends the table, and the unknown-option loop stops on it.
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
    {"codec", required_argument, nullptr, OPT_CODEC},
    {"pix-fmt", required_argument, nullptr, OPT_PIXFMT},
    {"crf", required_argument, nullptr, OPT_CRF},
    {"qp", required_argument, nullptr, OPT_QP},
    {"audio", required_argument, nullptr, OPT_AUDIO},
    {"supersample", required_argument, nullptr, OPT_SUPERSAMPLE},
    {"motion-blur", required_argument, nullptr, OPT_MOTIONBLUR},
    {"shutter", required_argument, nullptr, OPT_SHUTTER},
    {"part", required_argument, nullptr, OPT_PART},
    {"join", no_argument, nullptr, OPT_JOIN},
    {"help", no_argument, nullptr, 'h'},
    {nullptr, 0, nullptr, 0},
};

// Case-insensitive on s only, because suffix is compared unlowered. "SHOT.PNG" matches ".png", but
// a suffix containing capitals could never match.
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
  // An empty string must be refused here: strtol would return 0 with end at the terminator, and
  // the checks below would accept it.
  if (!*text) return false;
  char* end = nullptr;
  // strtol signals overflow only through errno (ERANGE, with the value clamped to LONG_MAX or
  // LONG_MIN), so errno is cleared first, leaving only this call's failure visible.
  errno = 0;
  // strtol skips leading whitespace and takes a sign, so " 5" and "+5" are read as 5. Trailing
  // text such as "5x" leaves end on the 'x' and is refused below.
  long v = std::strtol(text, &end, 10);
  // The range is checked on the long before narrowing, so the int cast below cannot truncate.
  if (*end || errno || v < low || v > high) return false;
  *value = int(v);
  return true;
}

// A trailing 's' or 'S' marks seconds. "41.5s" becomes value 41.5 with the seconds flag set; "4.5"
// becomes 4.5 in patterns. Either way the time is marked as given.
bool parsetime(const char* text, Capturetime* time) {
  std::string s = text;
  bool seconds = !s.empty() && (s.back() == 's' || s.back() == 'S');
  if (seconds) s.pop_back();
  // strtod would skip leading blanks, so they are refused explicitly. A lone "s" leaves an empty
  // string and is refused too.
  if (s.empty() || std::isspace(static_cast<unsigned char>(s[0]))) return false;
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  // strtod also reads "inf" and "nan", which isfinite removes. Negative times are refused, though
  // "-0" gives -0.0, which is not below zero and passes as 0.
  if (*end || !std::isfinite(v) || v < 0) return false;
  *time = {v, seconds, true};
  return true;
}

// Splits at the first 'x' or 'X': "1280x720" gives 1280 and 720. "12x3x4" fails because the height
// part "3x4" is not all digits.
bool parsesize(const char* text, int* width, int* height) {
  const char* x = std::strpbrk(text, "xX");
  if (!x) return false;
  // The width text runs from the start up to the separator and is taken before its digits are
  // checked; a leading 'x' leaves it empty and it is refused below.
  std::string w(text, x);
  for (const char* p = text; p < x; p++)
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
  // Digits only, and not so many that they overflow: the bounds are checked by the caller.
  if (w.empty() || w.size() > 9) return false;
  const char* h = x + 1;
  // The height gets the same nine-digit cap as the width, so std::atoi below stays within int.
  if (!*h || std::strlen(h) > 9) return false;
  for (const char* p = h; *p; p++)
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
  *width = std::atoi(w.c_str());
  *height = std::atoi(h);
  return true;
}

// The video extensions of the format table: ".mp4|.mkv" style, and as a list.
std::string extensionlist() {
  // Space-separated, as capture_commalist takes its lists.
  std::string list;
  for (int i = 0; i < CAPTURE_FORMATCOUNT; i++) list += std::string(i ? " " : "") + CAPTURE_FORMATS[i].extension;
  return list;
}
// Joined with '|' for messages of the form "-o FILE" followed by the extensions.
std::string extensions() {
  std::string text;
  for (int i = 0; i < CAPTURE_FORMATCOUNT; i++) text += std::string(i ? "|" : "") + CAPTURE_FORMATS[i].extension;
  return text;
}
// The extensions as a readable list ending in "or", for the --join message.
std::string containers() { return capture_commalist(extensionlist().c_str(), "or"); }

// Cross-multiplies in 64 bits so that sizes up to the nine digits parsesize allows cannot
// overflow. For 1280x720: 1280*9 == 720*16, so the result is 16:9. For 1920x1200 the match is
// 16:10.
const Shape* shapeof(int width, int height) {
  for (const Shape& shape : SHAPES)
    if (int64_t(width) * shape.h == int64_t(height) * shape.w) return &shape;
  return nullptr;
}

}  // namespace

// Resets o to its defaults, then scans every option. Options that depend on one another (size and
// aspect, codec settings) are stored as text and judged only after the scan, so their order on the
// command line does not matter. Returns false with *error set to one line, or true; --help returns
// true at once.
bool capture_parseoptions(int argc, char** argv, Captureoptions* o, std::string* error) {
  *o = Captureoptions{};
  const char* sizetext = nullptr;
  const char* aspecttext = nullptr;
  // Read now, checked once the codec is known.
  const char* codectext = nullptr;
  const char* pixfmttext = nullptr;
  const char* crftext = nullptr;
  const char* crfname = nullptr;
  const char* qptext = nullptr;
  const char* presettext = nullptr;
  const char* audiotext = nullptr;
  bool join = false;
  bool fpsgiven = false, shuttergiven = false;
  // Sets the message and yields false, so each check can end with "return refuse(...)".
  auto refuse = [&](const std::string& why) {
    *error = why;
    return false;
  };

  opterr = 0;  // our own one-line messages
  optind = 0;  // a fresh scan (tests parse several command lines)
  for (;;) {
    int index = -1;
    // The leading ':' makes getopt_long return ':' for a missing value instead of '?', which
    // separates that case from an unknown option below.
    int c = getopt_long(argc, argv, ":o:h", LONGOPTIONS, &index);
    if (c == -1) break;
    // For short options the index stays -1, so name is "-o". Only the time options read name, and
    // those are long-only.
    const std::string name = index >= 0 ? std::string("--") + LONGOPTIONS[index].name : "-o";
    const char* arg = optarg;
    switch (c) {
      case OPT_SIZE:
        // Kept so the aspect message after the scan can quote the size as it was typed.
        sizetext = arg;
        if (!parsesize(arg, &o->width, &o->height))
          return refuse("--size " + std::string(arg) + ": give the size as WIDTHxHEIGHT, as in 1280x720");
        // Bounds are checked after parsing; parsesize has already limited each side to nine
        // digits.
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
        // A flag rather than a value comparison, so that --join refuses an explicit --fps even
        // when it equals the default. shuttergiven works the same way.
        fpsgiven = true;
        if (!parseint(arg, 1, CAPTURE_MAXFPS, &o->fps))
          return refuse("--fps " + std::string(arg) + ": frames per second are a whole number from 1 to " +
                        std::to_string(CAPTURE_MAXFPS));
        break;
      case OPT_FROM:
      case OPT_TO:
      case OPT_AT: {
        // Routes the three time options to their own field; all share the parsing and the message.
        Capturetime* t = c == OPT_FROM ? &o->from : c == OPT_TO ? &o->to : &o->at;
        if (!parsetime(arg, t))
          return refuse(name + " " + arg + ": a time is 0 or more, in patterns (4.5) or seconds (41.5s)");
        break;
      }
      case 'o': o->output = arg; break;
      case OPT_FRAMES: o->framesdir = arg; break;
      case OPT_STORYBOARD: o->storyboard = arg; break;
      case OPT_QUALITY:
      // --quality and --crf share one slot, so the last one given wins. crfname records which
      // spelling later messages should quote.
      case OPT_CRF:
        crftext = arg;
        crfname = c == OPT_CRF ? "--crf" : "--quality";
        break;
      case OPT_QP: qptext = arg; break;
      case OPT_PRESET: presettext = arg; break;
      case OPT_CODEC: codectext = arg; break;
      case OPT_PIXFMT: pixfmttext = arg; break;
      case OPT_AUDIO: audiotext = arg; break;
      case OPT_SUPERSAMPLE:
        if (!parseint(arg, 1, CAPTURE_MAXSUPERSAMPLE, &o->supersample))
          return refuse("--supersample " + std::string(arg) + ": the render is 1 to " +
                        std::to_string(CAPTURE_MAXSUPERSAMPLE) + " times the size each way");
        break;
      case OPT_MOTIONBLUR:
        if (!parseint(arg, 1, CAPTURE_MAXMOTIONBLUR, &o->motionblur))
          return refuse("--motion-blur " + std::string(arg) + ": the sub-frames per frame are 1 to " +
                        std::to_string(CAPTURE_MAXMOTIONBLUR));
        break;
      case OPT_SHUTTER:
        shuttergiven = true;
        if (!parseint(arg, 1, 360, &o->shutter))
          return refuse("--shutter " + std::string(arg) + ": the shutter is open 1 to 360 degrees of the frame");
        break;
      case OPT_PART: {
        // "2/8" gives part 2 of 8. A missing slash, an empty side such as "2/", a side out of
        // 1..CAPTURE_MAXPARTS, or "3/2" (part above parts) is refused.
        const char* slash = std::strchr(arg, '/');
        const std::string k = slash ? std::string(arg, slash) : "";
        if (!slash || !parseint(k.c_str(), 1, CAPTURE_MAXPARTS, &o->part) ||
            !parseint(slash + 1, 1, CAPTURE_MAXPARTS, &o->parts) || o->part > o->parts)
          return refuse("--part " + std::string(arg) + ": give the part as K/N, 1 <= K <= N, as in 2/8");
        break;
      }
      case OPT_JOIN: join = true; break;
      case OPT_DATA: o->datafile = arg; break;
      // Returns before any later option or cross-check, so the usage is shown even if arguments
      // after --help are invalid.
      case 'h': o->help = true; return true;
      case ':': {
        // getopt_long has already stepped past the option that lacks its value, so it is the word
        // just before optind.
        const char* given = argv[optind - 1];
        return refuse(std::string("option '") + given + "' needs a value (see --help)");
      }
      // '?' covers both an unknown option and a value given to a no-value long option, such as
      // "--antialias=1". Stripping "=..." and finding the bare name in the table tells the two
      // apart: "--join=x" is reported as taking no value.
      default: {
        const std::string given = argv[optind - 1];
        if (given.rfind("--", 0) == 0) {
          const std::string bare = given.substr(0, given.find('='));
          for (const option* l = LONGOPTIONS; l->name; l++)
            if (bare == std::string("--") + l->name)
              return refuse("option '" + bare + "' takes no value (see --help)");
          return refuse("unknown option '" + given + "' (see --help)");
        }
        // For an unknown short option, optopt holds its character.
        return refuse(std::string("unknown option '-") + char(optopt) + "' (see --help)");
      }
    }
  }
  if (join) {
    // GNU getopt_long moves non-option words to the end, so with --join every leftover word,
    // wherever it stood, is taken as a part.
    for (int i = optind; i < argc; i++) o->join.push_back(argv[i]);
    optind = argc;
  }
  // Without --join, any leftover word is refused.
  if (optind < argc) return refuse(std::string("unexpected argument '") + argv[optind] + "' (see --help)");

  // The monitor's shape: the size's own when it is one of the three, else it must be given.
  if (!aspecttext) {
    // With no --aspect, the shape must follow from width and height, the defaults included.
    const Shape* own = shapeof(o->width, o->height);
    if (!own)
      return refuse("--size " + std::string(sizetext ? sizetext : "") +
                    " is not 4:3, 16:10 or 16:9: give the monitor's shape with --aspect");
    o->aspect = own->aspect;
  }

  // What to write.
  o->format = capture_formatof(o->output);
  const bool video = !o->output.empty() && o->format;
  if (join) {
    if (o->join.empty()) return refuse("--join needs the parts to join: --join PART... -o FILE");
    if (!video)
      return refuse("--join writes a video: -o FILE" + std::string(o->output.empty() ? "" : " (not " + o->output + ")") +
                    " with the parts' container, " + containers());
    // Everything that would set the range, picture or codec is refused, since those come from the
    // parts; only --audio and --data go with --join and -o.
    if (o->at.given || o->from.given || o->to.given || !o->framesdir.empty() || !o->storyboard.empty() || o->parts ||
        sizetext || aspecttext || o->antialias || fpsgiven || o->supersample > 1 || o->motionblur > 1 ||
        shuttergiven || codectext || pixfmttext || crftext || qptext || presettext)
      return refuse("--join takes its range, size and codec from the parts: give only the parts, -o, --audio and --data");
    o->kind = CAPTURE_JOIN;
  } else if (!o->storyboard.empty()) {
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
    // A range must write something: a video, a frames folder, or both.
    if (o->output.empty() && o->framesdir.empty())
      return refuse("nothing to write: give --at T -o FILE.png, -o FILE" + extensions() +
                    ", --frames DIR or --storyboard FILE.png (see --help)");
    // A .png with no --at gets its own hint, separate from any other unknown extension.
    if (!o->output.empty() && !video) {
      if (endswith(o->output, ".png"))
        return refuse("-o " + o->output + ": a .png holds one picture: give --at T, or --frames DIR for a sequence");
      return refuse("-o " + o->output + ": the output's kind comes from its extension: .png, " +
                    capture_commalist(extensionlist().c_str(), "or"));
    }
    o->kind = CAPTURE_RANGE;
  }
  // A part is valid only for a plain video range; a frames folder alongside would not be split.
  if (o->parts && (o->kind != CAPTURE_RANGE || !video || !o->framesdir.empty()))
    return refuse("--part makes one part of a video: it goes with -o FILE" + extensions() + " alone, not with --at, "
                  "--frames or --storyboard");
  // Checked on the parsed values, so an explicit 1 for either option is accepted.
  if (o->kind == CAPTURE_STORYBOARD && (o->supersample > 1 || o->motionblur > 1))
    return refuse("--supersample and --motion-blur are for pictures and videos, not the storyboard");

  // The codec and its settings, against the container; without a video, none of them.
  if (!video) {
    // Names the first video-only setting in this fixed order, then returns true early, leaving
    // codec, pixel format and sound unset.
    const char* given = codectext ? "--codec" : pixfmttext ? "--pix-fmt" : crftext ? crfname : qptext ? "--qp"
                        : presettext ? "--preset" : audiotext ? "--audio" : nullptr;
    if (given) return refuse(std::string(given) + " is a setting of a video: it goes with -o FILE" + extensions());
    return true;
  }
  // Even width and height are required for every video except --join, whose size comes from the
  // parts.
  if (o->kind != CAPTURE_JOIN && (o->width % 2 || o->height % 2))
    return refuse("--size " + std::to_string(o->width) + "x" + std::to_string(o->height) +
                  ": a video's width and height must be even (pictures and --frames take any size)");
  if (o->kind != CAPTURE_JOIN) {
    // With no --codec, the format's first listed codec is used.
    const std::string codecname = codectext ? codectext : capture_firstword(o->format->codecs);
    o->codec = capture_codec(codecname);
    if (!o->codec) {
      std::string all;
      for (int i = 0; i < CAPTURE_CODECCOUNT; i++) all += std::string(i ? " " : "") + CAPTURE_CODECS[i].name;
      return refuse("--codec " + codecname + ": the codecs are " + capture_commalist(all.c_str(), "and"));
    }
    if (!capture_listed(o->format->codecs, o->codec->name))
      return refuse("--codec " + codecname + ": " + o->codec->title + " does not go in " + o->format->title + " (" +
                    o->format->extension + "), which takes " + capture_commalist(o->format->codecs, "and"));
    // The codec's own minimum side can exceed the general CAPTURE_MINSIZE that --size was checked
    // against.
    if (o->width < o->codec->minsize || o->height < o->codec->minsize)
      return refuse("--size " + std::to_string(o->width) + "x" + std::to_string(o->height) + ": " + o->codec->title +
                    " needs at least " + std::to_string(o->codec->minsize) + " pixels each way");
    o->pixfmt = pixfmttext ? pixfmttext : capture_firstword(o->codec->pixfmts);
    if (!capture_listed(o->codec->pixfmts, o->pixfmt))
      return refuse("--pix-fmt " + o->pixfmt + ": " + o->codec->title + " takes " +
                    capture_commalist(o->codec->pixfmts, "or"));
    // --crf (or --quality) and --qp cannot be combined.
    if (crftext && qptext) return refuse(std::string(crfname) + " and --qp each set the quality: give one");
    // quality always starts at the codec default, so it holds a value even when --qp is the
    // setting used.
    o->quality = o->codec->crfdefault;
    if (crftext) {
      // A crfmax of 0 marks a codec with no constant-quality setting; a qpmax of 0 below does the
      // same for the quantiser.
      if (!o->codec->crfmax)
        return refuse(std::string(crfname) + " " + crftext + ": " + o->codec->title + " keeps every pixel: it has no quality to set");
      if (!parseint(crftext, o->codec->crfmin, o->codec->crfmax, &o->quality))
        return refuse(std::string(crfname) + " " + crftext + ": the constant quality of " + o->codec->title + " is " +
                      std::to_string(o->codec->crfmin) + " to " + std::to_string(o->codec->crfmax) + " (lower is better)");
    }
    if (qptext) {
      if (!o->codec->qpmax)
        return refuse(std::string("--qp ") + qptext + ": " + o->codec->title + " keeps every pixel: it has no quantiser to set");
      if (!parseint(qptext, o->codec->qpmin, o->codec->qpmax, &o->qp))
        return refuse(std::string("--qp ") + qptext + ": the quantiser of " + o->codec->title + " is " +
                      std::to_string(o->codec->qpmin) + " to " + std::to_string(o->codec->qpmax) + " (lower is better)");
    }
    o->preset = presettext ? presettext : o->codec->presetdefault;
    // An empty preset list is tested first, so a preset given for such a codec gets a message
    // saying the codec has no presets.
    if (presettext && !*o->codec->presets)
      return refuse(std::string("--preset ") + presettext + ": " + o->codec->title + " has no presets");
    // A default preset is also checked against the list. An empty preset, when the codec's default
    // is empty and none was given, skips the check.
    if (!o->preset.empty() && !capture_listed(o->codec->presets, o->preset))
      return refuse("--preset " + o->preset + ": the presets of " + o->codec->title + " are " +
                    capture_commalist(o->codec->presets, "or"));
  }
  // For --join without --audio, sound stays unset here.
  if (o->kind == CAPTURE_JOIN && !audiotext) return true;  // chosen when the parts' codec is known
  // The format's master sound is the default only for a lossless codec and a format that names
  // one. Precedence: --audio, then that master sound, then the format's first sound.
  const bool lossless = o->codec && o->codec->lossless && *o->format->mastersound;
  const std::string soundname =
      audiotext ? audiotext : lossless ? o->format->mastersound : capture_firstword(o->format->sounds);
  o->sound = capture_sound(soundname);
  // The sound must both exist in the sound table and be listed by the format; either failure gives
  // the same message.
  if (!o->sound || !capture_listed(o->format->sounds, soundname))
    return refuse("--audio " + soundname + ": the soundtrack in " + o->format->title + " (" + o->format->extension +
                  ") is " + capture_commalist(o->format->sounds, "or"));
  return true;
}

// Builds the full help text from fixed lines and the format, codec and sound tables. Each entry
// puts the option in a 30-column field, with its text wrapped at 96 columns under that field.
std::string capture_usage() {
  std::string u;
  auto line = [&u](const std::string& option, const std::string& text) {
    std::string l = "  " + option;
    // An option of 30 or more characters (the two-space margin included) gets its text on the next
    // line, indented 30.
    if (l.size() < 30) l.resize(30, ' ');
    else l += "\n" + std::string(30, ' ');
    // The text wrapped at 96 columns, continued under itself.
    std::string out, word;
    // The current column, 30 in both branches. With no newline, rfind returns npos, and the
    // unsigned arithmetic wraps to l.size(), which is 30.
    size_t width = l.size() - l.rfind('\n') - 1;
    std::istringstream in(text);
    bool first = true;
    while (in >> word) {
      // A break is made only before a word that is not first, so a single word wider than the room
      // stays on its line and runs past 96.
      if (!first && width + 1 + word.size() > 96) {
        out += "\n" + std::string(30, ' ');
        width = 30;
      } else if (!first) {
        out += " ";
        width++;
      }
      out += word;
      width += word.size();
      first = false;
    }
    u += l + out + "\n";
  };
  std::string exts;
  // The same '|'-joined extensions as extensions(), for the usage lines.
  for (int i = 0; i < CAPTURE_FORMATCOUNT; i++) exts += std::string(i ? "|" : "") + CAPTURE_FORMATS[i].extension;
  u += "Usage: ondrisk-capture [OPTION]...\n";
  u += "       ondrisk-capture --join PART... -o FILE" + exts + "\n";
  u += "Renders the demo without a display, a sound card or real time, frame-exact, to pictures\n";
  u += "and video. Run it where datafile.dat lies (build/), or name the package with --data.\n";
  u += "\nWhat to write:\n";
  line("    --at T -o FILE.png", "one picture of the instant T");
  line("-o, --output FILE" + exts, "a video of the range with the soundtrack (the formats below)");
  line("    --frames DIR", "the range as numbered pictures DIR/frame-000000.png, ... (with -o or alone)");
  line("    --storyboard FILE.png", "one sheet: the start, middle and end of every band of the timeline that "
       "overlaps --from .. --to, clipped to that range (default the whole demo), each labelled with its pattern");
  u += "\nPicture:\n";
  line("    --size WxH", "size in pixels, each way 16 to 8192 (default 1280x720)");
  line("    --aspect 4:3|16:10|16:9", "the monitor's shape; the picture is 16:9 inside its letterbox (default: the "
       "size's own shape, which must be one of these)");
  line("    --antialias", "4 samples per pixel (default off)");
  line("    --supersample N", "render at N times the size each way, 1 to " + std::to_string(CAPTURE_MAXSUPERSAMPLE) +
       " (default 1), and filter down with a box filter over each N x N block, averaging the stored sRGB values; "
       "render targets, letterbox and screen pyramid follow the render size");
  line("    --motion-blur K", "each frame the mean of K sub-frames (default 1) spread evenly over the open shutter "
       "from the frame's instant on; the clock counts whole milliseconds and sub-frames on the same millisecond count "
       "once, so a frame has at most shutter/360 x 1000/fps + 1 different ones: at 180 degrees 9 at 60 fps, 17 at "
       "30 fps, 21 at 25 fps, 5 at 120 fps; a still is blurred over one frame of --fps");
  line("    --shutter DEGREES", "the open part of the frame interval, 1 to 360 (default 180)");
  u += "\nTime: T is in patterns (4.5) or in seconds with an s suffix (41.5s).\n";
  line("    --from T", "start of the range or storyboard (default 0)");
  line("    --to T", "end of the range or storyboard, not included (default the end of the track)");
  line("    --fps N", "frames per second, 1 to 240 (default 60); frame n shows the instant from + n / N");
  u += "\nVideo formats (by the output's extension):\n";
  for (int i = 0; i < CAPTURE_FORMATCOUNT; i++) {
    // Each format's text is built from its table entry. The master-sound clause appears only when
    // the format names one, matching the default the parser picks.
    const Captureformat& f = CAPTURE_FORMATS[i];
    std::string text = std::string(f.title) + ": video " + capture_commalist(f.codecs, "or") + ", " +
                       capture_firstword(f.codecs) + " by default; soundtrack " + capture_commalist(f.sounds, "or") +
                       ", " + capture_firstword(f.sounds) + " by default" +
                       (*f.mastersound ? std::string(" and ") + f.mastersound + " with a lossless codec" : std::string());
    line("    " + std::string(f.extension), text);
  }
  u += "\nVideo codecs:\n";
  for (int i = 0; i < CAPTURE_CODECCOUNT; i++) {
    const Capturecodec& c = CAPTURE_CODECS[i];
    std::string text = std::string(c.title) + "; pixel format " + capture_commalist(c.pixfmts, "or") + ", " +
                       capture_firstword(c.pixfmts) + " by default";
    // The same zero-crfmax and zero-qpmax markers the parser uses decide which settings are
    // described.
    if (c.crfmax)
      text += "; constant quality " + std::to_string(c.crfmin) + " to " + std::to_string(c.crfmax) + ", " +
              std::to_string(c.crfdefault) + " by default";
    if (c.qpmax) text += ", or a quantiser " + std::to_string(c.qpmin) + " to " + std::to_string(c.qpmax);
    if (*c.presets) text += "; presets " + capture_commalist(c.presets, "or") + ", " + c.presetdefault + " by default";
    if (c.lossless) text += "; keeps every pixel as rendered, with no quality to set";
    // A codec's minimum size is mentioned only when it exceeds the general minimum.
    if (c.minsize > CAPTURE_MINSIZE) text += "; at least " + std::to_string(c.minsize) + " pixels each way";
    line("    " + std::string(c.name), text);
  }
  u += "\nSoundtracks:\n";
  for (int i = 0; i < CAPTURE_SOUNDCOUNT; i++) line("    " + std::string(CAPTURE_SOUNDS[i].name), CAPTURE_SOUNDS[i].title);
  u += "\nVideo:\n";
  line("    --codec NAME", "the video codec, one the container takes; by default its first");
  line("    --pix-fmt NAME", "the pixel format, one the codec has; by default its first");
  line("    --crf N", "constant quality in the codec's range, lower is better; H.264: 0 to 51 (default 18)");
  line("    --quality N", "the same as --crf");
  line("    --qp N", "a constant quantiser in the codec's range, in place of constant quality");
  line("    --preset NAME", "the encoder's speed, one of the codec's presets; H.264: ultrafast, superfast, veryfast, "
       "faster, fast, medium, slow, slower, veryslow or placebo (default " + std::string(CAPTURE_DEFAULTPRESET) + ")");
  line("    --audio NAME", "the soundtrack, one the container takes; by default the track's own Vorbis copied "
       "where the container takes it, FLAC with a lossless codec, else AAC");
  u += "\nA render farm:\n";
  line("    --part K/N", "render only the K-th of N parts of the range (split on frame boundaries), without the "
       "soundtrack; each part starts up as a still does, so it runs anywhere on its own");
  line("    --join PART... -o FILE", "join the parts of one range, in any order, into one video with the "
       "soundtrack put in once for the whole range; parts with a gap, an overlap or another size, fps or codec, "
       "or a missing part, are refused (scripts/farm.sh runs the parts with GNU parallel and joins them)");
  u += "\n";
  line("    --data FILE", "read this package in place of ./datafile.dat");
  line("-h, --help", "show this and leave");
  u += "\nProgress shows the frame, the frames per second and the time left.\n";
  u += "\nExamples:\n";
  u += "  ondrisk-capture --at 13.7 -o frame.png\n";
  u += "  ondrisk-capture --size 320x180 --storyboard storyboard.png\n";
  u += "  ondrisk-capture --size 320x180 --from 4.5 --to 15 --storyboard part.png\n";
  u += "  ondrisk-capture --from 10.5 --to 14 -o landscape.mp4\n";
  u += "  ondrisk-capture -o ondrisk.mkv\n";
  u += "  ondrisk-capture --codec ffv1 --supersample 2 -o master.mkv\n";
  u += "  ondrisk-capture --size 3840x2160 --codec av1 --fps 30 --motion-blur 8 -o ondrisk-4k.mp4\n";
  u += "  ondrisk-capture --part 2/2 -o p2.mkv\n";
  u += "  ondrisk-capture --join p1.mkv p2.mkv -o whole.mkv\n";
  // Status 2 matches refuse in main.cpp, which calls std::exit(2) after a failed parse.
  u += "\nExit status: 0 when everything was written, 1 when the capture failed, 2 for a bad\n";
  u += "command line. Nothing half-written is left under an output's name.\n";
  return u;
}
