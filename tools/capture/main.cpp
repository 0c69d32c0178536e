// ondrisk-capture: what a run does, in order. The command line is read and checked, the track's
// length bounds the times, every output is opened (so that a bad path or codec fails before the
// precalc), the demo starts up headless, the frames are drawn and written, and the outputs are
// renamed to their names once they are whole.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/core.h"
#include "assets/package.h"
#include "tools/capture/capture.h"

namespace {

void interrupt(int) { captureinterrupted = 1; }

// Every signal whose default would end the run where it stands, leaving its partial files: the
// run ends in order instead, removing them. SIGPIPE comes when standard error is a pipe that was
// closed (`2>&1 | head`). The crash signals keep their default: nothing is sure after them.
constexpr int ENDING_SIGNALS[] = {SIGHUP,  SIGINT,    SIGQUIT, SIGTERM, SIGPIPE, SIGUSR1, SIGUSR2,
                                  SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGIO,   SIGPWR,
                                  SIGSTKFLT};

// The demo's own messages: a fatal one ends the run, a warning is passed on.
void demomessage(const char* text, bool fatal) {
  if (fatal) capture_fail(text);
  capture_progressbreak();
  std::fprintf(stderr, "ondrisk-capture: warning: %s\n", text);
}

[[noreturn]] void refuse(const std::string& reason) {
  std::fprintf(stderr, "ondrisk-capture: %s\n", reason.c_str());
  std::exit(2);
}

std::string describe(double seconds) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f patterns (%.2f s)", seconds / capture_patternseconds(), seconds);
  return text;
}

std::string timename(const char* option, const Capturetime& t) {
  char text[64];
  std::snprintf(text, sizeof text, "%s %g%s", option, t.value, t.seconds ? "s" : "");
  return text;
}

// Creates the partial file of an output now, so that a path that cannot be written fails first.
std::string openpartial(const std::string& path) {
  std::string error;
  const std::string partial = capture_partialfile(path, &error);
  if (partial.empty()) capture_fail(error);
  return partial;
}

void commit(const std::string& partial, const std::string& path) {
  std::string error;
  if (!capture_rename(partial, path, &error)) capture_fail(error);
}

// The sequence's folder: made if it does not exist (its parent must), and writable. The frames
// are written into a new folder inside it and moved into place when the run has succeeded, so
// that a failed run touches none of the files that were there.
std::string openfolder(const std::string& dir) {
  struct stat st;
  if (stat(dir.c_str(), &st) == 0) {
    if (!S_ISDIR(st.st_mode)) capture_fail("--frames " + dir + ": not a folder");
  } else if (mkdir(dir.c_str(), 0777) == 0) {
    capture_ownfolder(dir);
  } else {
    capture_fail("cannot make the folder " + dir + ": " + std::strerror(errno));
  }
  if (access(dir.c_str(), W_OK) != 0) capture_fail("cannot write in " + dir + ": " + std::strerror(errno));
  std::string error;
  if (!capture_lockfolder(dir, &error)) capture_fail(error);
  const std::string partial = capture_partialfolder(dir, &error);
  if (partial.empty()) capture_fail(error);
  return partial;
}

}  // namespace

int main(int argc, char** argv) {
  Captureoptions o;
  std::string error;
  if (!capture_parseoptions(argc, argv, &o, &error)) refuse(error);
  if (o.help) {
    std::fputs(capture_usage().c_str(), stdout);
    return 0;
  }
  messagesink = demomessage;
  for (int signal : ENDING_SIGNALS) std::signal(signal, interrupt);
  setenv("SDL_NO_SIGNAL_HANDLERS", "1", 1);  // our handlers, not SDL's quit events

  // The package: the demo's own loaders read it; a missing one is said plainly here first.
  if (!o.datafile.empty()) packagefile = o.datafile.c_str();
  bool irregular = false;
  if (FILE* f = openregular(packagefile, &irregular)) {
    std::fclose(f);
  } else if (irregular) {
    refuse((o.datafile.empty() ? std::string() : "--data ") + packagefile + " is not a regular file");
  } else if (o.datafile.empty()) {
    refuse("no datafile.dat in this folder: run where the demo's package lies (build/), or name it with --data FILE");
  } else {
    refuse("--data " + o.datafile + ": " + std::strerror(errno));
  }
  if (!capture_trackopen(&error)) capture_fail(error);

  if (o.kind == CAPTURE_JOIN) {
    const std::string partial = openpartial(o.output);
    capture_join(o, partial);
    commit(partial, o.output);
    capture_keepfiles();
    std::fprintf(stderr, "ondrisk-capture: wrote %s\n", o.output.c_str());
    return 0;
  }

  // The times, against the track.
  const double length = capture_tracklength();
  const double end = length + 0.0005;  // the track's length is known to the millisecond
  double from = 0, to = length;
  int64_t frames = 1;
  if (o.kind == CAPTURE_STILL) {
    if (capture_seconds(o.at) >= length)
      refuse(timename("--at", o.at) + ": past the end of the track at " + describe(length));
  } else {  // a range, or the storyboard of one
    if (o.from.given) from = capture_seconds(o.from);
    if (o.to.given) to = capture_seconds(o.to);
    if (from >= length) refuse(timename("--from", o.from) + ": past the end of the track at " + describe(length));
    if (to > end) refuse(timename("--to", o.to) + ": past the end of the track at " + describe(length));
    if (to <= from)
      refuse((o.from.given ? timename("--from", o.from) + " " : std::string("--from 0 ")) +
             timename("--to", o.to) + ": the range is empty (--to must come after --from)");
    if (o.kind == CAPTURE_RANGE) frames = int64_t(std::ceil((to - from) * o.fps - 1e-6));
  }
  // A part: its share of the range's frames, split on frame boundaries.
  const int64_t rangeframes = frames;
  int64_t first = 0;
  if (o.parts) {
    first = rangeframes * (o.part - 1) / o.parts;
    frames = rangeframes * o.part / o.parts - first;
    if (frames == 0)
      refuse("--part " + std::to_string(o.part) + "/" + std::to_string(o.parts) + ": the range has only " +
             std::to_string(rangeframes) + " frames, too few for " + std::to_string(o.parts) + " parts");
  }

  // The outputs, before the precalc.
  std::string partial;
  if (o.kind == CAPTURE_STILL) partial = openpartial(o.output);
  if (o.kind == CAPTURE_STORYBOARD) partial = openpartial(o.storyboard);
  if (o.kind == CAPTURE_RANGE && !o.output.empty()) {
    partial = openpartial(o.output);
    Videojob job;
    job.path = partial;
    job.name = o.output;
    job.format = o.format;
    job.codec = o.codec;
    job.sound = o.parts ? nullptr : o.sound;
    job.pixfmt = o.pixfmt;
    job.width = o.width;
    job.height = o.height;
    job.fps = o.fps;
    job.quality = o.quality;
    job.qp = o.qp;
    job.preset = o.preset;
    job.startseconds = from;
    job.frames = frames;
    job.part = o.part;
    job.parts = o.parts;
    job.first = first;
    job.rangeframes = rangeframes;
    if (!capture_videoopen(job, &error)) capture_fail(error);
  }
  std::string sequence;
  if (o.kind == CAPTURE_RANGE && !o.framesdir.empty()) sequence = openfolder(o.framesdir);

  if (o.kind == CAPTURE_RANGE) {
    const std::string codec = o.codec ? std::string(", ") + o.codec->title + " " + o.pixfmt : std::string();
    const std::string extra = (o.supersample > 1 ? ", supersampled " + std::to_string(o.supersample) + "x" : "") +
                              (o.motionblur > 1 ? ", " + std::to_string(o.motionblur) + " sub-frames over " +
                                                      std::to_string(o.shutter) + " degrees"
                                                : std::string());
    if (o.parts)
      std::fprintf(stderr, "ondrisk-capture: part %d/%d: frames %lld to %lld of %lld\n", o.part, o.parts,
                   (long long)first, (long long)(first + frames - 1), (long long)rangeframes);
    std::fprintf(stderr, "ondrisk-capture: %d x %d at %d fps%s%s, %s to %s: %lld frames\n", o.width, o.height, o.fps,
                 codec.c_str(), extra.c_str(), describe(from).c_str(), describe(to).c_str(), (long long)rangeframes);
  }
  if (!capture_start(o, capture_precalcstep, &error)) capture_fail(error);
  capture_blursetup(o.motionblur, o.shutter);

  Capturetime start = o.from;
  if (!start.given) start = {0, false, true};
  switch (o.kind) {
    case CAPTURE_STILL: capture_still(o.at, o.fps, partial); break;
    case CAPTURE_STORYBOARD: capture_storyboard(o.from, o.to, partial); break;
    case CAPTURE_RANGE: capture_range(start, o.fps, first, frames, !o.output.empty(), sequence); break;
    case CAPTURE_JOIN: break;
  }
  capture_checkinterrupt();
  capture_stop();
  if (o.kind == CAPTURE_RANGE && !o.output.empty()) capture_videofree();
  if (!partial.empty()) commit(partial, o.kind == CAPTURE_STORYBOARD ? o.storyboard : o.output);
  if (!sequence.empty() && !capture_movesequence(sequence, o.framesdir, first, frames, &error))
    capture_fail(error);
  capture_keepfiles();
  std::fprintf(stderr, "ondrisk-capture: wrote %s\n",
               o.kind == CAPTURE_STORYBOARD ? o.storyboard.c_str()
               : !o.output.empty() && !o.framesdir.empty() ? (o.output + " and " + o.framesdir + "/").c_str()
               : !o.output.empty() ? o.output.c_str() : (o.framesdir + "/").c_str());
  return 0;
}
