// Helpers for the tests of the generated pictures: decoding a JPEG the way the demo's loader
// does (default output settings) while also reading what its header declares, finding the
// build's generated files and running a generator into a fresh folder.
#pragma once
#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace imagetest {

struct Decoded {
  bool ok = false;
  std::string error;
  int width = 0, height = 0;
  int components = 0;         // components the file declares
  int output_components = 0;  // components per pixel under the default output settings
  bool baseline = false;      // the frame is a baseline DCT frame (SOF0)
  long warnings = 0;          // libjpeg's warnings about corrupt data (the demo stops on any)
  std::vector<uint8_t> rgb;   // output rows, first row first
  const uint8_t* at(int x, int y) const { return &rgb[(size_t(y) * width + x) * 3]; }
};

inline std::vector<uint8_t> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Walks the markers up to the first frame header and reports whether it is SOF0.
inline bool is_baseline(const std::vector<uint8_t>& bytes) {
  if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) return false;
  size_t i = 2;
  while (i + 4 <= bytes.size()) {
    if (bytes[i] != 0xFF) return false;
    uint8_t marker = bytes[i + 1];
    if (marker == 0xC0) return true;
    if (marker >= 0xC1 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) return false;
    if (marker == 0xDA) return false;  // scan data before any frame header
    size_t length = size_t(bytes[i + 2]) << 8 | bytes[i + 3];
    i += 2 + length;
  }
  return false;
}

struct ErrorManager {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

inline void error_exit(j_common_ptr cinfo) {
  ErrorManager* e = reinterpret_cast<ErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, e->message);
  std::longjmp(e->jump, 1);
}

inline Decoded decode(const std::string& path) {
  Decoded d;
  std::vector<uint8_t> bytes = read_file(path);
  if (bytes.empty()) {
    d.error = "missing or empty: " + path;
    return d;
  }
  d.baseline = is_baseline(bytes);
  jpeg_decompress_struct cinfo;
  ErrorManager err;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = error_exit;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    d.error = std::string("libjpeg: ") + err.message;
    return d;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&cinfo, TRUE);
  d.components = cinfo.num_components;
  jpeg_start_decompress(&cinfo);
  d.width = int(cinfo.output_width);
  d.height = int(cinfo.output_height);
  d.output_components = cinfo.output_components;
  if (d.output_components != 3) {
    // The demo's loader takes three bytes per pixel from every row: anything else is garbage.
    jpeg_destroy_decompress(&cinfo);
    d.error = "decodes to " + std::to_string(d.output_components) + " components per pixel";
    return d;
  }
  d.rgb.resize(size_t(d.width) * d.height * 3);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW r = &d.rgb[size_t(cinfo.output_scanline) * d.width * 3];
    jpeg_read_scanlines(&cinfo, &r, 1);
  }
  jpeg_finish_decompress(&cinfo);
  d.warnings = err.mgr.num_warnings;
  jpeg_destroy_decompress(&cinfo);
  d.ok = true;
  return d;
}

inline std::string data_file(const std::string& name) { return std::string(ONDRISK_BUILD_DIR) + "/data/" + name; }


// A new empty folder under the build's test output.
inline std::string fresh_folder(const std::string& tag) {
  std::string pattern = std::string(ONDRISK_TEST_OUTPUT) + "/" + tag + "-XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  return mkdtemp(buf.data()) ? std::string(buf.data()) : std::string();
}

inline void remove_folder(const std::string& dir) {
  if (!dir.empty()) std::system(("rm -rf '" + dir + "'").c_str());
}

inline int run(const std::string& command) { return std::system(command.c_str()); }

}  // namespace imagetest
