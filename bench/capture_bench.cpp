// The capture tool's cost: frames per second of rendering alone (the demo's frame, waited for as
// a swap waits), of rendering with the read-back alone, and of capturing to each kind of output,
// with the ratio to rendering alone and what each video costs in size. The same frames every
// time: `FRAMES` frames at 60 fps from a start in patterns.
//
//   build/bench/bench_capture [--from T] [--frames N] [WxH ...]   (default 640x360 1280x720)
//
// Run from anywhere: it works in the build folder, where datafile.dat lies. Every size runs in a
// process of its own, since the demo starts up once per process.
#include <GL/gl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/capture/capture.h"

namespace {

using Clock = std::chrono::steady_clock;

int frames = 180;
double from = 11.0;  // patterns: the landscape
const int FPS = 60;

double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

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
  for (int n = 0; n < frames; n++) {
    capture_discardframe(capture_framems(start(), n, FPS));
    glFinish();  // as the swap of a window waits for the frame
  }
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
    capture_range(start(), FPS, frames, false, dir);
  }
  const double rate = frames / since(t);
  std::filesystem::remove_all(dir);
  return rate;
}

double video(const std::string& path, bool matroska, const std::string& preset, int width, int height,
             double* megabits) {
  Videojob job;
  job.path = path;
  job.matroska = matroska;
  job.width = width;
  job.height = height;
  job.fps = FPS;
  job.preset = preset;
  job.startseconds = capture_seconds(start());
  job.frames = frames;
  std::string error;
  const Clock::time_point t = Clock::now();
  {
    Quiet quiet;
    if (!capture_videoopen(job, &error)) capture_fail(error);
    capture_range(start(), FPS, frames, true, "");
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
  const double alone = renderalone();
  std::printf("%d x %d, %d frames from pattern %.2f at %d fps:\n", width, height, frames, from, FPS);
  std::printf("  %-34s %7.1f fps\n", "rendering alone", alone);
  auto row = [&](const std::string& what, double fps, const char* extra) {
    std::printf("  %-34s %7.1f fps  %5.2f of rendering alone%s\n", what.c_str(), fps, fps / alone, extra);
    std::fflush(stdout);
  };
  row("rendering and read-back", readback(), "");
  row("PNG sequence", sequence(temp + "-frames"), "");
  for (const char* preset : {"ultrafast", "superfast", "veryfast", "faster"}) {
    for (bool matroska : {true, false}) {
      double megabits = 0;
      const double fps = video(temp + (matroska ? ".mkv" : ".mp4"), matroska, preset, width, height, &megabits);
      char extra[64];
      std::snprintf(extra, sizeof extra, "  %6.2f Mbit/s", megabits);
      row(std::string(matroska ? "Matroska, " : "MP4, ") + preset, fps, extra);
    }
  }
  capture_stop();
}

}  // namespace

int main(int argc, char** argv) {
  if (chdir(ONDRISK_BUILD_DIR) != 0) {
    std::fprintf(stderr, "cannot enter %s\n", ONDRISK_BUILD_DIR);
    return 1;
  }
  std::vector<std::pair<int, int>> sizes;
  for (int i = 1; i < argc; i++) {
    int w = 0, h = 0;
    if (!std::strcmp(argv[i], "--from") && i + 1 < argc) {
      from = std::atof(argv[++i]);
    } else if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) {
      frames = std::atoi(argv[++i]);
    } else if (std::sscanf(argv[i], "%dx%d", &w, &h) == 2) {
      sizes.push_back({w, h});
    } else {
      std::fprintf(stderr, "usage: bench_capture [--from PATTERNS] [--frames N] [WxH ...]\n");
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
