// The capture tool's cost: frames per second of rendering alone (the demo's frames, all drawn),
// of rendering with the read-back, and of capturing to each kind of output, with the ratio to
// rendering alone and what each video costs in size; and the processor time a frame takes in
// each pass, every thread counted, which other work on the machine hardly changes. The same
// frames every time: a run at 60 fps from a start in patterns (the landscape unless told).
//
//   build/bench/bench_capture [--from T] [--frames N] [--rounds N] [WxH ...]
//   (defaults: pattern 11, 30 frames, 2 rounds, 640x360 and 1280x720)
//
// Run from anywhere: it works in the build folder, where datafile.dat lies. Every size runs in a
// process of its own, since the demo starts up once per process.
#include <GL/gl.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tools/capture/capture.h"

namespace {

using Clock = std::chrono::steady_clock;

int frames = 30;
int rounds = 2;
double from = 11.0;  // patterns: the landscape
const int FPS = 60;

double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// Processor time of the whole process (every thread: the rasterizer's, the encoder's), seconds.
double cputime() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Standard error off while a pass runs (its progress line), back on after.
struct Quiet {
  int saved;
  Quiet() : saved(dup(STDERR_FILENO)) {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, STDERR_FILENO);
    close(null);
  }
  ~Quiet() {
    dup2(saved, STDERR_FILENO);
    close(saved);
  }
};

Capturetime start() { return Capturetime{from, false, true}; }

double renderalone() {
  const Clock::time_point t = Clock::now();
  for (int n = 0; n < frames; n++) capture_discardframe(capture_framems(start(), n, FPS));
  glFinish();  // every frame drawn, not merely handed to the rasterizer
  return frames / since(t);
}

double readback() {
  const Framesink none = [](const uint8_t*, int64_t, int32_t) {};
  const Clock::time_point t = Clock::now();
  for (int n = 0; n < frames; n++) capture_frame(capture_framems(start(), n, FPS), n, none);
  capture_finish(none);
  return frames / since(t);
}

double sequence(const std::string& dir) {
  std::filesystem::create_directories(dir);
  const Clock::time_point t = Clock::now();
  {
    Quiet quiet;
    capture_range(start(), FPS, 0, frames, false, dir);
  }
  const double rate = frames / since(t);
  std::filesystem::remove_all(dir);
  return rate;
}

// A video in the format of `path`'s extension with `codec` at its defaults but for `preset`
// (empty: the codec's own).
double video(const std::string& path, const Capturecodec& codec, const std::string& preset, int width, int height,
             double* megabits) {
  Videojob job;
  job.path = job.name = path;
  job.format = capture_formatof(path);
  job.codec = &codec;
  job.sound = capture_sound(codec.lossless ? job.format->mastersound : capture_firstword(job.format->sounds));
  job.pixfmt = capture_firstword(codec.pixfmts);
  job.quality = codec.crfdefault;
  job.width = width;
  job.height = height;
  job.fps = FPS;
  job.preset = preset.empty() ? codec.presetdefault : preset;
  job.startseconds = capture_seconds(start());
  job.frames = frames;
  std::string error;
  const Clock::time_point t = Clock::now();
  {
    Quiet quiet;
    if (!capture_videoopen(job, &error)) capture_fail(error);
    capture_range(start(), FPS, 0, frames, true, "");
  }
  const double rate = frames / since(t);
  capture_videofree();
  struct stat st {};
  stat(path.c_str(), &st);
  *megabits = st.st_size * 8.0 / 1e6 / (double(frames) / FPS);
  unlink(path.c_str());
  return rate;
}

void measure(int width, int height) {
  Captureoptions options;
  options.width = width;
  options.height = height;
  options.aspect = 16.0f / 9.0f;
  std::string error;
  if (!capture_start(options, [](int, int) {}, &error)) capture_fail(error);
  // Every scene of the range draws its first frame (and its tables) before anything is timed.
  for (int n = 0; n < frames; n += 10) capture_discardframe(capture_framems(start(), n, FPS));
  glFinish();

  const std::string temp = "/tmp/bench_capture_" + std::to_string(getpid());
  // Every pass runs `rounds` times, the passes in turn, and the best of each counts: other work
  // on the machine only ever slows a pass down.
  struct Pass {
    std::string name;
    std::function<double(double*)> run;  // frames per second; sets Mbit/s for a video
    double fps = 0, megabits = 0, cpums = 1e30;  // cpums: processor time per frame, least of the rounds
  };
  std::vector<Pass> passes;
  passes.push_back({"rendering alone", [](double*) { return renderalone(); }});
  passes.push_back({"rendering and read-back", [](double*) { return readback(); }});
  passes.push_back({"PNG sequence", [&](double*) { return sequence(temp + "-frames"); }});
  // Matroska (the track copied) with H.264 for every preset; MP4 (the track encoded to AAC) for
  // the default; then every other codec of the format table in Matroska at its own defaults.
  const Capturecodec& h264 = *capture_codec("h264");
  for (const char* preset : {"ultrafast", "superfast", "veryfast", "faster"}) {
    passes.push_back({std::string("Matroska, ") + preset, [=, &temp, &h264](double* megabits) {
                        return video(temp + ".mkv", h264, preset, width, height, megabits);
                      }});
  }
  passes.push_back({std::string("MP4, ") + CAPTURE_DEFAULTPRESET, [=, &temp, &h264](double* megabits) {
                      return video(temp + ".mp4", h264, CAPTURE_DEFAULTPRESET, width, height, megabits);
                    }});
  for (int i = 0; i < CAPTURE_CODECCOUNT; i++) {
    const Capturecodec& codec = CAPTURE_CODECS[i];
    if (&codec == &h264 || width < codec.minsize || height < codec.minsize) continue;
    passes.push_back({std::string("Matroska, ") + codec.title, [=, &temp, &codec](double* megabits) {
                        return video(temp + ".mkv", codec, "", width, height, megabits);
                      }});
  }
  for (int round = 0; round < rounds; round++) {
    for (Pass& pass : passes) {
      double megabits = 0;
      const double cpu = cputime();
      const double fps = pass.run(&megabits);
      pass.cpums = std::min(pass.cpums, (cputime() - cpu) * 1000 / frames);
      if (fps > pass.fps) pass.fps = fps, pass.megabits = megabits;
    }
  }
  std::printf("%d x %d, %d frames from pattern %.2f at %d fps, best of %d:\n", width, height, frames, from, FPS,
              rounds);
  const double alone = passes[0].fps;
  for (const Pass& pass : passes) {
    std::printf("  %-26s %7.2f fps  %7.1f ms of processor a frame", pass.name.c_str(), pass.fps, pass.cpums);
    if (&pass != &passes[0]) std::printf("  %5.2f of rendering alone", pass.fps / alone);
    if (pass.megabits > 0) std::printf("  %6.2f Mbit/s", pass.megabits);
    std::printf("\n");
  }
  std::fflush(stdout);
  capture_stop();
}

}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_NO_SIGNAL_HANDLERS", "1", 1);  // Ctrl-C ends it
  if (chdir(ONDRISK_BUILD_DIR) != 0) {
    std::fprintf(stderr, "cannot enter %s\n", ONDRISK_BUILD_DIR);
    return 1;
  }
  std::vector<std::pair<int, int>> sizes;
  for (int i = 1; i < argc; i++) {
    int w = 0, h = 0;
    if (!std::strcmp(argv[i], "--from") && i + 1 < argc) {
      from = std::atof(argv[++i]);
    } else if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) {
      frames = std::atoi(argv[++i]);
    } else if (std::sscanf(argv[i], "%dx%d", &w, &h) == 2) {
      sizes.push_back({w, h});
    } else {
      std::fprintf(stderr, "usage: bench_capture [--from PATTERNS] [--frames N] [--rounds N] [WxH ...]\n");
      return 2;
    }
  }
  if (sizes.empty()) sizes = {{640, 360}, {1280, 720}};
  std::string trackerror;
  if (!capture_trackopen(&trackerror)) capture_fail(trackerror);
  for (auto [w, h] : sizes) {
    // The demo starts up once per process: each size in a child of its own.
    std::fflush(stdout);
    pid_t child = fork();
    if (child == 0) {
      measure(w, h);
      std::fflush(stdout);
      _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
  }
  double load[3] = {};
  if (getloadavg(load, 3) == 3) std::printf("load average: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
  return 0;
}
