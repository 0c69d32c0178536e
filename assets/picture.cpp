// Picture loading: JPEG assets from the package decoded with libjpeg, and the padded pictures of
// textures made from a colour image, an alpha image and a pixel callback.
//
// Nothing a picture's file says is trusted before it is checked: its size against what GL can
// hold and a sane bound before anything is allocated, every allocation, and libjpeg's warnings
// about corrupt data as well as its errors, each ending in a fatal box that names the asset.
// libjpeg's own state is released before the box, so nothing is left behind on that path.
//
// A texture's picture is decoded straight into its padded RGBA buffer, which one buffer serves
// for every load: most of a load's time was the first touch of freshly mapped memory.
#include "assets/picture.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>

#include "assets/package.h"
#include "core/core.h"

int32_t picturelimit = LARGEST_PICTURE;

int32_t vanePow2(int32_t n) {
  for (int i = 0; i < 16; i++) {
    int32_t lo = int32_t(1) << i, hi = int32_t(1) << (i + 1);
    if (lo < n && n <= hi) return hi;
  }
  return 0;
}

namespace {

constexpr int ROWS_AT_ONCE = 16;  // scanlines handed to libjpeg per call
// The fewest bytes a JPEG file can have: its start-of-image and end-of-image markers.
constexpr uint32_t SHORTEST_JPEG = 4;

// libjpeg's error manager with a way back out of the decoder.
struct Jpegerror {
  jpeg_error_mgr manager;
  jmp_buf back;
  char text[JMSG_LENGTH_MAX];
};

[[noreturn]] void jpegerror(j_common_ptr cinfo) {
  Jpegerror* error = reinterpret_cast<Jpegerror*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, error->text);
  std::longjmp(error->back, 1);
}

// Level -1 is a warning, which libjpeg gives for corrupt data it decodes on through: the picture
// would show broken, so it ends the decode like an error. Other levels are trace messages.
void jpegmessage(j_common_ptr cinfo, int level) {
  if (level < 0) jpegerror(cinfo);
}

const char* colourspacename(J_COLOR_SPACE space) {
  switch (space) {
    case JCS_CMYK: return "CMYK";
    case JCS_YCCK: return "YCCK";
    default: return "unknown";
  }
}

// Where decoded rows go: given the picture's size, the address of row 0 and the bytes from one
// row to the next; null when the memory cannot be had. `discard`, when there is one, releases
// that memory again if the decode fails after all.
struct Rowplace {
  uint8_t* (*place)(void* user, int32_t w, int32_t h, size_t* pitch);
  void* user;
  void (*discard)(void* user) = nullptr;
  // The rows make a texture, whose sides are powers of two from 2: a side of one pixel has none.
  bool texture = false;
};

// Why a decode stopped, as the fatal text after the asset's name.
enum class Stop { NONE, JPEG, COLOURSPACE, COMPONENTS, SIZE, THIN, MEMORY };

// Decodes the JPEG asset `name` into rows of `format` (JCS_RGB, or JCS_EXT_RGBA with alpha 255)
// that `rows` provides, and reports its size. Every failure ends in a fatal box naming the asset,
// after libjpeg's state and its bytes have been released. It reads the entry's bytes from
// memory and nothing else: a stream on the package would run on into the next entry when this
// one is cut short or empty.
void decode(const char* name, J_COLOR_SPACE format, const Rowplace& rows, int32_t* width,
            int32_t* height) {
  uint32_t size = vaneFilesize(name);
  if (size < SHORTEST_JPEG)
    vaneFatalf("%s: %u bytes are too few for a JPEG image", name, unsigned(size));
  unsigned char* bytes = static_cast<unsigned char*>(vaneFileload(name));

  jpeg_decompress_struct cinfo;
  Jpegerror error;
  cinfo.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = jpegerror;
  error.manager.emit_message = jpegmessage;
  error.text[0] = '\0';
  jpeg_create_decompress(&cinfo);

  // Written between setjmp and a longjmp, read after it: volatile.
  volatile Stop stop = Stop::NONE;
  volatile int32_t w = 0, h = 0, limit = 0;
  if (setjmp(error.back) == 0) {
    jpeg_mem_src(&cinfo, bytes, size);
    jpeg_read_header(&cinfo, TRUE);

    // Every texture is built from three bytes per pixel. Greyscale becomes RGB in the decoder;
    // four-channel images have no single sure conversion and are refused.
    switch (cinfo.jpeg_color_space) {
      case JCS_GRAYSCALE:
      case JCS_YCbCr:
      case JCS_RGB:
        cinfo.out_color_space = format;
        break;
      default:
        stop = Stop::COLOURSPACE;
    }
    w = int32_t(cinfo.image_width);
    h = int32_t(cinfo.image_height);
    limit = picturelimit;
    if (stop == Stop::NONE && (w > limit || h > limit)) stop = Stop::SIZE;
    if (stop == Stop::NONE && rows.texture && (w < 2 || h < 2)) stop = Stop::THIN;
    if (stop == Stop::NONE) {
      jpeg_start_decompress(&cinfo);
      if (cinfo.output_components != (format == JCS_RGB ? 3 : 4)) stop = Stop::COMPONENTS;
    }
    size_t pitch = 0;
    uint8_t* out = nullptr;
    if (stop == Stop::NONE) {
      out = rows.place(rows.user, w, h, &pitch);
      if (!out) stop = Stop::MEMORY;
    }
    if (stop == Stop::NONE) {
      JSAMPROW row[ROWS_AT_ONCE];
      while (cinfo.output_scanline < cinfo.output_height) {
        JDIMENSION y = cinfo.output_scanline;
        int count = 0;
        for (; count < ROWS_AT_ONCE && y + JDIMENSION(count) < cinfo.output_height; count++)
          row[count] = out + (size_t(y) + size_t(count)) * pitch;
        jpeg_read_scanlines(&cinfo, row, JDIMENSION(count));
      }
      jpeg_finish_decompress(&cinfo);
    }
  } else {
    stop = Stop::JPEG;
  }
  J_COLOR_SPACE space = cinfo.jpeg_color_space;
  int components = cinfo.output_components;
  jpeg_destroy_decompress(&cinfo);
  std::free(bytes);
  if (stop != Stop::NONE && rows.discard) rows.discard(rows.user);

  switch (stop) {
    case Stop::NONE: break;
    case Stop::JPEG: vaneFatalf("%s: %s", name, error.text);
    case Stop::COLOURSPACE:
      vaneFatalf("%s: %s JPEG images are not supported, only colour and greyscale", name,
                 colourspacename(space));
    case Stop::COMPONENTS:
      vaneFatalf("%s: JPEG decodes to %d components, not %d", name, components,
                 format == JCS_RGB ? 3 : 4);
    case Stop::SIZE:
      vaneFatalf("%s: the picture is %d x %d pixels, larger than the largest texture, %d x %d",
                 name, int(w), int(h), int(limit), int(limit));
    case Stop::THIN:
      vaneFatalf("%s: the picture is %d x %d pixels: a side of one pixel cannot make a texture",
                 name, int(w), int(h));
    case Stop::MEMORY:
      vaneFatalf("%s: out of memory for a picture of %d x %d pixels", name, int(w), int(h));
  }
  *width = w;
  *height = h;
}

// ---- vaneLoadjpeg: a new RGB buffer the caller frees ------------------------------------------

uint8_t* place_rgb(void* user, int32_t w, int32_t h, size_t* pitch) {
  *pitch = size_t(w) * 3;
  uint8_t* rgb = static_cast<uint8_t*>(std::malloc(*pitch * size_t(h)));
  *static_cast<uint8_t**>(user) = rgb;
  return rgb;
}

void discard_rgb(void* user) {
  uint8_t** rgb = static_cast<uint8_t**>(user);
  std::free(*rgb);
  *rgb = nullptr;
}

// ---- vaneLoadtexture: one reused buffer ------------------------------------------------------

// A buffer that grows to the largest size asked of it and is kept for the next load.
struct Reused {
  uint8_t* bytes = nullptr;
  size_t size = 0;
};

uint8_t* reuse(Reused* buffer, size_t size) {
  if (size > buffer->size) {
    std::free(buffer->bytes);  // its contents are not needed: no copy as realloc would make
    buffer->bytes = static_cast<uint8_t*>(std::malloc(size));
    buffer->size = buffer->bytes ? size : 0;
  }
  return buffer->bytes;
}

Reused padded;      // the texture's W x H x 4 bytes
Reused alphaplane;  // the alpha image's red channel, w x h bytes
Reused alpharows;   // the alpha image as decoded, RGB rows

// The colour image goes straight into the padded texture, RGBA with its alpha at 255.
uint8_t* place_padded(void* user, int32_t w, int32_t h, size_t* pitch) {
  int32_t W = vanePow2(w), H = vanePow2(h);
  *pitch = size_t(W) * 4;
  return reuse(&padded, *pitch * size_t(H));
}

uint8_t* place_alpha(void* user, int32_t w, int32_t h, size_t* pitch) {
  *pitch = size_t(w) * 3;
  return reuse(&alpharows, *pitch * size_t(h));
}

}  // namespace

uint8_t* vaneLoadjpeg(const char* name, int32_t* width, int32_t* height) {
  uint8_t* rgb = nullptr;
  decode(name, JCS_RGB, {place_rgb, &rgb, discard_rgb}, width, height);
  return rgb;
}

uint8_t* vaneLoadpicture(const char* colour, const char* alpha, Pixelfunc callback,
                         int32_t* width, int32_t* height) {
  if (!colour && !alpha) vaneFatal("stoopid");

  int32_t w = 0, h = 0;
  if (alpha) {
    decode(alpha, JCS_RGB, {place_alpha, nullptr, nullptr, true}, &w, &h);
    // Only its red channel is kept: the colour image is decoded into the same memory's place.
    uint8_t* plane = reuse(&alphaplane, size_t(w) * size_t(h));
    if (!plane) vaneFatalf("%s: out of memory for a picture of %d x %d pixels", alpha, w, h);
    for (size_t i = 0, n = size_t(w) * size_t(h); i < n; i++) plane[i] = alpharows.bytes[i * 3];
  }
  int32_t W, H;
  if (colour) {
    int32_t aw = w, ah = h;
    decode(colour, JCS_EXT_RGBA, {place_padded, nullptr, nullptr, true}, &w, &h);
    // The alpha image is read at the colour image's coordinates: it must have its size.
    if (alpha && (aw != w || ah != h))
      vaneFatalf("%s is %d x %d but its alpha image %s is %d x %d", colour, w, h, alpha, aw, ah);
    W = vanePow2(w), H = vanePow2(h);
  } else {
    // White where there is no colour image.
    W = vanePow2(w), H = vanePow2(h);
    if (!reuse(&padded, size_t(W) * size_t(H) * 4))
      vaneFatalf("%s: out of memory for a picture of %d x %d pixels", alpha, w, h);
    for (int32_t y = 0; y < h; y++) std::memset(padded.bytes + size_t(y) * W * 4, 255, size_t(w) * 4);
  }
  uint8_t* pixels = padded.bytes;
  const size_t pitch = size_t(W) * 4;

  // Texels outside the picture stay opaque white.
  for (int32_t y = 0; y < h; y++)
    std::memset(pixels + size_t(y) * pitch + size_t(w) * 4, 255, pitch - size_t(w) * 4);
  std::memset(pixels + size_t(h) * pitch, 255, pitch * size_t(H - h));

  if (alpha || callback) {
    for (int32_t y = 0; y < h; y++) {
      uint8_t* texel = pixels + size_t(y) * pitch;
      const uint8_t* A = alpha ? alphaplane.bytes + size_t(y) * w : nullptr;
      for (int32_t x = 0; x < w; x++, texel += 4) {
        if (A) texel[3] = A[x];
        if (callback) {
          uint32_t packed = uint32_t(texel[0]) | uint32_t(texel[1]) << 8 |
                            uint32_t(texel[2]) << 16 | uint32_t(texel[3]) << 24;
          packed = callback(packed);
          texel[0] = uint8_t(packed), texel[1] = uint8_t(packed >> 8),
          texel[2] = uint8_t(packed >> 16), texel[3] = uint8_t(packed >> 24);
        }
      }
    }
  }

  *width = w;
  *height = h;
  return pixels;
}
