// PNG through libpng, JPEG through libjpeg (turbo): see imageio.h.
#include "content/common/imageio.h"

#include <csetjmp>
#include <cstdio>
#include <png.h>
#include <jpeglib.h>

namespace imageio {

namespace {

// Holds the stream for one call and closes it when the function returns, including the early
// returns after a library error.
struct File {
  FILE* f;
  explicit File(const std::string& path, const char* mode) : f(std::fopen(path.c_str(), mode)) {}
  ~File() { if (f) std::fclose(f); }
};

void fail(const std::string& path, const char* what) {
  std::fprintf(stderr, "imageio: %s: %s\n", path.c_str(), what);
}

// mgr must stay the first member: libjpeg hands back a pointer to mgr, and jpeg_error_exit casts
// it to the whole struct to reach jump.
struct Jpegerror {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

// Replaces libjpeg's fatal-error handler, which must not return. It prints the message, then jumps
// to the setjmp in writejpeg or readjpeg, which destroys the codec and returns false.
void jpeg_error_exit(j_common_ptr cinfo) {
  char text[JMSG_LENGTH_MAX];
  (*cinfo->err->format_message)(cinfo, text);
  std::fprintf(stderr, "imageio: libjpeg: %s\n", text);
  std::longjmp(reinterpret_cast<Jpegerror*>(cinfo->err)->jump, 1);
}

}  // namespace

// pixels must hold width * height * components bytes; the component count alone picks the PNG
// colour type.
bool writepng(const std::string& path, const uint8_t* pixels, int width, int height, int components) {
  int colortype;
  switch (components) {
    case 1: colortype = PNG_COLOR_TYPE_GRAY; break;
    case 3: colortype = PNG_COLOR_TYPE_RGB; break;
    case 4: colortype = PNG_COLOR_TYPE_RGBA; break;
    default: fail(path, "unsupported component count"); return false;
  }
  File file(path, "wb");
  if (!file.f) { fail(path, "cannot create"); return false; }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) { png_destroy_write_struct(&png, nullptr); fail(path, "libpng init"); return false; }
  // libpng jumps back here on any later error, so both structs are freed before reporting.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    fail(path, "libpng write error");
    return false;
  }
  png_init_io(png, file.f);
  png_set_IHDR(png, info, width, height, 8, colortype, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; y++)
    png_write_row(png, const_cast<png_bytep>(pixels + size_t(y) * width * components));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// Reads with libpng's simplified API. Setting format after begin_read makes libpng convert any PNG
// to RGBA, so PNG_IMAGE_SIZE gives width * height * 4 bytes.
bool readpng(const std::string& path, std::vector<uint8_t>* rgba, int* width, int* height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) { fail(path, image.message); return false; }
  image.format = PNG_FORMAT_RGBA;
  rgba->resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means tightly packed rows, derived from the width and the format.
  if (!png_image_finish_read(&image, nullptr, rgba->data(), 0, nullptr)) {
    fail(path, image.message);
    return false;
  }
  *width = int(image.width);
  *height = int(image.height);
  return true;
}

bool writejpeg(const std::string& path, const uint8_t* rgb, int width, int height, int quality) {
  File file(path, "wb");
  if (!file.f) { fail(path, "cannot create"); return false; }
  jpeg_compress_struct cinfo;
  Jpegerror err;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = jpeg_error_exit;
  // The message is already printed by jpeg_error_exit, so this path only frees the codec.
  if (setjmp(err.jump)) { jpeg_destroy_compress(&cinfo); return false; }
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, file.f);
  cinfo.image_width = JDIMENSION(width);
  cinfo.image_height = JDIMENSION(height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // jpeg_set_defaults reads in_color_space, so the colour space must be set before it.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(rgb + size_t(cinfo.next_scanline) * width * 3);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

bool readjpeg(const std::string& path, std::vector<uint8_t>* rgb, int* width, int* height) {
  File file(path, "rb");
  if (!file.f) { fail(path, "cannot open"); return false; }
  jpeg_decompress_struct cinfo;
  Jpegerror err;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = jpeg_error_exit;
  if (setjmp(err.jump)) { jpeg_destroy_decompress(&cinfo); return false; }
  jpeg_create_decompress(&cinfo);
  jpeg_stdio_src(&cinfo, file.f);
  jpeg_read_header(&cinfo, TRUE);
  // Set between reading the header and starting decompression, so that greyscale or other JPEGs
  // also come out as three components.
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  *width = int(cinfo.output_width);
  *height = int(cinfo.output_height);
  // The output size is known only after jpeg_start_decompress.
  rgb->resize(size_t(*width) * *height * 3);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = rgb->data() + size_t(cinfo.output_scanline) * *width * 3;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

}  // namespace imageio
