// The capture tool as a user runs it, for the tests that run the built program: a run in the
// build folder with its status and standard error, pictures read back, ffprobe's answers and a
// file's soundtrack decoded.
#pragma once
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "content/common/imageio.h"

namespace capturetool {

namespace fs = std::filesystem;

inline const std::string BUILD = ONDRISK_BUILD_DIR;
inline const std::string OUTPUT = std::string(ONDRISK_TEST_OUTPUT) + "/capture";

struct Result {
  int status;
  std::string err;  // standard error
};

// Runs `program` in `where` with `args` (a shell word list). A run that hangs is ended after a
// minute (SIGTERM, then SIGKILL) and shows as status 124 or 137.
inline Result capture_in(const std::string& where, const std::string& program, const std::string& args) {
  fs::create_directories(OUTPUT);
  const std::string errfile = OUTPUT + "/stderr-" + std::to_string(::getpid()) + ".txt";
  const std::string command = "cd '" + where + "' && timeout -k 5 60 '" + program + "' " + args +
                              " >/dev/null 2>'" + errfile + "'";
  int raw = std::system(command.c_str());
  Result r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ""};
  std::ifstream in(errfile);
  std::stringstream text;
  text << in.rdbuf();
  r.err = text.str();
  fs::remove(errfile);
  return r;
}

// Runs the tool in the build folder with `args` (a shell word list).
inline Result capture(const std::string& args) { return capture_in(BUILD, ONDRISK_CAPTURE, args); }

// A fresh folder of this test's own.
inline std::string folder(const std::string& name) {
  const std::string dir = OUTPUT + "/" + name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
};

inline Picture readpicture(const std::string& path) {
  Picture p;
  EXPECT_TRUE(imageio::readpng(path, &p.rgba, &p.width, &p.height)) << path;
  return p;
}

inline std::vector<char> bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// How many pixels differ, and by how much at most.
inline std::string difference(const Picture& a, const Picture& b) {
  if (a.width != b.width || a.height != b.height) return "sizes differ";
  size_t pixels = 0;
  int most = 0;
  for (size_t i = 0; i < a.rgba.size(); i += 4) {
    int d = 0;
    for (int c = 0; c < 3; c++) d = std::max(d, std::abs(a.rgba[i + c] - b.rgba[i + c]));
    pixels += d > 0;
    most = std::max(most, d);
  }
  return std::to_string(pixels) + " pixels differ, by up to " + std::to_string(most);
}

// One line of ffprobe's answer, as key=value pairs.
inline std::string probe(const std::string& path, const std::string& entries, const std::string& stream) {
  const std::string command = "ffprobe -v error -count_frames -select_streams " + stream + " -show_entries " +
                              entries + " -of default=noprint_wrappers=1 '" + path + "'";
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, p)) out += line;
    pclose(p);
  }
  return out;
}

inline double value(const std::string& text, const std::string& key) {
  size_t at = text.find(key + "=");
  if (at == std::string::npos) return NAN;
  return std::atof(text.c_str() + at + key.size() + 1);
}

// The first audio stream of a file, decoded to stereo floats, with the time of its first sample.
struct Decoded {
  double start = NAN;  // seconds
  int rate = 0;        // samples per second
  std::vector<float> left;
};

inline Decoded decodeaudio(const std::string& path) {
  Decoded d;
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return d;
  avformat_find_stream_info(format, nullptr);
  const int index = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  AVStream* stream = format->streams[index];
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  AVCodecContext* decoder = avcodec_alloc_context3(codec);
  avcodec_parameters_to_context(decoder, stream->codecpar);
  decoder->pkt_timebase = stream->time_base;
  avcodec_open2(decoder, codec, nullptr);
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  auto take = [&]() {
    while (avcodec_receive_frame(decoder, frame) == 0) {
      if (std::isnan(d.start)) d.start = frame->best_effort_timestamp * av_q2d(stream->time_base);
      d.rate = frame->sample_rate;
      // The left channel as floats, from the sample formats the decoders give.
      const int channels = frame->ch_layout.nb_channels;
      const AVSampleFormat format = AVSampleFormat(frame->format);
      const int step = av_sample_fmt_is_planar(format) ? 1 : channels;
      for (int i = 0; i < frame->nb_samples; i++) {
        const uint8_t* plane = frame->extended_data[0];
        switch (av_get_packed_sample_fmt(format)) {
          case AV_SAMPLE_FMT_FLT: d.left.push_back(reinterpret_cast<const float*>(plane)[i * step]); break;
          case AV_SAMPLE_FMT_S16: d.left.push_back(reinterpret_cast<const int16_t*>(plane)[i * step] / 32768.0f); break;
          case AV_SAMPLE_FMT_S32: d.left.push_back(float(reinterpret_cast<const int32_t*>(plane)[i * step] / 2147483648.0)); break;
          default: ADD_FAILURE() << "a sample format the test does not read: " << av_get_sample_fmt_name(format); return;
        }
      }
    }
  };
  while (av_read_frame(format, packet) >= 0) {
    if (packet->stream_index == index) {
      avcodec_send_packet(decoder, packet);
      take();
    }
    av_packet_unref(packet);
  }
  avcodec_send_packet(decoder, nullptr);
  take();
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&decoder);
  avformat_close_input(&format);
  return d;
}

}  // namespace capturetool
