// Ogg Vorbis encoding: the standard libvorbisenc analysis loop, fed in blocks of 1024 frames.
#include "content/music/encode.h"

#include <algorithm>
#include <cstdio>

#include <vorbis/vorbisenc.h>

#include "content/music/track.h"

namespace encode {

namespace {

// A page is its header followed by its body. The result is true only if both writes are complete.
bool write_page(FILE* f, const ogg_page& page) {
  return std::fwrite(page.header, 1, size_t(page.header_len), f) == size_t(page.header_len) &&
         std::fwrite(page.body, 1, size_t(page.body_len), f) == size_t(page.body_len);
}

}  // namespace

bool write_ogg(const std::vector<float>& left, const std::vector<float>& right, float quality,
               const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::fprintf(stderr, "gen_music: cannot write %s\n", path.c_str());
    return false;
  }
  vorbis_info vi;
  vorbis_info_init(&vi);
  // The encoder is set up for two channels at track::rate. On refusal, everything already set up
  // is released before returning.
  if (vorbis_encode_init_vbr(&vi, 2, track::rate, quality) != 0) {
    std::fprintf(stderr, "gen_music: the Vorbis encoder refused quality %.2f\n", quality);
    vorbis_info_clear(&vi);
    std::fclose(f);
    return false;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_comment_add_tag(&vc, "TITLE", "Ondrisk");
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, ogg_serial);

  // `ok` gathers write failures without stopping the encoder. Because `write_page` sits on the
  // left of `&&`, later pages are still written after one failure.
  bool ok = true;
  ogg_packet header, comments, codebooks;
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &codebooks);
  ogg_page page;
  // The headers end a page of their own, so the audio starts on a fresh page.
  while (ogg_stream_flush(&os, &page)) ok = write_page(f, page) && ok;

  const size_t total = left.size();
  const int chunk = 1024;
  size_t done = 0;
  bool eos = false;
  while (!eos) {
    // `right` must hold at least as many frames as `left`. Once every frame has been handed over,
    // n becomes 0 and that pass signals the end of the stream.
    int n = int(std::min<size_t>(chunk, total - done));
    if (n > 0) {
      float** buf = vorbis_analysis_buffer(&vd, n);
      for (int i = 0; i < n; i++) {
        buf[0][i] = left[done + i];
        buf[1][i] = right[done + i];
      }
      vorbis_analysis_wrote(&vd, n);
      done += size_t(n);
    } else {
      vorbis_analysis_wrote(&vd, 0);  // end of stream
    }
    // Each finished block is analysed and passed through bitrate management, and the resulting
    // packets are paged out.
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&vd, &packet)) {
        ogg_stream_packetin(&os, &packet);
        // Paging stops once the page flagged as end of stream has been written.
        while (!eos && ogg_stream_pageout(&os, &page)) {
          ok = write_page(f, page) && ok;
          if (ogg_page_eos(&page)) eos = true;
        }
      }
    }
    // If no end-of-stream page came out of `pageout`, the flush forces out what remains. `eos` is
    // then set regardless so the loop ends.
    if (n == 0 && !eos) {
      // Everything has been handed over; whatever remains goes out on a last page.
      while (ogg_stream_flush(&os, &page)) {
        ok = write_page(f, page) && ok;
        if (ogg_page_eos(&page)) eos = true;
      }
      eos = true;
    }
  }

  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  // The result of `fclose` joins `ok`, so a failure while flushing buffered data is also reported.
  ok = std::fclose(f) == 0 && ok;
  if (!ok) std::fprintf(stderr, "gen_music: short write on %s\n", path.c_str());
  return ok;
}

}  // namespace encode
