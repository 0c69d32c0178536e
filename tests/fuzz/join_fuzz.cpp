// Fuzzes the join of a render farm's parts: parts made by the tool itself when the fuzzer starts
// (a range of four frames in two parts, once in FFV1 in Matroska and once in H.264 in MP4), changed
// as the input says (bytes, labels, sizes, what a part or the output is), and joined by the tool
// (--join). Any change must end in a join or in one line and status 1, never in a crash, a hang
// or a sanitizer's report.
//
// Input: byte 0: bit 0 the pair (0: FFV1 in Matroska, 1: H.264 in MP4), bits 1-2 how many parts
// are given, less one, bit 3 the output's container (Matroska or MP4); byte 1: two bits for each
// given part: bit 0 which part of the pair, bit 1 the same file as the part given before it. Then
// changes of 8 bytes each: a kind, the given part it changes, a 16-bit and a 32-bit number
// (little-endian):
//   0  the file cut to a size (the 32-bit number, modulo the file's size + 1)
//   1  bytes flipped: the 16-bit number's low byte xored into (its high byte + 1) bytes from an
//      offset (the 32-bit number, modulo the file's size)
//   2  a number of the label set: the field is the 16-bit number's low 3 bits (part, parts,
//      first, frames, range, fps, start, digest), the value the 32-bit number (signed; a start in
//      thousandths, or NaN, infinity or 1e300 when the 16-bit number's bits 8 and 9 say so); the
//      digest is sealed again for the new label when bit 15 is set, as a part that lies and knows
//      how would have it
//   3  the output is this part's file
//   4  the part's file is a FIFO (the 32-bit number odd) or a folder
// Label changes come first (a part remade with the new label), then cuts and flips, then the rest.
//
// Each input runs in a child process (fuzz_child.h). ONDRISK_FUZZ_PACKAGE names the package the
// tool reads (by default the build's own).
extern "C" {
#include <libavformat/avformat.h>
}

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_child.h"
#include "tools/capture/capture.h"

namespace {

namespace fs = std::filesystem;

std::string package, seeds, work;  // the package, the parts made at the start, an input's files
const char* const PAIRS[2][2] = {{"ffv1-1.mkv", "ffv1-2.mkv"}, {"h264-1.mp4", "h264-2.mp4"}};

uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// The part at `from` written again to `to` with another label: its packets as they are.
bool relabel(const std::string& from, const std::string& to, const std::string& label) {
  AVFormatContext* in = nullptr;
  if (avformat_open_input(&in, from.c_str(), nullptr, nullptr) < 0) return false;
  AVFormatContext* out = nullptr;
  const bool matroska = to.size() > 4 && to.compare(to.size() - 4, 4, ".mkv") == 0;
  bool done = avformat_find_stream_info(in, nullptr) >= 0 &&
              avformat_alloc_output_context2(&out, nullptr, matroska ? "matroska" : "mp4", to.c_str()) >= 0;
  for (unsigned i = 0; done && i < in->nb_streams; i++) {
    AVStream* s = avformat_new_stream(out, nullptr);
    done = s && avcodec_parameters_copy(s->codecpar, in->streams[i]->codecpar) >= 0;
    if (done) {
      s->codecpar->codec_tag = 0;
      s->time_base = in->streams[i]->time_base;
    }
  }
  AVDictionary* options = nullptr;
  if (matroska) av_dict_set(&options, "write_crc32", "0", 0);  // as the tool writes parts
  if (done) {
    av_dict_set(&out->metadata, "comment", label.c_str(), 0);
    done = avio_open(&out->pb, to.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(out, &options) >= 0;
  }
  AVPacket* packet = av_packet_alloc();
  while (done && av_read_frame(in, packet) >= 0) {
    av_packet_rescale_ts(packet, in->streams[packet->stream_index]->time_base,
                         out->streams[packet->stream_index]->time_base);
    packet->pos = -1;
    done = av_interleaved_write_frame(out, packet) >= 0;
    av_packet_unref(packet);
  }
  if (done) done = av_write_trailer(out) >= 0;
  av_packet_free(&packet);
  av_dict_free(&options);
  if (out && out->pb) avio_closep(&out->pb);
  avformat_free_context(out);
  avformat_close_input(&in);
  return done;
}

// A label's field set to a value, as change 2 says.
std::string changedlabel(const std::string& text, unsigned field, uint16_t how, int32_t value, bool reseal) {
  Capturepart p;
  if (!capture_readpartlabel(text, &p)) return text;
  switch (field & 7) {
    case 0: p.part = value; break;
    case 1: p.parts = value; break;
    case 2: p.first = value; break;
    case 3: p.frames = value; break;
    case 4: p.rangeframes = value; break;
    case 5: p.fps = value; break;
    case 6: {
      const double special[] = {value / 1000.0, NAN, INFINITY, 1e300};
      p.startseconds = special[(how >> 8) & 3];
      break;
    }
    default:
      for (char& c : p.digest) c = "0123456789abcdef"[(uint32_t(value) + uint32_t(c)) & 15];
      break;
  }
  if (reseal) p.digest.clear();
  return capture_partlabel(p);
}

std::string labelof(const std::string& path) {
  AVFormatContext* in = nullptr;
  if (avformat_open_input(&in, path.c_str(), nullptr, nullptr) < 0) return "";
  const AVDictionaryEntry* comment = av_dict_get(in->metadata, "comment", nullptr, 0);
  std::string text = comment ? comment->value : "";
  avformat_close_input(&in);
  return text;
}

// The input's parts, changes and join, in the child.
int joinof(const uint8_t* data, size_t size) {
  const int pair = data[0] & 1, count = ((data[0] >> 1) & 3) + 1;
  const std::string ext = (data[0] & 8) ? ".mp4" : ".mkv";
  std::vector<std::string> given;
  for (int i = 0; i < count; i++) {
    const int bits = (data[1] >> (2 * i)) & 3;
    if ((bits & 2) && i > 0) {
      given.push_back(given.back());
      continue;
    }
    const char* seed = PAIRS[pair][bits & 1];
    const std::string path = work + "/part" + std::to_string(i) + (std::strstr(seed, ".mkv") ? ".mkv" : ".mp4");
    fs::copy_file(seeds + "/" + seed, path, fs::copy_options::overwrite_existing);
    given.push_back(path);
  }
  std::string output = work + "/out" + ext;
  struct Change {
    uint8_t kind, part;
    uint16_t small;
    uint32_t large;
  };
  std::vector<Change> changes;
  for (size_t at = 2; at + 8 <= size; at += 8)
    changes.push_back({uint8_t(data[at] % 5), uint8_t(data[at + 1] % count), uint16_t(data[at + 2] | data[at + 3] << 8),
                       le32(data + at + 4)});
  for (int phase = 0; phase < 3; phase++)
    for (const Change& c : changes) {
      const std::string& path = given[c.part];
      if (phase == 0 && c.kind == 2) {
        const bool reseal = c.small & 0x8000;
        const std::string label = changedlabel(labelof(path), c.small, c.small, int32_t(c.large), reseal);
        const std::string remade = path + ".new" + path.substr(path.size() - 4);
        if (relabel(path, remade, label)) {
          std::string error;
          if (reseal) capture_sealpart(remade, remade, &error);
          fs::rename(remade, path);
        }
      } else if (phase == 1 && (c.kind == 0 || c.kind == 1)) {
        std::error_code failed;
        const uintmax_t length = fs::file_size(path, failed);
        if (failed) continue;
        if (c.kind == 0) {
          fs::resize_file(path, c.large % (length + 1), failed);
        } else if (length > 0) {
          std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
          for (uintmax_t i = 0, at = c.large % length; i <= uintmax_t(c.small >> 8) && at + i < length; i++) {
            f.seekg(std::streamoff(at + i));
            const int b = f.get();
            f.seekp(std::streamoff(at + i));
            f.put(char(b ^ (c.small & 0xff)));
          }
        }
      } else if (phase == 2 && c.kind == 3) {
        output = path;
      } else if (phase == 2 && c.kind == 4) {
        std::error_code ignored;
        fs::remove_all(path, ignored);
        if (c.large & 1) {
          mkfifo(path.c_str(), 0600);
        } else {
          fs::create_directory(path, ignored);
        }
      }
    }
  std::vector<std::string> words = {"--join"};
  words.insert(words.end(), given.begin(), given.end());
  words.insert(words.end(), {"-o", output, "--data", package});
  return fuzzchild::tool(words);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzchild::setup();
  const char* named = std::getenv("ONDRISK_FUZZ_PACKAGE");
  package = named ? named : ONDRISK_FUZZ_PACKAGE_DEFAULT;
  const std::string folder = fuzzchild::folder("join");
  seeds = folder + "/seeds";
  work = folder + "/work";
  fs::create_directories(seeds);
  // The parts every input starts from, made by the tool as a farm makes them.
  for (int pair = 0; pair < 2; pair++)
    for (int k = 1; k <= 2; k++) {
      std::vector<std::string> words = {"--size", "32x18", "--fps", "10", "--from", "20s", "--to", "20.4s",
                                        "--part", std::to_string(k) + "/2", "-o", seeds + "/" + PAIRS[pair][k - 1],
                                        "--data", package};
      if (pair == 0) words.insert(words.end(), {"--codec", "ffv1"});
      bool died = false;
      const int status = fuzzchild::run([&] { return fuzzchild::tool(words); }, &died);
      if (died || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "fuzz_join: the tool could not make the part %s from %s\n", PAIRS[pair][k - 1],
                     package.c_str());
        std::abort();
      }
    }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  std::error_code ignored;
  fs::remove_all(work, ignored);
  fs::create_directories(work);
  bool died = false;
  const int status = fuzzchild::run([&] { return joinof(data, size); }, &died);
  fuzzchild::expectrefusal("fuzz_join", status, died);
  return 0;
}
