// What plain libjpeg makes of a file, with its messages kept quiet: how many warnings it gave, and
// whether it ended in an error. Tests and test tools use it to tell a picture libjpeg only warns
// about (and would decode on to a broken picture) from one it refuses.
#pragma once
#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace jpegverdict {

struct Verdict {
  long warnings = 0;
  bool error = false;
};

struct Quietmanager {
  jpeg_error_mgr mgr;
  std::jmp_buf back;
};

inline Verdict judge(const std::vector<unsigned char>& file) {
  jpeg_decompress_struct cinfo;
  Quietmanager q;
  cinfo.err = jpeg_std_error(&q.mgr);
  q.mgr.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<Quietmanager*>(c->err)->back, 1); };
  q.mgr.output_message = [](j_common_ptr) {};
  Verdict v;
  jpeg_create_decompress(&cinfo);
  if (setjmp(q.back) == 0) {
    jpeg_mem_src(&cinfo, file.data(), file.size());
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    std::vector<unsigned char> row(size_t(cinfo.output_width) * cinfo.output_components);
    JSAMPROW r = row.data();
    while (cinfo.output_scanline < cinfo.output_height) jpeg_read_scanlines(&cinfo, &r, 1);
    jpeg_finish_decompress(&cinfo);
  } else {
    v.error = true;
  }
  v.warnings = q.mgr.num_warnings;
  jpeg_destroy_decompress(&cinfo);
  return v;
}

}  // namespace jpegverdict
