// Fixtures for the music tests, the sound stream tests and the clock benchmark: short Ogg
// Vorbis tracks encoded here with libvorbisenc, their decoded samples, and the search that finds
// which track frames SDL's disk audio driver has written so far. The package they are played
// from is written with package_fixture.h.
#pragma once
#include <sys/stat.h>
#include <unistd.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/package.h"
#include "tests/support/package_fixture.h"

namespace fixtures {

constexpr int RATE = 44100;

// A stereo sweep from 220 Hz upwards: no two stretches of it sound alike, so a piece of what
// the device wrote identifies where in the track it came from.
inline std::vector<int16_t> sweep(int frames, int channels = 2, double startphase = 0) {
  std::vector<int16_t> pcm(size_t(frames) * channels);
  for (int i = 0; i < frames; ++i) {
    double t = double(i) / RATE;
    double phase = 2 * M_PI * (220 * t + 300 * t * t) + startphase;
    for (int c = 0; c < channels; ++c) {
      pcm[size_t(i) * channels + c] = int16_t(12000 * std::sin(phase + c * 0.7));
    }
  }
  return pcm;
}

// Encodes interleaved 16-bit samples as an Ogg Vorbis file. Files to be chained one after
// another need serial numbers of their own.
inline std::vector<unsigned char> encode(const std::vector<int16_t>& pcm, int channels,
                                         int rate = RATE, int serial = 1234) {
  std::vector<unsigned char> out;
  vorbis_info info;
  vorbis_info_init(&info);
  if (vorbis_encode_init_vbr(&info, channels, rate, 0.3f) != 0) std::abort();
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state ogg;
  ogg_stream_init(&ogg, serial);
  ogg_page page;
  ogg_packet packet;
  auto put = [&](const ogg_page& p) {
    out.insert(out.end(), p.header, p.header + p.header_len);
    out.insert(out.end(), p.body, p.body + p.body_len);
  };
  {
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&dsp, &comment, &header, &comments, &codebooks);
    ogg_stream_packetin(&ogg, &header);
    ogg_stream_packetin(&ogg, &comments);
    ogg_stream_packetin(&ogg, &codebooks);
    while (ogg_stream_flush(&ogg, &page)) put(page);
  }
  const long frames = long(pcm.size() / channels);
  for (long done = 0;;) {
    long n = std::min(4096L, frames - done);
    if (n > 0) {
      float** buffer = vorbis_analysis_buffer(&dsp, int(n));
      for (long i = 0; i < n; ++i) {
        for (int c = 0; c < channels; ++c) {
          buffer[c][i] = pcm[size_t(done + i) * channels + c] / 32768.0f;
        }
      }
      vorbis_analysis_wrote(&dsp, int(n));
      done += n;
    } else {
      vorbis_analysis_wrote(&dsp, 0);
    }
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
        ogg_stream_packetin(&ogg, &packet);
        while (ogg_stream_pageout(&ogg, &page)) put(page);
      }
    }
    if (n <= 0) break;
  }
  while (ogg_stream_flush(&ogg, &page)) put(page);
  ogg_stream_clear(&ogg);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

// A stereo sweep track of the given length, encoded.
inline std::vector<unsigned char> sweep_track(double seconds) {
  return encode(sweep(int(seconds * RATE)), 2);
}

// Decodes an Ogg Vorbis file to interleaved stereo 16-bit samples (mono is doubled), exactly as
// a player built on libvorbisfile hears it.
inline std::vector<int16_t> decode(const std::vector<unsigned char>& file) {
  FILE* memory = fmemopen(const_cast<unsigned char*>(file.data()), file.size(), "rb");
  OggVorbis_File vf;
  std::vector<int16_t> out;
  if (!memory || ov_open(memory, &vf, nullptr, 0) != 0) std::abort();
  int channels = ov_info(&vf, -1)->channels;
  char buffer[8192];
  int link = 0;
  for (long got; (got = ov_read(&vf, buffer, sizeof buffer, 0, 2, 1, &link)) != 0;) {
    if (got < 0) continue;
    const int16_t* s = reinterpret_cast<const int16_t*>(buffer);
    for (long i = 0; i < got / 2 / channels; ++i) {
      out.push_back(s[i * channels]);
      out.push_back(s[i * channels + channels - 1]);
    }
  }
  ov_clear(&vf);  // closes the memory file too
  return out;
}

// ---- what the disk audio driver wrote ---------------------------------------------------------

constexpr int WINDOW = 256;  // frames compared to identify a place in the track

// Where the last WINDOW frames before frame `end` of the written audio (`written`, interleaved
// stereo) lie in `track`, as the track frame at which they end; -1 when they are not in it.
// With `looping`, a window may run over the end of the track into its start.
inline long locate(const std::vector<int16_t>& track, const std::vector<int16_t>& written,
                   long end, bool looping) {
  const long frames = long(track.size() / 2);
  if (end < WINDOW || size_t(end) * 2 > written.size()) return -1;
  const int16_t* tail = written.data() + (end - WINDOW) * 2;
  for (long start = 0; start < frames; ++start) {
    bool same = true;
    for (long i = 0; i < WINDOW && same; ++i) {
      long f = start + i;
      if (f >= frames) {
        if (!looping) {
          same = false;
          break;
        }
        f -= frames;
      }
      same = track[f * 2] == tail[i * 2] && track[f * 2 + 1] == tail[i * 2 + 1];
    }
    if (same) return (start + WINDOW) % (looping ? frames : frames + 1);
  }
  return -1;
}

inline std::vector<int16_t> as_samples(const std::vector<unsigned char>& bytes) {
  std::vector<int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

// Selects SDL's disk audio driver writing to `path` for the next output device.
inline void use_disk_audio(const std::string& path) {
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
}

}  // namespace fixtures
