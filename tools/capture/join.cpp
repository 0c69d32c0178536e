// The join of a render farm's parts: each part is a video of its share of a range's frames,
// without the soundtrack, labelled with its place (capture_partlabel). The join writes their
// packets as they are, one part after the other, with the soundtrack put in once for the whole
// range, so that the sound runs on across the parts' boundaries.
//
// Parts come from elsewhere (other machines, a shared folder), so nothing in them is taken on
// trust, and everything is checked before anything is written, in three steps:
//   reading   each part is a regular file, opened without waiting for a writer and read through
//             a reader of our own, so that no name is taken for one of libav's protocols and no
//             part can make libav open another file; its label and its video stream
//   checking  each label's numbers are ones a part can have (a frame rate the tool makes, K of N,
//             a range inside the track, the frames K/N gives), the label is the part's own (its
//             digest is that of the part's packets, read to the end: a damaged part, or a part
//             under another's label, is named), and the parts fit (one range, size, frame rate
//             and codec, each frame once, a codec the container takes, an output that is none of
//             them)
//   writing   the packets, read again and their digest checked again on the way, with the
//             soundtrack
// Every refusal is one line that names the part and the two values that differ.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
#include <libavutil/sha.h>
}

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/capture/capture.h"

namespace {

constexpr int IOBUFFER = 65536;
constexpr int DIGESTBYTES = 32;  // SHA-256
constexpr size_t DIGESTDIGITS = 2 * DIGESTBYTES;
constexpr size_t SHOWNDIGITS = 16;  // of a digest in a message
constexpr char UNSEALED = '-';  // the digest's digits in a part's label until the part is whole

// ---- labels ---------------------------------------------------------------------------------------

// The label's numbers, as the digest takes them: the same text for the same numbers.
std::string labelnumbers(const Capturepart& p) {
  char text[200];
  std::snprintf(text, sizeof text, "ondrisk-capture part %d/%d frames %" PRId64 "+%" PRId64 " of %" PRId64
                " fps %d from %.6f s", p.part, p.parts, p.first, p.frames, p.rangeframes, p.fps, p.startseconds);
  return text;
}

// A whole number of the label, all of the word. False for anything else, overflow included.
bool readnumber(const std::string& word, int64_t* value) {
  if (word.empty() || word.size() > 20) return false;
  errno = 0;
  char* end = nullptr;
  const long long n = std::strtoll(word.c_str(), &end, 10);
  if (errno != 0 || *end != '\0') return false;
  *value = n;
  return true;
}

bool readint(const std::string& word, int* value) {
  int64_t n = 0;
  if (!readnumber(word, &n) || n < INT32_MIN || n > INT32_MAX) return false;
  *value = int(n);
  return true;
}

// Two numbers joined by `sign`: "2/3", "4+2".
bool readpair(const std::string& word, char sign, int64_t* a, int64_t* b) {
  const size_t at = word.find(sign);
  return at != std::string::npos && readnumber(word.substr(0, at), a) && readnumber(word.substr(at + 1), b);
}

// ---- a part's file, read through a reader of our own ------------------------------------------------

// A part, open only while it is read: a farm's thousands of parts need no more than one file
// and one reader at a time. Its file is known by its device and inode from the first opening on.
struct Part {
  std::string path;
  int fd = -1;
  struct stat st {};
  AVIOContext* io = nullptr;
  AVFormatContext* format = nullptr;
  int stream = -1;
  Capturepart label;
  AVCodecParameters* video = nullptr;  // its video stream's, kept when it is closed
};

int readfile(void* opaque, uint8_t* out, int size) {
  Part* p = static_cast<Part*>(opaque);
  for (;;) {
    const ssize_t n = read(p->fd, out, size_t(size));
    if (n > 0) return int(n);
    if (n == 0) return AVERROR_EOF;
    if (errno != EINTR) return AVERROR(errno);
    if (captureinterrupted) return AVERROR_EXIT;
  }
}

int64_t seekfile(void* opaque, int64_t offset, int whence) {
  Part* p = static_cast<Part*>(opaque);
  if (whence & AVSEEK_SIZE) {
    struct stat st;
    return fstat(p->fd, &st) == 0 ? int64_t(st.st_size) : AVERROR(errno);
  }
  const off_t at = lseek(p->fd, off_t(offset), whence & ~AVSEEK_FORCE);
  return at < 0 ? AVERROR(errno) : int64_t(at);
}

// A part opens no other file: whatever a container names (a reference, a playlist) stays unread.
int noopen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) { return AVERROR(EPERM); }

std::string averror(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

// What libav said while it read, for a refusal: " (the reader says ...)", or nothing.
std::string readersays() {
  const std::string said = capture_logheld();
  return said.empty() ? std::string() : " (its reader says: " + said + ")";
}

// The file at `path`, for reading: a regular file only, opened without waiting (a FIFO would
// block the open until a writer came, deaf to signals). Opened again, it must be the same file.
bool openfile(Part* p, const std::string& path, std::string* error) {
  const bool again = !p->path.empty();
  p->path = path;
  p->fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  struct stat st;
  if (p->fd < 0 || fstat(p->fd, &st) != 0) {
    *error = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    *error = path + " is not a regular file";
    return false;
  }
  if (again && (st.st_dev != p->st.st_dev || st.st_ino != p->st.st_ino)) {
    *error = path + " was replaced by another file while it was being joined";
    return false;
  }
  p->st = st;
  fcntl(p->fd, F_SETFL, fcntl(p->fd, F_GETFL) & ~O_NONBLOCK);
  return true;
}

void closedemuxer(Part* p) {
  avformat_close_input(&p->format);
  if (p->io) {
    av_freep(&p->io->buffer);
    avio_context_free(&p->io);
  }
}

void closepart(Part* p) {
  closedemuxer(p);
  if (p->fd >= 0) close(p->fd);
  p->fd = -1;
}

void freepart(Part* p) {
  closepart(p);
  avcodec_parameters_free(&p->video);
}

// libav's reader on the part's file from its start, with its video stream. Only the containers
// the tool writes are tried.
bool opendemuxer(Part* p, std::string* error) {
  closedemuxer(p);
  if (lseek(p->fd, 0, SEEK_SET) != 0) {
    *error = "cannot read " + p->path + ": " + std::strerror(errno);
    return false;
  }
  uint8_t* buffer = static_cast<uint8_t*>(av_malloc(IOBUFFER));
  p->io = avio_alloc_context(buffer, IOBUFFER, 0, p, readfile, nullptr, seekfile);
  p->format = avformat_alloc_context();
  if (!buffer || !p->io || !p->format) {
    *error = "out of memory";
    return false;
  }
  p->format->pb = p->io;
  p->format->flags |= AVFMT_FLAG_CUSTOM_IO;
  p->format->io_open = noopen;
  AVDictionary* options = nullptr;
  av_dict_set(&options, "format_whitelist", "matroska,mov", 0);
  int code = avformat_open_input(&p->format, "", nullptr, &options);
  av_dict_free(&options);
  if (code >= 0) code = avformat_find_stream_info(p->format, nullptr);
  if (code < 0) {
    *error = "cannot read " + p->path + ": " + averror(code) + readersays();
    return false;
  }
  p->stream = av_find_best_stream(p->format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (p->stream < 0) {
    *error = p->path + " holds no video";
    return false;
  }
  return true;
}

// The part's label, read from its file's comment.
bool readlabel(Part* p, std::string* error) {
  const AVDictionaryEntry* comment = av_dict_get(p->format->metadata, "comment", nullptr, 0);
  if (!comment || std::strncmp(comment->value, "ondrisk-capture part ", 21) != 0) {
    *error = p->path + " is not a part made with --part K/N";
    return false;
  }
  if (!capture_readpartlabel(comment->value, &p->label)) {
    *error = p->path + "'s part label cannot be read: it is damaged, or it was made by another version of "
                       "ondrisk-capture";
    return false;
  }
  return true;
}

// ---- the digest -------------------------------------------------------------------------------------

struct Digest {
  AVSHA* sha = av_sha_alloc();
  Digest() { av_sha_init(sha, 8 * DIGESTBYTES); }
  ~Digest() { av_free(sha); }
  void add(const void* data, size_t size) {
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    while (size > 0) {  // av_sha_update takes an unsigned int
      const unsigned n = unsigned(std::min<size_t>(size, 1u << 30));
      av_sha_update(sha, bytes, n);
      bytes += n;
      size -= n;
    }
  }
  void add64(int64_t value) {
    uint8_t b[8];
    for (int i = 0; i < 8; i++) b[i] = uint8_t(uint64_t(value) >> (8 * i));
    add(b, 8);
  }
  std::string hex() {
    uint8_t out[DIGESTBYTES];
    av_sha_final(sha, out);
    std::string text;
    for (uint8_t b : out) {
      static const char digits[] = "0123456789abcdef";
      text += digits[b >> 4];
      text += digits[b & 15];
    }
    return text;
  }
};

// The label's numbers and the stream's codec, size and set-up, as the digest begins.
void digeststream(Digest* d, const Part& p) {
  const std::string numbers = labelnumbers(p.label);
  d->add(numbers.data(), numbers.size() + 1);
  const AVCodecParameters* c = p.format->streams[p.stream]->codecpar;  // as read now
  d->add64(c->codec_id);
  d->add64(c->width);
  d->add64(c->height);
  d->add64(c->extradata_size);
  if (c->extradata_size > 0) d->add(c->extradata, size_t(c->extradata_size));
}

// A packet as the digest takes it: its frame (in the label's frame rate), whether it is a key
// frame, its size and bytes.
void digestpacket(Digest* d, const AVPacket* packet, int64_t frame) {
  d->add64(frame);
  d->add64(packet->flags & AV_PKT_FLAG_KEY);
  d->add64(packet->size);
  if (packet->size > 0) d->add(packet->data, size_t(packet->size));
}

// The frame of a packet's time, in frames of the label's rate from the part's start.
int64_t frameof(const Part& p, const AVPacket* packet) {
  if (packet->pts == AV_NOPTS_VALUE) return INT64_MIN;
  return av_rescale_q(packet->pts, p.format->streams[p.stream]->time_base, AVRational{1, p.label.fps});
}

// Reads the part's video packets from where its reader stands to the end: their digest and count.
bool digestpart(Part* p, std::string* digest, int64_t* count, std::string* error) {
  Digest d;
  digeststream(&d, *p);
  AVPacket* packet = av_packet_alloc();
  *count = 0;
  int code;
  while ((code = av_read_frame(p->format, packet)) >= 0) {
    if (packet->stream_index == p->stream) {
      digestpacket(&d, packet, frameof(*p, packet));
      ++*count;
    }
    av_packet_unref(packet);
    capture_checkinterrupt();
  }
  av_packet_free(&packet);
  if (code != AVERROR_EOF) {
    *error = "cannot read " + p->path + ": " + averror(code) + readersays();
    return false;
  }
  *digest = d.hex();
  return true;
}

// ---- checking ---------------------------------------------------------------------------------------

std::string frames(int64_t from, int64_t to) {
  return to - from == 1 ? "frame " + std::to_string(from)
                        : "frames " + std::to_string(from) + " to " + std::to_string(to - 1);
}

std::string seconds(double s) {
  char text[64];
  std::snprintf(text, sizeof text, "%.6g s", s);
  return text;
}

std::string sizeof_(const AVCodecParameters* p) { return std::to_string(p->width) + " x " + std::to_string(p->height); }

// A stream's codec and pixel format as a user names them; a part cut short may have neither.
std::string pictureof(const AVCodecParameters* p) {
  const char* pixfmt = av_get_pix_fmt_name(AVPixelFormat(p->format));
  return std::string(avcodec_get_name(p->codec_id)) + " " + (pixfmt ? pixfmt : "(no pixel format)");
}

// The numbers of a part's label are ones a part made by this tool can have, for this track.
bool checklabel(const Part& p, std::string* error) {
  const Capturepart& l = p.label;
  const std::string says = p.path + "'s label says ";
  if (l.parts < 1 || l.parts > CAPTURE_MAXPARTS || l.part < 1 || l.part > l.parts) {
    *error = says + "part " + std::to_string(l.part) + "/" + std::to_string(l.parts) + ", where a part is K/N with 1 <= K <= N <= " +
             std::to_string(CAPTURE_MAXPARTS);
    return false;
  }
  if (l.fps < 1 || l.fps > CAPTURE_MAXFPS) {
    *error = says + std::to_string(l.fps) + " fps, where a part has 1 to " + std::to_string(CAPTURE_MAXFPS);
    return false;
  }
  const double length = capture_tracklength();
  if (!std::isfinite(l.startseconds) || l.startseconds < 0 || l.startseconds >= length) {
    *error = says + "its range starts at " + seconds(l.startseconds) + ", outside the track (0 to " + seconds(length) + ")";
    return false;
  }
  // Frames start at the range's start and lie before the track's end, as a range's do.
  const int64_t most = int64_t(std::ceil((length + 0.0005 - l.startseconds) * l.fps - 1e-6));
  if (l.rangeframes < l.parts || l.rangeframes > most) {
    *error = says + "a range of " + std::to_string(l.rangeframes) + " frames, where " + std::to_string(l.parts) +
             " parts at " + std::to_string(l.fps) + " fps from " + seconds(l.startseconds) + " have " +
             std::to_string(l.parts) + " to " + std::to_string(most);
    return false;
  }
  const int64_t first = l.rangeframes * (l.part - 1) / l.parts, last = l.rangeframes * l.part / l.parts;
  if (l.first != first || l.frames != last - first) {
    *error = says + "frames " + std::to_string(l.first) + "+" + std::to_string(l.frames) + " as part " +
             std::to_string(l.part) + "/" + std::to_string(l.parts) + " of " + std::to_string(l.rangeframes) +
             ", where that part is frames " + std::to_string(first) + "+" + std::to_string(last - first);
    return false;
  }
  return true;
}

// The label is the part's own: its digest is that of the part's packets, as many as it says.
bool checkcontent(Part* p, std::string* error) {
  std::string digest;
  int64_t count = 0;
  const bool read = openfile(p, p->path, error) && opendemuxer(p, error) && digestpart(p, &digest, &count, error);
  closepart(p);
  if (!read) return false;
  if (count != p->label.frames) {
    *error = p->path + " holds " + std::to_string(count) + " frames, where its label says " +
             std::to_string(p->label.frames) + ": it is not whole" + readersays();
    return false;
  }
  if (digest != p->label.digest) {
    *error = p->path + " does not match its label: its packets' digest is " + digest.substr(0, SHOWNDIGITS) +
             "..., its label's " + p->label.digest.substr(0, SHOWNDIGITS) +
             "...: it is damaged, or the label is another part's";
    return false;
  }
  capture_logheld();  // what a whole part's reader said is no news
  return true;
}

// Every part against the first: one range, one frame rate, one picture.
bool checkfit(const std::vector<Part>& parts, std::string* error) {
  const Part& one = parts.front();
  const AVCodecParameters* video = one.video;
  const Capturepart& b = one.label;
  const std::string against = ", where " + one.path;
  for (const Part& p : parts) {
    if (&p == &one) continue;
    const AVCodecParameters* c = p.video;
    const Capturepart& a = p.label;
    const std::string other = p.path + " is a part of another range: ";
    if (a.parts != b.parts) {
      *error = other + "one of " + std::to_string(a.parts) + " parts" + against + " is one of " + std::to_string(b.parts);
      return false;
    }
    if (a.rangeframes != b.rangeframes) {
      *error = other + std::to_string(a.rangeframes) + " frames" + against + "'s has " + std::to_string(b.rangeframes);
      return false;
    }
    if (a.startseconds != b.startseconds) {
      *error = other + "from " + seconds(a.startseconds) + against + "'s is from " + seconds(b.startseconds);
      return false;
    }
    if (a.fps != b.fps) {
      *error = p.path + " has " + std::to_string(a.fps) + " fps" + against + " has " + std::to_string(b.fps);
      return false;
    }
    if (c->width != video->width || c->height != video->height) {
      *error = p.path + " is " + sizeof_(c) + against + " has " + sizeof_(video);
      return false;
    }
    if (c->codec_id != video->codec_id || c->format != video->format) {
      *error = p.path + " is " + pictureof(c) + against + " has " + pictureof(video);
      return false;
    }
  }
  return true;
}

// The parts, in order, make the range exactly once.
bool checkcover(const std::vector<Part>& parts, std::string* error) {
  const int64_t total = parts.front().label.rangeframes;
  const int count = parts.front().label.parts;
  // The part that should hold a missing frame, named as --part names it.
  auto owner = [&](int64_t frame) {
    for (int k = 1; k <= count; k++)
      if (frame < total * k / count) return std::to_string(k) + "/" + std::to_string(count);
    return std::to_string(count) + "/" + std::to_string(count);
  };
  int64_t next = 0;
  const Part* before = nullptr;
  for (const Part& p : parts) {
    const int64_t from = p.label.first, to = p.label.first + p.label.frames;
    if (from > next) {
      *error = frames(next, from) + " are missing between " + (before ? before->path : std::string("the start")) +
               " and " + p.path + ": part " + owner(next) + " is not given";
      return false;
    }
    if (from < next) {
      *error = p.path + " (part " + std::to_string(p.label.part) + "/" + std::to_string(count) + ") overlaps " +
               before->path + " in " + frames(from, std::min(to, next));
      return false;
    }
    next = to;
    before = &p;
  }
  if (next < total) {
    *error = frames(next, total) + " are missing after " + before->path + ": part " + owner(next) + " is not given";
    return false;
  }
  return true;
}

// The output is none of the parts, under any name: the same file, found by its device and inode.
bool checkoutput(const std::string& output, const std::vector<Part>& parts, std::string* error) {
  struct stat st;
  if (stat(output.c_str(), &st) != 0) return true;
  for (const Part& p : parts)
    if (p.st.st_dev == st.st_dev && p.st.st_ino == st.st_ino) {
      *error = "-o " + output + " is " + p.path + ", one of the parts: the join would write over it";
      return false;
    }
  return true;
}

// ---- writing ----------------------------------------------------------------------------------------

// Matroska keeps presentation times only: for a stream with reordered frames its reader leaves
// the decoding time of a part's first packets unset. Those packets wait here until the first
// packet with a decoding time, and take the whole frames just before it, in their order. The
// writer owns every packet handed to it.
struct Writer {
  std::vector<AVPacket*> waiting;
  std::string error;

  bool put(AVPacket* packet) {
    const bool written = capture_videopacket(packet, &error);
    av_packet_free(&packet);
    return written;
  }
  bool take(AVPacket* packet) {
    if (packet->dts == AV_NOPTS_VALUE) {
      waiting.push_back(packet);
      return true;
    }
    bool written = true;
    for (size_t i = 0; i < waiting.size(); i++) {
      waiting[i]->dts = packet->dts - int64_t(waiting.size() - i);
      if (written) {
        written = put(waiting[i]);
      } else {
        av_packet_free(&waiting[i]);
      }
    }
    waiting.clear();
    if (!written) {
      av_packet_free(&packet);
      return false;
    }
    return put(packet);
  }
  // A part whose packets all lacked decoding times (one without reordering): they are its
  // presentation times.
  bool flush() {
    bool written = true;
    for (AVPacket* w : waiting) {
      w->dts = w->pts;
      if (written) {
        written = put(w);
      } else {
        av_packet_free(&w);
      }
    }
    waiting.clear();
    return written;
  }
};

// Writes one part's packets, read again from its start, in frames of the whole range; their
// digest must still be the label's.
bool writepart(Part* p, Writer* writer, std::string* error) {
  if (!openfile(p, p->path, error) || !opendemuxer(p, error)) return false;
  capture_logsource("the reader of " + p->path);
  Digest d;
  digeststream(&d, *p);
  AVPacket* packet = av_packet_alloc();
  int64_t got = 0;
  int code;
  while ((code = av_read_frame(p->format, packet)) >= 0) {
    if (packet->stream_index != p->stream) {
      av_packet_unref(packet);
      continue;
    }
    const int64_t frame = frameof(*p, packet);
    digestpacket(&d, packet, frame);
    // In frames of the whole range: the part's own times start at 0.
    av_packet_rescale_ts(packet, p->format->streams[p->stream]->time_base, AVRational{1, p->label.fps});
    packet->pts += p->label.first;
    if (packet->dts != AV_NOPTS_VALUE) packet->dts += p->label.first;
    packet->pos = -1;
    got++;
    AVPacket* out = av_packet_clone(packet);
    av_packet_unref(packet);
    if (!out || !writer->take(out)) {
      av_packet_free(&packet);
      *error = out ? writer->error : "out of memory";
      return false;
    }
    capture_progress(p->label.first + got);
    capture_checkinterrupt();
  }
  av_packet_free(&packet);
  if (!writer->flush()) {
    *error = writer->error;
    return false;
  }
  if (code != AVERROR_EOF) {
    *error = "cannot read " + p->path + ": " + averror(code);
    return false;
  }
  if (got != p->label.frames || d.hex() != p->label.digest) {
    *error = p->path + " changed while it was being joined";
    return false;
  }
  closepart(p);
  return true;
}

}  // namespace

// ---- labels ---------------------------------------------------------------------------------------------

std::string capture_partlabel(const Capturepart& p) {
  const std::string digest = p.digest.empty() ? std::string(DIGESTDIGITS, UNSEALED) : p.digest;
  return labelnumbers(p) + " digest " + digest;
}

bool capture_readpartlabel(const std::string& text, Capturepart* p) {
  // ondrisk-capture part K/N frames F+C of R fps X from S s digest D
  std::vector<std::string> words;
  for (size_t at = 0; at <= text.size();) {
    const size_t space = std::min(text.find(' ', at), text.size());
    words.push_back(text.substr(at, space - at));
    at = space + 1;
  }
  if (words.size() != 14 || words[0] != "ondrisk-capture" || words[1] != "part" || words[3] != "frames" ||
      words[5] != "of" || words[7] != "fps" || words[9] != "from" || words[11] != "s" || words[12] != "digest")
    return false;
  int64_t part = 0, parts = 0;
  if (!readpair(words[2], '/', &part, &parts) || part < INT32_MIN || part > INT32_MAX || parts < INT32_MIN ||
      parts > INT32_MAX)
    return false;
  p->part = int(part), p->parts = int(parts);
  if (!readpair(words[4], '+', &p->first, &p->frames) || !readnumber(words[6], &p->rangeframes) ||
      !readint(words[8], &p->fps))
    return false;
  char* end = nullptr;
  p->startseconds = std::strtod(words[10].c_str(), &end);
  if (words[10].empty() || *end != '\0') return false;
  p->digest = words[13];
  return p->digest.size() == DIGESTDIGITS && p->digest.find_first_not_of("0123456789abcdef") == std::string::npos;
}

bool capture_sealpart(const std::string& path, const std::string& name, std::string* error) {
  // The label as it was written, with its digest unsealed: the comment is read directly, since
  // capture_readpartlabel takes only sealed ones.
  Part p;
  capture_loghold(true);  // a reader's words on a part just written are not the user's concern
  bool done = openfile(&p, path, error) && opendemuxer(&p, error);
  std::string unsealed;
  if (done) {
    const AVDictionaryEntry* comment = av_dict_get(p.format->metadata, "comment", nullptr, 0);
    unsealed = comment ? comment->value : "";
    const std::string placeholder = " digest " + std::string(DIGESTDIGITS, UNSEALED);
    done = unsealed.size() > placeholder.size() &&
           unsealed.compare(unsealed.size() - placeholder.size(), placeholder.size(), placeholder) == 0 &&
           capture_readpartlabel(unsealed.substr(0, unsealed.size() - DIGESTDIGITS) + std::string(DIGESTDIGITS, '0'),
                                 &p.label);
    if (!done) *error = "cannot write " + name + ": its part label is not in the file as written";
  }
  int64_t count = 0;
  if (done && (p.label.fps < 1 || p.label.fps > CAPTURE_MAXFPS)) {
    *error = "cannot write " + name + ": its part label has " + std::to_string(p.label.fps) + " fps";
    done = false;
  }
  if (done) done = digestpart(&p, &p.label.digest, &count, error);
  if (done && count != p.label.frames) {
    *error = "cannot write " + name + ": it holds " + std::to_string(count) + " of its " +
             std::to_string(p.label.frames) + " frames";
    done = false;
  }
  closepart(&p);
  capture_loghold(false);
  if (!done) return false;

  // The label's text appears in the file as it is (Matroska's tag, MP4's comment atom): its
  // digits are written in place, wherever it is.
  const std::string sealed = capture_partlabel(p.label);
  const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    *error = "cannot write " + name + ": " + std::strerror(errno);
    return false;
  }
  std::vector<char> chunk(1 << 20);
  const size_t keep = unsealed.size() - 1;  // bytes carried over between reads
  std::vector<off_t> found;
  off_t at = 0;  // the file offset of chunk[0]
  size_t have = 0;
  for (;;) {
    const ssize_t n = read(fd, chunk.data() + have, chunk.size() - have);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *error = "cannot write " + name + ": " + std::strerror(errno);
      close(fd);
      return false;
    }
    have += size_t(n);
    for (const char* hit = chunk.data(); (hit = static_cast<const char*>(memmem(hit, have - size_t(hit - chunk.data()),
                                                                             unsealed.data(), unsealed.size())));
         hit++)
      found.push_back(at + off_t(hit - chunk.data()));
    if (n == 0) break;
    if (have > keep) {
      std::memmove(chunk.data(), chunk.data() + have - keep, keep);
      at += off_t(have - keep);
      have = keep;
    }
  }
  bool written = !found.empty();
  for (off_t where : found)
    written = written && pwrite(fd, sealed.data(), sealed.size(), where) == ssize_t(sealed.size());
  if (close(fd) != 0) written = false;
  if (!written) *error = "cannot write " + name + ": its part label " + (found.empty() ? "is not in the file" : std::strerror(errno));
  return written;
}

// ---- the join ---------------------------------------------------------------------------------------------

void capture_join(const Captureoptions& o, const std::string& partial) {
  std::vector<Part> parts(o.join.size());
  std::string error;
  auto fail = [&](const std::string& why) {
    for (Part& p : parts) freepart(&p);
    capture_fail("--join: " + why);
  };

  // Reading: every part opened, its label and video stream found and kept, and closed again.
  // libav's own words are kept for the refusals.
  capture_loghold(true);
  for (size_t i = 0; i < o.join.size(); i++) {
    Part& p = parts[i];
    if (!openfile(&p, o.join[i], &error) || !opendemuxer(&p, &error) || !readlabel(&p, &error)) fail(error);
    p.video = avcodec_parameters_alloc();
    if (!p.video || avcodec_parameters_copy(p.video, p.format->streams[p.stream]->codecpar) < 0) fail("out of memory");
    closepart(&p);
    capture_checkinterrupt();
  }

  // Checking, the cheap checks first: the output, the labels' numbers, then each label against
  // its part's packets, then the parts against each other.
  if (!checkoutput(o.output, parts, &error)) fail(error);
  for (const Part& p : parts)
    if (!checklabel(p, &error)) fail(error);
  for (Part& p : parts)
    if (!checkcontent(&p, &error)) fail(error);
  if (!checkfit(parts, &error)) fail(error);
  std::sort(parts.begin(), parts.end(), [](const Part& a, const Part& b) {
    return a.label.first != b.label.first ? a.label.first < b.label.first : a.label.part < b.label.part;
  });
  if (!checkcover(parts, &error)) fail(error);
  const Part& one = parts.front();
  const AVCodecParameters* video = one.video;
  // The container takes the parts' codec.
  const Capturecodec* codec = nullptr;
  for (int i = 0; i < CAPTURE_CODECCOUNT; i++)
    if (std::string(avcodec_get_name(video->codec_id)) == CAPTURE_CODECS[i].codecname) codec = &CAPTURE_CODECS[i];
  if (!codec || !capture_listed(o.format->codecs, codec->name))
    fail("the parts are " + std::string(avcodec_get_name(video->codec_id)) + ", which does not go in " +
         o.format->title + " (" + o.format->extension + "): it takes " + capture_commalist(o.format->codecs, "and"));
  capture_loghold(false);

  // Writing.
  const Capturesound* sound = o.sound;
  if (!sound)
    sound = capture_sound(codec->lossless && *o.format->mastersound ? o.format->mastersound
                                                                    : capture_firstword(o.format->sounds));
  AVCodecParameters* stream = avcodec_parameters_alloc();
  avcodec_parameters_copy(stream, video);
  Videojob job;
  job.path = partial;
  job.name = o.output;
  job.format = o.format;
  job.sound = sound;
  job.width = video->width;
  job.height = video->height;
  job.fps = one.label.fps;
  job.startseconds = one.label.startseconds;
  job.frames = one.label.rangeframes;
  job.copied = stream;
  if (!capture_videoopen(job, &error)) fail(error);

  std::fprintf(stderr, "ondrisk-capture: joining %d parts: %lld frames at %d fps, %s\n", one.label.parts,
               (long long)job.frames, job.fps, codec->title);
  capture_progressbegin("frame", job.frames, true);
  Writer writer;
  for (Part& p : parts)
    if (!writepart(&p, &writer, &error)) fail(error);
  capture_progressend();
  capture_logsource("");
  if (!capture_videoclose(&error)) fail(error);
  capture_videofree();
  avcodec_parameters_free(&stream);
  for (Part& p : parts) freepart(&p);
}
