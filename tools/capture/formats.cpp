// The table of what a video file can be: containers, the video codecs they hold and the ways the
// soundtrack goes in. The command line, --help, the refusals and the encoder all read these rows;
// a new format is a new row here.
#include <cstring>
#include <sstream>
#include <string>

#include "tools/capture/capture.h"

const Capturecodec CAPTURE_CODECS[] = {
    // name    encoder      title                    codec   pixel formats (default first)
    {"h264", "libx264", "H.264 (libx264)", "h264", "yuv420p yuv444p yuv420p10le yuv444p10le",
     0, 51, 18, 0, 51,
     "ultrafast superfast veryfast faster fast medium slow slower veryslow placebo", "veryfast", false, CAPTURE_MINSIZE},
    {"h265", "libx265", "H.265 (libx265)", "hevc", "yuv420p yuv444p yuv420p10le yuv444p10le",
     0, 51, 22, 0, 51,
     "ultrafast superfast veryfast faster fast medium slow slower veryslow placebo", "veryfast", false, CAPTURE_MINSIZE},
    // SVT-AV1's presets run from 0 (slowest) to 13 (fastest).
    {"av1", "libsvtav1", "AV1 (SVT-AV1)", "av1", "yuv420p yuv420p10le",
     1, 63, 32, 1, 63, "0 1 2 3 4 5 6 7 8 9 10 11 12 13", "10", false, 64},
    // The lossless master: every frame whole, in RGB as rendered or in yuv444p.
    {"ffv1", "ffv1", "FFV1 (lossless)", "ffv1", "bgr0 yuv444p", 0, 0, 0, 0, 0, "", "", true, CAPTURE_MINSIZE},
};
const int CAPTURE_CODECCOUNT = int(sizeof CAPTURE_CODECS / sizeof CAPTURE_CODECS[0]);

const Capturesound CAPTURE_SOUNDS[] = {
    {"vorbis", nullptr, "the track's own Vorbis packets, copied", "vorbis", 0, 1},
    {"flac", "flac", "FLAC, lossless", "flac", 0, 2},
    {"aac", "aac", "AAC at 256 kbit/s", "aac", 256000, 2},
    {"opus", "libopus", "Opus at 192 kbit/s, resampled to 48 kHz", "opus", 192000, 2},
};
const int CAPTURE_SOUNDCOUNT = int(sizeof CAPTURE_SOUNDS / sizeof CAPTURE_SOUNDS[0]);

const Captureformat CAPTURE_FORMATS[] = {
    {".mp4", "mp4", "MP4", "h264 h265 av1", "aac opus", "", "movflags=+faststart"},
    {".mkv", "matroska", "Matroska", "h264 h265 av1 ffv1", "vorbis flac aac opus", "flac", ""},
};
const int CAPTURE_FORMATCOUNT = int(sizeof CAPTURE_FORMATS / sizeof CAPTURE_FORMATS[0]);

const Captureformat* capture_formatof(const std::string& path) {
  for (const Captureformat& f : CAPTURE_FORMATS) {
    const size_t n = std::strlen(f.extension);
    if (path.size() < n) continue;
    bool same = true;
    for (size_t i = 0; i < n; i++)
      same &= std::tolower(static_cast<unsigned char>(path[path.size() - n + i])) == f.extension[i];
    if (same) return &f;
  }
  return nullptr;
}

const Capturecodec* capture_codec(const std::string& name) {
  for (const Capturecodec& c : CAPTURE_CODECS)
    if (name == c.name) return &c;
  return nullptr;
}

const Capturesound* capture_sound(const std::string& name) {
  for (const Capturesound& s : CAPTURE_SOUNDS)
    if (name == s.name) return &s;
  return nullptr;
}

bool capture_listed(const char* list, const std::string& word) {
  std::istringstream in(list);
  std::string w;
  while (in >> w)
    if (w == word) return true;
  return false;
}

std::string capture_firstword(const char* list) {
  std::istringstream in(list);
  std::string w;
  in >> w;
  return w;
}

std::string capture_commalist(const char* list, const char* last) {
  std::istringstream in(list);
  std::vector<std::string> words;
  std::string w;
  while (in >> w) words.push_back(w);
  std::string out;
  for (size_t i = 0; i < words.size(); i++) {
    if (i) out += i + 1 == words.size() ? std::string(" ") + last + " " : ", ";
    out += words[i];
  }
  return out;
}
