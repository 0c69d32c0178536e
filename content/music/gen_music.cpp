// Synthesises the soundtrack from the compiled-in score, encodes it to Ogg Vorbis, and measures
// the recorded level tables from the same audio.
//
// Usage: gen_music --ogg <tune.ogg> --levels <dir> [--source <levels.cpp>] [--pictures <dir>]
//   --ogg       the encoded track
//   --levels    where the raw float32 tables go (<name>.f32)
//   --source    a C++ source embedding those files as the compiled-in tables
//   --pictures  where the spectrogram and the level heat maps go (PNG)
//   --channels  "on" adds every channel's RMS per pattern to the summary
//   --solo      only the channels named in this comma-separated list play (for listening tests)
//   --raw       also writes the unencoded track: float32 frames, left and right interleaved
// A summary (times, size, peak and RMS per section, table statistics) goes to standard output.
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "content/music/encode.h"
#include "content/music/levels.h"
#include "content/music/mixer.h"
#include "content/music/pictures.h"
#include "content/music/score.h"
#include "content/music/track.h"

namespace {

constexpr float vorbis_quality = 0.4f;

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

float to_db(double v) { return v > 0 ? float(20.0 * std::log10(v)) : -200.0f; }

// Peak and RMS of frames [from, to) in dBFS.
void loudness(const mixer::Track& t, int64_t from, int64_t to, float* peak, float* rms) {
  double sum = 0, top = 0;
  for (int64_t i = from; i < to; i++) {
    double l = t.left[i], r = t.right[i];
    sum += 0.5 * (l * l + r * r);
    top = std::max(top, std::max(std::fabs(l), std::fabs(r)));
  }
  *peak = to_db(top);
  *rms = to_db(std::sqrt(sum / double(std::max<int64_t>(1, to - from))));
}

void report(const mixer::Track& t) {
  struct Section { const char* name; double from, to; };  // bars
  static const Section sections[] = {
      {"opening", 0, 18},       {"beat enters", 18, 26}, {"full groove", 26, 34},
      {"variation", 34, 42},    {"main drop", 42, 58},   {"into the break", 58, 60},
      {"sunset", 60, 76},       {"dark half", 76, 84},   {"tunnel", 84, 100},
      {"theme again", 100, 108}, {"lake", 108, 123},     {"turn", 123, 124},
      {"outro", 124, 134.04},
  };
  std::printf("section           bars        peak dBFS  RMS dBFS\n");
  for (const Section& s : sections) {
    float peak, rms;
    int64_t a = track::beat_frame(s.from * 4), b = std::min<int64_t>(track::length, track::beat_frame(s.to * 4));
    loudness(t, a, b, &peak, &rms);
    std::printf("%-16s %6.1f-%-6.1f %8.2f %9.2f\n", s.name, s.from, s.to, peak, rms);
  }
  float peak, rms;
  loudness(t, 0, track::length, &peak, &rms);
  std::printf("whole track                   %8.2f %9.2f   (limiter: deepest %.2f dB; %d voices cut)\n",
              peak, rms, to_db(t.least_gain), t.stolen);
  std::printf("RMS per pattern (dBFS):");
  for (int p = 0; p * 16 < 536; p++) {
    float pk, r;
    int64_t a = track::beat_frame(p * 16.0), b = std::min<int64_t>(track::length, track::beat_frame(p * 16.0 + 16));
    loudness(t, a, b, &pk, &r);
    std::printf("%s%d:%.1f", p % 8 ? "  " : "\n  ", p, r);
  }
  std::printf("\n");
}

// RMS of every channel per pattern (dBFS), for balancing the mix.
void channel_report(const score::Song& song, const mixer::Track& t) {
  std::printf("channel RMS per pattern (dBFS, blank below -60):\n%-7s", "");
  const int patterns = int(t.channel_power[0].size());
  for (int p = 0; p < patterns; p++) std::printf("%4d", p);
  std::printf("\n");
  for (int c = 0; c < score::channel_count; c++) {
    std::printf("%-7s", song.channels[c].name);
    for (int p = 0; p < patterns; p++) {
      float db = to_db(std::sqrt(t.channel_power[c][p]));
      if (db < -60) std::printf("    ");
      else std::printf("%4.0f", db);
    }
    std::printf("\n");
  }
  for (const auto* row : {&t.delay_power, &t.reverb_power}) {
    std::printf("%-7s", row == &t.delay_power ? "delay" : "reverb");
    for (double e : *row) {
      float db = to_db(std::sqrt(e));
      if (db < -60) std::printf("    ");
      else std::printf("%4.0f", db);
    }
    std::printf("\n");
  }
  std::printf("%-7s", "limit");
  for (float g : t.least_gain_per_pattern) std::printf("%4.0f", to_db(g));
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  std::string ogg, levels_dir, source, pictures_dir;
  bool channels = false;
  std::string solo, raw;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--ogg")) ogg = argv[i + 1];
    else if (!std::strcmp(argv[i], "--levels")) levels_dir = argv[i + 1];
    else if (!std::strcmp(argv[i], "--source")) source = argv[i + 1];
    else if (!std::strcmp(argv[i], "--pictures")) pictures_dir = argv[i + 1];
    else if (!std::strcmp(argv[i], "--channels")) channels = !std::strcmp(argv[i + 1], "on");
    else if (!std::strcmp(argv[i], "--solo")) solo = argv[i + 1];
    else if (!std::strcmp(argv[i], "--raw")) raw = argv[i + 1];
    else {
      std::fprintf(stderr, "gen_music: unknown option %s\n", argv[i]);
      return 1;
    }
  }
  if (ogg.empty() || levels_dir.empty()) {
    std::fprintf(stderr,
                 "usage: gen_music --ogg <tune.ogg> --levels <dir> [--source <file.cpp>] "
                 "[--pictures <dir>]\n");
    return 1;
  }

  auto t0 = std::chrono::steady_clock::now();
  score::Song song = score::compose();
  if (!solo.empty())
    for (int c = 0; c < score::channel_count; c++)
      if (solo.find(song.channels[c].name) == std::string::npos) song.notes[c].clear();
  mixer::Track audio = mixer::render(song);
  double render_s = seconds_since(t0);

  if (!raw.empty()) {
    FILE* f = std::fopen(raw.c_str(), "wb");
    if (!f) {
      std::fprintf(stderr, "gen_music: cannot write %s\n", raw.c_str());
      return 1;
    }
    std::vector<float> frame(2 * 4096);
    for (int64_t i = 0; i < track::length; i += 4096) {
      int64_t n = std::min<int64_t>(4096, track::length - i);
      for (int64_t k = 0; k < n; k++) {
        frame[2 * k] = audio.left[i + k];
        frame[2 * k + 1] = audio.right[i + k];
      }
      std::fwrite(frame.data(), sizeof(float), size_t(2 * n), f);
    }
    std::fclose(f);
  }

  auto t1 = std::chrono::steady_clock::now();
  if (!encode::write_ogg(audio.left, audio.right, vorbis_quality, ogg)) return 1;
  double encode_s = seconds_since(t1);

  auto t2 = std::chrono::steady_clock::now();
  std::vector<levels::Table> tables = levels::measure(audio.left, audio.right);
  mkdir(levels_dir.c_str(), 0755);
  if (!levels::write_raw(tables, levels_dir)) return 1;
  if (!source.empty() && !levels::write_source(tables, levels_dir, source)) return 1;
  double levels_s = seconds_since(t2);

  if (!pictures_dir.empty()) {
    mkdir(pictures_dir.c_str(), 0755);
    if (!pictures::write_spectrogram(audio.left, audio.right, pictures_dir + "/music_spectrogram.png") ||
        !pictures::write_levels(tables, pictures_dir + "/music_levels.png"))
      return 1;
  }

  struct stat st = {};
  stat(ogg.c_str(), &st);
  std::printf("tune: %.2f s, %lld frames; render %.1f s, encode %.1f s, levels %.1f s; %lld bytes\n",
              double(track::length) / track::rate, static_cast<long long>(track::length), render_s,
              encode_s, levels_s, static_cast<long long>(st.st_size));
  report(audio);
  if (channels) channel_report(song, audio);
  for (const levels::Table& t : tables)
    std::printf("%s: exponent %.3f knee %.3f; mean %.3f (%.2f) median %.3f (%.2f) peak %.2f (%.1f)\n",
                t.form->name, t.exponent, t.knee, t.mean, t.form->mean, t.median, t.form->median,
                t.peak, t.form->peak);
  return 0;
}
